/*
 * Loads the form, runs it modally if its start succeeds, then unloads it and turns its state into
 * the exit code.
 */
#include "programs/tabletsign/stilloe_app.h"

#include "programs/tabletsign/frm_topaz.h"

namespace stilloe {

int Run(std::string_view commandLine, std::unique_ptr<tablet::TabletControl> tablet,
        const std::function<void(FrmTopaz&)>& started) {
  FrmTopaz form(std::move(tablet));
  const bool loaded = form.Form_Load(commandLine);
  if (loaded) {
    if (started) started(form);
    form.exec();
  }
  // Also needed after a refused start, so that old clipboard text is replaced. After a normal
  // close it does nothing more.
  form.Unload();
  // Tested first, so a lost signature outranks an undelivered answer.
  if (!loaded || form.saveFailed()) return kExitFailed;
  return form.answered() ? 0 : kExitNotAnswered;
}

}  // namespace stilloe
