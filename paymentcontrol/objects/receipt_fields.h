#pragma once
// TReceiptFields: the store and receipt data that a reply carries in its
// Receipt element, for the host's own receipt. Each results object owns one.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IReceiptFields>& ReceiptFieldsDispatchTable();

class TReceiptFields final
    : public platform::com::ComObject<
          TReceiptFields,
          platform::com::DispatchImpl<IReceiptFields, &ReceiptFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{DA6855E5-39E0-4E2F-89DC-66B180869708}");
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  VLX_STORED_TEXT(LicenseName)
  VLX_STORED_TEXT(MerchantNumber)
  VLX_STORED_TEXT(StoreName)
  VLX_STORED_TEXT(StoreAddress1)
  VLX_STORED_TEXT(StoreAddress2)
  VLX_STORED_TEXT(CityStateZip)
  VLX_STORED_TEXT(StorePhone)
  VLX_STORED_TEXT(Footer1)
  VLX_STORED_TEXT(Footer2)
  VLX_STORED_TEXT(Footer3)
  VLX_STORED_VALUE(bool, UseTips)
  VLX_STORED_VALUE(bool, UseFees)
  VLX_STORED_VALUE(bool, UseLevel2)
  HRESULT Clear() override;
  // Param1: an XML element (IXmlElement); null reads every attribute as
  // missing; any other object fails with E_NOINTERFACE and changes nothing.
  HRESULT populate(IUnknown* Param1) override;

  // Reads every property again from `receipt` (a null node: all empty and
  // false).
  void Populate(pugi::xml_node receipt);

 private:
  std::string FLicenseName, FMerchantNumber, FStoreName, FStoreAddress1, FStoreAddress2,
      FCityStateZip, FStorePhone, FFooter1, FFooter2, FFooter3;
  bool FUseTips = false, FUseFees = false, FUseLevel2 = false;
};

}  // namespace paymentcontrol
