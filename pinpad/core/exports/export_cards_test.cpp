// The exports and card data: temporary ids and masked numbers, the caller marker, the PIN
// prompts' card numbers and the combined prompt.
#include "pinpad/core/exports/export_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/test_helpers/dump_pages.h"
#include "pinpad/core/test_helpers/export_fixture.h"

namespace {

namespace ex = pinpad::exports;
using pinpad::Library;
using pinpad::test_support::ExportTest;
using pinpad::test_support::Outputs;
using pinpad::test_support::RecordingLibrary;

namespace dispatch = pinpad::dispatch;
using pinpad::CardOutputs;
using pinpad::TheSensitiveCCStore;

// The tests provision this text as the caller marker. A card read takes it in Name, while
// PromptPINEx and the combined prompt take it in PINKey.
constexpr const char* kMarker = "Mk7-q2Lp#9zW";
// Masked form of 4111111111111111: twelve X characters, then the last four digits.
constexpr const char* kMasked = "XXXXXXXXXXXX1111";

// The card store is shared by the whole process, so it is emptied before and after each test.
// Otherwise a card saved by one test could answer another test's masked-number lookup or change
// its record count.
class CardExportTest : public ExportTest {
 protected:
  void SetUp() override { TheSensitiveCCStore().Clear(); }
  void TearDown() override { TheSensitiveCCStore().Clear(); }
};

// The three types cover the three routes of a card read: 1 uses the device object, 17 the generic
// driver entries and 2 a family's driver.
TEST_F(CardExportTest, ASwipeGivesTheTemporaryIdAndTheMaskedNumberUnlessTheCallerGivesTheMarker) {
  pinpad::ProvisionCallerMarker(kMarker);
  for (int32_t type : {1, 17, 2}) {
    SCOPED_TRACE(type);
    // Without this the device opened for the previous type would still be live, and the loop would
    // also exercise the change of type.
    pinpad::test_support::ForgetLibraryState();
    OpenDevice(type);
    TheSensitiveCCStore().Clear();
    CardOutputs card;
    card.Name = "anyone";
    ASSERT_EQ(dispatch::PromptCardSwipe(0, card), 0);
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // text begins with the prefix.
    EXPECT_EQ(card.TrackData.view().rfind("PLSECURETEMPID_", 0), 0u);
    EXPECT_EQ(card.Track1, card.TrackData);
    EXPECT_EQ(card.Track2, card.TrackData);
    EXPECT_EQ(card.Track3, card.TrackData);
    EXPECT_EQ(card.CCNum, kMasked);
    EXPECT_EQ(card.ExpMonth, "12");
    EXPECT_EQ(card.ExpYear, "25");
    EXPECT_EQ(card.Name, "DOE/JOHN");
    // The id handed to the caller is the key to the stored record, and that record still holds the
    // full number.
    auto stored = TheSensitiveCCStore().FindByID(card.TrackData.view(), false);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->CardNumber.view(), pinpad::test_support::kTestCardNumber);

    CardOutputs raw;
    raw.Name = kMarker;
    // Type 2 is a family type. Those have no manual card entry, so the result is 1 and there is no
    // raw data to compare.
    ASSERT_EQ(dispatch::PromptManualCardData(0, 1, raw), type == 2 ? 1 : 0);
    if (type != 2) {
      EXPECT_EQ(raw.CCNum, pinpad::test_support::kTestCardNumber);
      EXPECT_EQ(raw.Track2, pinpad::test_support::kTestTrack2);
      EXPECT_EQ(TheSensitiveCCStore().Count(), 1u);  // nothing saved for the marker
    }
  }
}

// Whatever path a card read takes (the generic status-window driver, a device object, a family's
// driver), what the caller is handed back sits on pages left out of core dumps.
TEST_F(CardExportTest, ACardReadComesBackOnPagesLeftOutOfCoreDumpsOnEveryPath) {
  pinpad::ProvisionCallerMarker(kMarker);
  for (int32_t type : {1, 17, 2})
    for (const char* caller : {kMarker, "anyone"}) {
      SCOPED_TRACE(std::to_string(type) + " " + caller);
      pinpad::test_support::ForgetLibraryState();
      OpenDevice(type);
      CardOutputs card;
      card.Name = caller;
      ASSERT_EQ(dispatch::PromptCardSwipe(0, card), 0);
      // Empty fields are skipped because they hold no card data whose page needs checking.
      for (const pinpad::SecureText* field : card.Fields()) {
        if (!field->empty()) {
          EXPECT_TRUE(pinpad::test_support::LeftOutOfCoreDumps(field->str().data()))
              << field->str() << ": " << pinpad::test_support::MappingFlags(field->str().data());
        }
      }
      EXPECT_EQ(card.CCNum.view(), std::string_view(caller) == kMarker
                                       ? pinpad::test_support::kTestCardNumber
                                       : kMasked);
    }
}

// The forced result 3 has to come back unchanged, with the fields emptied and nothing saved, since
// saving belongs to a successful read.
TEST_F(CardExportTest, AFailedSwipeGivesACallerWithoutTheMarkerNothing) {
  OpenDevice(2);
  lib.log.results["HHP3100.CardSwipe"] = 3;  // the driver filled the card, then failed
  CardOutputs card;
  EXPECT_EQ(dispatch::PromptCardSwipe(0, card), 3);
  for (const pinpad::SecureText* field : card.Fields()) EXPECT_EQ(field->str(), "");
  EXPECT_EQ(TheSensitiveCCStore().Count(), 0u);
}

TEST_F(CardExportTest, ThePINPromptsTurnAMaskedNumberBackAndRefuseWhatTheStoreCannotTurnBack) {
  OpenDevice(2);
  CardOutputs card;
  ASSERT_EQ(dispatch::PromptCardSwipe(0, card), 0);
  ASSERT_EQ(card.CCNum, kMasked);
  // The key starts with old text so that the refused prompts further down can show that it was
  // wiped.
  std::string pinBlock, pinKey = "old key";
  lib.log.Clear();
  EXPECT_EQ(dispatch::PromptPIN(0, std::string(card.CCNum.view()), "12.34", &pinBlock, &pinKey), 0);
  EXPECT_EQ(lib.log.Joined(), "HHP3100.PromptDebitPIN [Enter PIN] 4111111111111111 12.34");
  EXPECT_EQ(pinBlock, "PINBLOCK");

  // A later card replaces the first in the store: the first masked number is gone.
  TheSensitiveCCStore().Save("5500000000000004", "track", "2701", "");
  // Drops the earlier calls, so the empty call list below proves that neither refused prompt
  // reached the pad.
  lib.log.Clear();
  EXPECT_EQ(dispatch::PromptPIN(0, kMasked, "12.34", &pinBlock, &pinKey), 9);
  EXPECT_EQ(dispatch::PromptPINEx(0, "PIN", kMasked, "12.34", &pinBlock, &pinKey), 9);
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
  EXPECT_EQ(lib.log.slides, (std::vector<std::string>{"stop", "stop"}));  // not restarted
  // Both outputs are wiped before the store lookup, so a refusal leaves them empty and not with
  // the values of the prompt that succeeded above.
  EXPECT_EQ(pinBlock, "");
  EXPECT_EQ(pinKey, "");
}

TEST_F(CardExportTest, ACardNumberOverTwentyFourCharactersGives9) {
  OpenDevice(1);
  std::string pinBlock, pinKey;
  // 24 characters is the longest number let through. n25 is one longer and is refused before a
  // device call, so the log holds the n24 prompt alone.
  const std::string n24 = "411111111111111111111111", n25 = n24 + "1";
  EXPECT_EQ(dispatch::PromptPIN(0, n24, "1.00", &pinBlock, &pinKey), 0);
  EXPECT_EQ(dispatch::PromptPIN(0, n25, "1.00", &pinBlock, &pinKey), 9);
  EXPECT_EQ(dispatch::PromptPINEx(0, "PIN", n25, "1.00", &pinBlock, &pinKey), 9);
  EXPECT_EQ(lib.log.Joined(), "device.PromptDebitPIN [] " + n24 + " 1.00");
}

TEST_F(CardExportTest, PromptPINExSendsAPlaceholderForATemporaryIdOrAMarkedCallerWithoutALookup) {
  pinpad::ProvisionCallerMarker(kMarker);
  OpenDevice(17);
  CardOutputs card;
  // The swipe fills the store, so the masked number could be found. The placeholder in the second
  // prompt therefore comes from the marker and not from a failed lookup.
  ASSERT_EQ(dispatch::PromptCardSwipe(0, card), 0);
  std::string pinBlock, pinKey;
  lib.log.Clear();
  // A temporary id (longer than a card number) is no card number: the placeholder.
  EXPECT_EQ(dispatch::PromptPINEx(0, "Title", std::string(card.TrackData.view()), "2.00", &pinBlock,
                                  &pinKey),
            0);
  // The marker in PINKey: the masked number is not looked up either.
  pinKey = kMarker;
  EXPECT_EQ(dispatch::PromptPINEx(0, "Title", kMasked, "2.00", &pinBlock, &pinKey), 0);
  // The prompt has replaced the marker with the device's key, so the next call, which reuses
  // pinKey, counts as a caller without the marker.
  EXPECT_EQ(pinKey, "PINKEY");
  // Otherwise a masked number is turned back.
  EXPECT_EQ(dispatch::PromptPINEx(0, "Title", kMasked, "2.00", &pinBlock, &pinKey), 0);
  EXPECT_EQ(lib.log.calls, (std::vector<std::string>{
                               "Generic.PromptDebitPIN [Title] 2000000000000000 2.00",
                               "Generic.PromptDebitPIN [Title] 2000000000000000 2.00",
                               "Generic.PromptDebitPIN [Title] 4111111111111111 2.00",
                           }));
}

// sigAvailable starts as true so that a test can see the prompt set it to false.
struct AllOutputs {
  CardOutputs card;
  int32_t cardType = 0;
  std::string pinBlock, pinKey, sigFileName;
  bool sigAvailable = true;
};

// Fixes the window handle at 0 and the signature title, leaving the tests to vary the amount and
// the three step flags.
int32_t PromptAll(AllOutputs& o, const std::string& amount, bool swipe, bool debitOrCredit,
                  bool signature) {
  return dispatch::PromptAll(0, amount, swipe, debitOrCredit, signature, o.card, &o.cardType,
                             &o.pinBlock, &o.pinKey, "Please sign", &o.sigFileName,
                             &o.sigAvailable);
}

// Each row breaks one rule and leaves the values checked before it valid, so the code names the
// failing check: 10 for the amount, 9 for the card number, 8 for the card type. No step flag for
// swipe or choice is set, because those steps would replace the caller's values.
TEST_F(CardExportTest, TheCombinedPromptChecksItsValuesFirst) {
  OpenDevice(2);
  struct Row {
    const char* what;
    const char* amount;
    const char* cardNumber;
    int32_t cardType;
    int32_t result;
  } rows[] = {
      {"negative amount", "-1.00", "4111111111111111", 0, 10},
      {"amount not a number", "ten", "4111111111111111", 0, 10},
      {"card number failing the check digit", "1.00", "4111111111111112", 0, 9},
      {"card number too long", "1.00", "4111111111111111111111111", 0, 9},
      {"masked number the store does not hold", "1.00", kMasked, 0, 9},
      {"card type neither debit nor credit", "1.00", "4111111111111111", 5, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    lib.log.Clear();
    AllOutputs o;
    o.card.CCNum = row.cardNumber;
    o.cardType = row.cardType;
    EXPECT_EQ(PromptAll(o, row.amount, false, false, true), row.result);
    EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
    EXPECT_EQ(lib.log.slides, std::vector<std::string>{"stop"});  // stopped, not restarted
    EXPECT_FALSE(o.sigAvailable);
  }
}

// The mask itself would fail the card number check, so a result of 0 shows that the stored number
// was the one checked.
TEST_F(CardExportTest, TheCombinedPromptTurnsAMaskedNumberBackBeforeItChecksIt) {
  OpenDevice(1);
  CardOutputs swiped;
  ASSERT_EQ(dispatch::PromptCardSwipe(0, swiped), 0);
  lib.log.Clear();
  AllOutputs o;
  o.card.CCNum = kMasked;
  o.cardType = 0;
  EXPECT_EQ(PromptAll(o, "12.34", false, false, false), 0);
  EXPECT_EQ(lib.log.Joined(), "device.PromptDebitPIN [] 4111111111111111 12.34");
  // The lookup works on a local copy, and PromptPIN turns the mask back a second time for the pad.
  EXPECT_EQ(o.card.CCNum, kMasked);  // the caller keeps the masked number
  EXPECT_EQ(o.pinBlock, "PINBLOCK");
  EXPECT_FALSE(o.sigAvailable);
}

// The recorded choice gives card type 1, which leads to the signature and not to the PIN prompt.
TEST_F(CardExportTest, TheCombinedPromptRunsSwipeChoiceAndSignature) {
  OpenDevice(2);
  AllOutputs o;
  EXPECT_EQ(PromptAll(o, "10", true, true, true), 0);
  EXPECT_EQ(lib.log.Joined(),
            "HHP3100.CardSwipe HHP3100.PromptDebitOrCredit HHP3100.PromptSignature shown");
  EXPECT_EQ(o.cardType, 1);
  EXPECT_EQ(o.card.CCNum, kMasked);
  EXPECT_TRUE(o.sigAvailable);
  EXPECT_EQ(o.sigFileName, "C:\\Temp\\Signature.bmp");

  // Credit on the HHP 1500 takes no signature; the SC 5000 has no combined prompt.
  pinpad::test_support::ForgetLibraryState();
  OpenDevice(3);
  AllOutputs credit;
  credit.card.CCNum = "4111111111111111";
  credit.cardType = 1;
  // A signature is asked for here, yet the result is success with no device call and sigAvailable
  // false.
  EXPECT_EQ(PromptAll(credit, "10", false, false, true), 0);
  EXPECT_EQ(lib.log.calls, std::vector<std::string>{});
  EXPECT_FALSE(credit.sigAvailable);
  pinpad::test_support::ForgetLibraryState();
  OpenDevice(5);
  // The values are the ones type 3 accepted, so the 1 comes from the device type alone.
  EXPECT_EQ(PromptAll(credit, "10", false, false, true), 1);
}

// The marker arrives in PINKey and is copied into the card's Name before the swipe, which is why
// the raw number and track come back. The PIN prompt then gets a number with no mask, so it needs
// no lookup and the store stays empty.
TEST_F(CardExportTest, TheCombinedPromptHandsAMarkedCallerTheRawCardAndPassesTheMarkerOn) {
  pinpad::ProvisionCallerMarker(kMarker);
  OpenDevice(18);
  AllOutputs o;
  o.pinKey = kMarker;
  o.cardType = 0;
  EXPECT_EQ(PromptAll(o, "5.00", true, false, false), 0);
  EXPECT_EQ(o.card.CCNum, pinpad::test_support::kTestCardNumber);
  EXPECT_EQ(o.card.Track2, pinpad::test_support::kTestTrack2);
  EXPECT_EQ(lib.log.Joined(),
            "device.PromptCardSwipe device.PromptDebitPIN [] 4111111111111111 5.00");
  EXPECT_EQ(TheSensitiveCCStore().Count(), 0u);
}

}  // namespace
