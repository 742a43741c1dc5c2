/*
 * Checks the text, comparison and hashing of GUIDs, and the tests and texts of HRESULTs. One
 * constant GUID, built at compile time, serves as the reference value that the GUID tests format,
 * parse back and compare with altered copies. The tests share only constants, so their order does
 * not matter.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "platform/com/hresult.h"

namespace {

using platform::com::formatGuid;
using platform::com::makeGuid;
using platform::com::parseGuid;

constexpr GUID kPinPad = makeGuid("{2E46D751-3F49-4C71-858F-AF523BA2C899}");
// The first three groups become the numbers Data1 to Data3; the last two fill Data4 in text order,
// 85 first and 99 last.
static_assert(kPinPad.Data1 == 0x2E46D751 && kPinPad.Data2 == 0x3F49 && kPinPad.Data3 == 0x4C71);
static_assert(kPinPad.Data4[0] == 0x85 && kPinPad.Data4[7] == 0x99);

TEST(Guid, ParsesAndFormatsTheBracedForm) {
  // Lower-case digits are accepted, but formatting gives upper case, so the text may change on a
  // round trip while the value does not.
  auto g = parseGuid("{49f785d5-8e54-47de-a828-e9d959722cdd}");
  ASSERT_TRUE(g);
  EXPECT_EQ(formatGuid(*g), "{49F785D5-8E54-47DE-A828-E9D959722CDD}");
  EXPECT_EQ(formatGuid(kPinPad), "{2E46D751-3F49-4C71-858F-AF523BA2C899}");
  EXPECT_EQ(parseGuid(formatGuid(kPinPad)), kPinPad);
  EXPECT_EQ(formatGuid(GUID_NULL), "{00000000-0000-0000-0000-000000000000}");
}

TEST(Guid, RefusesEveryOtherForm) {
  // The misplaced dash keeps the full 38 characters, so a length check alone would let it through;
  // the leading "+" is one that strtoul-style parsing would accept.
  for (const char* text : {
           "",
           "{}",
           "2E46D751-3F49-4C71-858F-AF523BA2C899",
           "{2E46D751-3F49-4C71-858F-AF523BA2C899",
           "2E46D751-3F49-4C71-858F-AF523BA2C899}",
           " {2E46D751-3F49-4C71-858F-AF523BA2C899}",
           "{2E46D751-3F49-4C71-858F-AF523BA2C899} ",
           "{2E46D7513F49-4C71-858F-AF523BA2C899-}",
           "{2E46D751-3F49-4C71-858F-AF523BA2C89G}",
           "{2E46D751_3F49-4C71-858F-AF523BA2C899}",
           "{+E46D751-3F49-4C71-858F-AF523BA2C899}",
       })
    EXPECT_FALSE(parseGuid(text)) << text;
}

TEST(Guid, ComparesByValue) {
  GUID a = kPinPad, b = kPinPad;
  EXPECT_EQ(a, b);
  // 0x99 becomes 0x98, so equality and ordering must both reach the last byte.
  b.Data4[7] ^= 1;
  EXPECT_NE(a, b);
  EXPECT_TRUE(a < b || b < a);
  std::unordered_set<GUID> set{a, b, a};
  EXPECT_EQ(set.size(), 2u);
}

TEST(HResult, KnowsSuccessFailureAndTexts) {
  EXPECT_TRUE(SUCCEEDED(S_OK));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_EQ(static_cast<uint32_t>(DISP_E_EXCEPTION), 0x80020009u);
  EXPECT_EQ(HRESULT_FROM_WIN32(5), E_ACCESSDENIED);
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
  EXPECT_EQ(platform::com::hresultText(REGDB_E_CLASSNOTREG), "Class not registered");
  EXPECT_EQ(platform::com::hresultText(E_NOINTERFACE), "No such interface supported");
  EXPECT_EQ(platform::com::hresultText(E_ACCESSDENIED), "Access is denied.");
  EXPECT_EQ(platform::com::hresultText(E_INVALIDARG), "The parameter is incorrect.");
  EXPECT_EQ(platform::com::hresultText(HRESULT_FROM_WIN32(2)),
            "The system cannot find the file specified.");
  // The upper half is 0x8004, not 0x8007, so the low half is not looked up as a Windows error.
  EXPECT_EQ(platform::com::hresultText(static_cast<HRESULT>(0x80041234)), "");
  EXPECT_EQ(platform::com::hresultHex(DISP_E_EXCEPTION), "0x80020009");
}

}  // namespace
