/*
 * Opens a card-data object with the provisioned password, hands it swipes and copies the parsed
 * parts out. TCardData keeps the object only once it has accepted the password, and reports later
 * trouble by exception. TProcessCC catches those exceptions during a parse, and reads the parts
 * only after a result of 0.
 */
#include "pinpad/core/card/process_cc.h"

#include <exception>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/card/outside_object.h"
#include "pinpad/core/card/secrets.h"

namespace pinpad {
namespace {

constexpr std::string_view kObject = "card-data object";
constexpr int32_t kCardDataModel = 0;

}  // namespace

TCardData::TCardData() {
  // Outside the try block, so a failed creation leaves the constructor as an exception, while a
  // password problem does not.
  platform::com::ComPtr<ICardData> object = CreateOutsideObject<ICardData>(CLSID_CardData, kObject);
  std::optional<SecureText> password;
  try {
    password = ReadCardDataAccessPassword();
  } catch (const std::exception& e) {
    // The exception ends here with `password` still empty, so an unusable file takes the same way
    // out as a missing one.
    WriteDebugLog(std::string("Card-data access key not usable: ") + e.what());
  }
  if (!password) {
    WriteDebugLog("No card-data access key: card data cannot be parsed");
    return;
  }
  // Starts at 0, so an object that reports success without writing a result counts as having
  // refused.
  int16_t accepted = 0;
  const PlainCopy plain(*password);
  CheckOutsideCall(object->CardDataInit(kCardDataModel, plain.str(), &accepted),
                   "ICardData::CardDataInit");
  if (!accepted) {
    WriteDebugLog("The card-data object refused the access key");
    return;  // released: every parse gives -1
  }
  // Stored last: a non-null `object_` therefore means the password was accepted, which IsOpen and
  // the null checks below rely on.
  object_ = std::move(object);
}

TCardData::~TCardData() = default;

int32_t TCardData::ParseTrackData(std::string_view swipe, bool ignoreErrorTracks) {
  if (!object_) MissingOutsideObject("ICardData::ParseTrackData", kObject);
  int32_t result = -1;
  std::string text(swipe);
  HRESULT hr = object_->ParseTrackData(text, ignoreErrorTracks ? -1 : 0, &result);
  // Wiped before the status check, because that check may throw and the copy of the swipe would
  // then be freed with its text still in it.
  WipeText(text);
  CheckOutsideCall(hr, "ICardData::ParseTrackData");
  return result;
}

// Shared body of the getters: calls one method of the object through a member pointer, moves the
// text into a SecureText and wipes the plain copy before the status can throw.
SecureText TCardData::Get(HRESULT (ICardData::*getter)(std::string*), const char* call) {
  if (!object_) MissingOutsideObject(call, kObject);
  std::string value;
  HRESULT hr = (object_.get()->*getter)(&value);
  SecureText result(value);
  WipeText(value);
  CheckOutsideCall(hr, call);
  return result;
}

SecureText TCardData::Account() { return Get(&ICardData::get_Account, "ICardData::get_Account"); }
SecureText TCardData::Track1() { return Get(&ICardData::get_Track1, "ICardData::get_Track1"); }
SecureText TCardData::Track2() { return Get(&ICardData::get_Track2, "ICardData::get_Track2"); }
SecureText TCardData::TrackData() {
  return Get(&ICardData::get_TrackData, "ICardData::get_TrackData");
}
SecureText TCardData::ExpirationMonth() {
  return Get(&ICardData::get_ExpirationMonth, "ICardData::get_ExpirationMonth");
}
SecureText TCardData::ExpirationYear() {
  return Get(&ICardData::get_ExpirationYear, "ICardData::get_ExpirationYear");
}
SecureText TCardData::Name() { return Get(&ICardData::get_Name, "ICardData::get_Name"); }

TProcessCC::TProcessCC() = default;
TProcessCC::~TProcessCC() { Clear(); }

void TProcessCC::Clear() {
  for (SecureText* t : {&TrackData, &Track1, &Track2, &Account, &ExpMonth, &ExpYear, &Name})
    t->clear();
}

int32_t TProcessCC::Parse(std::string_view swipe, bool ignoreErrorTracks) {
  // Cleared before parsing, so a refused swipe cannot leave the previous card's fields behind.
  Clear();
  int32_t result = -1;
  try {
    result = parser_.ParseTrackData(swipe, ignoreErrorTracks);
    if (result == 0) {
      Account = parser_.Account();
      Track1 = parser_.Track1();
      Track2 = parser_.Track2();
      TrackData = parser_.TrackData();
      ExpMonth = parser_.ExpirationMonth();
      ExpYear = parser_.ExpirationYear();
      Name = parser_.Name();
    }
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("TProcessCC::Parse: ") + e.what());
    // A getter may fail after others have filled their fields: if Name fails, six are already set
    // and `result` is 0. Both are undone here.
    Clear();
    result = -1;  // a failed read is no success either
  }
  return result;
}

}  // namespace pinpad
