// A count of changes to what a frame can show, for skipping the drawing of a frame that would
// look like the last one. Transforms, hierarchies and active states are counted by the
// transforms' own change serial; this counts everything else a picture depends on: materials,
// meshes, textures, renderers, cameras, lights, the screen and the window.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "engine/math.h"

namespace engine {

class VisualChanges {
 public:
  /// Something that may show changed (or may have: when unsure, note it).
  static void Note() { _count.fetch_add(1, std::memory_order_relaxed); }
  /// Rises with every Note; the same value means nothing was noted in between.
  [[nodiscard]] static std::uint64_t Count() { return _count.load(std::memory_order_relaxed); }

 private:
  // For the whole process: a change in one world redraws the others too, which costs a frame
  // but never leaves one stale. Atomic, as assets may be built off the main thread.
  static inline std::atomic<std::uint64_t> _count{0};
};

/// Exact equality, for telling whether a drawn value changed: Color's == allows a small
/// difference, and small steps that each pass it would add up unnoticed.
template <class T>
[[nodiscard]] bool SameDrawnValue(const T& a, const T& b) {
  return a == b;
}
[[nodiscard]] inline bool SameDrawnValue(const Color& a, const Color& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

/// Sets a property of something drawn, noting a change only when the value is new: a setter
/// called every frame with the same value costs no redraw.
template <class T, class U>
void SetDrawnValue(T& property, U&& value) {
  const bool same = SameDrawnValue(property, static_cast<const T&>(value));
  property = std::forward<U>(value);
  if (!same) VisualChanges::Note();
}

}  // namespace engine
