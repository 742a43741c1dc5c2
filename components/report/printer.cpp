#include "components/report/printer.h"

#include "components/report/printing.h"
#include "platform/errors.h"

namespace report {

void Printer::setDeviceName(const std::string& name) {
  if (name.empty()) {
    deviceName_.clear();
    return;
  }
  auto queue = findPrintQueue(name);
  if (!queue)
    throw platform::Error(482, "Printer",
                          "Printer error: there is no printer named \"" + name + "\"");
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
