// The keyed file against SQLite, at 100,000 and at 1,000,000 records: containers of part records
// (128 bytes each) with a keyed index over 10-byte part numbers, and the same rows in SQLite tables
// with an index over the same keys. Measures random key finds (find + read the record) and an
// ordered walk of every key with its record on both, and prints the ratios ours / SQLite, and ours
// at 1,000,000 / ours at 100,000 per key. SQLite's page cache holds its whole database, in two
// forms:
// - like for like: each find its own statement (its own read transaction), so that, like ours,
//   every find sees what other writers wrote before it; each walk one statement;
// - one read transaction around the whole loop, which needs to see no other writer meanwhile.
// Our walk runs step by step (each step its own operation, seeing other writers at every step)
// and as one operation (one read scope around it, as SQLite's one statement).
// --cache_mib=N sets the engine's block cache (64 MiB unless set).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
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
#include "recordengine/open_files.h"
#include "recordengine/fixtures/fixture_writer.h"

namespace {

using namespace recordengine;

constexpr int kSizes[] = {100000, 1000000};
constexpr int kRecordLength = 128;
constexpr int kKeyLength = 10;

std::string partKey(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "P%09d", i * 7);
  return std::string(text, kKeyLength);
}

// One size: the record file and its index in the container, and the SQLite table.
struct Table {
  int records = 0;
  std::vector<int32_t> recordOfKey;  // key i lives in record recordOfKey[i]
  std::vector<int> probes;           // random key numbers
  std::shared_ptr<cLogicalFile> file, index;
  sqlite3_stmt* find = nullptr;
  sqlite3_stmt* walk = nullptr;
};

struct World {
  std::filesystem::path root;
  Table tables[2];
  sqlite3* db = nullptr;

  static std::string name(int records, char kind) {
    return (records == kSizes[0] ? "PART" : "MPART") + std::string(1, kind);
  }

  World() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kelbench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("no temporary folder");
    root = tmpl;
    setenv("KEL_PREFIX", root.c_str(), 1);
    const std::string dbPath = (root / "parts.sqlite").string();
    sqlite3_open(dbPath.c_str(), &db);
    // A page cache of 256 MiB holds the whole database (about 200 MiB).
    sqlite3_exec(db, "PRAGMA cache_size = -262144", nullptr, nullptr, nullptr);

    std::mt19937 rng(42);
    fixtures::DataSet set;
    set.ttymap = {"BENCH 1"};
    set.resolutionFile = "RES:PARTS.RS";
    std::vector<std::vector<std::string>> rowsOf(2);
    for (int t = 0; t < 2; ++t) {
      Table& table = tables[t];
      const int n = table.records = kSizes[t];
      std::vector<int32_t> order(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i + 1;
      std::shuffle(order.begin(), order.end(), rng);
      table.recordOfKey = order;
      std::vector<std::string>& rows = rowsOf[static_cast<size_t>(t)];
      rows.resize(static_cast<size_t>(n));
      std::vector<std::pair<std::string, int32_t>> keys;
      keys.reserve(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i) {
        std::string row(kRecordLength, ' ');
        row[0] = 0;
        row[1] = 1;
        row.replace(2, kKeyLength, partKey(i));
        rows[static_cast<size_t>(table.recordOfKey[static_cast<size_t>(i)] - 1)] = row;
        keys.push_back({partKey(i), table.recordOfKey[static_cast<size_t>(i)]});
      }
      set.links.push_back(fixtures::LinksEntry(":1:" + name(n, 'L'), "RES:PARTS.RS"));
      set.links.push_back(fixtures::LinksEntry(":1:" + name(n, 'K'), "RES:PARTS.RS"));
      set.container.add(name(n, 'L'), 'L', kRecordLength, n,
                        fixtures::RecordFileImage(kRecordLength, rows, n));
      const std::string image = fixtures::IndexImage(kKeyLength, keys);
      set.container.add(name(n, 'K'), 'I', 0, static_cast<int32_t>(image.size() / 512 - 1), image);
      std::uniform_int_distribution<int> pick(0, n - 1);
      for (int i = 0; i < 4096; ++i) table.probes.push_back(pick(rng));
    }
    fixtures::WriteDataSet(set);
    platform::writeFileBytes(common::SettingsFilePath(),
                             "[Zennel]\r\nServer=DATASRV\r\nDirectory=1\r\n");
    StartEngine();
    for (Table& table : tables) {
      table.file = LogicalOpen(name(table.records, 'L'));
      table.index = LogicalOpen(name(table.records, 'K'));
      if (!table.file || !table.index)
        throw std::runtime_error("the engine did not open the fixture");
    }

    for (int t = 0; t < 2; ++t) {
      Table& table = tables[t];
      const std::string sqlName = "parts" + std::to_string(table.records);
      sqlite3_exec(db,
                   ("CREATE TABLE " + sqlName +
                    "(id INTEGER PRIMARY KEY, partkey BLOB NOT NULL, data BLOB NOT NULL);")
                       .c_str(),
                   nullptr, nullptr, nullptr);
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      sqlite3_stmt* insert = nullptr;
      sqlite3_prepare_v2(db, ("INSERT INTO " + sqlName + " VALUES(?, ?, ?)").c_str(), -1, &insert,
                         nullptr);
      for (int r = 1; r <= table.records; ++r) {
        const std::string& row = rowsOf[static_cast<size_t>(t)][static_cast<size_t>(r - 1)];
        sqlite3_bind_int(insert, 1, r);
        sqlite3_bind_blob(insert, 2, row.data() + 2, kKeyLength, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 3, row.data(), kRecordLength, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
      sqlite3_finalize(insert);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_exec(db, ("CREATE INDEX " + sqlName + "_key ON " + sqlName + "(partkey);").c_str(),
                   nullptr, nullptr, nullptr);
      sqlite3_prepare_v2(db, ("SELECT data FROM " + sqlName + " WHERE partkey = ?").c_str(), -1,
                         &table.find, nullptr);
      sqlite3_prepare_v2(db, ("SELECT partkey, data FROM " + sqlName + " ORDER BY partkey").c_str(),
                         -1, &table.walk, nullptr);
    }
    // Our block cache keeps pages once no write can leave the container's stamps as they are
    // (at once on file systems with fine stamps; after 2 s where they are coarse).
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  }
  ~World() {
    for (Table& table : tables) {
      sqlite3_finalize(table.find);
      sqlite3_finalize(table.walk);
    }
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

Table& tableOf(const benchmark::State& state) {
  return world().tables[state.range(0) == kSizes[0] ? 0 : 1];
}

void BM_KeyedFind(benchmark::State& state) {
  Table& t = tableOf(state);
  std::string buff, key, record;
  int32_t rec = 0;
  int16_t orb = 0;
  size_t i = 0;
  for (auto _ : state) {
    const int k = t.probes[i++ % t.probes.size()];
    key = partKey(k);
    KFind(t.index, buff, key, rec, orb);
    if (rec != t.recordOfKey[static_cast<size_t>(k)]) state.SkipWithError("wrong record");
    record = LreadFile(t.file, rec, orb);
    benchmark::DoNotOptimize(record.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void SqliteFinds(benchmark::State& state) {
  Table& t = tableOf(state);
  std::string key, record;
  size_t i = 0;
  for (auto _ : state) {
    key = partKey(t.probes[i++ % t.probes.size()]);
    sqlite3_bind_blob(t.find, 1, key.data(), kKeyLength, SQLITE_STATIC);
    if (sqlite3_step(t.find) != SQLITE_ROW) state.SkipWithError("no row");
    record.assign(static_cast<const char*>(sqlite3_column_blob(t.find, 0)),
                  static_cast<size_t>(sqlite3_column_bytes(t.find, 0)));
    sqlite3_reset(t.find);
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

void keyedWalk(benchmark::State& state, bool oneOperation) {
  Table& t = tableOf(state);
  std::string buff, key, record;
  int32_t rec = 0;
  int16_t orb = 0;
  for (auto _ : state) {
    std::optional<ReadScope> scope;
    if (oneOperation) scope.emplace();
    key.assign(kKeyLength, '\0');
    KFind(t.index, buff, key, rec, orb);
    int count = 0;
    for (rec = -rec; rec > 0; KNext(t.index, buff, key, rec, orb)) {
      record = LreadFile(t.file, rec, orb);
      benchmark::DoNotOptimize(record.data());
      ++count;
    }
    if (count != t.records) state.SkipWithError("walk missed keys");
  }
  state.SetItemsProcessed(state.iterations() * t.records);
}

// Each step its own operation.
void BM_KeyedWalk(benchmark::State& state) { keyedWalk(state, false); }
void BM_KeyedWalkAsOneOperation(benchmark::State& state) { keyedWalk(state, true); }

void SqliteWalks(benchmark::State& state) {
  Table& t = tableOf(state);
  std::string key, record;
  for (auto _ : state) {
    int count = 0;
    while (sqlite3_step(t.walk) == SQLITE_ROW) {
      key.assign(static_cast<const char*>(sqlite3_column_blob(t.walk, 0)),
                 static_cast<size_t>(sqlite3_column_bytes(t.walk, 0)));
      record.assign(static_cast<const char*>(sqlite3_column_blob(t.walk, 1)),
                    static_cast<size_t>(sqlite3_column_bytes(t.walk, 1)));
      benchmark::DoNotOptimize(record.data());
      ++count;
    }
    sqlite3_reset(t.walk);
    if (count != t.records) state.SkipWithError("walk missed rows");
  }
  state.SetItemsProcessed(state.iterations() * t.records);
}

// Each walk one statement.
void BM_SqliteWalk(benchmark::State& state) { SqliteWalks(state); }

void BM_SqliteWalkInOneTransaction(benchmark::State& state) {
  sqlite3_exec(world().db, "BEGIN", nullptr, nullptr, nullptr);
  SqliteWalks(state);
  sqlite3_exec(world().db, "COMMIT", nullptr, nullptr, nullptr);
}

BENCHMARK(BM_KeyedFind)->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK(BM_SqliteFind)->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK(BM_SqliteFindInOneTransaction)->Arg(kSizes[0])->Arg(kSizes[1]);
BENCHMARK(BM_KeyedWalk)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyedWalkAsOneOperation)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWalk)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWalkInOneTransaction)
    ->Arg(kSizes[0])
    ->Arg(kSizes[1])
    ->Unit(benchmark::kMillisecond);

// Keeps the mean time per iteration of each benchmark over its repetitions (run with
// --benchmark_repetitions=N, without --benchmark_report_aggregates_only, for a steadier ratio).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        auto& [sum, n] = perIteration[run.run_name.function_name + "/" + run.run_name.args];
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
  // Our own option first, then the benchmark library's.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--cache_mib=", 0) == 0) {
      char* end = nullptr;
      const long mib = std::strtol(arg.c_str() + 12, &end, 10);
      if (*end != '\0' || mib < 0 || mib > (1L << 20)) {
        std::fprintf(stderr, "recordengine_bench: --cache_mib wants a number of MiB\n");
        return 2;
      }
      SetBlockCacheLimitBytes(static_cast<size_t>(mib) << 20);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  // An option the benchmark library does not know ends the run before any work.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  world();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string small = std::to_string(kSizes[0]), big = std::to_string(kSizes[1]);
  auto ratio = [&](const std::string& ours, const std::string& anchor, const char* goal) {
    const double a = reporter.mean(ours), b = reporter.mean(anchor);
    if (a <= 0 || b <= 0) return;
    std::printf("ratio %-36s / %-40s %6.2f%s\n", ours.c_str(), anchor.c_str(), a / b, goal);
  };
  std::printf("block cache: %zu MiB\n", BlockCacheLimitBytes() >> 20);
  for (const std::string& n : {small, big}) {
    ratio("BM_KeyedFind/" + n, "BM_SqliteFind/" + n, "  (like for like)");
    ratio("BM_KeyedFind/" + n, "BM_SqliteFindInOneTransaction/" + n, "");
    ratio("BM_KeyedWalk/" + n, "BM_SqliteWalk/" + n, "  (step by step)");
    ratio("BM_KeyedWalkAsOneOperation/" + n, "BM_SqliteWalk/" + n, "  (like for like; goal 1.5)");
    ratio("BM_KeyedWalkAsOneOperation/" + n, "BM_SqliteWalkInOneTransaction/" + n, "");
  }
  // Growth: a find at 1,000,000 records against one at 100,000; a walk per key.
  auto growth = [&](const char* bench, double perBig, const char* goal) {
    const double a = reporter.mean(std::string(bench) + "/" + big),
                 b = reporter.mean(std::string(bench) + "/" + small);
    if (a <= 0 || b <= 0) return;
    std::printf("growth %-30s %s / %s %s %6.2f%s\n", bench, big.c_str(), small.c_str(),
                perBig > 1 ? "per key" : "       ", a / perBig / b, goal);
  };
  const double tenfold = static_cast<double>(kSizes[1]) / kSizes[0];
  growth("BM_KeyedFind", 1, "  (goal 1.5)");
  growth("BM_SqliteFind", 1, "");
  growth("BM_KeyedWalk", tenfold, "  (goal 1.3)");
  growth("BM_KeyedWalkAsOneOperation", tenfold, "  (goal 1.3)");
  growth("BM_SqliteWalk", tenfold, "");
  benchmark::Shutdown();
  return 0;
}
