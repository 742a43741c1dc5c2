#pragma once
// PIN entry on the pad. Results are the PwPinResult codes of pin_reply.h: 0 done, 1 no answer
// (or no PIN given), 2 an argument missing, 3 not connected, 4 request not sent, 5 a bad, short
// or too long answer, 6 answer status "?", 7 a model below 3000. The account, the replies and
// the PIN records stay in SecureText and in buffers that are wiped; nothing of them is traced.
#include <cstdint>

#include "pinpad/core/card/secure_text.h"
#include "pinpad/penware/protocol/pin_reply.h"

namespace penware {

// The size of the PIN reply buffer the drivers give (the reply and its terminator).
inline constexpr uint16_t kPinReplyBuffer = 50;
inline constexpr size_t kPinRecordSize = 18;

// 0x6061: waits up to `seconds` for the answer and stores the reply text ("71", status, key
// serial, PIN block) in `reply`. A reply that does not fit `capacity` bytes with its terminator
// is refused (5) and read away, as is one cut short (5, PwTakeError: kErrorBadReply); an empty
// reply is no answer (1).
int PwPromptPin(const char* prompt, const char* account, pinpad::SecureText* reply,
                uint32_t seconds, uint16_t capacity = kPinReplyBuffer);
// 0x6061 with the reply split into the record. Nothing, a cut reply and an empty one give what
// PwPromptPin gives for them (1, 5, 1).
int PwPromptPinParsed(PinReplyRecord& record, const char* prompt, const char* account,
                      uint32_t seconds);
// 0x6060: a reply of 8 to 18 bytes: all but the last 8 into `data`, the last 8 into `block`.
// `tries` 0 reads the answer once, otherwise it is tried that many seconds.
int PwPromptPinData(const char* prompt, const char* account, int32_t tries,
                    pinpad::SecureText* data, pinpad::SecureText* block);
// 0x6065: with a 16-byte key block and a 16-bit value; the reply as PwPromptPin.
int PwPromptPinKey(const char* prompt, const char* account, const uint8_t* key16, uint16_t value,
                   pinpad::SecureText* reply, uint32_t seconds,
                   uint16_t capacity = kPinReplyBuffer);
// 0x6064: as 0x6065; a reply of exactly 8 bytes into `block`.
int PwPromptPinKeyData(const char* prompt, const char* account, const uint8_t* key16,
                       uint16_t value, pinpad::SecureText* block, uint32_t seconds);
// The 18-byte PIN record: model 3000 through PwPromptPinParsed (the first 8 characters of the
// PIN block into bytes 10 to 17; its code), model 2000 through byte command 0xE9 (1 when the 18
// bytes came); other models 0.
int PwEnterPin(pinpad::SecureText& record, uint32_t seconds);
// Model 2000: byte command 0xEF with the record's last 8 bytes, then its first 10; 1.
int PwByteCommandEF(const pinpad::SecureText& record);

}  // namespace penware
