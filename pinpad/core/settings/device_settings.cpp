/*
 * Keeps the settings of the pin pads in the registry, with kLayouts as the table that says which
 * values a device has and in which order. The per-device routines pass a fixed display name to
 * WriteDeviceSettings or ReadDeviceSettings, which look up the layout and then open the device key
 * through SettingsKey. For three Ingenico pads the reader fills gaps from an OPOS service key and
 * hands the result to the writer, so that the next read finds it stored. The slide-show,
 * swipe-delay and configured-device routines work on single named values and bypass the layout
 * table.
 */
#include "pinpad/core/settings/device_settings.h"

#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/core/base/utilities.h"

namespace pinpad {
namespace {

constexpr std::string_view kComPort = "COM Port";
constexpr std::string_view kComType = "COM Type";
constexpr std::string_view kDefaultMessage = "Default Message";
constexpr std::string_view kMid = "MID";
constexpr std::string_view kIpAddress = "IP Address";
constexpr std::string_view kIpPort = "IP Port";

// Both bounds count as valid, and the default lies between them, so the "3000" that
// ReadCardSwipeDelay stores passes its own check.
constexpr int32_t kDefaultCardSwipeDelay = 3000;
constexpr int32_t kMinCardSwipeDelay = 500;
constexpr int32_t kMaxCardSwipeDelay = 10000;

// One registry component for one call: the key opened (created when missing), closed and freed
// when the object goes, also when an exception passes.
class SettingsKey {
 public:
  // Root, access mask and subkey have to be in place before OpenKey, whose one argument just says
  // whether a missing key may be created.
  SettingsKey(TRURegKeys root, std::string_view path, bool readOnly) {
    reg_.RootKey = root;
    if (readOnly) {
      reg_.AccessMask.key_ALL_ACCESS = false;
      reg_.AccessMask.key_READ = true;
    }
    reg_.SubKey = std::string(path);
    reg_.OpenKey(true);
  }
  // Gives access to the registry object for as long as this object lives; the pointer must not be
  // kept beyond that.
  TRMRegistry* operator->() { return &reg_; }

 private:
  TRMRegistry reg_;
};

// Names are matched with texts by position, so reordering a row would make stored texts come back
// under other names. "COM Port" must stay first, because ReadDeviceSettings reads it separately
// and starts its loop at index 1. The display name is also the name of the registry key, so
// changing it cuts the device off from what is already stored.
const std::vector<DeviceSettingsLayout> kLayouts = {
    {kVeriFonePINPad1000, "VeriFone PINPad 1000", {kComPort, kDefaultMessage}},
    {kVeriFoneSC5000, "VeriFone SC 5000 (Canadian Debit)", {kComPort, kMid}},
    {kVeriFoneVx810, "VeriFone Vx 810 (Canadian Debit)", {kComPort, kMid}},
    {kVeriFoneVx820, "VeriFone Vx 820 (Canadian Debit)", {kComPort, kMid}},
    {kVeriFoneMx830, "VeriFone Mx 830", {kComPort}},
    {kVeriFoneMx850, "VeriFone Mx 850", {kComPort}},
    {kVeriFoneMx860, "VeriFone Mx 860", {kComPort}},
    {kVeriFoneMx870, "VeriFone Mx 870", {kComPort}},
    {kVeriFoneMx880, "VeriFone Mx 880", {kComPort}},
    {kMagTekIPADSC, "MagTek IPAD SC", {kComPort}},
    {kMagTekDynaProSC, "MagTek DynaPro SC", {kComPort}},
    {kIngenicoISC250, "Ingenico iSC250", {kComPort, kDefaultMessage}},
    {kIngenicoIPP320, "Ingenico iPP320 (US)", {kComPort, kDefaultMessage}},
    {kWelchAllynHHP3100, "WelchAllyn HHP 3100", {kComPort}},
    {kHHPTT8810, "HHP TT8810", {kComPort, kComType}},
    {kHHPTT8500, "HHP TT8500", {kComPort, kComType}},
    {kHHPTT8501, "HHP TT8501", {kComPort, kComType}},
    {kIngenico3070, "Ingenico 3070", {kComPort}},
    {kIngenico6550, "Ingenico 6550", {kComPort, kComType}},
    {kIngenico6780, "Ingenico 6780", {kComPort, kComType, kIpAddress, kIpPort}},
};

// Both generic routines call this first, so an unknown name raises before a key is opened or
// created for it. The reference points into the constant table and stays valid after the call.
const DeviceSettingsLayout& layoutOf(std::string_view displayName) {
  if (const DeviceSettingsLayout* l = FindDeviceSettingsLayout(displayName)) return *l;
  throw KeystrelError("No settings for the device \"" + std::string(displayName) + "\"");
}

// What the OPOS signature-capture service key says about an Ingenico pad's connection.
struct OposConnection {
  std::string connectType;
  int32_t port = 1;
  std::string ipAddress;
  // Stays 0, with ipAddress empty, when the caller does not ask for the network values.
  int32_t ipPort = 0;
};

// The 6780 alone asks for the network values, since the layouts of the 3070 and 6550 have no place
// for them. A port text that cannot be converted raises here, before the caller has reached its
// write-back.
OposConnection readOposConnection(bool withNetwork) {
  SettingsKey key(hkey_LOCAL_MACHINE, kOposSignatureCaptureKey, true);
  OposConnection c;
  c.connectType = key->ReadString("ConnectType");
  c.port = OposPortNumber(key->ReadString("Port"));
  if (withNetwork) {
    c.ipAddress = key->ReadString("IPAddress");
    c.ipPort = key->ReadInteger("IPPort");
  }
  return c;
}

}  // namespace

std::string DeviceSettingsKey(std::string_view displayName) {
  return std::string(kSettingsBaseKey) + "\\" + std::string(displayName);
}

bool ReadConfiguredDeviceName(std::string& displayName) {
  SettingsKey key(hkey_CURRENT_USER, kSettingsBaseKey, true);
  // The name is not compared with the known devices: a non-empty text goes back as stored, and the
  // caller has to look it up.
  std::string name = key->ReadString("Pin Pad");
  displayName = name.empty() ? std::string(DeviceDisplayName(kNoDeviceConfigured)) : name;
  return true;
}

void WriteConfiguredDeviceName(std::string_view displayName) {
  SettingsKey key(hkey_CURRENT_USER, kSettingsBaseKey, false);
  key->WriteString("Pin Pad", displayName);
}

// Uses TRMRegistry directly because SettingsKey would create the missing key. The wide catch turns
// a refused open or an unreadable value into false as well, so callers need no error handling.
bool ReadIgnoreLibraryHandleParameter() {
  try {
    TRMRegistry reg;
    reg.RootKey = hkey_LOCAL_MACHINE;
    reg.AccessMask.key_ALL_ACCESS = false;
    reg.AccessMask.key_READ = true;
    reg.SubKey = std::string(kProductKey);
    if (!reg.OpenKey(false)) return false;
    return reg.ReadBool("IgnoreLibraryHandleParameter");
  } catch (const std::exception&) {
    return false;
  }
}

int32_t ReadCardSwipeDelay() {
  // Opened for writing although this is a reader, because a missing value is stored on the way.
  SettingsKey key(hkey_CURRENT_USER, kSettingsBaseKey, false);
  if (!key->ValueExists(kCardSwipeDelayValue))
    key->WriteString(kCardSwipeDelayValue, std::to_string(kDefaultCardSwipeDelay));
  // A text such as "1500ms" gives no number and 499 fails the range check, so both end as 3000,
  // while 500 and 10000 are returned as they are.
  auto delay = ParseWholeNumber(key->ReadString(kCardSwipeDelayValue));
  if (!delay || *delay < kMinCardSwipeDelay || *delay > kMaxCardSwipeDelay)
    return kDefaultCardSwipeDelay;
  return *delay;
}

// The model is looked up before a key is opened, so an unsupported type raises with the registry
// unchanged. The pin-pad key is written before the line-display key; if it is refused, the second
// is not reached.
void WriteIngenicoServiceKeys(int32_t type) {
  struct Model {
    DeviceType type;
    const char* deviceModel;
    const char* displayMode;
    const char* defaultBgColor;
  };
  // The type is just the search key; the three texts go into the line-display key. The row for the
  // 3070 carries the device model "6510", not 3070.
  static constexpr Model kModels[] = {
      {kIngenico6780, "6780", "14x40", "15"},
      {kIngenico6550, "6550", "20x40", "0"},
      {kIngenico3070, "6510", "4x16", "0"},
  };
  const Model* model = nullptr;
  for (const Model& m : kModels)
    if (m.type == type) model = &m;
  if (!model) throw KeystrelError("No OPOS service keys for device type " + std::to_string(type));
  {
    // The block closes this key before the line-display key is opened under the same variable
    // name.
    SettingsKey key(hkey_LOCAL_MACHINE, kOposPinPadKey, false);
    key->WriteInteger("UseFormFile", 0);
    key->WriteString("FormFile", "C:\\PIN.icg");
  }
  SettingsKey key(hkey_LOCAL_MACHINE, kOposLineDisplayKey, false);
  key->WriteString("DefaultBGColor", model->defaultBgColor);
  key->WriteString("DefaultFGColor", "1");
  key->WriteString("DeviceModel", model->deviceModel);
  key->WriteString("DisplayMode", model->displayMode);
}

// The search is case-sensitive and takes the first "COM" anywhere in the text, so "com4" gives 1
// and "Serial COM2" gives 2.
int32_t OposPortNumber(std::string_view port) {
  size_t com = port.find("COM");
  // At least one character must follow "COM".
  if (port == "0" || com == std::string_view::npos || com + 3 >= port.size()) return 1;
  // In "\\.\COM12" the "COM" is found at index 4, so the text from index 7, "12", is converted.
  // The size check above makes sure that this text is not empty.
  return StrToInt(port.substr(com + 3));
}

const std::vector<DeviceSettingsLayout>& DeviceSettingsLayouts() { return kLayouts; }

// Compares the whole name, case included. The result points into the constant table, so the caller
// does not free it, and must check for null; layoutOf is the variant that raises instead.
const DeviceSettingsLayout* FindDeviceSettingsLayout(std::string_view displayName) {
  for (const DeviceSettingsLayout& l : kLayouts)
    if (l.displayName == displayName) return &l;
  return nullptr;
}

// Name and number of values are checked before the key is opened, so a wrong call leaves no key
// behind. The values are written one by one; if one is refused, those before it stay stored.
void WriteDeviceSettings(std::string_view displayName, const std::vector<std::string>& values) {
  const DeviceSettingsLayout& layout = layoutOf(displayName);
  if (values.size() != layout.values.size())
    throw KeystrelError("Wrong number of settings for the device \"" + std::string(displayName) +
                        "\"");
  SettingsKey key(hkey_CURRENT_USER, DeviceSettingsKey(displayName), false);
  // For the HHP TT8810, values[0] goes to "COM Port" and values[1] to "COM Type".
  for (size_t i = 0; i < values.size(); ++i) key->WriteString(layout.values[i], values[i]);
}

// Reads the stored texts first, then lets the device type decide how the port is converted and
// whether gaps are filled from the service key. A write-back passes through WriteDeviceSettings
// and must therefore supply the layout's full number of values: one for the 3070, two for the
// 6550, four for the 6780.
DeviceSettings ReadDeviceSettings(std::string_view displayName) {
  const DeviceSettingsLayout& layout = layoutOf(displayName);
  DeviceSettings s;
  std::string comPortText;
  {
    // The block closes the read-only key before a write-back opens the same key for writing.
    SettingsKey key(hkey_CURRENT_USER, DeviceSettingsKey(displayName), true);
    comPortText = key->ReadString(kComPort);
    // Index 0 is the port read above, so layout.values[i] ends up in texts[i - 1].
    for (size_t i = 1; i < layout.values.size(); ++i)
      s.texts.push_back(key->ReadString(layout.values[i]));
  }
  switch (layout.type) {
    case kIngenico3070:
      // This pad has no "COM Type", so the empty port itself is the sign that nothing has been
      // set. A stored text such as "COM3" raises here and is not replaced by 1.
      if (!comPortText.empty()) {
        s.comPort = StrToInt(comPortText);
      } else {
        s.comPort = readOposConnection(false).port;
        WriteDeviceSettings(displayName, {std::to_string(s.comPort)});
      }
      break;
    case kIngenico6550:
      s.comPort = StrToIntDef(comPortText, 1);
      // The type decides, not the port: with an empty type, a port that was stored is replaced by
      // the one from the service key.
      if (s.texts[0].empty()) {
        OposConnection c = readOposConnection(false);
        s.comPort = c.port;
        // The comparison is exact, so everything but "USB Device" becomes "Serial", "TCP/IP Port"
        // and an empty text included.
        s.texts[0] = c.connectType == "USB Device" ? "USB" : "Serial";
        WriteDeviceSettings(displayName, {std::to_string(s.comPort), s.texts[0]});
      }
      break;
    case kIngenico6780:
      s.comPort = StrToIntDef(comPortText, 1);
      if (s.texts[0].empty()) {
        OposConnection c = readOposConnection(true);
        s.comPort = c.port;
        // Here the network is the fallback: an empty or unknown connect type gives "TCP/IP".
        s.texts[0] = c.connectType == "USB Device"    ? "USB"
                     : c.connectType == "Serial Port" ? "Serial"
                                                      : "TCP/IP";
        // Address and IP port are replaced together with the type, so the four values written back
        // describe the same connection. A missing IP port becomes the text "0".
        s.texts[1] = c.ipAddress;
        s.texts[2] = std::to_string(c.ipPort);
        // From now on "COM Type" is not empty, so later reads leave the service key alone, even if
        // the driver's values change.
        WriteDeviceSettings(displayName,
                            {std::to_string(s.comPort), s.texts[0], s.texts[1], s.texts[2]});
      }
      break;
    // The remaining devices have no fallback: an empty port reads as 1 and nothing is written
    // back.
    default: s.comPort = StrToIntDef(comPortText, 1); break;
  }
  return s;
}

// The per-device routines, over the generic pair.
namespace {

// The value lists below hold std::string, which a string_view does not convert to implicitly.
std::string s(std::string_view v) { return std::string(v); }

// The read is finished before comPort is assigned, so an exception leaves the caller's value as it
// was. Failures arrive as exceptions, not as false.
bool readInto(std::string_view name, int32_t& comPort) {
  comPort = ReadDeviceSettings(name).comPort;
  return true;
}

// Hands over the first text after the port, whether the layout calls it a message, an MID or a
// type. It may be used just for devices with at least two values, since texts is empty for the
// others.
bool readInto(std::string_view name, int32_t& comPort, std::string& a) {
  DeviceSettings d = ReadDeviceSettings(name);
  comPort = d.comPort;
  a = d.texts[0];
  return true;
}

}  // namespace

// The name given here and in the routines below must match its row in kLayouts to the letter, or
// the generic pair raises. The texts follow the order of that row.
void WritePINPad1000Settings(std::string_view comPort, std::string_view defaultMessage) {
  WriteDeviceSettings("VeriFone PINPad 1000", {s(comPort), s(defaultMessage)});
}
bool ReadPINPad1000Settings(int32_t& comPort, std::string& defaultMessage) {
  return readInto("VeriFone PINPad 1000", comPort, defaultMessage);
}
void WriteSC5000Settings(std::string_view comPort, std::string_view mid) {
  WriteDeviceSettings("VeriFone SC 5000 (Canadian Debit)", {s(comPort), s(mid)});
}
bool ReadSC5000Settings(int32_t& comPort, std::string& mid) {
  return readInto("VeriFone SC 5000 (Canadian Debit)", comPort, mid);
}
void WriteVX810Settings(std::string_view comPort, std::string_view mid) {
  WriteDeviceSettings("VeriFone Vx 810 (Canadian Debit)", {s(comPort), s(mid)});
}
bool ReadVX810Settings(int32_t& comPort, std::string& mid) {
  return readInto("VeriFone Vx 810 (Canadian Debit)", comPort, mid);
}
void WriteVX820Settings(std::string_view comPort, std::string_view mid) {
  WriteDeviceSettings("VeriFone Vx 820 (Canadian Debit)", {s(comPort), s(mid)});
}
bool ReadVX820Settings(int32_t& comPort, std::string& mid) {
  return readInto("VeriFone Vx 820 (Canadian Debit)", comPort, mid);
}
void WriteMX830Settings(std::string_view comPort) {
  WriteDeviceSettings("VeriFone Mx 830", {s(comPort)});
}
bool ReadMX830Settings(int32_t& comPort) { return readInto("VeriFone Mx 830", comPort); }
void WriteMX850Settings(std::string_view comPort) {
  WriteDeviceSettings("VeriFone Mx 850", {s(comPort)});
}
bool ReadMX850Settings(int32_t& comPort) { return readInto("VeriFone Mx 850", comPort); }
void WriteMX860Settings(std::string_view comPort) {
  WriteDeviceSettings("VeriFone Mx 860", {s(comPort)});
}
bool ReadMX860Settings(int32_t& comPort) { return readInto("VeriFone Mx 860", comPort); }
void WriteMX870Settings(std::string_view comPort) {
  WriteDeviceSettings("VeriFone Mx 870", {s(comPort)});
}
bool ReadMX870Settings(int32_t& comPort) { return readInto("VeriFone Mx 870", comPort); }
void WriteMX880Settings(std::string_view comPort) {
  WriteDeviceSettings("VeriFone Mx 880", {s(comPort)});
}
bool ReadMX880Settings(int32_t& comPort) { return readInto("VeriFone Mx 880", comPort); }
void WriteMagTekIPADSettings(std::string_view comPort) {
  WriteDeviceSettings("MagTek IPAD SC", {s(comPort)});
}
bool ReadMagTekIPADSettings(int32_t& comPort) { return readInto("MagTek IPAD SC", comPort); }
void WriteMagTekDynaProSettings(std::string_view comPort) {
  WriteDeviceSettings("MagTek DynaPro SC", {s(comPort)});
}
bool ReadMagTekDynaProSettings(int32_t& comPort) { return readInto("MagTek DynaPro SC", comPort); }
void WriteIngenicoISC250Settings(std::string_view comPort, std::string_view defaultMessage) {
  WriteDeviceSettings("Ingenico iSC250", {s(comPort), s(defaultMessage)});
}
bool ReadIngenicoISC250Settings(int32_t& comPort, std::string& defaultMessage) {
  return readInto("Ingenico iSC250", comPort, defaultMessage);
}
void WriteIngenicoIPP320Settings(std::string_view comPort, std::string_view defaultMessage) {
  WriteDeviceSettings("Ingenico iPP320 (US)", {s(comPort), s(defaultMessage)});
}
bool ReadIngenicoIPP320Settings(int32_t& comPort, std::string& defaultMessage) {
  return readInto("Ingenico iPP320 (US)", comPort, defaultMessage);
}
void WriteHHP3100Settings(std::string_view comPort) {
  WriteDeviceSettings("WelchAllyn HHP 3100", {s(comPort)});
}
bool ReadHHP3100Settings(int32_t& comPort) { return readInto("WelchAllyn HHP 3100", comPort); }
void WriteTT8810Settings(std::string_view comPort, std::string_view comType) {
  WriteDeviceSettings("HHP TT8810", {s(comPort), s(comType)});
}
bool ReadTT8810Settings(int32_t& comPort, std::string& comType) {
  return readInto("HHP TT8810", comPort, comType);
}
void WriteTT8500Settings(std::string_view comPort, std::string_view comType) {
  WriteDeviceSettings("HHP TT8500", {s(comPort), s(comType)});
}
bool ReadTT8500Settings(int32_t& comPort, std::string& comType) {
  return readInto("HHP TT8500", comPort, comType);
}
void WriteTT8501Settings(std::string_view comPort, std::string_view comType) {
  WriteDeviceSettings("HHP TT8501", {s(comPort), s(comType)});
}
bool ReadTT8501Settings(int32_t& comPort, std::string& comType) {
  return readInto("HHP TT8501", comPort, comType);
}
void WriteIngenico3070Settings(std::string_view comPort) {
  WriteDeviceSettings("Ingenico 3070", {s(comPort)});
}
// Unlike the other readers of a lone port, this one may write to the device key and may raise on
// the stored text.
bool ReadIngenico3070Settings(int32_t& comPort) { return readInto("Ingenico 3070", comPort); }
void WriteIngenico6550Settings(std::string_view comPort, std::string_view comType) {
  WriteDeviceSettings("Ingenico 6550", {s(comPort), s(comType)});
}
bool ReadIngenico6550Settings(int32_t& comPort, std::string& comType) {
  return readInto("Ingenico 6550", comPort, comType);
}
void WriteIngenico6780Settings(std::string_view comPort, std::string_view comType,
                               std::string_view ipAddress, std::string_view ipPort) {
  WriteDeviceSettings("Ingenico 6780", {s(comPort), s(comType), s(ipAddress), s(ipPort)});
}
bool ReadIngenico6780Settings(int32_t& comPort, std::string& comType, std::string& ipAddress,
                              std::string& ipPort) {
  // Read into a local first, so an exception leaves all four of the caller's arguments unchanged.
  DeviceSettings d = ReadDeviceSettings("Ingenico 6780");
  comPort = d.comPort;
  comType = d.texts[0];
  ipAddress = d.texts[1];
  ipPort = d.texts[2];
  return true;
}

// ---- Slide-show flags ----

namespace {

bool hasSlideFlags(int32_t type) { return type == kIngenico6780 || type == kIngenico6550; }

// Slot 2 gives "UseSlideShowForm2"; the slot is not checked against a range.
std::string slideFlagName(int slot) { return "UseSlideShowForm" + std::to_string(slot); }

}  // namespace

bool ReadUseSlideShowForm(int32_t type, int slot) {
  if (!hasSlideFlags(type)) return false;
  TRMRegistry reg;
  reg.RootKey = hkey_CURRENT_USER;
  reg.AccessMask.key_ALL_ACCESS = false;
  reg.AccessMask.key_READ = true;
  reg.SubKey = DeviceSettingsKey(DeviceDisplayName(type));
  // A missing key is created, so asking for a flag that was never set gives false and leaves the
  // device key behind.
  reg.OpenKey(true);
  return reg.ReadBool(slideFlagName(slot));
}

void WriteUseSlideShowForm(int32_t type, int slot, bool value) {
  if (!hasSlideFlags(type)) return;
  // The access mask is left alone here, unlike in the reader, because the flag is to be written.
  TRMRegistry reg;
  reg.RootKey = hkey_CURRENT_USER;
  reg.SubKey = DeviceSettingsKey(DeviceDisplayName(type));
  reg.OpenKey(true);
  reg.WriteBool(slideFlagName(slot), value);
}

namespace {

constexpr int32_t kDefaultSlideSeconds = 5;

// Negative numbers count as unset too: -30 and 0 become 5, while 12 stays 12.
int32_t secondsOrDefault(int32_t value) { return value <= 0 ? kDefaultSlideSeconds : value; }

}  // namespace

bool ReadSlideShowSettings(std::string_view displayName, SlideShowSettings& settings) {
  try {
    // The key is opened before the first assignment, which is why a failed open leaves the
    // caller's settings untouched.
    SettingsKey key(hkey_CURRENT_USER, DeviceSettingsKey(displayName), true);
    settings.startDelay = secondsOrDefault(key->ReadInteger("SlideShow Start"));
    settings.pause = secondsOrDefault(key->ReadInteger("SlideShow Pause"));
    settings.enabled = key->ReadBool("SlideShow Enabled");
    return true;
  } catch (const KeystrelError&) {
    return false;
  }
}

// Stores the numbers as given, 0 and negatives included; the change to 5 seconds happens on
// reading. There is no catch, so a refused write reaches the caller.
void WriteSlideShowSettings(std::string_view displayName, const SlideShowSettings& settings) {
  SettingsKey key(hkey_CURRENT_USER, DeviceSettingsKey(displayName), false);
  key->WriteBool("SlideShow Enabled", settings.enabled);
  key->WriteInteger("SlideShow Start", settings.startDelay);
  key->WriteInteger("SlideShow Pause", settings.pause);
}

// A result of 0 can mean a stored 0, a missing value or a key that could not be opened; the caller
// cannot tell them apart.
int32_t ReadSlideCount(std::string_view displayName) {
  try {
    SettingsKey key(hkey_CURRENT_USER, DeviceSettingsKey(displayName), true);
    return key->ReadInteger("SlideCount");
  } catch (const KeystrelError&) {
    return 0;
  }
}

// Turns a refusal into a return value, so a caller can carry on without a stored count.
bool WriteSlideCount(std::string_view displayName, int32_t count) {
  try {
    SettingsKey key(hkey_CURRENT_USER, DeviceSettingsKey(displayName), false);
    key->WriteInteger("SlideCount", count);
    return true;
  } catch (const KeystrelError&) {
    return false;
  }
}

}  // namespace pinpad
