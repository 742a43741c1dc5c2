/*
 * Keeps the control's behaviour settings, the swipe sentinels and the local server's data folder.
 * Most writers store a value and push it to the proxy's setup document; SetParams reads the
 * settings back from that document and pushes only the folder. The stored values then drive three
 * services: rewriting a swipe to the standard sentinels, telling whether the processor is the
 * gateway, and giving out a data folder that exists. Folder checks happen when the path is read,
 * not when it is set.
 */
#include "paymentcontrol/objects/config_fields.h"

#include <filesystem>
#include <system_error>

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/objects/proxy_calls.h"
#include "paymentcontrol/objects/setup_params.h"
#include "platform/paths.h"

namespace paymentcontrol {
namespace {

constexpr const char* kConfigFieldsProgId = "Veltrix32.ConfigFields";

// The folder when it exists or could be made (one level: its parent must
// exist); nothing otherwise.
bool FolderReady(const std::string& folder) {
  std::optional<std::filesystem::path> host = platform::toHostPath(folder);
  if (!host) return false;
  // The error-code calls keep file system trouble from throwing. A successful create_directory
  // clears the code, so a "not found" left by the first check does not count against it, and the
  // last check confirms that a folder is really there.
  std::error_code ec;
  if (std::filesystem::is_directory(*host, ec)) return true;
  std::filesystem::create_directory(*host, ec);
  return !ec && std::filesystem::is_directory(*host, ec);
}

}  // namespace

// Starts from Clear's defaults, so the sentinels and the folder are usable before a setup document
// arrives.
TConfigFields::TConfigFields(OwnerLinkRef link) : lw(std::move(link)) { Clear(); }

// Ends in a backslash, while the default in SetParams does not; the two folder getters even this
// out.
std::string TConfigFields::DefaultUserPath() { return SystemDriveRoot() + "Tollbrook\\LWServer\\"; }

// The value is already stored when this runs, so a failed push is reported without undoing the
// change.
HRESULT TConfigFields::Push(const char* field, const platform::com::Variant& value) {
  return Guard(kConfigFieldsProgId, IConfigFields::iid, [&] { PushField(lw, field, value); });
}

// Defines a reader and a pushing writer. The field name is a separate argument because it can
// differ from the property name, as AchFormats is pushed as "ACHFormats".
#define VLX_PUSHED_VALUE(Type, Name, Field)                                         \
  HRESULT TConfigFields::get_##Name(Type* Value) { return SetOut(Value, F##Name); } \
  HRESULT TConfigFields::put_##Name(Type Value) {                                   \
    F##Name = Value;                                                                \
    return Push(Field, Value);                                                      \
  }
// The same pair for text, which is taken by reference.
#define VLX_PUSHED_TEXT(Name, Field)                                                       \
  HRESULT TConfigFields::get_##Name(std::string* Value) { return SetOut(Value, F##Name); } \
  HRESULT TConfigFields::put_##Name(const std::string& Value) {                            \
    F##Name = Value;                                                                       \
    return Push(Field, Value);                                                             \
  }

VLX_PUSHED_VALUE(bool, UseLevel2, "UseLevel2")
VLX_PUSHED_VALUE(bool, UseTips, "UseTips")
VLX_PUSHED_VALUE(bool, DisplayResultScreen, "DisplayResultScreen")
VLX_PUSHED_VALUE(bool, PopupOnDebit, "PopupOnDebit")
VLX_PUSHED_VALUE(bool, ProcessAfterSwipe, "ProcessAfterSwipe")
VLX_PUSHED_VALUE(int32_t, ScreenNumber, "ScreenNumber")
VLX_PUSHED_TEXT(Processor, "Processor")
VLX_PUSHED_VALUE(bool, UseFees, "UseFees")
VLX_PUSHED_VALUE(bool, DisplayResultScreenOnError, "DisplayResultScreenOnError")
VLX_PUSHED_VALUE(bool, UseACHFormat, "UseACHFormat")
VLX_PUSHED_TEXT(DefaultACHFormat, "DefaultACHFormat")
VLX_PUSHED_TEXT(AchFormats, "ACHFormats")
VLX_PUSHED_VALUE(bool, Recurring, "Recurring")
VLX_PUSHED_VALUE(bool, PromptLast4Digits, "PromptLast4Digits")
VLX_PUSHED_VALUE(bool, AllowPartialApprovals, "AllowPartialApprovals")
VLX_PUSHED_VALUE(bool, AllowModifyTip, "AllowModifyTip")

#undef VLX_PUSHED_VALUE
#undef VLX_PUSHED_TEXT

HRESULT TConfigFields::Clear() {
  // These defaults are not those of SetParams for an empty document: DisplayResultScreen is false
  // here and true there, ScreenNumber 0 and 1, Processor "Local Server" and empty. ScreenColor and
  // EncryptedSwipe keep their values, and nothing is pushed.
  FUseLevel2 = FUseTips = FUseFees = FPromptLast4Digits = FAllowPartialApprovals = FAllowModifyTip =
      false;
  FDisplayResultScreen = FDisplayResultScreenOnError = FPopupOnDebit = false;
  FProcessAfterSwipe = true;
  FUserPath = DefaultUserPath();
  FScreenNumber = 0;
  FProcessor = "Local Server";
  Ft1Start = "%";
  Ft1End = "?";
  Ft2Start = ";";
  Ft2End = "?";
  FUseACHFormat = false;
  FDefaultACHFormat.clear();
  FAchFormats.clear();
  FRecurring = false;
  return S_OK;
}

HRESULT TConfigFields::SetParams(IUnknown* doc) {
  // Holds the text of a failed folder push until the remaining attributes have been read.
  std::string pushFailure;
  HRESULT hr = Guard(kConfigFieldsProgId, IConfigFields::iid, [&] {
    const SetupParams p(SetupElementOf(doc));
    FUseLevel2 = p.Bool("UseLevel2", false);
    FUseTips = p.Bool("UseTips", false);
    FUseFees = p.Bool("UseFees", false);
    FPromptLast4Digits = p.Bool("PromptLast4Digits", false);
    FAllowModifyTip = p.Bool("AllowModifyTip", false);
    FDisplayResultScreen = p.Bool("DisplayResultScreen", true);
    FDisplayResultScreenOnError = p.Bool("DisplayResultScreenOnError", false);
    FPopupOnDebit = p.Bool("PopupOnDebit", false);
    FProcessAfterSwipe = p.Bool("ProcessAfterSwipe", true);
    // The folder goes through the writer, so the server hears of it; a push that
    // fails is reported once the rest is read.
    FUserPath = p.Text("UserPath", SystemDriveRoot() + "Tollbrook\\LWServer");
    try {
      PushField(lw, "UserPath", FUserPath);
    } catch (const std::exception& e) {
      pushFailure = e.what();
    }
    FScreenNumber = p.Int("ScreenNumber", 1);
    // Replaces the processor that isGateway compares, so a caller wanting the answer for the
    // previous setup has to ask before this runs.
    FProcessor = p.Text("Processor", "");
    FScreenColor = p.Int("ScreenColor", 0);
    // A missing sentinel is stored as empty, which makes normalizeSwipe skip it.
    Ft1Start = p.Text("T1Start", "");
    Ft1End = p.Text("T1End", "");
    Ft2Start = p.Text("T2Start", "");
    Ft2End = p.Text("T2End", "");
    FUseACHFormat = p.Bool("UseACHFormat", false);
    FDefaultACHFormat = p.Text("DefaultACHFormat", "");
    FAchFormats = p.Text("ACHFormats", "");
    FRecurring = p.Bool("Recurring", false);
    FEncryptedSwipe = p.Bool("EncryptedSwipe", false);
    // Reached only when every attribute converted; an attribute that fails earlier leaves the
    // block with its own error, and the push failure is then not reported.
    if (!pushFailure.empty()) throw ControlError(pushFailure);
  });
  return hr;
}

HRESULT TConfigFields::normalizeSwipe(const std::string& Value, std::string* Result) {
  if (!Result) return E_POINTER;
  try {
    std::string text = Value;
    // The order matters, since each replacement works on the result of the one before and changes
    // only the first match. With "#" as both end sentinels, "%12#;34#" becomes "%12?;34#" at the
    // track 1 end and "%12?;34?" at the track 2 end. Empty sentinels are skipped, and an exception
    // hands back the swipe unchanged.
    const std::pair<const std::string*, const char*> pairs[] = {
        {&Ft1Start, "%"}, {&Ft1End, "?"}, {&Ft2Start, ";"}, {&Ft2End, "?"}};
    for (const auto& [sentinel, standard] : pairs)
      if (!sentinel->empty() && text.find(*sentinel) != std::string::npos)
        text = ReplaceFirst(text, *sentinel, standard);
    *Result = std::move(text);
  } catch (const std::exception&) {
    *Result = Value;
  }
  return S_OK;
}

// An exact comparison, so a difference in case or spacing makes the answer false.
HRESULT TConfigFields::isGateway(bool* Result) {
  if (!Result) return E_POINTER;
  *Result = FProcessor == ControlSettingValue(ControlSetting::GatewayProcessor);
  return S_OK;
}

HRESULT TConfigFields::setSentinels(const std::string& xml) {
  return Guard(kConfigFieldsProgId, IConfigFields::iid, [&] {
    pugi::xml_document doc;
    LoadXml(doc, xml);
    // Works on a temporary document: a missing Sentinels element is added there only, its
    // attributes then read as empty, and all four sentinels stay as they were.
    pugi::xml_node sentinels = FindOrAddChild(doc.document_element(), "Sentinels");
    const std::pair<const char*, std::string*> names[] = {
        {"T1Start", &Ft1Start}, {"T1End", &Ft1End}, {"T2Start", &Ft2Start}, {"T2End", &Ft2End}};
    for (const auto& [name, field] : names) {
      std::string value = GetAttributeDef(sentinels, name, "");
      // An absent or empty attribute keeps the current sentinel, unlike SetParams, which would
      // store the empty text.
      if (!value.empty()) *field = std::move(value);
    }
  });
}

// There is no writer; the flag comes from the setup document alone.
HRESULT TConfigFields::get_EncryptedSwipe(bool* Value) { return SetOut(Value, FEncryptedSwipe); }

// Gives the path without touching the disk, for callers that must not create the folder or fail.
std::string TConfigFields::UserFolderUnchecked() const {
  std::string folder = FUserPath.empty() ? DefaultUserPath() : FUserPath;
  // Looking at the last character is valid because an empty path has already been replaced by the
  // default.
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string TConfigFields::UserFolder() const {
  std::string folder = FUserPath.empty() ? DefaultUserPath() : FUserPath;
  // Reading the folder can create it, but only its last level: for C:\A\B, a missing C:\A makes
  // this throw.
  if (!FolderReady(folder))
    throw ControlError("The folder \"" + folder +
                       "\" of the local payment server does not exist and could not be made");
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

HRESULT TConfigFields::get_UserPath(std::string* Value) {
  if (!Value) return E_POINTER;
  // Cleared first, so a caller that ignores the failure sees an empty path and not its old text.
  Value->clear();
  return Guard(kConfigFieldsProgId, IConfigFields::iid, [&] { *Value = UserFolder(); });
}

// Stores the path as given, without checking it or adding a backslash; a bad one shows up at the
// next read.
HRESULT TConfigFields::put_UserPath(const std::string& Value) {
  FUserPath = Value;
  return Push("UserPath", Value);
}

const platform::com::DispatchTable<IConfigFields>& ConfigFieldsDispatchTable() {
  using namespace platform::com;
  using I = IConfigFields;
  // EncryptedSwipe has a getter entry only, so a host that tries to set it finds no such property
  // writer.
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, UseLevel2, 201),
      VLX_PROPERTY_ENTRIES(I, UseTips, 202),
      VLX_PROPERTY_ENTRIES(I, DisplayResultScreen, 203),
      VLX_PROPERTY_ENTRIES(I, PopupOnDebit, 204),
      VLX_PROPERTY_ENTRIES(I, ProcessAfterSwipe, 205),
      VLX_PROPERTY_ENTRIES(I, ScreenNumber, 206),
      method("Clear", 207, &I::Clear, {}),
      VLX_PROPERTY_ENTRIES(I, Processor, 208),
      VLX_PROPERTY_ENTRIES(I, UseFees, 209),
      VLX_PROPERTY_ENTRIES(I, DisplayResultScreenOnError, 210),
      VLX_PROPERTY_ENTRIES(I, ScreenColor, 211),
      method("SetParams", 212, &I::SetParams, {in("doc")}),
      VLX_PROPERTY_ENTRIES(I, t1Start, 213),
      VLX_PROPERTY_ENTRIES(I, t2Start, 214),
      VLX_PROPERTY_ENTRIES(I, t1End, 215),
      VLX_PROPERTY_ENTRIES(I, t2End, 216),
      method("normalizeSwipe", 217, &I::normalizeSwipe, {in("Value"), retVal()}),
      method("isGateway", 218, &I::isGateway, {retVal()}),
      VLX_PROPERTY_ENTRIES(I, UseACHFormat, 219),
      VLX_PROPERTY_ENTRIES(I, DefaultACHFormat, 220),
      VLX_PROPERTY_ENTRIES(I, AchFormats, 221),
      method("setSentinels", 222, &I::setSentinels, {in("xml")}),
      VLX_PROPERTY_ENTRIES(I, Recurring, 223),
      VLX_PROPERTY_ENTRIES(I, PromptLast4Digits, 224),
      VLX_PROPERTY_ENTRIES(I, AllowPartialApprovals, 225),
      propGet("EncryptedSwipe", 226, &I::get_EncryptedSwipe),
      VLX_PROPERTY_ENTRIES(I, UserPath, 227),
      VLX_PROPERTY_ENTRIES(I, AllowModifyTip, 228),
  };
  return table;
}

}  // namespace paymentcontrol
