#include "pinpad/core/card/card_store.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <cstdint>
#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pinpad/core/card/excluded_memory.h"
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
  EXPECT_EQ(found->CardNumber.view(), "4012888888881881");
  EXPECT_EQ(found->TrackData.view(), "second track");
  EXPECT_EQ(found->Expiry.view(), "2809");
  EXPECT_EQ(found->ExtraText.view(), "extra");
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
  EXPECT_EQ(last->CardNumber.view(), "4111111111111111");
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
          EXPECT_EQ(found->TrackData.view(), "track " + std::string(found->CardNumber.view()));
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
    EXPECT_EQ(text.view(), row.expected);
    const char* data = text.str().data();
    EXPECT_FALSE(data >= reinterpret_cast<const char*>(&text) &&
                 data < reinterpret_cast<const char*>(&text + 1));
    EXPECT_NE(MappingFlags(data).find(" dd"), std::string::npos) << MappingFlags(data);
  }
}

// An in/out text keeps what it held when it is handed to a writer; the writer's string is
// wiped once the value is settled.
TEST(SecureText, OutKeepsTheTextItHoldsAndTheWritersStringIsWipedAfter) {
  SecureText key("Mk7-q2Lp#9zW");
  std::string* out = key.Out(50);
  EXPECT_EQ(*out, "Mk7-q2Lp#9zW");
  EXPECT_GE(out->capacity(), 50u);
  *out += "-added";
  EXPECT_EQ(key.view(), "Mk7-q2Lp#9zW-added");  // the writer's value until it is settled
  const char* scratch = out->data();
  const std::size_t room = out->capacity();
  key.Settle();
  EXPECT_EQ(key.view(), "Mk7-q2Lp#9zW-added");
  EXPECT_TRUE(out->empty());
  for (std::size_t i = 0; i < room; ++i) EXPECT_EQ(scratch[i], '\0') << i;
}

// The excluded pages are an arena of their own: many secrets made and given back add no more
// than a few mappings, and ordinary heap data next to them is never left out of core dumps.
TEST(SecureText, TheExcludedPagesAreAnArenaApartFromTheHeap) {
  const auto mappings = [] {
    std::ifstream maps("/proc/self/maps");
    std::size_t n = 0;
    for (std::string line; std::getline(maps, line);) ++n;
    return n;
  };
  std::vector<SecureText> warmUp(64, SecureText("4111111111111111"));  // the arena's first mapping
  const std::size_t before = mappings();
  std::vector<std::unique_ptr<SecureText>> held;
  std::vector<std::string> plain;
  for (int i = 0; i < 4000; ++i) {
    held.push_back(std::make_unique<SecureText>(std::string(32 + (i * 37) % 2000, 'x')));
    plain.emplace_back(48 + i % 100, 'p');  // heap data made between the secrets
    if (i % 3 == 0) held[static_cast<std::size_t>(i) / 2].reset();
  }
  EXPECT_LT(mappings(), before + 64) << "mappings grew from " << before;
  for (const std::string& p : plain)
    ASSERT_FALSE(test_support::LeftOutOfCoreDumps(p.data())) << MappingFlags(p.data());
  for (const auto& h : held) {
    if (h) {
      ASSERT_TRUE(test_support::LeftOutOfCoreDumps(h->str().data()));
    }
  }
}

// A block given back is wiped before it is used again, and a large one is a mapping of its own.
TEST(ExcludedMemory, BlocksAreWipedWhenGivenBack) {
  for (const std::size_t size : {std::size_t{40}, std::size_t{3000}, std::size_t{100000}}) {
    char* block = static_cast<char*>(AllocateExcluded(size));
    std::memset(block, 'S', size);
    EXPECT_TRUE(test_support::LeftOutOfCoreDumps(block));
    if (size < 100000) {
      FreeExcluded(block, size);
      // Still the arena's memory: the wipe is visible there.
      for (std::size_t i = sizeof(void*); i < size; ++i)
        ASSERT_EQ(block[i], '\0') << size << " " << i;
    } else {
      FreeExcluded(block, size);  // unmapped: nothing of it is left to read
    }
  }
}

// The bytes of the mappings left out of core dumps, together.
std::size_t ExcludedMappingBytes() {
  std::ifstream smaps("/proc/self/smaps");
  std::size_t total = 0, size = 0;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' '))
      size = to - from;
    else if (line.rfind("VmFlags:", 0) == 0 && line.find(" dd") != std::string::npos)
      total += size;
  }
  return total;
}

// Secrets of every size, made and given back in waves and out of order, keep their contents
// while they are held, and once all are given back the arena's pages go back to the system.
TEST(ExcludedMemory, GivenBackPagesReturnToTheSystem) {
  struct Held {
    char* block;
    std::size_t size;
    char fill;
  };
  // What was left out of dumps before (a sanitizer leaves out its own shadow memory too).
  const std::size_t before = ExcludedMappingBytes();
  std::vector<Held> held;
  std::size_t made = 0;
  const auto check = [](const Held& h) {
    for (std::size_t i = 0; i < h.size; ++i)
      if (h.block[i] != h.fill) return false;
    return true;
  };
  for (int wave = 0; wave < 4; ++wave) {
    for (int i = 0; i < 50000; ++i, ++made) {
      const std::size_t size = 1 + (made * 7919) % (i % 50 == 0 ? 20000 : 600);
      char* block = static_cast<char*>(AllocateExcluded(size));
      const char fill = static_cast<char>('a' + made % 26);
      std::memset(block, fill, size);
      held.push_back({block, size, fill});
    }
    // Every other one back, in an order unlike the order they came.
    std::vector<Held> kept;
    for (std::size_t i = 0; i < held.size(); ++i) {
      const Held& h = held[i];
      if (((i * 2654435761u) >> 7) % 2 == 0) {
        ASSERT_TRUE(check(h)) << h.size;
        FreeExcluded(h.block, h.size);
      } else {
        kept.push_back(h);
      }
    }
    held.swap(kept);
  }
  EXPECT_EQ(made, 200000u);
  for (auto it = held.rbegin(); it != held.rend(); ++it) {
    ASSERT_TRUE(check(*it)) << it->size;
    FreeExcluded(it->block, it->size);
  }
  const std::size_t after = ExcludedMappingBytes();
  EXPECT_LT(after > before ? after - before : 0, 1024u * 1024u) << before << " then " << after;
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
  EXPECT_EQ(o.Track1.view(), o.TrackData.view());
  EXPECT_EQ(o.Track2.view(), o.TrackData.view());
  EXPECT_EQ(o.Track3.view(), o.TrackData.view());
  EXPECT_EQ(o.CCNum.view(), "XXXXXXXXXXXX1111");
  EXPECT_EQ(o.ExpMonth.view(), "12");
  EXPECT_EQ(o.ExpYear.view(), "25");
  EXPECT_EQ(o.Name.view(), "DOE/JOHN");
  auto stored = TheSensitiveCCStore().FindByID(o.TrackData.view(), true);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->CardNumber.view(), "4111111111111111");
  EXPECT_EQ(stored->TrackData.view(), rawSwipe().TrackData.view());
  EXPECT_EQ(stored->Expiry.view(), "2512");  // year, then month
  EXPECT_EQ(stored->ExtraText.view(), "");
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
