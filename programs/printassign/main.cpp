// Dorrin: the printer assignment editor.
#include <QApplication>

#include "common/settings.h"

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_usage.h"
#include "programs/printassign/dorrin_app.h"

namespace {

const platform::ProgramUsage kUsage{
    .name = "Dorrin",
    .arguments = "",
    .description =
        "  The printer assignment editor: a window that offers the print queues of the scheduler\n"
        "  CUPS_SERVER names and writes KELPRINTERS into the link folder the workstation's "
        "settings file\n"
        "  (KelCatalog.ini, in the prefix $KEL_PREFIX) names, when it closes.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!platform::requireDisplay("Dorrin")) return platform::kNoDisplayExitCode;
  platform::dropPlatformNotices();
  QApplication app(argc, argv);
  // Without its settings file it has nothing to work on: it says so and ends.
  if (!common::FindSettingsFile(common::SettingsFilePath())) return 2;
  return dorrin::Run();
}
