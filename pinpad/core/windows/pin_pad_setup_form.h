#pragma once
// TfrmPinPadSetup: the set-up dialog, where the operator picks the device the library drives and
// edits its settings. One page per device, registered by the device's family (setup_page.h);
// the list offers only the devices whose page is registered. Picking a device whose page says so
// saves it at once, so that its tests reach it. Cancel (or any close without OK) puts
// the registry back as it was when the dialog opened: the configured device and the values of
// every device key a pick wrote, restored value by value (a key or value that was missing is
// removed again).
#include <QDialog>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/core/windows/setup_page.h"
#include "platform/window_handles.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace pinpad {

// What the dialog asks of the library above it: the exports the device pages call (each with
// the dialog's window), and the outside services the pages open. An export left empty answers
// 1 ("Function not supported by device").
struct SetupDialogServices {
  using HWND = platform::HWND;

  // PINDevice_Close with the dialog's window: closes whatever device a test opened and clears
  // DeviceInitialized.
  std::function<void()> CloseDevice;
  std::function<int32_t(HWND)> Init;             // PINDevice_Init
  std::function<int32_t()> GetConfiguredDevice;  // PINDevice_GetConfiguredDevice
  std::function<int32_t(HWND, const std::string& ccNum, const std::string& amount,
                        std::string* pinBlock, std::string* pinKey)>
      PromptPIN;
  std::function<int32_t(HWND, const std::string& title, const std::string& ccNum,
                        const std::string& amount, std::string* pinBlock, std::string* pinKey)>
      PromptPINEx;
  std::function<int32_t(HWND, int32_t* cardType)> PromptDebitOrCredit;
  std::function<int32_t(HWND, const std::string& track2, const std::string& amount,
                        int32_t language, int32_t transactionType, int32_t tipSupport,
                        std::string* pinBlock, std::string* macBlock, std::string* bankAccountType,
                        std::string* serialNo, int32_t* tipAmount)>
      PromptCanadianDebitPIN;
  std::function<int32_t(HWND)> ShowLogo;  // PINDevice_ShowLogo
  // A value of the library file's version ("FileVersion"); empty when it cannot be read.
  // Unset: ReadLibraryVersionValue.
  std::function<std::string(const std::string& valueName)> ReadLibraryVersionValue;
  // The slide-show image manager for a device type and COM port; unset: the library's own.
  std::function<void(int32_t type, int32_t comPort)> RunSlideShowManager;
  // Opens a file (a Windows path) with the desktop's default application; unset: ShellOpenFile.
  std::function<void(const std::string& winPath)> ShellOpenFile;
};

class TfrmPinPadSetup : public QDialog {
 public:
  explicit TfrmPinPadSetup(SetupDialogServices services, QWidget* parent = nullptr);
  ~TfrmPinPadSetup() override;

  using Page = SetupPageWidgets;

  QComboBox* cmbDeviceType = nullptr;
  QStackedWidget* PageControl = nullptr;
  QLabel* lblVersion = nullptr;
  // The page of a display name; nullptr for a name without a page.
  Page* PageOf(const std::string& displayName);
  // The button of a page by its caption; nullptr when the page has none.
  QPushButton* ButtonOf(const std::string& displayName, const std::string& caption);
  const std::string& deviceAtOpening() const { return deviceAtOpening_; }

  void btnOKClick();
  void btnCancelClick();
  void cmbDeviceTypeChange();
  // Writes the selected device and its page's values; false (nothing written) when a value is
  // refused (an IP port outside 1 to 65535).
  bool SaveSetupSettings();

  bool loading = false;

  // --- What the device pages use (setup_page.h) --------------------------------------------
  platform::HWND Window();
  const SetupDialogServices& Services() const { return services_; }
  std::string SelectedDevice() const;
  // PINDevice_GetConfiguredDevice.
  int32_t ConfiguredType();
  // Adds a button below the page's fields; a click runs the handler through Handle.
  QPushButton* AddButton(Page& page, const char* caption, std::function<void()> handler,
                         bool enabled = true);
  // Runs a handler; an error it raises is shown to the user.
  void Handle(const std::function<void()>& handler);
  // The device object, opened through PINDevice_Init when missing; false (after "Unable to
  // initialize device" titled `title`) when that fails.
  bool HaveDeviceObject(const char* title);
  // The slide-show image manager for a device type and COM port.
  void OpenSlideShowManager(int32_t type, int32_t comPort);
  void ShellOpen(const std::string& winPath);
  // The logo dialog of the pages (filter and file name), which some pages change for a while.
  struct PictureDialogState {
    std::string filter = "Bitmaps|*.bmp";
    std::string fileName = "logo.bmp";
  };
  PictureDialogState& PictureDialog() { return picture_; }
  std::optional<std::string> RunOpenPictureDialog();
  // Marks a family whose entries a page called: its Close entry (driver_table.h) runs when the
  // window closes or another device is picked.
  void CloseFamilyWhenDone(std::string_view driverTable) {
    touchedFamilies_.insert(std::string(driverTable));
  }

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
  void AddPage(const std::string& name, const SetupPage& registered);
  Page& AddGroupPage(const std::string& name, const QString& caption, const QString& objectName);
  void LoadSetupSettings();
  void ShowPageFor(const std::string& displayName);
  bool ValidateMerchantID();
  bool ValidateIpPort(const std::string& name);
  void RememberKey(const std::string& displayName);
  void RestoreKey(const std::string& displayName);
  void RestoreConfiguredDevice();
  void CloseDeviceIfOpen();
  // Closes every family a page called and the device, and clears DeviceInitialized.
  void CloseWhatPagesOpened();
  std::vector<std::string> PageValues(const std::string& displayName);
  void RunComTypeHandlers();
  const SetupPage* RegisteredPage(const std::string& displayName) const;

  SetupDialogServices services_;
  std::map<std::string, Page> pages_;
  std::string deviceAtOpening_ = "0";
  std::string savedDevice_ = "0";
  bool userPicked_ = false;
  bool restoreOnClose_ = true;
  std::optional<std::string> configuredAtOpening_;  // the raw "Pin Pad" value
  std::map<std::string, KeyState> remembered_;
  std::set<std::string> touchedFamilies_;
  PictureDialogState picture_;  // OpenPictureDialog1
};

// Dotted version texts compared number by number ("7.1.10" is above "7.1.2"); a part that is no
// number counts as 0, missing parts as 0.
int CompareDottedVersions(const std::string& a, const std::string& b);

// A value ("FileVersion") of the version record of the loaded library "Keystrel.dll"
// (libKeystrel.so), read from its string table under its first translation; empty when the
// library is not loaded or the value cannot be read. `file` names another binary (a host path).
std::string ReadLibraryVersionValue(const std::string& valueName, const std::string& file = {});

// Runs the dialog modally; an error while it is built or shown is shown to the user.
void RunPinPadSetup(const SetupDialogServices& services);

}  // namespace pinpad
