#pragma once
// The serial link of the PenWare pad library: one port at a time, single bytes and blocks with
// time-outs, millisecond timing, and the reader thread that wakes a window (pw_notifier.h)
// when bytes arrive. The pad's protocol is not its business.
//
// The library serves one pad per process and keeps this state library-wide. Functions return 1
// for success and 0 for failure unless stated otherwise.
//
// Threads: the caller's thread does every read, write and control operation; the reader thread
// only looks at the count of bytes waiting and posts. Every wait ends at its limit, and at once
// when the port hangs up (an unplugged pad), since nothing more can arrive then.
#include <cstdint>

#include "pinpad/penware/link/pw_notifier.h"

namespace penware {

inline constexpr uint32_t kDefaultTimeoutMs = 250;
// How long a stop of the reader thread waits for it to end.
inline constexpr uint32_t kReaderStopBoundMs = 1000;

// Opens "COM<port>" (mapped to a host device by the platform) at the baud rate, 8 data bits, no
// parity, 1 stop bit, raw, with RTS/CTS flow control when `handshake`, DTR held low and, without
// handshake, RTS held low; the line settings the device had are put back by PwClosePort. 0 when
// a port is open already (left untouched) or the port cannot be opened.
int PwOpenPort(uint16_t port, int handshake, uint32_t baud = 9600);
// Stops the reader thread (within its bound), puts the device's settings back and closes it.
int PwClosePort();
int PwPortIsOpen();
// 1 while the open port has stopped working (the device hung up): nothing more can arrive.
int PwPortFailed();
// RTS/CTS flow control on the open port.
int PwSetHandshake(int flag);
// Raises or drops RTS; 0 when the device has no modem lines (a pseudo-terminal).
int PwSetRts(int flag);
// Drops what waits to be read (writes wait until their bytes have left).
int PwPurge();
// The wake-up pulse of pads powered from the control lines: purges and DTR/RTS low, high, low.
void PwPulseLines();
// 1 once the output queue is empty; 0 when the port fails first or the write time-out passes.
int PwWaitSent(uint32_t* errors = nullptr, uint32_t* outputCount = nullptr);
int PwWriteByte(uint8_t byte);
// The number of bytes written (all or none).
uint32_t PwWrite(const uint8_t* data, uint32_t count);
// 1 when a byte came within the read time-out.
int PwReadByte(uint8_t* byte);
// 1 when a byte was waiting; never waits. Every poll arms the reader's notification again.
int PwPollByte(uint8_t* byte);
// 1 as soon as input waits and the output queue is empty; 0 after `seconds`.
int PwWaitInput(uint32_t seconds);
// Bytes waiting to be read.
uint32_t PwInputWaiting();
void PwDelay(uint32_t milliseconds);
uint32_t PwTicks();

// Time-outs of PwReadByte and of the writes; each setter returns the old value.
uint32_t PwSetReadTimeout(uint32_t milliseconds);
uint32_t PwGetReadTimeout();
uint32_t PwSetWriteTimeout(uint32_t milliseconds);
uint32_t PwGetWriteTimeout();

// The reader thread. Once armed, it posts one notice when input waits and it is not paused, and
// then no other until a PwPollByte arms it again.
int PwSetNotify(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam);
int PwStartReader();  // both return the running flag as it was before
int PwStopReader();
int PwPauseReader(int flag);
int PwStartReaderThread();
// Both stop the thread cooperatively and wait at most kReaderStopBoundMs; PwKillReaderThread
// does nothing when `force` is 0. A thread is never killed.
int PwStopReaderThread();
int PwKillReaderThread(int force);
int PwReaderRunning();
// -15, -2, -1, 0, 1, 2, 15 (idle .. time-critical); anything else gives 0 and changes nothing.
// 1 only when a running thread took the new priority; the value is kept for the next thread.
int PwSetReaderPriority(int32_t priority);
int32_t PwGetReaderPriority();

namespace detail {
// Puts the link back as a fresh library has it (tests).
void ResetLinkForTest();
// Bytes the port has taken from the library's writes so far (tests wait until a simulated pad
// has read as many).
uint64_t BytesWrittenForTest();
}  // namespace detail

}  // namespace penware
