/*
 * Holds the receipt texts and flags and refills them as a whole from one XML element. Clear and
 * both forms of populate end in Populate, so emptying the object and reading a new element follow
 * the same path. The dispatch table publishes the same properties and methods by name and number.
 */
#include "paymentcontrol/objects/receipt_fields.h"

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {

HRESULT TReceiptFields::Clear() {
  Populate(pugi::xml_node());
  return S_OK;
}

// An object other than an IXmlElement is refused before Populate runs, so the earlier values
// survive that failure.
HRESULT TReceiptFields::populate(IUnknown* Param1) {
  if (!Param1) {
    Populate(pugi::xml_node());
    return S_OK;
  }
  ComPtr<IXmlElement> element;
  // The pointer is tested beside the HRESULT because Node() is called on it next.
  if (FAILED(Param1->QueryInterface(IXmlElement::iid, element.putVoid())) || !element)
    return platform::com::reportError(E_NOINTERFACE, "Veltrix32.ReceiptFields",
                                      "Interface not supported", IReceiptFields::iid);
  Populate(element->Node());
  return S_OK;
}

// The null node pugixml gives for a missing element has no attributes, so each default applies and
// no old value survives.
void TReceiptFields::Populate(pugi::xml_node e) {
  FStoreName = GetAttributeDef(e, "StoreName", "");
  FLicenseName = GetAttributeDef(e, "LicenseName", "");
  FMerchantNumber = GetAttributeDef(e, "MerchantNumber", "");
  // Property and attribute names differ here: StoreAddress="1 Main St" is read back as
  // StoreAddress1.
  FStoreAddress1 = GetAttributeDef(e, "StoreAddress", "");
  FStoreAddress2 = GetAttributeDef(e, "StoreAddress2", "");
  // CityStateZip is filled from the City attribute alone.
  FCityStateZip = GetAttributeDef(e, "City", "");
  FStorePhone = GetAttributeDef(e, "StorePhone", "");
  FFooter1 = GetAttributeDef(e, "Footer1", "");
  FFooter2 = GetAttributeDef(e, "Footer2", "");
  FFooter3 = GetAttributeDef(e, "Footer3", "");
  FUseTips = TextToBool(GetAttributeDef(e, "UseTips", ""));
  FUseFees = TextToBool(GetAttributeDef(e, "UseFees", ""));
  FUseLevel2 = TextToBool(GetAttributeDef(e, "UseLevel2", ""));
}

const platform::com::DispatchTable<IReceiptFields>& ReceiptFieldsDispatchTable() {
  using namespace platform::com;
  using I = IReceiptFields;
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, LicenseName, 201),
      VLX_PROPERTY_ENTRIES(I, MerchantNumber, 202),
      VLX_PROPERTY_ENTRIES(I, StoreName, 203),
      VLX_PROPERTY_ENTRIES(I, StoreAddress1, 204),
      VLX_PROPERTY_ENTRIES(I, StoreAddress2, 205),
      VLX_PROPERTY_ENTRIES(I, CityStateZip, 206),
      VLX_PROPERTY_ENTRIES(I, StorePhone, 207),
      VLX_PROPERTY_ENTRIES(I, Footer1, 208),
      VLX_PROPERTY_ENTRIES(I, Footer2, 209),
      VLX_PROPERTY_ENTRIES(I, Footer3, 210),
      VLX_PROPERTY_ENTRIES(I, UseTips, 211),
      VLX_PROPERTY_ENTRIES(I, UseFees, 212),
      VLX_PROPERTY_ENTRIES(I, UseLevel2, 213),
      method("Clear", 214, &I::Clear, {}),
      method("populate", 215, static_cast<HRESULT (I::*)(IUnknown*)>(&I::populate), {in("Param1")}),
  };
  return table;
}

}  // namespace paymentcontrol
