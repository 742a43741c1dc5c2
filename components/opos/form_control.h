#pragma once
// The pad maker's form control (ProgID "IVICM.Form"): stores form files on the pad, shows them,
// writes text on the pad, reports the buttons pressed on a form as DataEvents whose status is
// the button's code, and hands over the signature drawn in a form's signature box.
#include "components/opos/device_control.h"

namespace opos {

// Form files larger than this are not sent to the pad.
inline constexpr uint64_t kMaxFormFileBytes = 1u << 20;

class FormControl final : public DeviceControl<FormControl, IIVICMForm> {
 public:
  FormControl();

  HRESULT Claim(int32_t timeoutMs, int32_t* result) override;
  HRESULT ReleaseClaim(int32_t* result) override;
  HRESULT get_BinaryConversion(int32_t* value) override;
  HRESULT put_BinaryConversion(int32_t value) override;
  HRESULT get_FontTypeface(int32_t* value) override;
  HRESULT put_FontTypeface(int32_t value) override;
  HRESULT get_PointArray(std::string* value) override;
  HRESULT DirectIO(int32_t command, int32_t* data, std::string* text, int32_t* result) override;
  HRESULT StoreFormOnDevice(int32_t index, const std::string& path, int32_t* result) override;
  HRESULT DisplayFormOnDevice(int32_t index, const std::string& path, int32_t* result) override;
  HRESULT DisplayText(const std::string& text, int32_t attribute, int32_t* result) override;
  HRESULT DisplayTextAt(int32_t line, int32_t column, const std::string& text, int32_t attribute,
                        int32_t* result) override;
  HRESULT QuerySignatureBoxData(int32_t* result) override;

 private:
  IFormService* form() const { return serviceAs<IFormService>(); }

  int32_t binaryConversion_ = OPOS_BC_NONE;
  int32_t fontTypeface_ = 0;
  std::string pointArray_;
};

}  // namespace opos
