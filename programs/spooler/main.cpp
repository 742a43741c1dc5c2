// Tresk: the store's tray spooler.
#include <QApplication>

#include "common/settings.h"

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_usage.h"
#include "programs/spooler/tresk_app.h"

namespace {

const platform::ProgramUsage kUsage{.name = "Tresk",
                                    .arguments = "",
                                    .description =
                                        "  The store's tray spooler: every 2 seconds it takes a "
                                        "request out of the store's \"in\\\"\n"
                                        "  folder, hands it to the print program Melvane and files "
                                        "it in \"out\\\" or \"reject\\\". The\n"
                                        "  workstation is the prefix $KEL_PREFIX (default "
                                        "~/.local/share/brightmoor); its settings file\n"
                                        "  KelCatalog.ini names the store. Without a display, run "
                                        "it with QT_QPA_PLATFORM=offscreen.\n"};

}  // namespace

int main(int argc, char** argv) {
  // Comes before the prefix and display checks, so a command line answered here needs neither. The
  // test is whether a code is present, not its value, so a code of 0 ends the program too.
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  // Has to run before QApplication is built: Qt aborts the process when it can load no display
  // platform, and the caller would then not get this exit code.
  if (!platform::requireDisplay("Tresk")) return platform::kNoDisplayExitCode;
  platform::dropPlatformNotices();
  // Qt widgets can exist only alongside this object; as a local of main it outlives Run().
  QApplication app(argc, argv);
  // Without its settings file it has nothing to work on: it says so and ends.
  if (!common::FindSettingsFile(common::SettingsFilePath())) return 2;
  // The result of Run() becomes the exit status.
  return tresk::Run();
}
