/*
 * Runs a signature capture and, if asked, the operator's confirmation in a loop that repeats only
 * on Retry. The capture saves the picture at SignatureFilePath, and the same path is then shown on
 * the status window and handed back. The wait polls on the calling thread, so it has to process
 * window messages itself.
 */
#include "pinpad/core/device/signature_prompt.h"

#include <chrono>
#include <thread>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/known_folders.h"

namespace pinpad {
namespace {

constexpr auto kKeyPollStep = std::chrono::milliseconds(100);

enum class Answer { Accepted, Retry, Declined, None };

// The operator's answer to the picture on the status window.
Answer AwaitAnswer(TPINPad& pad, const std::string& path) {
  pad.ShowSignatureOnStatusForm(path);
  const uint32_t start = platform::tickCount();
  // Unsigned subtraction keeps the elapsed time right when the 32-bit tick count wraps: from
  // 0xFFFFFF00 to 0x100 is 512 ms.
  while (platform::tickCount() - start < kLongestWaitMs) {
    // Without this the button clicks would not reach the window while the loop holds the thread.
    ProcessPendingMessages();
    switch (pad.TakeStatusFormKey()) {
      case kKeyOK: return Answer::Accepted;
      case kKeyRetry: return Answer::Retry;
      case kKeyDecline:
      case kKeyCancel: return Answer::Declined;
      default: break;  // any other key is dropped
    }
    // Tested after the key, because a button such as OK also closes the window and must count as
    // its own answer, not as a decline.
    if (!pad.StatusForm || !pad.StatusForm->isVisible()) return Answer::Declined;
    std::this_thread::sleep_for(kKeyPollStep);
  }
  WriteDebugLog("No answer to the captured signature in time");
  return Answer::None;
}

}  // namespace

std::string SignatureFilePath() { return platform::tempFolder() + "Signature.bmp"; }

bool SaveSignatureFile(std::string_view bytes) {
  const std::string path = SignatureFilePath();
  if (platform::writeFileBytes(path, bytes)) return true;
  WriteDebugLog("Failed to save signature file " + path);
  platform::deleteFile(path);
  return false;
}

int32_t RunSignaturePrompt(TPINPad& pad, bool displayCapturedSignature, std::string* fileName,
                           const std::function<int32_t()>& capture) {
  for (;;) {
    const int32_t captured = capture();
    if (captured != kSuccess) return captured;
    const std::string path = SignatureFilePath();
    const Answer answer = displayCapturedSignature ? AwaitAnswer(pad, path) : Answer::Accepted;
    switch (answer) {
      case Answer::Accepted: *fileName = path; return kSuccess;
      // Leaves the switch and starts the outer loop again with a new capture.
      case Answer::Retry: continue;
      case Answer::Declined: return kFunctionCanceled;
      case Answer::None: return kFunctionFailed;
    }
  }
}

}  // namespace pinpad
