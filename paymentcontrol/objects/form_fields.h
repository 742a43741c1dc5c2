#pragma once
// TFormFields: a simple form for the local payment server (title, message, four
// button captions and an integer result), written into every command request as
// the FormFields element and read back from every reply.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IFormFields>& FormFieldsDispatchTable();

class TFormFields final
    : public platform::com::ComObject<
          TFormFields, platform::com::DispatchImpl<IFormFields, &FormFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{062082B3-0747-4AEE-97F3-E50F64FC340A}");
  TFormFields() = default;
  explicit TFormFields(OwnerLinkRef link) : lw(std::move(link)) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  VLX_STORED_TEXT(Title)
  VLX_STORED_TEXT(Message)
  VLX_STORED_TEXT(Button1Text)
  VLX_STORED_TEXT(Button2Text)
  VLX_STORED_TEXT(Button3Text)
  VLX_STORED_TEXT(Button4Text)
  VLX_STORED_VALUE(int32_t, Result)
  HRESULT Clear() override;

  // Writes the FormFields element (found anywhere under `root`, or added as its
  // child) from the control's form fields; `trans` is not used. Returns the
  // element.
  pugi::xml_node setFormFields(pugi::xml_node root, std::string_view trans) const;
  // Fills the seven values from the reply's first FormFields element (defaults:
  // empty texts, Result -1). A Result that is not an integer reads as -1 and is
  // noted. Throws XmlFormatError for a reply that is not well-formed; nothing
  // changes then.
  ReadNotes Populate(std::string_view reply);
  // The same from a reply parsed already (LoadXml), which several objects read in turn.
  ReadNotes Populate(const pugi::xml_document& reply);

 private:
  OwnerLinkRef lw;
  std::string FTitle, FMessage, FButton1Text, FButton2Text, FButton3Text, FButton4Text;
  int32_t FResult = 0;
};

}  // namespace paymentcontrol
