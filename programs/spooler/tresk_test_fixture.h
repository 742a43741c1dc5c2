#pragma once
// A workstation for the spooler tests: a temporary prefix with the settings file (Server SRV,
// Directory KEL1, CatalogShare VOXHUB), the store folder "\\SRV\VOXHUB\tresk1\" with its four
// sub-folders, and the fake print program linked in as "C:\KEL\Melvane" and logging its runs.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/known_folders.h"
#include "testing/install_programs.h"
#include "testing/recording_ui.h"
#include "testing/temp_prefix.h"

namespace tresk_test {

inline constexpr char kStore[] = "\\\\SRV\\VOXHUB\\tresk1\\";

// One line of the fake print program's log.
struct PrintRun {
  std::string prefix;
  int argumentCount = 0;
  std::string argument;
  std::string plan;
};

inline std::vector<PrintRun> readPrintLog(const std::filesystem::path& log) {
  std::vector<PrintRun> runs;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    PrintRun r;
    size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    if (c == std::string::npos) continue;
    r.prefix = line.substr(0, a);
    r.argumentCount = std::atoi(line.substr(a + 1, b - a - 1).c_str());
    r.argument = line.substr(b + 1, c - b - 1);
    r.plan = line.substr(c + 1);
    runs.push_back(r);
  }
  return runs;
}

class Workstation : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix.writeFile(platform::tempFolder() + "KelCatalog.ini",
                     "[Zennel]\r\nServer=SRV\r\nDirectory=KEL1\r\nCatalogShare=VOXHUB\r\n");
    for (const char* sub : {"in", "temp", "out", "reject"})
      std::filesystem::create_directories(prefix.host(std::string(kStore) + sub));
    testing_support::linkIntoKel(prefix.root(), "Melvane", KEL_FAKE_PRINT);
    setenv("KEL_FAKE_PRINT_LOG", log().c_str(), 1);
    setPrintMode("ok");
  }
  void TearDown() override {
    unsetenv("KEL_FAKE_PRINT_LOG");
    unsetenv("KEL_FAKE_PRINT_MODE");
  }

  void setPrintMode(const char* mode) { setenv("KEL_FAKE_PRINT_MODE", mode, 1); }
  std::filesystem::path log() const { return prefix.root() / "print.log"; }
  std::vector<PrintRun> runs() const { return readPrintLog(log()); }

  // Windows path of a file in a store sub-folder ("in", "temp", "out", "reject").
  static std::string at(const char* sub, const std::string& name) {
    return std::string(kStore) + sub + "\\" + name;
  }
  void drop(const std::string& name, const std::string& body = "request\r\n") {
    prefix.writeFile(at("in", name), body);
  }
  bool has(const char* sub, const std::string& name) const {
    return platform::fileExists(at(sub, name));
  }
  // The folders a request is in.
  std::string whereIs(const std::string& name) const {
    std::string places;
    for (const char* sub : {"in", "temp", "out", "reject"})
      if (has(sub, name)) places += std::string(places.empty() ? "" : "+") + sub;
    return places.empty() ? "nowhere" : places;
  }

  testing_support::TempPrefix prefix;
  testing_support::RecordingUi ui;
};

}  // namespace tresk_test
