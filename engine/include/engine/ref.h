// Ref<T>: the handle to keep a game object or component across frames. It stores only the
// object's id and resolves it on every use, so it reads as none once the object is destroyed.
// Raw pointers obtained from it are valid only within the current call.
#pragma once

#include <cstddef>
#include <type_traits>

#include "engine/object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): none converts implicitly
  Ref(T* object) : _id(IdOf(object)) {}  // NOLINT(google-explicit-constructor)

  /// Conversion from a handle of a derived (or, for interfaces, any related) type.
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : _id(other.Id()) {}  // NOLINT(google-explicit-constructor)

  /// The object, or nullptr when the handle is none or the object was destroyed.
  [[nodiscard]] T* Get() const {
    Object* object = Object::Resolve(_id);
    if (object == nullptr) return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T*>(object);
    } else {
      return dynamic_cast<T*>(object);
    }
  }

  /// Callers check the handle first (`if (ref)`): a none handle yields nullptr here.
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }

  [[nodiscard]] ObjectId Id() const { return _id; }
  void Reset() { _id = {}; }

  /// Handles compare by the object they were made from, alive or not.
  friend bool operator==(const Ref& a, const Ref& b) { return a._id == b._id; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  static ObjectId IdOf(T* object) {
    if (object == nullptr) return {};
    if constexpr (std::is_base_of_v<Object, T>) {
      return object->Id();
    } else {
      const Object* base = dynamic_cast<const Object*>(object);
      return base != nullptr ? base->Id() : ObjectId{};
    }
  }

  ObjectId _id;
};

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  std::size_t operator()(const engine::Ref<T>& ref) const noexcept {
    return std::hash<engine::ObjectId>{}(ref.Id());
  }
};
