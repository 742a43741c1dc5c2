#pragma once
// The PenWare pad models as constant data: name, framing, handshake and the geometry each one
// has when it is found (model 3000 reports its own geometry).
#include <cstdint>
#include <string_view>

namespace penware {

inline constexpr int32_t kModelUnknown = -1;
inline constexpr int32_t kModelNone = 0;
inline constexpr int32_t kModel100 = 100;
inline constexpr int32_t kModel1500 = 1500;
inline constexpr int32_t kModel2000 = 2000;
inline constexpr int32_t kModel3000 = 3000;

enum class Framing {
  ByteCommands,        // one command byte, data, the echo
  PacketsAndByteCmds,  // command packets, and byte commands with echo
  Packets,             // command packets only
};

struct PwGeometry {
  int32_t tabletWidth = 1024, tabletHeight = 1024;
  int32_t tabletResX = 273, tabletResY = 455;  // points per inch
  bool hasDisplay = false;
  int32_t displayWidth = 0, displayHeight = 0;
  int32_t displayResX = 0, displayResY = 0;  // pixels per inch
};

struct PwModelInfo {
  int32_t code;
  std::string_view name;  // model 3000 asks the pad for its own
  Framing framing;
  bool handshake;       // RTS/CTS once connected
  PwGeometry geometry;  // model 3000: asked of the pad
};

inline constexpr PwModelInfo kPwModels[] = {
    {kModel100,
     "PENWARE100",
     Framing::ByteCommands,
     false,
     {1024, 1024, 273, 455, false, 0, 0, 0, 0}},
    {kModel1500,
     "PENWARE1500",
     Framing::PacketsAndByteCmds,
     true,
     {1024, 1024, 419, 799, true, 160, 65, 65, 65}},
    {kModel2000,
     "PENWARE2000",
     Framing::ByteCommands,
     true,
     {1024, 1024, 288, 540, true, 240, 128, 71, 64}},
    {kModel3000, "", Framing::Packets, true, {}},
};

// The row of a model code, or nullptr.
const PwModelInfo* FindPwModel(int32_t code);
// "NONE" for 0, the row's name, "UNKNOWN" for anything else (model 3000 included: its name
// comes from the pad).
std::string_view PwModelTableName(int32_t code);

// Resolution of an active size in hundredths of an inch (model 3000): size * 100 / hundredths,
// 0 when the pad reports a size of 0.
int32_t ResolutionFromActiveSize(int32_t size, int32_t hundredths);

}  // namespace penware
