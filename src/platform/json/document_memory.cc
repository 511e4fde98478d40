#include "platform/json/document_memory.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>

namespace {

// Room for the largest documents a run can hold: every node of a 1 MiB body,
// and the report's copies of it, fit several times over. Only what is used
// is ever backed by memory.
constexpr std::size_t kRegionBytes = std::size_t{256} << 20;
constexpr std::size_t kAlignment = alignof(std::max_align_t);
// The first pages serve the typical small document with ordinary pages, so a
// small run's memory is not rounded up to a huge page.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

struct Region {
  char* begin = nullptr;
  std::atomic<std::size_t> used{0};
};

Region* reserve() {
  void* mapped = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* begin = static_cast<char*>(mapped);
  auto address = reinterpret_cast<std::uintptr_t>(begin);
  auto hugeFrom = (address + 2 * kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  // Advice only: a kernel without transparent huge pages ignores it.
  madvise(reinterpret_cast<void*>(hugeFrom), address + kRegionBytes - hugeFrom, MADV_HUGEPAGE);
  static Region region;
  region.begin = begin;
  return &region;
}

Region* region() {
  static Region* const reserved = reserve();
  return reserved;
}

bool inRegion(const Region* r, const void* block) {
  auto address = reinterpret_cast<std::uintptr_t>(block);
  auto begin = reinterpret_cast<std::uintptr_t>(r->begin);
  return address >= begin && address < begin + kRegionBytes;
}

}  // namespace

void* documentAllocate(std::size_t bytes) {
  if (Region* r = region(); r && bytes <= kRegionBytes) {
    const std::size_t rounded = ((bytes ? bytes : 1) + kAlignment - 1) & ~(kAlignment - 1);
    std::size_t at = r->used.load(std::memory_order_relaxed);
    while (at <= kRegionBytes - rounded) {
      if (r->used.compare_exchange_weak(at, at + rounded, std::memory_order_relaxed)) {
        return r->begin + at;
      }
    }
  }
  return ::operator new(bytes);
}

void documentFree(void* block, std::size_t /*bytes*/) noexcept {
  if (Region* r = region(); r && inRegion(r, block)) return;
  ::operator delete(block);
}
