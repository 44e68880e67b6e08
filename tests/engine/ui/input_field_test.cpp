// Input fields: a click focuses, typed text (UTF-8) is appended up to the character limit,
// Backspace removes whole characters, and Return, a press elsewhere or hiding ends the edit
// once; typing reaches only a focused field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "ui_scene.h"

namespace {

using engine::KeyCode;
using engine::Vector2;

class InputFieldTest : public ::testing::Test {
 protected:
  InputFieldTest() {
    scene.world->CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
    engine::Canvas* canvas = scene.MakeCanvas();
    auto* background = scene.Make<engine::Image>("Field", canvas, {100, 100, 400, 80});
    field = background->GetGameObject()->AddComponent<engine::InputField>();
    label = scene.Make<engine::Label>("Text", background, {0, 0, 400, 80});
    label->SetRaycastTarget(false);
    placeholder = scene.Make<engine::Label>("Placeholder", background, {0, 0, 400, 80});
    placeholder->SetRaycastTarget(false);
    field->SetTextComponent(label);
    field->SetPlaceholder(placeholder);
    scene.Make<engine::Image>("Elsewhere", canvas, {100, 400, 200, 200});
    field->onValueChanged.Add(engine::Delegate<void(const std::string&)>::FromCallable(
        [this](const std::string& text) { changes.push_back(text); }));
    field->onEndEdit.Add(engine::Delegate<void(const std::string&)>::FromCallable(
        [this](const std::string& text) { ends.push_back(text); }));
    scene.Driver().RunFrame();
  }
  void Frame() { scene.Driver().RunFrame(); }
  void Focus() {
    scene.Driver().Input().Tap(Vector2(300, 140));
    Frame();
  }

  // Declared before the scene: hiding a focused field at teardown still ends its edit.
  std::vector<std::string> changes;
  std::vector<std::string> ends;
  test::UiScene scene;
  engine::InputField* field = nullptr;
  engine::Label* label = nullptr;
  engine::Label* placeholder = nullptr;
};

TEST_F(InputFieldTest, TypingReachesOnlyAFocusedFieldAndReturnEndsTheEdit) {
  scene.Driver().Input().Type("ignored");
  Frame();
  EXPECT_TRUE(field->Text().empty());
  EXPECT_TRUE(placeholder->Enabled());

  Focus();
  ASSERT_TRUE(field->IsFocused());
  scene.Driver().Input().Type("ab");
  scene.Driver().Input().Type("한글");
  Frame();
  Frame();
  EXPECT_EQ(field->Text(), "ab한글");
  EXPECT_EQ(label->Text(), "ab한글");
  EXPECT_FALSE(placeholder->Enabled());
  scene.Driver().Input().PressKey(KeyCode::Backspace);
  Frame();
  Frame();
  EXPECT_EQ(field->Text(), "ab한");  // one whole character, not one byte
  EXPECT_EQ(changes, (std::vector<std::string>{"ab", "ab한글", "ab한"}));

  scene.Driver().Input().PressKey(KeyCode::Return);
  Frame();
  Frame();
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"ab한"}));
  scene.Driver().Input().Type("x");
  Frame();
  EXPECT_EQ(field->Text(), "ab한");
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharacters) {
  field->SetCharacterLimit(3);
  Focus();
  scene.Driver().Input().Type("가나다라");
  Frame();
  EXPECT_EQ(field->Text(), "가나다");
  scene.Driver().Input().Type("z");
  Frame();
  EXPECT_EQ(field->Text(), "가나다");
  field->SetCharacterLimit(2);
  EXPECT_EQ(field->Text(), "가나");
}

TEST_F(InputFieldTest, APressElsewhereOrHidingEndsTheEditOnce) {
  Focus();
  scene.Driver().Input().Type("hi");
  Frame();
  scene.Driver().Input().Tap(Vector2(200, 500));
  Frame();
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(ends, (std::vector<std::string>{"hi"}));
  // A press on the field itself keeps it focused; hiding it ends the edit.
  Focus();
  Focus();
  EXPECT_TRUE(field->IsFocused());
  field->GetGameObject()->SetActive(false);
  EXPECT_EQ(ends, (std::vector<std::string>{"hi", "hi"}));
  field->DeactivateInputField();
  EXPECT_EQ(ends.size(), 2u);
}

}  // namespace
