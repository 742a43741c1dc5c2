#pragma once
// Money and scaled quantities of the record classes: exact signed 64-bit numbers with four
// decimal places. A record field holds such a value in hundredths (some in tenths or whole
// units); converting to a field rounds half to even and fails when the field cannot hold it.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace recordengine {

class Currency {
 public:
  static constexpr int64_t kScale = 10000;

  constexpr Currency() = default;
  static constexpr Currency fromScaled(int64_t scaled) {
    Currency c;
    c.scaled_ = scaled;
    return c;
  }
  // A field value with `decimals` places (0 to 4): 1234 with 2 places is 12.34.
  static Currency fromField(int64_t fieldValue, int decimals);
  // "-12.3456", "12", ".5": at most four decimals; error 13 for anything else, 6 beyond the range.
  static Currency parse(std::string_view text);

  constexpr int64_t scaled() const { return scaled_; }
  // The value with `decimals` places, rounded half to even.
  int64_t toField(int decimals) const;
  // Plain decimal text with four places: "-12.3400".
  std::string toString() const;

  // Error 6 on overflow.
  Currency operator+(Currency o) const;
  Currency operator-(Currency o) const;
  friend constexpr auto operator<=>(const Currency&, const Currency&) = default;

 private:
  int64_t scaled_ = 0;
};

// n / d rounded half to even (d > 0).
int64_t DivideHalfEven(int64_t n, int64_t d);

}  // namespace recordengine
