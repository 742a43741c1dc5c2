#pragma once
// The keyed collection shape: elements in the order added, each optionally under a text key
// (compared without regard to case), reached by key or by 1-based position. A missing key or
// position fails with run-time error 5; adding a key that is already present fails with error
// 457 and changes nothing.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/text.h"

namespace common {

template <typename T>
class KeyedCollection {
 public:
  using Element = std::shared_ptr<T>;

 private:
  struct Entry {
    Element element;
    std::optional<std::string> key;
  };

 public:
  void Add(Element element, std::optional<std::string> key = std::nullopt) {
    if (key && find(*key)) throw platform::Error::runtime(457);
    entries_.push_back({std::move(element), std::move(key)});
  }

  const Element& Item(long position) const { return entries_.at(index(position)).element; }
  const Element& Item(std::string_view key) const {
    auto i = find(key);
    if (!i) throw platform::Error::runtime(5);
    return entries_[*i].element;
  }

  long Count() const { return static_cast<long>(entries_.size()); }

  void Remove(long position) {
    entries_.erase(entries_.begin() + static_cast<long>(index(position)));
  }
  void Remove(std::string_view key) {
    auto i = find(key);
    if (!i) throw platform::Error::runtime(5);
    entries_.erase(entries_.begin() + static_cast<long>(*i));
  }

  bool Contains(std::string_view key) const { return find(key).has_value(); }

  // Enumeration in the order of adding.
  class Iterator {
   public:
    using It = typename std::vector<Entry>::const_iterator;
    explicit Iterator(It it) : it_(it) {}
    const Element& operator*() const { return it_->element; }
    Iterator& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const Iterator& o) const { return it_ != o.it_; }

   private:
    It it_;
  };
  Iterator begin() const { return Iterator(entries_.begin()); }
  Iterator end() const { return Iterator(entries_.end()); }

 private:
  size_t index(long position) const {
    if (position < 1 || position > Count()) throw platform::Error::runtime(5);
    return static_cast<size_t>(position - 1);
  }
  std::optional<size_t> find(std::string_view key) const {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].key && platform::equalsNoCase(*entries_[i].key, key)) return i;
    return std::nullopt;
  }

  std::vector<Entry> entries_;
};

// A table that adds its elements its own way (a typed Add built on AddUnder) and otherwise reads
// and removes them as the collection does.
template <typename T>
class KeyedTable {
 public:
  const std::shared_ptr<T>& Item(std::string_view key) const { return items_.Item(key); }
  const std::shared_ptr<T>& Item(long position) const { return items_.Item(position); }
  bool Contains(std::string_view key) const { return items_.Contains(key); }
  long Count() const { return items_.Count(); }
  void Remove(std::string_view key) { items_.Remove(key); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 protected:
  ~KeyedTable() = default;
  // Adds `element` under `key`, with no key when it is empty; error 457 for a key present.
  void AddUnder(std::shared_ptr<T> element, const std::string& key) {
    items_.Add(std::move(element), key.empty() ? std::nullopt : std::optional<std::string>(key));
  }

 private:
  KeyedCollection<T> items_;
};

}  // namespace common
