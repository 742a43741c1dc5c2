#pragma once
// The termios side of a serial port's line settings; apart from serial_port.h so that the
// termios macros do not reach every user of the port.
#include <termios.h>

#include "platform/serial_port.h"

namespace platform {

struct SerialLine {
  int baud = 9600;
  int dataBits = 8;
  SerialParity parity = SerialParity::None;
  int stopBits = 1;     // 0 is taken as 1, the Windows line-settings code for one stop bit
  bool rtsCts = false;  // RTS/CTS hardware flow control
};

// The standard speed constant for a baud rate, or B0 when the rate is not supported.
speed_t serialSpeed(int baud);

// Puts `t` in raw mode with the line settings: no echo, no signals, no line editing, no CR/LF
// translation, no software flow control, hardware flow control only when the line asks for it,
// modem lines ignored (CLOCAL), reads that return what is there. A pseudo-terminal knows no
// character size or parity (the kernel always keeps 8 bits without parity), so for one those two
// are left as they are.
void setSerialLine(termios& t, const SerialLine& line, bool pseudoTerminal);

}  // namespace platform
