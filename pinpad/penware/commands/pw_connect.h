#pragma once
// Finding the pad and the connection: which port (a set one, or COM1 up to the highest port),
// which baud rate and which model, the model's geometry, the baud-rate change of model 3000, and
// the close in the order the pads need. A model once found stays for the life of the library;
// later connections on a set port probe only that model.
#include <cstdint>

namespace penware {

// Refused (0) while connected or outside 0..highest port; 0 scans.
int PwSetPort(uint16_t port);
// The highest port scanned (9 at first: COM1 to COM9); returns the old value.
int32_t PwSetMaxPort(int32_t highest);
uint16_t PwGetPort();
int32_t PwGetModel();
// 100, 1500, 2000 or 3000; anything else is 0 (automatic). Returns the state now in force.
int32_t PwSetDetectState(int32_t state);
// 9600, 19200, 38400 or 57600: returns the previous rate; any other gives 0 and changes nothing.
uint32_t PwSetConfiguredBaud(uint32_t rate);
uint32_t PwGetConfiguredBaud();
uint32_t PwGetCurrentBaud();
int PwSetClearOnConnect(int flag);  // returns the previous value
int PwConnected();

int PwConnect();
int PwReconnect();
int PwConnectAtBaud(uint32_t rate);
// 1 when a pad was found: the rates and models the detection state names, in their order.
int PwDetectModel();
int PwDetectIfClosed();
void PwClose();
// The codes of PwTakeError.
enum PwErrorCode : int32_t {
  kErrorNone = 0,
  kErrorNoPad = 1,         // no pad found
  kErrorBadPenPacket = 2,  // a pen packet failed its check
  kErrorBadReply = 3,      // a counted reply ended before its announced bytes had come
};
int PwHasError();
// The last error (PwErrorCode), cleared; 0 when none.
int32_t PwTakeError();
// "PENWARE100", "PENWARE1500", "PENWARE2000", the pad's own name for model 3000, "NONE" or
// "UNKNOWN" (also when model 3000's name comes cut short); the text stays until the next call.
const char* PwModelName();
int PwQueryModelNumber(uint16_t* number);
// Model 3000: switches the pad and the port to a new rate; the old one stays when refused.
int PwSetBaud(uint32_t rate);
// The rate, or with 0 the first of 57600, 38400, 19200, 9600, 4800, 2400, 1200 that works;
// 0 when none does.
uint32_t PwNegotiateBaud(uint32_t rate);
int PwRestoreBaud();

namespace detail {
// The probes, each leaving the port open when the pad answered and closed otherwise.
int32_t ProbePort(uint16_t port);
int Reprobe(uint16_t port);
int Probe100(uint16_t port);
int Probe1500(uint16_t port, bool reuse);
int Probe2000(uint16_t port);
int ProbeCommandSet(uint16_t port);
int OpenPortAtCurrentRate(uint16_t port);
}  // namespace detail

}  // namespace penware
