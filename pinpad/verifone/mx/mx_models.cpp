#include "pinpad/verifone/mx/mx_models.h"

namespace pinpad::mx {
namespace {

constexpr Screen kNarrow{.CharsPerLine = 39, .ScreenWidth = 320, .LinesPerScreen = 16};
constexpr Screen kNarrow15{.CharsPerLine = 39, .ScreenWidth = 320, .LinesPerScreen = 15};
constexpr Screen kWide{.CharsPerLine = 60, .ScreenWidth = 480, .LinesPerScreen = 16};

constexpr Model kModels[] = {
    {13, "VeriFone Mx 850", "850_FA_CBYN", "850_FA_BLANK", "850_FA_SLDCD", "850_FA_SIGN",
     "850_FA_GENERIC", "850_FA_TRANS", "850_FA_TIP2", "XEVT210850_FA_CBYN", "XEVT260850_FA_TRANS",
     "XEVT250850_FA_TRANS", kNarrow, false},
    {14, "VeriFone Mx 870", "FA_CBYN", "850_FA_BLANK", "FA_SLDCD", "FA_SIGN", "850_FA_GENERIC",
     "FA_TRANS", "FA_TIP", "XEVT210FA_CBYN", "XEVT2110FA_TRANS", "XEVT2100FA_TRANS", kNarrow15,
     false},
    {15, "VeriFone Mx 830", "850_FA_CBYN", "850_FA_BLANK", "850_FA_SLDCD", "850_FA_SIGN",
     "850_FA_GENERIC", "850_FA_TRANS", "850_FA_TIP2", "XEVT210850_FA_CBYN", "XEVT260850_FA_TRANS",
     "XEVT250850_FA_TRANS", kNarrow, false},
    {16, "VeriFone Mx 880", "880_FA_CBYN", "880_FA_BLANK", "880_FA_SLDCD", "880_FA_SIGN",
     "880_FA_GENERIC", "880_FA_TRANS", "880_FA_TIP2", "XEVT210880_FA_CBYN", "XEVT260880_FA_TRANS",
     "XEVT250880_FA_TRANS", kNarrow, false},
    {17, "VeriFone Mx 860", "860_FA_CBYN", "860_FA_BLANK", "860_FA_SLDCD", "860_FA_SIGN",
     "860_FA_GENERIC", "860_FA_TRANS", "860_FA_TIP2", "XEVT210860_FA_CBYN", "XEVT260860_FA_TRANS",
     "XEVT250860_FA_TRANS", kWide, true},
};

}  // namespace

std::span<const Model> Models() { return kModels; }

const Model* FindModel(int32_t deviceType) {
  for (const Model& m : kModels)
    if (m.DeviceType == deviceType) return &m;
  return nullptr;
}

}  // namespace pinpad::mx
