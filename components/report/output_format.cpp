#include "components/report/output_format.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace report {
namespace {

// A number written as the files write amounts: blanks around, an optional sign, digits with
// optional "," grouping, an optional "." and decimals.
std::optional<double> readNumber(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::nullopt;
  size_t e = text.find_last_not_of(' ');
  std::string_view t = text.substr(b, e - b + 1);
  std::string digits;
  size_t i = 0;
  if (t[i] == '-' || t[i] == '+') digits += t[i++];
  bool any = false, point = false;
  for (; i < t.size(); ++i) {
    char c = t[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      any = true;
    } else if (c == ',' && !point && any) {
      continue;
    } else if (c == '.' && !point) {
      digits += c;
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!any) return std::nullopt;
  return std::strtod(digits.c_str(), nullptr);
}

std::string formatSection(double value, std::string_view mask) {
  // Split the mask into the text before the first placeholder, the placeholders, and the rest.
  size_t first = mask.find_first_of("0#.,");
  if (first == std::string_view::npos) return std::string(mask);
  size_t last = mask.find_last_of("0#.,");
  std::string_view prefix = mask.substr(0, first), body = mask.substr(first, last - first + 1),
                   suffix = mask.substr(last + 1);
  size_t dot = body.find('.');
  std::string_view intPart = body.substr(0, dot), fracPart = dot == std::string_view::npos ? "" : body.substr(dot + 1);
  bool grouping = intPart.find(',') != std::string_view::npos;
  int minInt = 0;
  for (char c : intPart)
    if (c == '0') ++minInt;
  int minFrac = 0, maxFrac = 0;
  for (char c : fracPart) {
    if (c == '0') ++minFrac, ++maxFrac;
    if (c == '#') ++maxFrac;
  }
  // Round half away from zero at the last decimal the mask shows.
  double scale = std::pow(10.0, maxFrac);
  double rounded = std::floor(std::fabs(value) * scale + 0.5 + 1e-9) / scale;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", maxFrac, rounded);
  std::string s = buf;
  std::string ip = s.substr(0, s.find('.'));
  std::string fp = maxFrac > 0 ? s.substr(s.find('.') + 1) : "";
  while (static_cast<int>(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
  if (ip == "0" && minInt == 0) ip.clear();
  while (static_cast<int>(ip.size()) < minInt) ip.insert(ip.begin(), '0');
  if (grouping && ip.size() > 3) {
    std::string g;
    int n = 0;
    for (auto it = ip.rbegin(); it != ip.rend(); ++it, ++n) {
      if (n > 0 && n % 3 == 0) g.insert(g.begin(), ',');
      g.insert(g.begin(), *it);
    }
    ip = g;
  }
  std::string out(prefix);
  out += ip;
  if (dot != std::string_view::npos && (!fp.empty() || minFrac > 0)) out += "." + fp;
  out += suffix;
  return out;
}

}  // namespace

std::string applyOutputFormat(std::string_view text, std::string_view mask) {
  if (mask.empty()) return std::string(text);
  auto number = readNumber(text);
  if (!number) return std::string(text);
  std::vector<std::string_view> sections;
  size_t start = 0;
  for (size_t semi; (semi = mask.find(';', start)) != std::string_view::npos; start = semi + 1)
    sections.push_back(mask.substr(start, semi - start));
  sections.push_back(mask.substr(start));
  double v = *number;
  if (v < 0 && sections.size() > 1) return formatSection(v, sections[1]);
  std::string out = formatSection(v, sections[0]);
  // A negative amount that does not round to zero keeps its sign.
  if (v < 0 && out.find_first_of("123456789") != std::string::npos) out = "-" + out;
  return out;
}

}  // namespace report
