#pragma once
// TConfigFields: the configuration of the payment control: the display and
// prompting flags the local payment server acts on, the processor's name, the
// formats of ACH checks, the start and end marks used to tidy a host's raw swipe
// text, and UserPath, the folder of the local payment server and the control's
// own server files. Most writers pass the value on to the proxy's setup document
// (setField), so the next request carries it.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IConfigFields>& ConfigFieldsDispatchTable();

class TConfigFields final
    : public platform::com::ComObject<
          TConfigFields, platform::com::DispatchImpl<IConfigFields, &ConfigFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{6D8210D7-A0CC-47A2-B135-7D0DE22E72D6}");
  // A host's own object: everything empty, 0 or false, no control.
  TConfigFields() = default;
  // The control's object: cleared at once.
  explicit TConfigFields(OwnerLinkRef link);
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  HRESULT get_UseLevel2(bool* Value) override;
  HRESULT put_UseLevel2(bool Value) override;
  HRESULT get_UseTips(bool* Value) override;
  HRESULT put_UseTips(bool Value) override;
  HRESULT get_DisplayResultScreen(bool* Value) override;
  HRESULT put_DisplayResultScreen(bool Value) override;
  HRESULT get_PopupOnDebit(bool* Value) override;
  HRESULT put_PopupOnDebit(bool Value) override;
  HRESULT get_ProcessAfterSwipe(bool* Value) override;
  HRESULT put_ProcessAfterSwipe(bool Value) override;
  HRESULT get_ScreenNumber(int32_t* Value) override;
  HRESULT put_ScreenNumber(int32_t Value) override;
  // Every field back to its default; ScreenColor and EncryptedSwipe keep their
  // values. Nothing is pushed.
  HRESULT Clear() override;
  HRESULT get_Processor(std::string* Value) override;
  HRESULT put_Processor(const std::string& Value) override;
  HRESULT get_UseFees(bool* Value) override;
  HRESULT put_UseFees(bool Value) override;
  HRESULT get_DisplayResultScreenOnError(bool* Value) override;
  HRESULT put_DisplayResultScreenOnError(bool Value) override;
  VLX_STORED_VALUE(int32_t, ScreenColor)
  // Reads the Params element's attributes in a fixed order; UserPath goes
  // through its writer, so it is pushed. A value that does not convert stops the
  // reading there and the call fails saying which attribute.
  HRESULT SetParams(IUnknown* doc) override;
  VLX_STORED_TEXT(t1Start)
  VLX_STORED_TEXT(t2Start)
  VLX_STORED_TEXT(t1End)
  VLX_STORED_TEXT(t2End)
  // The first occurrence of each host sentinel that is set, in the order t1Start,
  // t1End, t2Start, t2End, replaced by "%", "?", ";" and "?".
  HRESULT normalizeSwipe(const std::string& Value, std::string* Result) override;
  // Processor equals the gateway processor name (letter case counts).
  HRESULT isGateway(bool* Result) override;
  HRESULT get_UseACHFormat(bool* Value) override;
  HRESULT put_UseACHFormat(bool Value) override;
  HRESULT get_DefaultACHFormat(std::string* Value) override;
  HRESULT put_DefaultACHFormat(const std::string& Value) override;
  HRESULT get_AchFormats(std::string* Value) override;
  HRESULT put_AchFormats(const std::string& Value) override;
  // Takes the non-empty T1Start, T1End, T2Start and T2End of the first
  // "Sentinels" element of the XML text; text that is not well-formed fails and
  // changes nothing.
  HRESULT setSentinels(const std::string& xml) override;
  HRESULT get_Recurring(bool* Value) override;
  HRESULT put_Recurring(bool Value) override;
  HRESULT get_PromptLast4Digits(bool* Value) override;
  HRESULT put_PromptLast4Digits(bool Value) override;
  HRESULT get_AllowPartialApprovals(bool* Value) override;
  HRESULT put_AllowPartialApprovals(bool Value) override;
  HRESULT get_EncryptedSwipe(bool* Value) override;
  // The folder (the default one when none is set) with a trailing backslash,
  // made when missing (one level). A folder that neither exists nor can be made
  // is refused: the reader fails and gives the empty text.
  HRESULT get_UserPath(std::string* Value) override;
  HRESULT put_UserPath(const std::string& Value) override;
  HRESULT get_AllowModifyTip(bool* Value) override;
  HRESULT put_AllowModifyTip(bool Value) override;

  bool EncryptedSwipe() const { return FEncryptedSwipe; }
  void SetEncryptedSwipe(bool value) { FEncryptedSwipe = value; }
  // The UserPath folder as the reader gives it; throws ControlError when it
  // cannot be used, so nobody builds paths from an empty folder.
  std::string UserFolder() const;
  // UserPath as it was set, unchecked (what tells whether it changed).
  const std::string& UserPathSetting() const { return FUserPath; }
  // The folder UserFolder gives, without a look at the disk (for a path that is checked where
  // it is used).
  std::string UserFolderUnchecked() const;
  // The folder UserPath reads when none is set: the system drive's
  // "Tollbrook\LWServer\".
  static std::string DefaultUserPath();

 private:
  HRESULT Push(const char* field, const platform::com::Variant& value);

  OwnerLinkRef lw;
  bool FUseLevel2 = false;
  bool FUseTips = false;
  bool FUseFees = false;
  bool FPromptLast4Digits = false;
  bool FAllowPartialApprovals = false;
  bool FAllowModifyTip = false;
  bool FDisplayResultScreen = false;
  bool FDisplayResultScreenOnError = false;
  bool FPopupOnDebit = false;
  bool FProcessAfterSwipe = false;
  std::string FUserPath;
  int32_t FScreenNumber = 0;
  std::string FProcessor;
  int32_t FScreenColor = 0;
  std::string Ft1Start;
  std::string Ft1End;
  std::string Ft2Start;
  std::string Ft2End;
  bool FUseACHFormat = false;
  std::string FDefaultACHFormat;
  std::string FAchFormats;
  bool FRecurring = false;
  bool FEncryptedSwipe = false;
};

}  // namespace paymentcontrol
