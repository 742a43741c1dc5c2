#pragma once
// The command cycle of the control's operations over its proxy: build the request from the
// field objects, exchange it, read the reply into the result objects, and clear what the
// command carried, whatever happened.
#include <string>

#include "paymentcontrol/control/linkwell.h"

namespace paymentcontrol {

class ExchangeCommandCycle final : public CommandCycle {
 public:
  explicit ExchangeCommandCycle(TLinkwell& control) : control_(control) {}
  bool RunCommand(const std::string& operation) override;
  std::string Setup(const std::string& params) override;
  std::string SetDevices(const std::string& param1) override;
  std::string Version() override;

 private:
  ComPtr<IProxy> Proxy();
  TLinkwell& control_;
};

// The parts the library installs: this cycle and a TProxy per control.
LinkwellParts ExchangeLinkwellParts();

}  // namespace paymentcontrol
