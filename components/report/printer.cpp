/*
 * Keeps the printer's queue name, copy count and numbered settings; a name or count is checked
 * before it is stored, so a rejected one leaves the previous value.
 */
#include "components/report/printer.h"

#include "components/report/printing.h"
#include "platform/errors.h"

namespace report {

void Printer::setDeviceName(const std::string& name) {
  if (name.empty()) {
    deviceName_.clear();
    return;
  }
  std::string why;
  auto queue = findPrintQueue(name, &why);
  if (!queue) throw platform::Error(482, "Printer", "Printer error: " + why);
  // Stores the name as the lookup returned it, not as the caller spelled it.
  deviceName_ = *queue;
}

void Printer::setCopies(int copies) {
  if (copies < 0) throw platform::Error::runtime(380, "Printer");
  copies_ = copies;
}

int Printer::setting(int id) const {
  auto it = settings_.find(id);
  return it == settings_.end() ? 0 : it->second;
}

}  // namespace report
