// InputField: focus, typing, deletion by character and the end of an edit.
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/transform.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/world.h"

namespace engine {

namespace {

// Edits the text of a focused field and mirrors it into a label and a placeholder. A click focuses
// the field; Update then applies typed text and Backspace, and ends the edit on Return or on a
// press elsewhere. Limits and deletion count UTF-8 code points, not bytes: a byte of the form
// 10xxxxxx continues the character before it.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

std::size_t CodePoints(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuation(c); }));
}

/// The byte length of the first `limit` characters of `text`.
std::size_t PrefixOfCharacters(std::string_view text, std::size_t limit) {
  // Stopping at the lead byte of the first character too many never splits one. For the bytes C3
  // A9 61 ("éa") and a limit of 1, the result is 2.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!IsContinuation(text[i])) {
      if (characters == limit) return i;
      ++characters;
    }
  }
  return text.size();
}

}  // namespace

void InputField::SetText(std::string_view text) {
  const std::string before = _text;
  SetTextWithoutNotify(text);
  // Compared after the limit is applied: with a limit of 3, setting "abcd" over "abc" raises no
  // event.
  if (_text != before) onValueChanged.Invoke(_text);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
  if (_characterLimit > 0) {
    text = text.substr(0, PrefixOfCharacters(text, static_cast<std::size_t>(_characterLimit)));
  }
  _text.assign(text);
  RefreshDisplay();
}

void InputField::SetCharacterLimit(int limit) {
  // Zero means no limit, and negative values are treated the same way.
  _characterLimit = std::max(limit, 0);
  if (_characterLimit > 0 && CodePoints(_text) > static_cast<std::size_t>(_characterLimit)) {
    SetText(_text);
  }
}

Label* InputField::TextComponent() const { return _textComponent.Get(); }

void InputField::SetTextComponent(Label* label) {
  _textComponent = label;
  RefreshDisplay();
}

Graphic* InputField::Placeholder() const { return _placeholder.Get(); }

void InputField::SetPlaceholder(Graphic* placeholder) {
  _placeholder = placeholder;
  RefreshDisplay();
}

void InputField::ActivateInputField() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  _focused = true;
  _focusFrame = GetWorld().GetClock().FrameCount();
}

void InputField::DeactivateInputField() {
  if (!_focused) return;
  // Cleared before the event, so a listener that deactivates the field again does not raise
  // onEndEdit twice.
  _focused = false;
  onEndEdit.Invoke(_text);
}

void InputField::OnPointerClick(PointerEventData& data) {
  (void)data;
  ActivateInputField();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  RefreshDisplay();
}

void InputField::OnDisable() {
  // Disabling a focused field ends its edit, so listeners still receive the text.
  DeactivateInputField();
  Selectable::OnDisable();
}

bool InputField::PressedElsewhere() const {
  const InputState& input = GetWorld().GetInput();
  if (!input.PointerDown()) return false;
  const EventSystem* events = EventSystem::Current(GetWorld());
  const GameObject* pressed =
      events != nullptr ? events->Pointer().rawPointerPress.Get() : nullptr;
  // A press on a child of the field keeps the focus; a press that hit no UI object counts as
  // elsewhere.
  return pressed == nullptr || !pressed->GetTransform()->IsChildOf(GetTransform());
}

void InputField::Update() {
  if (!_focused) return;
  // The click that focused the field is not a press elsewhere.
  if (GetWorld().GetClock().FrameCount() != _focusFrame && PressedElsewhere()) {
    DeactivateInputField();
    return;
  }
  const InputState& input = GetWorld().GetInput();
  bool changed = false;
  if (const std::string_view typed = input.TypedText(); !typed.empty()) {
    // Counts bytes, while the limit counts characters. With a limit of 5 and 4 characters present,
    // typing "éa" leaves room for 2 bytes, so only "é" is added.
    std::size_t room = typed.size();
    if (_characterLimit > 0) {
      const std::size_t have = CodePoints(_text);
      const auto limit = static_cast<std::size_t>(_characterLimit);
      room = have >= limit ? 0 : PrefixOfCharacters(typed, limit - have);
    }
    if (room > 0) {
      _text.append(typed.substr(0, room));
      changed = true;
    }
  }
  if (input.GetKeyDown(KeyCode::Backspace) && !_text.empty()) {
    // Moves back to the lead byte of the last character: for 61 C3 A9 ("aé") the cut goes from 2
    // to 1 and "a" remains.
    std::size_t cut = _text.size() - 1;
    while (cut > 0 && IsContinuation(_text[cut])) --cut;
    _text.erase(cut);
    changed = true;
  }
  // Typing and Backspace in one frame raise a single event, sent before Return ends the edit.
  if (changed) Changed(true);
  if (input.GetKeyDown(KeyCode::Return)) DeactivateInputField();
}

void InputField::Changed(bool notify) {
  RefreshDisplay();
  if (notify) onValueChanged.Invoke(_text);
}

void InputField::RefreshDisplay() {
  if (Label* label = _textComponent.Get()) label->SetText(_text);
  if (Graphic* placeholder = _placeholder.Get()) {
    placeholder->SetEnabled(_text.empty());
  }
}

}  // namespace engine
