/*
 * Puts the form calls of a host through one path: a state check, then the service behind the
 * control, then finish, which takes the service's HRESULT together with its OPOS code. Conversion
 * and typeface are kept here and not sent when they are set: the typeface goes along with each
 * text call, and the conversion is applied when signature points are fetched. A signature
 * therefore takes two calls, QuerySignatureBoxData to fetch and store the points, then
 * get_PointArray to read them.
 */
#include "components/opos/form_control.h"

#include "components/opos/point_array.h"
#include "platform/files.h"

namespace opos {

FormControl::FormControl()
    : DeviceControl(kDeviceClassSignatureCapture, IFormService::iid, DIID_IVICMFormEvents) {}

HRESULT FormControl::Claim(int32_t timeoutMs, int32_t* result) {
  return call(result, [&] { return claim(timeoutMs); });
}

HRESULT FormControl::ReleaseClaim(int32_t* result) {
  return call(result, [&] { return release(); });
}

HRESULT FormControl::get_BinaryConversion(int32_t* value) {
  return get(value, [&] { return binaryConversion_; });
}

HRESULT FormControl::put_BinaryConversion(int32_t value) {
  return put([&] {
    // Neither a claim nor an enabled device is asked for here, so a host can choose the conversion
    // before Claim. A refusal returns without touching the stored value.
    if (refuseUnless(false, false)) return;
    if (value != OPOS_BC_NONE && value != OPOS_BC_NIBBLE) {
      finish(OPOS_E_ILLEGAL);
      return;
    }
    binaryConversion_ = value;
    finish(OPOS_SUCCESS);
  });
}

HRESULT FormControl::get_FontTypeface(int32_t* value) {
  return get(value, [&] { return fontTypeface_; });
}

HRESULT FormControl::put_FontTypeface(int32_t value) {
  return put([&] {
    if (refuseUnless(false, false)) return;
    fontTypeface_ = value;
    finish(OPOS_SUCCESS);
  });
}

HRESULT FormControl::get_PointArray(std::string* value) {
  return get(value, [&] { return pointArray_; });
}

HRESULT FormControl::DirectIO(int32_t command, int32_t* data, std::string* text, int32_t* result) {
  if (!data || !text) return E_POINTER;
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, false)) return refused;
    // Starts as a failure, so a service call that returns without writing a code is not taken for
    // success.
    int32_t rc = OPOS_E_FAILURE;
    return finish(form()->DirectIO(command, data, text, &rc), rc);
  });
}

HRESULT FormControl::StoreFormOnDevice(int32_t index, const std::string& path, int32_t* result) {
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, true)) return refused;
    // The file is read here and its bytes go to the service beside the path. The limit is
    // 1,048,576 bytes; a larger file or a folder gives OPOS_E_ILLEGAL (106), a missing one
    // OPOS_E_NOEXIST (109), and none of these reaches the pad.
    const platform::ReadResult file = platform::readFile(path, {.maxBytes = kMaxFormFileBytes});
    switch (file.status) {
      case platform::ReadStatus::kOk: break;
      case platform::ReadStatus::kMissing: return finish(OPOS_E_NOEXIST);
      case platform::ReadStatus::kNotRegular:
      case platform::ReadStatus::kTooLarge: return finish(OPOS_E_ILLEGAL);
      default: return finish(OPOS_E_FAILURE);
    }
    int32_t rc = OPOS_E_FAILURE;
    return finish(form()->StoreFormOnDevice(index, path, file.bytes, &rc), rc);
  });
}

HRESULT FormControl::DisplayFormOnDevice(int32_t index, const std::string& path, int32_t* result) {
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, true)) return refused;
    int32_t rc = OPOS_E_FAILURE;
    return finish(form()->DisplayFormOnDevice(index, path, &rc), rc);
  });
}

HRESULT FormControl::DisplayText(const std::string& text, int32_t attribute, int32_t* result) {
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, true)) return refused;
    int32_t rc = OPOS_E_FAILURE;
    return finish(form()->DisplayText(text, attribute, fontTypeface_, &rc), rc);
  });
}

HRESULT FormControl::DisplayTextAt(int32_t line, int32_t column, const std::string& text,
                                   int32_t attribute, int32_t* result) {
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, true)) return refused;
    int32_t rc = OPOS_E_FAILURE;
    return finish(form()->DisplayTextAt(line, column, text, attribute, fontTypeface_, &rc), rc);
  });
}

HRESULT FormControl::QuerySignatureBoxData(int32_t* result) {
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, true)) return refused;
    std::string points;
    int32_t rc = OPOS_E_FAILURE;
    // On failure pointArray_ keeps the points of the last successful query, so a host must check
    // the result before reading PointArray.
    if (finish(form()->QuerySignatureBoxData(&points, &rc), rc) != OPOS_SUCCESS)
      return resultCode();
    if (points.size() > kMaxPointBytes) return finish(OPOS_E_FAILURE);
    // Converted once, at query time: a later put_BinaryConversion leaves the stored points as they
    // are until the next query.
    pointArray_ = binaryConversion_ == OPOS_BC_NIBBLE ? NibbleEncode(points) : points;
    return finish(OPOS_SUCCESS);
  });
}

}  // namespace opos
