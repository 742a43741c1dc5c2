#include "paymentcontrol/objects/config_fields.h"

namespace paymentcontrol {

HRESULT TConfigFields::Clear() {
  FUserPath = "C:\\Tollbrook\\LWServer\\";
  return S_OK;
}

HRESULT TConfigFields::get_EncryptedSwipe(bool* Value) {
  if (!Value) return E_POINTER;
  *Value = FEncryptedSwipe;
  return S_OK;
}

const platform::com::DispatchTable<IConfigFields>& ConfigFieldsDispatchTable() {
  using namespace platform::com;
  using I = IConfigFields;
  static const DispatchTable<I> table{
      method("Clear", 207, &I::Clear, {}),
      propGet("EncryptedSwipe", 226, &I::get_EncryptedSwipe),
      VLX_PROPERTY_ENTRIES(I, UserPath, 227),
  };
  return table;
}

}  // namespace paymentcontrol
