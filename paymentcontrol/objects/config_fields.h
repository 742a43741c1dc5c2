#pragma once
// TConfigFields: the configuration of the payment control. This class holds the
// members that the request writers and the proxy read: EncryptedSwipe and
// UserPath, with Clear.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IConfigFields>& ConfigFieldsDispatchTable();

class TConfigFields final
    : public platform::com::ComObject<TConfigFields,
                                      platform::com::DispatchImpl<IConfigFields, &ConfigFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{6D8210D7-A0CC-47A2-B135-7D0DE22E72D6}");
  TConfigFields() = default;
  explicit TConfigFields(OwnerLinkRef link) : lw(std::move(link)) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  // UserPath back to its default; EncryptedSwipe keeps its value.
  HRESULT Clear() override;
  HRESULT get_EncryptedSwipe(bool* Value) override;
  VLX_STORED_TEXT(UserPath)

  bool EncryptedSwipe() const { return FEncryptedSwipe; }
  void SetEncryptedSwipe(bool value) { FEncryptedSwipe = value; }

 private:
  OwnerLinkRef lw;
  bool FEncryptedSwipe = false;
  std::string FUserPath;
};

}  // namespace paymentcontrol
