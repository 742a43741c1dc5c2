#pragma once
// Code 128 barcodes as vector bars: the value's bars scaled to fill a box. Any byte value of
// code set A/B/C is encoded, so a value ending in a carriage return keeps it.
#include <string>
#include <vector>

#include "components/report/units.h"

namespace report {

class Barcode {
 public:
  // Bars of `value` in module units (x, width) across the symbol; empty when the value is empty
  // or cannot be encoded (error() then tells why).
  explicit Barcode(const std::string& value);

  struct Bar {
    double x;
    double width;
  };
  const std::vector<Bar>& bars() const { return bars_; }
  double modules() const { return modules_; }  // symbol width in modules, quiet zones excluded
  const std::string& error() const { return error_; }

  // The bars as boxes filling `box` (full height), in twips.
  std::vector<Rect> layout(const Rect& box) const;

 private:
  std::vector<Bar> bars_;
  double modules_ = 0;
  std::string error_;
};

}  // namespace report
