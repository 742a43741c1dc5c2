#pragma once
// The TT8810's pad operations over its pad library (components/padcom8800): drawing the screens,
// the echo exchange that waits until the pad has worked off what it was sent, reset, close, logo
// and text, and the long jobs a worker runs (connect, text entry, signature, logo, PIN). Every
// call goes to the library's own thread; a job runs there as a whole.
//
// Every repeated wait has a limit and may be stopped (a PC button): the echo exchange repeated
// until the pad answers (the device's "Echo Timeout", kEchoLimitMs when not given), its tries
// kEchoRetryPauseMs apart, and the draining of pen input (kDrainLimitMs).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "components/padcom8800/pad_library.h"
#include "pinpad/hhp/common/hhp_pad_data.h"
#include "pinpad/hhp/tt8810/tt8810_screens.h"

namespace pinpad::tt8810 {

using padcom::Pad8800Table;
using padcom::PadLibrary;

inline constexpr int32_t kEchoTries = 100;
inline constexpr uint32_t kEchoLimitMs = 3000;
inline constexpr uint32_t kEchoRetryPauseMs = 5;
inline constexpr uint32_t kDrainLimitMs = 3000;

// Asked between the steps of a repeated wait; true ends it (a PC button was pressed).
using StopAsked = std::function<bool()>;

// Runs the drawing calls in order.
void RunPadOps(PadLibrary& pad, const std::vector<PadOp>& ops);
// The pad's extents as the library reports them.
PadMetrics Metrics(PadLibrary& pad);

// One echo exchange: the opcode 0x1240, the variable FF FF FF FF, and the pad's reply read
// within `tries` starts. False when a send or read fails or the tries run out.
bool WaitPadEcho(PadLibrary& pad, int32_t tries = kEchoTries);
// The echo exchange repeated until the pad answers, a pause between the tries so that a pad
// that does not answer is not flooded; false when `limitMs` passed or `stop` asked.
bool WaitPadEchoRepeated(PadLibrary& pad, const StopAsked& stop = {},
                         uint32_t limitMs = kEchoLimitMs);
// pad8800Update until it reports nothing waiting (each waiting sample read with pad8800Get and
// dropped when `dropSamples`); false when `limitMs` passed first.
bool DrainPadInput(PadLibrary& pad, bool dropSamples, uint32_t limitMs = kDrainLimitMs);

// Prompt reset, logo, stop, the echo (within `echoMs`), colour 0, sound on. False when the pad
// did not echo.
bool ResetPad(PadLibrary& pad, uint32_t echoMs = kEchoLimitMs);
// Stop, prompt reset, logo, off.
void ClosePad(PadLibrary& pad);
// The stored logo.
bool ShowLogo(PadLibrary& pad);
// Markup text on the pad's text screen.
bool DisplayText(PadLibrary& pad, std::string_view markup);

// The jobs, each run on the library's thread, without the closing logo the worker shows after
// it has reported the job done. `given up` (may be empty) answers true once nobody waits for the
// job any more: a prompt's answer that comes back after that is dropped, and nothing is written.
using GivenUp = std::function<bool()>;
// Connects on the port as an 8800; then prompt reset, logo and sound on. True when connected.
bool ConnectJob(PadLibrary& pad, int32_t port);
// The text typed on the pad (up to 20 characters); nothing when none was entered.
std::optional<std::string> TextEntryJob(PadLibrary& pad, const std::string& prompt);
// The signature, cropped and smoothed, as "Signature.bmp" in the user's temporary folder (an
// older one deleted first): its path, or nothing when the pad gave no signature or the file
// could not be written (it is then removed).
std::optional<std::string> SignatureJob(PadLibrary& pad, std::string prompt,
                                        const GivenUp& givenUp = {});
// Stores the bitmap file as the pad's logo.
bool LogoJob(PadLibrary& pad, const std::string& file);
// The DUKPT PIN entry for the card number: the reply read (hhp::ReadPinReply); no PIN when the
// library call failed or the job was given up.
hhp::PinReply PinJob(PadLibrary& pad, std::string prompt, std::string_view account,
                     const GivenUp& givenUp = {});

}  // namespace pinpad::tt8810
