#pragma once
// The device pages of the set-up dialog. Each device family registers the page of every device
// type it drives (its buttons and their handlers live in the family's folder); the second-
// generation types' pages are the core's own. The dialog builds the settings fields of a page
// from the device's settings layout (device_settings.h) and offers a device in its list only
// when its page is registered: a device whose family is not built into the library is not
// offered, and when it is the configured device the dialog shows a page saying it is not
// available in this version.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pinpad {

class TfrmPinPadSetup;

// The widgets of one device page, as the dialog builds them from the device's settings layout;
// a field the device has no value for stays nullptr.
struct SetupPageWidgets {
  QWidget* widget = nullptr;
  QFormLayout* form = nullptr;  // the page's group: fields first, then the buttons
  QComboBox* port = nullptr;    // entries "1" to SetupPage::ports
  QLabel* portLabel = nullptr;
  QLineEdit* second = nullptr;   // merchant id or default message
  QComboBox* comType = nullptr;  // connection type
  QLineEdit* ipAddress = nullptr;
  QLabel* ipAddressLabel = nullptr;
  QLineEdit* ipPort = nullptr;
  QLabel* ipPortLabel = nullptr;
  std::vector<QPushButton*> buttons;  // in the order the page added them
};

// A device type's page as its family registers it.
struct SetupPage {
  std::string caption = {};     // the page's group caption ("VeriFone MX850")
  std::string objectName = {};  // the page's object name ("tabMX850")
  int ports = 9;                // the port list's entries "1" to ports
  bool portEnabled = true;
  // The connection types the page offers, in order; none: the page has no such field (a
  // device whose settings hold a type it does not show stores "Serial").
  std::vector<std::string> comTypes = {};
  QString comTypeLabel = "Communication Type";
  // A stored port that the list does not hold selects the list's first entry (else none).
  bool firstPortWhenMissing = false;
  // The device is saved the moment it is picked; tests drive the page through the exports and
  // need it stored.
  bool savedOnPick = false;
  // Adds the page's buttons (TfrmPinPadSetup::AddButton) and connects its change handlers.
  // `name` is the device's display name.
  std::function<void(TfrmPinPadSetup& dialog, const std::string& name, SetupPageWidgets& page)>
      Build = {};
  // Enables or disables the fields for the connection type chosen; also run once the stored
  // values are loaded. Saves nothing.
  std::function<void(SetupPageWidgets& page)> ComTypeChanged = {};
  // Runs when the device's values are saved, before they are written.
  std::function<void()> BeforeSave = {};
};

// Registers (or, with an empty caption, removes) the page of a device type.
void RegisterSetupPage(int32_t type, SetupPage page);
// The registered page of a type; nullptr when none is.
const SetupPage* SetupPageOf(int32_t type);

}  // namespace pinpad
