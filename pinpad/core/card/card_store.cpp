/*
 * Holds one raw card in memory and swaps a swipe's outputs for a temporary id and a masked number.
 * ProtectCardOutputs passes the raw outputs to a save function, by default the shared store's
 * Save, and overwrites them only once an id has come back. Either lookup then turns the id or the
 * masked number back into the record. Each store method holds the mutex to its end and lookups
 * return copies, so no caller keeps a reference into records_.
 */
#include "pinpad/core/card/card_store.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"
#include "platform/text.h"

namespace pinpad {
namespace {

// "YYMMDDHHNNSS" of the local time now.
std::string timeStamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(platform::now());
  std::tm local{};
  // An empty stamp is the failure signal: Save then gives no id.
  if (!localtime_r(&t, &local)) return {};
  char text[64];
  std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d", local.tm_year % 100,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

std::string MaskCardNumber(std::string_view cardNumber) {
  // Without this check "X123456" would be masked again, to "XXX3456".
  if (cardNumber.empty() || cardNumber.front() == 'X') return std::string(cardNumber);
  // Counting code points turns a multi-byte character into one X and never cuts it in half.
  std::u32string cps = platform::utf8ToCodePoints(cardNumber);
  if (cps.size() <= 4) return std::string(cardNumber);
  for (size_t i = 0; i + 4 < cps.size(); ++i) cps[i] = U'X';
  return platform::codePointsToUtf8(cps);
}

bool IsMaskedCardNumber(std::string_view cardNumber) {
  return !cardNumber.empty() && cardNumber.front() == 'X';
}

std::optional<std::string> SensitiveCCStore::Save(std::string_view cardNumber,
                                                  std::string_view trackData,
                                                  std::string_view expiry,
                                                  std::string_view extraText) {
  std::lock_guard lock(mutex_);
  try {
    // The old record goes first, so a failure further down leaves no earlier card behind.
    records_.clear();
    std::string stamp = timeStamp();
    if (stamp.empty()) return std::nullopt;
    TSensitiveCCData record;
    // The counter keeps ids apart when two saves fall in the same second: the stamp 090305140709
    // followed by 1, then by 2.
    record.TempID = std::string(kTempIDPrefix) + stamp + std::to_string(tempIDCounter_++);
    record.CardNumber.assign(cardNumber);
    record.TrackData.assign(trackData);
    record.Expiry.assign(expiry);
    record.ExtraText.assign(extraText);
    records_.push_back(std::move(record));
    return records_.back().TempID;
  } catch (...) {
    records_.clear();
    return std::nullopt;
  }
}

std::optional<TSensitiveCCData> SensitiveCCStore::FindByID(std::string_view tempID, bool remove) {
  std::lock_guard lock(mutex_);
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (it->TempID != tempID) continue;
    // Copied before the erase, which destroys the record `it` points to.
    TSensitiveCCData found = *it;
    if (remove) records_.erase(it);
    return found;
  }
  return std::nullopt;
}

std::optional<TSensitiveCCData> SensitiveCCStore::FindByMaskedCC(std::string_view masked,
                                                                 std::string_view expiryFilter,
                                                                 bool remove) {
  std::lock_guard lock(mutex_);
  for (auto it = records_.rbegin(); it != records_.rend(); ++it) {
    bool matches = masked == kGetLast || (MaskCardNumber(it->CardNumber.view()) == masked &&
                                          (expiryFilter.empty() || it->Expiry == expiryFilter));
    if (!matches) continue;
    TSensitiveCCData found = *it;
    // base() of a reverse iterator lies one past its element, so the iterator is advanced first;
    // with a single record this yields begin().
    if (remove) records_.erase(std::next(it).base());
    return found;
  }
  return std::nullopt;
}

void SensitiveCCStore::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

size_t SensitiveCCStore::Count() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

SensitiveCCStore& TheSensitiveCCStore() {
  static SensitiveCCStore store;
  return store;
}

void CardOutputs::Clear() {
  for (SecureText* field : Fields()) field->clear();
}

void CardOutputs::Settle() {
  for (SecureText* field : Fields()) field->Settle();
}

// Clear and Settle reach the fields through this list alone, so a field missing here would be
// neither wiped nor settled.
std::array<SecureText*, 8> CardOutputs::Fields() {
  return {&TrackData, &Track1, &Track2, &Track3, &CCNum, &ExpMonth, &ExpYear, &Name};
}

TranResult ProtectCardOutputs(CardOutputs& outputs, const CardSaveFunction& save) {
  std::optional<std::string> id;
  try {
    // The joined expiry is card data too, so it is built in a SecureText, with room for both parts
    // requested up front. Year "25" and month "12" give "2512".
    SecureText expiry;
    std::string& text = *expiry.Out(outputs.ExpYear.size() + outputs.ExpMonth.size());
    text += outputs.ExpYear.view();
    text += outputs.ExpMonth.view();
    id = save(outputs.CCNum.view(), outputs.TrackData.view(), text);
  } catch (...) {
    // A save that throws is handled like one that returns no id.
    id.reset();
  }
  if (!id) {
    outputs.Clear();
    return kFunctionFailed;
  }
  // Masked only now, because the save needed the raw number.
  std::string masked = MaskCardNumber(outputs.CCNum.view());
  for (SecureText* track : {&outputs.TrackData, &outputs.Track1, &outputs.Track2, &outputs.Track3})
    track->assign(*id);
  outputs.CCNum.assign(masked);
  return kSuccess;
}

TranResult ProtectCardOutputs(CardOutputs& outputs) {
  return ProtectCardOutputs(outputs, [](std::string_view cardNumber, std::string_view trackData,
                                        std::string_view expiry) {
    return TheSensitiveCCStore().Save(cardNumber, trackData, expiry, "");
  });
}

}  // namespace pinpad
