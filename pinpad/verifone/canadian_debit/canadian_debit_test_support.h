#pragma once
// What the Vx 810 and SC 5000 tests share: field separators written as "|" in the tables, the
// customer's limit of a device, the fixed transaction's validation, the test card's swipe.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"
#include "pinpad/core/settings/customer_wait.h"

namespace canadian_debit_test {

// "|" in a table's text becomes the field separator.
inline std::string fs(std::string text) {
  for (char& c : text)
    if (c == '|') c = '\x1C';
  return text;
}
// The field separators of a sent text shown as "|".
inline std::string shown(std::string text) {
  for (char& c : text)
    if (c == '\x1C') c = '|';
  return text;
}
// The texts from `from` on, shown.
inline std::vector<std::string> shownFrom(const std::vector<std::string>& all, std::size_t from) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < all.size(); ++i) out.push_back(shown(all[i]));
  return out;
}

// "Customer Timeout" of the device, in seconds.
inline void SetCustomerTimeout(std::string_view deviceName, const std::string& seconds) {
  pinpad::TRMRegistry reg;
  reg.RootKey = pinpad::hkey_CURRENT_USER;
  reg.SubKey = pinpad::DeviceSettingsKey(deviceName);
  ASSERT_TRUE(reg.OpenKey(true));
  reg.WriteString(std::string(pinpad::kCustomerTimeoutValue), seconds);
}

// The test card's tracks.
inline const std::string kTestTrack1 = "%B4506445006931933^CARD/TEST^30121010000000000000?";
inline const std::string kTestTrack2 = "4506445006931933=30121010000000000000";

// A swipe through the export, with room for every output.
struct ExportSwipe {
  char trackData[1000] = {}, track1[255] = {}, track2[255] = {}, track3[255] = {}, ccNum[50] = {},
       expMonth[10] = {}, expYear[10] = {}, name[255] = {};
  int32_t Run() {
    return pinpad::exports::PINDevice_PromptCardSwipe(0, trackData, track1, track2, track3, ccNum,
                                                      expMonth, expYear, name);
  }
};

// The test card as a caller without the marker receives it: a temporary id, the masked number,
// the parsed expiry and name; the card store holds the number.
inline void ExpectTestCardHandedOut(const ExportSwipe& s) {
  EXPECT_EQ(std::string(s.trackData).rfind("PLSECURETEMPID_", 0), 0u) << s.trackData;
  EXPECT_STREQ(s.ccNum, "XXXXXXXXXXXX1933");
  EXPECT_STREQ(s.expMonth, "12");
  EXPECT_STREQ(s.expYear, "30");
  EXPECT_STREQ(s.name, "CARD/TEST");
  const auto stored = pinpad::TheSensitiveCCStore().FindByID(s.trackData, false);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->CardNumber.view(), "4506445006931933");
}

// The response validation of the tests' fixed transaction (keys "MACKEY...", "MSGKEY...",
// "PINKEY..." unless left out).
inline pinpad::canadian_debit::ValidationRequest FixedValidation(std::string_view mid22,
                                                                 int32_t type,
                                                                 bool withKeys = true) {
  pinpad::canadian_debit::ValidationRequest r;
  r.language = 1;
  r.macBlock = "A1B2C3D4";
  if (withKeys) {
    r.msgKey = "MSGKEY0123456789";
    r.pinKey = "PINKEY0123456789";
    r.macKey = "MACKEY0123456789";
  }
  r.isoResponseCode = "00";
  r.bankResponseCode = "001";
  r.mid22 = mid22;
  r.tranDate = "240131";
  r.tranTime = "134500";
  r.transactionType = type;
  r.approvalCode = "AP1234";
  r.posSequenceNo = "7";
  return r;
}

}  // namespace canadian_debit_test
