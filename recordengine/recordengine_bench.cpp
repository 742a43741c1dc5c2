// The keyed file against SQLite: a container of 100,000 part records (128 bytes each) with a keyed
// index over 10-byte part numbers, and the same rows in an SQLite table with an index over the
// same keys. Measures random key finds (find + read the record) and an ordered walk of every key
// with its record on both, and prints the ratios ours / SQLite against two anchors, each with a
// page cache that holds the whole database:
// - like for like: SQLite with each find its own statement (its own read transaction), so that,
//   like ours, every find sees what other writers wrote before it (goal: at most 1);
// - one read transaction around the whole loop, which needs to see no other writer meanwhile.
// Our block cache keeps pages only once the container's stamps have stood for the settle time, so
// the run starts after that (as SQLite's first statements fill its cache, ours fill ours).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/settings.h"
#include "platform/files.h"
#include "recordengine/business_basic.h"
#include "recordengine/engine_module.h"
#include "recordengine/engine_startup.h"
#include "recordengine/fixtures/fixture_writer.h"

namespace {

using namespace recordengine;

constexpr int kRecords = 100000;
constexpr int kRecordLength = 128;
constexpr int kKeyLength = 10;

std::string partKey(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "P%09d", i * 7);
  return std::string(text, kKeyLength);
}

struct World {
  std::filesystem::path root;
  std::vector<int32_t> recordOfKey;  // key i lives in record recordOfKey[i]
  std::vector<int> probes;           // random key numbers
  std::shared_ptr<cLogicalFile> records, index;
  sqlite3* db = nullptr;
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* walk = nullptr;

  World() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kelbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
    root = tmpl;
    setenv("KEL_PREFIX", root.c_str(), 1);

    std::mt19937 rng(42);
    std::vector<int32_t> order(kRecords);
    for (int i = 0; i < kRecords; ++i) order[static_cast<size_t>(i)] = i + 1;
    std::shuffle(order.begin(), order.end(), rng);
    recordOfKey = order;
    std::vector<std::string> rows(kRecords);
    std::vector<std::pair<std::string, int32_t>> keys;
    for (int i = 0; i < kRecords; ++i) {
      std::string row(kRecordLength, ' ');
      row[0] = 0;
      row[1] = 1;
      row.replace(2, kKeyLength, partKey(i));
      rows[static_cast<size_t>(recordOfKey[static_cast<size_t>(i)] - 1)] = row;
      keys.push_back({partKey(i), recordOfKey[static_cast<size_t>(i)]});
    }
    fixtures::DataSet set;
    set.ttymap = {"BENCH 1"};
    set.links = {fixtures::LinksEntry(":1:PARTL", "RES:PARTS.RS"),
                 fixtures::LinksEntry(":1:PARTK", "RES:PARTS.RS")};
    set.resolutionFile = "RES:PARTS.RS";
    set.container.add("PARTL", 'L', kRecordLength, kRecords,
                      fixtures::RecordFileImage(kRecordLength, rows, kRecords));
    const std::string image = fixtures::IndexImage(kKeyLength, keys);
    set.container.add("PARTK", 'I', 0, static_cast<int32_t>(image.size() / 512 - 1), image);
    fixtures::WriteDataSet(set);
    platform::writeFileBytes(common::SettingsFilePath(),
                             "[Zennel]\r\nServer=DATASRV\r\nDirectory=1\r\n");
    StartEngine();
    records = LogicalOpen("PARTL");
    index = LogicalOpen("PARTK");
    if (!records || !index) throw std::runtime_error("the engine did not open the fixture");
    // The container's stamps are first seen here; pages are kept once they have settled.
    int16_t orb = 0;
    KCount(index, orb);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));

    const std::string dbPath = (root / "parts.sqlite").string();
    sqlite3_open(dbPath.c_str(), &db);
    // A page cache of 64 MiB holds the whole database (about 20 MiB).
    sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    sqlite3_exec(
        db,
        "CREATE TABLE parts(id INTEGER PRIMARY KEY, partkey BLOB NOT NULL, data BLOB NOT NULL);",
        nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO parts VALUES(?, ?, ?)", -1, &insert, nullptr);
    for (int r = 1; r <= kRecords; ++r) {
      const std::string& row = rows[static_cast<size_t>(r - 1)];
      sqlite3_bind_int(insert, 1, r);
      sqlite3_bind_blob(insert, 2, row.data() + 2, kKeyLength, SQLITE_STATIC);
      sqlite3_bind_blob(insert, 3, row.data(), kRecordLength, SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE INDEX parts_key ON parts(partkey);", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "SELECT data FROM parts WHERE partkey = ?", -1, &find, nullptr);
    sqlite3_prepare_v2(db, "SELECT partkey, data FROM parts ORDER BY partkey", -1, &walk, nullptr);

    std::uniform_int_distribution<int> pick(0, kRecords - 1);
    for (int i = 0; i < 4096; ++i) probes.push_back(pick(rng));
  }
  ~World() {
    sqlite3_finalize(find);
    sqlite3_finalize(walk);
    sqlite3_close(db);
    ResetModule();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

World& world() {
  static World w;
  return w;
}

void BM_KeyedFind(benchmark::State& state) {
  World& w = world();
  std::string buff, key, record;
  int32_t rec = 0;
  int16_t orb = 0;
  size_t i = 0;
  for (auto _ : state) {
    const int k = w.probes[i++ % w.probes.size()];
    key = partKey(k);
    KFind(w.index, buff, key, rec, orb);
    if (rec != w.recordOfKey[static_cast<size_t>(k)]) state.SkipWithError("wrong record");
    record = LreadFile(w.records, rec, orb);
    benchmark::DoNotOptimize(record.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void SqliteFinds(benchmark::State& state) {
  World& w = world();
  std::string key, record;
  size_t i = 0;
  for (auto _ : state) {
    key = partKey(w.probes[i++ % w.probes.size()]);
    sqlite3_bind_blob(w.find, 1, key.data(), kKeyLength, SQLITE_STATIC);
    if (sqlite3_step(w.find) != SQLITE_ROW) state.SkipWithError("no row");
    record.assign(static_cast<const char*>(sqlite3_column_blob(w.find, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(w.find, 0)));
    sqlite3_reset(w.find);
    benchmark::DoNotOptimize(record.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// Each find its own statement, so its own read transaction.
void BM_SqliteFind(benchmark::State& state) { SqliteFinds(state); }

void BM_SqliteFindInOneTransaction(benchmark::State& state) {
  sqlite3_exec(world().db, "BEGIN", nullptr, nullptr, nullptr);
  SqliteFinds(state);
  sqlite3_exec(world().db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_KeyedWalk(benchmark::State& state) {
  World& w = world();
  std::string buff, key, record;
  int32_t rec = 0;
  int16_t orb = 0;
  for (auto _ : state) {
    key.assign(kKeyLength, '\0');
    KFind(w.index, buff, key, rec, orb);
    int count = 0;
    for (rec = -rec; rec > 0; KNext(w.index, buff, key, rec, orb)) {
      record = LreadFile(w.records, rec, orb);
      benchmark::DoNotOptimize(record.data());
      ++count;
    }
    if (count != kRecords) state.SkipWithError("walk missed keys");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void SqliteWalks(benchmark::State& state) {
  World& w = world();
  std::string key, record;
  for (auto _ : state) {
    int count = 0;
    while (sqlite3_step(w.walk) == SQLITE_ROW) {
      key.assign(static_cast<const char*>(sqlite3_column_blob(w.walk, 0)),
                 static_cast<size_t>(sqlite3_column_bytes(w.walk, 0)));
      record.assign(static_cast<const char*>(sqlite3_column_blob(w.walk, 1)),
                    static_cast<size_t>(sqlite3_column_bytes(w.walk, 1)));
      benchmark::DoNotOptimize(record.data());
      ++count;
    }
    sqlite3_reset(w.walk);
    if (count != kRecords) state.SkipWithError("walk missed rows");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Each walk one statement.
void BM_SqliteWalk(benchmark::State& state) { SqliteWalks(state); }

void BM_SqliteWalkInOneTransaction(benchmark::State& state) {
  sqlite3_exec(world().db, "BEGIN", nullptr, nullptr, nullptr);
  SqliteWalks(state);
  sqlite3_exec(world().db, "COMMIT", nullptr, nullptr, nullptr);
}

BENCHMARK(BM_KeyedFind);
BENCHMARK(BM_SqliteFind);
BENCHMARK(BM_SqliteFindInOneTransaction);
BENCHMARK(BM_KeyedWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWalkInOneTransaction)->Unit(benchmark::kMillisecond);

// Keeps the mean time per iteration of each benchmark over its repetitions (run with
// --benchmark_repetitions=N, without --benchmark_report_aggregates_only, for a steadier ratio).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        auto& [sum, n] = perIteration[run.run_name.function_name];
        sum += run.real_accumulated_time / static_cast<double>(run.iterations);
        ++n;
      }
  }
  double mean(const std::string& name) const {
    auto it = perIteration.find(name);
    return it == perIteration.end() ? 0 : it->second.first / it->second.second;
  }
  std::map<std::string, std::pair<double, int>> perIteration;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // An option the benchmark library does not know ends the run before any work.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  world();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* ours, const char* anchor, const char* what, const char* goal) {
    const double a = reporter.mean(ours), b = reporter.mean(anchor);
    if (a <= 0 || b <= 0) return;
    std::printf("%-5s ratio keyed file / %-40s %.2f%s\n", what, anchor, a / b, goal);
  };
  ratio("BM_KeyedFind", "BM_SqliteFind", "find", "  (like for like; goal: at most 1)");
  ratio("BM_KeyedWalk", "BM_SqliteWalk", "walk", "  (like for like; goal: at most 1)");
  ratio("BM_KeyedFind", "BM_SqliteFindInOneTransaction", "find", "");
  ratio("BM_KeyedWalk", "BM_SqliteWalkInOneTransaction", "walk", "");
  benchmark::Shutdown();
  return 0;
}
