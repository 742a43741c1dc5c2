#pragma once
// Pen input of the PenWare pads: the stream of 5-byte pen packets switched on and off (and off
// for the length of every command that expects an answer), packets assembled and checked, the
// current pen point, and the capture window that limits pen-down to part of the tablet.
//
// The reader thread (link) posts the notice given to PwStartPenInput when pen bytes wait; the
// window's thread then reads with PwReadPenPacket until it answers 0, which arms the notice again.
#include <cstdint>

namespace penware {

// 0 when not connected; otherwise stores the reader's notice and switches pen input on.
int PwStartPenInput(uint32_t window, uint32_t message, uint32_t wParam, uint32_t lParam);
void PwStopPenInput();
// Drops pen bytes already sent.
void PwFlushPenInput();
int PwPenInputOn();
// Pauses the reader's notices, reads away what waits, and tells the pad to stop sending.
int PwSuspendPenInput();
// Tells the pad to send again (with the capture window and options of the older pads), starts
// the reader thread when needed and lifts its pause.
int PwResumePenInput();
// 1 when a whole valid packet was taken in; 0 when the waiting bytes ran out first (a partial
// packet is kept). A packet whose check fails is dropped (PwTakeError then gives 2) and reading
// goes on with the bytes behind it.
int PwReadPenPacket();
// 1 when the pen is down; the current point and whether it is not the first of a new touch.
int PwGetPenPoint(int32_t* x, int32_t* y, int* notNewTouch);
// The capture window in tablet coordinates (any two corners). The pad itself filters on models
// 2000 and 3000 when no edge lies on the tablet's edge; otherwise PwReadPenPacket lifts the pen
// outside it.
int PwSetCaptureWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int PwResetCaptureWindow();
// 1 when the library filters.
int PwGetCaptureWindow(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
int PwGetTabletGeometry(int32_t* width, int32_t* height, int32_t* resolutionX,
                        int32_t* resolutionY);
int32_t PwTabletWidth();
int32_t PwTabletHeight();
int32_t PwTabletResolutionX();
int32_t PwTabletResolutionY();
// Option 0xC3 (models 100 and 1500 send it; the flag is kept on every model).
int PwOptionC3On();
int PwOptionC3Off();
int PwSetPenOption(int flag);
// Models 100 and 1500: the legacy option 0xD6; 1 when the pad took it.
int PwSetLegacyOption(int flag);

}  // namespace penware
