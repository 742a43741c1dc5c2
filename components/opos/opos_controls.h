#pragma once
// The OPOS-style controls as a host uses them: the card reader, the PIN pad, the pad maker's form
// control and the signature display, each created by its ProgID through the COM registry
// (libKelOPOS.so registers them).
//
// The three device controls share the OPOS life cycle: Open (logical device name) finds and
// opens the device's service, ClaimDevice (Claim) takes the device for this control,
// DeviceEnabled switches it on, DataEventEnabled lets one queued input through as a DataEvent
// (and is cleared by it), ErrorEvent reports an input error; ReleaseDevice (Release) and Close
// undo the steps. Methods answer an OPOS result code (opos_constants.h) and leave it in
// ResultCode; a property put that is refused leaves its code there and changes nothing.
//
// A control belongs to the thread that created it: it is called and raises its events there,
// while that thread processes its Qt events. A call from another thread fails with
// RPC_E_WRONG_THREAD and does nothing.
#include <cstdint>
#include <string>

#include "platform/com/unknown.h"

// The members every device control has.
struct IOposDeviceControl : IUnknown {
  virtual HRESULT Open(const std::string& deviceName, int32_t* result) = 0;
  virtual HRESULT Close(int32_t* result) = 0;
  virtual HRESULT ClearInput(int32_t* result) = 0;
  virtual HRESULT get_DeviceEnabled(bool* value) = 0;
  virtual HRESULT put_DeviceEnabled(bool value) = 0;
  virtual HRESULT get_DataEventEnabled(bool* value) = 0;
  virtual HRESULT put_DataEventEnabled(bool value) = 0;
  // Inputs queued and not yet raised.
  virtual HRESULT get_DataCount(int32_t* value) = 0;
  virtual HRESULT get_ResultCode(int32_t* value) = 0;
};

struct IOPOSMSR : IOposDeviceControl {
  static constexpr IID iid = platform::com::makeGuid("{CAD9F6E8-149B-4CCD-9B56-E3B36270E086}");
  virtual HRESULT ClaimDevice(int32_t timeoutMs, int32_t* result) = 0;
  virtual HRESULT ReleaseDevice(int32_t* result) = 0;
  virtual HRESULT get_TracksToRead(int32_t* value) = 0;
  virtual HRESULT put_TracksToRead(int32_t value) = 0;
  // The tracks of the last swipe raised, without their sentinels.
  virtual HRESULT get_Track1Data(std::string* value) = 0;
  virtual HRESULT get_Track2Data(std::string* value) = 0;
};

struct IOPOSPINPad : IOposDeviceControl {
  static constexpr IID iid = platform::com::makeGuid("{59A8FC3B-0253-4C36-9AFD-82F444F0A50C}");
  virtual HRESULT ClaimDevice(int32_t timeoutMs, int32_t* result) = 0;
  virtual HRESULT ReleaseDevice(int32_t* result) = 0;
  // The purchase amount in ten-thousandths of the currency unit (a currency value).
  virtual HRESULT get_Amount(int64_t* value) = 0;
  virtual HRESULT put_Amount(int64_t value) = 0;
  virtual HRESULT get_AccountNumber(std::string* value) = 0;
  virtual HRESULT put_AccountNumber(const std::string& value) = 0;
  // The results of the last PIN entry raised.
  virtual HRESULT get_EncryptedPIN(std::string* value) = 0;
  virtual HRESULT get_AdditionalSecurityInformation(std::string* value) = 0;
  virtual HRESULT BeginEFTTransaction(const std::string& pinPadSystem, int32_t transactionHost,
                                      int32_t* result) = 0;
  // Starts a PIN entry for AccountNumber and Amount; its result comes as a DataEvent.
  virtual HRESULT EnablePINEntry(int32_t* result) = 0;
  virtual HRESULT EndEFTTransaction(int32_t completionCode, int32_t* result) = 0;
};

struct IIVICMForm : IOposDeviceControl {
  static constexpr IID iid = platform::com::makeGuid("{CA89A4AF-AA91-475A-BDD6-2DE3C096145A}");
  virtual HRESULT Claim(int32_t timeoutMs, int32_t* result) = 0;
  // Gives the claim up: the form's Release, which its implementation serves under this name so
  // that it overrides nothing of the reference count's Release.
  virtual HRESULT ReleaseClaim(int32_t* result) = 0;
  HRESULT Release(int32_t* result) { return ReleaseClaim(result); }
  using IUnknown::Release;
  virtual HRESULT get_BinaryConversion(int32_t* value) = 0;
  virtual HRESULT put_BinaryConversion(int32_t value) = 0;
  virtual HRESULT get_FontTypeface(int32_t* value) = 0;
  virtual HRESULT put_FontTypeface(int32_t value) = 0;
  // The points of the last QuerySignatureBoxData, converted by BinaryConversion.
  virtual HRESULT get_PointArray(std::string* value) = 0;
  virtual HRESULT DirectIO(int32_t command, int32_t* data, std::string* text, int32_t* result) = 0;
  // Reads the form file and stores it on the pad under `index`.
  virtual HRESULT StoreFormOnDevice(int32_t index, const std::string& path, int32_t* result) = 0;
  virtual HRESULT DisplayFormOnDevice(int32_t index, const std::string& path, int32_t* result) = 0;
  virtual HRESULT DisplayText(const std::string& text, int32_t attribute, int32_t* result) = 0;
  virtual HRESULT DisplayTextAt(int32_t line, int32_t column, const std::string& text,
                                int32_t attribute, int32_t* result) = 0;
  virtual HRESULT QuerySignatureBoxData(int32_t* result) = 0;
};

// The signature display: shows a signature given as OPOS point data and writes it as a picture.
// A visible control (IControlSite gives its widget).
struct ISigDisplay : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{846B344A-C779-4FCF-979F-DF4BA3CD1DB1}");
  // Shows the points of nibble-converted point data: 0. Text that is not such data (a blank)
  // clears the display and answers OPOS_E_ILLEGAL.
  virtual HRESULT SetOPOSBCNIBBLESignatureData(const std::string& data, int32_t* result) = 0;
  // Writes the signature shown, fitted into `width` x `height` pixels, to the file at the Windows
  // path `fileName`. Format 1 is a monochrome bitmap; `unused` has no effect. 0 when the file is
  // written; OPOS_E_NOEXIST with no signature, OPOS_E_ILLEGAL for another format or a size
  // outside 1 to 4096, OPOS_E_FAILURE when the file cannot be written (no file is left then).
  virtual HRESULT WriteSignatureToFile(const std::string& fileName, int32_t format, int32_t width,
                                       int32_t height, bool unused, int32_t* result) = 0;
};

namespace opos {

inline constexpr CLSID CLSID_OPOSMSR =
    platform::com::makeGuid("{744313AF-A96C-4CC6-A61A-82F3194FC6A8}");
inline constexpr CLSID CLSID_OPOSPINPad =
    platform::com::makeGuid("{9614EBBF-1161-44F1-BCC2-C96EDCA4550F}");
inline constexpr CLSID CLSID_IVICMForm =
    platform::com::makeGuid("{500183AA-F50B-4C35-BE8F-B3B0C9347391}");
inline constexpr CLSID CLSID_SigDisplay =
    platform::com::makeGuid("{6B7FABA4-F491-4911-BABE-AD939A0240C4}");

inline constexpr const char* kProgIdMSR = "OPOS.MSR";
inline constexpr const char* kProgIdPINPad = "OPOS.PINPad";
inline constexpr const char* kProgIdForm = "IVICM.Form";
inline constexpr const char* kProgIdSigDisplay = "ENForm.SigDisplay";

// The event interfaces (DataEvent and ErrorEvent, opos_constants.h).
inline constexpr IID DIID_OPOSMSREvents =
    platform::com::makeGuid("{D876CC66-52B6-48F6-BFDC-367A6410F691}");
inline constexpr IID DIID_OPOSPINPadEvents =
    platform::com::makeGuid("{280C782D-F6A0-4267-8858-F1B6EC316505}");
inline constexpr IID DIID_IVICMFormEvents =
    platform::com::makeGuid("{E54DEEBB-66B6-4AE3-8855-BE791754DF96}");

}  // namespace opos
