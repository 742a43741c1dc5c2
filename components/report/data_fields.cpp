/*
 * Looks up named text values by a linear scan that ignores case; contains() and value() go through
 * find(). A name must be added before set() or value() can use it.
 */
#include "components/report/data_fields.h"

#include "platform/errors.h"
#include "platform/text.h"

namespace report {

void DataFields::add(std::string name) {
  // Because the lookup ignores case, adding "TOTAL" after "Total" fails here.
  if (contains(name)) throw platform::Error::runtime(457, "Fields");
  fields_.push_back({std::move(name), {}});
}

const std::string& DataFields::name(int index) const {
  if (index < 0 || index >= count()) throw platform::Error::runtime(9, "Fields");
  return fields_[static_cast<size_t>(index)].name;
}

// The pointer goes into the vector, so it holds only until the next add().
const std::string* DataFields::find(std::string_view name) const {
  for (const auto& f : fields_)
    if (platform::equalsNoCase(f.name, name)) return &f.value;
  return nullptr;
}

void DataFields::set(std::string_view name, std::string value) {
  for (auto& f : fields_)
    if (platform::equalsNoCase(f.name, name)) {
      f.value = std::move(value);
      return;
    }
  throw platform::Error(9, "Fields",
                        "Subscript out of range: no data field \"" + std::string(name) + "\"");
}

const std::string& DataFields::value(std::string_view name) const {
  if (const std::string* v = find(name)) return *v;
  throw platform::Error(9, "Fields",
                        "Subscript out of range: no data field \"" + std::string(name) + "\"");
}

}  // namespace report
