// Base of everything that lives in a scene and can be destroyed: game objects and components.
// Each object is registered under a generational id so that handles (engine/ref.h) can tell
// a live object from a destroyed one without ever touching freed memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace engine {

/// A small value naming one object: a slot index and the slot's generation when the object
/// was registered. Generation 0 means "none". A destroyed object's id never resolves again,
/// because its slot's generation moves on.
struct ObjectId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;

  [[nodiscard]] constexpr bool IsNone() const { return generation == 0; }
  friend constexpr bool operator==(ObjectId, ObjectId) = default;
};

/// Root of game objects and components. Not copyable or movable: its address is what the
/// registry resolves to, and handles hold its id.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  [[nodiscard]] ObjectId Id() const { return _id; }

  /// The live object with this id, or nullptr once it has been destroyed.
  [[nodiscard]] static Object* Resolve(ObjectId id);

  /// Number of objects alive in the process (all worlds). For tests and the debug overlay.
  [[nodiscard]] static std::size_t LiveCount();

 protected:
  Object();

 private:
  ObjectId _id;
};

}  // namespace engine

template <>
struct std::hash<engine::ObjectId> {
  std::size_t operator()(engine::ObjectId id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.generation} << 32) | id.index);
  }
};
