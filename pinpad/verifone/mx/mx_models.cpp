/*
 * Holds the table of supported pads and the lookup into it. Each row ties a device type to the
 * form names, button events and screen metrics that the pad of that type needs, so code that
 * drives a pad can take one Model and needs no branches on the type. Rows that leave out the
 * picture size or PrepareSignature get the defaults written in Model. The table is constexpr and
 * never changes, so no locking or set-up is needed before the two functions are called.
 */
#include "pinpad/verifone/mx/mx_models.h"

namespace pinpad::mx {
namespace {

// Metrics left out here keep the defaults of Screen. With characters 8 pixels wide, 39 of them
// take 312 of the 320 pixels.
constexpr Screen kNarrow{.CharsPerLine = 39, .ScreenWidth = 320, .LinesPerScreen = 16};
// One row fewer, for the Mx 870: 15 rows of 15 pixels take 225, within its picture height of 234,
// where 16 rows would take 240.
constexpr Screen kNarrow15{.CharsPerLine = 39, .ScreenWidth = 320, .LinesPerScreen = 15};
// Here 60 characters of 8 pixels fill the 480 exactly.
constexpr Screen kWide{.CharsPerLine = 60, .ScreenWidth = 480, .LinesPerScreen = 16};

// The Mx 830 and Mx 850 share the "850_" forms.
constexpr Model kModels[] = {
    {.DeviceType = 13,
     .DeviceName = "VeriFone Mx 850",
     .FormYesNo = "850_FA_CBYN",
     .FormBlank = "850_FA_BLANK",
     .FormSwipe = "850_FA_SLDCD",
     .FormSignature = "850_FA_SIGN",
     .FormIdle = "850_FA_GENERIC",
     .FormTransaction = "850_FA_TRANS",
     .FormTip = "850_FA_TIP2",
     .EventYes = "XEVT210850_FA_CBYN",
     .EventDebit = "XEVT260850_FA_TRANS",
     .EventCredit = "XEVT250850_FA_TRANS",
     .screen = kNarrow},
    {.DeviceType = 14,
     .DeviceName = "VeriFone Mx 870",
     .FormYesNo = "FA_CBYN",
     .FormBlank = "850_FA_BLANK",
     .FormSwipe = "FA_SLDCD",
     .FormSignature = "FA_SIGN",
     .FormIdle = "850_FA_GENERIC",
     .FormTransaction = "FA_TRANS",
     .FormTip = "FA_TIP",
     .EventYes = "XEVT210FA_CBYN",
     .EventDebit = "XEVT2110FA_TRANS",
     .EventCredit = "XEVT2100FA_TRANS",
     .screen = kNarrow15,
     .PictureHeight = 234},
    {.DeviceType = 15,
     .DeviceName = "VeriFone Mx 830",
     .FormYesNo = "850_FA_CBYN",
     .FormBlank = "850_FA_BLANK",
     .FormSwipe = "850_FA_SLDCD",
     .FormSignature = "850_FA_SIGN",
     .FormIdle = "850_FA_GENERIC",
     .FormTransaction = "850_FA_TRANS",
     .FormTip = "850_FA_TIP2",
     .EventYes = "XEVT210850_FA_CBYN",
     .EventDebit = "XEVT260850_FA_TRANS",
     .EventCredit = "XEVT250850_FA_TRANS",
     .screen = kNarrow},
    {.DeviceType = 16,
     .DeviceName = "VeriFone Mx 880",
     .FormYesNo = "880_FA_CBYN",
     .FormBlank = "880_FA_BLANK",
     .FormSwipe = "880_FA_SLDCD",
     .FormSignature = "880_FA_SIGN",
     .FormIdle = "880_FA_GENERIC",
     .FormTransaction = "880_FA_TRANS",
     .FormTip = "880_FA_TIP2",
     .EventYes = "XEVT210880_FA_CBYN",
     .EventDebit = "XEVT260880_FA_TRANS",
     .EventCredit = "XEVT250880_FA_TRANS",
     .screen = kNarrow},
    {.DeviceType = 17,
     .DeviceName = "VeriFone Mx 860",
     .FormYesNo = "860_FA_CBYN",
     .FormBlank = "860_FA_BLANK",
     .FormSwipe = "860_FA_SLDCD",
     .FormSignature = "860_FA_SIGN",
     .FormIdle = "860_FA_GENERIC",
     .FormTransaction = "860_FA_TRANS",
     .FormTip = "860_FA_TIP2",
     .EventYes = "XEVT210860_FA_CBYN",
     .EventDebit = "XEVT260860_FA_TRANS",
     .EventCredit = "XEVT250860_FA_TRANS",
     .screen = kWide,
     .PictureWidth = 480,
     .PictureHeight = 272,
     .PrepareSignature = true},
};

}  // namespace

// The span views the static table itself, so it stays valid for the life of the program.
std::span<const Model> Models() { return kModels; }

// Returns a pointer into the static table, so the caller must not free it and may keep it.
const Model* FindModel(int32_t deviceType) {
  // The first match wins, so a device type must appear in one row only.
  for (const Model& m : kModels)
    if (m.DeviceType == deviceType) return &m;
  return nullptr;
}

}  // namespace pinpad::mx
