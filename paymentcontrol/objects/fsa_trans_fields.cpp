/*
 * Holds the six health-care amounts of a payment and writes them into a request as text. The
 * amounts come from the control's current FSA object, found through the owner link, so the object
 * called supplies the link and not the values.
 */
#include "paymentcontrol/objects/fsa_trans_fields.h"

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {

HRESULT TFSATransFields::Clear() {
  FHealthCareAmount = FRxAmount = FClinicalAmount = FDentalAmount = FVisionAmount = FCopayAmount =
      0;
  return S_OK;
}

pugi::xml_node TFSATransFields::setFSATransFields(pugi::xml_node root,
                                                  std::string_view /*trans*/) const {
  // Throws when the control or its own FSA object cannot be reached; coming first, it leaves the
  // request unchanged in that case.
  ComPtr<TFSATransFields> f =
      SiblingOf<TFSATransFields>(lw, &ILinkwell::get_FSATransFields, "FSATransFields");
  pugi::xml_node e = FindOrAddChild(root, "FSATransFields");
  if (!e) throw ControlError("No request document to write the FSA fields into");
  const AttributeWriter set(e);  // each name once
  set("HealthCareAmount", AmountText(f->FHealthCareAmount));
  set("RxAmount", AmountText(f->FRxAmount));
  set("ClinicalAmount", AmountText(f->FClinicalAmount));
  set("DentalAmount", AmountText(f->FDentalAmount));
  set("VisionAmount", AmountText(f->FVisionAmount));
  set("CopayAmount", AmountText(f->FCopayAmount));
  return e;
}

const platform::com::DispatchTable<IFSATransFields>& FSATransFieldsDispatchTable() {
  using namespace platform::com;
  using I = IFSATransFields;
  // Built on the first call and shared afterwards; ids 201 to 206 each serve a reader and its
  // writer.
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, HealthCareAmount, 201),
      VLX_PROPERTY_ENTRIES(I, RxAmount, 202),
      VLX_PROPERTY_ENTRIES(I, ClinicalAmount, 203),
      VLX_PROPERTY_ENTRIES(I, DentalAmount, 204),
      VLX_PROPERTY_ENTRIES(I, VisionAmount, 205),
      VLX_PROPERTY_ENTRIES(I, CopayAmount, 206),
      method("Clear", 207, &I::Clear, {}),
  };
  return table;
}

}  // namespace paymentcontrol
