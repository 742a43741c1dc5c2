#pragma once
// Paper and margins of a report, in twips. The default is US Letter with quarter-inch margins,
// which gives the full-width layouts 11520 by 15120 twips to print in; a narrow-roll layout sets
// its own paper size.
#include "components/report/units.h"

namespace report {

struct PageSetup {
  Twips paperWidth = 12240;   // 8.5 in
  Twips paperHeight = 15840;  // 11 in
  Twips leftMargin = 360;
  Twips topMargin = 360;
  Twips rightMargin = 360;
  Twips bottomMargin = 360;

  Twips printableWidth() const { return paperWidth - leftMargin - rightMargin; }
  Twips printableHeight() const { return paperHeight - topMargin - bottomMargin; }
};

}  // namespace report
