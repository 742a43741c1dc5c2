#pragma once
// TFSATransFields: the health-care split of a card payment (total,
// prescription, clinical, dental, vision, co-pay), written as the
// FSATransFields element of every command request.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IFSATransFields>& FSATransFieldsDispatchTable();

class TFSATransFields final
    : public platform::com::ComObject<
          TFSATransFields,
          platform::com::DispatchImpl<IFSATransFields, &FSATransFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{7D898161-96AC-46CE-A3CE-808F0E51E325}");
  TFSATransFields() = default;
  explicit TFSATransFields(OwnerLinkRef link) : lw(std::move(link)) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  VLX_STORED_VALUE(double, HealthCareAmount)
  VLX_STORED_VALUE(double, RxAmount)
  VLX_STORED_VALUE(double, ClinicalAmount)
  VLX_STORED_VALUE(double, DentalAmount)
  VLX_STORED_VALUE(double, VisionAmount)
  VLX_STORED_VALUE(double, CopayAmount)
  HRESULT Clear() override;

  // Writes the FSATransFields element (found anywhere under `root`, or added as
  // its child) with the six amounts of the control's FSA object; `trans` is not
  // used. Returns the element.
  pugi::xml_node setFSATransFields(pugi::xml_node root, std::string_view trans) const;

 private:
  OwnerLinkRef lw;
  double FHealthCareAmount = 0, FRxAmount = 0, FClinicalAmount = 0, FDentalAmount = 0,
         FVisionAmount = 0, FCopayAmount = 0;
};

}  // namespace paymentcontrol
