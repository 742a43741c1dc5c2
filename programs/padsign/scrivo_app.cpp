/*
 * Runs one capture and takes the exit code from failed(), since Form_Load also returns false on a
 * cancel.
 */
#include "programs/padsign/scrivo_app.h"

#include "programs/padsign/frm_scrivo.h"

namespace scrivo {

int Run(std::string_view commandLine) {
  FrmScrivo form;
  form.Form_Load(commandLine);
  form.Form_Unload();
  return form.failed() ? kExitFailed : 0;
}

}  // namespace scrivo
