/*
 * Exercises the keyed collection, and a table built on it, over shared strings: lookup by key and
 * by position, the error numbers of failing calls, and how long an element lives. A call expected
 * to fail runs inside errorOf, which turns the thrown error into its number. The count or a lookup
 * afterwards then shows that the failure left the elements alone.
 */
#include "common/keyed_collection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Coll = common::KeyedCollection<std::string>;

std::shared_ptr<std::string> s(const char* v) { return std::make_shared<std::string>(v); }

// Gives 0 when nothing is thrown, so a call that unexpectedly succeeds fails the comparison with 5
// or 457. Exceptions of other types pass through to the test framework.
long errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(KeyedCollection, PositionsAndKeysWithoutRegardToCase) {
  Coll c;
  c.Add(s("a"), "First");
  c.Add(s("b"));
  c.Add(s("c"), "third");
  EXPECT_EQ(c.Count(), 3);
  EXPECT_EQ(*c.Item(1), "a");
  EXPECT_EQ(*c.Item(2), "b");
  EXPECT_EQ(*c.Item("FIRST"), "a");
  EXPECT_EQ(*c.Item("Third"), "c");
  // Removal closes the gap: "b" moves from position 2 to 1 and "c" from 3 to 2. Keys stay with
  // their elements, so "THIRD" still finds "c".
  c.Remove(1);
  EXPECT_EQ(*c.Item(1), "b");
  EXPECT_EQ(*c.Item(2), "c");
  c.Remove("THIRD");
  EXPECT_EQ(c.Count(), 1);
  std::string joined;
  for (const auto& e : c) joined += *e;
  EXPECT_EQ(joined, "b");
}

TEST(KeyedCollection, MissingKeyOrPositionIsError5) {
  Coll c;
  c.Add(s("a"), "k");
  EXPECT_EQ(errorOf([&] { c.Item(0); }), 5);
  EXPECT_EQ(errorOf([&] { c.Item(2); }), 5);
  EXPECT_EQ(errorOf([&] { c.Item("x"); }), 5);
  EXPECT_EQ(errorOf([&] { c.Remove("x"); }), 5);
  EXPECT_EQ(errorOf([&] { c.Remove(-1); }), 5);
  EXPECT_EQ(c.Count(), 1);
}

TEST(KeyedCollection, DuplicateKeyFailsAndChangesNothing) {
  Coll c;
  c.Add(s("a"), "Key");
  EXPECT_EQ(errorOf([&] { c.Add(s("b"), "KEY"); }), 457);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(*c.Item("key"), "a");
}

// A table adding its own way: an empty key adds the element with none, so it is reached by
// position only and never clashes.
class Names : public common::KeyedTable<std::string> {
 public:
  void Add(const char* v, const std::string& key) { AddUnder(s(v), key); }
};

TEST(KeyedTable, AnEmptyKeyAddsWithoutAKey) {
  Names t;
  t.Add("a", "");
  t.Add("b", "");
  t.Add("c", "Key");
  EXPECT_EQ(t.Count(), 3);
  EXPECT_FALSE(t.Contains(""));
  EXPECT_EQ(errorOf([&] { t.Item(""); }), 5);
  EXPECT_EQ(*t.Item(2), "b");
  EXPECT_EQ(errorOf([&] { t.Add("d", "KEY"); }), 457);
  t.Remove("key");
  std::string joined;
  for (const auto& e : t) joined += *e;
  EXPECT_EQ(joined, "ab");
}

TEST(KeyedCollection, ElementsOutliveRemovalWhileHeld) {
  Coll c;
  c.Add(s("kept"));
  // `auto` copies the shared pointer; a reference kept here would dangle once Remove erases the
  // entry.
  auto held = c.Item(1);
  c.Remove(1);
  EXPECT_EQ(*held, "kept");
  EXPECT_EQ(c.Count(), 0);
}

}  // namespace
