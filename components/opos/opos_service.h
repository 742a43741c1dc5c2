#pragma once
// The service behind a control. A control's Open finds the ProgID of its logical device's service
// under HKLM (opos::ServiceKey), creates the service object through the COM registry and hands
// it a sink; from then on every call that reaches the device goes to the service, and the
// service reports the device's input through the sink, from any thread. The control queues that
// input and raises it as events on the thread that created the control.
//
// Every call answers an OPOS result code in `result`; the HRESULT only says whether the call
// reached the service.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/unknown.h"

namespace opos {

// The values of a control's data properties that one input carries ("Track1Data", "EncryptedPIN"
// ...), set when its DataEvent is raised.
using InputData = std::vector<std::pair<std::string, std::string>>;

}  // namespace opos

// The control's side, given to the service at OpenService. Callable from any thread.
struct IOposServiceSink : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{FACA739A-6485-4F4E-B721-29890E6FA7AE}");
  // Input: a DataEvent's status and the data properties it carries.
  virtual HRESULT SOData(int32_t status, const opos::InputData& data) = 0;
  // An input error: an ErrorEvent.
  virtual HRESULT SOError(int32_t resultCode, int32_t resultCodeExtended, int32_t errorLocus) = 0;
};

// What every service does.
struct IOposService : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{A49CCEDF-6AED-4E96-AFEA-E3D38345A39F}");
  virtual HRESULT OpenService(const std::string& deviceClass, const std::string& deviceName,
                              IOposServiceSink* sink, int32_t* result) = 0;
  // Drops the sink: no input is reported after it returns.
  virtual HRESULT CloseService(int32_t* result) = 0;
  virtual HRESULT ClaimDevice(int32_t timeoutMs, int32_t* result) = 0;
  virtual HRESULT ReleaseDevice(int32_t* result) = 0;
  virtual HRESULT SetDeviceEnabled(bool enabled, int32_t* result) = 0;
  // Drops input the device holds and has not reported yet.
  virtual HRESULT ClearInput(int32_t* result) = 0;
};

struct IMSRService : IOposService {
  static constexpr IID iid = platform::com::makeGuid("{8418614D-1DB2-4E07-9756-14DA46C65330}");
  virtual HRESULT SetTracksToRead(int32_t tracks, int32_t* result) = 0;
};

struct IPINPadService : IOposService {
  static constexpr IID iid = platform::com::makeGuid("{45AAA92E-5DF4-4DA1-AA87-488B52E25F95}");
  virtual HRESULT BeginEFTTransaction(const std::string& pinPadSystem, int32_t transactionHost,
                                      int32_t* result) = 0;
  // `amount` in ten-thousandths of the currency unit.
  virtual HRESULT EnablePINEntry(const std::string& accountNumber, int64_t amount,
                                 int32_t* result) = 0;
  virtual HRESULT EndEFTTransaction(int32_t completionCode, int32_t* result) = 0;
};

struct IFormService : IOposService {
  static constexpr IID iid = platform::com::makeGuid("{CADF2CA0-85EF-4829-9B00-BF501B952D1C}");
  virtual HRESULT DirectIO(int32_t command, int32_t* data, std::string* text, int32_t* result) = 0;
  // `form` is the content of the form file at `path`.
  virtual HRESULT StoreFormOnDevice(int32_t index, const std::string& path, const std::string& form,
                                    int32_t* result) = 0;
  virtual HRESULT DisplayFormOnDevice(int32_t index, const std::string& path, int32_t* result) = 0;
  virtual HRESULT DisplayText(const std::string& text, int32_t attribute, int32_t fontTypeface,
                              int32_t* result) = 0;
  virtual HRESULT DisplayTextAt(int32_t line, int32_t column, const std::string& text,
                                int32_t attribute, int32_t fontTypeface, int32_t* result) = 0;
  // The signature drawn in the shown form's signature box as points (opos/point_array.h).
  virtual HRESULT QuerySignatureBoxData(std::string* points, int32_t* result) = 0;
};
