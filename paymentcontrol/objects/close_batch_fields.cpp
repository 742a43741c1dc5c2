/*
 * Turns the reply to a batch close into stored totals that the host reads back as properties. Text
 * goes through the XML parser first, and both ways in end in the overload that takes a parsed
 * document, which overwrites every total.
 */
#include "paymentcontrol/objects/close_batch_fields.h"

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {

// Leaves both messages empty, which differs from reading a reply without CreditResultMessage: that
// stores "0".
HRESULT TCloseBatchFields::Clear() {
  FDebitResultMessage.clear();
  FCreditResultMessage.clear();
  FGiftCount = FDebitCount = FCreditCount = 0;
  FGiftSettled = FGiftSubmitted = FDebitSettled = FDebitSubmitted = FCreditSettled =
      FCreditSubmitted = 0;
  return S_OK;
}

// The host's entry point, told apart from the internal Populate only by its small p; it drops the
// notes and reports errors through Guard.
HRESULT TCloseBatchFields::populate(const std::string& Params) {
  return Guard("Veltrix32.CloseBatchFields", ICloseBatchFields::iid, [&] { Populate(Params); });
}

ReadNotes TCloseBatchFields::Populate(std::string_view reply) {
  pugi::xml_document doc;
  // Parsing comes before the first assignment, so a malformed reply leaves the previous totals
  // whole.
  LoadXml(doc, reply);
  return Populate(doc);
}

ReadNotes TCloseBatchFields::Populate(const pugi::xml_document& reply) {
  // No Clear is needed first: a missing attribute stores its default, so nothing from an earlier
  // close survives.
  pugi::xml_node root = reply.document_element();
  FCreditCount = GetAttributeInt(root, "CreditCount", 0);
  FCreditResultMessage = GetAttributeDef(root, "CreditResultMessage", "0");
  FCreditSettled = GetAttributeFloat(root, "CreditSettled");
  FCreditSubmitted = GetAttributeFloat(root, "CreditSubmitted");
  FDebitCount = GetAttributeInt(root, "DebitCount", 0);
  FDebitResultMessage = GetAttributeDef(root, "DebitResultMessage", "");
  FDebitSettled = GetAttributeFloat(root, "DebitSettled");
  FDebitSubmitted = GetAttributeFloat(root, "DebitSubmitted");
  FGiftCount = GetAttributeInt(root, "GiftCount", 0);
  FGiftSettled = GetAttributeFloat(root, "GiftSettled");
  FGiftSubmitted = GetAttributeFloat(root, "GiftSubmitted");
  // Reading the totals yields no notes; the return type matches the text overload above.
  return {};
}

const platform::com::DispatchTable<ICloseBatchFields>& CloseBatchFieldsDispatchTable() {
  using namespace platform::com;
  using I = ICloseBatchFields;
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, GiftCount, 212),
      VLX_PROPERTY_ENTRIES(I, GiftSettled, 211),
      VLX_PROPERTY_ENTRIES(I, GiftSubmitted, 210),
      VLX_PROPERTY_ENTRIES(I, DebitCount, 209),
      VLX_PROPERTY_ENTRIES(I, DebitSettled, 208),
      VLX_PROPERTY_ENTRIES(I, DebitSubmitted, 207),
      VLX_PROPERTY_ENTRIES(I, DebitResultMessage, 206),
      VLX_PROPERTY_ENTRIES(I, CreditCount, 205),
      VLX_PROPERTY_ENTRIES(I, CreditSettled, 204),
      VLX_PROPERTY_ENTRIES(I, CreditSubmitted, 203),
      VLX_PROPERTY_ENTRIES(I, CreditResultMessage, 201),
      method("Clear", 202, &I::Clear, {}),
      method("populate", 213, static_cast<HRESULT (I::*)(const std::string&)>(&I::populate),
             {in("Params")}),
  };
  return table;
}

}  // namespace paymentcontrol
