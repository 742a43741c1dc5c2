#pragma once
// The worker jobs of the HHP 3100 and 1500 windows over the PenWare pad library (hhp_worker.h
// gives the job codes): connect, text entry, signature, logo and PIN entry. Each runs on the
// worker's thread and hands its outputs back through the job's result, never through a window.
#include <cstdint>

#include "pinpad/hhp/status/hhp_worker.h"

namespace penware {
struct PwInk;
}

namespace pinpad::hhp {

// The HHP 3100's jobs (2, 3, 4, 6, 7, 9): jobs 7 and 9 connect a command-set pad on the job's
// port (for job 7 the window reads it from the settings, on its own thread).
HHPJobRunner HHP3100Jobs();
// The HHP 1500's jobs (3, and 7: the detection on the library's current port and state).
HHPJobRunner HHP1500Jobs();
// What ends the exchange a job waits for: the pad's prompt cancelled (safe from the window's
// thread while the worker waits).
void InterruptPadJob();

// The smallest picture of a whole-pad signature a person reads comfortably.
inline constexpr int32_t kReadableSignatureWidth = 200;
inline constexpr int32_t kReadableSignatureHeight = 60;
// The render resolution of the signature file: the screen's fixed 96 dpi (0) when the pad's
// whole area comes out at least 200 x 60 pixels that way, else the pad's own resolution (one pixel
// per pad point), so that a small, dense pad still gives a picture a person can read.
struct SignatureResolution {
  int32_t x = 0, y = 0;
};
SignatureResolution SignatureRenderResolution(int32_t width, int32_t height, int32_t resolutionX,
                                              int32_t resolutionY);

// Writes the ink as "Signature.bmp" in the temporary folder (an older one removed first); the
// path, or empty when nothing was written (a partial file is removed).
std::string SaveSignatureBitmap(const penware::PwInk* ink, int32_t padWidth, int32_t padHeight,
                                int32_t padResolutionX, int32_t padResolutionY);

}  // namespace pinpad::hhp
