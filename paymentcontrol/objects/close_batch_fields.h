#pragma once
// TCloseBatchFields: the totals of a batch close (credit, debit and gift
// counts, submitted and settled amounts, credit and debit messages), read from
// the attributes of the CloseBatch reply's document element.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ICloseBatchFields>& CloseBatchFieldsDispatchTable();

class TCloseBatchFields final
    : public platform::com::ComObject<
          TCloseBatchFields,
          platform::com::DispatchImpl<ICloseBatchFields, &CloseBatchFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{339D662A-607B-40AA-AEB8-44651614FB75}");
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  VLX_STORED_VALUE(int32_t, GiftCount)
  VLX_STORED_VALUE(double, GiftSettled)
  VLX_STORED_VALUE(double, GiftSubmitted)
  VLX_STORED_VALUE(int32_t, DebitCount)
  VLX_STORED_VALUE(double, DebitSettled)
  VLX_STORED_VALUE(double, DebitSubmitted)
  VLX_STORED_TEXT(DebitResultMessage)
  VLX_STORED_VALUE(int32_t, CreditCount)
  VLX_STORED_VALUE(double, CreditSettled)
  VLX_STORED_VALUE(double, CreditSubmitted)
  VLX_STORED_TEXT(CreditResultMessage)
  HRESULT Clear() override;
  HRESULT populate(const std::string& Params) override;

  // Reads the eleven totals from the reply's document element (counts: not an
  // integer gives 0; amounts: "." decimals, unreadable 0; CreditResultMessage
  // missing: "0"). Throws XmlFormatError for a reply that is not well-formed;
  // nothing changes then.
  ReadNotes Populate(std::string_view reply);
  // The same from a reply parsed already (LoadXml), which several objects read in turn.
  ReadNotes Populate(const pugi::xml_document& reply);

 private:
  int32_t FGiftCount = 0, FDebitCount = 0, FCreditCount = 0;
  double FGiftSettled = 0, FGiftSubmitted = 0, FDebitSettled = 0, FDebitSubmitted = 0,
         FCreditSettled = 0, FCreditSubmitted = 0;
  std::string FDebitResultMessage, FCreditResultMessage;
};

}  // namespace paymentcontrol
