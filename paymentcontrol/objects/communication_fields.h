#pragma once
// TCommunicationFields: the connection settings of the payment control: the
// local server's base port, who the server is and how it logs in when it
// talks to the gateway, the logins for several locations, and where the gift
// card servers are. Most writers also pass the value on to the proxy's setup
// document (setField), so the next request carries it; SetParams fills the
// object from the setup document without doing so.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<ICommunicationFields>& CommunicationFieldsDispatchTable();

class TCommunicationFields final
    : public platform::com::ComObject<
          TCommunicationFields,
          platform::com::DispatchImpl<ICommunicationFields, &CommunicationFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{EA567DF2-BF36-48E9-A3B4-BA4D123BA10E}");
  TCommunicationFields() = default;
  explicit TCommunicationFields(OwnerLinkRef link) : lw(std::move(link)) {}
  ~TCommunicationFields() override;
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  HRESULT get_ServerID(std::string* Value) override;
  HRESULT put_ServerID(const std::string& Value) override;
  HRESULT get_MachineNameIP(std::string* Value) override;
  HRESULT put_MachineNameIP(const std::string& Value) override;
  HRESULT get_Port(int32_t* Value) override;
  HRESULT put_Port(int32_t Value) override;
  HRESULT get_TimeToWait(int32_t* Value) override;
  HRESULT put_TimeToWait(int32_t Value) override;
  // MachineNameIP "localhost", Port 9010, ServerID empty, TimeToWait 90000, both
  // fail-over flags false; nothing else changes and nothing is pushed.
  HRESULT Clear() override;
  HRESULT get_UserName(std::string* Value) override;
  HRESULT put_UserName(const std::string& Value) override;
  HRESULT get_UserPassword(std::string* Value) override;
  // Pushed under the field name "Password".
  HRESULT put_UserPassword(const std::string& Value) override;
  VLX_STORED_TEXT(GiftServer)
  HRESULT get_GiftServerPassword(std::string* Value) override;
  HRESULT put_GiftServerPassword(const std::string& Value) override;
  // In test mode the stored address (the test gift host when none is stored);
  // otherwise always the production primary gift host, which the writer also
  // stores in place of the given value.
  HRESULT get_GiftPrimaryURL(std::string* Value) override;
  HRESULT put_GiftPrimaryURL(const std::string& Value) override;
  VLX_STORED_TEXT(GiftSecondaryURL)
  VLX_STORED_VALUE(bool, InTestMode)
  HRESULT get_IsMultiLocation(bool* Value) override;
  HRESULT put_IsMultiLocation(bool Value) override;
  VLX_STORED_TEXT(MultiLocationUserName)
  HRESULT get_MultiLocationPassword(std::string* Value) override;
  HRESULT put_MultiLocationPassword(const std::string& Value) override;
  // Reads the Params element's attributes in a fixed order. A value that does
  // not convert stops the reading there: what was read before it keeps its new
  // value, the rest its old one, and the call fails saying which attribute.
  // InTestMode is the attribute and the control's ConfigFields.isGateway.
  HRESULT SetParams(IUnknown* setupDoc) override;
  VLX_STORED_VALUE(bool, inFailover)
  VLX_STORED_VALUE(bool, inGiftFailover)
  // The gift server to use now: in test mode the stored secondary (in gift
  // fail-over) or primary address; otherwise the production secondary or
  // primary host.
  HRESULT getGiftUrl(std::string* Result) override;
  VLX_STORED_VALUE(int32_t, EmvPort)
  // A stored value below 500 reads as 8000.
  HRESULT get_LWPort(int32_t* Value) override;
  HRESULT put_LWPort(int32_t Value) override;

 private:
  HRESULT Push(const char* field, const platform::com::Variant& value);

  std::string FMachineNameIP;
  int32_t FPort = 0;
  std::string FServerID;
  int32_t FTimeToWait = 0;
  std::string FUserName;
  std::string FUserPassword;
  std::string FGiftPrimaryURL;
  std::string FGiftSecondaryURL;
  std::string FGiftServer;
  std::string FGiftServerPassword;
  bool FInTestMode = false;
  bool FIsMultiLocation = false;
  std::string FMultiLocationUserName;
  std::string FMultiLocationPassword;
  bool FinFailover = false;
  bool FinGiftFailover = false;
  int32_t FEmvPort = 0;
  int32_t FLWPort = 0;
  OwnerLinkRef lw;
};

}  // namespace paymentcontrol
