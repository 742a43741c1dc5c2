/*
 * Holds a customer's data between the host, the request and the reply. The host fills the texts
 * through the properties, writeRequest copies them into the request document, and Populate
 * overwrites them from a reply, while setFields takes over only the scheduled-payments flag. The
 * texts are named separately in Clear, writeRequest and Populate, so a new one has to be added to
 * all three.
 */
#include "paymentcontrol/objects/customer_fields.h"

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {

HRESULT TCustomerFields::Clear() {
  // The list holds pointers because a list of the strings themselves would hold copies, and
  // clearing those would leave the members unchanged.
  for (std::string* s : {&FCustomerID, &FCompany, &FFirstName, &FLastName, &FAddress, &FAddress2,
                         &FCity, &FState, &FZip, &FCountry, &FPhone, &FEMail})
    s->clear();
  FScheduledPayments = false;
  return S_OK;
}

HRESULT TCustomerFields::get_ScheduledPayments(bool* Value) {
  if (!Value) return E_POINTER;
  *Value = FScheduledPayments;
  return S_OK;
}

// Changes only the held flag: writeRequest does not send it, and the next Populate or setFields
// replaces it.
HRESULT TCustomerFields::SetScheduledPayments(bool Value) {
  FScheduledPayments = Value;
  return S_OK;
}

pugi::xml_node TCustomerFields::writeRequest(pugi::xml_node root) const {
  pugi::xml_node e = FindOrAddChild(root, "CustomerFields");
  // pugixml ignores writes to an empty node without an error, so without this check the customer's
  // data would silently be absent from the request.
  if (!e) throw ControlError("No request document to write the customer fields into");
  const AttributeWriter set(e);  // each name once
  set("CustomerID", FCustomerID);
  set("Company", FCompany);
  set("FirstName", FFirstName);
  set("LastName", FLastName);
  set("Address", FAddress);
  set("Address2", FAddress2);
  set("City", FCity);
  set("State", FState);
  set("Country", FCountry);
  set("Phone", FPhone);
  set("Email", FEMail);
  set("Zip", FZip);
  return e;
}

ReadNotes TCustomerFields::Populate(std::string_view reply) {
  pugi::xml_document doc;
  // Parsing comes before any assignment, so a malformed reply throws while the previous values are
  // still whole.
  LoadXml(doc, reply);
  return Populate(doc);
}

ReadNotes TCustomerFields::Populate(const pugi::xml_document& reply) {
  // When the element is missing, e is an empty node and each read below gives its default. The old
  // customer's data is thus wiped, not mixed with the new reply.
  pugi::xml_node e = FindNodeByName(reply.document_element(), "CustomerFields");
  FCustomerID = GetAttributeDef(e, "CustomerID", "");
  FCompany = GetAttributeDef(e, "Company", "");
  FFirstName = GetAttributeDef(e, "FirstName", "");
  FLastName = GetAttributeDef(e, "LastName", "");
  FAddress = GetAttributeDef(e, "Address", "");
  FAddress2 = GetAttributeDef(e, "Address2", "");
  FCity = GetAttributeDef(e, "City", "");
  FState = GetAttributeDef(e, "State", "");
  FZip = GetAttributeDef(e, "Zip", "");
  FCountry = GetAttributeDef(e, "Country", "");
  FPhone = GetAttributeDef(e, "Phone", "");
  FEMail = GetAttributeDef(e, "Email", "");
  FScheduledPayments = GetAttributeBool(e, "ScheduledPayments", false);
  return {};
}

// Reads the flag from the node passed in, not from a CustomerFields element below it. A flag that
// was true becomes false when the reply lacks the attribute.
void TCustomerFields::setFields(pugi::xml_node elemResults) {
  FScheduledPayments = GetAttributeBool(elemResults, "ScheduledPayments", false);
}

const platform::com::DispatchTable<ICustomerFields>& CustomerFieldsDispatchTable() {
  using namespace platform::com;
  using I = ICustomerFields;
  // ScheduledPayments is listed as a read-only property, 214, with its setter as an ordinary
  // method, 215, so a host cannot assign to it as it does to the texts.
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, CustomerID, 201),
      VLX_PROPERTY_ENTRIES(I, FirstName, 202),
      VLX_PROPERTY_ENTRIES(I, LastName, 203),
      VLX_PROPERTY_ENTRIES(I, Company, 204),
      VLX_PROPERTY_ENTRIES(I, Address, 205),
      VLX_PROPERTY_ENTRIES(I, Address2, 206),
      VLX_PROPERTY_ENTRIES(I, City, 207),
      VLX_PROPERTY_ENTRIES(I, State, 208),
      VLX_PROPERTY_ENTRIES(I, Zip, 209),
      VLX_PROPERTY_ENTRIES(I, Country, 210),
      VLX_PROPERTY_ENTRIES(I, Phone, 211),
      VLX_PROPERTY_ENTRIES(I, EMail, 212),
      method("Clear", 213, &I::Clear, {}),
      propGet("ScheduledPayments", 214, &I::get_ScheduledPayments),
      method("SetScheduledPayments", 215, &I::SetScheduledPayments, {in("Value")}),
  };
  return table;
}

}  // namespace paymentcontrol
