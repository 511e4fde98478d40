/*
 * Checks the document allocator by filling the blocks it hands out and reading the marks back, so
 * that two blocks sharing bytes show up as a wrong value. Blocks are read before they are freed,
 * because documentFree may return them to the heap. Nothing here asserts where a block came from,
 * so the checks suit the region and the plain heap allocator alike.
 */
#include "platform/json/document_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct Block {
  unsigned char* bytes;
  std::size_t size;
  unsigned char mark;
};

bool aligned(const void* p) {
  return reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t) == 0;
}

}  // namespace

TEST(DocumentMemory, BlocksAreAlignedAndNeverOverlap) {
  const std::size_t sizes[] = {1, 15, 16, 17, 24, 4095, 4096, 3u << 20, 1};
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    auto* bytes = static_cast<unsigned char*>(documentAllocate(sizes[i]));
    ASSERT_TRUE(aligned(bytes)) << "size " << sizes[i];
    blocks.push_back({bytes, sizes[i], static_cast<unsigned char>(i + 1)});
    std::memset(bytes, blocks.back().mark, sizes[i]);
  }
  for (const Block& block : blocks) {
    for (std::size_t at = 0; at < block.size; ++at) {
      ASSERT_EQ(block.bytes[at], block.mark) << "size " << block.size << ", byte " << at;
    }
    documentFree(block.bytes, block.size);
  }
}

TEST(DocumentMemory, ThreadsTakingBlocksAtOnceGetTheirOwn) {
  constexpr int kThreads = 8;
  constexpr int kBlocks = 20000;
  std::vector<std::vector<std::uint32_t*>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kBlocks; ++i) {
        auto* block = static_cast<std::uint32_t*>(documentAllocate(24));
        *block = static_cast<std::uint32_t>(t * kBlocks + i);
        taken[t].push_back(block);
      }
    });
  }
  // The region's counter moves with relaxed atomics, which order no other memory; joining is what
  // makes the threads' writes visible to the checks below.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    for (int i = 0; i < kBlocks; ++i) {
      ASSERT_EQ(*taken[t][i], static_cast<std::uint32_t>(t * kBlocks + i))
          << "thread " << t << ", block " << i;
      documentFree(taken[t][i], 24);
    }
  }
}

TEST(DocumentMemory, BlocksPastTheRegionComeFromTheHeap) {
  // Larger than the whole region: it can only be served elsewhere.
  constexpr std::size_t kHuge = std::size_t{512} << 20;
  // At 512 MiB the request exceeds the 256 MiB region, so that allocator goes straight to operator
  // new and leaves its counter alone. Writing only the two end bytes avoids touching every page
  // between.
  auto* huge = static_cast<unsigned char*>(documentAllocate(kHuge));
  ASSERT_TRUE(aligned(huge));
  huge[0] = 1;
  huge[kHuge - 1] = 2;
  documentFree(huge, kHuge);
  // The region still serves small blocks afterwards.
  void* small = documentAllocate(32);
  std::memset(small, 3, 32);
  documentFree(small, 32);
}
