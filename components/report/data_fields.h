#pragma once
// The report's data fields: text values by name, set for each row by the row fetch and shown by
// the fields bound to them. Names are compared without regard to case.
#include <string>
#include <string_view>
#include <vector>

namespace report {

class DataFields {
 public:
  // platform::Error 457 when a field of that name exists already.
  void add(std::string name);
  int count() const { return static_cast<int>(fields_.size()); }
  const std::string& name(int index) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // platform::Error 9 for a name the report does not have.
  void set(std::string_view name, std::string value);
  const std::string& value(std::string_view name) const;
  // The value, or nothing when there is no such field.
  const std::string* find(std::string_view name) const;

 private:
  struct Field {
    std::string name;
    std::string value;
  };
  std::vector<Field> fields_;
};

}  // namespace report
