// The blob loaders when the point block cannot be allocated. This test binary's global operator
// new fails, on the thread that asks for it, every allocation from a given size on. It replaces
// the plain and the nothrow form with their deletes, so that every allocation and its release
// meet in one allocator, also under AddressSanitizer, which provides the forms left out.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

#include "pinpad/penware/ink/ink_blob.h"

namespace {
thread_local std::size_t failFrom = 0;  // 0: every allocation succeeds

struct FailAllocationsFrom {
  explicit FailAllocationsFrom(std::size_t bytes) { failFrom = bytes; }
  ~FailAllocationsFrom() { failFrom = 0; }
};
}  // namespace

void* operator new(std::size_t n) {
  if (failFrom != 0 && n >= failFrom) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (failFrom != 0 && n >= failFrom) return nullptr;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace penware {
namespace {

// An "MP" blob of 200 points in one stroke: its point block takes 256 slots (1024 bytes).
std::vector<uint8_t> blobOf200Points() {
  std::vector<uint8_t> b = {'M', 'P', 16, 0, 0x24, 0x03, 2, 0, 0, 4, 0, 4, 0x03, 1, 0x1F, 3};
  for (int i = 0; i < 201; ++i) {
    const uint16_t x = i == 0 ? 0x4000 : static_cast<uint16_t>(i);
    const uint16_t y = i == 0 ? 0x4000 : static_cast<uint16_t>(2 * i);
    b.insert(b.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                       static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8)});
  }
  return b;
}

TEST(InkBlobMemory, AFailedAllocationOfThePointsIsAFailedLoad) {
  std::vector<uint8_t> blob = blobOf200Points();
  ASSERT_EQ(blob.size(), 16u + 804u);
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  ASSERT_EQ(PwLoadInk(ink.get(), blob.data(), static_cast<uint16_t>(blob.size())), 1);
  EXPECT_EQ(PwGetInkPointCount(ink.get()), 200u);

  PwSetInkError(kInkErrorNone);
  {
    FailAllocationsFrom fail(1024);
    EXPECT_EQ(PwLoadInk(ink.get(), blob.data(), static_cast<uint16_t>(blob.size())), 0);
  }
  EXPECT_EQ(PwGetInkError(), kInkErrorNoMemory);
  EXPECT_EQ(PwGetInkPointCount(ink.get()), 0u);

  std::FILE* stream = fmemopen(blob.data(), blob.size(), "rb");
  ASSERT_TRUE(stream);
  {
    FailAllocationsFrom fail(1024);
    EXPECT_EQ(PwReadInkBlobStream(ink.get(), stream), 0);
  }
  std::fclose(stream);

  // With the memory back, the same blob loads whole again.
  EXPECT_EQ(PwLoadInk(ink.get(), blob.data(), static_cast<uint16_t>(blob.size())), 1);
  EXPECT_EQ(PwGetInkPointCount(ink.get()), 200u);
}

}  // namespace
}  // namespace penware
