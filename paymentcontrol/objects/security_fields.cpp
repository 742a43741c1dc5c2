#include "paymentcontrol/objects/security_fields.h"

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {

HRESULT TSecurityFields::Clear() {
  FPreventOneTimeTransaction = FPreventAddAccount = FPreventDeleteAccount = FPreventChangeExpDate =
      false;
  FPreventSetDefault = FPreventChangeName = FPreventTestAVS = FPreventUseChecks = false;
  FPreventSchedulePayments = false;
  return S_OK;
}

pugi::xml_node TSecurityFields::setFields(pugi::xml_node elemTrans) const {
  pugi::xml_node e = FindOrAddChild(elemTrans, "SecurityFields");
  if (!e) throw ControlError("No TransFields element to write the security fields under");
  SetAttribute(e, "PreventOneTimeTransaction", BoolText(FPreventOneTimeTransaction));
  SetAttribute(e, "PreventAddAccount", BoolText(FPreventAddAccount));
  SetAttribute(e, "PreventDeleteAccount", BoolText(FPreventDeleteAccount));
  SetAttribute(e, "PreventChangeExpDate", BoolText(FPreventChangeExpDate));
  SetAttribute(e, "PreventSetDefault", BoolText(FPreventSetDefault));
  SetAttribute(e, "PreventChangeName", BoolText(FPreventChangeName));
  SetAttribute(e, "PreventTestAVS", BoolText(FPreventTestAVS));
  SetAttribute(e, "PreventUseChecks", BoolText(FPreventUseChecks));
  SetAttribute(e, "PreventSchedulePayments", BoolText(FPreventSchedulePayments));
  return e;
}

const platform::com::DispatchTable<ISecurityFields>& SecurityFieldsDispatchTable() {
  using namespace platform::com;
  using I = ISecurityFields;
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, PreventOneTimeTransaction, 201),
      VLX_PROPERTY_ENTRIES(I, PreventAddAccount, 202),
      VLX_PROPERTY_ENTRIES(I, PreventDeleteAccount, 203),
      VLX_PROPERTY_ENTRIES(I, PreventChangeExpDate, 204),
      VLX_PROPERTY_ENTRIES(I, PreventSetDefault, 205),
      VLX_PROPERTY_ENTRIES(I, PreventChangeName, 206),
      VLX_PROPERTY_ENTRIES(I, PreventTestAVS, 207),
      VLX_PROPERTY_ENTRIES(I, PreventUseChecks, 208),
      method("Clear", 209, &I::Clear, {}),
      VLX_PROPERTY_ENTRIES(I, PreventSchedulePayments, 210),
  };
  return table;
}

}  // namespace paymentcontrol
