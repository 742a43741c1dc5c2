/*
 * Encodes a value with the zint library and keeps only the bars, measured in modules, so that
 * layout can scale them to a box of any size. The constructor does the encoding once; a failure
 * leaves bars_ empty and a reason in error_, and layout then returns nothing.
 */
#include "components/report/barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace report {

Barcode::Barcode(const std::string& value) {
  if (value.empty()) return;
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  if (!symbol) {
    error_ = "out of memory";
    return;
  }
  symbol->symbology = BARCODE_CODE128;
  symbol->input_mode = UNICODE_MODE;  // UTF-8 in, Latin-1 in the symbol
  symbol->show_hrt = 0;
  symbol->output_options |= BARCODE_NO_QUIET_ZONES;
  symbol->whitespace_width = 0;
  symbol->scale = 0.5f;  // vector units of one module
  int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(value.data()),
                           static_cast<int>(value.size()));
  // Codes below ZINT_ERROR are warnings; the symbol is still usable then.
  if (rc >= ZINT_ERROR) {
    error_ = symbol->errtxt;
    return;
  }
  rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
  if (rc >= ZINT_ERROR || !symbol->vector) {
    error_ = symbol->errtxt;
    return;
  }
  // One module is 2 x scale vector units.
  const double unit = 2.0 * symbol->scale;
  for (auto* r = symbol->vector->rectangles; r; r = r->next)
    bars_.push_back({r->x / unit, r->width / unit});
  std::sort(bars_.begin(), bars_.end(), [](const Bar& a, const Bar& b) { return a.x < b.x; });
  modules_ = symbol->vector->width / unit;
}

std::vector<Rect> Barcode::layout(const Rect& box) const {
  std::vector<Rect> out;
  if (bars_.empty() || modules_ <= 0 || box.w <= 0 || box.h <= 0) return out;
  const double perModule = box.w / modules_;
  out.reserve(bars_.size());
  for (const auto& bar : bars_) {
    // Both edges are rounded from the symbol's start, so rounding errors do not add up. With 57
    // modules in 2400 twips, a bar at 55 of width 2 runs from 2316 to exactly 2400.
    Twips left = box.x + static_cast<Twips>(std::lround(bar.x * perModule));
    Twips right = box.x + static_cast<Twips>(std::lround((bar.x + bar.width) * perModule));
    // A bar that rounds to nothing in a narrow box still gets one twip.
    out.push_back(Rect{left, box.y, std::max<Twips>(1, right - left), box.h});
  }
  return out;
}

}  // namespace report
