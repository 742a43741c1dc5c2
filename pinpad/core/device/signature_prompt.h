#pragma once
// What every family's signature prompt shares: where the captured signature is saved, and the
// operator's confirmation of it on the status window.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pinpad {

class TPINPad;

// "Signature.bmp" in the user's temporary folder, the path every signature prompt returns.
std::string SignatureFilePath();

// Writes a captured signature whole as the signature file. When the write fails the file is
// removed, so that no older signature can be handed back for this one, and the result is false.
bool SaveSignatureFile(std::string_view bytes);

// The prompt around the captures. `capture` takes one signature from the pad and saves it with
// SaveSignatureFile, giving 0, or gives its failure, which ends the prompt. Without the display
// the path goes to `fileName` at once. With it, the status window shows the picture and the
// operator answers: OK hands back the path (0), Retry captures again, Decline or Cancel gives 3,
// and so does a window closed or hidden without an answer; no answer within kLongestWaitMs
// gives 4. `fileName` is written only with result 0.
int32_t RunSignaturePrompt(TPINPad& pad, bool displayCapturedSignature, std::string* fileName,
                           const std::function<int32_t()>& capture);

}  // namespace pinpad
