/*
 * Finds pad models by scanning kPwModels in order, and derives a resolution from a reported size.
 */
#include "pinpad/penware/protocol/pw_models.h"

namespace penware {

const PwModelInfo* FindPwModel(int32_t code) {
  for (const auto& m : kPwModels)
    if (m.code == code) return &m;
  return nullptr;
}

std::string_view PwModelTableName(int32_t code) {
  if (code == kModelNone) return "NONE";
  const PwModelInfo* m = FindPwModel(code);
  return m && !m->name.empty() ? m->name : "UNKNOWN";
}

int32_t ResolutionFromActiveSize(int32_t size, int32_t hundredths) {
  if (hundredths == 0) return 0;
  // Widened first, because size * 100 leaves the int32_t range above 21474836; the quotient is
  // truncated.
  return static_cast<int32_t>(static_cast<int64_t>(size) * 100 / hundredths);
}

}  // namespace penware
