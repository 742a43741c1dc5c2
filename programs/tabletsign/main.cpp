// Stilloe: the tablet signature program.
#include <QApplication>

#include "components/tablet/signature_tablet.h"
#include "platform/display.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/program_usage.h"
#include "programs/tabletsign/stilloe_app.h"

namespace {

const platform::ProgramUsage kUsage{
    .name = "Stilloe",
    .arguments = "[INV<number> | REF<reference>]",
    .description =
        "  Captures a customer's signature on the signature tablet and writes it as a picture into "
        "the link folder\n"
        "  the workstation's settings file (KelCatalog.ini, in the prefix $KEL_PREFIX) names:\n"
        "  INV<number> for an invoice, REF<reference> for a shop receipt, the number up to 20 "
        "letters,\n"
        "  digits, \"-\" or \"_\" (INV_100234 is invoice 100234: the first three characters "
        "choose). Without\n"
        "  an argument it captures the test signature INVTEST123. The answer is left on the "
        "clipboard.\n"};

}  // namespace

int main(int argc, char** argv) {
  // A command line answered here ends the program before a prefix or a display is needed.
  if (auto code = platform::answerCommandLine(kUsage, argc, argv)) return *code;
  // Stored before QApplication exists, because its constructor removes the options Qt knows from
  // argc and argv. `commandLineTail` below supplies the text for the form.
  platform::setCommandLine(argc, argv);
  if (!platform::requirePrefix()) return 2;  // a KEL_PREFIX that names no folder
  // Has to come before QApplication, which aborts the process when it cannot reach a display; this
  // way the caller gets a defined exit code.
  if (!platform::requireDisplay("Stilloe")) return platform::kNoDisplayExitCode;
  platform::dropPlatformNotices();
  QApplication app(argc, argv);
  // The tablet passes into the form's ownership, and the result of `Run` becomes the process's
  // exit code.
  return stilloe::Run(platform::commandLineTail(), std::make_unique<tablet::SignatureTablet>());
}
