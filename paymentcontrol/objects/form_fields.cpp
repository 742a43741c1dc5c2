/*
 * Holds the form's texts and result, writes them into a request and reads them back from a reply.
 * Writing takes the values from the control's current form object, reached through the owner link,
 * which need not be the object called; reading fills the object called. The text reader parses
 * first and then hands over to the document reader, so a parse failure leaves the fields alone.
 */
#include "paymentcontrol/objects/form_fields.h"

#include <limits>

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {

// A cleared Result is 0, while a reply without the element gives -1. The owner link is kept.
HRESULT TFormFields::Clear() {
  FTitle.clear();
  FMessage.clear();
  FButton1Text.clear();
  FButton2Text.clear();
  FButton3Text.clear();
  FButton4Text.clear();
  FResult = 0;
  return S_OK;
}

pugi::xml_node TFormFields::setFormFields(pugi::xml_node root, std::string_view /*trans*/) const {
  // Fetched before the element is looked up or added, so a dead link throws with the request still
  // untouched.
  ComPtr<TFormFields> f = SiblingOf<TFormFields>(lw, &ILinkwell::get_FormFields, "FormFields");
  pugi::xml_node e = FindOrAddChild(root, "FormFields");
  if (!e) throw ControlError("No request document to write the form fields into");
  const AttributeWriter set(e);  // each name once
  set("Title", f->FTitle);
  set("Message", f->FMessage);
  set("Button1Text", f->FButton1Text);
  set("Button2Text", f->FButton2Text);
  set("Button3Text", f->FButton3Text);
  set("Button4Text", f->FButton4Text);
  set("Result", std::to_string(f->FResult));
  return e;
}

ReadNotes TFormFields::Populate(std::string_view reply) {
  pugi::xml_document doc;
  LoadXml(doc, reply);
  return Populate(doc);
}

ReadNotes TFormFields::Populate(const pugi::xml_document& reply) {
  // With no such element, the reads below fall back to their defaults.
  pugi::xml_node e = FindNodeByName(reply.document_element(), "FormFields");
  ReadNotes notes;
  FTitle = GetAttributeDef(e, "Title", "");
  FMessage = GetAttributeDef(e, "Message", "");
  FButton1Text = GetAttributeDef(e, "Button1Text", "");
  FButton2Text = GetAttributeDef(e, "Button2Text", "");
  FButton3Text = GetAttributeDef(e, "Button3Text", "");
  FButton4Text = GetAttributeDef(e, "Button4Text", "");
  const std::string result = GetAttributeDef(e, "Result", "-1");
  // The lowest int32 marks a failed conversion. "abc" yields it and differs from the text
  // "-2147483648", so Result becomes -1 and a note is added; a reply that really says
  // "-2147483648" matches that text and keeps its value.
  constexpr int32_t kUnset = std::numeric_limits<int32_t>::min();
  FResult = TextToIntDef(result, kUnset);
  if (FResult == kUnset && result != std::to_string(kUnset)) {
    FResult = -1;
    notes.push_back("FormFields Result \"" + result + "\" is not a number");
  }
  return notes;
}

const platform::com::DispatchTable<IFormFields>& FormFieldsDispatchTable() {
  using namespace platform::com;
  using I = IFormFields;
  // Built once, on the first call. A property's reader and writer share one id.
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, Title, 201),       VLX_PROPERTY_ENTRIES(I, Message, 202),
      VLX_PROPERTY_ENTRIES(I, Button1Text, 203), VLX_PROPERTY_ENTRIES(I, Button2Text, 204),
      VLX_PROPERTY_ENTRIES(I, Button3Text, 205), VLX_PROPERTY_ENTRIES(I, Button4Text, 206),
      VLX_PROPERTY_ENTRIES(I, Result, 207),      method("Clear", 208, &I::Clear, {}),
  };
  return table;
}

}  // namespace paymentcontrol
