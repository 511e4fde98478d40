#pragma once

#include <cstddef>
#include <new>

// Where JSON values keep their nodes. A one-shot run holds each document
// until it exits, and a large one is hundreds of thousands of small nodes:
// taken front to back from one region, they touch far fewer fresh pages than
// separate heap blocks, and past the region's first pages the kernel may back
// them with huge pages. Blocks are given back only when the region is not
// theirs; once it is used up, blocks come from the heap.
void* documentAllocate(std::size_t bytes);
void documentFree(void* block, std::size_t bytes) noexcept;

template <class T>
struct DocumentAllocator {
  using value_type = T;

  DocumentAllocator() noexcept = default;
  template <class U>
  DocumentAllocator(const DocumentAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "blocks are aligned for any scalar");
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(documentAllocate(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept { documentFree(block, n * sizeof(T)); }

  template <class U>
  bool operator==(const DocumentAllocator<U>&) const noexcept {
    return true;
  }
};
