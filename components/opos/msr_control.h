/*
 * Adds claim, track selection and track data to the shared device control, keeping only the
 * selection as state of its own.
 */
#pragma once
// The card reader control (ProgID "OPOS.MSR").
#include "components/opos/device_control.h"

namespace opos {

class MSRControl final : public DeviceControl<MSRControl, IOPOSMSR> {
 public:
  MSRControl();

  HRESULT ClaimDevice(int32_t timeoutMs, int32_t* result) override;
  HRESULT ReleaseDevice(int32_t* result) override;
  HRESULT get_TracksToRead(int32_t* value) override;
  HRESULT put_TracksToRead(int32_t value) override;
  HRESULT get_Track1Data(std::string* value) override;
  HRESULT get_Track2Data(std::string* value) override;

 private:
  // Tracks 1 and 2 until a put succeeds; changed only after the service agrees.
  int32_t tracksToRead_ = MSR_TR_1_2;
};

}  // namespace opos
