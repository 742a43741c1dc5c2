// The card-store exports: Windows-1252 texts at the boundary, UTF-8 inside; no exception leaves
// them. Raw data reaches only a caller that passes the caller marker.
#include "pinpad/core/exports/keystrel_exports.h"

#include <cstring>
#include <optional>
#include <string>

#include "pinpad/core/card/card_store.h"
#include "pinpad/core/card/secrets.h"
#include "pinpad/core/card/secure_text.h"
#include "platform/text.h"

namespace {

using pinpad::SecureText;
using pinpad::TSensitiveCCData;

// A null text becomes an empty SecureText, so Save sees an empty view for an argument the caller
// left out. The intermediate std::string also holds the card text, so it is wiped, but only after
// out has been built from it.
SecureText fromAnsi(const char* text) {
  if (!text) return SecureText();
  std::string utf8 = platform::ansiToUtf8(text);
  SecureText out(utf8);
  pinpad::WipeText(utf8);
  return out;
}

// The buffer comes without a length, so the caller must provide room for the whole converted text
// and its terminator. An "é" is two bytes in UTF-8 but one in Windows-1252, so it writes two bytes
// here, counting the NUL.
void copyOut(char* buffer, std::string_view utf8) {
  std::string ansi = platform::utf8ToAnsi(utf8);
  std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
  pinpad::WipeText(ansi);
}

// Without a match the four buffers stay untouched, so a caller may read them only after a 1.
uint8_t handOut(const std::optional<TSensitiveCCData>& found, char* cardNumber, char* trackData,
                char* expiry, char* extraText) {
  if (!found) return 0;
  copyOut(cardNumber, found->CardNumber.view());
  copyOut(trackData, found->TrackData.view());
  copyOut(expiry, found->Expiry.view());
  copyOut(extraText, found->ExtraText.view());
  return 1;
}

// A null marker is refused here and never reaches IsCallerMarker.
bool isMarker(const char* callerMarker) {
  return callerMarker && pinpad::IsCallerMarker(callerMarker);
}

}  // namespace

extern "C" uint8_t SaveSensitiveCCData(const char* CardNumber, const char* TrackData,
                                       const char* Expiry, const char* ExtraText, char* TempID) {
  // Checked before saving, because the id could not be returned and the failure path below writes
  // to TempID.
  if (!TempID) return 0;
  try {
    // The temporary SecureTexts live until the end of this full statement, so their views stay
    // valid throughout Save.
    std::optional<std::string> id =
        pinpad::TheSensitiveCCStore().Save(fromAnsi(CardNumber).view(), fromAnsi(TrackData).view(),
                                           fromAnsi(Expiry).view(), fromAnsi(ExtraText).view());
    if (id) {
      copyOut(TempID, *id);
      return 1;
    }
  } catch (...) {
  }
  // Both an empty result and a caught exception arrive here, leaving the caller an empty id.
  TempID[0] = '\0';
  return 0;
}

extern "C" uint8_t GetSensitiveCCDataUsingID(const char* TempID, const char* CallerMarker,
                                             char* CardNumber, char* TrackData, char* Expiry,
                                             char* ExtraText, uint8_t Delete) {
  if (!TempID || !CardNumber || !TrackData || !Expiry || !ExtraText) return 0;
  try {
    // The marker is checked before the lookup, so a refused caller's Delete flag never reaches the
    // store.
    if (!isMarker(CallerMarker)) return 0;
    return handOut(
        pinpad::TheSensitiveCCStore().FindByID(platform::ansiToUtf8(TempID), Delete != 0),
        CardNumber, TrackData, Expiry, ExtraText);
  } catch (...) {
    return 0;
  }
}

extern "C" uint8_t GetSensitiveCCDataUsingMaskedCC(const char* MaskedCC, const char* ExpiryFilter,
                                                   const char* CallerMarker, char* CardNumber,
                                                   char* TrackData, char* Expiry, char* ExtraText,
                                                   uint8_t Delete) {
  if (!MaskedCC || !CardNumber || !TrackData || !Expiry || !ExtraText) return 0;
  try {
    if (!isMarker(CallerMarker)) return 0;
    // ExpiryFilter may be null, unlike MaskedCC: it then reaches the lookup as an empty filter.
    SecureText filter = fromAnsi(ExpiryFilter);
    return handOut(pinpad::TheSensitiveCCStore().FindByMaskedCC(platform::ansiToUtf8(MaskedCC),
                                                                filter.view(), Delete != 0),
                   CardNumber, TrackData, Expiry, ExtraText);
  } catch (...) {
    return 0;
  }
}
