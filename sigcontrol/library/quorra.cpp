// libQuorra.so: the signature-capture control UserControl1 over the signature tablet, and the
// adapter query class clsMACAddress, with the record engine they carry.
#include <memory>

#include "components/tablet/signature_tablet.h"
#include "platform/com/server.h"
#include "sigcontrol/user_control1.h"

namespace {
const bool kTabletChosen = [] {
  sigcontrol::SetTabletFactory([] { return std::make_unique<tablet::SignatureTablet>(); });
  return true;
}();
}  // namespace

KEL_COM_SERVER_EXPORTS(sigcontrol::QuorraServer())
