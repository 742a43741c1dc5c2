#pragma once
// Test helpers for the receipt layouts: the invoice tests' request and picture helpers, records
// of a given length, and what a finished page shows of one control.
#include <string>
#include <variant>
#include <vector>

#include "components/report/display_list.h"
#include "reports/test_requests.h"

namespace receipt_requests {

using test_requests::join;
using test_requests::picture;
using test_requests::request;
using test_requests::star;

// A record of `count` fields (the kind first) with the given fields filled, the others empty.
inline std::vector<std::string> fields(const std::string& kind, int count) {
  std::vector<std::string> f(static_cast<size_t>(count));
  f[0] = kind;
  return f;
}
inline void set(std::vector<std::string>& f, int field, const std::string& value) {
  if (static_cast<int>(f.size()) < field) f.resize(static_cast<size_t>(field));
  f[static_cast<size_t>(field - 1)] = value;
}

// The texts one control shows on a page, in drawing order.
inline std::vector<std::string> textsOf(const report::Page& page, const std::string& control) {
  std::vector<std::string> out;
  for (const auto* t : page.textsOf(control)) out.push_back(t->text);
  return out;
}

// The items of one control on a page.
template <typename Item>
std::vector<const Item*> itemsOf(const report::Page& page, const std::string& control) {
  std::vector<const Item*> out;
  for (const auto& item : page.items())
    if (auto* i = std::get_if<Item>(&item); i && i->source == control) out.push_back(i);
  return out;
}

}  // namespace receipt_requests
