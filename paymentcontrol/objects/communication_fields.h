#pragma once
// TCommunicationFields: the connection settings of the payment control. This
// class holds the member that the proxy reads, the local server's base port
// LWPort, with Clear.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ICommunicationFields>& CommunicationFieldsDispatchTable();

class TCommunicationFields final
    : public platform::com::ComObject<
          TCommunicationFields, platform::com::DispatchImpl<ICommunicationFields, &CommunicationFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{EA567DF2-BF36-48E9-A3B4-BA4D123BA10E}");
  TCommunicationFields() = default;
  explicit TCommunicationFields(OwnerLinkRef link) : lw(std::move(link)) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  HRESULT Clear() override;
  // A stored value below 500 reads as 8000.
  HRESULT get_LWPort(int32_t* Value) override;
  HRESULT put_LWPort(int32_t Value) override;

 private:
  OwnerLinkRef lw;
  int32_t FLWPort = 0;
};

}  // namespace paymentcontrol
