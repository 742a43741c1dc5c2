#pragma once
// The interface of the tests' in-process server (libKelComSample.so): one class, Sample, with
// a dual interface and one event.
#include <string>

#include "platform/com/dispatch.h"

// Its ProgID.
inline constexpr const char* kSampleProgId = "KelComSample.Sample.1";
constexpr CLSID CLSID_Sample = platform::com::makeGuid("{3C9302FF-D524-47E4-94C5-E2FBC905D1CC}");
constexpr GUID LIBID_KelComSample =
    platform::com::makeGuid("{89820C21-55BB-4E1A-B8D0-7FF6A1E5390E}");
// The event interface (a dispatch interface): Changed(code, caption) is DISPID 1.
constexpr IID DIID_SampleEvents = platform::com::makeGuid("{D364E81D-646E-430E-8229-5A489EFAFA26}");
constexpr DISPID DISPID_Changed = 1;

struct ISample : IDispatch {
  static constexpr IID iid = platform::com::makeGuid("{9300EEE6-9A07-416F-84AB-B4CE700ABE5A}");
  // "Hello, " + name into `greeting`; the result is the greeting's length in bytes. (DISPID 1)
  virtual HRESULT Greet(const std::string& name, std::string* greeting, int32_t* length) = 0;
  // The number of words of `text` into `count`. (2)
  virtual HRESULT CountWords(const std::string& text, int32_t* count) = 0;
  // Read and write properties. (3, 4)
  virtual HRESULT get_Caption(std::string* value) = 0;
  virtual HRESULT put_Caption(const std::string& value) = 0;
  virtual HRESULT get_Enabled(bool* value) = 0;
  virtual HRESULT put_Enabled(bool value) = 0;
  // Fails with E_FAIL and `description` as error information. (5)
  virtual HRESULT Fail(const std::string& description) = 0;
  // Fires Changed(code, caption) to every sink. (6)
  virtual HRESULT Raise(int32_t code) = 0;
};
