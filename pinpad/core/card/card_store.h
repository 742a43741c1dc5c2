#pragma once
// The in-memory store of sensitive card data. A swipe or manual entry saves the raw card here;
// a caller that lacks the caller marker sees a temporary id instead of the tracks and only a
// masked form of the number. The store keeps the latest card only: each save
// replaces the record it held. Card number, track data, expiry and extra text are wiped from
// memory when a record is replaced, deleted or the store goes (at library unload).
//
// The store itself checks no caller: the plain lookup exports let only a caller that passes the
// caller marker (secrets.h) reach it, while the library's own lookups (a PIN prompt turning a
// masked number back) call it directly.
//
// Texts are UTF-8, as everywhere inside the library; the plain exports convert at the boundary.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/card/secure_text.h"

namespace pinpad {

inline constexpr std::string_view kTempIDPrefix = "PLSECURETEMPID_";
inline constexpr std::string_view kGetLast = "GET_LAST";

struct TSensitiveCCData {
  SecureText CardNumber;
  SecureText TrackData;
  SecureText Expiry;  // year followed by month when the library saves
  SecureText ExtraText;
  std::string TempID;
};

// Every character but the last four replaced by X; a text of four characters or fewer, or one
// that begins with X, comes back unchanged.
std::string MaskCardNumber(std::string_view cardNumber);
// Not empty and beginning with X.
bool IsMaskedCardNumber(std::string_view cardNumber);

class SensitiveCCStore {
 public:
  // Saves one card in place of what the store held, as one step under the lock. The temporary
  // id: the prefix, the local time "YYMMDDHHNNSS" and the number of this save (1 for the first
  // of the store). Nothing when the save failed; the store is then empty.
  std::optional<std::string> Save(std::string_view cardNumber, std::string_view trackData,
                                  std::string_view expiry, std::string_view extraText);
  // The record whose id equals `tempID` exactly, removed when `remove` is set.
  std::optional<TSensitiveCCData> FindByID(std::string_view tempID, bool remove);
  // "GET_LAST": the newest record. Otherwise, newest first, the record whose masked card number
  // equals `masked` exactly and, when `expiryFilter` is not empty, whose expiry equals it.
  // Removed when `remove` is set ("GET_LAST" included).
  std::optional<TSensitiveCCData> FindByMaskedCC(std::string_view masked,
                                                 std::string_view expiryFilter, bool remove);
  void Clear();
  size_t Count() const;

 private:
  mutable std::mutex mutex_;
  std::vector<TSensitiveCCData> records_;  // oldest first
  uint32_t tempIDCounter_ = 1;
};

// The library's one store, made on first use, wiped and freed when the library unloads.
SensitiveCCStore& TheSensitiveCCStore();

// The card outputs of a swipe or manual entry, on pages left out of core dumps and wiped when
// released. A device call fills them through Out() (secure_text.h); Settle() after it.
struct CardOutputs {
  SecureText TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name;
  void Clear();   // wipes every field
  void Settle();  // every field back on excluded pages after a writer
  std::array<SecureText*, 8> Fields();
};

// Saves the raw card (card number, track data, expiry year + month, no extra text) and gives
// out the temporary id in the four track fields and the masked number in CCNum; expiry and name
// stay. When the save fails, every output is wiped and the result is 4: a caller without the
// marker never receives raw data.
using CardSaveFunction = std::function<std::optional<std::string>(
    std::string_view cardNumber, std::string_view trackData, std::string_view expiry)>;
TranResult ProtectCardOutputs(CardOutputs& outputs, const CardSaveFunction& save);
TranResult ProtectCardOutputs(CardOutputs& outputs);  // into TheSensitiveCCStore()

}  // namespace pinpad
