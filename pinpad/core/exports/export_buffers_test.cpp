// The exports' boundary: Windows-1252 buffers of documented sizes, outputs that do not fit never
// cut, over-long inputs and null pointers refused before anything runs.
#include "pinpad/core/exports/export_buffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/test_helpers/recording_drivers.h"
#include "testing/temp_prefix.h"

namespace {

namespace ex = pinpad::exports;
using pinpad::test_support::RecordingLibrary;
using testing_support::TempPrefix;

// Differs from zero, so an untouched byte can be told from a wiped one and from a terminator.
constexpr char kCanary = '\x7F';

// A caller's buffer of `size` bytes with canary bytes behind it.
struct Buffer {
  // In both initialisers size means the parameter, so it does not matter that the member size is
  // declared after bytes. The whole vector starts as canaries, which means a fresh buffer holds no
  // terminator.
  explicit Buffer(size_t size) : bytes(size + 16, kCanary), size(size) {}
  char* data() { return bytes.data(); }
  std::string text() const {
    // strnlen stops at the end of the vector, so a buffer without a terminator gives a long wrong
    // text instead of a read past the end.
    return std::string(bytes.data(), strnlen(bytes.data(), bytes.size()));
  }
  // Every byte of the buffer is zero: nothing of a written text is left.
  bool wiped() const {
    // Stricter than an empty text: a zero in the first byte alone would leave canaries or old
    // characters behind and fail.
    for (size_t i = 0; i < size; ++i)
      if (bytes[i] != 0) return false;
    return true;
  }
  // Checks the 16 bytes after the stated size; a write one byte too long already shows here.
  bool behindUntouched() const {
    for (size_t i = size; i < bytes.size(); ++i)
      if (bytes[i] != kCanary) return false;
    return true;
  }
  std::vector<char> bytes;
  size_t size;
};

// Gives each test a recording library whose drivers log their calls instead of touching a device.
// A test replaces driver functions with Change, selects a device type with Open or lib.Configure,
// calls the exports and then looks at buffers and log.
class ExportBuffersTest : public ::testing::Test {
 protected:
  void Open(int32_t type) {
    lib.Configure(type);
    // The log is cleared after this, so tests that use Open do not count the initialisation among
    // their calls. A failed assertion leaves only Open, not the test itself.
    ASSERT_EQ(ex::PINDevice_Init(0), 0);
    lib.log.Clear();
  }
  // Replaces one family's entries, starting from the recording ones.
  template <class Edit>
  void Change(const char* name, Edit edit) {
    // Begins with a fresh recording set on each use, so a second Change for the same name drops
    // the earlier edits. The tests' edits capture locals by reference and may run only while those
    // locals exist.
    pinpad::DriverEntries e = pinpad::test_support::RecordingEntries(lib.log, name);
    edit(e);
    pinpad::RegisterDriverEntries(name, e);
  }

  // Declared before lib, so it is built first and destroyed last and outlives the library that
  // runs under it.
  TempPrefix prefix;
  RecordingLibrary lib;
};

// Covers a single text, four texts in one call, and the exact fit on the same device.
TEST_F(ExportBuffersTest, AnOutputLongerThanItsBufferIsNeverCutTheCallFailsWith4AndWipesItsTexts) {
  // 400 characters exceed the buffers used below and still leave enough to cut the exact-fit text
  // from.
  const std::string longText(400, 'M');
  Change("SC5000", [&](pinpad::DriverEntries& e) {
    e.GetDeviceMID = [&](platform::HWND, std::string* mid) {
      *mid = longText;
      return 0;
    };
    e.GetCanadianDebitSerialNo = [&](platform::HWND, std::string* serialNo) {
      *serialNo = longText;
      return 0;
    };
    // The driver leaves the tip pointer alone, which the check on tip relies on.
    e.PromptCanadianDebitPIN = [&](platform::HWND, const std::string&, const std::string&, int32_t,
                                   int32_t, int32_t, std::string* pinBlock, std::string* macBlock,
                                   std::string* accountType, std::string* serialNo, int32_t*) {
      *pinBlock = *macBlock = *accountType = *serialNo = longText;
      return 0;
    };
  });
  Open(5);

  Buffer mid(KEYSTREL_TEXT_SIZE);
  EXPECT_EQ(ex::PINDevice_GetDeviceMID(0, mid.data()), 4);
  EXPECT_TRUE(mid.wiped());
  EXPECT_TRUE(mid.behindUntouched());

  Buffer serial(KEYSTREL_TEXT_SIZE);
  EXPECT_EQ(ex::PINDevice_GetCanadianDebitSerialNo(0, serial.data()), 4);
  EXPECT_TRUE(serial.wiped());
  EXPECT_TRUE(serial.behindUntouched());

  Buffer pinBlock(KEYSTREL_TEXT_SIZE), macBlock(KEYSTREL_TEXT_SIZE),
      account(KEYSTREL_ACCOUNT_TYPE_SIZE), serialNo(KEYSTREL_SHORT_SIZE);
  int32_t tip = -1;
  EXPECT_EQ(
      ex::PINDevice_PromptCanadianDebitPIN(0, "track", "1.00", 1, 0, 0, pinBlock.data(),
                                           macBlock.data(), account.data(), serialNo.data(), &tip),
      4);
  for (Buffer* b : {&pinBlock, &macBlock, &account, &serialNo}) {
    EXPECT_TRUE(b->wiped());
    EXPECT_TRUE(b->behindUntouched());
  }
  // The driver set no tip, so the export's own starting 0 replaced the -1. Integers are delivered
  // even when the texts are wiped.
  EXPECT_EQ(tip, 0);

  // A text exactly as long as its buffer allows is whole, and the call keeps its result.
  Change("SC5000", [&](pinpad::DriverEntries& e) {
    // KEYSTREL_TEXT_SIZE - 1 characters plus the terminator fill the buffer to its last byte. The
    // change takes effect without another Open.
    e.GetDeviceMID = [&](platform::HWND, std::string* m) {
      *m = longText.substr(0, KEYSTREL_TEXT_SIZE - 1);
      return 0;
    };
  });
  EXPECT_EQ(ex::PINDevice_GetDeviceMID(0, mid.data()), 0);
  EXPECT_EQ(mid.text(), longText.substr(0, KEYSTREL_TEXT_SIZE - 1));
  EXPECT_TRUE(mid.behindUntouched());
}

// Feeds one driver with different months and names to show that a single misfit also wipes the
// texts that did fit.
TEST_F(ExportBuffersTest, ASwipeOutputThatDoesNotFitWipesEveryOutputWith4) {
  std::string expMonth = "12", name = "J SMITH";
  Change("HHP3100", [&](pinpad::DriverEntries& e) {
    // Reads expMonth and name by reference at call time, so the loop changes the answers by
    // assigning to them and need not register the driver again.
    e.CardSwipe = [&](platform::HWND, const std::string&, pinpad::CardOutputs& card) {
      pinpad::test_support::FillTestCard(card);
      card.ExpMonth = expMonth;
      card.Name = name;
      return 0;
    };
  });
  Open(2);
  struct Case {
    const char* what;
    std::string expMonth, name;
    int32_t result;
  } cases[] = {
      {"all fit", std::string(KEYSTREL_SWIPE_EXPIRY_SIZE - 1, '1'),
       std::string(KEYSTREL_TEXT_SIZE - 1, 'N'), 0},
      {"month too long", std::string(KEYSTREL_SWIPE_EXPIRY_SIZE, '1'), "J SMITH", 4},
      {"name too long", "12", std::string(600, 'N'), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expMonth = c.expMonth;
    name = c.name;
    Buffer trackData(KEYSTREL_TRACK_DATA_SIZE), t1(KEYSTREL_TEXT_SIZE), t2(KEYSTREL_TEXT_SIZE),
        t3(KEYSTREL_TEXT_SIZE), ccNum(KEYSTREL_SWIPE_CARD_NUMBER_SIZE),
        month(KEYSTREL_SWIPE_EXPIRY_SIZE), year(KEYSTREL_SWIPE_EXPIRY_SIZE),
        nameOut(KEYSTREL_TEXT_SIZE);
    std::strcpy(nameOut.data(), "");
    EXPECT_EQ(
        ex::PINDevice_PromptCardSwipe(0, trackData.data(), t1.data(), t2.data(), t3.data(),
                                      ccNum.data(), month.data(), year.data(), nameOut.data()),
        c.result);
    if (c.result == 0) {
      // A swiped number reaches the caller as twelve X and the last four digits.
      EXPECT_EQ(ccNum.text(), "XXXXXXXXXXXX1111");
      EXPECT_EQ(month.text(), c.expMonth);
      EXPECT_EQ(nameOut.text(), c.name);
    } else {
      for (Buffer* b : {&trackData, &t1, &t2, &t3, &ccNum, &month, &year, &nameOut})
        EXPECT_TRUE(b->wiped());
    }
    for (Buffer* b : {&trackData, &t1, &t2, &t3, &ccNum, &month, &year, &nameOut})
      EXPECT_TRUE(b->behindUntouched());
  }
}

// Tries one over-long text per export, then repeats two of them at the limit to show that the
// refusals came from the length alone.
TEST_F(ExportBuffersTest, AnOverLongInputIsRefusedWith4BeforeAnythingRuns) {
  lib.Configure(2);  // not initialised: an accepted call would initialise first
  // The two lengths on either side of the limit: at leaves room for the terminator, over does not.
  std::string at(KEYSTREL_TEXT_SIZE - 1, 'q'), over(KEYSTREL_TEXT_SIZE, 'q');
  uint8_t yesNo = 9;
  Buffer fileName(KEYSTREL_FILE_NAME_SIZE), pinBlock(KEYSTREL_PIN_SIZE), pinKey(KEYSTREL_PIN_SIZE);
  // PINDevice_PromptPINEx reads this buffer, and a fresh Buffer has no terminator.
  std::strcpy(pinKey.data(), "");
  int32_t tip = 0;
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, over.c_str(), &yesNo), 4);
  EXPECT_EQ(ex::PINDevice_PromptSignature(0, over.c_str(), fileName.data(), 1), 4);
  EXPECT_EQ(ex::PINDevice_DisplayText(0, std::string(KEYSTREL_DISPLAY_TEXT_SIZE, 'd').c_str()), 4);
  EXPECT_EQ(ex::PINDevice_PromptPINEx(0, std::string(KEYSTREL_PIN_SIZE, 't').c_str(),
                                      "4111111111111111", "1.00", pinBlock.data(), pinKey.data()),
            4);
  EXPECT_EQ(
      ex::PINDevice_PromptPIN(0, "4111111111111111", std::string(KEYSTREL_AMOUNT_SIZE, '1').c_str(),
                              pinBlock.data(), pinKey.data()),
      4);
  EXPECT_EQ(ex::PINDevice_PromptTipEx(0, 1, std::string(KEYSTREL_AMOUNT_SIZE, '1').c_str(), &tip),
            4);
  EXPECT_EQ(ex::PINDevice_CanadianDebitOperation(0, 1, 1,
                                                 std::string(KEYSTREL_VALUE_SIZE, 'v').c_str(), ""),
            4);
  // With no Open beforehand, even an initialisation would have left an event, so an empty log
  // shows that the refusals came first.
  EXPECT_TRUE(lib.log.events.empty());
  EXPECT_EQ(yesNo, 9);  // refused before anything was written

  // At the limit everything goes through.
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, at.c_str(), &yesNo), 0);
  EXPECT_EQ(ex::PINDevice_DisplayText(0, std::string(KEYSTREL_DISPLAY_TEXT_SIZE - 1, 'd').c_str()),
            0);
  EXPECT_EQ(lib.log.calls.size(), 3u);  // initialisation, question, text
}

// The card number has its own limit and its own result, 9, unlike the 4 for other over-long texts.
// Exactly 24 characters are still accepted.
TEST_F(ExportBuffersTest, ACardNumberOverTwentyFourCharactersGives9AtTheBoundary) {
  Open(2);
  Buffer pinBlock(KEYSTREL_PIN_SIZE), pinKey(KEYSTREL_PIN_SIZE);
  const std::string longNumber(200, '4');  // far beyond any buffer the export reads
  EXPECT_EQ(ex::PINDevice_PromptPIN(0, longNumber.c_str(), "1.00", pinBlock.data(), pinKey.data()),
            9);
  EXPECT_EQ(ex::PINDevice_PromptPIN(0, std::string(24, '4').c_str(), "1.00", pinBlock.data(),
                                    pinKey.data()),
            0);
  // Only the 24-character call reached the driver; the 200-character one stopped earlier.
  EXPECT_EQ(lib.log.calls.size(), 1u);
}

// Passes null as an input, as an output, in the middle of a list and as its last argument.
TEST_F(ExportBuffersTest, NullPointersAreRefusedWith4) {
  lib.Configure(1);
  Buffer b(KEYSTREL_TRACK_DATA_SIZE);
  int32_t n = 0;
  uint8_t f = 0;
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, nullptr, &f), 4);
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Q", nullptr), 4);
  EXPECT_EQ(ex::PINDevice_PromptDebitOrCredit(0, nullptr), 4);
  EXPECT_EQ(ex::PINDevice_GetDeviceMID(0, nullptr), 4);
  // The null name passes through the two wider queries before it is refused, which also tests that
  // chain.
  EXPECT_EQ(ex::PINDevice_GetConfiguredDeviceCaps(&n, nullptr, &f, &f, &f, &f), 4);
  // Sharing one buffer among seven outputs does no harm, as the null name refuses the call before
  // a text is written.
  EXPECT_EQ(ex::PINDevice_PromptCardSwipe(0, b.data(), b.data(), b.data(), b.data(), b.data(),
                                          b.data(), b.data(), nullptr),
            4);
  EXPECT_EQ(ex::PINDevice_DisplayText(0, nullptr), 4);
  EXPECT_TRUE(lib.log.events.empty());
}

// Checks the conversion in both directions: the texts go in as one byte per character and reach
// the driver as UTF-8, and the fleet answer makes the way back.
TEST_F(ExportBuffersTest, TextsCrossTheBoundaryInWindows1252) {
  Change("Generic", [&](pinpad::DriverEntries& e) {
    // The literal is split before the "e" because that letter is a hex digit and would be taken
    // into the \x9F escape.
    e.PromptFleet = [&](platform::HWND, uint16_t, std::string* value) {
      *value =
          "Gr\xC3\xB6\xC3\x9F"
          "e";  // UTF-8 "Größe"
      return 0;
    };
  });
  Open(14);
  uint8_t yesNo = 0;
  EXPECT_EQ(ex::PINDevice_PromptYesNo(0, "Caf\xE9?", &yesNo), 0);
  EXPECT_EQ(yesNo, 1);
  EXPECT_EQ(ex::PINDevice_DisplayText(0, "\x80 5"), 0);
  // Byte 0x80 is the euro sign in Windows-1252 and becomes three bytes in UTF-8. Index 1 is right
  // because Open cleared the log and the question took index 0.
  EXPECT_EQ(lib.log.calls[1], "Generic.DisplayText \xE2\x82\xAC 5");  // the euro sign
  Buffer value(KEYSTREL_TEXT_SIZE);
  EXPECT_EQ(ex::PINDevice_PromptFleet(0, 1, value.data()), 0);
  // Seven UTF-8 bytes have become five: C3 B6 is now F6 and C3 9F is now DF.
  EXPECT_EQ(value.text(),
            "Gr\xF6\xDF"
            "e");
}

// Runs with the swipe and the card type question off, so the number and card type can only come
// from the caller's arguments.
TEST_F(ExportBuffersTest, TheCombinedPromptReadsItsInOutArgumentsAndWritesEveryOutput) {
  Open(1);
  lib.log.Clear();
  Buffer trackData(KEYSTREL_TEXT_SIZE), t1(KEYSTREL_TEXT_SIZE), t2(KEYSTREL_TEXT_SIZE),
      t3(KEYSTREL_TEXT_SIZE), ccNum(KEYSTREL_ALL_CARD_NUMBER_SIZE), month(KEYSTREL_ALL_EXPIRY_SIZE),
      year(KEYSTREL_ALL_EXPIRY_SIZE), name(KEYSTREL_TEXT_SIZE), pinBlock(KEYSTREL_TEXT_SIZE),
      pinKey(KEYSTREL_TEXT_SIZE), sigFile(KEYSTREL_TEXT_SIZE);
  std::strcpy(ccNum.data(), "4111111111111111");
  std::strcpy(pinKey.data(), "");
  int32_t cardType = 0;
  uint8_t sigAvailable = 7;
  EXPECT_EQ(ex::PINDevice_PromptAll(0, "3.5", 0, 0, 1, trackData.data(), t1.data(), t2.data(),
                                    t3.data(), ccNum.data(), month.data(), year.data(), name.data(),
                                    &cardType, pinBlock.data(), pinKey.data(), "Sign",
                                    sigFile.data(), &sigAvailable),
            0);
  // Card type 0 led to the PIN prompt with the number passed in. No signature prompt is logged,
  // although PromptSignature was 1.
  EXPECT_EQ(lib.log.Joined(), "device.PromptDebitPIN [] 4111111111111111 3.5");
  EXPECT_EQ(ccNum.text(), "4111111111111111");
  EXPECT_EQ(pinBlock.text(), "PINBLOCK");
  // No swipe took place, yet the buffer was written: the canaries gave way to an empty text.
  EXPECT_EQ(trackData.text(), "");
  EXPECT_EQ(sigAvailable, 0);
  EXPECT_EQ(cardType, 0);
}

// Shows that fit is judged only after the prompts have finished, and that one bad text also takes
// the signature file name with it.
TEST_F(ExportBuffersTest, AFourDigitExpiryYearInTheCombinedPromptsFourByteBufferFailsWith4) {
  Change("HHP3100", [&](pinpad::DriverEntries& e) {
    e.CardSwipe = [&](platform::HWND, const std::string&, pinpad::CardOutputs& card) {
      pinpad::test_support::FillTestCard(card);
      // Four digits and a terminator need five bytes, one more than KEYSTREL_ALL_EXPIRY_SIZE.
      card.ExpYear = "2031";
      return 0;
    };
  });
  Open(2);
  Buffer trackData(KEYSTREL_TEXT_SIZE), t1(KEYSTREL_TEXT_SIZE), t2(KEYSTREL_TEXT_SIZE),
      t3(KEYSTREL_TEXT_SIZE), ccNum(KEYSTREL_ALL_CARD_NUMBER_SIZE), month(KEYSTREL_ALL_EXPIRY_SIZE),
      year(KEYSTREL_ALL_EXPIRY_SIZE), name(KEYSTREL_TEXT_SIZE), pinBlock(KEYSTREL_TEXT_SIZE),
      pinKey(KEYSTREL_TEXT_SIZE), sigFile(KEYSTREL_TEXT_SIZE);
  std::strcpy(ccNum.data(), "");
  std::strcpy(pinKey.data(), "");
  // Card type 1 takes the signature path, where the previous test's 0 took the PIN path.
  int32_t cardType = 1;
  uint8_t sigAvailable = 7;
  EXPECT_EQ(ex::PINDevice_PromptAll(0, "3.5", 1, 0, 1, trackData.data(), t1.data(), t2.data(),
                                    t3.data(), ccNum.data(), month.data(), year.data(), name.data(),
                                    &cardType, pinBlock.data(), pinKey.data(), "Sign",
                                    sigFile.data(), &sigAvailable),
            4);
  // The replaced swipe function logs nothing itself, so the signature is the only entry.
  EXPECT_EQ(lib.log.Joined(), "HHP3100.PromptSignature shown");  // the swipe and the signature ran
  for (Buffer* b :
       {&trackData, &t1, &t2, &t3, &ccNum, &month, &year, &name, &pinBlock, &pinKey, &sigFile}) {
    EXPECT_TRUE(b->wiped());
    EXPECT_TRUE(b->behindUntouched());
  }
}

// Needs no Open, as messages are looked up by code alone.
TEST_F(ExportBuffersTest, TheResultMessageIsHeldUntilTheNextCall) {
  const char* first = ex::PINDevice_GetResultMessage(12);
  EXPECT_STREQ(first, "Function Declined");
  // Taken before the second call, since first points into storage which that call overwrites.
  std::string copy = first;
  const char* second = ex::PINDevice_GetResultMessage(-1);
  EXPECT_STREQ(second, "Unknown error code:  -1");
  EXPECT_EQ(copy, "Function Declined");
}

}  // namespace
