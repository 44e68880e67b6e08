// The block recycler: alignment and usable size per class, reuse without heap calls, the heap
// path for large and over-aligned blocks, reservations, and concurrent use.
#include "engine/block_recycler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/allocation_counter.h"

namespace {

using engine::BlockRecycler;

bool IsAligned(const void* block, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

struct Request {
  std::size_t size;
  std::size_t alignment;
};

class BlockRecyclerSizes : public ::testing::TestWithParam<Request> {};

// Every byte of the class is usable (the sanitizer build catches a class smaller than its
// blocks), and a class never wastes more than a fifth of a block above 16 bytes.
TEST_P(BlockRecyclerSizes, GivesAlignedBlocksOfTheirWholeClassSize) {
  const Request request = GetParam();
  void* block = BlockRecycler::Allocate(request.size, request.alignment);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(IsAligned(block, request.alignment));
  EXPECT_TRUE(IsAligned(block, BlockRecycler::ALIGNMENT));
  const std::size_t usable = BlockRecycler::ClassSize(request.size);
  EXPECT_GE(usable, request.size);
  if (request.size > 16) {
    EXPECT_LE(usable, request.size + request.size / 4 + 16);
  }
  std::memset(block, 0xAB, usable);
  BlockRecycler::Free(block);
}

INSTANTIATE_TEST_SUITE_P(Requests, BlockRecyclerSizes,
                         ::testing::Values(Request{0, 16}, Request{1, 8}, Request{16, 16},
                                           Request{17, 16}, Request{256, 4}, Request{257, 16},
                                           Request{784, 16}, Request{4097, 16},
                                           Request{BlockRecycler::LARGEST_RECYCLED, 16},
                                           Request{BlockRecycler::LARGEST_RECYCLED + 1, 16},
                                           Request{100, 64}, Request{3000, 4096}));

TEST(BlockRecycler, AFreedBlockIsHandedOutAgainWithoutAHeapCall) {
  ASSERT_TRUE(engine::AllocationCounter::IsInstalled());
  void* first = BlockRecycler::Allocate(700);
  BlockRecycler::Free(first);
  const std::uint64_t calls = engine::AllocationCounter::HeapCalls();
  // Another size of the same class, then the same again after freeing it.
  void* again = BlockRecycler::Allocate(BlockRecycler::ClassSize(700));
  BlockRecycler::Free(again);
  void* third = BlockRecycler::Allocate(690);
  EXPECT_EQ(engine::AllocationCounter::HeapCalls(), calls);
  EXPECT_EQ(again, first);
  EXPECT_EQ(third, first);
  BlockRecycler::Free(third);
}

TEST(BlockRecycler, LargeAndOverAlignedBlocksGoToTheHeapAndBack) {
  ASSERT_TRUE(engine::AllocationCounter::IsInstalled());
  for (const Request request : {Request{BlockRecycler::LARGEST_RECYCLED + 1, 16},
                                Request{64, 2 * BlockRecycler::ALIGNMENT}}) {
    const std::uint64_t allocations = engine::AllocationCounter::Count();
    const std::uint64_t frees = engine::AllocationCounter::FreeCount();
    void* block = BlockRecycler::Allocate(request.size, request.alignment);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(engine::AllocationCounter::Count(), allocations + 1) << request.size;
    BlockRecycler::Free(block);
    EXPECT_EQ(engine::AllocationCounter::FreeCount(), frees + 1) << request.size;
  }
}

// Reserved blocks are taken from the heap at once and handed out later without a heap call;
// blocks already free count towards a reservation, and only the missing ones are taken.
TEST(BlockRecycler, ReservedBlocksAreHandedOutWithoutAHeapCall) {
  ASSERT_TRUE(engine::AllocationCounter::IsInstalled());
  constexpr std::size_t SIZE = 20000;
  constexpr std::size_t COUNT = 3;
  std::vector<void*> blocks;
  blocks.reserve(2 * COUNT);
  const auto takeReserved = [&blocks] {
    const std::uint64_t allocations = engine::AllocationCounter::Count();
    for (std::size_t i = 0; i < COUNT; ++i) blocks.push_back(BlockRecycler::Allocate(SIZE));
    EXPECT_EQ(engine::AllocationCounter::Count(), allocations);
  };
  ASSERT_TRUE(BlockRecycler::Reserve(SIZE, COUNT));
  takeReserved();
  // The first blocks are held: this reservation takes at most COUNT new ones.
  std::uint64_t allocations = engine::AllocationCounter::Count();
  ASSERT_TRUE(BlockRecycler::Reserve(SIZE, COUNT));
  EXPECT_LE(engine::AllocationCounter::Count(), allocations + COUNT);
  takeReserved();
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_NE(blocks[i], nullptr);
    std::memset(blocks[i], 0xCD, BlockRecycler::ClassSize(SIZE));
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(blocks[i], blocks[j]);
  }
  for (void* block : blocks) BlockRecycler::Free(block);

  // Enough blocks are free now; sizes that are never recycled are not reserved.
  allocations = engine::AllocationCounter::Count();
  EXPECT_TRUE(BlockRecycler::Reserve(SIZE, 2 * COUNT));
  EXPECT_TRUE(BlockRecycler::Reserve(BlockRecycler::LARGEST_RECYCLED + 1, COUNT));
  EXPECT_EQ(engine::AllocationCounter::Count(), allocations);
}

TEST(BlockRecycler, RefusesAnAlignmentThatIsNotAPowerOfTwo) {
  EXPECT_EQ(BlockRecycler::Allocate(64, 0), nullptr);
  EXPECT_EQ(BlockRecycler::Allocate(64, 24), nullptr);
  BlockRecycler::Free(nullptr);
}

// Threads churning the same classes never get a block another thread still holds: each fills
// its blocks with its own mark and finds it intact before giving them back.
TEST(BlockRecycler, ThreadsShareTheClassesSafely) {
  constexpr int THREADS = 4;
  constexpr int ROUNDS = 2000;
  constexpr std::size_t HELD = 16;
  std::vector<int> corrupted(THREADS, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([t, &corrupted] {
      const auto mark = static_cast<unsigned char>(t + 1);
      std::vector<std::pair<unsigned char*, std::size_t>> held;
      held.reserve(HELD);
      for (int round = 0; round < ROUNDS; ++round) {
        const std::size_t size = 24 + static_cast<std::size_t>((round * 37 + t * 11) % 900);
        auto* block = static_cast<unsigned char*>(BlockRecycler::Allocate(size));
        std::memset(block, mark, size);
        held.emplace_back(block, size);
        if (held.size() < HELD) continue;
        for (const auto& [memory, bytes] : held) {
          for (std::size_t i = 0; i < bytes; ++i) {
            if (memory[i] != mark) {
              ++corrupted[static_cast<std::size_t>(t)];
              break;
            }
          }
          BlockRecycler::Free(memory);
        }
        held.clear();
      }
      for (const auto& entry : held) BlockRecycler::Free(entry.first);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(corrupted, std::vector<int>(THREADS, 0));
}

}  // namespace
