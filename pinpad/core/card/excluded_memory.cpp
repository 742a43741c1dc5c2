#include "pinpad/core/card/excluded_memory.h"

#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <mutex>
#include <new>
#include <type_traits>

namespace pinpad {
namespace {

// Blocks come in sizes of 32 bytes to 16 KiB, each size a power of two, carved from mappings
// of 256 KiB; a larger block is a mapping of its own. Given-back blocks of a size are kept for
// reuse, linked through their first bytes (after the wipe).
constexpr std::size_t kSmallest = 32;
constexpr std::size_t kClasses = 10;  // 32 ... 16384
constexpr std::size_t kLargest = kSmallest << (kClasses - 1);
constexpr std::size_t kMappingBytes = 256 * 1024;

std::size_t PageSize() {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

void* MapExcluded(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  ::madvise(p, bytes, MADV_DONTDUMP);
  return p;
}

std::size_t ClassOf(std::size_t size) {
  std::size_t c = 0;
  while ((kSmallest << c) < size) ++c;
  return c;
}

struct FreeBlock {
  FreeBlock* next;
};

class Arena {
 public:
  void* Allocate(std::size_t size) {
    if (size > kLargest) return MapExcluded(RoundToPages(size));
    const std::size_t c = ClassOf(size), bytes = kSmallest << c;
    std::lock_guard lock(mutex_);
    if (FreeBlock* block = free_[c]) {
      free_[c] = block->next;
      block->next = nullptr;
      return block;
    }
    if (left_ < bytes) {
      // What is left of the mapping is too small for this size: a new mapping.
      cursor_ = static_cast<char*>(MapExcluded(kMappingBytes));
      left_ = kMappingBytes;
    }
    void* block = cursor_;
    cursor_ += bytes;
    left_ -= bytes;
    return block;
  }

  void Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size > kLargest) {
      const std::size_t bytes = RoundToPages(size);
      OPENSSL_cleanse(block, bytes);
      ::munmap(block, bytes);
      return;
    }
    const std::size_t c = ClassOf(size);
    OPENSSL_cleanse(block, kSmallest << c);
    std::lock_guard lock(mutex_);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = free_[c];
    free_[c] = freed;
  }

 private:
  static std::size_t RoundToPages(std::size_t size) {
    const std::size_t page = PageSize();
    return (size + page - 1) / page * page;
  }

  std::mutex mutex_;
  std::array<FreeBlock*, kClasses> free_{};
  char* cursor_ = nullptr;
  std::size_t left_ = 0;
};

// Lives for the rest of the process: it has no destructor to run, so secrets held by objects
// that outlive any other static are still given back to it. Being no heap object, it leaves
// nothing behind on the heap when the library holding it is unloaded.
static_assert(std::is_trivially_destructible_v<Arena>);
Arena& TheArena() {
  static Arena arena;
  return arena;
}

}  // namespace

void* AllocateExcluded(std::size_t size) { return TheArena().Allocate(size == 0 ? 1 : size); }

void FreeExcluded(void* block, std::size_t size) noexcept {
  TheArena().Free(block, size == 0 ? 1 : size);
}

}  // namespace pinpad
