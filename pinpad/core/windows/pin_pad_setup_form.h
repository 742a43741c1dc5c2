#pragma once
// TfrmPinPadSetup: the set-up dialog, where the operator picks the device the library drives and
// edits its settings. One page per device; picking a device of the kind that tests through the
// exports saves it at once, so that its tests reach it. Cancel (or any close without OK) puts
// the registry back as it was when the dialog opened: the configured device and the values of
// every device key a pick wrote, restored value by value (a key or value that was missing is
// removed again).
#include <QDialog>
#include <QImage>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/window_handles.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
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

  // The kinds of device page, by the handlers their buttons run.
  enum class PageKind;

  // One device page: the port list, the settings fields it has, and its buttons.
  struct Page {
    QWidget* widget = nullptr;
    QComboBox* port = nullptr;
    QLabel* portLabel = nullptr;
    QLineEdit* second = nullptr;   // merchant id or default message
    QComboBox* comType = nullptr;  // connection type
    QLineEdit* ipAddress = nullptr;
    QLabel* ipAddressLabel = nullptr;
    QLineEdit* ipPort = nullptr;
    QLabel* ipPortLabel = nullptr;
    std::vector<QPushButton*> buttons;
  };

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
  // Writes the selected device and its page's values; false (nothing written) on an invalid
  // Ingenico 6780 IP port.
  bool SaveSetupSettings();

  bool loading = false;

 protected:
  void done(int result) override;

 private:
  struct PictureDialogState {
    std::string filter = "Bitmaps|*.bmp";
    std::string fileName = "logo.bmp";
  };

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
  // Closes every family a page called and the device, and clears DeviceInitialized.
  void CloseWhatPagesOpened();
  std::vector<std::string> PageValues(const std::string& displayName);

  // The device pages (setup_pages.cpp).
  static PageKind KindOfPage(const std::string& displayName);
  void AddPageButtons(PageKind kind, const std::string& name, Page& page, QFormLayout* form);
  void ConnectPageHandlers(PageKind kind, const std::string& name, Page& page);
  void RunComTypeHandlers();
  platform::HWND Window();
  // Opens the TT85xx pad of page `name` on its saved connection type and port; 0 when it opened.
  int32_t OpenTT85xx(const std::string& name);
  // Closes the TT85xx family when a handler's work ends, however it ends.
  struct TT85xxCloser {
    TfrmPinPadSetup* dialog;
    ~TT85xxCloser();
  };
  int32_t ConfiguredType();
  // Runs a handler; an error it raises is shown to the user.
  void Handle(const std::function<void()>& handler);
  void ShowTestResult(int32_t result);
  // The device object, opened through PINDevice_Init when missing; false (after "Unable to
  // initialize device") when that fails.
  bool HaveDeviceObject(const char* title);
  void OpenSlideShowManager(int32_t type, int32_t comPort);
  void ShellOpen(const std::string& winPath);
  std::optional<std::string> RunOpenPictureDialog();
  // Marks a family whose entries a page called, for CloseWhatPagesOpened.
  void Touch(const std::string& family) { touchedFamilies_.insert(family); }
  int32_t HHPPort(const std::string& name);
  int32_t TT85xxPort(const std::string& name);

  void goClick(const std::string& family, const std::string& name);  // HHP 3100 and TT8810 logo
  void EditLogoTemplateClick(bool colour);
  void HHPTestClick(const std::string& family, const std::string& name);
  void TT85xxTestClick(bool tt8501);
  void TT85xxLoadLogoClick(bool tt8501);
  void TT85xxLoadScriptClick(bool tt8501);
  void ComTypeChange(PageKind kind, Page& page);
  void OposEditLogoClick(int32_t type);
  void OposTestClick();
  void btn6780LoadFormsClick();
  void cmbNewDeviceCOMPortChange();
  void btnNewDeviceLoadLogoClick();
  bool ValidateLogoImage(const std::string& winPath);
  void btnNewDeviceTestClick();
  void btnNewDeviceSlideShowClick();
  void btnNewDeviceLoadFormsClick();
  void btnVXDeviceTestClick();
  void btnSC5000TestClick();
  void Button3Click();
  void btnIngenicoRbaIpp320TestClick();
  void btnIngenicoRbaIpp320LoadFormsToDeviceClick();
  void btnIngenicoIsc250EditLogoClick();
  void btnIngenicoIsc250SlideShowClick();

  SetupDialogServices services_;
  std::map<std::string, Page> pages_;
  Page noDevice_;
  std::string deviceAtOpening_ = "0";
  std::string savedDevice_ = "0";
  bool userPicked_ = false;
  bool restoreOnClose_ = true;
  std::optional<std::string> configuredAtOpening_;  // the raw "Pin Pad" value
  std::map<std::string, KeyState> remembered_;
  std::set<std::string> touchedFamilies_;
  PictureDialogState
      picture_;  // OpenPictureDialog1, whose filter and name the TT85xx logo loads set
};

// The logo templates that the HHP pages save for editing: 320 x 240, monochrome (HHP 3100,
// TT8810) or 24-bit colour (TT8500, TT8501).
QImage LogoTemplate(bool colour);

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
