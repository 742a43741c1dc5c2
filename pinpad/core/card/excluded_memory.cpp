#include "pinpad/core/card/excluded_memory.h"

#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>

namespace pinpad {
namespace {

// Blocks come in sizes of 32 bytes to 16 KiB, each size a power of two; a larger block is a
// mapping of its own. Small blocks are carved from slabs (16 KiB, or a page where pages are
// larger), each slab holding blocks of one size. Slabs sit in regions of 16 slabs, mapped at an
// address that is a multiple of the region's size, so a block finds its region by masking its
// address. The first slab of a region holds the region's bookkeeping (no secret ever goes
// there). A slab whose blocks are all given back returns its pages to the system and may take
// another size; a region with no slab in use is unmapped, except one kept for the next burst.
constexpr std::size_t kSmallest = 32;
constexpr std::size_t kClasses = 10;  // 32 ... 16384
constexpr std::size_t kLargest = kSmallest << (kClasses - 1);
constexpr std::size_t kSlabsPerRegion = 16;
constexpr std::size_t kUsableSlabs = kSlabsPerRegion - 1;  // slab 0 holds the Region

std::size_t PageSize() {
  static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

std::size_t SlabBytes() { return kLargest > PageSize() ? kLargest : PageSize(); }
std::size_t RegionBytes() { return SlabBytes() * kSlabsPerRegion; }

std::size_t RoundToPages(std::size_t size) {
  const std::size_t page = PageSize();
  return (size + page - 1) / page * page;
}

void* MapExcluded(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  ::madvise(p, bytes, MADV_DONTDUMP);
  return p;
}

// A mapping of `bytes` (a power of two) at an address that is a multiple of `bytes`: twice as
// much is mapped and what lies outside the aligned part is unmapped again.
void* MapAligned(std::size_t bytes) {
  char* p = static_cast<char*>(MapExcluded(2 * bytes));
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (at + bytes - 1) & ~(static_cast<std::uintptr_t>(bytes) - 1);
  const std::size_t before = aligned - at, after = bytes - before;
  if (before) ::munmap(p, before);
  if (after) ::munmap(p + before + bytes, after);
  return p + before;
}

std::size_t ClassOf(std::size_t size) {
  std::size_t c = 0;
  while ((kSmallest << c) < size) ++c;
  return c;
}

struct FreeBlock {
  FreeBlock* next;
};

struct Region;

struct Slab {
  static constexpr std::size_t kUnused = kClasses;
  Region* region = nullptr;
  std::size_t cls = kUnused;
  std::size_t used = 0;    // blocks handed out
  std::size_t carved = 0;  // blocks ever cut from the slab since it took its size
  FreeBlock* free = nullptr;
  Slab* prev = nullptr;  // in the list of slabs of its size that have room
  Slab* next = nullptr;
  bool listed = false;
};

struct Region {
  std::array<Slab, kSlabsPerRegion> slabs;  // slabs[0] is this header's own
  std::size_t slabsInUse = 0;
  Region* prev = nullptr;
  Region* next = nullptr;
};
static_assert(sizeof(Region) <= kLargest);

class Arena {
 public:
  void* Allocate(std::size_t size) {
    if (size > kLargest) return MapExcluded(RoundToPages(size));
    const std::size_t c = ClassOf(size), bytes = kSmallest << c;
    std::lock_guard lock(mutex_);
    Slab* slab = roomy_[c];
    if (!slab) {
      slab = EmptySlab();
      slab->cls = c;
      Link(slab);
    }
    void* block;
    if (FreeBlock* freed = slab->free) {
      slab->free = freed->next;
      freed->next = nullptr;
      block = freed;
    } else {
      block = SlabStart(slab) + slab->carved++ * bytes;
    }
    if (++slab->used == SlabBytes() / bytes) Unlink(slab);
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
    const std::size_t c = ClassOf(size), bytes = kSmallest << c;
    OPENSSL_cleanse(block, bytes);
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    auto* region =
        reinterpret_cast<Region*>(at & ~(static_cast<std::uintptr_t>(RegionBytes()) - 1));
    Slab* slab = &region->slabs[(at - reinterpret_cast<std::uintptr_t>(region)) / SlabBytes()];
    std::lock_guard lock(mutex_);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = slab->free;
    slab->free = freed;
    if (--slab->used > 0) {
      if (!slab->listed) Link(slab);
      return;
    }
    // Nothing of the slab is in use: its pages go back (they read as zeros if touched again).
    Unlink(slab);
    ::madvise(SlabStart(slab), SlabBytes(), MADV_DONTNEED);
    slab->cls = Slab::kUnused;
    slab->carved = 0;
    slab->free = nullptr;
    if (--region->slabsInUse > 0) return;
    // The region is empty: it is kept for the next burst, and the one kept before is unmapped.
    if (spare_ && spare_ != region) Unmap(spare_);
    spare_ = region;
  }

 private:
  char* SlabStart(Slab* slab) {
    return reinterpret_cast<char*>(slab->region) +
           static_cast<std::size_t>(slab - slab->region->slabs.data()) * SlabBytes();
  }

  // A slab of no size: from a region that has one, else from a new region.
  Slab* EmptySlab() {
    Region* region = regions_;
    while (region && region->slabsInUse == kUsableSlabs) region = region->next;
    if (!region) {
      region = new (MapAligned(RegionBytes())) Region;
      for (Slab& s : region->slabs) s.region = region;
      region->next = regions_;
      if (regions_) regions_->prev = region;
      regions_ = region;
    }
    if (region == spare_) spare_ = nullptr;
    ++region->slabsInUse;
    for (std::size_t i = 1; i < kSlabsPerRegion; ++i)
      if (region->slabs[i].cls == Slab::kUnused) return &region->slabs[i];
    std::abort();  // slabsInUse counts the slabs with a size
  }

  void Unmap(Region* region) noexcept {
    if (region->prev)
      region->prev->next = region->next;
    else
      regions_ = region->next;
    if (region->next) region->next->prev = region->prev;
    ::munmap(region, RegionBytes());
  }

  void Link(Slab* slab) noexcept {
    Slab*& head = roomy_[slab->cls];
    slab->prev = nullptr;
    slab->next = head;
    if (head) head->prev = slab;
    head = slab;
    slab->listed = true;
  }

  void Unlink(Slab* slab) noexcept {
    if (!slab->listed) return;
    if (slab->prev)
      slab->prev->next = slab->next;
    else
      roomy_[slab->cls] = slab->next;
    if (slab->next) slab->next->prev = slab->prev;
    slab->prev = slab->next = nullptr;
    slab->listed = false;
  }

  std::mutex mutex_;
  std::array<Slab*, kClasses> roomy_{};  // per size, the slabs that have a free block
  Region* regions_ = nullptr;
  Region* spare_ = nullptr;  // an empty region kept mapped
};

// Lives for the rest of the process: it has no destructor to run, so secrets held by objects
// that outlive any other static are still given back to it. Its bookkeeping lives in its own
// mappings, so nothing of it is left on the heap when the library holding it is unloaded.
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
