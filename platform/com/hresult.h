#pragma once
// HRESULTs: the status of every COM call. Negative values are failures.
#include <cstdint>
#include <string>

using HRESULT = int32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT hresultOf(uint32_t bits) { return static_cast<HRESULT>(bits); }

// A Windows error code (as the registry calls return) as an HRESULT: 0x8007xxxx.
constexpr HRESULT HRESULT_FROM_WIN32(int32_t code) {
  return code <= 0 ? code : hresultOf((static_cast<uint32_t>(code) & 0xFFFFu) | 0x80070000u);
}

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_UNEXPECTED = hresultOf(0x8000FFFF);
constexpr HRESULT E_NOTIMPL = hresultOf(0x80004001);
constexpr HRESULT E_NOINTERFACE = hresultOf(0x80004002);
constexpr HRESULT E_POINTER = hresultOf(0x80004003);
constexpr HRESULT E_FAIL = hresultOf(0x80004005);
constexpr HRESULT E_ACCESSDENIED = hresultOf(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = hresultOf(0x8007000E);
constexpr HRESULT E_INVALIDARG = hresultOf(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = hresultOf(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresultOf(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = hresultOf(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = hresultOf(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresultOf(0x80040154);
constexpr HRESULT CONNECT_E_NOCONNECTION = hresultOf(0x80040200);
constexpr HRESULT SELFREG_E_CLASS = hresultOf(0x80040201);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = hresultOf(0x80040202);
constexpr HRESULT CO_E_CLASSSTRING = hresultOf(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = hresultOf(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = hresultOf(0x800401F9);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresultOf(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = hresultOf(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = hresultOf(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = hresultOf(0x80020006);
constexpr HRESULT DISP_E_EXCEPTION = hresultOf(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = hresultOf(0x8002000A);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hresultOf(0x8002000E);
constexpr HRESULT RPC_E_WRONG_THREAD = hresultOf(0x8001010E);

namespace platform::com {

// The system's text for an HRESULT ("Class not registered" for REGDB_E_CLASSNOTREG); a
// 0x8007xxxx code gives the text of its Windows error code. Empty for a code without a text.
std::string hresultText(HRESULT hr);

// "0x80040154" (for logs and error texts).
std::string hresultHex(HRESULT hr);

}  // namespace platform::com
