// A process-wide allocator for libraries that churn small blocks (Bullet's contact manifolds and
// pair algorithms): a freed block goes to the free list of its size class and is handed out
// again, so a warm loop makes no heap call however its blocks come and go.
#pragma once

#include <cstddef>

namespace engine {

class BlockRecycler {
 public:
  /// Blocks up to this size are recycled and kept while the process lives; larger ones, and
  /// any asked for with an alignment above ALIGNMENT, go to the heap and back.
  static constexpr std::size_t LARGEST_RECYCLED = 64 * 1024;
  /// The alignment of every recycled block.
  static constexpr std::size_t ALIGNMENT = 16;

  /// A block of at least `size` bytes aligned to `alignment` (a power of two), or nullptr when
  /// the heap is exhausted or the alignment is not a power of two. Safe from any thread.
  [[nodiscard]] static void* Allocate(std::size_t size, std::size_t alignment = ALIGNMENT);
  /// Gives back a block from Allocate (nullptr is ignored). Safe from any thread.
  static void Free(void* block);
  /// Makes sure at least `count` blocks of the class of `size` are free, taking the missing ones
  /// from the heap now, so that the next `count` requests of that class make no heap call
  /// (unless other requests take them first). Sizes above LARGEST_RECYCLED are ignored. False
  /// when the heap is exhausted. Safe from any thread.
  static bool Reserve(std::size_t size, std::size_t count);
  /// The bytes a request of `size` really gets when it is recycled: the size of its class.
  [[nodiscard]] static std::size_t ClassSize(std::size_t size);
};

}  // namespace engine
