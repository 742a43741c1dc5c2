#pragma once
// The named commands of the system, communication, variable and storage groups: the echo test,
// the check-byte packets, the legacy handshake, the command-set name, named variables and stored
// items the pad runs, and the library's own version. The commands without an operation of their
// own are in pw_command_table.h.
#include <cstdint>
#include <string_view>

namespace penware {

// "04.50.0003" and "October 5, 2001".
const char* PwLibraryVersion();
const char* PwLibraryDate();

// 0x1021: the command-set text (at most 31 bytes), or "UNKNOWN" (also for a reply cut short);
// kept until the next call.
const char* PwCommandSetName();
// 0x1240: sends `data` as a counted block; the pad's counted answer goes into the buffer; the
// byte count stored (0 and nothing stored for an answer cut short).
uint16_t PwEchoTest(const uint8_t* data, uint16_t length, uint8_t* buffer, uint16_t capacity);
// The check-byte packets 0x1251, 0x1254 and 0x1255 (the raw text with its check byte; 1 when the
// pad answers with the code; 0x1251 then puts the saved handshake back), 0x1252 (handshake off
// and RTS raised while it runs, the answer searched for 0x52 0x12, the handshake put back) and
// 0x1253 (the header alone). Any other code: 0.
int PwCheckedCommand(uint16_t code, std::string_view text);
// 0x1522: 0 off, 1 on; the pad's answer byte (0 when none), then a pause of 100 ms.
int PwSetLegacyHandshake(uint8_t on);

// Named variables and stored items.
int PwDeleteName(std::string_view name);                               // 0x2061; the send result
int PwSetNumberVariable(std::string_view name, uint16_t value);        // 0x2412; the answer byte
int PwGetNumberVariable(std::string_view name, uint16_t* value);       // 0x2414
int PwSetTextVariable(std::string_view name, std::string_view value);  // 0x2812; the answer
// 0x2814: the value into the buffer; its byte count (0 for an answer cut short).
uint16_t PwGetTextVariable(std::string_view name, uint8_t* buffer, uint16_t capacity);
// Runs a stored item with the number `input` through the variables "ANUKRAMANIKA" (in) and
// "KRAMANKVASTU" (out); the byte count of the output, 0 on any failure on the way.
uint16_t PwRunWithVariables(std::string_view item, uint8_t* buffer, uint16_t capacity,
                            uint16_t input);

}  // namespace penware
