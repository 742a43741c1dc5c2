/*
 * Carries out pad tasks as fixed sequences of calls through a PadLibrary that the caller owns.
 * Drawing runs a prepared list of operations, while the jobs hand the library a local buffer, wait
 * in its prompt and turn the filled bytes into text, a bitmap file or a PIN reply. The echo
 * exchange is the synchronising step: the repeated wait is built on the single one, and the reset
 * uses it after stopping the pad. Nothing is kept here between calls, so the order of the calls is
 * what determines the pad's state.
 */
#include "pinpad/hhp/tt8810/tt8810_pad.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include <openssl/crypto.h>

#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/penware/ink/ink_bitmap.h"
#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/ink/ink_geometry.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace pinpad::tt8810 {
namespace {

using T = Pad8800Table;

constexpr uint16_t kEchoOpCode = 0x1240;
// Serves as the buffer size, the size told to the library and the cap on the reported length, so
// it must stay within the range of uint16_t.
constexpr size_t kBlobSize = 4000;

// A limit of 0 has passed at the first check, yet the waits below ask only after an attempt, so
// even then one attempt is made.
bool LimitPassed(uint32_t start, uint32_t limitMs) {
  return platform::tickCount() - start >= limitMs;
}

}  // namespace

// The results of the drawing calls are not looked at: when one fails, the rest of the list still
// runs.
void RunPadOps(PadLibrary& pad, const std::vector<PadOp>& ops) {
  using K = PadOp::Kind;
  for (const PadOp& op : ops) {
    switch (op.kind) {
      case K::Clear: pad.Call(&T::pad8800Clear); break;
      case K::SetFont: pad.Call(&T::pad8800SetFont, op.a); break;
      case K::SetColor: pad.Call(&T::pad8800SetColor, op.a); break;
      case K::PutText: pad.Call(&T::pad8800PutText, op.a, op.b, op.text.c_str()); break;
      case K::Line: pad.Call(&T::pad8800Line, op.a, op.b, op.c, op.d); break;
      case K::Frame: pad.Call(&T::pad8800Frame, op.a, op.b, op.c, op.d); break;
      case K::Box: pad.Call(&T::pad8800Box, op.a, op.b, op.c, op.d); break;
      case K::SetPixel: pad.Call(&T::pad8800SetPixel, op.a, op.b); break;
    }
  }
}

// The order must match PadMetrics: tablet extents first, then display extents. Mapping a box to
// pen coordinates needs both; with widths of 3200 and 320, one display pixel spans ten tablet
// units.
PadMetrics Metrics(PadLibrary& pad) {
  return {pad.Call(&T::pad8800Width), pad.Call(&T::pad8800Height), pad.Call(&T::pad8800LcdWidth),
          pad.Call(&T::pad8800LcdHeight)};
}

bool WaitPadEcho(PadLibrary& pad, int32_t tries) {
  if (!pad.Call(&T::pad8800SendWordOpCode, kEchoOpCode, uint16_t{6})) return false;
  static constexpr std::array<uint8_t, 4> kEcho{0xff, 0xff, 0xff, 0xff};
  if (!pad.Call(&T::pad8800SendVar, padcom::Pad8800Var{4, kEcho.data()})) return false;
  return ScanEchoReply(tries, [&]() -> std::optional<uint8_t> {
    // A failed read becomes nullopt, which keeps it apart from a zero byte that was really read.
    uint8_t b = 0;
    if (!pad.Call(&T::pad8800ReadByte, &b)) return std::nullopt;
    return b;
  });
}

bool WaitPadEchoRepeated(PadLibrary& pad, const StopAsked& stop, uint32_t limitMs) {
  const uint32_t start = platform::tickCount();
  for (;;) {
    if (WaitPadEcho(pad)) return true;
    // Checked only after a failed exchange, so an echo that arrives in an exchange running past
    // the limit still counts as an answer.
    if ((stop && stop()) || LimitPassed(start, limitMs)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kEchoRetryPauseMs));
  }
}

bool DrainPadInput(PadLibrary& pad, bool dropSamples, uint32_t limitMs) {
  const uint32_t start = platform::tickCount();
  while (pad.Call(&T::pad8800Update)) {
    if (dropSamples) {
      int32_t x = 0, y = 0, flag = 0;
      pad.Call(&T::pad8800Get, &x, &y, &flag);
    }
    // Bounds the loop when the pad keeps reporting input, which can happen above all when the
    // samples are left unread.
    if (LimitPassed(start, limitMs)) return false;
  }
  return true;
}

bool ResetPad(PadLibrary& pad, uint32_t echoMs) {
  pad.Call(&T::pad8800PromptReset);
  pad.Call(&T::pad8800PutLogo);
  pad.Call(&T::pad8800Stop);
  const bool echoed = WaitPadEchoRepeated(pad, {}, echoMs);
  // Colour and sound are set even when the echo failed; the caller learns of the failure only from
  // the result.
  pad.Call(&T::pad8800SetColor, kColorBlack);
  pad.Call(&T::pad8800SoundEnable, 1);
  return echoed;
}

void ClosePad(PadLibrary& pad) {
  pad.Call(&T::pad8800Stop);
  pad.Call(&T::pad8800PromptReset);
  pad.Call(&T::pad8800PutLogo);
  pad.Call(&T::pad8800Off);
}

bool ShowLogo(PadLibrary& pad) {
  pad.Call(&T::pad8800PutLogo);
  return true;
}

bool DisplayText(PadLibrary& pad, std::string_view markup) {
  RunPadOps(pad, DisplayTextScreen(markup));
  return true;
}

bool ConnectJob(PadLibrary& pad, int32_t port) {
  pad.Call(&T::pad8800SetPort, port);
  pad.Call(&T::pad8800SetType, 8800);
  // Port and type have to be set before this call. On failure the job returns at once, without
  // sending the prompt reset or the logo.
  if (!pad.Call(&T::pad8800Connect)) return false;
  pad.Call(&T::pad8800PromptReset);
  pad.Call(&T::pad8800PutLogo);
  pad.Call(&T::pad8800SoundEnable, 1);
  return true;
}

std::optional<std::string> TextEntryJob(PadLibrary& pad, const std::string& prompt) {
  // Two bytes more than the 20 characters asked for, all zero at first; the read below takes at
  // most 21 bytes and so stays inside the buffer.
  char reply[22] = {};
  if (!pad.Call(&T::pad8800PromptString, prompt.c_str(), 20, reply)) return std::nullopt;
  return std::string(hhp::BufferText(reply, 21));
}

std::optional<std::string> SignatureJob(PadLibrary& pad, std::string prompt,
                                        const GivenUp& givenUp) {
  penware::PwInkPtr ink(penware::PwCreateInk(320, 240, 512, 512));
  if (prompt.empty()) prompt = "Enter Signature";
  // An older signature never passes for this one, even when the customer does not sign.
  const std::string path = SignatureFilePath();
  platform::deleteFile(path);
  std::array<uint8_t, kBlobSize> blob{};
  uint16_t reported = 0;
  // The prompt blocks until the pad is done, so whether the job was given up is asked afterwards,
  // and only if the call succeeded. That check comes before any ink is loaded or a file written.
  if (!pad.Call(&T::pad8800PromptSignature, prompt.c_str(), int32_t{kBlobSize}, blob.data(),
                int32_t{kBlobSize}, &reported) ||
      (givenUp && givenUp()))
    return std::nullopt;
  // The blob's own length: what the pad reported, never beyond the buffer it wrote into.
  const auto length = static_cast<uint16_t>(std::min<size_t>(reported, kBlobSize));
  // With 60000 reported, the length is cut to 4000 and the load decides whether those bytes form
  // usable ink; a reported 4 is refused without trying.
  if (length <= 4 || !penware::PwLoadInk(ink.get(), blob.data(), length)) return std::nullopt;
  penware::PwCropInk(ink.get());
  penware::PwSmoothInkWeighted(ink.get(), 0.8f, 0.2f);
  // Handed back only when written whole: a failed write leaves no file behind.
  if (!penware::PwSaveInkBitmap(ink.get(), path.c_str())) {
    platform::deleteFile(path);
    return std::nullopt;
  }
  return path;
}

bool LogoJob(PadLibrary& pad, const std::string& file) {
  return pad.Call(&T::pad8800SetLogoBmpFile, file.c_str()) != 0;
}

hhp::PinReply PinJob(PadLibrary& pad, std::string prompt, std::string_view account,
                     const GivenUp& givenUp) {
  if (prompt.empty()) prompt = "Enter PIN";
  // The card number and the reply are wiped as they go.
  const PlainCopy accountText(account);
  std::array<char, 64> reply{};
  hhp::PinReply pin;
  // Here 0 means success, unlike the other calls, where a nonzero result does. The library is told
  // 60 of the 64 bytes, so the last four stay zero. On failure or when given up, the
  // default-constructed reply is returned.
  if (pad.Call(&T::pad8800GetDUKPTtextPIN, prompt.c_str(), accountText.str().c_str(), reply.data(),
               int32_t{60}) == 0 &&
      !(givenUp && givenUp()))
    pin = hhp::ReadPinReply(hhp::BufferText(reply.data(), 60));
  // Runs on every outcome, after the reply was parsed. A plain memset on a buffer about to go out
  // of scope could be optimised away.
  OPENSSL_cleanse(reply.data(), reply.size());
  return pin;
}

}  // namespace pinpad::tt8810
