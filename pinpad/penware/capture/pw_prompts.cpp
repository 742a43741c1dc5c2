/*
 * Sends the pad's own prompts and collects what the customer typed or signed. The text prompts
 * share textPrompt, which sends the request and waits through readTextAnswer, while
 * PwCaptureSignature converts pen packets into an ink blob. The wait lasts for the prompt tries
 * kept in the shared state. When it yields nothing, PwCancelPrompt takes the prompt off the pad,
 * and another thread may call it to end the wait early.
 */
#include "pinpad/penware/capture/pw_prompts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pinpad/penware/commands/pw_framing.h"
#include "pinpad/penware/commands/pw_state.h"
#include "pinpad/penware/link/pw_link.h"
#include "pinpad/penware/protocol/pen_packets.h"

namespace penware {

namespace {

using detail::State;

constexpr size_t kBlobHeader = 16;

// A counted text answer of at most `maxLength` bytes, tried for the prompt tries.
int readTextAnswer(uint16_t maxLength, std::string* text) {
  std::string answer(maxLength, '\0');
  const uint16_t n =
      PwReadReplyRetry(reinterpret_cast<uint8_t*>(answer.data()), maxLength, State().promptTries);
  // Zero stands for an empty, a missing and a cut answer alike, and all of them need the cancel.
  if (n == 0) {
    PwCancelPrompt();
    return 0;
  }
  answer.resize(n);
  *text = std::move(answer);
  return 1;
}

int textPrompt(uint16_t code, const Payload& payload, uint16_t maxLength, std::string* text) {
  if (!text) return 0;
  // Cleared before sending, so a failed request leaves no older text.
  text->clear();
  if (!detail::SendPacket(code, payload, true)) return 0;
  return readTextAnswer(maxLength, text);
}

void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

int PwCancelPrompt() {
  // Counted before the packet is sent, and so even when sending fails.
  ++State().cancelCount;
  // May run inside a capture that already holds pen input, and the inner bracket does not resume
  // it.
  detail::PenInputBracket bracket;
  return detail::SendPacket(0x6001, {}, true);
}

int32_t PwSetPromptTries(int32_t tries) { return State().promptTries = tries; }

int PwPromptNumber(std::string_view prompt, uint16_t* value) {
  if (!value) return 0;
  detail::PenInputBracket bracket;
  return detail::SendPacket(0x6040, Payload().countedText(prompt), true) && PwGetWord(value) ? 1
                                                                                             : 0;
}

int PwPromptText(std::string_view prompt, uint16_t maxLength, uint16_t value, std::string* text) {
  detail::PenInputBracket bracket;
  return textPrompt(0x6050, Payload().countedText(prompt).u16(maxLength).u16(value), maxLength,
                    text);
}

int PwPromptInput(std::string_view prompt, uint16_t maxLength, std::string* text) {
  return textPrompt(0x6051, Payload().countedText(prompt).u16(maxLength), maxLength, text);
}

int PwPromptEntry(std::string_view prompt, uint16_t maxLength, std::string* text) {
  return textPrompt(0x6080, Payload().countedText(prompt).u16(maxLength), maxLength, text);
}

int PwCaptureSignature(std::string_view prompt, uint16_t value, std::span<uint8_t> blob,
                       uint16_t* length) {
  if (!length || blob.size() <= kBlobHeader || !blob.data()) return 0;
  *length = 0;
  // The point data's length is a 16-bit field.
  blob = blob.first(std::min<size_t>(blob.size(), kBlobHeader + 0xFFFF));
  std::vector<uint8_t> packets(kSignaturePacketBytes);
  detail::PenInputBracket bracket;
  // Also sets the header bytes not written below, and leaves zeros behind the point data.
  std::fill(blob.begin(), blob.end(), uint8_t{0});
  const auto& g = State().geometry;
  uint8_t* h = blob.data();
  // The header goes in before the request and stays if the capture fails. A tablet 4096 wide gives
  // 00 10 at offset 8.
  h[0] = 'M';
  h[1] = 'P';
  put16(h + 2, kBlobHeader);
  h[6] = 2;
  put16(h + 8, static_cast<uint32_t>(g.tabletWidth));
  put16(h + 10, static_cast<uint32_t>(g.tabletHeight));
  put16(h + 12, static_cast<uint32_t>(g.tabletResX));
  put16(h + 14, static_cast<uint32_t>(g.tabletResY));
  if (!detail::SendPacket(0x6070, Payload().countedText(prompt).u16(value), true)) return 0;
  const uint16_t got =
      PwReadReplyRetry(packets.data(), static_cast<uint16_t>(packets.size()), State().promptTries);
  // The points go behind the header and the result is their size in bytes: 30 points and 2 markers
  // of 4 bytes each give 128, stored as 80 00 at offset 4.
  const size_t points = PacketsToPoints({packets.data(), got}, blob.subspan(kBlobHeader));
  put16(h + 4, static_cast<uint32_t>(points));
  *length = static_cast<uint16_t>(points);
  if (points == 0) PwCancelPrompt();
  return points > 0 ? 1 : 0;
}

}  // namespace penware
