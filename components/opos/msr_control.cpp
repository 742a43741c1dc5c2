/*
 * Serves the card reader's claim, track selection and track data on top of the shared device
 * control. The selection goes to the service at once, while track data is looked up among the
 * values that inputs bring.
 */
#include "components/opos/msr_control.h"

namespace opos {

MSRControl::MSRControl() : DeviceControl(kDeviceClassMSR, IMSRService::iid, DIID_OPOSMSREvents) {}

HRESULT MSRControl::ClaimDevice(int32_t timeoutMs, int32_t* result) {
  return call(result, [&] { return claim(timeoutMs); });
}

HRESULT MSRControl::ReleaseDevice(int32_t* result) {
  return call(result, [&] { return release(); });
}

HRESULT MSRControl::get_TracksToRead(int32_t* value) {
  return get(value, [&] { return tracksToRead_; });
}

HRESULT MSRControl::put_TracksToRead(int32_t value) {
  return put([&] {
    if (refuseUnless(false, false)) return;
    // Accepts 1 to 15, so 0 and 16 both give OPOS_E_ILLEGAL; 3 selects tracks 1 and 2.
    if (value < MSR_TR_1 || value > 15) {
      finish(OPOS_E_ILLEGAL);
      return;
    }
    int32_t rc = OPOS_E_FAILURE;
    // Stored only once the service has accepted it, so a failed put leaves the old selection
    // readable.
    if (finish(serviceAs<IMSRService>()->SetTracksToRead(value, &rc), rc) == OPOS_SUCCESS)
      tracksToRead_ = value;
  });
}

HRESULT MSRControl::get_Track1Data(std::string* value) {
  return get(value, [&] { return takeDataValue("Track1Data"); });
}

HRESULT MSRControl::get_Track2Data(std::string* value) {
  return get(value, [&] { return takeDataValue("Track2Data"); });
}

}  // namespace opos
