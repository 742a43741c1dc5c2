// Stilloe with the scripted tablet, for tests that need the program as its own process. The
// script comes from $KEL_TABLET_SCRIPT, steps separated by ";": "sign N", "touch A", "ok",
// "retry", "decline", "close". The steps run once the form is shown.
#include <QApplication>
#include <QTimer>
#include <sstream>

#include "platform/process.h"
#include "programs/tabletsign/frm_topaz.h"
#include "programs/tabletsign/stilloe_app.h"
#include "sim/tablet/scripted_tablet.h"

int main(int argc, char** argv) {
  platform::setCommandLine(argc, argv);
  QApplication app(argc, argv);
  auto tablet = std::make_unique<sim::ScriptedTablet>();
  sim::ScriptedTablet* pad = tablet.get();
  const char* env = std::getenv("KEL_TABLET_SCRIPT");
  const std::string script = env ? env : "";
  return stilloe::Run(platform::commandLineTail(), std::move(tablet), [&](stilloe::FrmTopaz& form) {
    QTimer::singleShot(0, &form, [&form, pad, script] {
      std::istringstream steps(script);
      std::string step;
      while (std::getline(steps, step, ';')) {
        std::istringstream words(step);
        std::string verb;
        int n = 0;
        words >> verb >> n;
        if (verb == "sign")
          pad->sign(n);
        else if (verb == "touch")
          pad->touch(n);
        else if (verb == "ok")
          form.OkayClick();
        else if (verb == "retry")
          form.btnClear_Click();
        else if (verb == "decline")
          form.btnCancel_Click();
        else if (verb == "close")
          form.close();
        if (form.unloaded()) return;
      }
    });
  });
}
