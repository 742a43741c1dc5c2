#pragma once
// The record engine's shared state: one instance per loaded library, used on the host's thread
// only. StartEngine fills the settings and system objects and creates the engine; the engine's
// construction creates the three tables; every engine routine reads this state when it runs.
#include <memory>
#include <string>

namespace recordengine {

class cBusinessBasic;
class cLinks;
class cOpenFiles;
class cLogicalFiles;

// Values of the workstation settings file (section "Zennel").
struct cDudInfo {
  std::string Server;
  std::string DataShare;
  std::string CatalogShare;  // "\\" + Server + "\" + the CatalogShare value + "\"
  std::string Directory;
  std::string TerminalID;
  int32_t CustomerNumber = 0;
};

// Share names and the workstation's identity.
struct cSystem {
  std::string mUNCDrive;   // the data server
  std::string mDirectory;  // the data-set folder under the link share
  std::string TerminalID;  // from ttymap: "0" when not named there, empty when unreachable
  std::string ComputerName;
  std::string IP;
  std::string xtermid;  // TerminalID of the settings file

  // The link root "\\" + server + "\KELLINK\" + directory (no trailing backslash).
  std::string KELLINK() const;
  // The catalog share "\\" + server + "\VOXHUB\".
  std::string VOXHUB() const;
  // The link share "\\" + server + "\KELLINK\", where LINKSFILE and ttymap lie.
  std::string LinkShare() const;
};

inline constexpr const char* kDefaultBase40Alphabet = " ,/.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct EngineModule {
  std::shared_ptr<cDudInfo> dudInfo = std::make_shared<cDudInfo>();
  std::shared_ptr<cSystem> system = std::make_shared<cSystem>();
  std::shared_ptr<cLinks> links;
  std::shared_ptr<cOpenFiles> openFiles;
  std::shared_ptr<cLogicalFiles> logicalFiles;
  // After the three above: members go in the reverse order, and the engine's destructor still
  // looks at them when the module goes at exit.
  std::shared_ptr<cBusinessBasic> engine;
  // Empty until an engine object is created.
  std::string alphabet;
  // The remote (data request broker) path: off, and nothing in this system turns it on.
  bool remoteSwitch = false;
};

EngineModule& Module();

// Releases the shared engine (the control's termination), which closes its files.
void ReleaseEngine();

// Back to the state of a freshly loaded library (tests).
void ResetModule();

}  // namespace recordengine
