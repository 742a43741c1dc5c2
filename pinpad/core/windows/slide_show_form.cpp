#include "pinpad/core/windows/slide_show_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cctype>
#include <charconv>
#include <exception>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/device/application_object.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/slide_files.h"
#include "pinpad/core/windows/slide_image_device.h"
#include "pinpad/core/windows/slide_picture.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/core/windows/slide_show.h"
#include "platform/files.h"
#include "platform/known_folders.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "platform/window_handles.h"

namespace pinpad {

TfrmSlideShow* frmSlideShow = nullptr;

namespace {

constexpr const char* kPictureTitle = "PIN Pad Setup";
constexpr int32_t kImageCapacity = 10;
constexpr int32_t kSlots = 5;
// Posted to itself when shown: the list is loaded (and the pad opened) once the window shows.
const QEvent::Type kLoadEvent = static_cast<QEvent::Type>(QEvent::User + 157);

void Box(const std::string& text, const char* title, uint32_t style) {
  platform::ui().messageBox(text, title, platform::kMbOk | style);
}

std::string EntryText(const QListWidgetItem* item) {
  return item ? item->text().toStdString() : std::string();
}

// The small blank picture a pad on a script server shows in place of a deleted slide, saved as
// "Blank.jpg" in the user's temporary folder.
bool SaveBlankPicture() {
  QImage blank(21, 21, QImage::Format_RGB32);
  blank.fill(Qt::white);
  const auto host = platform::toHostPath(platform::tempFolder() + "Blank.jpg");
  return host && blank.save(QString::fromStdString(host->string()), "JPEG");
}

}  // namespace

TfrmSlideShow::TfrmSlideShow(int32_t deviceType, int32_t comPort, QWidget* parent)
    : QDialog(parent), deviceType_(deviceType), comPort_(comPort) {
  setObjectName("frmSlideShow");
  setWindowTitle("Image Slide Show");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(347, 408);

  auto* layout = new QVBoxLayout(this);
  chkSlideShow = new QCheckBox("Enable Slide Show");
  chkSlideShow->setObjectName("chkSlideShow");
  chkSlideShow->setChecked(true);
  layout->addWidget(chkSlideShow);

  auto* times = new QGridLayout;
  auto upDown = [](const char* name, int low) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    box->setRange(low, 120);
    box->setWrapping(false);
    box->setValue(5);
    // Only the arrows: the value shows in the edit beside it.
    box->setFixedWidth(18);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    return box;
  };
  auto edit = [this](const char* name) {
    auto* e = new QLineEdit("5");
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMaximumWidth(40);
    e->installEventFilter(this);
    return e;
  };
  txtWait = edit("txtWait");
  updownWait = upDown("updownWait", 0);
  txtPause = edit("txtPause");
  updownPause = upDown("updownPause", 1);
  times->addWidget(new QLabel("Wait"), 0, 0);
  times->addWidget(txtWait, 0, 1);
  times->addWidget(updownWait, 0, 2);
  // The texts wrap where the fixed window is too narrow for them on one line.
  const auto text = [](const char* caption) {
    auto* label = new QLabel(caption);
    label->setWordWrap(true);
    return label;
  };
  times->addWidget(text("(Seconds) to start slide show"), 0, 3);
  times->addWidget(new QLabel("Pause"), 1, 0);
  times->addWidget(txtPause, 1, 1);
  times->addWidget(updownPause, 1, 2);
  times->addWidget(text("(Seconds) before displaying next image"), 1, 3);
  times->setColumnStretch(3, 1);
  layout->addLayout(times);

  auto* memory = new QHBoxLayout;
  memory->addWidget(new QLabel("Images  -  Available Memory:"));
  lblMemory = new QLabel("N/A");
  lblMemory->setObjectName("lblMemory");
  memory->addWidget(lblMemory);
  memory->addStretch();
  layout->addLayout(memory);

  auto* middle = new QHBoxLayout;
  lbImages = new QListWidget;
  lbImages->setObjectName("lbImages");
  middle->addWidget(lbImages, 1);
  auto* buttons = new QVBoxLayout;
  auto button = [&](const char* caption, const char* name) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    buttons->addWidget(b);
    return b;
  };
  btnAdd = button("Add", "btnAdd");
  btnDelete = button("Delete", "btnDelete");
  btnDisplay = button("Display", "btnDisplay");
  buttons->addStretch();
  middle->addLayout(buttons);
  layout->addLayout(middle, 1);

  auto* bottom = new QHBoxLayout;
  btnTestSlideShow = new QPushButton("Test Slide Show");
  btnTestSlideShow->setObjectName("btnTestSlideShow");
  btnOK = new QPushButton("OK");
  btnOK->setObjectName("btnOK");
  bottom->addWidget(btnTestSlideShow);
  bottom->addStretch();
  bottom->addWidget(btnOK);
  layout->addLayout(bottom);

  connect(chkSlideShow, &QCheckBox::clicked, this, [this] { chkSlideShowClick(); });
  connect(updownWait, &QSpinBox::valueChanged, this, [this] { updownWaitClick(); });
  connect(updownPause, &QSpinBox::valueChanged, this, [this] { updownPauseClick(); });
  connect(lbImages, &QListWidget::itemDoubleClicked, this, [this] { btnDisplayClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
  connect(btnDisplay, &QPushButton::clicked, this, [this] { btnDisplayClick(); });
  connect(btnTestSlideShow, &QPushButton::clicked, this, [this] { btnTestSlideShowClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  frmSlideShow = this;
}

TfrmSlideShow::~TfrmSlideShow() {
  Closing();
  if (frmSlideShow == this) frmSlideShow = nullptr;
}

void TfrmSlideShow::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  QCoreApplication::postEvent(this, new QEvent(kLoadEvent));
}

bool TfrmSlideShow::event(QEvent* e) {
  if (e->type() == kLoadEvent) {
    // A window closed before its load came opens nothing any more.
    if (!closed_) LoadImageList(true, true);
    return true;
  }
  return QDialog::event(e);
}

bool TfrmSlideShow::eventFilter(QObject* watched, QEvent* e) {
  if ((watched == txtWait || watched == txtPause) && e->type() == QEvent::KeyPress) {
    StopTestShow(false);
    const auto* key = static_cast<QKeyEvent*>(e);
    const QString text = key->text();
    const bool digit = text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128;
    return !(digit || key->key() == Qt::Key_Backspace);
  }
  return QDialog::eventFilter(watched, e);
}

void TfrmSlideShow::SetControlsEnabled(bool enabled) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{btnAdd, btnDelete, btnDisplay, btnTestSlideShow, updownWait,
                                       updownPause, txtWait, txtPause, lbImages})
    w->setEnabled(enabled);
}

int32_t TfrmSlideShow::EntryNumber(const std::string& entry) {
  const size_t dash = entry.find('-');
  if (dash == std::string::npos) return 0;
  std::string digits;
  for (char c : entry.substr(dash + 1))
    if (c != ' ') digits += c;
  int32_t n = 0;
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || p != digits.data() + digits.size()) return 0;
  return n;
}

int32_t TfrmSlideShow::NextFreeImageNumber() const {
  if (lbImages->count() == 0) return 1;
  int32_t last = EntryNumber(EntryText(lbImages->item(0)));
  for (int i = 1; i < lbImages->count(); ++i) {
    const int32_t n = EntryNumber(EntryText(lbImages->item(i)));
    if (n - last > 1) break;
    last = n;
  }
  return last + 1;
}

void TfrmSlideShow::LoadImageList(bool openDevice, bool readSettings) {
  lbImages->clear();
  Hourglass hourglass;
  const std::string name(DeviceDisplayName(deviceType_));
  if (readSettings) {
    SlideShowSettings s;
    if (ReadSlideShowSettings(name, s)) {
      const QSignalBlocker waitBlock(updownWait), pauseBlock(updownPause);
      updownWait->setValue(s.startDelay);
      txtWait->setText(QString::number(updownWait->value()));
      updownPause->setValue(s.pause);
      txtPause->setText(QString::number(updownPause->value()));
      chkSlideShow->setChecked(s.enabled);
      chkSlideShowClick();
    }
  }

  const SlideImageDevice device = SlideImageDeviceOf(deviceType_);
  if (device.storage == SlideStorage::PadImages) {
    if (openDevice) {
      opened_ = true;
      const int32_t result =
          device.Open ? device.Open(platform::handleOf(this), comPort_) : kFunctionNotSupported;
      ProcessPendingMessages();
      if (result != kSuccess) {
        openFailed_ = true;
        SetControlsEnabled(false);
        chkSlideShow->setEnabled(false);
        Box(device.scriptServer ? std::string("Unable to initialize device")
                                : "Unable to initialize device:  " + TranResultText(result),
            kSetupTitle, platform::kMbIconInformation);
        return;
      }
    }
    for (int32_t i = 0; i <= kImageCapacity; ++i)
      if (device.ImageStored && device.ImageStored(i))
        lbImages->addItem(QString("Image - %1").arg(i));
    if (lbImages->count() > 0) lbImages->setCurrentRow(0);
    std::optional<int32_t> free;
    if (!device.scriptServer && device.FreeMemoryKB) free = device.FreeMemoryKB();
    lblMemory->setText(free ? QString("%1 KB").arg(*free) : QString("N/A"));
  } else if (device.storage == SlideStorage::Slots) {
    for (int32_t n = 1; n <= kSlots; ++n)
      if (ReadUseSlideShowForm(deviceType_, n)) lbImages->addItem(QString("Image - %1").arg(n));
    lblMemory->setText("N/A");
  } else if (device.storage == SlideStorage::Files) {
    for (const std::string& entry : SlideListEntries(deviceType_))
      lbImages->addItem(QString::fromStdString(entry));
  }
}

void TfrmSlideShow::WriteSettings() {
  const std::string name(DeviceDisplayName(deviceType_));
  try {
    WriteSlideShowSettings(name, {.startDelay = updownWait->value(),
                                  .pause = updownPause->value(),
                                  .enabled = chkSlideShow->isChecked()});
  } catch (const std::exception&) {
    Box("Error opening registry key: " + DeviceSettingsKey(name), "Keystrel",
        platform::kMbIconWarning);
  }
}

void TfrmSlideShow::chkSlideShowClick() {
  SetControlsEnabled(chkSlideShow->isChecked() && !openFailed_);
  WriteSettings();
}

void TfrmSlideShow::StopTestShow(bool returnToLogo) {
  if (IsSlideShowRunning()) StopSlideShow(deviceType_, returnToLogo);
  btnTestSlideShow->setText("Test Slide Show");
}

void TfrmSlideShow::updownWaitClick() {
  StopTestShow(false);
  txtWait->setText(QString::number(updownWait->value()));
}

void TfrmSlideShow::updownPauseClick() {
  StopTestShow(false);
  txtPause->setText(QString::number(updownPause->value()));
}

bool TfrmSlideShow::OpenForTest() {
  const SlideImageDevice device = SlideImageDeviceOf(deviceType_);
  opened_ = true;
  return device.Open && device.Open(platform::handleOf(this), comPort_) == kSuccess;
}

void TfrmSlideShow::btnTestSlideShowClick() {
  if (IsSlideShowRunning()) {
    StopSlideShow(deviceType_, true);
    btnTestSlideShow->setText("Test Slide Show");
    return;
  }
  const SlideImageDevice device = SlideImageDeviceOf(deviceType_);
  if (device.storage == SlideStorage::Slots) OpenForTest();
  if ((device.storage == SlideStorage::PadImages || device.storage == SlideStorage::Slots) &&
      device.ShowLogo)
    device.ShowLogo();
  StartSlideShow(deviceType_, updownWait->value(), updownPause->value());
  testShowStarted_ = true;
  if (IsSlideShowShowing()) {
    btnTestSlideShow->setText("Stop Slide Show");
  } else {
    // Nothing shows (the device has no slides in the show, or an earlier show's thread is still
    // leaving): no show is left behind, and the button still offers the test.
    StopSlideShow(deviceType_, false);
    btnTestSlideShow->setText("Test Slide Show");
  }
}

bool TfrmSlideShow::ValidateSlideImage(const std::string& fileName) {
  const SlidePictureRule rule = SlideImageDeviceOf(deviceType_).picture;
  const SlidePictureCheck check = CheckSlidePicture(rule, fileName);
  if (check == SlidePictureCheck::Accepted) return true;
  Box(SlidePictureMessage(rule, check), kPictureTitle, platform::kMbIconWarning);
  return false;
}

void TfrmSlideShow::btnAddClick() {
  StopTestShow(false);
  const SlideImageDevice device = SlideImageDeviceOf(deviceType_);
  int32_t number = 0;
  std::string file;
  if (device.storage == SlideStorage::Slots) {
    if (!SelectDeviceImageSlot(deviceType_, number)) return;
  } else {
    platform::OpenRequest request;
    request.filter = device.fileFilter;
    auto chosen = platform::ui().openFile(request);
    if (!chosen) return;
    file = *chosen;
    number = NextFreeImageNumber();
    if (number > kImageCapacity) {
      Box("Image capacity reached.  Unable to add more images.", kSetupTitle, 0);
      return;
    }
    if (!ValidateSlideImage(file)) return;
  }
  ProcessPendingMessages();
  bool stored = false;
  {
    Hourglass hourglass;
    try {
      if (device.storage == SlideStorage::PadImages) {
        stored = device.StoreImage && device.StoreImage(number, file);
      } else if (device.storage == SlideStorage::Slots) {
        WriteUseSlideShowForm(deviceType_, number, true);
        stored = true;
      } else if (device.storage == SlideStorage::Files) {
        const SlideFileResult r = AddSlideFile(deviceType_, file);
        if (r == SlideFileResult::CapacityReached) {
          Box("Image capacity reached.  Unable to add more images.", kSetupTitle, 0);
          return;
        }
        stored = r == SlideFileResult::Done;
      }
    } catch (const std::exception&) {
      stored = false;
    }
  }
  if (stored) {
    ProcessPendingMessages();
    LoadImageList(false, false);
    ProcessPendingMessages();
    Box("Image loaded successfully", kSetupTitle, platform::kMbIconInformation);
  } else {
    Box(device.scriptServer ? "Unable to load image possibly because of insufficient free memory."
                            : "An error was encountered while loading the Image",
        kSetupTitle, platform::kMbIconInformation);
  }
}

void TfrmSlideShow::btnDeleteClick() {
  StopTestShow(false);
  QListWidgetItem* item = lbImages->currentItem();
  if (!item) return;
  const std::string entry = EntryText(item);
  const int row = lbImages->row(item);
  if (platform::ui().messageBox("Delete " + entry + "?", kSetupTitle,
                                platform::kMbYesNo | platform::kMbIconQuestion) != platform::kIdYes)
    return;
  const SlideImageDevice device = SlideImageDeviceOf(deviceType_);
  const int32_t number = EntryNumber(entry);
  bool reload = false;
  {
    Hourglass hourglass;
    try {
      if (device.storage == SlideStorage::PadImages) {
        if (device.scriptServer) SaveBlankPicture();
        reload = device.DeleteImage && device.DeleteImage(number);
      } else if (device.storage == SlideStorage::Slots) {
        WriteUseSlideShowForm(deviceType_, number, false);
        reload = true;
      } else if (device.storage == SlideStorage::Files) {
        // The files present are numbered again and "SlideCount" written from them, whatever
        // step failed: the list shows what is there.
        DeleteSlideFile(deviceType_, row);
        reload = true;
      }
    } catch (const std::exception&) {
      reload = true;  // a refused registry write: show what the settings hold
    }
  }
  if (reload) LoadImageList(false, false);
}

void TfrmSlideShow::btnDisplayClick() {
  StopTestShow(false);
  QListWidgetItem* item = lbImages->currentItem();
  if (!item) return;
  const SlideImageDevice device = SlideImageDeviceOf(deviceType_);
  const int32_t number = EntryNumber(EntryText(item));
  if (device.storage == SlideStorage::PadImages) {
    if (device.DisplayImage) device.DisplayImage(number);
  } else if (device.storage == SlideStorage::Slots) {
    OpenForTest();
    if (device.DisplayImage) device.DisplayImage(number);
  } else if (device.storage == SlideStorage::Files) {
    Hourglass hourglass;
    const std::string folder = SlideFolder(deviceType_);
    const int row = lbImages->row(item);
    if (!platform::copyFile(folder + "\\" + SlideFileName(row + 1), folder + "\\Temp.jpg", false))
      return;
    // Showing a slide is a preview: a failure of the transfer or the device is not reported.
    try {
      (void)GENERIC_LoadFile(platform::handleOf(this), folder, "Temp.jpg");
      if (TPINPad* pad = Library().CurrentPINPad.get()) (void)pad->ShowDeviceImage("Temp.jpg");
    } catch (const std::exception&) {
    }
  }
}

void TfrmSlideShow::btnOKClick() {
  WriteSettings();
  accept();
}

void TfrmSlideShow::CloseWhatWasOpened() {
  if (!opened_) return;
  opened_ = false;
  const SlideImageDevice device = SlideImageDeviceOf(deviceType_);
  if (device.Close) device.Close();
  Library().DeviceInitialized = false;
}

void TfrmSlideShow::Closing() {
  if (closed_) return;
  closed_ = true;
  if (testShowStarted_ || IsSlideShowRunning()) StopSlideShow(deviceType_, true);
  CloseWhatWasOpened();
}

void TfrmSlideShow::done(int result) {
  Closing();
  QDialog::done(result);
}

void RunSlideShowManager(int32_t deviceType, int32_t comPort) {
  try {
    EnsureApplicationObject();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("The slide-show manager cannot open: ") + e.what());
    return;
  }
  try {
    TfrmSlideShow form(deviceType, comPort, platform::widgetOf(Library().ApplicationWindow));
    form.exec();
  } catch (const std::exception& e) {
    platform::ui().messageBox(e.what(), kSetupTitle, platform::kMbOk | platform::kMbIconError);
  }
}

}  // namespace pinpad
