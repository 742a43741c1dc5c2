#pragma once
// TfrmPinPadSetup: the set-up dialog, where the operator picks the device the library drives and
// edits its settings. One page per device; picking a device of the kind that tests through the
// exports saves it at once, so that its tests reach it. Cancel (or any close without OK) puts
// the registry back as it was when the dialog opened: the configured device and the values of
// every device key a pick wrote, restored value by value (a key or value that was missing is
// removed again).
#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace pinpad {

// What the dialog asks of the library above it.
struct SetupDialogServices {
  // PINDevice_Close with the dialog's window: closes whatever device a test opened and clears
  // DeviceInitialized.
  std::function<void()> CloseDevice;
};

class TfrmPinPadSetup : public QDialog {
 public:
  explicit TfrmPinPadSetup(SetupDialogServices services, QWidget* parent = nullptr);
  ~TfrmPinPadSetup() override;

  // One device page: the port list and the settings fields it has.
  struct Page {
    QWidget* widget = nullptr;
    QComboBox* port = nullptr;
    QLineEdit* second = nullptr;   // merchant id or default message
    QComboBox* comType = nullptr;  // connection type
    QLineEdit* ipAddress = nullptr;
    QLineEdit* ipPort = nullptr;
  };

  QComboBox* cmbDeviceType = nullptr;
  QStackedWidget* PageControl = nullptr;
  QLabel* lblVersion = nullptr;
  // The page of a display name; nullptr for a name without a page.
  Page* PageOf(const std::string& displayName);
  const std::string& deviceAtOpening() const { return deviceAtOpening_; }

  void btnOKClick();
  void btnCancelClick();
  void cmbDeviceTypeChange();
  // Writes the selected device and its page's values; false (nothing written) on an invalid
  // Ingenico 6780 IP port.
  bool SaveSetupSettings();

  bool loading = false;

 protected:
  void done(int result) override;

 private:
  // A device key's values as they stood before the dialog first wrote them.
  struct KeyState {
    bool existed = false;
    std::map<std::string, std::optional<std::string>> values;
  };

  void BuildDeviceList();
  void BuildPages();
  void LoadSetupSettings();
  void ShowPageFor(const std::string& displayName);
  std::string SelectedDevice() const;
  bool ValidateMerchantID();
  void RememberKey(const std::string& displayName);
  void RestoreKey(const std::string& displayName);
  void RestoreConfiguredDevice();
  void CloseDeviceIfOpen();
  std::vector<std::string> PageValues(const std::string& displayName);

  SetupDialogServices services_;
  std::map<std::string, Page> pages_;
  Page noDevice_;
  std::string deviceAtOpening_ = "0";
  std::string savedDevice_ = "0";
  bool userPicked_ = false;
  bool restoreOnClose_ = true;
  std::optional<std::string> configuredAtOpening_;  // the raw "Pin Pad" value
  std::map<std::string, KeyState> remembered_;
};

// Dotted version texts compared number by number ("7.1.10" is above "7.1.2"); a part that is no
// number counts as 0, missing parts as 0.
int CompareDottedVersions(const std::string& a, const std::string& b);

// Runs the dialog modally; an error while it is built or shown is shown to the user.
void RunPinPadSetup(const SetupDialogServices& services);

}  // namespace pinpad
