#pragma once
// The registry's hives in memory: keys with their values and the lines of the file kept beside
// them, names compared without regard to case as Windows compares them. Used inside the
// platform only: registry.cpp keeps the hives, hive_text.cpp reads and writes their files.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/registry.h"

namespace platform::hive {

enum class Hive { User, Machine };

// Upper case of a Windows-1252 character, letters with accents included, so that names compare
// without regard to case as Windows compares them.
inline char foldChar(char ch) {
  auto c = static_cast<unsigned char>(ch);
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char>(c - 32);
  switch (c) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return ch;
  }
}

inline bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (foldChar(a[i]) != foldChar(b[i])) return false;
  return true;
}

inline std::string fold(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = foldChar(c);
  return out;
}

// A name with a control character cannot stand on one line of the hive file.
inline bool hasControlChar(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20) return true;
  return false;
}

using KeyPath = std::vector<std::string>;  // Windows-1252 components

// Names and string data in Windows-1252; data as Windows stores it (a REG_SZ ends in its NUL).
// A line of the hive file that could not be read is kept as a `raw` entry among the values, its
// bytes (with its line ending) in `data`, so that it is written back where it stood.
struct Value {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
  bool raw = false;
};

inline bool isStringType(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Keys nest at most this deep below a hive's root, as on Windows; a hive file with deeper keys
// is damaged and is not touched.
constexpr size_t kMaxKeyDepth = 512;

struct Key {
  std::string name;
  std::vector<Value> values;                             // in the order of the hive file
  std::unordered_map<std::string, size_t> valueIndex;    // folded name -> position in `values`
  std::map<std::string, std::unique_ptr<Key>> children;  // by folded name: sorted without case
  // Lines that followed this key's section in the file but belong to no key we can read (a
  // damaged section header and the lines under it, a section of another root): written back
  // after this key's section. On the root, lines before the first section.
  std::vector<std::string> afterSection;

  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Frees the sub-keys one at a time rather than by recursion down the tree.
  ~Key() {
    std::vector<std::unique_ptr<Key>> pending;
    takeChildren(pending);
    while (!pending.empty()) {
      std::unique_ptr<Key> k = std::move(pending.back());
      pending.pop_back();
      k->takeChildren(pending);
    }
  }
  // Moves the sub-keys onto a stack, so that they come off it in sorted order.
  void takeChildren(std::vector<std::unique_ptr<Key>>& into) {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      into.push_back(std::move(it->second));
    children.clear();
  }

  Value* findValue(std::string_view n) {
    auto it = valueIndex.find(fold(n));
    return it == valueIndex.end() ? nullptr : &values[it->second];
  }
  void setValue(std::string_view n, DWORD type, std::string data) {
    auto [it, inserted] = valueIndex.try_emplace(fold(n), values.size());
    if (inserted) {
      values.push_back({std::string(n), type, std::move(data), false});
    } else {
      values[it->second].type = type;
      values[it->second].data = std::move(data);
    }
  }
  bool deleteValue(std::string_view n) {
    auto it = valueIndex.find(fold(n));
    if (it == valueIndex.end()) return false;
    values.erase(values.begin() + static_cast<std::ptrdiff_t>(it->second));
    valueIndex.clear();
    for (size_t i = 0; i < values.size(); ++i)
      if (!values[i].raw) valueIndex.emplace(fold(values[i].name), i);
    return true;
  }
  void addRawLine(std::string_view bytes) {
    values.push_back({{}, REG_NONE, std::string(bytes), true});
  }
  bool hasValues() const {
    for (const Value& v : values)
      if (!v.raw) return true;
    return false;
  }
  // Removes the values and sub-keys, with the lines kept in their sections. Lines that followed
  // the sub-keys' sections belong to no key we read (a damaged header and what stood under it):
  // they stay, and follow this key's section now.
  void clear() {
    values.clear();
    valueIndex.clear();
    std::vector<std::unique_ptr<Key>> pending;
    takeChildren(pending);
    while (!pending.empty()) {
      std::unique_ptr<Key> k = std::move(pending.back());
      pending.pop_back();
      for (std::string& line : k->afterSection) afterSection.push_back(std::move(line));
      k->takeChildren(pending);
    }
  }
  // Removes the sub-key `n` with everything below it, as clear() does.
  bool removeChild(std::string_view n) {
    auto it = children.find(fold(n));
    if (it == children.end()) return false;
    std::unique_ptr<Key> gone = std::move(it->second);
    children.erase(it);
    gone->clear();
    for (std::string& line : gone->afterSection) afterSection.push_back(std::move(line));
    return true;
  }
  Key* child(std::string_view n) {
    auto it = children.find(fold(n));
    return it == children.end() ? nullptr : it->second.get();
  }
  Key& childOrCreate(std::string_view n, bool& created) {
    auto& slot = children[fold(n)];
    if (!slot) {
      slot = std::make_unique<Key>();
      slot->name = std::string(n);
      created = true;
    }
    return *slot;
  }
};

inline Key* findKey(Key& root, const KeyPath& path) {
  Key* k = &root;
  for (const std::string& c : path) {
    k = k->child(c);
    if (!k) return nullptr;
  }
  return k;
}

inline Key& createKey(Key& root, const KeyPath& path, bool& created) {
  Key* k = &root;
  for (const std::string& c : path) k = &k->childOrCreate(c, created);
  return *k;
}

}  // namespace platform::hive
