/*
 * Converts the attributes of a setup element into text, whole numbers and truth values.
 * SetupElementOf gets the XML node out of the host's argument, and SetupParams looks up one
 * attribute of it at a time. A missing attribute gives the caller's default, while one that is
 * present but does not convert ends in Unreadable, which throws.
 */
#include "paymentcontrol/objects/setup_params.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/object_support.h"
#include "platform/text.h"

namespace paymentcontrol {
namespace {

// Folds only A to Z, so the answer does not depend on the locale.
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

[[noreturn]] void Unreadable(const char* name, std::string_view value, const char* kind) {
  throw ControlError(std::string("The setup attribute ") + name + "=\"" + std::string(value) +
                     "\" is not " + kind + "; it and the settings after it were not read");
}

}  // namespace

std::optional<int32_t> SetupInt(std::string_view text) {
  text = platform::trimmed(text);
  // std::from_chars accepts a leading minus but not a plus, so "+5" has to lose its sign to read
  // as 5.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects leftovers: "12.5" stops at the point and gives nothing. "3000000000"
  // fails through `ec`, being too large for 32 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<bool> SetupBool(std::string_view text) {
  text = platform::trimmed(text);
  if (EqualsNoCase(text, "true")) return true;
  if (EqualsNoCase(text, "false")) return false;
  if (text.empty()) return std::nullopt;
  // A number: only digits, sign, "." and an exponent, read in the C form whatever the locale.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
      return std::nullopt;
  // strtod needs a terminating zero, which a string_view does not promise.
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double number = std::strtod(copy.c_str(), &end);
  // Rejects text that passed the character test but is no complete number, such as "1e" or "-",
  // and overflow such as "1e999", which reads as infinity.
  if (end != copy.c_str() + copy.size() || !std::isfinite(number)) return std::nullopt;
  return number != 0;
}

std::string SetupParams::Text(const char* name, std::string_view def) const {
  return GetAttributeDef(params_, name, def);
}

// Only a missing attribute yields the default; an empty or blank one throws.
int32_t SetupParams::Int(const char* name, int32_t def) const {
  pugi::xml_attribute a = params_ ? params_.attribute(name) : pugi::xml_attribute();
  if (!a) return def;
  std::optional<int32_t> value = SetupInt(a.value());
  if (!value) Unreadable(name, a.value(), "a whole number");
  return *value;
}

bool SetupParams::Bool(const char* name, bool def) const {
  pugi::xml_attribute a = params_ ? params_.attribute(name) : pugi::xml_attribute();
  if (!a) return def;
  std::optional<bool> value = SetupBool(a.value());
  if (!value) Unreadable(name, a.value(), "True or False");
  return *value;
}

pugi::xml_node SetupElementOf(IUnknown* argument) {
  if (!argument) return {};
  ComPtr<IXmlElement> element;
  if (FAILED(argument->QueryInterface(IXmlElement::iid, element.putVoid())) || !element)
    throw ControlError("SetParams takes an element of the setup document");
  // The node is a handle that does not own the document, so it is usable only while that document
  // exists.
  return element->Node();
}

}  // namespace paymentcontrol
