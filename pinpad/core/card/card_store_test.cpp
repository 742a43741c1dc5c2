#include "pinpad/core/card/card_store.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "pinpad/core/test_helpers/dump_pages.h"
#include "platform/clock.h"

namespace {

using namespace pinpad;

std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour, int minute,
                                                int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

class CardStore : public ::testing::Test {
 protected:
  void TearDown() override { platform::setNowForTest(std::nullopt); }
  SensitiveCCStore store;
};

TEST_F(CardStore, TemporaryIdsCarryTheTimeAndTheSaveNumber) {
  platform::setNowForTest(localTime(2009, 3, 5, 14, 7, 9));
  EXPECT_EQ(store.Save("4111111111111111", "track", "0912", ""), "PLSECURETEMPID_0903051407091");
  platform::setNowForTest(localTime(2010, 12, 31, 23, 59, 58));
  EXPECT_EQ(store.Save("4111111111111111", "track", "0912", ""), "PLSECURETEMPID_1012312359582");
}

TEST_F(CardStore, EachSaveReplacesTheCardBefore) {
  auto first = store.Save("5500000000000004", "first track", "2701", "");
  auto second = store.Save("4012888888881881", "second track", "2809", "extra");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(store.Count(), 1u);
  EXPECT_FALSE(store.FindByID(*first, false));
  EXPECT_FALSE(store.FindByMaskedCC("XXXXXXXXXXXX0004", "", false));
  auto found = store.FindByID(*second, false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->CardNumber.str(), "4012888888881881");
  EXPECT_EQ(found->TrackData.str(), "second track");
  EXPECT_EQ(found->Expiry.str(), "2809");
  EXPECT_EQ(found->ExtraText.str(), "extra");
  EXPECT_EQ(found->TempID, *second);
}

TEST_F(CardStore, LookupsByMaskedNumberAndExpiry) {
  store.Save("4111111111111111", "t", "2512", "");
  EXPECT_TRUE(store.FindByMaskedCC("XXXXXXXXXXXX1111", "", false));
  EXPECT_TRUE(store.FindByMaskedCC("XXXXXXXXXXXX1111", "2512", false));
  EXPECT_FALSE(store.FindByMaskedCC("XXXXXXXXXXXX1111", "1225", false));
  EXPECT_FALSE(store.FindByMaskedCC("XXXXXXXXXXX1111", "", false));  // one X short
  EXPECT_FALSE(store.FindByMaskedCC("xxxxxxxxxxxx1111", "", false));
  EXPECT_FALSE(store.FindByID("PLSECURETEMPID_", false));
}

TEST_F(CardStore, DeletingLookups) {
  auto id = store.Save("4111111111111111", "t", "2512", "");
  ASSERT_TRUE(store.FindByID(*id, true));
  EXPECT_FALSE(store.FindByID(*id, true));
  EXPECT_EQ(store.Count(), 0u);

  store.Save("4111111111111111", "t", "2512", "");
  ASSERT_TRUE(store.FindByMaskedCC("XXXXXXXXXXXX1111", "", true));
  EXPECT_FALSE(store.FindByMaskedCC("XXXXXXXXXXXX1111", "", true));

  // GET_LAST keeps the record without the delete flag and honours it with it.
  store.Save("4111111111111111", "t", "2512", "");
  EXPECT_TRUE(store.FindByMaskedCC("GET_LAST", "", false));
  EXPECT_EQ(store.Count(), 1u);
  auto last = store.FindByMaskedCC("GET_LAST", "9999", true);  // the filter plays no part
  ASSERT_TRUE(last);
  EXPECT_EQ(last->CardNumber.str(), "4111111111111111");
  EXPECT_EQ(store.Count(), 0u);
  EXPECT_FALSE(store.FindByMaskedCC("GET_LAST", "", false));
}

TEST_F(CardStore, SavesFromManyThreadsLeaveOneWholeRecord) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([this, t] {
      std::string card = "41111111111111" + std::to_string(10 + t);
      for (int i = 0; i < 200; ++i) {
        auto id = store.Save(card, "track " + card, "2512", "");
        ASSERT_TRUE(id);
        if (auto found = store.FindByMaskedCC("GET_LAST", "", false)) {
          EXPECT_EQ(found->TrackData.str(), "track " + found->CardNumber.str());
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(store.Count(), 1u);
  // Every save got its own number: the last id ends in 1600.
  auto last = store.FindByMaskedCC("GET_LAST", "", false);
  ASSERT_TRUE(last);
  EXPECT_TRUE(last->TempID.ends_with("1600"));
}

TEST(Masking, KeepsTheLastFour) {
  EXPECT_EQ(MaskCardNumber("4111111111111111"), "XXXXXXXXXXXX1111");
  EXPECT_EQ(MaskCardNumber("12345"), "X2345");
  EXPECT_EQ(MaskCardNumber("1234"), "1234");
  EXPECT_EQ(MaskCardNumber(""), "");
  EXPECT_EQ(MaskCardNumber("XXXXXXXXXXXX1111"), "XXXXXXXXXXXX1111");
  EXPECT_EQ(MaskCardNumber("X123456"), "X123456");
  EXPECT_TRUE(IsMaskedCardNumber("XXXXXXXXXXXX1111"));
  EXPECT_TRUE(IsMaskedCardNumber("X"));
  EXPECT_FALSE(IsMaskedCardNumber("xXXX1111"));
  EXPECT_FALSE(IsMaskedCardNumber(""));
  EXPECT_FALSE(IsMaskedCardNumber("PLSECURETEMPID_0903051407091"));
}

TEST(SecureText, WipesTheWholeBuffer) {
  std::string text = "4111111111111111 and more, long enough for the heap";
  const char* buffer = text.data();
  size_t capacity = text.capacity();
  text = "short";  // the buffer stays; the old tail is still in it
  WipeText(text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.data(), buffer);
  for (size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], '\0') << i;
}

using test_support::MappingFlags;

TEST(SecureText, KeepsEveryTextOnPagesLeftOutOfCoreDumps) {
  for (const char* text : {"1225", "4111111111111111",
                           "%B4111111111111111^DOE/JOHN^2512101?;4111111111111111=2512101?"}) {
    SecureText secret(text);
    const char* data = secret.str().data();
    EXPECT_FALSE(data >= reinterpret_cast<const char*>(&secret) &&
                 data < reinterpret_cast<const char*>(&secret + 1))
        << "a short text sits inside the object: " << text;
    EXPECT_NE(MappingFlags(data).find(" dd"), std::string::npos)
        << text << ": " << MappingFlags(data);
    SecureText moved(std::move(secret));
    EXPECT_EQ(moved.str().data(), data) << "a move hands the buffer over";
    SecureText copied;
    copied = moved;
    EXPECT_NE(MappingFlags(copied.str().data()).find(" dd"), std::string::npos) << text;
  }
}

// A device call fills its outputs through Out(); whatever the writer does, the text ends on
// excluded pages, outside the object, once settled.
TEST(SecureText, AWriterThroughOutLeavesTheTextOnExcludedPages) {
  const std::string track = "%B4111111111111111^DOE/JOHN^2512101?;4111111111111111=2512101?";
  struct Row {
    const char* name;
    std::function<void(std::string&)> write;
    std::string expected;
  } rows[] = {
      {"copies a long text in", [&](std::string& s) { s = track; }, track},
      {"copies a short text in", [](std::string& s) { s = "12"; }, "12"},
      {"moves its own heap string in", [&](std::string& s) { s = std::string(track) + track; },
       track + track},
      {"moves a short string in", [](std::string& s) { s = std::string("25"); }, "25"},
      {"grows beyond the room", [&](std::string& s) { s.assign(3000, '4'); },
       std::string(3000, '4')},
      {"swaps with its own",
       [&](std::string& s) {
         std::string own = track;
         s.swap(own);
       },
       track},
      {"shrinks to fit",
       [](std::string& s) {
         s = "7";
         s.shrink_to_fit();
       },
       "7"},
      {"leaves it alone", [](std::string&) {}, "earlier"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SecureText text("earlier");
    row.write(*text.Out());
    text.Settle();
    EXPECT_EQ(text.str(), row.expected);
    const char* data = text.str().data();
    EXPECT_FALSE(data >= reinterpret_cast<const char*>(&text) &&
                 data < reinterpret_cast<const char*>(&text + 1));
    EXPECT_NE(MappingFlags(data).find(" dd"), std::string::npos) << MappingFlags(data);
  }
}

// An in/out text keeps what it held when it is handed to a writer.
TEST(SecureText, OutKeepsTheTextItHolds) {
  SecureText key("Mk7-q2Lp#9zW");
  std::string* out = key.Out(50);
  EXPECT_EQ(*out, "Mk7-q2Lp#9zW");
  EXPECT_GE(out->capacity(), 50u);
  EXPECT_NE(MappingFlags(out->data()).find(" dd"), std::string::npos);
}

CardOutputs rawSwipe() {
  CardOutputs o;
  o.TrackData = "%B4111111111111111^DOE/JOHN^2512101?;4111111111111111=2512101?";
  o.Track1 = "B4111111111111111^DOE/JOHN^2512101";
  o.Track2 = "4111111111111111=2512101";
  o.Track3 = "";
  o.CCNum = "4111111111111111";
  o.ExpMonth = "12";
  o.ExpYear = "25";
  o.Name = "DOE/JOHN";
  return o;
}

TEST(ProtectedOutputs, TheCallerGetsTheIdAndTheMaskedNumber) {
  TheSensitiveCCStore().Clear();
  CardOutputs o = rawSwipe();
  EXPECT_EQ(ProtectCardOutputs(o), kSuccess);
  EXPECT_TRUE(o.TrackData.view().starts_with("PLSECURETEMPID_"));
  EXPECT_EQ(o.Track1.str(), o.TrackData.str());
  EXPECT_EQ(o.Track2.str(), o.TrackData.str());
  EXPECT_EQ(o.Track3.str(), o.TrackData.str());
  EXPECT_EQ(o.CCNum.str(), "XXXXXXXXXXXX1111");
  EXPECT_EQ(o.ExpMonth.str(), "12");
  EXPECT_EQ(o.ExpYear.str(), "25");
  EXPECT_EQ(o.Name.str(), "DOE/JOHN");
  auto stored = TheSensitiveCCStore().FindByID(o.TrackData.view(), true);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->CardNumber.str(), "4111111111111111");
  EXPECT_EQ(stored->TrackData.str(), rawSwipe().TrackData.str());
  EXPECT_EQ(stored->Expiry.str(), "2512");  // year, then month
  EXPECT_EQ(stored->ExtraText.str(), "");
}

TEST(ProtectedOutputs, AFailedSaveClearsEverythingAndFails) {
  for (bool throws : {false, true}) {
    CardOutputs o = rawSwipe();
    auto failing = [throws](std::string_view, std::string_view,
                            std::string_view) -> std::optional<std::string> {
      if (throws) throw std::bad_alloc();
      return std::nullopt;
    };
    EXPECT_EQ(ProtectCardOutputs(o, failing), kFunctionFailed);
    for (const SecureText* field : o.Fields()) EXPECT_EQ(field->str(), "");
  }
}

}  // namespace
