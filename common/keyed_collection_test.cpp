#include "common/keyed_collection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Coll = common::KeyedCollection<std::string>;

std::shared_ptr<std::string> s(const char* v) { return std::make_shared<std::string>(v); }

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

TEST(KeyedCollection, ElementsOutliveRemovalWhileHeld) {
  Coll c;
  c.Add(s("kept"));
  auto held = c.Item(1);
  c.Remove(1);
  EXPECT_EQ(*held, "kept");
  EXPECT_EQ(c.Count(), 0);
}

}  // namespace
