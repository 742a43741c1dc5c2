#include "paymentcontrol/objects/communication_fields.h"

namespace paymentcontrol {

HRESULT TCommunicationFields::Clear() {
  FLWPort = 8000;
  return S_OK;
}

HRESULT TCommunicationFields::get_LWPort(int32_t* Value) {
  if (!Value) return E_POINTER;
  *Value = FLWPort < 500 ? 8000 : FLWPort;
  return S_OK;
}

HRESULT TCommunicationFields::put_LWPort(int32_t Value) {
  FLWPort = Value;
  return S_OK;
}

const platform::com::DispatchTable<ICommunicationFields>& CommunicationFieldsDispatchTable() {
  using namespace platform::com;
  using I = ICommunicationFields;
  static const DispatchTable<I> table{
      method("Clear", 207, &I::Clear, {}),
      VLX_PROPERTY_ENTRIES(I, LWPort, 224),
  };
  return table;
}

}  // namespace paymentcontrol
