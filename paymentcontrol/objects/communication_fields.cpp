/*
 * Holds the connection settings and keeps the proxy's setup document in step with them. Writers
 * that push store the value first and then hand it to PushField under the document's field name,
 * while SetParams goes the other way and fills the members without pushing. The gift server
 * addresses depend on test mode, which SetParams grants only after asking the control's
 * configuration object. Passwords are replaced through one helper that wipes the old text, and the
 * destructor wipes what is left.
 */
#include "paymentcontrol/objects/communication_fields.h"

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/objects/proxy_calls.h"
#include "paymentcontrol/objects/setup_params.h"

namespace paymentcontrol {
namespace {

constexpr const char* kCommunicationFieldsProgId = "Veltrix32.CommunicationFields";

// Replaces a secret, overwriting the old one first.
void StoreSecret(std::string& field, const std::string& value) {
  // Without this check, passing the field itself as the value would wipe the text before it could
  // be copied.
  if (&field == &value) return;
  WipeText(field);
  field = value;
}

}  // namespace

// Wipes the three passwords before their strings release the memory that holds them.
TCommunicationFields::~TCommunicationFields() {
  WipeText(FUserPassword);
  WipeText(FGiftServerPassword);
  WipeText(FMultiLocationPassword);
}

// Runs the push under Guard, so an exception from it comes back as a failed result instead of
// leaving the COM call.
HRESULT TCommunicationFields::Push(const char* field, const platform::com::Variant& value) {
  return Guard(kCommunicationFieldsProgId, ICommunicationFields::iid,
               [&] { PushField(lw, field, value); });
}

HRESULT TCommunicationFields::get_ServerID(std::string* Value) { return SetOut(Value, FServerID); }
HRESULT TCommunicationFields::put_ServerID(const std::string& Value) {
  // Stored before the push, here and in the other pushing writers: if the push fails, the call
  // reports it but the object already holds the new value.
  FServerID = Value;
  return Push("ServerID", Value);
}
HRESULT TCommunicationFields::get_MachineNameIP(std::string* Value) {
  return SetOut(Value, FMachineNameIP);
}
HRESULT TCommunicationFields::put_MachineNameIP(const std::string& Value) {
  FMachineNameIP = Value;
  return Push("MachineNameIP", Value);
}
HRESULT TCommunicationFields::get_Port(int32_t* Value) { return SetOut(Value, FPort); }
HRESULT TCommunicationFields::put_Port(int32_t Value) {
  FPort = Value;
  return Push("Port", Value);
}
HRESULT TCommunicationFields::get_TimeToWait(int32_t* Value) { return SetOut(Value, FTimeToWait); }
HRESULT TCommunicationFields::put_TimeToWait(int32_t Value) {
  FTimeToWait = Value;
  return Push("TimeToWait", Value);
}

// The constructors do not call this, so Port and TimeToWait read 0 until Clear, SetParams or a
// writer sets them. The host name also differs by route: "localhost" here, but empty when the
// setup document has none.
HRESULT TCommunicationFields::Clear() {
  FMachineNameIP = "localhost";
  FPort = 9010;
  FServerID.clear();
  FTimeToWait = 90000;
  FinFailover = false;
  FinGiftFailover = false;
  return S_OK;
}

HRESULT TCommunicationFields::get_UserName(std::string* Value) { return SetOut(Value, FUserName); }
HRESULT TCommunicationFields::put_UserName(const std::string& Value) {
  FUserName = Value;
  return Push("UserName", Value);
}
HRESULT TCommunicationFields::get_UserPassword(std::string* Value) {
  return SetOut(Value, FUserPassword);
}
HRESULT TCommunicationFields::put_UserPassword(const std::string& Value) {
  StoreSecret(FUserPassword, Value);
  // Pushes the stored copy under the setup document's name for it, the same name SetParams reads
  // back.
  return Push("Password", FUserPassword);
}
HRESULT TCommunicationFields::get_GiftServerPassword(std::string* Value) {
  return SetOut(Value, FGiftServerPassword);
}
// Kept in this object only; unlike the user password it is not pushed.
HRESULT TCommunicationFields::put_GiftServerPassword(const std::string& Value) {
  StoreSecret(FGiftServerPassword, Value);
  return S_OK;
}

HRESULT TCommunicationFields::get_GiftPrimaryURL(std::string* Value) {
  if (!Value) return E_POINTER;
  // Test mode decides first, so a stored address is ignored outside it. In test mode an empty
  // address gives the test host, and a stored one is returned as it is.
  if (!FInTestMode)
    *Value = ControlSettingValue(ControlSetting::GiftPrimaryHost);
  else if (FGiftPrimaryURL.empty())
    *Value = ControlSettingValue(ControlSetting::GiftTestHost);
  else
    *Value = FGiftPrimaryURL;
  return S_OK;
}
HRESULT TCommunicationFields::put_GiftPrimaryURL(const std::string& Value) {
  // Outside test mode the caller's value is dropped without an error. Test mode is looked at when
  // writing, so it has to be on before a custom address is set.
  FGiftPrimaryURL = FInTestMode ? Value : ControlSettingValue(ControlSetting::GiftPrimaryHost);
  return S_OK;
}

HRESULT TCommunicationFields::get_IsMultiLocation(bool* Value) {
  return SetOut(Value, FIsMultiLocation);
}
HRESULT TCommunicationFields::put_IsMultiLocation(bool Value) {
  FIsMultiLocation = Value;
  return Push("IsMultiLocation", Value);
}
HRESULT TCommunicationFields::get_MultiLocationPassword(std::string* Value) {
  return SetOut(Value, FMultiLocationPassword);
}
HRESULT TCommunicationFields::put_MultiLocationPassword(const std::string& Value) {
  StoreSecret(FMultiLocationPassword, Value);
  return S_OK;
}

// Assigns the members directly instead of calling the writers, which would push each value back
// into the document it came from.
HRESULT TCommunicationFields::SetParams(IUnknown* setupDoc) {
  return Guard(kCommunicationFieldsProgId, ICommunicationFields::iid, [&] {
    const SetupParams p(SetupElementOf(setupDoc));
    FMachineNameIP = p.Text("MachineNameIP", "");
    FPort = p.Int("Port", 9010);
    FServerID = p.Text("ServerID", "");
    FTimeToWait = p.Int("TimeToWait", 90000);
    // Stored as given whatever the mode; the readers decide whether it is used.
    FGiftPrimaryURL = p.Text("GiftPrimaryURL", "");
    FGiftSecondaryURL = p.Text("GiftSecondaryURL", "");
    FGiftServer = p.Text("GiftServer", "");
    StoreSecret(FGiftServerPassword, p.Text("GiftServerPassword", ""));
    FUserName = p.Text("UserName", "");
    StoreSecret(FUserPassword, p.Text("Password", ""));
    FIsMultiLocation = p.Bool("IsMultiLocation", false);
    FMultiLocationUserName = p.Text("MultiLocUserName", "");
    StoreSecret(FMultiLocationPassword, p.Text("MultiLocPassword", ""));
    // Held in a local until the gateway answer is known, so the attribute alone cannot switch test
    // mode on.
    const bool testMode = p.Bool("InTestMode", false);
    // Test mode only under the gateway processor, as the configuration held it
    // before this setup (the configuration reads the same document after this).
    bool gateway = false;
    // Without a live owner, or when the configuration object cannot be had, the gateway flag stays
    // false and test mode ends up off.
    if (lw && lw->alive()) {
      ComPtr<IConfigFields> config;
      if (SUCCEEDED(lw->control().get_ConfigFields(&config)) && config) config->isGateway(&gateway);
    }
    FInTestMode = gateway && testMode;
    FLWPort = p.Int("LwPort", 8000);
  });
}

HRESULT TCommunicationFields::getGiftUrl(std::string* Result) {
  if (!Result) return E_POINTER;
  // Unlike the GiftPrimaryURL reader, this has no test-host fallback: in test mode the stored
  // address is returned even when it is empty. Only the gift fail-over flag picks the secondary;
  // inFailover plays no part.
  if (FInTestMode)
    *Result = FinGiftFailover ? FGiftSecondaryURL : FGiftPrimaryURL;
  else
    *Result = ControlSettingValue(FinGiftFailover ? ControlSetting::GiftSecondaryHost
                                                  : ControlSetting::GiftPrimaryHost);
  return S_OK;
}

HRESULT TCommunicationFields::get_LWPort(int32_t* Value) {
  // The limit is applied on reading and the stored number is left alone: 499 reads as 8000, 500
  // reads as 500, and the initial 0 reads as 8000.
  if (!Value) return E_POINTER;
  *Value = FLWPort < 500 ? 8000 : FLWPort;
  return S_OK;
}

// Takes any number without a range check and does not push it.
HRESULT TCommunicationFields::put_LWPort(int32_t Value) {
  FLWPort = Value;
  return S_OK;
}

const platform::com::DispatchTable<ICommunicationFields>& CommunicationFieldsDispatchTable() {
  using namespace platform::com;
  using I = ICommunicationFields;
  // The numbers are neither in order nor without gaps (219 is followed by 221), so a new member
  // needs an unused number, not the next position in the list.
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, ServerID, 201),
      VLX_PROPERTY_ENTRIES(I, MachineNameIP, 202),
      VLX_PROPERTY_ENTRIES(I, Port, 203),
      VLX_PROPERTY_ENTRIES(I, TimeToWait, 205),
      method("Clear", 207, &I::Clear, {}),
      VLX_PROPERTY_ENTRIES(I, UserName, 204),
      VLX_PROPERTY_ENTRIES(I, UserPassword, 206),
      VLX_PROPERTY_ENTRIES(I, GiftServer, 208),
      VLX_PROPERTY_ENTRIES(I, GiftServerPassword, 209),
      VLX_PROPERTY_ENTRIES(I, GiftPrimaryURL, 210),
      VLX_PROPERTY_ENTRIES(I, GiftSecondaryURL, 211),
      VLX_PROPERTY_ENTRIES(I, InTestMode, 212),
      VLX_PROPERTY_ENTRIES(I, IsMultiLocation, 213),
      VLX_PROPERTY_ENTRIES(I, MultiLocationUserName, 214),
      VLX_PROPERTY_ENTRIES(I, MultiLocationPassword, 215),
      method("SetParams", 216, &I::SetParams, {in("setupDoc")}),
      VLX_PROPERTY_ENTRIES(I, inFailover, 217),
      VLX_PROPERTY_ENTRIES(I, inGiftFailover, 218),
      method("getGiftUrl", 219, &I::getGiftUrl, {retVal()}),
      VLX_PROPERTY_ENTRIES(I, EmvPort, 221),
      VLX_PROPERTY_ENTRIES(I, LWPort, 224),
  };
  return table;
}

}  // namespace paymentcontrol
