#pragma once
// Reading the Params element of the host's setup document into the configuration
// objects: a text, a whole number or a truth value per attribute, with a
// default when the attribute is missing. A value that does not convert throws,
// so the reading stops at that attribute and the caller reports the failure.
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "paymentcontrol/typelib/veltrix32.h"

namespace paymentcontrol {

// A decimal whole number (optional sign, blanks around); nothing otherwise.
std::optional<int32_t> SetupInt(std::string_view text);
// "true" or "false" in any letter case, or a decimal number (0 is false);
// nothing otherwise.
std::optional<bool> SetupBool(std::string_view text);

class SetupParams {
 public:
  explicit SetupParams(pugi::xml_node params) : params_(params) {}
  std::string Text(const char* name, std::string_view def) const;
  // Throw ControlError naming the attribute when its value does not convert.
  int32_t Int(const char* name, int32_t def) const;
  bool Bool(const char* name, bool def) const;

 private:
  pugi::xml_node params_;
};

// The element behind a SetParams argument: an IXmlElement, or null for a null
// argument (every attribute then reads its default). Throws ControlError for
// any other object.
pugi::xml_node SetupElementOf(IUnknown* argument);

}  // namespace paymentcontrol
