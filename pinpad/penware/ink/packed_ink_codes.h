// The codes shared by the packed ink stream's decoder and encoder.
#pragma once

#include <cstdint>

namespace penware::packed_codes {

inline constexpr uint8_t kPenBit = 0x10;
inline constexpr uint8_t kKindPenUp = 0xA0;
inline constexpr uint8_t kKindPoint = 0xB0;

// Step codes 0-15: a move to one of the 16 points on the edge of the 5 x 5 square centred here.
inline constexpr int kStepX[16] = {-2, -1, 0, 1, 2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2};
inline constexpr int kStepY[16] = {2, 2, 2, 2, 2, 1, 0, -1, -2, -2, -2, -2, -2, -1, 0, 1};

inline int16_t wrap16(int v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }
inline int8_t wrap8(int v) { return static_cast<int8_t>(static_cast<uint8_t>(v)); }

}  // namespace penware::packed_codes
