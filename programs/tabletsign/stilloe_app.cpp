#include "programs/tabletsign/stilloe_app.h"

#include "programs/tabletsign/frm_topaz.h"

namespace stilloe {

int Run(std::string_view commandLine, std::unique_ptr<tablet::TabletControl> tablet,
        const std::function<void(FrmTopaz&)>& started) {
  FrmTopaz form(std::move(tablet));
  if (form.Form_Load(commandLine)) {
    if (started) started(form);
    form.exec();
  }
  form.Unload();
  return form.answered() ? 0 : 1;
}

}  // namespace stilloe
