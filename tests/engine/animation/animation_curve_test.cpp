// Keyed curves: values of the Hermite spline and the presets, wrap modes, key editing and the
// JSON forms, including what bad JSON is told to the caller.
#include "engine/animation/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/log_capture.h"

namespace {

using engine::AnimationCurve;
using engine::Keyframe;
using engine::WrapMode;
using nlohmann::json;

// Feeds tables of curves, key edits and JSON texts to AnimationCurve and compares the outcome with
// values worked out by hand. The tests share no state: each builds its own curves, and the two
// that provoke log output put a LogCapture in place before the calls it has to see. Reading JSON
// is checked both on text a curve wrote itself and on hand-written forms, which are compared with
// curves built in code. INF plays two parts: as a tangent it makes a segment stepped, while as a
// key value or a sample time it is an edge-case input.
constexpr float INF = std::numeric_limits<float>::infinity();

// Takes the curve by value, so the rows that share `line` get a copy each and the original keeps
// its modes. `pre` governs times before the first key, `post` those after the last.
AnimationCurve WithWraps(AnimationCurve curve, WrapMode pre, WrapMode post) {
  curve.SetPreWrapMode(pre);
  curve.SetPostWrapMode(post);
  return curve;
}

TEST(AnimationCurve, EvaluatesKnownValues) {
  struct Case {
    const char* what;
    AnimationCurve curve;
    float time;
    float expected;
  };
  // Inside its span the value is 2 * time, so a wrapped row can be checked by folding the time
  // first. Loop: 5 - 2 * 2 = 1 gives 2, and -0.5 + 2 = 1.5 gives 3. Ping-pong: 2.5 is 0.5 past the
  // end and reflects to 1.5, giving 3; 4.5 is 0.5 into the next round trip of 4 and gives 1.
  const AnimationCurve line = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 4.0f);
  // Keyframe fields run time, value, in-tangent, out-tangent, so the stepped rows put INF on the
  // out-tangent of the earlier key. The loop row at 2.0 expects 4, not 0: the end of the span
  // still belongs to it and must not fold back to the start. An infinite time has no remainder to
  // fold, hence the end value.
  const Case cases[] = {
      {"no keys", AnimationCurve(), 0.3f, 0.0f},
      {"one key, before it", AnimationCurve({{2.0f, 5.0f, 1.0f, 1.0f}}), -10.0f, 5.0f},
      {"one key, after it", AnimationCurve({{2.0f, 5.0f, 1.0f, 1.0f}}), 10.0f, 5.0f},
      {"linear, quarter", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 10.0f), 0.25f, 2.5f},
      {"linear, clamped before", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 10.0f), -1.0f, 0.0f},
      {"linear, clamped after", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 10.0f), 2.0f, 10.0f},
      {"linear, falling and offset", AnimationCurve::Linear(1.0f, 8.0f, 5.0f, 0.0f), 4.0f, 2.0f},
      {"ease in-out, mid-point", AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f), 0.5f, 0.5f},
      // Flat tangents: the blend weight of the later key is 3s^2 - 2s^3.
      {"ease in-out, quarter", AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f), 0.25f, 0.15625f},
      {"ease in-out, offset span", AnimationCurve::EaseInOut(1.0f, 2.0f, 3.0f, 6.0f), 2.0f, 4.0f},
      {"constant", AnimationCurve::Constant(0.0f, 1.0f, 7.0f), 0.5f, 7.0f},
      // dt = 2, s = 0.25, m0 = 2 * 2, m1 = -1 * 2:
      // 0.84375 * 0 + 0.140625 * 4 + 0.15625 * 1 - 0.046875 * -2 = 0.8125.
      {"hermite with tangents",
       AnimationCurve({{0.0f, 0.0f, 0.0f, 2.0f}, {2.0f, 1.0f, -1.0f, 0.0f}}), 0.5f, 0.8125f},
      {"hermite, on the later key",
       AnimationCurve({{0.0f, 0.0f, 0.0f, 2.0f}, {2.0f, 1.0f, -1.0f, 0.0f}}), 2.0f, 1.0f},
      // The second segment (1, 10) -> (3, 2) at its middle.
      {"picks the right segment", AnimationCurve({{0.0f, 0.0f}, {1.0f, 10.0f}, {3.0f, 2.0f}}), 2.0f,
       6.0f},
      {"stepped holds the earlier key", AnimationCurve({{0.0f, 1.0f, 0.0f, INF}, {1.0f, 3.0f}}),
       0.99f, 1.0f},
      {"stepped reaches the later key", AnimationCurve({{0.0f, 1.0f, 0.0f, INF}, {1.0f, 3.0f}}),
       1.0f, 3.0f},
      {"loop after", WithWraps(line, WrapMode::Clamp, WrapMode::Loop), 5.0f, 2.0f},
      {"loop before", WithWraps(line, WrapMode::Loop, WrapMode::Clamp), -0.5f, 3.0f},
      {"ping-pong, falling leg", WithWraps(line, WrapMode::Clamp, WrapMode::PingPong), 2.5f, 3.0f},
      {"ping-pong, rising again", WithWraps(line, WrapMode::Clamp, WrapMode::PingPong), 4.5f, 1.0f},
      {"loop does not touch the keyed span", WithWraps(line, WrapMode::Loop, WrapMode::Loop), 2.0f,
       4.0f},
      {"NaN reads as the first key", line, std::nanf(""), 0.0f},
      {"infinity under loop holds the end", WithWraps(line, WrapMode::Loop, WrapMode::Loop), INF,
       4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The tolerance is absolute. Near 10, the largest value expected here, neighbouring floats lie
    // about 9.5e-7 apart, so it allows a single step of rounding there.
    EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-6f);
  }
}

// The steps build on one another, so reordering them changes the indices expected later. AddKey
// and MoveKey return the place of the key after sorting, or -1 on refusal.
TEST(AnimationCurve, KeyEditingKeepsKeysSorted) {
  AnimationCurve curve;
  EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 0);
  EXPECT_EQ(curve.AddKey(3.0f, 30.0f), 1);
  // Lands between the keys at 1 and 3, which pushes the latter from index 1 to 2: an index
  // obtained earlier can go stale with an insertion.
  EXPECT_EQ(curve.AddKey(2.0f, 20.0f), 1);
  EXPECT_EQ(curve.AddKey(0.0f, 0.0f), 0);
  EXPECT_EQ(curve.AddKey(2.0f, 99.0f), -1) << "a second key at one time is refused";
  ASSERT_EQ(curve.Length(), 4);
  EXPECT_FLOAT_EQ(curve.Duration(), 3.0f);
  // Still 20, not 99: the refused key did not overwrite the one already there.
  EXPECT_FLOAT_EQ(curve.Evaluate(2.0f), 20.0f);

  // Moving the first key past the others re-sorts it.
  EXPECT_EQ(curve.MoveKey(0, Keyframe{5.0f, 50.0f}), 3);
  // The times are now 1, 2, 3, 5. With the key at 0 gone, the one at 1 has become index 0, which
  // the next move relies on.
  EXPECT_FLOAT_EQ(curve.Keys().front().time, 1.0f);
  EXPECT_FLOAT_EQ(curve.EndTime(), 5.0f);
  // Onto an occupied time: the key keeps its own time, but takes the new value.
  EXPECT_EQ(curve.MoveKey(0, Keyframe{2.0f, -1.0f}), 0);
  EXPECT_FLOAT_EQ(curve.Keys()[0].time, 1.0f);
  EXPECT_FLOAT_EQ(curve.Keys()[0].value, -1.0f);
  // The key that occupies time 2 is untouched by the clash.
  EXPECT_FLOAT_EQ(curve.Keys()[1].value, 20.0f);

  EXPECT_TRUE(curve.RemoveKey(1));
  std::vector<float> times;
  for (const Keyframe& key : curve.Keys()) times.push_back(key.time);
  EXPECT_EQ(times, (std::vector<float>{1.0f, 3.0f, 5.0f}));
}

TEST(AnimationCurve, BadKeyEditsLogAndChangeNothing) {
  test::LogCapture log;
  AnimationCurve curve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
  // A full copy, so that the comparison after the bad calls covers the whole curve and not just
  // its key count.
  const AnimationCurve before = curve;
  EXPECT_EQ(curve.AddKey(std::nanf(""), 1.0f), -1);
  EXPECT_EQ(curve.AddKey(0.5f, INF), -1);
  // One past the end: two keys have the indices 0 and 1.
  EXPECT_EQ(curve.MoveKey(2, Keyframe{0.5f, 0.0f}), -1);
  EXPECT_EQ(curve.MoveKey(-1, Keyframe{0.5f, 0.0f}), -1);
  EXPECT_FALSE(curve.RemoveKey(5));
  EXPECT_EQ(curve, before);
  // Five refused calls, five errors: two from AddKey, two from MoveKey and one from RemoveKey.
  EXPECT_EQ(log.Count(engine::LogType::Error, "[AnimationCurve]"), 5);
  EXPECT_TRUE(log.Contains("MoveKey: index 2 is out of range (the curve has 2 keys)"));

  // Built from a list, unusable keys are dropped with a warning and the rest sorted.
  log.Clear();
  // Two of the four keys go: the second one at time 1 and the one with a NaN time. The survivors
  // are given in falling order, so index 1 holds the key at time 1 only if they were sorted.
  const AnimationCurve built({{1.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 5.0f}, {std::nanf(""), 2.0f}});
  ASSERT_EQ(built.Length(), 2);
  EXPECT_FLOAT_EQ(built.Keys()[1].value, 1.0f) << "the first key at a time wins";
  EXPECT_EQ(log.Count(engine::LogType::Warning, "[AnimationCurve] dropped"), 2);
}

TEST(AnimationCurve, JsonRoundTripKeepsEveryKeyAndWrapMode) {
  // Covers both signs of infinity, on an out-tangent and on an in-tangent, next to 0.37, which has
  // no exact binary form.
  AnimationCurve curve(
      {{0.0f, 0.1f, 0.0f, 1.5f}, {0.37f, 2.25f, -3.0f, INF}, {1.0f, -7.0f, -INF, 0.0f}});
  curve.SetPostWrapMode(WrapMode::PingPong);

  const json out = curve.ToJson();
  ASSERT_TRUE(out["keys"].is_array());
  // The long number is 0.37f widened to double, so reading it back as a float loses nothing.
  // Infinity is a string because JSON has no number for it.
  EXPECT_EQ(out["keys"][1], json::parse(R"([0.3700000047683716, 2.25, -3.0, "Infinity"])"));
  EXPECT_EQ(out["postWrapMode"], "PingPong");
  EXPECT_FALSE(out.contains("preWrapMode")) << "Clamp is the default and left out";

  std::string error;
  // Goes through dump and parse so that the written text is tested, not just the json object in
  // memory.
  const auto back = AnimationCurve::FromJson(json::parse(out.dump()), &error);
  // Must stop the test here, since dereferencing an empty optional below would be undefined
  // behaviour.
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(*back, curve);
}

TEST(AnimationCurve, JsonAcceptsEveryKeyFormAndThePresets) {
  struct Case {
    const char* text;
    AnimationCurve expected;
  };
  // The first two rows list the later key first and expect a sorted curve. The third mixes array
  // and object keys in one list. A two-number key must equal a Keyframe given just its time and
  // value.
  const Case cases[] = {
      {R"({"keys": [[1, 2, 0.5, -0.5], [0, 0]]})",
       AnimationCurve({{0.0f, 0.0f}, {1.0f, 2.0f, 0.5f, -0.5f}})},
      {R"({"keys": [{"time": 1, "value": 2, "inTangent": 0.5, "outTangent": -0.5},
                    {"value": 0, "time": 0}]})",
       AnimationCurve({{0.0f, 0.0f}, {1.0f, 2.0f, 0.5f, -0.5f}})},
      {R"({"keys": [[0, 0], {"time": 1, "value": 2, "inTangent": 0.5, "outTangent": -0.5}]})",
       AnimationCurve({{0.0f, 0.0f}, {1.0f, 2.0f, 0.5f, -0.5f}})},
      {R"({"keys": [[0, 3, 0, "Infinity"], [1, 4]]})",
       AnimationCurve({{0.0f, 3.0f, 0.0f, INF}, {1.0f, 4.0f}})},
      {R"({"keys": []})", AnimationCurve()},
      {R"({"preset": "Linear", "from": [0, 1], "to": [2, 5]})",
       AnimationCurve::Linear(0.0f, 1.0f, 2.0f, 5.0f)},
      {R"({"preset": "EaseInOut", "from": [0, 0], "to": [0.6, 1], "preWrapMode": "Loop"})",
       WithWraps(AnimationCurve::EaseInOut(0.0f, 0.0f, 0.6f, 1.0f), WrapMode::Loop,
                 WrapMode::Clamp)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto curve = AnimationCurve::FromJson(json::parse(c.text), &error);
    ASSERT_TRUE(curve.has_value()) << error;
    EXPECT_EQ(*curve, c.expected);
  }
}

TEST(AnimationCurve, BadJsonSaysWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The texts are all well-formed JSON, because json::parse would throw before FromJson saw
  // anything else. Indices in the messages count keys as written, not as sorted: the repeated 0.5
  // is reported as keys[2] against keys[0]. 1e300 fits a double but exceeds the largest float,
  // about 3.4e38.
  const Case cases[] = {
      {R"([[0, 0]])", "a curve is an object with \"keys\" or \"preset\""},
      {R"({})", "a curve needs \"keys\" or \"preset\""},
      {R"({"keys": [], "preset": "Linear"})", "\"keys\" and \"preset\" exclude each other"},
      {R"({"keys": [], "wrap": "Loop"})", "unknown field \"wrap\""},
      {R"({"keys": 3})", "keys is not an array"},
      {R"({"keys": [[0, 0], [1, 1], ["a", 2]]})", "keys[2].time is not a number"},
      {R"({"keys": [{"time": 0, "value": "x"}]})", "keys[0].value is not a number"},
      {R"({"keys": [{"value": 1}]})", "keys[0].time is missing"},
      {R"({"keys": [{"time": 0, "value": 0, "outTangnet": 1}]})",
       "keys[0] has an unknown field \"outTangnet\""},
      {R"({"keys": [[0, 1, 2]]})", "keys[0] has 3 entries"},
      {R"({"keys": [7]})", "keys[0] is neither an array"},
      {R"({"keys": [[0, 0, "up", 0]]})", "keys[0].inTangent is neither a number nor"},
      {R"({"keys": [[0.5, 0], [1, 1], [0.5, 2]]})", "keys[2].time 0.5 repeats the time of keys[0]"},
      {R"({"keys": [[1e300, 0]]})", "keys[0].time (1e+300) is out of range for a float"},
      {R"({"keys": [], "postWrapMode": "Mirror"})",
       "postWrapMode \"Mirror\" is not one of \"Clamp\", \"Loop\", \"PingPong\""},
      {R"({"preset": "Bounce", "from": [0, 0], "to": [1, 1]})",
       "preset \"Bounce\" is not one of \"Linear\", \"EaseInOut\""},
      {R"({"preset": "Linear", "from": [0, 0]})", "a preset needs \"from\""},
      {R"({"preset": "Linear", "from": [0], "to": [1, 1]})",
       "from is not an array of two numbers [time, value]"},
      {R"({"preset": "Linear", "from": [0, 0], "to": [1, null]})", "to[1] (value) is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(AnimationCurve::FromJson(json::parse(c.text), &error).has_value());
    // Looks for a fragment, so a message may say more than the row lists. An empty message fails,
    // as no fragment is empty.
    EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
  }

  // Without a place for the message, it goes to the log.
  test::LogCapture log;
  // Leaves out the error argument, unlike the calls above, which is what sends the message to the
  // log.
  EXPECT_FALSE(AnimationCurve::FromJson(json::parse(R"({"keys": 3})")).has_value());
  EXPECT_EQ(log.Count(engine::LogType::Error,
                      "[AnimationCurve] cannot read a curve: keys is not an array"),
            1);
}

}  // namespace
