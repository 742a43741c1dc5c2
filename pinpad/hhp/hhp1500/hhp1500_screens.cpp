/*
 * Builds the yes/no screen as one list of pad operations, in drawing order: clear, question font,
 * up to three centred lines, font restored, then both answer boxes.
 */
#include "pinpad/hhp/hhp1500/hhp1500_screens.h"

#include <algorithm>

#include "pinpad/hhp/common/hhp_pad_data.h"
#include "platform/text.h"

namespace pinpad::hhp {
namespace {

constexpr int32_t kCharWidth = 8;
constexpr int32_t kLineStep = 12;

}  // namespace

PadScreen YesNoScreen1500(const std::vector<std::string>& questionLines) {
  PadScreen s{{PadOp::Clear}, {PadOp::Font, kQuestionFont}};
  for (size_t i = 0; i < questionLines.size() && i < kQuestionLines1500; ++i) {
    std::string t = platform::trim(questionLines[i]);
    const int32_t width = kCharWidth * static_cast<int32_t>(CharacterCount(t));
    // Ten characters are 80 pixels wide and start at x = (160 - 80) / 2 = 40; a line over 20
    // characters starts at 0, not at a negative x.
    s.push_back({PadOp::Text, std::max(0, (kDisplay1500Width - width) / 2),
                 kLineStep * static_cast<int32_t>(i), 0, 0, std::move(t)});
  }
  s.push_back({PadOp::RestoreFont});
  for (const AnswerBox& box : {kYesBox1500, kNoBox1500}) {
    const PadScreen ops = BoxOps(box);
    s.insert(s.end(), ops.begin(), ops.end());
  }
  return s;
}

}  // namespace pinpad::hhp
