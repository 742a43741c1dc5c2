#pragma once
// The document pipeline end to end: several workstations (one prefix each, each running the real
// Tresk program offscreen) serve one store folder on a shared catalog share, handing requests to
// whatever print program is linked in as "C:\KEL\Melvane". The first workstation's
// "\\SRV\VOXHUB" is a folder; every other workstation's is a symbolic link to it, as two
// machines mount one share.
#include <chrono>
#include <sstream>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/known_folders.h"
#include "programs/spooler/tresk_process.h"
#include "testing/install_programs.h"
#include "testing/temp_prefix.h"

namespace tresk_test {

class PipelineHarness {
 public:
  struct Options {
    std::filesystem::path printProgram;
    int workstations = 2;
    // Variables for the spoolers (and so for the print program they start).
    std::map<std::string, std::string> env;
    // The settings' CatalogShare and the store folder the spoolers serve ("tresk" + number).
    std::string catalogShare = "VOXHUB";
    std::string storeNumber = "1";
  };

  explicit PipelineHarness(Options options) : options_(std::move(options)) {
    namespace fs = std::filesystem;
    for (int i = 0; i < options_.workstations; ++i) {
      prefixes_.push_back(std::make_unique<testing_support::TempPrefix>());
      const fs::path root = prefixes_.back()->root();
      fs::path temp = onDriveC(root, platform::tempFolder());
      fs::create_directories(temp);
      fs::permissions(temp, fs::perms::owner_all, fs::perm_options::replace);
      std::ofstream(temp / "KelCatalog.ini")
          << "[Zennel]\r\nServer=SRV\r\nDirectory=KEL1\r\nCatalogShare=" << options_.catalogShare
          << "\r\n";
      testing_support::linkIntoKel(root, "Melvane", options_.printProgram);
    }
    addShare(options_.catalogShare);
    for (const char* sub : {"in", "temp", "out", "reject"}) fs::create_directories(store(sub));
  }

  // A share of the server that every workstation sees: a folder in the first prefix, a link to
  // it in the others (a real print program also needs "KELLINK"). Returns its host folder.
  std::filesystem::path addShare(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = prefixes_.front()->root() / "unc" / "SRV" / name;
    fs::create_directories(folder);
    for (size_t i = 1; i < prefixes_.size(); ++i) {
      fs::create_directories(prefixes_[i]->root() / "unc" / "SRV");
      fs::create_directory_symlink(folder, prefixes_[i]->root() / "unc" / "SRV" / name);
    }
    return folder;
  }
  ~PipelineHarness() { stopSpoolers(); }

  // The host folder of the shared share and of one store sub-folder.
  std::filesystem::path share() const {
    return prefixes_.front()->root() / "unc" / "SRV" / options_.catalogShare;
  }
  std::filesystem::path store(const std::string& sub) const {
    return share() / ("tresk" + options_.storeNumber) / sub;
  }
  TreskProcess& spooler(size_t i) { return *spoolers_.at(i); }
  // The host path of the spooler's own log file on a workstation.
  std::filesystem::path spoolerLog(int i) const {
    return onDriveC(prefixes_[i]->root(), platform::tempFolder()) / "Tresk.log";
  }
  std::filesystem::path prefixRoot(int i) const { return prefixes_[i]->root(); }
  // Variables for the spoolers started next.
  std::map<std::string, std::string>& env() { return options_.env; }

  // Starts one Tresk per workstation and waits until each has taken its single-instance lock.
  bool startSpoolers(std::chrono::seconds limit = std::chrono::seconds(60)) {
    for (size_t i = 0; i < prefixes_.size(); ++i)
      if (!startSpooler(i, limit)) return false;
    return true;
  }
  // Starts the spooler of one workstation (spooler(n) is then the n-th started).
  bool startSpooler(size_t workstation, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto& p = prefixes_.at(workstation);
    spoolers_.push_back(std::make_unique<TreskProcess>(p->root(), options_.env));
    auto until = std::chrono::steady_clock::now() + limit;
    while (!holdsInstanceLock(onDriveC(p->root(), platform::tempFolder()))) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }
  void stopSpoolers() {
    for (auto& s : spoolers_) s->stop();
    spoolers_.clear();
  }
  bool spoolersRunning() {
    for (auto& s : spoolers_)
      if (!s->running()) return false;
    return true;
  }

  // Puts a request into "in\" whole: written under a hidden name, then renamed.
  void drop(const std::string& name, const std::string& body) {
    const auto hidden = store("in") / (".drop-" + std::to_string(dropped_++));
    std::ofstream(hidden, std::ios::binary) << body;
    std::filesystem::rename(hidden, store("in") / name);
  }

  // The store sub-folders that hold the file: "out", "reject", "in+temp", "" for none.
  std::string placeOf(const std::string& name) const {
    std::string places;
    for (const char* sub : {"in", "temp", "out", "reject"})
      if (std::filesystem::exists(store(sub) / name))
        places += (places.empty() ? "" : "+") + std::string(sub);
    return places;
  }

  // Waits until none of the requests is left in "in\" or "temp\".
  bool waitUntilServed(const std::vector<std::string>& requests, std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      bool open = false;
      for (const auto& r : requests) {
        if (std::filesystem::exists(store("in") / r) ||
            std::filesystem::exists(store("temp") / r)) {
          open = true;
          break;
        }
      }
      if (!open) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  // The host path of a "C:\..." Windows path inside a prefix.
  static std::filesystem::path onDriveC(const std::filesystem::path& root, std::string winPath) {
    std::filesystem::path p = root / "drives" / "c";
    size_t from = 3;  // after "C:\"
    while (from < winPath.size()) {
      size_t to = winPath.find('\\', from);
      if (to == std::string::npos) to = winPath.size();
      if (to > from) p /= winPath.substr(from, to - from);
      from = to + 1;
    }
    return p;
  }

  // The running program holds a lock on a hidden "*.instance" file in its temporary folder;
  // the kernel's lock table shows it without the test touching the lock.
  static bool holdsInstanceLock(const std::filesystem::path& tempFolder) {
    std::vector<std::string> inodes;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(tempFolder, ec)) {
      const std::string name = e.path().filename().string();
      struct stat st;
      if (name.size() > 9 && name.front() == '.' && name.ends_with(".instance") &&
          ::stat(e.path().c_str(), &st) == 0)
        inodes.push_back(":" + std::to_string(st.st_ino));
    }
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
      if (line.find("FLOCK") == std::string::npos) continue;
      std::istringstream words(line);
      std::string word, device;
      for (int i = 0; i < 6 && words >> word; ++i) device = word;  // the sixth word: maj:min:inode
      for (const auto& ino : inodes)
        if (device.ends_with(ino)) return true;
    }
    return false;
  }

  Options options_;
  std::vector<std::unique_ptr<testing_support::TempPrefix>> prefixes_;
  std::vector<std::unique_ptr<TreskProcess>> spoolers_;
  int dropped_ = 0;
};

}  // namespace tresk_test
