// Palvo: the e-mail colour selector.
#include <QApplication>

#include "common/settings.h"

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_usage.h"
#include "programs/colours/palvo_app.h"

namespace {

const platform::ProgramUsage kUsage{
    .name = "Palvo",
    .arguments = "",
    .description =
        "  The e-mail colour selector: a window that shows the invoice header in the colours the\n"
        "  workstation keeps and saves the colours chosen. The workstation is the prefix "
        "$KEL_PREFIX\n"
        "  (default ~/.local/share/brightmoor) with its settings file KelCatalog.ini.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  if (!platform::requireDisplay("Palvo")) return platform::kNoDisplayExitCode;
  platform::dropPlatformNotices();
  QApplication app(argc, argv);
  // Without its settings file it has nothing to work on: it says so and ends.
  if (!common::FindSettingsFile(common::SettingsFilePath())) return 2;
  return palvo::Run();
}
