#pragma once
// Storage for bytes that may be card data or secrets as they pass through the platform layer
// (a port's receive buffer): every block is overwritten before it goes back to the heap, so
// neither growing nor freeing leaves a copy behind.
#include <cstddef>
#include <new>
#include <string>
#include <string.h>

namespace platform {

template <class T>
struct WipingAllocator {
  using value_type = T;
  WipingAllocator() noexcept = default;
  template <class U>
  WipingAllocator(const WipingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept {
    ::explicit_bzero(p, n * sizeof(T));
    ::operator delete(p);
  }
  template <class U>
  bool operator==(const WipingAllocator<U>&) const noexcept {
    return true;
  }
};

// A string whose old buffers are wiped as it grows and when it goes. A short value lives inside
// the object itself: the owner wipes it (WipeString) before the object goes.
using WipingString = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

inline void WipeString(WipingString& text) noexcept {
  ::explicit_bzero(text.data(), text.capacity());
  text.clear();
}

}  // namespace platform
