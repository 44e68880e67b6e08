// Size classes, block headers and the per-class free lists of BlockRecycler.
#include "engine/block_recycler.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace engine {
namespace {

// 16-byte steps up to 256 bytes, then four classes per doubling up to LARGEST_RECYCLED, so a
// block wastes at most a fifth of itself.
constexpr std::size_t SMALL_STEP = 16;
constexpr std::size_t SMALL_LIMIT = 256;
constexpr std::size_t SMALL_CLASSES = SMALL_LIMIT / SMALL_STEP;
constexpr std::size_t CLASSES_PER_DOUBLING = 4;
constexpr std::size_t CLASS_COUNT =
    SMALL_CLASSES +
    CLASSES_PER_DOUBLING * static_cast<std::size_t>(std::countr_zero(
                               BlockRecycler::LARGEST_RECYCLED / SMALL_LIMIT));
// The class recorded for a block that came straight from the heap.
constexpr std::uint32_t HEAP_BLOCK = 0xFFFFFFFFu;

// Sits right before every block handed out.
struct alignas(BlockRecycler::ALIGNMENT) Header {
  std::uint32_t sizeClass;
  std::size_t offset;  // from the start of the heap allocation to the block
};
static_assert(sizeof(Header) == BlockRecycler::ALIGNMENT);

struct FreeBlock {
  FreeBlock* next;
};

struct FreeList {
  std::mutex mutex;
  FreeBlock* head = nullptr;
  std::size_t length = 0;
};

// Never destroyed: blocks may be freed by other statics' destructors at exit.
std::array<FreeList, CLASS_COUNT>& Lists() {
  static auto* lists = new std::array<FreeList, CLASS_COUNT>();
  return *lists;
}

std::size_t ClassOf(std::size_t size) {
  if (size <= SMALL_LIMIT) return size == 0 ? 0 : (size - 1) / SMALL_STEP;
  const int octave = static_cast<int>(std::bit_width(size - 1)) - 1;  // size is in (2^octave, 2^(octave+1)]
  const std::size_t base = std::size_t{1} << octave;
  const std::size_t step = base / CLASSES_PER_DOUBLING;
  const std::size_t within = (size - base + step - 1) / step;  // 1..4
  return SMALL_CLASSES +
         static_cast<std::size_t>(octave - std::countr_zero(SMALL_LIMIT)) * CLASSES_PER_DOUBLING +
         within - 1;
}

std::size_t BytesOf(std::size_t sizeClass) {
  if (sizeClass < SMALL_CLASSES) return (sizeClass + 1) * SMALL_STEP;
  const std::size_t above = sizeClass - SMALL_CLASSES;
  const std::size_t base = SMALL_LIMIT << (above / CLASSES_PER_DOUBLING);
  return base + (above % CLASSES_PER_DOUBLING + 1) * (base / CLASSES_PER_DOUBLING);
}

Header* HeaderOf(void* block) { return static_cast<Header*>(block) - 1; }

// A heap allocation with room for the header and the block aligned to `alignment` after it.
void* FromHeap(std::size_t size, std::size_t alignment, std::uint32_t sizeClass) {
  const std::size_t lead = alignment > sizeof(Header) ? alignment : sizeof(Header);
  if (size > SIZE_MAX - lead - alignment) return nullptr;
  const std::size_t total = (lead + size + alignment - 1) / alignment * alignment;
  auto* start = static_cast<std::byte*>(std::aligned_alloc(alignment, total));
  if (start == nullptr) return nullptr;
  void* block = start + lead;
  *HeaderOf(block) = Header{sizeClass, lead};
  return block;
}

}  // namespace

std::size_t BlockRecycler::ClassSize(std::size_t size) {
  return size > LARGEST_RECYCLED ? size : BytesOf(ClassOf(size));
}

void* BlockRecycler::Allocate(std::size_t size, std::size_t alignment) {
  if (alignment == 0 || !std::has_single_bit(alignment)) return nullptr;
  if (size > LARGEST_RECYCLED || alignment > ALIGNMENT) {
    return FromHeap(size, alignment, HEAP_BLOCK);
  }
  const std::size_t sizeClass = ClassOf(size);
  FreeList& list = Lists()[sizeClass];
  {
    const std::lock_guard lock(list.mutex);
    if (FreeBlock* block = list.head) {
      list.head = block->next;
      --list.length;
      return block;
    }
  }
  return FromHeap(BytesOf(sizeClass), ALIGNMENT, static_cast<std::uint32_t>(sizeClass));
}

void BlockRecycler::Free(void* block) {
  if (block == nullptr) return;
  const Header header = *HeaderOf(block);
  if (header.sizeClass == HEAP_BLOCK) {
    std::free(static_cast<std::byte*>(block) - header.offset);
    return;
  }
  FreeList& list = Lists()[header.sizeClass];
  auto* freed = static_cast<FreeBlock*>(block);
  const std::lock_guard lock(list.mutex);
  freed->next = list.head;
  list.head = freed;
  ++list.length;
}

bool BlockRecycler::Reserve(std::size_t size, std::size_t count) {
  if (size > LARGEST_RECYCLED) return true;
  const std::size_t sizeClass = ClassOf(size);
  FreeList& list = Lists()[sizeClass];
  std::size_t missing;
  {
    const std::lock_guard lock(list.mutex);
    missing = count > list.length ? count - list.length : 0;
  }
  // Taken from the heap outside the lock; another thread's frees meanwhile only add to the list.
  for (; missing > 0; --missing) {
    void* block = FromHeap(BytesOf(sizeClass), ALIGNMENT, static_cast<std::uint32_t>(sizeClass));
    if (block == nullptr) return false;
    Free(block);
  }
  return true;
}

}  // namespace engine
