#pragma once
// ICardData: the payment product's card-data object, which parses a swipe, as the library calls
// it (early-bound, through its table of methods). The methods keep the order of the object's
// table; the `UnusedN` entries are methods the library never calls and hold their places, N
// being the table position counted with the seven methods of IUnknown and IDispatch.
//
// Every method returns a COM status and ends with its result. Texts are UTF-8 (the library's own
// form); booleans are VARIANT_BOOL (-1 true, 0 false).
#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

namespace pinpad {

inline constexpr CLSID CLSID_CardData =
    platform::com::makeGuid("{640EC74E-1092-422B-981A-CB211668F866}");

struct ICardData : IDispatch {
  static constexpr IID iid = platform::com::makeGuid("{A2D46813-66AB-3DC0-8C1F-84C5B653DE2B}");
  using Text = std::string;

  // Opens the object with its access password; result -1 when accepted.
  virtual HRESULT CardDataInit(int32_t model, const Text& pw, int16_t* result) = 0;  // 7
  // Parses a swipe; result 0 when it was parsed (the object's own codes otherwise).
  virtual HRESULT ParseTrackData(const Text& swipe, int16_t ignoreErrorTracks,
                                 int32_t* result) = 0;  // 8
  virtual HRESULT get_Account(Text* result) = 0;        // 9
  virtual HRESULT Unused10() = 0;
  virtual HRESULT Unused11() = 0;
  virtual HRESULT Unused12() = 0;
  virtual HRESULT get_ExpirationMonth(Text* result) = 0;  // 13
  virtual HRESULT get_ExpirationYear(Text* result) = 0;   // 14
  virtual HRESULT Unused15() = 0;
  virtual HRESULT get_Name(Text* result) = 0;  // 16
  virtual HRESULT Unused17() = 0;
  virtual HRESULT get_TrackData(Text* result) = 0;  // 18
  virtual HRESULT get_Track1(Text* result) = 0;     // 19
  virtual HRESULT get_Track2(Text* result) = 0;     // 20
};

}  // namespace pinpad
