// Building animator controllers: name lookups, transitions as the animator reads them, and the
// mistakes a controller refuses while it is being built.
#include "engine/animation/animator_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/log_capture.h"

namespace {

using engine::AnimatorController;
using engine::AnimatorStringHash;

// Standard FNV-1a test vectors, and a known colliding pair.
static_assert(AnimatorStringHash("") == 0x811c9dc5u);
// Checked while compiling, so a changed hash breaks the build instead of a test run. Traced for
// "a": 0x811c9dc5 xor 0x61 is 0x811c9da4, and times 0x01000193 modulo 2^32 that is 0xe40c292c.
static_assert(AnimatorStringHash("a") == 0xe40c292cu);
static_assert(AnimatorStringHash("foobar") == 0xbf9cf968u);
// Both tests below use this pair to provoke a clash. With another hash function they would need a
// different pair.
static_assert(AnimatorStringHash("costarring") == AnimatorStringHash("liquid"));

TEST(AnimatorController, LooksUpStatesTriggersAndPaths) {
  AnimatorController c("Hero");
  EXPECT_EQ(c.EntryState(), -1);
  ASSERT_EQ(c.AddState("Idle", 1.0f, true), 0);
  ASSERT_EQ(c.AddState("Attack", 0.5f, false), 1);
  EXPECT_EQ(c.EntryState(), 0) << "the first state is the entry";
  // Names no source state, which makes it an any-state transition.
  ASSERT_TRUE(c.AddTransition("Attack", "Attack"));
  ASSERT_TRUE(c.AddTransition({.trigger = "Idle", .to = "Idle", .from = {"Attack"}}));
  ASSERT_TRUE(c.AddExitTransition("Attack", "Idle"));

  EXPECT_EQ(c.FindState("Attack"), 1);
  EXPECT_EQ(c.FindStateByHash(AnimatorStringHash("Attack")), 1);
  EXPECT_EQ(c.FindState("attack"), -1) << "names are case-sensitive";
  EXPECT_EQ(c.FindTrigger("Attack"), 0) << "transitions declare their triggers";
  EXPECT_EQ(c.FindTrigger("Idle"), 1);
  EXPECT_EQ(c.AddTrigger("Attack"), 0) << "declaring again finds the same trigger";
  EXPECT_EQ(c.AddTrigger("Missing"), 2) << "a trigger may exist without transitions";

  const engine::TransformBinding arm = c.BindTransform("Body/Arm");
  EXPECT_EQ(c.BindTransform("Body/Arm"), arm);
  // The empty path is a binding in its own right, not an error value.
  EXPECT_NE(c.BindTransform(""), arm);
  EXPECT_EQ(c.FindBinding("Body/Arm"), arm);
  EXPECT_FALSE(c.FindBinding("Body/Leg").IsValid());

  // How the animator reads the transitions: the any-state one does not leave its own target.
  const auto& transitions = c.Transitions();
  // Stops the test before the indexing below could run past the end. The entries stand in the
  // order they were added: any-state to Attack, Attack to Idle on a trigger, then the exit from
  // Attack.
  ASSERT_EQ(transitions.size(), 3u);
  EXPECT_TRUE(transitions[0].Leaves(0));
  EXPECT_FALSE(transitions[0].Leaves(1));
  EXPECT_TRUE(transitions[1].Leaves(1));
  EXPECT_FALSE(transitions[1].Leaves(0));
  EXPECT_TRUE(transitions[2].IsExitTime());
  EXPECT_TRUE(transitions[2].Leaves(1));

  // "liquid" has the same hash as this name, so FindState must compare the names as well to answer
  // -1.
  ASSERT_GE(c.AddState("costarring", 1.0f, false), 0);
  EXPECT_EQ(c.FindState("liquid"), -1) << "a colliding name is not taken for the stored one";

  EXPECT_TRUE(c.SetEntryState("Attack"));
  EXPECT_EQ(c.EntryState(), 1);
}

TEST(AnimatorController, RefusesBadDefinitions) {
  struct Case {
    const char* error;
    // Returns true if the mistake was accepted. The table expects false throughout.
    std::function<bool(AnimatorController&)> build;
    // What is left after a colliding pair: the first of the two is kept.
    int statesAfter = 2;
    std::size_t transitionsAfter = 0;
  };
  const Case cases[] = {
      {"state \"Idle\" already exists",
       [](AnimatorController& c) { return c.AddState("Idle", 2.0f, false) >= 0; }},
      {"a state needs a name",
       [](AnimatorController& c) { return c.AddState("", 1.0f, true) >= 0; }},
      {"state \"Fly\" has length -1",
       [](AnimatorController& c) { return c.AddState("Fly", -1.0f, false) >= 0; }},
      {"state \"Fly\" has speed nan",
       [](AnimatorController& c) {
         return c.AddState("Fly", 1.0f, false, {}, std::nanf("")) >= 0;
       }},
      {"state names \"costarring\" and \"liquid\" share a hash",
       [](AnimatorController& c) {
         // The && runs the second call only if the first name was accepted, so the refusal comes
         // from the clash itself. Idle, Attack and "costarring" remain, hence three states.
         return c.AddState("costarring", 1.0f, false) >= 0 &&
                c.AddState("liquid", 1.0f, false) >= 0;
       },
       3},
      {"the transition on \"Go\" names the unknown state \"Run\"",
       [](AnimatorController& c) { return c.AddTransition("Go", "Run"); }},
      {"the transition on \"Go\" names the unknown state \"Jump\"",
       [](AnimatorController& c) {
         // Attack exists and Jump does not: one unknown source refuses the whole transition, and
         // nothing is added for the valid one.
         return c.AddTransition({.trigger = "Go", .to = "Idle", .from = {"Attack", "Jump"}});
       }},
      {"the transition on \"Go\" has crossfade -0.1",
       [](AnimatorController& c) { return c.AddTransition("Go", "Idle", -0.1f); }},
      {"a trigger needs a name", [](AnimatorController& c) { return c.AddTransition("", "Idle"); }},
      {"trigger names \"costarring\" and \"liquid\" share a hash",
       [](AnimatorController& c) {
         // The first transition is valid and stays, which is why this row expects one transition
         // afterwards.
         return c.AddTransition("costarring", "Idle") && c.AddTransition("liquid", "Idle");
       },
       2, 1},
      {"the exit transition from \"Attack\" has exit time 0",
       [](AnimatorController& c) {
         return c.AddExitTransition({.from = "Attack", .to = "Idle", .exitTime = 0.0f});
       }},
      {"the exit transition from \"Attack\" names the unknown state \"Nowhere\"",
       [](AnimatorController& c) { return c.AddExitTransition("Attack", "Nowhere"); }},
      {"no state \"Nowhere\" to enter",
       [](AnimatorController& c) { return c.SetEntryState("Nowhere"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // A new capture and controller for each row keep the error count and the leftovers of one
    // mistake out of the next.
    test::LogCapture log;
    AnimatorController controller("Hero");
    // Idle and Attack are the two states the rows refer to, and the default of statesAfter counts
    // them.
    controller.AddState("Idle", 1.0f, true);
    controller.AddState("Attack", 0.5f, false);
    EXPECT_FALSE(c.build(controller));
    // Exactly one error per mistake, so a refusal must not be reported again by a further check.
    EXPECT_EQ(log.Count(engine::LogType::Error, "[AnimatorController] Hero: "), 1);
    EXPECT_TRUE(log.Contains(c.error));
    EXPECT_EQ(controller.StateCount(), c.statesAfter);
    EXPECT_EQ(controller.Transitions().size(), c.transitionsAfter);
    // The trigger must not be declared before the rest of the transition has been checked, or the
    // rows using "Go" would find it here.
    EXPECT_EQ(controller.FindTrigger("Go"), -1) << "a refused transition declares no trigger";
    // Holds for the refused SetEntryState too: the entry stays on Idle, the first state added.
    EXPECT_EQ(controller.EntryState(), 0);
  }
}

}  // namespace
