/*
 * Carries the set-up dialog's values from the registry to its pages and back. The constructor
 * builds a page for each registered device, fills the list, loads the stored values and only then
 * connects the list's change signal. A pick closes whatever the pages opened, puts back the key of
 * the device picked before and, where the page asks for it, saves at once. SaveSetupSettings calls
 * RememberKey before it writes, because RestoreKey can undo only what was recorded. Closing goes
 * through done(), which restores the registry unless OK has cleared restoreOnClose_ first.
 */
#include "pinpad/core/windows/pin_pad_setup_form.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <exception>

#include "pinpad/core/base/device_type_table.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/device/application_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace pinpad {
namespace {

constexpr const char* kNoDevice = "No Device Configured";
// The value under kSettingsBaseKey that holds the display name of the configured device.
constexpr const char* kConfiguredValue = "Pin Pad";
constexpr const char* kNotAvailable = "This device is not available in this version.";
constexpr const char* kMinimumVx810Version = "7.1.2";

// The devices the list may offer, in its order, with the gate of each; a device is offered only
// when its page is registered too.
struct ListEntry {
  const char* name;
  // Ingenico needs the kOposLineDisplayKey key under HKEY_LOCAL_MACHINE; Version needs a product
  // version of at least kMinimumVx810Version, that version included.
  enum Gate { Always, Ingenico, Version } gate;
};

// The texts are more than labels: they are the keys of pages_, the input of
// DeviceTypeFromDisplayName and the name saved as the configured device, so a changed spelling
// breaks all three.
const ListEntry kDeviceList[] = {
    {"No Device Configured", ListEntry::Always},
    {"HHP TT8810", ListEntry::Always},
    {"HHP TT8500", ListEntry::Always},
    {"HHP TT8501", ListEntry::Always},
    {"Ingenico 3070", ListEntry::Ingenico},
    {"Ingenico 6550", ListEntry::Ingenico},
    {"Ingenico 6780", ListEntry::Ingenico},
    {"MagTek IPAD SC", ListEntry::Always},
    {"MagTek DynaPro SC", ListEntry::Always},
    {"Ingenico iSC250", ListEntry::Always},
    {"Ingenico iPP320 (US)", ListEntry::Always},
    {"VeriFone Mx 830", ListEntry::Always},
    {"VeriFone Mx 850", ListEntry::Always},
    {"VeriFone Mx 860", ListEntry::Always},
    {"VeriFone Mx 870", ListEntry::Always},
    {"VeriFone Mx 880", ListEntry::Always},
    {"VeriFone PINPad 1000", ListEntry::Always},
    {"VeriFone SC 5000 (Canadian Debit)", ListEntry::Always},
    {"VeriFone Vx 810 (Canadian Debit)", ListEntry::Version},
    {"WelchAllyn HHP 3100", ListEntry::Always},
};

// Ignores the gates: an Ingenico 3070 counts as known here even on a machine where the list leaves
// it out.
bool InDeviceList(const std::string& name) {
  return std::any_of(std::begin(kDeviceList), std::end(kDeviceList),
                     [&](const ListEntry& e) { return name == e.name; });
}

// Both overloads accept a null widget, so a page without a field yields an empty text; so does a
// combo box with nothing selected.
std::string Text(const QLineEdit* e) { return e ? e->text().toStdString() : std::string(); }
std::string Text(const QComboBox* c) {
  return c && c->currentIndex() >= 0 ? c->currentText().toStdString() : std::string();
}

// A text that is not found selects either the first entry or nothing. With ports 1 to 8 and a
// stored "12", the box shows "1" when firstWhenMissing is set and otherwise stays blank, which
// PageValues later reads as an empty port.
void SelectText(QComboBox* c, const std::string& text, bool firstWhenMissing) {
  if (!c) return;
  int i = c->findText(QString::fromStdString(text));
  if (i < 0 && firstWhenMissing && c->count() > 0) i = 0;
  c->setCurrentIndex(i);
}

bool HasValue(const DeviceSettingsLayout* layout, std::string_view value) {
  return layout &&
         std::find(layout->values.begin(), layout->values.end(), value) != layout->values.end();
}

// HKEY_LOCAL_MACHINE "SOFTWARE\Paylane" "VERSION", read without creating the key: empty when
// the key or the value is missing.
std::string ProductVersion() {
  return platform::regReadString(HKEY_LOCAL_MACHINE, std::string(kProductKey), "VERSION")
      .value_or("");
}

}  // namespace

int CompareDottedVersions(const std::string& a, const std::string& b) {
  auto parts = [](const std::string& s) {
    std::vector<long long> out;
    size_t start = 0;
    // The <= gives an empty text one part, 0, and a text ending in a dot a last part of 0.
    while (start <= s.size()) {
      size_t dot = s.find('.', start);
      if (dot == std::string::npos) dot = s.size();
      long long v = 0;
      const std::string part(
          platform::trimmed(s.substr(start, dot - start), platform::Blanks::kControls));
      auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
      // The part must be a number to its last character: "2b" counts as 0, not 2, and so does a
      // number too large for long long.
      if (ec != std::errc() || p != part.data() + part.size()) v = 0;
      out.push_back(v);
      start = dot + 1;
    }
    return out;
  };
  std::vector<long long> x = parts(a), y = parts(b);
  const size_t n = std::max(x.size(), y.size());
  // Padding makes both lists equally long; without it the vector comparison would put "7.1" below
  // "7.1.0". For "7.1.10" and "7.1.2" the first two parts are equal and 10 > 2 gives 1.
  x.resize(n, 0);
  y.resize(n, 0);
  return x < y ? -1 : (x > y ? 1 : 0);
}

TfrmPinPadSetup::TfrmPinPadSetup(SetupDialogServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
  setObjectName("frmPinPadSetup");
  setWindowTitle(kSetupTitle);
  // A fixed border with the system menu's close box only.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(334, 418);
  // The page handlers and the change handlers save nothing while the dialog is built and loaded.
  loading = true;
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Keystrel:"));
  cmbDeviceType = new QComboBox;
  cmbDeviceType->setObjectName("cmbDeviceType");
  cmbDeviceType->setMaxVisibleItems(20);
  top->addWidget(cmbDeviceType, 1);
  layout->addLayout(top);
  PageControl = new QStackedWidget;
  PageControl->setObjectName("PageControl");
  layout->addWidget(PageControl, 1);
  auto* bottom = new QHBoxLayout;
  lblVersion = new QLabel("v");
  lblVersion->setObjectName("lblVersion");
  bottom->addWidget(lblVersion);
  bottom->addStretch();
  auto* ok = new QPushButton("&OK");
  ok->setObjectName("btnOK");
  auto* cancel = new QPushButton("&Cancel");
  cancel->setObjectName("btnCancel");
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  layout->addLayout(bottom);
  connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(cancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });

  // Pages and list must both exist before LoadSetupSettings, which fills the one and selects in
  // the other. The COM type handlers come after it: a stored type that is already the selected
  // entry changes no index and raises no signal, so the fields that depend on it would not be
  // adjusted.
  BuildPages();
  BuildDeviceList();
  LoadSetupSettings();
  RunComTypeHandlers();
  // The service replaces the library's own reader when it is set; if the version cannot be read,
  // the label is just "v".
  const std::string version = services_.ReadLibraryVersionValue
                                  ? services_.ReadLibraryVersionValue("FileVersion")
                                  : ReadLibraryVersionValue("FileVersion");
  lblVersion->setText(QString::fromStdString("v" + version));
  loading = false;
  // Connected last, because filling the list and selecting the configured device also change the
  // index and would otherwise count as a pick by the operator.
  connect(cmbDeviceType, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading) cmbDeviceTypeChange();
  });
}

// Covers a dialog destroyed without being closed. After done() the set of families is already
// empty, so this second pass closes a device only if the library still reports one.
TfrmPinPadSetup::~TfrmPinPadSetup() { CloseWhatPagesOpened(); }

// --- Pages and list --------------------------------------------------------------------------

const SetupPage* TfrmPinPadSetup::RegisteredPage(const std::string& name) const {
  const DeviceType type = DeviceTypeFromDisplayName(name);
  // "No Device Configured" has no registered page; its page is made by BuildPages, and the nullptr
  // keeps callers from looking for handlers or settings there.
  return type == kNoDeviceConfigured ? nullptr : SetupPageOf(type);
}

TfrmPinPadSetup::Page& TfrmPinPadSetup::AddGroupPage(const std::string& name,
                                                     const QString& caption,
                                                     const QString& objectName) {
  Page page;
  page.widget = new QWidget;
  page.widget->setObjectName(objectName);
  auto* box = new QGroupBox(caption, page.widget);
  auto* outer = new QVBoxLayout(page.widget);
  outer->addWidget(box);
  page.form = new QFormLayout(box);
  PageControl->addWidget(page.widget);
  // The reference stays valid while further pages are added, since a std::map does not move its
  // entries; the COM type connection in AddPage depends on that.
  return pages_[name] = page;
}

void TfrmPinPadSetup::AddPage(const std::string& name, const SetupPage& registered) {
  Page& page = AddGroupPage(name, QString::fromStdString(registered.caption),
                            QString::fromStdString(registered.objectName));
  QFormLayout* form = page.form;
  // The settings layout decides the rows. Its value 0 is the COM port, so the loop over the others
  // starts at 1; a device without a layout gets only what its Build adds.
  if (const DeviceSettingsLayout* layout = FindDeviceSettingsLayout(name)) {
    page.port = new QComboBox;
    page.port->setToolTip("Pin pad serial COM Port");
    for (int i = 1; i <= registered.ports; ++i) page.port->addItem(QString::number(i));
    page.port->setEnabled(registered.portEnabled);
    page.portLabel = new QLabel("COM Port");
    form->addRow(page.portLabel, page.port);
    for (size_t v = 1; v < layout->values.size(); ++v) {
      const std::string_view value = layout->values[v];
      // Merchant ID and default message share the field page.second, so a layout can hold just one
      // of the two.
      if (value == "MID") {
        page.second = new QLineEdit;
        page.second->setMaxLength(30);
        form->addRow("Merchant ID", page.second);
      } else if (value == "Default Message") {
        page.second = new QLineEdit("Ready");
        page.second->setMaxLength(16);
        form->addRow("Default Message", page.second);
      } else if (value == "COM Type" && !registered.comTypes.empty()) {
        page.comType = new QComboBox;
        for (const std::string& type : registered.comTypes)
          page.comType->addItem(QString::fromStdString(type));
        form->addRow(registered.comTypeLabel, page.comType);
      } else if (value == "IP Address") {
        page.ipAddress = new QLineEdit("0.0.0.0");
        page.ipAddressLabel = new QLabel("IP Address:");
        form->addRow(page.ipAddressLabel, page.ipAddress);
      } else if (value == "IP Port") {
        page.ipPort = new QLineEdit("0");
        page.ipPortLabel = new QLabel("Port:");
        form->addRow(page.ipPortLabel, page.ipPort);
      }
    }
  }
  // Build runs after the layout's rows exist, so it can use the port, text and COM type widgets of
  // the page.
  if (registered.Build) registered.Build(*this, name, page);
  if (page.comType && registered.ComTypeChanged) {
    // The handler is copied, so the connection does not depend on the registration staying alive.
    // It is connected after the types were added, because adding the first one already changes the
    // index.
    const auto changed = registered.ComTypeChanged;
    connect(page.comType, &QComboBox::currentIndexChanged, this,
            [changed, &page] { changed(page); });
  }
}

void TfrmPinPadSetup::BuildPages() {
  AddGroupPage(kNoDevice, kNoDevice, "tabNoDevice");
  // Goes through the whole device table, not kDeviceList, so that a device the list never offers
  // still gets its page if it is configured.
  for (const DeviceTypeRow& row : DeviceTypeRows()) {
    const std::string name(row.displayName);
    if (const SetupPage* registered = RegisteredPage(name)) AddPage(name, *registered);
  }
}

void TfrmPinPadSetup::BuildDeviceList() {
  TRMRegistry reg;
  const bool ingenico = reg.KeyExists("HKEY_LOCAL_MACHINE\\" + std::string(kOposLineDisplayKey));
  const std::string version = ProductVersion();
  // A missing or empty version keeps the Vx 810 out. "7.1.10" lets it in because 10 > 2, and "8"
  // does because it compares as 8.0.0.
  const bool vx810 = !version.empty() && CompareDottedVersions(version, kMinimumVx810Version) >= 0;
  cmbDeviceType->clear();
  for (const ListEntry& e : kDeviceList) {
    if (e.gate == ListEntry::Ingenico && !ingenico) continue;
    if (e.gate == ListEntry::Version && !vx810) continue;
    // The entry for no device has no registered page and would be dropped without this exception.
    if (e.name != std::string(kNoDevice) && !RegisteredPage(e.name)) continue;
    cmbDeviceType->addItem(e.name);
  }
}

TfrmPinPadSetup::Page* TfrmPinPadSetup::PageOf(const std::string& displayName) {
  auto it = pages_.find(displayName);
  return it == pages_.end() ? nullptr : &it->second;
}

QPushButton* TfrmPinPadSetup::ButtonOf(const std::string& name, const std::string& caption) {
  Page* page = PageOf(name);
  if (!page) return nullptr;
  // The comparison uses the text as it was set, so a shortcut mark "&" must be part of the
  // caption; the first match wins.
  for (QPushButton* b : page->buttons)
    if (b->text().toStdString() == caption) return b;
  return nullptr;
}

void TfrmPinPadSetup::ShowPageFor(const std::string& displayName) {
  Page* page = PageOf(displayName);
  // A name without a page falls back to the page for no device, which BuildPages has to have made.
  PageControl->setCurrentWidget(page ? page->widget : pages_[kNoDevice].widget);
}

std::string TfrmPinPadSetup::SelectedDevice() const { return Text(cmbDeviceType); }

void TfrmPinPadSetup::RunComTypeHandlers() {
  for (auto& [name, page] : pages_) {
    const SetupPage* registered = RegisteredPage(name);
    if (page.comType && registered && registered->ComTypeChanged) registered->ComTypeChanged(page);
  }
}

// --- Settings ------------------------------------------------------------------------------

void TfrmPinPadSetup::LoadSetupSettings() {
  // Kept as an optional, because a missing value and an empty one are put back differently on
  // Cancel: the first is deleted, the second written.
  configuredAtOpening_ =
      platform::regReadString(HKEY_CURRENT_USER, std::string(kSettingsBaseKey), kConfiguredValue);
  std::string configured = configuredAtOpening_.value_or("");
  if (configured.empty()) configured = kNoDevice;
  deviceAtOpening_ = configured;
  // A device of a family this library is not built with: a page that says so, and the list
  // without a selection (OK keeps it configured unless another device is picked).
  if (!PageOf(configured) && InDeviceList(configured)) {
    // Must be added before the page is shown and the index looked up: PageOf then finds the name,
    // the list does not, and the selection becomes -1. A name that is not in kDeviceList either
    // gets no page and selects "No Device Configured", while deviceAtOpening_ still keeps it.
    Page& page = AddGroupPage(configured, QString::fromStdString(configured), "tabNotAvailable");
    auto* label = new QLabel(kNotAvailable);
    label->setObjectName("lblNotAvailable");
    label->setWordWrap(true);
    page.form->addRow(label);
  }
  ShowPageFor(configured);
  const int index =
      cmbDeviceType->findText(QString::fromStdString(PageOf(configured) ? configured : kNoDevice));
  cmbDeviceType->setCurrentIndex(index);

  // Every device's values into its page. A device without a key reads as its readers would
  // read a missing key (port 1, every text empty) without making the key: the dialog leaves the
  // registry alone until a pick.
  for (const DeviceSettingsLayout& layout : DeviceSettingsLayouts()) {
    const std::string name(layout.displayName);
    Page* page = PageOf(name);
    const SetupPage* registered = RegisteredPage(name);
    if (!page || !registered) continue;
    DeviceSettings s;
    if (platform::regKeyExists(HKEY_CURRENT_USER, DeviceSettingsKey(name))) {
      try {
        s = ReadDeviceSettings(name);
      } catch (const std::exception&) {
        continue;  // a value the strict conversion refuses: the page keeps its defaults
      }
    } else {
      s.comPort = 1;
      // One text for each value after the port, which is held apart in comPort: text v - 1 belongs
      // to layout value v.
      s.texts.assign(layout.values.size() - 1, std::string());
    }
    SelectText(page->port, std::to_string(s.comPort), registered->firstPortWhenMissing);
    for (size_t v = 1; v < layout.values.size() && v - 1 < s.texts.size(); ++v) {
      const std::string& text = s.texts[v - 1];
      const std::string_view value = layout.values[v];
      if (value == "MID")
        page->second->setText(QString::fromStdString(text));
      else if (value == "Default Message")
        page->second->setText(QString::fromStdString(text.empty() ? "Ready" : text));
      else if (value == "COM Type" && page->comType)
        SelectText(page->comType, text, true);
      else if (value == "IP Address")
        page->ipAddress->setText(QString::fromStdString(text));
      else if (value == "IP Port")
        page->ipPort->setText(QString::fromStdString(text));
    }
  }
  // The first pick will ask RestoreKey for this device; as nothing has been recorded for it unless
  // it was saved, that call normally does nothing.
  savedDevice_ = configured;
}

// Returns the texts in the order of the layout, port first, as WriteDeviceSettings receives them.
// A value with no field here gets an empty text so that the ones after it keep their positions,
// and a COM type without a choice is "Serial". Without a page or a layout the result is empty.
std::vector<std::string> TfrmPinPadSetup::PageValues(const std::string& name) {
  Page* page = PageOf(name);
  const DeviceSettingsLayout* layout = FindDeviceSettingsLayout(name);
  std::vector<std::string> values;
  if (!page || !layout) return values;
  values.push_back(Text(page->port));
  for (size_t v = 1; v < layout->values.size(); ++v) {
    const std::string_view value = layout->values[v];
    if (value == "MID" || value == "Default Message")
      values.push_back(Text(page->second));
    else if (value == "COM Type")
      values.push_back(page->comType ? Text(page->comType) : "Serial");
    else if (value == "IP Address")
      values.push_back(Text(page->ipAddress));
    else if (value == "IP Port")
      values.push_back(Text(page->ipPort));
    else
      values.emplace_back();
  }
  return values;
}

void TfrmPinPadSetup::RememberKey(const std::string& name) {
  // The first record stands. A second save of the same device would otherwise record the dialog's
  // own values as the original ones, and Cancel would restore those.
  if (remembered_.count(name)) return;
  KeyState state;
  const std::string key = DeviceSettingsKey(name);
  state.existed = platform::regKeyExists(HKEY_CURRENT_USER, key);
  // For a key that does not exist each value is recorded as missing, which makes RestoreKey delete
  // it later.
  if (const DeviceSettingsLayout* layout = FindDeviceSettingsLayout(name))
    for (std::string_view value : layout->values)
      state.values[std::string(value)] =
          state.existed ? platform::regReadString(HKEY_CURRENT_USER, key, value) : std::nullopt;
  remembered_[name] = state;
}

void TfrmPinPadSetup::RestoreKey(const std::string& name) {
  auto it = remembered_.find(name);
  if (it == remembered_.end()) return;
  // Only the values the dialog writes go back; whatever another window saved under the key (the
  // slide-show manager's settings, slot flags, slide count) stays.
  const std::string key = DeviceSettingsKey(name);
  HKEY k = nullptr;
  // Does nothing if the key cannot be opened. A recorded text is written back and a value recorded
  // as missing is deleted: a port of "3" changed to "7" becomes "3" again, while one that was
  // first written by the dialog disappears.
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &k) == ERROR_SUCCESS) {
    for (const auto& [value, text] : it->second.values) {
      if (text)
        platform::regWriteString(HKEY_CURRENT_USER, key, value, *text);
      else
        ::RegDeleteValueA(k, value.c_str());
    }
    ::RegCloseKey(k);
  }
  // A key the dialog made goes again when nothing else was saved in it.
  if (!it->second.existed && platform::regValueNames(HKEY_CURRENT_USER, key).empty() &&
      platform::regSubKeys(HKEY_CURRENT_USER, key).empty()) {
    HKEY base = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, std::string(kSettingsBaseKey).c_str(), 0, KEY_ALL_ACCESS,
                        &base) == ERROR_SUCCESS) {
      ::RegDeleteKeyA(base, name.c_str());
      ::RegCloseKey(base);
    }
  }
  // Erased last, because a call from RestoreConfiguredDevice passes a name that lives inside this
  // entry. Once it is gone, picking the device again records its key afresh.
  remembered_.erase(it);
}

bool TfrmPinPadSetup::ValidateIpPort(const std::string& name) {
  Page* page = PageOf(name);
  if (!page || !page->ipPort) return true;
  // The port counts only for a connection over TCP/IP; on another the field is not in use.
  if (page->comType && Text(page->comType) != "TCP/IP") return true;
  const std::string port = Text(page->ipPort);
  if (port.empty()) return true;
  // The whole text must be a number from 1 to 65535, both included: "80x" stops at the x, "-5" and
  // "0" are too low, and a number beyond long long sets an error code. An empty port has already
  // passed.
  long long v = 0;
  auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), v);
  if (ec == std::errc() && p == port.data() + port.size() && v >= 1 && v <= 65535) return true;
  platform::ui().messageBox("The IP Port number must be a positive integer value less than 65535",
                            "Keystrel", platform::kMbOk | platform::kMbIconWarning);
  return false;
}

bool TfrmPinPadSetup::SaveSetupSettings() {
  const std::string name = SelectedDevice();
  // With nothing selected there is nothing to write, and this counts as success so that OK can
  // close the dialog.
  if (name.empty()) return true;
  // The port is checked before the first write, so a refusal leaves the registry untouched. After
  // that the old values are recorded, the device name is written, BeforeSave runs and the page's
  // values follow.
  if (!ValidateIpPort(name)) return false;
  RememberKey(name);
  WriteConfiguredDeviceName(name);
  if (name == kNoDevice) return true;
  if (const SetupPage* registered = RegisteredPage(name); registered && registered->BeforeSave)
    registered->BeforeSave();
  WriteDeviceSettings(name, PageValues(name));
  return true;
}

bool TfrmPinPadSetup::ValidateMerchantID() {
  const std::string name = SelectedDevice();
  // Applies only to a device whose layout has a merchant ID. It is called from OK and not from
  // SaveSetupSettings, so a page saved on pick is written even while its ID is blank.
  if (!HasValue(FindDeviceSettingsLayout(name), "MID") || !PageOf(name)) return true;
  if (!platform::trimmed(Text(PageOf(name)->second), platform::Blanks::kControls).empty())
    return true;
  platform::ui().messageBox("Invalid Merchant ID", "Keystrel",
                            platform::kMbOk | platform::kMbIconWarning);
  return false;
}

void TfrmPinPadSetup::CloseDeviceIfOpen() {
  LibraryState& lib = Library();
  // Either sign is enough: a pad object may exist without the initialized flag, and the flag may
  // be set without an object.
  if ((lib.CurrentPINPad || lib.DeviceInitialized) && services_.CloseDevice)
    services_.CloseDevice();
}

void TfrmPinPadSetup::CloseWhatPagesOpened() {
  // The families first (a script server, an OPOS pad, a port a test left open), whatever device
  // is configured now, then the device the exports opened.
  const std::set<std::string> families = std::move(touchedFamilies_);
  // Emptied before the Close entries run, so a family is closed once for each time it was marked;
  // a moved-from set has no guaranteed content, hence the explicit clear.
  touchedFamilies_.clear();
  for (const std::string& family : families) {
    // Caught for each family separately, so that one failing Close does not keep the remaining
    // families or the device open.
    try {
      CallDriver(DriverEntriesOf(family).Close, platform::handleOf(this));
    } catch (const std::exception& e) {
      WriteDebugLog("Closing " + family + " failed: " + e.what());
    }
  }
  CloseDeviceIfOpen();
  LibraryState& lib = Library();
  // Cleared even when no CloseDevice service is set; the active type is reset only if no pad
  // object is left.
  lib.DeviceInitialized = false;
  if (!lib.CurrentPINPad) lib.ActiveDeviceType = 0;
}

void TfrmPinPadSetup::cmbDeviceTypeChange() {
  // From here on OK saves the selection, even if the operator has returned to the entry shown at
  // the start.
  userPicked_ = true;
  const std::string name = SelectedDevice();
  ShowPageFor(name);
  {
    // The destructor below takes the wait cursor off again even if closing throws; a missing
    // restore would leave it on for the whole application.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
      ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    CloseWhatPagesOpened();
  }
  // The device picked before gets back what it had before the dialog wrote it.
  if (savedDevice_ != "0" && savedDevice_ != name) {
    loading = true;
    RestoreKey(savedDevice_);
    loading = false;
  }
  // Set whether or not the page is saved now. Pages without savedOnPick are written at OK, and
  // until then RestoreKey finds nothing recorded for them.
  savedDevice_ = name;
  if (const SetupPage* registered = RegisteredPage(name); registered && registered->savedOnPick)
    SaveSetupSettings();
}

void TfrmPinPadSetup::btnOKClick() {
  if (!ValidateMerchantID()) return;
  // A configured device that the list does not offer stays unless the operator picked another.
  if (!userPicked_ && cmbDeviceType->findText(QString::fromStdString(deviceAtOpening_)) < 0 &&
      deviceAtOpening_ != kNoDevice) {
    // Closes without writing, so the stored name survives although the list shows no selection or
    // "No Device Configured".
    restoreOnClose_ = false;
    accept();
    return;
  }
  // A refused value keeps the dialog open. restoreOnClose_ has to be cleared before accept(),
  // which calls done() directly.
  if (!SaveSetupSettings()) return;
  restoreOnClose_ = false;
  accept();
}

// Escape and the close box also end in reject(), so they restore the registry in the same way.
void TfrmPinPadSetup::btnCancelClick() { reject(); }

void TfrmPinPadSetup::RestoreConfiguredDevice() {
  // The iterator moves on before the call, because RestoreKey erases the entry it was standing on.
  for (auto it = remembered_.begin(); it != remembered_.end();) RestoreKey((it++)->first);
  if (configuredAtOpening_) {
    platform::regWriteString(HKEY_CURRENT_USER, std::string(kSettingsBaseKey), kConfiguredValue,
                             *configuredAtOpening_);
  } else {
    HKEY k = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, std::string(kSettingsBaseKey).c_str(), 0, KEY_ALL_ACCESS,
                        &k) == ERROR_SUCCESS) {
      ::RegDeleteValueA(k, kConfiguredValue);
      ::RegCloseKey(k);
    }
  }
}

void TfrmPinPadSetup::done(int result) {
  // Closing comes before restoring, so the Close entries still run against the settings the pages
  // were using.
  CloseWhatPagesOpened();
  if (restoreOnClose_) RestoreConfiguredDevice();
  QDialog::done(result);
}

void RunPinPadSetup(const SetupDialogServices& services) {
  try {
    // Qt needs the application object before the first widget is constructed, so a failure here
    // ends the call with just a log line.
    EnsureApplicationObject();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("The set-up dialog cannot open: ") + e.what());
    return;
  }
  try {
    TfrmPinPadSetup dialog(services);
    dialog.exec();
  } catch (const std::exception& e) {
    platform::ui().messageBox(e.what(), kSetupTitle, platform::kMbOk | platform::kMbIconError);
  }
}

}  // namespace pinpad
