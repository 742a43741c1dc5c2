#pragma once
// TCustomerFields: name, company, address and contact data of a stored
// customer, and whether it has scheduled payments. A Customer object owns it;
// the Customer commands send it as the CustomerFields element and every command
// reply refills it.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ICustomerFields>& CustomerFieldsDispatchTable();

class TCustomerFields final
    : public platform::com::ComObject<
          TCustomerFields,
          platform::com::DispatchImpl<ICustomerFields, &CustomerFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{80B9850C-8077-4641-80F9-A5F517EFF5B5}");
  TCustomerFields() = default;
  explicit TCustomerFields(OwnerLinkRef link) : FLinkwell(std::move(link)) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  VLX_STORED_TEXT(CustomerID)
  VLX_STORED_TEXT(FirstName)
  VLX_STORED_TEXT(LastName)
  VLX_STORED_TEXT(Company)
  VLX_STORED_TEXT(Address)
  VLX_STORED_TEXT(Address2)
  VLX_STORED_TEXT(City)
  VLX_STORED_TEXT(State)
  VLX_STORED_TEXT(Zip)
  VLX_STORED_TEXT(Country)
  VLX_STORED_TEXT(Phone)
  VLX_STORED_TEXT(EMail)
  HRESULT Clear() override;
  HRESULT get_ScheduledPayments(bool* Value) override;
  HRESULT SetScheduledPayments(bool Value) override;

  // Writes the CustomerFields element (found anywhere under `root`, or added as
  // its child) with the twelve texts in the request order ("Zip" last, the
  // e-mail as "Email"). Returns it.
  pugi::xml_node writeRequest(pugi::xml_node root) const;
  // Fills the twelve texts and ScheduledPayments from the reply's first
  // CustomerFields element (missing: empty, false). Throws XmlFormatError for a
  // reply that is not well-formed.
  ReadNotes Populate(std::string_view reply);
  // The same from a reply parsed already (LoadXml), which several objects read in turn.
  ReadNotes Populate(const pugi::xml_document& reply);
  // ScheduledPayments from the reply's document element; the texts stay.
  void setFields(pugi::xml_node elemResults);

 private:
  OwnerLinkRef FLinkwell;  // not used by any member
  std::string FCustomerID, FCompany, FFirstName, FLastName, FAddress, FAddress2, FCity, FState,
      FZip, FCountry, FPhone, FEMail;
  bool FScheduledPayments = false;
};

}  // namespace paymentcontrol
