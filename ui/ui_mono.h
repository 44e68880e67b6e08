// A base for user-interface views that keeps arrays of its widgets, declares empty event hooks
// and the callback types views hand each other, with no-op handlers for them.
#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/delegate.h"
#include "engine/game_object.h"
#include "engine/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/toggle.h"

namespace Corvantis::UI {

class UIMono : public engine::Behaviour {
 public:
  using Event_UIVisible = engine::Delegate<void()>;
  using Event_UISetWithInt = engine::Delegate<void(int)>;
  using Event_UISetWithInt2 = engine::Delegate<void(int, int)>;
  using Event_UISetWithBool = engine::Delegate<void(bool)>;
  using Event_ButtonClick = engine::Delegate<void()>;
  using Event_ButtonClickWithBool = engine::Delegate<void(bool)>;
  using Event_ButtonClickWithInt = engine::Delegate<void(int)>;
  using Event_ButtonClickWithInt2 = engine::Delegate<void(int, int)>;
  using Event_ButtonClickWithIB = engine::Delegate<void(int, bool)>;
  using Event_ButtonClickWithString = engine::Delegate<void(const std::string&)>;
  using Event_ButtonClickWithString2 = engine::Delegate<void(const std::string&, const std::string&)>;

  // The view's widgets, set in the scene. Plain labels have rich text off.
  std::vector<engine::Ref<engine::Label>> m_Txt;
  std::vector<engine::Ref<engine::Label>> m_TMP;
  std::vector<engine::Ref<engine::Image>> m_Img;
  std::vector<engine::Ref<engine::Button>> m_Btn;
  std::vector<engine::Ref<engine::RectTransform>> m_Rt;
  std::vector<engine::Ref<engine::InputField>> m_If;
  std::vector<engine::Ref<engine::GameObject>> m_Go;
  engine::Ref<engine::RectTransform> m_Transform;

  // Hooks for derived views; empty here.
  virtual void OnButtonEvent(int buttonId) { (void)buttonId; }
  virtual void OnInputFieldEnd(engine::InputField* inputField) { (void)inputField; }
  virtual void OnToggleEvent(engine::Toggle* toggle) { (void)toggle; }

  // No-op handlers that stand in for callbacks of the matching types.
  static void NULL_Event_UIVisible() {}
  static void NULL_Event_UISetWithInt(int value) { (void)value; }
  static void NULL_Event_UISetWithInt2(int a, int b) { (void)a, (void)b; }
  static void NULL_Event_ButtonClickWithIB(int value, bool flag) { (void)value, (void)flag; }
  static void NULL_Event_UISetWithBool(bool value) { (void)value; }
  static void NULL_Event_ButtonClickWithString(const std::string& text) { (void)text; }
};

}  // namespace Corvantis::UI
