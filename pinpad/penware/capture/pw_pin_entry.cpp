/*
 * Asks the pad for a PIN and sorts its answer into result codes. On model 3000 and up,
 * sendPinRequest builds one packet for all four request codes, and the counted answer is then read
 * either by readPinText, which enforces the caller's capacity and cancels the prompt on failure,
 * or by readSecureReply, which reads into a fixed maximum. Model 2000 takes a separate path of
 * single-byte commands in PwEnterPin and PwByteCommandEF. The model is checked before anything is
 * sent, and account and replies are held in SecureText throughout.
 */
#include "pinpad/penware/capture/pw_pin_entry.h"

#include <cstring>

#include "pinpad/penware/capture/pw_prompts.h"
#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"

namespace penware {

namespace {

using detail::State;

// Leaves room beyond the 39 characters of a status, a 20-character serial and a 16-character
// block.
constexpr uint16_t kParsedReplyMax = 64;
// Five minutes for the customer on model 2000, where the caller's `seconds` is not used.
constexpr uint32_t kPinWait2000Seconds = 300;

// The request of 0x6060, 0x6061, 0x6064 or 0x6065, built straight into pages left out of core
// dumps and wiped once written: it carries the account.
bool sendPinRequest(uint16_t code, std::string_view prompt, std::string_view account,
                    const uint8_t* key16 = nullptr, uint16_t value = 0) {
  // Keeps the 16-bit length from overflowing: two texts of 0x7FF0 bytes make 65504, and the count
  // fields and key part add at most 24, which gives 65528.
  if (prompt.size() > 0x7FF0 || account.size() > 0x7FF0) return false;
  // A 9-character prompt and a 16-digit account give 2 + 9 + 2 + 16 = 29, and a key adds 20 for
  // its count, its bytes and the value.
  const size_t length = 2 + prompt.size() + 2 + account.size() + (key16 ? 2 + 16 + 2 : 0);
  // The trace gets only the code and the length, never the packet, which holds the account.
  detail::TraceCommand(code, length);
  pinpad::SecureText packet;
  pinpad::ExcludedString& bytes = packet.Edit(4 + length);
  // Low byte first, so 0x6061 goes out as 61 60.
  auto u16 = [&bytes](size_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  u16(code);
  u16(length);
  u16(prompt.size());
  bytes.append(prompt);
  u16(account.size());
  bytes.append(account);
  if (key16) {
    u16(16);
    bytes.append(reinterpret_cast<const char*>(key16), 16);
    u16(value);
  }
  // A partly written packet counts as not sent.
  return PwWrite(reinterpret_cast<const uint8_t*>(bytes.data()),
                 static_cast<uint32_t>(bytes.size())) == bytes.size();
}

// A counted reply of at most `max` bytes into `out`; the count as the pad gave it. A reply cut
// short keeps nothing and is noted.
CountedReply readSecureReply(pinpad::SecureText& out, uint16_t max,
                             std::optional<uint8_t> first = std::nullopt) {
  pinpad::ExcludedString& text = out.Edit(max);
  // The string must have its full size before the span is taken, because the reader writes
  // straight into its storage. Nothing may resize it until the read is over.
  text.assign(max, '\0');
  const std::span<uint8_t> room(reinterpret_cast<uint8_t*>(text.data()), max);
  const CountedReply r = ReadCountedReply(detail::ReplyReader(first), room);
  text.resize(detail::WholeReply(r, room) ? r.stored : 0);  // shrinks in place
  return r;
}

// The text reply of 0x6061 and 0x6065 (the steps after the request).
int readPinText(pinpad::SecureText* reply, uint32_t seconds, uint16_t capacity) {
  // The result of the wait is not needed, since the reads below find out whether anything came.
  PwWaitInput(seconds);
  const ReadByteFn read = detail::ReplyReader();
  uint8_t lo = 0, hi = 0;
  if (!read(lo)) {
    PwCancelPrompt();
    return kPinNoAnswer;
  }
  // The pad had begun to answer, so a missing second byte is a bad answer and not a missing one.
  if (!read(hi)) {
    PwCancelPrompt();
    return kPinBadAnswer;
  }
  const uint16_t count = static_cast<uint16_t>(lo | (hi << 8));
  // The reply and its terminator must fit the caller's buffer; a longer one is read away.
  const bool fits = capacity > 0 && count <= capacity - 1;
  // With a capacity of 50, a count of 49 fits and one of 60 does not. The text then stays empty
  // and the bytes are only counted.
  pinpad::ExcludedString& text = reply->Edit(fits ? count : 0);
  text.assign(fits ? count : 0, '\0');
  size_t got = 0;
  uint8_t b = 0;
  // Runs to the announced count even when nothing is stored, or the rest would be taken for the
  // start of the next reply.
  while (got < count && read(b)) {
    if (fits) text[got] = static_cast<char>(b);
    ++got;
  }
  // Clears the last character of the reply from the local variable.
  b = 0;
  if (!fits || got < count) {
    reply->clear();
    // Only a cut reply is noted as an error. One that came whole but was too long gives the same
    // code without the note.
    if (got < count) detail::NoteCutReply();
    PwCancelPrompt();
    return kPinBadAnswer;
  }
  if (count == 0) {
    PwCancelPrompt();
    return kPinNoAnswer;
  }
  return kPinDone;
}

// The model is checked before the arguments, so an older pad gives kPinWrongModel even for null
// pointers. The reply is cleared before sending, so a failed request leaves no older text in it.
int pinTextRequest(uint16_t code, const char* prompt, const char* account, const uint8_t* key16,
                   uint16_t value, pinpad::SecureText* reply, uint32_t seconds, uint16_t capacity) {
  if (State().model < kModel3000) return kPinWrongModel;
  if (!prompt || !account || !reply) return kPinMissingArgument;
  reply->clear();
  if (!sendPinRequest(code, prompt, account, key16, value)) return kPinNotSent;
  return readPinText(reply, seconds, capacity);
}

}  // namespace

int PwPromptPin(const char* prompt, const char* account, pinpad::SecureText* reply,
                uint32_t seconds, uint16_t capacity) {
  return pinTextRequest(0x6061, prompt, account, nullptr, 0, reply, seconds, capacity);
}

int PwPromptPinKey(const char* prompt, const char* account, const uint8_t* key16, uint16_t value,
                   pinpad::SecureText* reply, uint32_t seconds, uint16_t capacity) {
  // Checked here because a null key means "no key part" to the shared code, which would send
  // 0x6065 without it. The model still comes first, as in the other calls.
  if (!key16) return State().model < kModel3000 ? kPinWrongModel : kPinMissingArgument;
  return pinTextRequest(0x6065, prompt, account, key16, value, reply, seconds, capacity);
}

int PwPromptPinParsed(PinReplyRecord& record, const char* prompt, const char* account,
                      uint32_t seconds) {
  // Comes before all checks, so every early return leaves the record empty.
  record.clear();
  if (State().model < kModel3000) return kPinWrongModel;
  if (!prompt || !account) return kPinMissingArgument;
  if (!State().connected) return kPinNotConnected;
  PwBeginByteCommand();
  // Ends the byte command on each return below, so it must stay directly after the begin.
  struct End {
    ~End() { PwEndByteCommand(); }
  } end;
  if (!sendPinRequest(0x6061, prompt, account)) return kPinNotSent;
  PwWaitInput(seconds);
  // Read as the plain call reads: nothing at all is no answer, a count or text cut short a bad
  // one, an empty text no answer.
  uint8_t first = 0;
  // Read on its own to tell silence from a cut reply, then handed on as the low byte of the count.
  if (!PwReadByte(&first)) return kPinNoAnswer;
  pinpad::SecureText reply;
  const CountedReply r = readSecureReply(reply, kParsedReplyMax, first);
  if (!r.gotCount || !r.complete) return kPinBadAnswer;
  if (r.count == 0) return kPinNoAnswer;
  // The parser can still refuse a complete text: "710" alone gives kPinNoAnswer here, while
  // PwPromptPin returns it as kPinDone.
  return ParsePinReply(reply.view(), record);
}

int PwPromptPinData(const char* prompt, const char* account, int32_t tries,
                    pinpad::SecureText* data, pinpad::SecureText* block) {
  if (State().model < kModel3000) return kPinWrongModel;
  if (!prompt || !account || !data || !block) return kPinMissingArgument;
  data->clear();
  block->clear();
  if (!sendPinRequest(0x6060, prompt, account)) return kPinNotSent;
  pinpad::SecureText reply;
  std::optional<uint8_t> first;
  if (tries > 0) {
    // The count's first byte is tried for `tries` seconds, as a prompt's answer is.
    for (int32_t i = 0; i < tries && !first && !PwPortFailed(); ++i) {
      // Each try lasts one second and puts the caller's timeout back, so leaving the loop at any
      // point keeps that setting.
      const uint32_t old = PwSetReadTimeout(1000);
      uint8_t b = 0;
      if (PwReadByte(&b)) first = b;
      PwSetReadTimeout(old);
    }
    if (!first) return kPinNoAnswer;
  }
  const CountedReply r = readSecureReply(reply, kPinRecordSize, first);
  if (!r.gotCount) return kPinNoAnswer;
  // At least 8 bytes are needed, or the subtraction below would wrap around. Of 18 bytes 10 go to
  // `data`, and of exactly 8 none do.
  if (r.stored < 8 || !r.complete) return kPinBadAnswer;
  const std::string_view all = reply.view();
  data->assign(all.substr(0, all.size() - 8));
  block->assign(all.substr(all.size() - 8));
  return kPinDone;
}

int PwPromptPinKeyData(const char* prompt, const char* account, const uint8_t* key16,
                       uint16_t value, pinpad::SecureText* block, uint32_t seconds) {
  if (State().model < kModel3000) return kPinWrongModel;
  if (!prompt || !account || !key16 || !block) return kPinMissingArgument;
  block->clear();
  if (!sendPinRequest(0x6064, prompt, account, key16, value)) return kPinNotSent;
  PwWaitInput(seconds);
  const CountedReply r = readSecureReply(*block, 8);
  if (!r.gotCount) return kPinNoAnswer;
  if (r.count != 8 || !r.complete) {
    // The reply was read straight into the caller's block, so a complete one of the wrong size,
    // say 5 bytes, has to be removed here.
    block->clear();
    return kPinBadAnswer;
  }
  return kPinDone;
}

// Success differs by model: kPinDone, which is 0, on model 3000, but 1 on model 2000, where 0 is
// failure. A caller must know the model to read the result.
int PwEnterPin(pinpad::SecureText& record, uint32_t seconds) {
  const int32_t model = State().model;
  if (model == kModel3000) {
    PinReplyRecord parsed;
    const int code = PwPromptPinParsed(parsed, "Please enter your PIN", "0", seconds);
    if (code == kPinDone) {
      pinpad::ExcludedString& r = record.Edit(kPinRecordSize);
      r.assign(kPinRecordSize, '\0');
      const std::string_view block = parsed.pinBlock.view().substr(0, 8);
      // Bytes 0 to 9 stay zero. A block of 0123456789ABCDEF puts 01234567 into bytes 10 to 17.
      r.replace(10, 8, block.data(), block.size());
    }
    return code;
  }
  if (model != kModel2000) return 0;
  pinpad::ExcludedString& r = record.Edit(kPinRecordSize);
  r.assign(kPinRecordSize, '\0');
  PwBeginByteCommand();
  struct End {
    ~End() { PwEndByteCommand(); }
  } end;
  const uint8_t request[2] = {byte_cmd::kPinEntry, 2};
  uint8_t b = 0;
  // The pad must first repeat the command byte, and any other byte ends the entry before the
  // record is read.
  if (PwWrite(request, 2) != 2 || !PwWaitInput(kPinWait2000Seconds) || !PwReadByte(&b) ||
      b != byte_cmd::kPinEntry)
    return 0;
  PwWaitInput(30);
  const std::span<uint8_t> room(reinterpret_cast<uint8_t*>(r.data()), kPinRecordSize);
  const CountedReply got = ReadCountedReply2000(detail::ReplyReader(), room);
  return detail::WholeReply(got, room) && got.stored == kPinRecordSize ? 1 : 0;
}

int PwByteCommandEF(const pinpad::SecureText& record) {
  // Bytes 10 to 17 are read below, so a shorter record is refused.
  if (State().model != kModel2000 || record.size() < kPinRecordSize) return 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record.str().data());
  PwByteCommandData2(byte_cmd::kPinRecord, bytes + 10, 8, bytes, 10);
  return 1;
}

}  // namespace penware
