#pragma once
// Prompts the pad shows and answers itself, and signature capture. A prompt runs on the pad from
// the request until its answer or a cancel; every failed or empty answer is followed by a cancel,
// so the pad leaves the prompt screen. Counted answers are tried for PwSetPromptTries seconds
// (600 at first); a cancel from another thread ends that wait within a second.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace penware {

inline constexpr size_t kSignaturePacketBytes = 8192;

// 0x6001; it also ends a retried wait for a prompt's answer (see above).
int PwCancelPrompt();
int32_t PwSetPromptTries(int32_t tries);  // returns the new value
// 0x6040: the number typed; 1 when it came.
int PwPromptNumber(std::string_view prompt, uint16_t* value);
// 0x6050 (holds pen input), 0x6051 and 0x6080: the text typed, at most `maxLength` bytes; 1 with
// the text, 0 (after a cancel) for an empty or missing answer and for one cut short (then
// PwTakeError gives kErrorBadReply).
int PwPromptText(std::string_view prompt, uint16_t maxLength, uint16_t value, std::string* text);
int PwPromptInput(std::string_view prompt, uint16_t maxLength, std::string* text);
int PwPromptEntry(std::string_view prompt, uint16_t maxLength, std::string* text);
// 0x6070: captures a signature into `blob` as an "MP" blob (header of 16 bytes: the tablet's
// size and resolution; point data in the marker form); `length` receives the point data's
// length. Refused (0, nothing sent) without room for more than the header. 1 when point data
// came; an empty answer, and one cut short (no point data kept), is followed by a cancel.
int PwCaptureSignature(std::string_view prompt, uint16_t value, std::span<uint8_t> blob,
                       uint16_t* length);

}  // namespace penware
