#include "pinpad/hhp/hhp3100/hhp_jobs.h"

#include <array>
#include <string>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/hhp/common/hhp_pad_data.h"
#include "pinpad/hhp/hhp3100/hhp_pad.h"
#include "pinpad/penware/capture/pw_pin_entry.h"
#include "pinpad/penware/capture/pw_prompts.h"
#include "pinpad/penware/commands/pw_command_table.h"
#include "pinpad/penware/commands/pw_connect.h"
#include "pinpad/penware/display/pw_display.h"
#include "pinpad/penware/ink/ink.h"
#include "pinpad/penware/ink/ink_bitmap.h"
#include "pinpad/penware/ink/ink_blob.h"
#include "pinpad/penware/ink/ink_drawing.h"
#include "pinpad/penware/ink/ink_geometry.h"
#include "pinpad/penware/protocol/pw_wire.h"
#include "platform/files.h"
#include "platform/text.h"

namespace pinpad::hhp {
namespace {

using namespace penware;

constexpr uint16_t kEntryMaxLength = 20;
constexpr uint16_t kSignatureValue = 4000;
constexpr size_t kSignatureBlob = 4000;
constexpr size_t kBlobHeader = 16;
// Once a reply has started, the longest pause between two of its bytes.
constexpr uint32_t kReplyGapMs = 1000;
constexpr int32_t kCommandSetModel = 3000;

// What a pad shows: Windows-1252.
std::string PadText(const std::string& utf8) { return platform::utf8ToAnsi(utf8); }

uint32_t CustomerSeconds(const HHPJob& job) {
  return std::max<uint32_t>(job.CustomerWaitSeconds, 1);
}

void EnterPadPrompts(uint32_t customerSeconds) {
  PwSetPromptTries(static_cast<int32_t>(std::max<uint32_t>(customerSeconds, 1)));
}

// Whether a captured blob holds a signature: at least one pen-down stroke of two points or more.
// Single points and pen-ups alone are what a spoiled answer leaves.
bool HoldsAStroke(const PwInk* ink) { return PwCountInkStrokes(ink) > 0; }

void Entry(const HHPJob& job, HHPJobResult& r) {
  EnterPadPrompts(job.CustomerWaitSeconds);
  std::string text;
  r.Success = PwPromptEntry(PadText(job.Prompt), kEntryMaxLength, &text) != 0;
  r.TextResult = r.Success ? platform::ansiToUtf8(text) : std::string();
  PwShowIdleScreen();
}

void Signature(const HHPJob& job, HHPJobResult& r) {
  EnterPadPrompts(job.CustomerWaitSeconds);
  PwInkPtr ink(PwCreateInk(320, 240, 512, 512));
  const std::string prompt = job.Prompt.empty() ? std::string("Enter Signature") : job.Prompt;
  std::array<uint8_t, kSignatureBlob> blob{};
  uint16_t length = 0;
  PwTakeError();
  const bool captured = PwCaptureSignature(PadText(prompt), kSignatureValue, blob, &length) != 0;
  // A reply cut short keeps nothing; one that came whole must hold a stroke.
  r.PadFailed = PwTakeError() == kErrorBadReply;
  if (captured && ink) {
    if (!PwLoadInk(ink.get(), blob.data(), static_cast<uint16_t>(kBlobHeader + length)) ||
        !HoldsAStroke(ink.get())) {
      WriteDebugLog("The pad's signature holds no stroke");
      r.PadFailed = true;
    } else {
      int32_t width = 0, height = 0, resX = 0, resY = 0;
      PwGetInkGeometry(ink.get(), &width, &height, &resX, &resY);
      PwCropInk(ink.get());
      PwSmoothInk(ink.get());
      r.FileName = SaveSignatureBitmap(ink.get(), width, height, resX, resY);
      r.Success = !r.FileName.empty();
    }
  }
  PwShowIdleScreen();
}

void Logo(const HHPJob& job, HHPJobResult& r) {
  r.Success = PwSetIdleImageFile(job.FileName) != 0;
  PwShowIdleScreen();
}

void Pin(const HHPJob& job, HHPJobResult& r) {
  const std::string prompt = job.Prompt.empty() ? std::string("Enter PIN") : job.Prompt;
  SecureText reply;
  // The customer's limit, as the other prompts have; once the reply has started, each further
  // byte within a short gap, so a pad that stops mid-reply is not waited for.
  const int code = [&] {
    PadReadLimit gap(kReplyGapMs);
    return PwPromptPin(PadText(prompt).c_str(), job.Account.str().c_str(), &reply,
                       CustomerSeconds(job));
  }();
  if (code == 0) {
    if (std::optional<PinEntry> pin = SplitPinReply(reply.view())) {
      r.PINBlock = std::move(pin->pinBlock);
      r.PINKey = std::move(pin->pinKey);
      r.Success = true;
    }
  }
  PwShowIdleScreen();
}

// Connects a command-set pad on `port`; a connection still open is closed first, so the port
// and the detection are the ones asked for.
void ConnectCommandSet(int32_t port, HHPJobResult& r) {
  if (PwConnected()) PwClose();
  PwSetPort(static_cast<uint16_t>(port));
  PwSetDetectState(kCommandSetModel);
  if (!PwDetectModel()) return;
  PwCancelPrompt();
  PwShowIdleScreen();
  PwRunCommand(0x3620, Payload().u8(1));
  r.Success = true;
}

}  // namespace

SignatureResolution SignatureRenderResolution(int32_t width, int32_t height, int32_t resolutionX,
                                              int32_t resolutionY) {
  if (resolutionX <= 0 || resolutionY <= 0) return {};
  const int64_t atScreenX = int64_t{width} * kScreenPixelsPerInch / resolutionX;
  const int64_t atScreenY = int64_t{height} * kScreenPixelsPerInch / resolutionY;
  if (atScreenX >= kReadableSignatureWidth && atScreenY >= kReadableSignatureHeight) return {};
  return {resolutionX, resolutionY};
}

std::string SaveSignatureBitmap(const PwInk* ink, int32_t padWidth, int32_t padHeight,
                                int32_t padResolutionX, int32_t padResolutionY) {
  const std::string path = SignatureFilePath();
  if (platform::fileExists(path) && !platform::deleteFile(path)) {
    WriteDebugLog("Cannot remove the older signature file " + path);
    return {};
  }
  const SignatureResolution resolution =
      SignatureRenderResolution(padWidth, padHeight, padResolutionX, padResolutionY);
  const PwRenderSettings before = PwGetRenderSettings();
  PwSetRenderSettings(before.width, before.height, resolution.x, resolution.y);
  const int written = PwSaveInkBitmap(ink, path.c_str());
  PwSetRenderSettings(before.width, before.height, before.resolutionX, before.resolutionY);
  if (written) return path;
  WriteDebugLog("Failed to write the signature file " + path);
  platform::deleteFile(path);
  return {};
}

void InterruptPadJob() { PwCancelPrompt(); }

HHPJobRunner HHP3100Jobs() {
  return [](const HHPJob& job, HHPJobResult& r, const std::atomic<bool>& stop) {
    if (stop) return;  // given up before it started
    switch (job.Job) {
      case kJobEntry: Entry(job, r); break;
      case kJobSignature: Signature(job, r); break;
      case kJobLogo: Logo(job, r); break;
      case kJobPIN: Pin(job, r); break;
      case kJobConnect:
      case kJobConnectOnPort: ConnectCommandSet(job.PortNumber, r); break;
      default: break;
    }
  };
}

HHPJobRunner HHP1500Jobs() {
  return [](const HHPJob& job, HHPJobResult& r, const std::atomic<bool>& stop) {
    if (stop) return;  // given up before it started
    switch (job.Job) {
      case kJobSignature: Signature(job, r); break;
      case kJobConnect: r.Success = PwDetectModel() != 0; break;
      default: break;
    }
  };
}

}  // namespace pinpad::hhp
