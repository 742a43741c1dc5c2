/*
 * Holds the amount and account number until PIN entry is enabled, when both go to the service
 * object as arguments; the EFT transaction calls pass their own arguments straight through. Those
 * three calls first ask refuseUnless and hand the service's result to finish. The encrypted PIN
 * and the additional security information have no fields here and are read through takeDataValue.
 * The account number must be set again before each PIN entry, while the amount stays until it is
 * replaced.
 */
#include "components/opos/pinpad_control.h"

namespace opos {

PINPadControl::PINPadControl()
    : DeviceControl(kDeviceClassPINPad, IPINPadService::iid, DIID_OPOSPINPadEvents) {}

// Covers a number that was set but never used by EnablePINEntry.
PINPadControl::~PINPadControl() { WipeString(accountNumber_); }

HRESULT PINPadControl::ClaimDevice(int32_t timeoutMs, int32_t* result) {
  return call(result, [&] { return claim(timeoutMs); });
}

HRESULT PINPadControl::ReleaseDevice(int32_t* result) {
  return call(result, [&] { return release(); });
}

HRESULT PINPadControl::get_Amount(int64_t* value) {
  return get(value, [&] { return amount_; });
}

HRESULT PINPadControl::put_Amount(int64_t value) {
  return put([&] {
    if (refuseUnless(false, false)) return;
    // Zero is accepted; a negative value leaves the earlier amount in place.
    if (value < 0) {
      finish(OPOS_E_ILLEGAL);
      return;
    }
    amount_ = value;
    finish(OPOS_SUCCESS);
  });
}

HRESULT PINPadControl::get_AccountNumber(std::string* value) {
  return get(value, [&] { return accountNumber_; });
}

HRESULT PINPadControl::put_AccountNumber(const std::string& value) {
  return put([&] {
    if (refuseUnless(false, false)) return;
    // Wiped before the assignment, which may free the old buffer with its digits still in it.
    WipeString(accountNumber_);
    accountNumber_ = value;
    finish(OPOS_SUCCESS);
  });
}

HRESULT PINPadControl::get_EncryptedPIN(std::string* value) {
  return get(value, [&] { return takeDataValue("EncryptedPIN"); });
}

HRESULT PINPadControl::get_AdditionalSecurityInformation(std::string* value) {
  return get(value, [&] { return takeDataValue("AdditionalSecurityInformation"); });
}

HRESULT PINPadControl::BeginEFTTransaction(const std::string& pinPadSystem, int32_t transactionHost,
                                           int32_t* result) {
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, true)) return refused;
    // Starts as a failure, so a service that returns without writing it does not pass for a
    // success.
    int32_t rc = OPOS_E_FAILURE;
    return finish(
        serviceAs<IPINPadService>()->BeginEFTTransaction(pinPadSystem, transactionHost, &rc), rc);
  });
}

HRESULT PINPadControl::EnablePINEntry(int32_t* result) {
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, true)) return refused;
    int32_t rc = OPOS_E_FAILURE;
    // The HRESULT is kept so that the wipe comes before finish, whether or not the service
    // succeeded; a retry needs put_AccountNumber first.
    const HRESULT hr = serviceAs<IPINPadService>()->EnablePINEntry(accountNumber_, amount_, &rc);
    WipeString(accountNumber_);  // the service has it: the card number is not kept here
    return finish(hr, rc);
  });
}

HRESULT PINPadControl::EndEFTTransaction(int32_t completionCode, int32_t* result) {
  return call(result, [&] {
    if (const int32_t refused = refuseUnless(true, true)) return refused;
    int32_t rc = OPOS_E_FAILURE;
    return finish(serviceAs<IPINPadService>()->EndEFTTransaction(completionCode, &rc), rc);
  });
}

}  // namespace opos
