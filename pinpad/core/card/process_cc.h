#pragma once
// Card-data parsing: TProcessCC reads the parts of a swipe (track data, tracks 1 and 2, account,
// expiry month and year, name) through TCardData, a thin class over the payment product's
// card-data object (ICardData), which does the parsing.
//
// Each TCardData opens its own card-data object with the installation's card-data access
// password (secrets.h: provisioned by KeystrelProvision, never built in). A password that is
// missing, unusable or refused leaves the parser without an object: construction succeeds and
// every parse gives -1. The parsed texts are SecureText, wiped when cleared or destroyed; nothing
// of a card reaches the trace sink.
#include <cstdint>
#include <string>
#include <string_view>

#include "pinpad/core/card/icard_data.h"
#include "pinpad/core/card/secure_text.h"
#include "platform/com/unknown.h"

namespace pinpad {

class TCardData {
 public:
  // Creates and opens the card-data object; KeystrelError when the object cannot be created.
  TCardData();
  virtual ~TCardData();
  TCardData(const TCardData&) = delete;
  TCardData& operator=(const TCardData&) = delete;

  // Whether the object was created and accepted the password.
  bool IsOpen() const { return static_cast<bool>(object_); }

  // The object's parse result (0: parsed). KeystrelError without an object or on a failing call.
  int32_t ParseTrackData(std::string_view swipe, bool ignoreErrorTracks);
  // The parsed parts; empty when the object gives no value. KeystrelError as above.
  SecureText Account();
  SecureText Track1();
  SecureText Track2();
  SecureText TrackData();
  SecureText ExpirationMonth();
  SecureText ExpirationYear();
  SecureText Name();

 private:
  SecureText Get(HRESULT (ICardData::*getter)(std::string*), const char* call);

  platform::com::ComPtr<ICardData> object_;
};

class TProcessCC {
 public:
  // The texts empty; then its TCardData (an error creating the object reaches the caller).
  TProcessCC();
  ~TProcessCC();
  TProcessCC(const TProcessCC&) = delete;
  TProcessCC& operator=(const TProcessCC&) = delete;

  // 0 when the swipe was parsed and the fields are filled; the object's own result when it
  // refused the swipe; -1 when a call failed or no object is open. The fields are empty unless
  // the result is 0.
  int32_t Parse(std::string_view swipe, bool ignoreErrorTracks);
  void Clear();

  SecureText TrackData;
  SecureText Track1;
  SecureText Track2;
  SecureText Account;
  SecureText ExpMonth;
  SecureText ExpYear;
  SecureText Name;

 private:
  TCardData parser_;
};

}  // namespace pinpad
