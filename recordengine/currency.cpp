/*
 * Converts between record field integers, decimal text and a 64-bit count of ten-thousandths. Both
 * directions of field conversion scale by the same power of ten, and checked arithmetic raises
 * error 6 instead of wrapping.
 */
#include "recordengine/currency.h"

#include "recordengine/engine_error.h"

namespace recordengine {

namespace {

// The factor between a field unit and a ten-thousandth: 100 for 2 places, 1 for 4. Error 5 outside
// 0 to 4.
int64_t pow10(int decimals) {
  if (decimals < 0 || decimals > 4) raiseRuntime(5, "Currency");
  int64_t p = 1;
  for (int i = 0; i < 4 - decimals; ++i) p *= 10;
  return p;
}

}  // namespace

// With d 100, 12350 gives 123 remainder 50, a tie on an odd quotient, so 124; 12250 stays 122. The
// step's sign comes from n because the quotient may be 0.
int64_t DivideHalfEven(int64_t n, int64_t d) {
  int64_t q = n / d, r = n % d;
  int64_t twice = 2 * (r < 0 ? -r : r);
  if (twice > d || (twice == d && (q % 2 != 0))) q += (n < 0) ? -1 : 1;
  return q;
}

Currency Currency::fromField(int64_t fieldValue, int decimals) {
  int64_t scaled = 0;
  if (__builtin_mul_overflow(fieldValue, pow10(decimals), &scaled)) raiseRuntime(6, "Currency");
  return fromScaled(scaled);
}

int64_t Currency::toField(int decimals) const { return DivideHalfEven(scaled_, pow10(decimals)); }

Currency Currency::parse(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t whole = 0, fraction = 0;
  int digits = 0, places = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    if (__builtin_mul_overflow(whole, 10, &whole) ||
        __builtin_add_overflow(whole, text[i] - '0', &whole))
      raiseRuntime(6, "Currency");
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++places, ++digits) {
      if (places >= 4) raiseRuntime(13, "Currency");
      fraction = fraction * 10 + (text[i] - '0');
    }
  }
  // Trailing characters fail here, as does a lone sign or point.
  if (i != text.size() || digits == 0) raiseRuntime(13, "Currency");
  // ".5" has one place, so 5 grows to 5000.
  for (int p = places; p < 4; ++p) fraction *= 10;
  int64_t scaled = 0;
  if (__builtin_mul_overflow(whole, kScale, &scaled) ||
      __builtin_add_overflow(scaled, fraction, &scaled))
    raiseRuntime(6, "Currency");
  return fromScaled(negative ? -scaled : scaled);
}

std::string Currency::toString() const {
  // Negating as unsigned keeps the most negative value defined.
  uint64_t magnitude =
      scaled_ < 0 ? 0 - static_cast<uint64_t>(scaled_) : static_cast<uint64_t>(scaled_);
  std::string fraction = std::to_string(magnitude % kScale);
  fraction.insert(0, 4 - fraction.size(), '0');
  return (scaled_ < 0 ? "-" : "") + std::to_string(magnitude / kScale) + "." + fraction;
}

Currency Currency::operator+(Currency o) const {
  int64_t r = 0;
  if (__builtin_add_overflow(scaled_, o.scaled_, &r)) raiseRuntime(6, "Currency");
  return fromScaled(r);
}

Currency Currency::operator-(Currency o) const {
  int64_t r = 0;
  if (__builtin_sub_overflow(scaled_, o.scaled_, &r)) raiseRuntime(6, "Currency");
  return fromScaled(r);
}

}  // namespace recordengine
