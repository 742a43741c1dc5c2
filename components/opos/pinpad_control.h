/*
 * Declares the control over DeviceControl, adding just the two values that wait here for
 * EnablePINEntry; the claim, transaction and PIN calls keep no state of their own in this class.
 */
#pragma once
// The PIN pad control (ProgID "OPOS.PINPad").
#include "components/opos/device_control.h"

namespace opos {

class PINPadControl final : public DeviceControl<PINPadControl, IOPOSPINPad> {
 public:
  PINPadControl();
  ~PINPadControl() override;

  HRESULT ClaimDevice(int32_t timeoutMs, int32_t* result) override;
  HRESULT ReleaseDevice(int32_t* result) override;
  HRESULT get_Amount(int64_t* value) override;
  HRESULT put_Amount(int64_t value) override;
  HRESULT get_AccountNumber(std::string* value) override;
  HRESULT put_AccountNumber(const std::string& value) override;
  HRESULT get_EncryptedPIN(std::string* value) override;
  HRESULT get_AdditionalSecurityInformation(std::string* value) override;
  HRESULT BeginEFTTransaction(const std::string& pinPadSystem, int32_t transactionHost,
                              int32_t* result) override;
  HRESULT EnablePINEntry(int32_t* result) override;
  HRESULT EndEFTTransaction(int32_t completionCode, int32_t* result) override;

 private:
  // Never negative: put_Amount refuses such values. EnablePINEntry reads it without resetting it.
  int64_t amount_ = 0;
  // Filled by put_AccountNumber and wiped by the next put, by EnablePINEntry and by the
  // destructor.
  std::string accountNumber_;
};

}  // namespace opos
