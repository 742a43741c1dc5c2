#pragma once
// TfrmSlideShow: the slide-show image manager, opened from the set-up dialog's "Slide Show..."
// buttons. It lists the slides stored for a pad, adds, deletes and shows single slides, tests
// the idle slide show, and edits the device's three slide-show settings. Modal, one per
// RunSlideShowManager call.
//
// What the manager does follows how the pad keeps its slides, as its family registers it with
// the pad's own operations (slide_image_device.h): numbered images in the pad's memory, slide
// slots of the pad's forms switched on in the settings, or files in the device's folder
// (slide_files.h) that reach the pad with its forms, a single one shown through the library's
// device object.
//
// Whatever the window opened (a family device, a port) is closed when it closes, and
// DeviceInitialized is cleared then, whatever device is configured. A test show it started is
// stopped first, with the pad sent back to its logo.
#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace pinpad {

class TfrmSlideShow : public QDialog {
  Q_OBJECT

 public:
  TfrmSlideShow(int32_t deviceType, int32_t comPort, QWidget* parent = nullptr);
  ~TfrmSlideShow() override;

  int32_t DeviceType() const { return deviceType_; }
  int32_t ComPort() const { return comPort_; }

  QCheckBox* chkSlideShow = nullptr;
  QLineEdit* txtWait = nullptr;
  QSpinBox* updownWait = nullptr;
  QLineEdit* txtPause = nullptr;
  QSpinBox* updownPause = nullptr;
  QLabel* lblMemory = nullptr;
  QListWidget* lbImages = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnDelete = nullptr;
  QPushButton* btnDisplay = nullptr;
  QPushButton* btnTestSlideShow = nullptr;
  QPushButton* btnOK = nullptr;

  // The list, from the pad (opening it first when openDevice) or the device's settings, and
  // the three slide-show settings when readSettings.
  void LoadImageList(bool openDevice, bool readSettings);
  void chkSlideShowClick();
  void updownWaitClick();
  void updownPauseClick();
  void btnAddClick();
  void btnDeleteClick();
  void btnDisplayClick();
  void btnTestSlideShowClick();
  void btnOKClick();
  // The picture check of the device type, with its box on refusal.
  bool ValidateSlideImage(const std::string& fileName);
  // The number for the next image: after the last entry before the first gap, 1 for an empty
  // list.
  int32_t NextFreeImageNumber() const;
  // An entry's number is what follows its first "-", without blanks; 0 if that does not parse.
  static int32_t EntryNumber(const std::string& entry);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetControlsEnabled(bool enabled);
  void WriteSettings();
  void StopTestShow(bool returnToLogo);
  bool OpenForTest();  // the slot pads' opening before a logo or a single slide
  void CloseWhatWasOpened();
  // Once, when the window closes or is destroyed: the test show stopped (pad to its logo), then
  // whatever the window opened closed.
  void Closing();

  int32_t deviceType_;
  int32_t comPort_;
  bool opened_ = false;      // the window opened a family device or a port
  bool openFailed_ = false;  // controls stay disabled until the window closes
  bool testShowStarted_ = false;
  bool closed_ = false;
};

// The window's library-wide instance pointer while it exists.
extern TfrmSlideShow* frmSlideShow;

// Creates the manager for the device type and COM port number (as the device's set-up page
// passes it), shows it modally and frees it.
void RunSlideShowManager(int32_t deviceType, int32_t comPort);

// The slot picker of the pads with slide slots: "Image - " + n for every slot n from 1 to 5 not in
// use; true with the slot picked on OK, false with slot 0 otherwise (nothing picked, or every slot
// in use).
bool SelectDeviceImageSlot(int32_t deviceType, int32_t& slot);

}  // namespace pinpad
