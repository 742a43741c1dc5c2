/*
 * Holds nine independent yes/no flags and turns them into the attributes of one XML element. Hosts
 * set the flags through the properties in the dispatch table. When a request is built,
 * TTransFields::setTransFields calls setFields on the Customer object's instance, which writes the
 * current values, false ones included.
 */
#include "paymentcontrol/objects/security_fields.h"

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {

// Brings the flags back to the state of a newly built object; a flag added to the class needs
// resetting here too.
HRESULT TSecurityFields::Clear() {
  FPreventOneTimeTransaction = FPreventAddAccount = FPreventDeleteAccount = FPreventChangeExpDate =
      false;
  FPreventSetDefault = FPreventChangeName = FPreventTestAVS = FPreventUseChecks = false;
  FPreventSchedulePayments = false;
  return S_OK;
}

pugi::xml_node TSecurityFields::setFields(pugi::xml_node elemTrans) const {
  pugi::xml_node e = FindOrAddChild(elemTrans, "SecurityFields");
  // pugixml ignores writes to a null node, so without this test the flags could go missing from
  // the request with no error.
  if (!e) throw ControlError("No TransFields element to write the security fields under");
  const AttributeWriter set(e);  // each name once
  set("PreventOneTimeTransaction", BoolText(FPreventOneTimeTransaction));
  set("PreventAddAccount", BoolText(FPreventAddAccount));
  set("PreventDeleteAccount", BoolText(FPreventDeleteAccount));
  set("PreventChangeExpDate", BoolText(FPreventChangeExpDate));
  set("PreventSetDefault", BoolText(FPreventSetDefault));
  set("PreventChangeName", BoolText(FPreventChangeName));
  set("PreventTestAVS", BoolText(FPreventTestAVS));
  set("PreventUseChecks", BoolText(FPreventUseChecks));
  set("PreventSchedulePayments", BoolText(FPreventSchedulePayments));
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
