#include "platform/json/document_memory.h"

// Every block on the heap, where a sanitizer sees each one's lifetime.
void* documentAllocate(std::size_t bytes) { return ::operator new(bytes); }

void documentFree(void* block, std::size_t /*bytes*/) noexcept { ::operator delete(block); }
