// Which of the per-frame callbacks a behaviour class overrides. The world keeps one list per
// callback and puts a behaviour only on the lists of the callbacks its class overrides, so a
// frame never calls an empty base implementation.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace engine {

class Behaviour;

/// The per-frame callbacks, in the order a frame runs them.
enum class FrameCallback : std::uint8_t { FixedUpdate, Update, LateUpdate, OnGUI };
inline constexpr std::size_t FRAME_CALLBACK_COUNT = 4;

/// One bit per FrameCallback.
using FrameCallbackMask = std::uint8_t;

[[nodiscard]] constexpr FrameCallbackMask MaskOf(FrameCallback callback) {
  return static_cast<FrameCallbackMask>(1u << static_cast<unsigned>(callback));
}

/// Read at compile time from the class a component is added as (GameObject::AddComponent<T>).
/// `&T::Update` names the declaration that name lookup finds from T: Behaviour's own (of type
/// `void (Behaviour::*)()`, reachable here because this struct is a friend of Behaviour) when
/// no class between T and Behaviour declares one; otherwise that class's override, which is
/// either public (a member pointer of another class) or protected or private (not reachable
/// from here). Either way the callback counts as overridden. Only the exact base member counts
/// as "not overridden", so no override is ever missed.
struct FrameCallbackOverrides {
  template <class T>
  [[nodiscard]] static constexpr FrameCallbackMask Of() {
    using Base = void (Behaviour::*)();
    FrameCallbackMask mask = 0;
    // A requires-expression, so that an override out of reach is "overridden", not an error.
    if constexpr (!requires { requires std::same_as<decltype(&T::FixedUpdate), Base>; }) {
      mask |= MaskOf(FrameCallback::FixedUpdate);
    }
    if constexpr (!requires { requires std::same_as<decltype(&T::Update), Base>; }) {
      mask |= MaskOf(FrameCallback::Update);
    }
    if constexpr (!requires { requires std::same_as<decltype(&T::LateUpdate), Base>; }) {
      mask |= MaskOf(FrameCallback::LateUpdate);
    }
    if constexpr (!requires { requires std::same_as<decltype(&T::OnGUI), Base>; }) {
      mask |= MaskOf(FrameCallback::OnGUI);
    }
    return mask;
  }
};

}  // namespace engine
