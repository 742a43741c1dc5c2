// The device-type table's rows, written out: the export routing test reads its expectations
// from the rows, so the rows themselves are checked here against the known devices.
#include "pinpad/core/base/device_type_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

using namespace pinpad;

// Collects the codes whose row passes the test. A set drops duplicates and ignores row order, so
// the comparisons below check membership only.
std::set<int32_t> TypesWhere(const std::function<bool(const DeviceTypeRow&)>& test) {
  std::set<int32_t> types;
  for (const DeviceTypeRow& row : DeviceTypeRows())
    if (test(row)) types.insert(row.type);
  return types;
}

TEST(DeviceTypeTable, PathsAndDriverTables) {
  using S = std::set<int32_t>;
  EXPECT_EQ(TypesWhere([](auto& r) { return r.path == ExportPath::SecondGeneration; }),
            (S{1, 18, 19, 23, 24, 25}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.path == ExportPath::StatusWindow; }),
            (S{11, 13, 14, 15, 16, 17}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.path == ExportPath::Family; }),
            (S{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.path == ExportPath::None; }), (S{0}));
  for (const DeviceTypeRow& row : DeviceTypeRows()) {
    SCOPED_TRACE(row.type);
    // Comparing addresses also catches a type entered twice: the lookup stops at the first match,
    // so the second row would get the other one's address.
    EXPECT_EQ(DeviceTypeRowOf(row.type), &row);
    // Comparing the two booleans checks both directions: a row without a path to a driver table
    // must leave the name empty, and a status-window or family row must give one.
    EXPECT_EQ(row.drivers.empty(),
              row.path == ExportPath::None || row.path == ExportPath::SecondGeneration);
    if (row.path == ExportPath::StatusWindow) {
      EXPECT_EQ(row.drivers, "Generic");
    }
  }
  // 12 lies in the gap between 11 and 13, so it shows that an unassigned code gets no row rather
  // than a neighbour's.
  EXPECT_EQ(DeviceTypeRowOf(12), nullptr);
  EXPECT_EQ(ExportPathOf(12), ExportPath::None);
  EXPECT_EQ(DeviceTypeRowOf(8)->drivers, "OPOS");
  EXPECT_EQ(DeviceTypeRowOf(10)->drivers, "OPOS");
  EXPECT_EQ(DeviceTypeRowOf(5)->drivers, "SC5000");
  EXPECT_EQ(DeviceTypeRowOf(2)->drivers, "HHP3100");
}

// Each expected set is exact, so a flag set on one more type fails here just as a flag dropped
// from a listed type does.
TEST(DeviceTypeTable, WhatTheFamilyTypesLack) {
  using S = std::set<int32_t>;
  EXPECT_EQ(TypesWhere([](auto& r) { return r.yesNoOnPC; }), (S{5, 10}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.noPIN; }), (S{3, 5}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.noSignature; }), (S{5, 10}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.noDisplay; }), (S{3, 5, 10}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.noLogo; }), (S{3, 5}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.noCombined; }), (S{5}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.combinedSkipsSignature; }), (S{3}));
  // Types 11 and 19 carry "Canadian Debit" in their display names but not this flag, which applies
  // to family types only.
  EXPECT_EQ(TypesWhere([](auto& r) { return r.canadianDebit; }), (S{5}));
  EXPECT_EQ(TypesWhere([](auto& r) { return r.capsFromDriver; }), (S{8, 9, 10}));
  // Every family type answers the capability query: from its driver or from fixed values.
  EXPECT_EQ(TypesWhere([](auto& r) {
              // Types 8, 9 and 10 keep fixedCaps at 0 and are excluded by capsFromDriver; type 3
              // is excluded by its single bit, kCapSignature.
              return r.path == ExportPath::Family && !r.capsFromDriver && !r.fixedCaps;
            }),
            S{});
}

}  // namespace
