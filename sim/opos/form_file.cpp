#include "sim/opos/form_file.h"

#include <charconv>

namespace sim {
namespace {

constexpr std::string_view kMagic = "ICGFORM 1";

bool Printable(std::string_view text, bool allowComma) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || (!allowComma && c == ',')) return false;
  }
  return true;
}

std::optional<bool> YesNo(std::string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

std::optional<FormButton> Button(std::string_view value) {
  const size_t comma = value.rfind(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view name = value.substr(0, comma), code = value.substr(comma + 1);
  if (name.empty() || name.size() > kMaxButtonNameLength || !Printable(name, false))
    return std::nullopt;
  int32_t n = 0;
  const auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), n);
  if (ec != std::errc() || end != code.data() + code.size() || code.empty() || n < 0 || n > 65535)
    return std::nullopt;
  return FormButton{std::string(name), n};
}

FormFileReading Refused(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

std::optional<int32_t> FormFile::codeOf(std::string_view button) const {
  for (const FormButton& b : buttons)
    if (b.name == button) return b.code;
  return std::nullopt;
}

FormFileReading ReadFormFile(std::string_view bytes) {
  if (bytes.size() > kMaxFormFileBytes) return Refused("too large");
  FormFile form;
  bool first = true, named = false, swipeSet = false, signatureSet = false;
  size_t lineNumber = 0;
  while (!bytes.empty() || first) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string where = "line " + std::to_string(lineNumber) + ": ";
    if (first) {
      if (line != kMagic) return Refused("not a form file");
      first = false;
      continue;
    }
    if (line.empty() || line.front() == ';') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return Refused(where + "no setting");
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "name") {
      if (named || value.size() > kMaxFormNameLength || !Printable(value, true))
        return Refused(where + "bad name");
      form.name = value;
      named = true;
    } else if (key == "button") {
      const std::optional<FormButton> button = Button(value);
      if (!button) return Refused(where + "bad button");
      if (form.codeOf(button->name)) return Refused(where + "button named twice");
      if (form.buttons.size() == kMaxFormButtons) return Refused(where + "too many buttons");
      form.buttons.push_back(*button);
    } else if (key == "swipe" || key == "signature") {
      bool& set = key == "swipe" ? swipeSet : signatureSet;
      const std::optional<bool> flag = YesNo(value);
      if (set || !flag) return Refused(where + "bad " + std::string(key));
      (key == "swipe" ? form.swipe : form.signature) = *flag;
      set = true;
    } else {
      return Refused(where + "unknown setting");
    }
  }
  return {std::move(form), {}};
}

std::string WriteFormFile(const FormFile& form) {
  std::string text = std::string(kMagic) + "\r\n";
  if (!form.name.empty()) text += "name=" + form.name + "\r\n";
  for (const FormButton& b : form.buttons)
    text += "button=" + b.name + "," + std::to_string(b.code) + "\r\n";
  text += std::string("swipe=") + (form.swipe ? "yes" : "no") + "\r\n";
  text += std::string("signature=") + (form.signature ? "yes" : "no") + "\r\n";
  return text;
}

}  // namespace sim
