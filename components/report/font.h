#pragma once
// A control's font as the layouts describe it: face name, size in points, style.
// "Arial" is served by Liberation Sans, which has the same metrics.
#include <string>

namespace report {

struct Font {
  std::string name = "Arial";
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  bool operator==(const Font&) const = default;
};

}  // namespace report
