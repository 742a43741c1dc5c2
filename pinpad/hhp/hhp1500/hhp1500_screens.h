#pragma once
// The HHP 1500's yes/no screen, within its 160 x 65 display: up to three lines of the question
// (20 characters of 8 pixels each, 12 pixels apart from the top) above the YES and NO boxes.
// The rest of a longer question stays on the PC's window.
#include <string>
#include <vector>

#include "pinpad/hhp/hhp3100/hhp_screens.h"

namespace pinpad::hhp {

inline constexpr int32_t kDisplay1500Width = 160;
inline constexpr int32_t kDisplay1500Height = 65;
inline constexpr size_t kQuestionLines1500 = 3;

inline constexpr AnswerBox kYesBox1500{{20, 38, 70, 62}, "YES", 5, 33, 45, 48, 22, 46, 20, 2};
inline constexpr AnswerBox kNoBox1500{{90, 38, 140, 62}, "NO", 5, 107, 45, 48, 22, 46, 20, 2};

PadScreen YesNoScreen1500(const std::vector<std::string>& questionLines);

}  // namespace pinpad::hhp
