#pragma once
// Memory left out of core dumps, for card data and secrets: blocks of an arena of its own,
// mapped apart from the ordinary heap and marked MADV_DONTDUMP once per mapping. Marking pages
// of the heap instead would split its mapping at every block (thousands of mappings under load)
// and leave out whatever else shares those pages. A block is wiped when it is given back.
#include <cstddef>
#include <string>

namespace pinpad {

// A block of at least `size` bytes on excluded pages; std::bad_alloc when none can be mapped.
void* AllocateExcluded(std::size_t size);
// Wipes the block and gives it back; `size` as it was asked for.
void FreeExcluded(void* block, std::size_t size) noexcept;

// The allocator of containers that hold secrets.
template <class T>
struct ExcludedAllocator {
  using value_type = T;
  ExcludedAllocator() noexcept = default;
  template <class U>
  ExcludedAllocator(const ExcludedAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateExcluded(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FreeExcluded(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const ExcludedAllocator<U>&) const noexcept {
    return true;
  }
};

// A string on excluded pages (a short one too, once it has room reserved beyond the string's
// own inside buffer).
using ExcludedString = std::basic_string<char, std::char_traits<char>, ExcludedAllocator<char>>;

}  // namespace pinpad
