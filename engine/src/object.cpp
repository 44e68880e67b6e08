// The process-wide object registry: a slot table with a free list. Slots are reused, and each
// reuse bumps the slot's generation so stale ids stop resolving. Main thread only.
#include "engine/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
  std::uint32_t nextFree = 0;  // index + 1 of the next free slot, 0 at the end of the list
};

struct Registry {
  std::vector<Slot> slots;
  std::uint32_t firstFree = 0;  // index + 1, 0 when none is free
  std::size_t live = 0;

  ObjectId Add(Object* object) {
    std::uint32_t index;
    if (firstFree != 0) {
      index = firstFree - 1;
      firstFree = slots[index].nextFree;
    } else {
      index = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    Slot& slot = slots[index];
    slot.object = object;
    slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    slot.nextFree = 0;
    ++live;
    return ObjectId{index, slot.generation};
  }

  void Remove(ObjectId id) {
    if (id.index >= slots.size() || slots[id.index].generation != id.generation) return;
    Slot& slot = slots[id.index];
    slot.object = nullptr;
    slot.nextFree = firstFree;
    firstFree = id.index + 1;
    --live;
  }
};

// Never destroyed: objects owned by static worlds are still unregistered at exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

Object::Object() : _id(TheRegistry().Add(this)) {}

Object::~Object() { TheRegistry().Remove(_id); }

Object* Object::Resolve(ObjectId id) {
  if (id.IsNone()) return nullptr;
  const Registry& registry = TheRegistry();
  if (id.index >= registry.slots.size()) return nullptr;
  const Slot& slot = registry.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

std::size_t Object::LiveCount() { return TheRegistry().live; }

}  // namespace engine
