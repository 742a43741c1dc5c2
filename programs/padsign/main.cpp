// Scrivo: the PIN-pad signature program.
#include <QApplication>

#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_usage.h"
#include "programs/padsign/scrivo_app.h"

namespace {

const platform::ProgramUsage kUsage{
    .name = "Scrivo",
    .arguments = "[INV<number> | REF<reference>]",
    .description =
        "  Captures a customer's signature on the PIN pad and writes it as a picture into the link "
        "folder\n"
        "  the workstation's settings file (KelCatalog.ini, in the prefix $KEL_PREFIX) names:\n"
        "  INV<number> for an invoice, REF<reference> for a shop receipt, the number up to 20 "
        "letters,\n"
        "  digits, \"-\" or \"_\" (INV_100234 is invoice 100234: the first three characters "
        "choose). Without\n"
        "  an argument it captures the test signature INVTEST123.\n"};

}  // namespace

int main(int argc, char** argv) {
  // A returned code means the command line has been dealt with, and the process ends with it
  // before anything else is set up.
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  // Has to come before commandLineTail() below, which gives Run its command.
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  // Checked before QApplication is built, because Qt aborts the process when it cannot connect to
  // a display; this way the caller gets a defined exit code.
  if (!platform::requireDisplay("Scrivo")) return platform::kNoDisplayExitCode;
  platform::dropPlatformNotices();
  QApplication app(argc, argv);
  return scrivo::Run(platform::commandLineTail());
}
