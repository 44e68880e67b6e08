// A one-line text entry: a click focuses it, typed text is appended, Backspace removes the last
// character, Return (or a press elsewhere, or hiding it) ends the edit. Shows its text in a
// label, or a placeholder while it is empty.
#pragma once

#include <string>
#include <string_view>

#include "engine/delegate.h"
#include "engine/ref.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/selectable.h"

namespace engine {

class Graphic;
class Label;

class InputField : public Selectable, public IPointerClickHandler {
 public:
  /// Raised with the new text after each change made by typing or SetText.
  Event<const std::string&> onValueChanged;
  /// Raised with the text when an edit ends (Return, a press elsewhere, hiding, or
  /// DeactivateInputField while focused).
  Event<const std::string&> onEndEdit;

  [[nodiscard]] const std::string& Text() const { return _text; }
  /// Replaces the text (cut to the character limit) and raises onValueChanged if it changed.
  void SetText(std::string_view text);
  /// The same without raising onValueChanged.
  void SetTextWithoutNotify(std::string_view text);

  /// The most characters (code points) the text may hold; 0: no limit.
  [[nodiscard]] int CharacterLimit() const { return _characterLimit; }
  void SetCharacterLimit(int limit);

  /// The label that shows the text, and the graphic shown while the text is empty.
  [[nodiscard]] Label* TextComponent() const;
  void SetTextComponent(Label* label);
  [[nodiscard]] Graphic* Placeholder() const;
  void SetPlaceholder(Graphic* placeholder);

  [[nodiscard]] bool IsFocused() const { return _focused; }
  /// Starts editing (when active and interactable).
  void ActivateInputField();
  /// Ends an edit under way, raising onEndEdit; does nothing when not focused.
  void DeactivateInputField();

  /// A click focuses the field.
  void OnPointerClick(PointerEventData& data) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Changed(bool notify);
  void RefreshDisplay();
  [[nodiscard]] bool PressedElsewhere() const;

  std::string _text;
  int _characterLimit = 0;
  Ref<Label> _textComponent;
  Ref<Graphic> _placeholder;
  bool _focused = false;
  std::uint64_t _focusFrame = 0;  // the frame the click that focused it came in
};

}  // namespace engine
