/*
 * Turns an HRESULT into a message or into hex digits. The message comes from the fixed texts of
 * the switch first; a code without a case there that wraps a Windows error is passed on to
 * systemErrorText. No state is kept, and a code that neither route covers gives an empty string.
 */
#include "platform/com/hresult.h"

#include <cstdio>

#include "platform/registry.h"

namespace platform::com {

std::string hresultText(HRESULT hr) {
  switch (hr) {
    case S_OK: return "The operation completed successfully.";
    case E_UNEXPECTED: return "Catastrophic failure";
    case E_NOTIMPL: return "Not implemented";
    case E_NOINTERFACE: return "No such interface supported";
    case E_POINTER: return "Invalid pointer";
    case E_FAIL: return "Unspecified error";
    // This code is 0x8007000E, so it would also match the 0x8007 test below; the case takes
    // precedence. E_ACCESSDENIED and E_INVALIDARG have no case and do go that way.
    case E_OUTOFMEMORY:
      return "Not enough memory resources are available to complete this operation.";
    case CLASS_E_NOAGGREGATION:
      return "Class does not support aggregation (or class object is remote)";
    case CLASS_E_CLASSNOTAVAILABLE: return "ClassFactory cannot supply requested class";
    case REGDB_E_READREGDB: return "Could not read key from registry";
    case REGDB_E_WRITEREGDB: return "Could not write key to registry";
    case REGDB_E_CLASSNOTREG: return "Class not registered";
    // The interface-specific codes below share their numbers with other interfaces; the texts
    // are those of the meaning this runtime gives them.
    case CONNECT_E_NOCONNECTION: return "No connection has this cookie";
    case SELFREG_E_CLASS: return "The class could not be registered";
    case CONNECT_E_CANNOTCONNECT: return "The sink does not support the event interface";
    case CO_E_CLASSSTRING: return "Invalid class string";
    case CO_E_DLLNOTFOUND: return "DLL for class not found";
    case CO_E_ERRORINDLL: return "Error in the DLL";
    case DISP_E_MEMBERNOTFOUND: return "Member not found.";
    case DISP_E_PARAMNOTFOUND: return "Parameter not found.";
    case DISP_E_TYPEMISMATCH: return "Type mismatch.";
    case DISP_E_UNKNOWNNAME: return "Unknown name.";
    case DISP_E_EXCEPTION: return "Exception occurred.";
    case DISP_E_OVERFLOW: return "Out of present range.";
    case DISP_E_BADPARAMCOUNT: return "Invalid number of parameters.";
    case RPC_E_WRONG_THREAD:
      return "The application called an interface that was marshalled for a different thread.";
    default: break;
  }
  // The low 16 bits are the Windows error code: 0x80070005 asks for the text of error 5.
  if ((static_cast<uint32_t>(hr) & 0xFFFF0000u) == 0x80070000u)
    return systemErrorText(static_cast<LONG>(hr & 0xFFFF));
  return {};
}

std::string hresultHex(HRESULT hr) {
  char buf[16];
  // Ten characters and the terminator fit the buffer. Small codes are padded, so S_FALSE gives
  // 0x00000001.
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
  return buf;
}

}  // namespace platform::com
