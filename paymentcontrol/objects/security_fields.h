#pragma once
// TSecurityFields: nine yes/no restrictions on the stored-customer features of
// the local payment server, sent as the SecurityFields child of every request's
// TransFields element. A Customer object creates it (the request carries the
// flags of the control's own Customer object).
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ISecurityFields>& SecurityFieldsDispatchTable();

class TSecurityFields final
    : public platform::com::ComObject<
          TSecurityFields,
          platform::com::DispatchImpl<ISecurityFields, &SecurityFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{142ADADB-94E0-4310-B1BE-B948AA4507AA}");
  TSecurityFields() = default;
  explicit TSecurityFields(OwnerLinkRef link) : FLinkwell(std::move(link)) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  VLX_STORED_VALUE(bool, PreventOneTimeTransaction)
  VLX_STORED_VALUE(bool, PreventAddAccount)
  VLX_STORED_VALUE(bool, PreventDeleteAccount)
  VLX_STORED_VALUE(bool, PreventChangeExpDate)
  VLX_STORED_VALUE(bool, PreventSetDefault)
  VLX_STORED_VALUE(bool, PreventChangeName)
  VLX_STORED_VALUE(bool, PreventTestAVS)
  VLX_STORED_VALUE(bool, PreventUseChecks)
  VLX_STORED_VALUE(bool, PreventSchedulePayments)
  HRESULT Clear() override;

  // Writes the SecurityFields element (found anywhere under `elemTrans`, or
  // added as its child) with the nine flags as "True"/"False", in their fixed
  // order; returns it.
  pugi::xml_node setFields(pugi::xml_node elemTrans) const;

 private:
  OwnerLinkRef FLinkwell;  // not used by any member
  bool FPreventOneTimeTransaction = false;
  bool FPreventAddAccount = false;
  bool FPreventDeleteAccount = false;
  bool FPreventChangeExpDate = false;
  bool FPreventSetDefault = false;
  bool FPreventChangeName = false;
  bool FPreventTestAVS = false;
  bool FPreventUseChecks = false;
  bool FPreventSchedulePayments = false;
};

}  // namespace paymentcontrol
