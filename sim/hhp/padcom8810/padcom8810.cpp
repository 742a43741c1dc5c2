// A stand-in for the TT8810 maker's pad library, "PadCom8810Serial.dll": the entry points the
// system binds, each a call into the scripted pad (sim/hhp/tt8810_pad_sim.h), which logs it. The
// tests install this file into a prefix under the library's Windows name. Built a second time
// with KEL_SIM_PADCOM_LEAVE_OUT_MEMRESET, a library that lacks pad8800MemReset.
// For tests and the demo only.
#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "components/padcom8800/pad8800_table.h"
#include "sim/hhp/tt8810_pad_sim.h"

using sim::Pad;

namespace {

std::string Xy(int32_t x, int32_t y) { return std::to_string(x) + "," + std::to_string(y); }
// Corner first, then size: Box(10, 20, 100, 50) gives "10,20,100,50", so the last pair is a width
// and a height and not the opposite corner.
std::string Box(int32_t x, int32_t y, int32_t w, int32_t h) { return Xy(x, y) + "," + Xy(w, h); }

// Runs while the library is being loaded, before the host can call an entry point, so Pad() must
// already work at that moment. dladdr looks up this function's own address to learn which file it
// was loaded from, which tells an installed copy from another one. If the lookup fails or yields
// no name, "?" is logged instead.
__attribute__((constructor)) void Loaded() {
  Dl_info info{};
  Pad().LogLoad(dladdr(reinterpret_cast<const void*>(&Loaded), &info) && info.dli_fname
                    ? info.dli_fname
                    : "?");
}

}  // namespace

// C linkage keeps the symbol equal to the plain function name, so that it can be looked up by that
// name. The visibility attribute keeps it exported even when the rest is built hidden.
#define PAD_EXPORT extern "C" __attribute__((visibility("default")))
// An entry point the system binds but never calls.
#define PAD_UNUSED(name) \
  PAD_EXPORT int32_t name() { return Pad().Plain(#name); }

// Entries that go through Plain pass their own name as a string typed by hand. It has to match the
// function's name, or a test that filters the log by entry point misses the call. The other
// entries hand their arguments to a pad method of their own.
PAD_EXPORT int32_t pad8800Box(int32_t x, int32_t y, int32_t w, int32_t h) {
  return Pad().Plain("pad8800Box", Box(x, y, w, h));
}
PAD_EXPORT int32_t pad8800Clear() { return Pad().Plain("pad8800Clear"); }
PAD_EXPORT int32_t pad8800Connect() { return Pad().Connect(); }
// The macro makes the log name from the symbol itself, so the two cannot differ. It declares no
// parameters, which the exported name would not show, since C linkage leaves them out.
PAD_UNUSED(pad8800ConnectClearScreen)
PAD_UNUSED(pad8800FieldButton)
PAD_EXPORT int32_t pad8800Flush() { return Pad().Flush(); }
PAD_EXPORT int32_t pad8800Frame(int32_t x, int32_t y, int32_t w, int32_t h) {
  return Pad().Plain("pad8800Frame", Box(x, y, w, h));
}
PAD_EXPORT int32_t pad8800Get(int32_t* x, int32_t* y, int32_t* flag) {
  return Pad().Get(x, y, flag);
}
PAD_UNUSED(pad8800GetAllMagCardTracks)
PAD_EXPORT int32_t pad8800GetDUKPTtextPIN(const char* prompt, const char* account, char* reply,
                                          int32_t n) {
  return Pad().GetDUKPTtextPIN(prompt, account, reply, n);
}
PAD_EXPORT int32_t pad8800GetFont() { return Pad().GetFont(); }
PAD_EXPORT int32_t pad8800GetMagTrack(int32_t track, char* buffer, int32_t size) {
  return Pad().GetMagTrack(track, buffer, size);
}
// The plain height and width come from the tablet constants, while pad8800LcdHeight and
// pad8800LcdWidth use the LCD ones. The two pairs are separate coordinate ranges and must not be
// swapped.
PAD_EXPORT int32_t pad8800Height() {
  return Pad().Plain("pad8800Height", "", sim::TT8810PadSim::kTabletHeight);
}
// The horizontal and the vertical resolution share one constant, so a change to kDpi moves both.
PAD_EXPORT int32_t pad8800HorzDPI() {
  return Pad().Plain("pad8800HorzDPI", "", sim::TT8810PadSim::kDpi);
}
PAD_EXPORT int32_t pad8800LcdHeight() {
  return Pad().Plain("pad8800LcdHeight", "", sim::TT8810PadSim::kLcdHeight);
}
PAD_EXPORT int32_t pad8800LcdWidth() {
  return Pad().Plain("pad8800LcdWidth", "", sim::TT8810PadSim::kLcdWidth);
}
// Both ends are points here, unlike the boxes above: (0, 0) to (10, 5) is logged as "0,0-10,5".
PAD_EXPORT int32_t pad8800Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return Pad().Plain("pad8800Line", Xy(x1, y1) + "-" + Xy(x2, y2));
}
PAD_EXPORT int32_t pad8800Off() { return Pad().Plain("pad8800Off"); }
PAD_UNUSED(pad8800On)
PAD_UNUSED(pad8800PromptNum)
PAD_UNUSED(pad8800PromptNumber)
PAD_EXPORT int32_t pad8800PromptReset() { return Pad().Plain("pad8800PromptReset"); }
PAD_EXPORT int32_t pad8800PromptSignature(const char* prompt, int32_t a, uint8_t* blob,
                                          int32_t size, uint16_t* length) {
  return Pad().PromptSignature(prompt, a, blob, size, length);
}
PAD_EXPORT int32_t pad8800PromptString(const char* prompt, int32_t max, char* reply) {
  return Pad().PromptString(prompt, max, reply);
}
PAD_UNUSED(pad8800PromptTimeout)
PAD_EXPORT int32_t pad8800PutLogo() { return Pad().Plain("pad8800PutLogo"); }
// A null text is logged as an empty pair of quotes, because building a std::string from a null
// pointer is undefined. The tab keeps the position and the text in separate columns.
PAD_EXPORT int32_t pad8800PutText(int32_t x, int32_t y, const char* text) {
  return Pad().Plain("pad8800PutText", Xy(x, y) + "\t\"" + std::string(text ? text : "") + "\"");
}
PAD_EXPORT int32_t pad8800ReadByte(uint8_t* b) { return Pad().ReadByte(b); }
PAD_EXPORT int32_t pad8800Record(uint32_t window, int32_t message, int32_t w, int32_t l) {
  return Pad().Record(window, message, w, l);
}
PAD_UNUSED(pad8800Reset)
PAD_EXPORT int32_t pad8800ResetArea() { return Pad().Plain("pad8800ResetArea"); }
PAD_EXPORT int32_t pad8800ResetMagCard() { return Pad().ResetMagCard(); }
PAD_UNUSED(pad8800SendByte)
PAD_EXPORT int32_t pad8800SetArea(int32_t a, int32_t b, int32_t c, int32_t d) {
  return Pad().SetArea(a, b, c, d);
}
PAD_EXPORT int32_t pad8800SetAutoInking(int32_t on) {
  return Pad().Plain("pad8800SetAutoInking", std::to_string(on));
}
PAD_UNUSED(pad8800SetBaudRate)
PAD_UNUSED(pad8800SetBkColor)
PAD_EXPORT int32_t pad8800SetColor(int32_t color) {
  return Pad().Plain("pad8800SetColor", std::to_string(color));
}
PAD_UNUSED(pad8800SetConnectTimeout)
PAD_EXPORT int32_t pad8800SetFont(int32_t font) { return Pad().SetFont(font); }
PAD_EXPORT int32_t pad8800SetLogoBmpFile(const char* file) { return Pad().SetLogoBmpFile(file); }
PAD_EXPORT int32_t pad8800SetPixel(int32_t x, int32_t y) {
  return Pad().Plain("pad8800SetPixel", Xy(x, y));
}
PAD_EXPORT int32_t pad8800SetPort(int32_t port) {
  return Pad().Plain("pad8800SetPort", std::to_string(port));
}
PAD_EXPORT int32_t pad8800SetType(int32_t type) {
  return Pad().Plain("pad8800SetType", std::to_string(type));
}
PAD_UNUSED(pad8800SoundBell)
PAD_EXPORT int32_t pad8800SoundEnable(int32_t on) {
  return Pad().Plain("pad8800SoundEnable", std::to_string(on));
}
PAD_EXPORT int32_t pad8800Stop() { return Pad().Stop(); }
PAD_EXPORT int32_t pad8800Update() { return Pad().Update(); }
PAD_EXPORT int32_t pad8800VertDPI() {
  return Pad().Plain("pad8800VertDPI", "", sim::TT8810PadSim::kDpi);
}
PAD_EXPORT int32_t pad8800Width() {
  return Pad().Plain("pad8800Width", "", sim::TT8810PadSim::kTabletWidth);
}
// The structure arrives by value, so its layout must be the one the caller was compiled with; both
// take it from pad8800_table.h. Only here is it split into length and bytes for the pad.
PAD_EXPORT int32_t pad8800SendVar(padcom::Pad8800Var var) {
  return Pad().SendVar(var.length, var.bytes);
}
PAD_EXPORT int32_t pad8800SendWordOpCode(uint16_t op, uint16_t arg) {
  return Pad().SendWordOpCode(op, arg);
}
PAD_EXPORT int32_t pad8800MemGetFree(int32_t* kb) { return Pad().MemGetFree(kb); }
PAD_EXPORT int32_t pad8800MemFind(int16_t n, uint8_t* found) { return Pad().MemFind(n, found); }
PAD_EXPORT int32_t pad8800MemDelete(int16_t n) { return Pad().MemDelete(n); }
PAD_EXPORT int32_t pad8800DisplayObject(int16_t n, int16_t x, int16_t y) {
  return Pad().DisplayObject(n, x, y);
}
PAD_EXPORT int32_t pad8800MemLoadBitmapFile(int16_t n, const char* file) {
  return Pad().MemLoadBitmapFile(n, file);
}
// Of the entries that follow, pad8800MemReset alone depends on the build. When it is left out the
// symbol does not exist at all, so a lookup by name finds nothing, which differs from a call that
// returns an error.
PAD_UNUSED(pad8800MemClear)
PAD_UNUSED(pad8800MemGetChecksum)
PAD_UNUSED(pad8800MemLoadText)
#ifndef KEL_SIM_PADCOM_LEAVE_OUT_MEMRESET
PAD_UNUSED(pad8800MemReset)
#endif
