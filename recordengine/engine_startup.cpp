/*
 * Brings the engine up from the workstation settings file. StartEngine fills the shared settings,
 * then constructs a cBusinessBasic, which reads those settings to find the link share, looks the
 * workstation up in ttymap and publishes the three tables. The settings must therefore be in the
 * module before the constructor runs. The destructor takes back only the tables its own engine
 * published.
 */
#include "recordengine/engine_startup.h"

#include "common/settings.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/workstation.h"
#include "recordengine/business_basic.h"
#include "recordengine/engine_error.h"
#include "recordengine/engine_module.h"
#include "recordengine/field_codec.h"
#include "recordengine/logical_files.h"
#include "recordengine/open_files.h"

namespace recordengine {

namespace {
constexpr size_t kTerminalMapLimit = 4 * 1024 * 1024;
}

void StartEngine() {
  EngineModule& m = Module();
  m.dudInfo = std::make_shared<cDudInfo>();
  m.system = std::make_shared<cSystem>();
  const std::string path = common::SettingsFilePath();
  // Without a settings file the settings are left blank and an engine from an earlier start stays
  // in place.
  if (!common::FindSettingsFile(path)) return;
  cDudInfo& dud = *m.dudInfo;
  dud.Server = common::ReadZennelValue(path, "Server");
  dud.DataShare = common::ReadZennelValue(path, "DataShare");
  dud.CatalogShare =
      "\\\\" + dud.Server + "\\" + common::ReadZennelValue(path, "CatalogShare") + "\\";
  dud.Directory = common::ReadZennelValue(path, "Directory");
  dud.TerminalID = common::ReadZennelValue(path, "TerminalID");
  m.system->mUNCDrive = dud.Server;
  m.system->mDirectory = dud.Directory;
  m.system->xtermid = dud.TerminalID;
  // The link root stands before the customer number is read, so a show that goes on after a
  // customer number that is no number still finds the link directory.
  std::string customer = common::ReadZennelValue(path, "CustomerNumber");
  if (!customer.empty()) dud.CustomerNumber = platform::CLng(customer);
  try {
    // Built in a local first, so a constructor that throws does not disturb the shared engine. The
    // assignment then drops the old engine, whose destructor leaves the new tables alone because
    // they are not its own.
    auto engine = std::make_shared<cBusinessBasic>();
    m.engine = std::move(engine);
  } catch (const platform::Error& e) {
    // Error 91 means ttymap could not be read, and then even an earlier engine is given up.
    if (e.number() == 91) m.engine.reset();
  } catch (const std::exception&) {
    // Any other failure leaves the shared engine as it was.
  }
}

// "a\r\nb\n" gives "a" and "b": the final line break adds no empty line, while blank lines in
// between are kept.
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    std::string_view line =
        bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return lines;
}

// The first matching line wins, by name in any letter case or by exact address. "WS01 12,13" gives
// "12" for ws01; with no match the terminal is "0".
std::string TerminalFromMap(const std::vector<std::string>& lines, std::string_view computerName,
                            std::string_view ip) {
  const std::string upperName = platform::toUpper(computerName);
  for (const auto& line : lines) {
    auto pieces = Split(line, " ");
    if (pieces.size() < 2) continue;
    if (platform::toUpper(pieces[0]) != upperName && pieces[0] != ip) continue;
    auto terminals = Split(pieces[1], ",");
    // Reached when the second item is nothing but commas, since Split drops empty items.
    if (terminals.empty()) raiseRuntime(9, "cBusinessBasic");
    return terminals.front();
  }
  return "0";
}

uint32_t ResolveHost(std::string_view name) { return platform::resolveHost(name); }

std::string DottedAddress(uint32_t address) {
  // The address lies in memory first octet first: packed big-endian, its last byte is the first
  // octet.
  std::string bytes(4, '\0');
  Pack("L", bytes, static_cast<int32_t>(address), 1);
  std::string out;
  for (int32_t i = 4; i >= 1; --i) {
    if (!out.empty()) out += ".";
    out += std::to_string(Unpack("B", bytes, i));
  }
  return out;
}

cBusinessBasic::cBusinessBasic() {
  EngineModule& m = Module();
  SetBase40Alphabet(kDefaultBase40Alphabet);
  cSystem& sys = *m.system;
  // Without the link share the engine still exists and the alphabet is set, but it makes no tables
  // and the terminal id stays empty.
  if (!platform::folderExists(sys.LinkShare())) return;
  // The qualified name is needed because the class's own Trun hides the free function.
  sys.ComputerName = recordengine::Trun(platform::computerName().substr(0, 79), 1);
  sys.IP = platform::localIPv4Address().value_or("255.255.255.255");
  sys.TerminalID = "0";
  const platform::ReadResult map =
      platform::readFile(sys.LinkShare() + "ttymap", {.maxBytes = kTerminalMapLimit});
  if (!map.ok()) raiseRuntime(91, "cBusinessBasic");
  sys.TerminalID = TerminalFromMap(SplitLines(map.bytes), sys.ComputerName, sys.IP);
  // All three tables are made before any is published, so a failure in one leaves the module's
  // present tables in place.
  auto links = std::make_shared<cLinks>();
  auto openFiles = std::make_shared<cOpenFiles>();
  auto logicalFiles = std::make_shared<cLogicalFiles>();
  links_ = links.get();
  openFiles_ = openFiles.get();
  logicalFiles_ = logicalFiles.get();
  m.links = std::move(links);
  m.openFiles = std::move(openFiles);
  m.logicalFiles = std::move(logicalFiles);
}

// An engine that returned early holds null identities, which match no existing table, so it
// releases nothing.
cBusinessBasic::~cBusinessBasic() {
  EngineModule& m = Module();
  if (m.openFiles && m.openFiles.get() == openFiles_) m.openFiles.reset();
  if (m.links && m.links.get() == links_) m.links.reset();
  if (m.logicalFiles && m.logicalFiles.get() == logicalFiles_) m.logicalFiles.reset();
}

}  // namespace recordengine
