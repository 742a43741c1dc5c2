// The set-up dialog's device pages: each page's buttons and change handlers. The handlers reach
// the devices through the exports (the dialog's services), through the device object, or
// through the family entries (driver_table.h, setup_entries.h); a family that is not built yet
// answers 1 ("Function not supported by device") and the page says so like any other failure.
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/drivers/generic_driver.h"
#include "pinpad/core/drivers/setup_entries.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/slide_show.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "platform/paths.h"
#include "platform/ui_services.h"

namespace pinpad {

// Groups device models whose pages share the same buttons and handlers; the five Mx models, for
// example, are one kind. KindOfPage works it out from the page name, and ButtonsOf,
// ConnectPageHandlers and ComTypeChange branch on it. None stands for a page that gets no buttons.
enum class TfrmPinPadSetup::PageKind {
  None,
  HHP3100,
  TT8810,
  TT8500,
  TT8501,
  PINPad1000,
  SC5000,
  Ingenico6780,
  Ingenico6550,
  Ingenico3070,
  Mx,
  Vx,
  MagTek,
  ISC250,
  IPP320,
};

namespace {

using Kind = TfrmPinPadSetup::PageKind;

constexpr const char* kPageTitle = "Debit PIN Pad Setup";
constexpr const char* kKeystrel = "Keystrel";
constexpr const char* kLoadFormsQuestion =
    "Loading all forms to the device may take several minutes.  Continue?";
// Shown where a failed form load used to show nothing.
constexpr const char* kFormsFailed = "Failed to load images";

// The built-in test values, obscured: a 16-digit test card number and 40 characters of test
// track 2 data.
constexpr const char* kTestCard = "69420F140D68770E46545E0A594F7878";
constexpr const char* kTestTrack2 =
    "67430E150C69760F47555F0B584E797D60605451126E7D6A014C1C6D0C7C1119167A0270527B7012";

// Family driver names (the device-type table's rows).
constexpr const char* kHHP3100 = "HHP3100";
constexpr const char* kHHP8810 = "HHP8810";
constexpr const char* kHHP8500 = "HHP8500";  // the TT8500 and the TT8501 both
constexpr const char* kSC5000 = "SC5000";
constexpr const char* kOPOS = "OPOS";

// The icon flag is combined with the OK button flag, so callers pass only the icon. With no other
// arguments the box has the set-up title and the information icon.
int Box(const std::string& text, const char* title = kPageTitle,
        uint32_t icon = platform::kMbIconInformation) {
  return platform::ui().messageBox(text, title, platform::kMbOk | icon);
}

// Only an explicit Yes counts as consent; whatever else the message box returns is taken as No.
bool AskYesNo(const std::string& question) {
  return platform::ui().messageBox(question, kKeystrel,
                                   platform::kMbYesNo | platform::kMbIconQuestion) ==
         platform::kIdYes;
}

// Overwrites a text that held a secret before it goes.
void Wipe(std::string& s) {
  // The fill has to come before the clear: clear only sets the length to zero and would leave the
  // old characters in the string's buffer.
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // plain char can hold for letters outside ASCII, as in a file path.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first because the subtraction below would wrap round for a text shorter
  // than the suffix. The comparison is case-sensitive, so callers pass the text through Upper and
  // give the suffix in capitals.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The hourglass for the life of the object; the normal cursor comes back on every way out.
struct Hourglass {
  // Qt keeps override cursors on a stack, so each set needs exactly one restore. That is also why
  // copying is forbidden: a copy would restore a second time.
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;
};

// Hides the dialog for the life of the object and shows it again when it was shown. The
// widget's own visibility is used: hiding the dialog as a dialog would end its modal run.
struct HideWhileBusy {
  // The visibility is read before anything is hidden, so a dialog that was already hidden stays
  // hidden at the end.
  explicit HideWhileBusy(QWidget* w) : widget(w), visible(w->isVisible()) {
    // The qualified call goes past any virtual override of setVisible straight to QWidget's own,
    // which is what keeps the modal run going.
    if (visible) widget->QWidget::setVisible(false);
  }
  ~HideWhileBusy() {
    if (visible) widget->QWidget::setVisible(true);
  }
  HideWhileBusy(const HideWhileBusy&) = delete;
  HideWhileBusy& operator=(const HideWhileBusy&) = delete;
  QWidget* widget;
  bool visible;
};

// A picture file (a Windows path) as an image; KeystrelError when it cannot be read.
QImage LoadPicture(const std::string& winPath) {
  QImage image;
  // A path that has no host equivalent leaves the image null, so it ends in the same error as a
  // file that cannot be read or decoded.
  if (auto host = platform::toHostPath(winPath)) image.load(QString::fromStdString(host->string()));
  if (image.isNull()) throw KeystrelError("Unable to load the picture " + winPath);
  return image;
}

// One push button of a page. The caption is also the key by which ConnectPageHandlers and ButtonOf
// find the button, so it must be spelled the same there, ampersand and dots included.
struct Button {
  const char* caption;
  bool enabled = true;
};

// Gives the buttons in the order in which they appear on the page. Changing a caption here without
// changing it in ConnectPageHandlers leaves the button with no handler, and nothing reports it.
std::vector<Button> ButtonsOf(Kind kind) {
  switch (kind) {
    case Kind::HHP3100:
    case Kind::TT8810:
      return {
          {"&Load Default Logo..."}, {"&Edit Logo Template..."}, {"&Test..."}, {"Slide Show..."}};
    case Kind::TT8500:
    case Kind::TT8501:
      return {{"&Load Default Logo..."},
              {"&Edit Logo Template..."},
              {"&Test..."},
              {"Slide Show..."},
              {"Load Script to Device..."}};
    // The ampersand sits before the s here, unlike "&Test..." on other pages. The two are
    // different keys for the caption lookup.
    case Kind::PINPad1000: return {{"Te&st..."}};
    case Kind::SC5000:
    case Kind::Vx: return {{"Te&st..."}, {"?"}};
    case Kind::Ingenico6780:
    case Kind::Ingenico6550:
      return {
          {"&Edit Logo Template..."}, {"&Test..."}, {"Load Forms to Device..."}, {"Slide Show..."}};
    case Kind::Ingenico3070:
      return {{"&Test..."}, {"Load Forms to Device..."}, {"&Edit Logo Template..."}};
    case Kind::Mx:
      return {
          {"Se&lect Logo File..."}, {"&Test..."}, {"Slide Show..."}, {"Load Forms to Device..."}};
    // The last three buttons are shown but disabled. They are still connected, because MagTek
    // shares the handlers of the Mx kind.
    case Kind::MagTek:
      return {{"&Test..."},
              {"Se&lect Logo File...", false},
              {"Slide Show...", false},
              {"Load Forms to Device...", false}};
    case Kind::ISC250:
      return {
          {"&Load Forms to Device..."}, {"&Edit Logo Image..."}, {"&Test..."}, {"&Slide Show..."}};
    case Kind::IPP320: return {{"&Load Forms to Device..."}, {"&Test..."}};
    case Kind::None: break;
  }
  // Reached for None, and gives a page without buttons.
  return {};
}

}  // namespace

// Draws the starting picture in memory, 320 by 240 pixels. With colour false the result is
// converted to one bit per pixel.
QImage LogoTemplate(bool colour) {
  // A frame and a diagonal band, so the editor opens on a picture of the right size and depth.
  QImage image(320, 240, QImage::Format_RGB888);
  image.fill(Qt::white);
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 240; ++y) {
      // The frame is four pixels wide on each side: columns 0 to 3 and 316 to 319, rows 0 to 3 and
      // 236 to 239.
      const bool frame = x < 4 || y < 4 || x >= 316 || y >= 236;
      // Scales x to the height of the picture, so the band runs from the top left to the bottom
      // right corner. At x = 160 the centre is 160 * 240 / 320 = 120, and rows 115 to 125 are
      // painted, 11 pixels in all.
      const bool band = std::abs(x * 240 / 320 - y) < 6;
      if (frame)
        image.setPixelColor(x, y, Qt::black);
      else if (band)
        image.setPixelColor(x, y, colour ? QColor(0, 90, 170) : QColor(Qt::black));
    }
  // The drawing for this case holds pure black and pure white only, so the threshold conversion to
  // one bit loses nothing.
  return colour ? image : image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

// Turns a page's display name into its device type and that into a kind. Several types may give
// one kind; code that needs the exact model must go back to the type, as the Ingenico branch of
// ConnectPageHandlers does.
TfrmPinPadSetup::PageKind TfrmPinPadSetup::KindOfPage(const std::string& name) {
  switch (DeviceTypeFromDisplayName(name)) {
    case kWelchAllynHHP3100: return Kind::HHP3100;
    case kHHPTT8810: return Kind::TT8810;
    case kHHPTT8500: return Kind::TT8500;
    case kHHPTT8501: return Kind::TT8501;
    case kVeriFonePINPad1000: return Kind::PINPad1000;
    case kVeriFoneSC5000: return Kind::SC5000;
    case kIngenico6780: return Kind::Ingenico6780;
    case kIngenico6550: return Kind::Ingenico6550;
    case kIngenico3070: return Kind::Ingenico3070;
    case kVeriFoneMx830:
    case kVeriFoneMx850:
    case kVeriFoneMx860:
    case kVeriFoneMx870:
    case kVeriFoneMx880: return Kind::Mx;
    case kVeriFoneVx810:
    case kVeriFoneVx820: return Kind::Vx;
    case kMagTekIPADSC:
    case kMagTekDynaProSC: return Kind::MagTek;
    case kIngenicoISC250: return Kind::ISC250;
    case kIngenicoIPP320: return Kind::IPP320;
    // A name that matches none of the types above ends here, so its page gets neither buttons nor
    // button handlers.
    default: return Kind::None;
  }
}

// Must run before ConnectPageHandlers, which looks for its buttons in page.buttons. The page name
// is not used. The form lays the buttons out, while page.buttons only keeps pointers for the
// lookup.
void TfrmPinPadSetup::AddPageButtons(PageKind kind, const std::string&, Page& page,
                                     QFormLayout* form) {
  for (const Button& b : ButtonsOf(kind)) {
    auto* button = new QPushButton(b.caption);
    button->setEnabled(b.enabled);
    form->addRow(button);
    page.buttons.push_back(button);
  }
}

// Finds a button by its exact caption, ampersand included. Returns null when there is no such page
// or the page has no such button, so the caller has to check.
QPushButton* TfrmPinPadSetup::ButtonOf(const std::string& name, const std::string& caption) {
  Page* page = PageOf(name);
  if (!page) return nullptr;
  for (QPushButton* b : page->buttons)
    if (b->text().toStdString() == caption) return b;
  return nullptr;
}

// Connects the page's signals to the handlers, each call going through Handle so that an exception
// becomes an error box. The lambdas run long after this method has returned, so they hold copies
// of the name, family and type and never refer to the local variables.
void TfrmPinPadSetup::ConnectPageHandlers(PageKind kind, const std::string& name, Page& page) {
  // A caption that the page does not have matches nothing and is passed over. This lets one branch
  // serve kinds with different button sets: the 3070 has no slide show button and the iPP320 no
  // logo button.
  auto on = [&](const char* caption, std::function<void()> handler) {
    for (QPushButton* b : page.buttons)
      if (b->text() == caption)
        connect(b, &QPushButton::clicked, this, [this, handler] { Handle(handler); });
  };
  // Needs a page with a port list, since page.port is used without a check.
  auto onPortChange = [&] {
    connect(page.port, &QComboBox::currentIndexChanged, this,
            [this] { Handle([this] { cmbNewDeviceCOMPortChange(); }); });
  };
  // Copied by value into the connection at the end of the method. The Page object must therefore
  // stay at the same address for as long as its connection type list can send signals.
  Page* p = &page;
  switch (kind) {
    case Kind::HHP3100:
    case Kind::TT8810: {
      // The two kinds differ only in the driver family and the device type; the handlers are the
      // same.
      const std::string family = kind == Kind::HHP3100 ? kHHP3100 : kHHP8810;
      const int32_t type = kind == Kind::HHP3100 ? kWelchAllynHHP3100 : kHHPTT8810;
      on("&Load Default Logo...", [=, this] { goClick(family, name); });
      on("&Edit Logo Template...", [this] { EditLogoTemplateClick(false); });
      on("&Test...", [=, this] { HHPTestClick(family, name); });
      // The port is read at the moment of the click. When no port is selected, HHPPort throws,
      // Handle shows the message and the slide show manager does not open.
      on("Slide Show...", [=, this] { OpenSlideShowManager(type, HHPPort(name)); });
      break;
    }
    case Kind::TT8500:
    case Kind::TT8501: {
      // Both models use the entries of the one family HHP8500. This flag chooses the page name,
      // the file types and the wording.
      const bool tt8501 = kind == Kind::TT8501;
      on("&Load Default Logo...", [=, this] { TT85xxLoadLogoClick(tt8501); });
      on("&Edit Logo Template...", [this] { EditLogoTemplateClick(true); });
      on("&Test...", [=, this] { TT85xxTestClick(tt8501); });
      on("Slide Show...",
         [=, this] { OpenSlideShowManager(tt8501 ? kHHPTT8501 : kHHPTT8500, -1); });
      on("Load Script to Device...", [=, this] { TT85xxLoadScriptClick(tt8501); });
      break;
    }
    case Kind::PINPad1000:
      on("Te&st...", [this] { btnNewDeviceTestClick(); });
      onPortChange();
      // txtDefaultMessageChange: the same as a port change.
      connect(page.second, &QLineEdit::textChanged, this,
              [this] { Handle([this] { cmbNewDeviceCOMPortChange(); }); });
      break;
    case Kind::SC5000:
      on("Te&st...", [this] { btnSC5000TestClick(); });
      on("?", [this] { Button3Click(); });
      break;
    case Kind::Vx:
      on("Te&st...", [this] { btnVXDeviceTestClick(); });
      on("?", [this] { Button3Click(); });
      onPortChange();
      break;
    case Kind::Ingenico6780:
    case Kind::Ingenico6550:
    case Kind::Ingenico3070: {
      // The kind alone would do for the three Ingenico models, but the logo folder and the slide
      // show manager need the device type itself.
      const int32_t type = DeviceTypeFromDisplayName(name);
      on("&Edit Logo Template...", [=, this] { OposEditLogoClick(type); });
      on("&Test...", [this] { OposTestClick(); });
      on("Load Forms to Device...", [this] { btn6780LoadFormsClick(); });
      on("Slide Show...", [=, this] { OpenSlideShowManager(type, 0); });
      onPortChange();
      break;
    }
    case Kind::Mx:
    case Kind::MagTek:
      on("Se&lect Logo File...", [this] { btnNewDeviceLoadLogoClick(); });
      on("&Test...", [this] { btnNewDeviceTestClick(); });
      on("Slide Show...", [this] { btnNewDeviceSlideShowClick(); });
      on("Load Forms to Device...", [this] { btnNewDeviceLoadFormsClick(); });
      onPortChange();
      break;
    case Kind::ISC250:
    case Kind::IPP320:
      on("&Load Forms to Device...", [this] { btnIngenicoRbaIpp320LoadFormsToDeviceClick(); });
      on("&Edit Logo Image...", [this] { btnIngenicoIsc250EditLogoClick(); });
      on("&Test...", [this] { btnIngenicoRbaIpp320TestClick(); });
      on("&Slide Show...", [this] { btnIngenicoIsc250SlideShowClick(); });
      break;
    case Kind::None: break;
  }
  // Applies to any kind with a connection type list. Only later changes arrive through this
  // signal; RunComTypeHandlers sets the state that matches the current selection.
  if (page.comType)
    connect(page.comType, &QComboBox::currentIndexChanged, this,
            [this, kind, p] { ComTypeChange(kind, *p); });
}

// Applies the enabling rules to each page with a connection type list, without waiting for a
// change signal. Qt sends none when the selected index stays the same, so the fields could
// otherwise disagree with the list.
void TfrmPinPadSetup::RunComTypeHandlers() {
  for (auto& [name, page] : pages_)
    if (page.comType) ComTypeChange(KindOfPage(name), page);
}

// ---- Common pieces -----------------------------------------------------------------------------

platform::HWND TfrmPinPadSetup::Window() { return platform::handleOf(this); }

// Answers kNoDeviceConfigured when the service is not set, so callers can switch on the result
// without checking the service first.
int32_t TfrmPinPadSetup::ConfiguredType() {
  return services_.GetConfiguredDevice ? services_.GetConfiguredDevice() : kNoDeviceConfigured;
}

// The outer guard around the connected handlers. Qt does not support exceptions leaving a slot, so
// a KeystrelError from a bad port or an unreadable picture is turned into an error box here.
// Handlers may throw freely; their local guard objects are released before the box appears.
void TfrmPinPadSetup::Handle(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    Box(e.what(), kPageTitle, platform::kMbIconError);
  }
}

void TfrmPinPadSetup::ShowTestResult(int32_t result) {
  if (result == 0)
    Box("The test was successful");
  else
    Box("The test was unsuccessful:  " + TranResultText(result));
}

// Uses the current device object if there is one and otherwise calls Init once. On false the user
// has already been told, so callers just return.
bool TfrmPinPadSetup::HaveDeviceObject(const char* title) {
  if (Library().CurrentPINPad) return true;
  const int32_t result = CallDriver(services_.Init, Window());
  // Both conditions matter: Init may report success and still leave no object, and callers such as
  // the iSC250 handlers use the pointer right after this.
  if (result != 0 || !Library().CurrentPINPad) {
    Box("Unable to initialize device", title);
    return false;
  }
  return true;
}

// The service takes precedence when it is set; otherwise the library's own function is called.
// ShellOpen follows the same pattern.
void TfrmPinPadSetup::OpenSlideShowManager(int32_t type, int32_t comPort) {
  if (services_.RunSlideShowManager)
    services_.RunSlideShowManager(type, comPort);
  else
    RunSlideShowManager(type, comPort);
}

void TfrmPinPadSetup::ShellOpen(const std::string& winPath) {
  if (services_.ShellOpenFile)
    services_.ShellOpenFile(winPath);
  else
    ShellOpenFile(winPath);
}

// Takes the filter and the suggested name from picture_, which the handlers share: what
// TT85xxLoadLogoClick puts there stays for later openings. An empty result means that the user
// cancelled.
std::optional<std::string> TfrmPinPadSetup::RunOpenPictureDialog() {
  platform::OpenRequest request;
  request.title = "Logo Default Logo";
  request.filter = picture_.filter;
  request.fileName = picture_.fileName;
  request.defaultExtension = "bmp";
  return platform::ui().openFile(request);
}

// The port list's text as a number; KeystrelError naming the text when it is none (no selection).
int32_t TfrmPinPadSetup::HHPPort(const std::string& name) {
  Page* page = PageOf(name);
  // A missing page or port list gives an empty text, which StrToInt rejects in the same way as a
  // list with nothing selected.
  return StrToInt(page && page->port ? page->port->currentText().toStdString() : std::string());
}

// The TT8500 and TT8501 pass the list position plus 1.
int32_t TfrmPinPadSetup::TT85xxPort(const std::string& name) {
  Page* page = PageOf(name);
  // The first entry gives 1. With nothing selected the index is -1 and the result is 0, the same
  // as for a missing page. Unlike HHPPort, this never looks at the entry's text.
  return page && page->port ? page->port->currentIndex() + 1 : 0;
}

// ---- HHP 3100 and TT8810 -----------------------------------------------------------------------

void TfrmPinPadSetup::goClick(const std::string& family, const std::string& name) {
  const std::optional<std::string> file = RunOpenPictureDialog();
  if (!file) return;
  // Read after the file dialog and before the driver is called. A port that is not a number throws
  // here, so nothing is sent to a device.
  const int32_t port = HHPPort(name);
  Touch(family);
  // The int32_t{1} is the answer used when the family has no such entry, so an unbuilt family
  // follows the same error path as a real failure.
  const int32_t result =
      CallSetupEntry(SetupEntriesOf(family).LoadLogo, int32_t{1}, Window(), *file, port);
  if (result != 0)
    Box("An error was encountered while loading the logo:  " + TranResultText(result));
  else
    Box("Logo loaded successfully");
}

// Saves the template where the user chooses and opens it for editing. Nothing is sent to the
// device; the user loads the edited file later with the load button. The colour flag is false for
// the HHP 3100 and TT8810 and true for the TT8500 and TT8501.
void TfrmPinPadSetup::EditLogoTemplateClick(bool colour) {
  Box("You will now be prompted to save the default logo image template to a folder.  Once the "
      "image has been "
      "saved to a folder it will be loaded in the default editor for Bitmaps where it can be "
      "edited and "
      "customized.  To load the logo into the device select the 'Load Default Logo...' option and "
      "select the "
      "logo Bitmap that was edited.");
  platform::SaveAsRequest request;
  request.title = "Save Logo Template for Editing";
  request.fileName = "Logo.bmp";
  request.filter = "Bitmaps (*.bmp)|*.bmp";
  request.defaultExtension = "bmp";
  const std::optional<std::string> file = platform::ui().saveAs(request);
  if (!file) return;
  const auto host = platform::toHostPath(*file);
  // The format is given explicitly, so the file is a bitmap even if the user typed another
  // extension. A path without a host equivalent and a failed write give the same error, and the
  // editor is not opened.
  if (!host || !LogoTemplate(colour).save(QString::fromStdString(host->string()), "BMP"))
    throw KeystrelError("Cannot create file " + *file);
  ShellOpen(*file);
}

void TfrmPinPadSetup::HHPTestClick(const std::string& family, const std::string& name) {
  // Read first, so that a missing selection stops the test before the device is used.
  const int32_t port = HHPPort(name);
  std::string text;
  Touch(family);
  const int32_t result = CallSetupEntry(SetupEntriesOf(family).TestPrompt, int32_t{1}, Window(),
                                        std::string("Test - Enter text"), &text, port);
  if (text.size() > 255) text.resize(255);  // the caller's buffer of 256 characters
  if (result != 0)
    Box("The test was unsuccessful:  " + TranResultText(result));
  else
    Box("The test was successful. \n\nText returned from device:  '" + text + "'");
}

// ---- TT8500 and TT8501 -------------------------------------------------------------------------

void TfrmPinPadSetup::ComTypeChange(PageKind kind, Page& page) {
  const std::string type = page.comType->currentText().toStdString();
  // A page may lack a field or its label; null pointers are skipped.
  auto enable = [](QWidget* field, QWidget* label, bool on) {
    if (field) field->setEnabled(on);
    if (label) label->setEnabled(on);
  };
  switch (kind) {
    case Kind::TT8500:
    // For these two each type other than USB enables the port list, whereas the Ingenico kinds
    // enable it for "Serial" alone.
    case Kind::TT8501: enable(page.port, page.portLabel, type != "USB"); break;
    case Kind::Ingenico6780:
      // At most one group is enabled: with "TCP/IP" the address and IP port are on and the port
      // list is off, and with a text that is neither, all three are off.
      enable(page.port, page.portLabel, type == "Serial");
      enable(page.ipAddress, page.ipAddressLabel, type == "TCP/IP");
      enable(page.ipPort, page.ipPortLabel, type == "TCP/IP");
      break;
    case Kind::Ingenico6550: enable(page.port, page.portLabel, type == "Serial"); break;
    default: break;
  }
}

// Closes the pad when a TT8500 or TT8501 handler ends, whichever return it takes. The handlers
// create it before they open the pad, so the close is also called after a failed open.
TfrmPinPadSetup::TT85xxCloser::~TT85xxCloser() {
  CallDriver(DriverEntriesOf(kHHP8500).Close, dialog->Window());
}

// Opens the pad with the connection type and port now showing on the page. The name must be that
// of an existing page with a connection type list, because neither is checked. Callers create a
// TT85xxCloser first.
int32_t TfrmPinPadSetup::OpenTT85xx(const std::string& name) {
  Touch(kHHP8500);
  return CallSetupEntry(SetupEntriesOf(kHHP8500).InitOnPort, int32_t{1}, Window(),
                        PageOf(name)->comType->currentText().toStdString(), TT85xxPort(name));
}

void TfrmPinPadSetup::TT85xxTestClick(bool tt8501) {
  const std::string name = tt8501 ? "HHP TT8501" : "HHP TT8500";
  Hourglass hourglass;
  // Lets waiting events such as repaints run before the calls to the device, which may hold up the
  // window.
  ProcessPendingMessages();
  // A running slide show is stopped before the pad is opened for the question.
  StopSlideShow(ConfiguredType(), true);
  // Declared after the hourglass and so destroyed before it: the pad is closed while the wait
  // cursor is still showing. The result boxes appear before that close.
  const TT85xxCloser closeAtEnd{this};
  const SetupEntries& hhp = SetupEntriesOf(kHHP8500);
  const int32_t opened = OpenTT85xx(name);
  if (opened != 0) {
    Box("Unable to initialize and connect to device");
    return;
  }
  bool yes = false;
  const std::string question = tt8501 ? "Honeywell 8501 Test.  Please select Yes or No"
                                      : "HHP 8500 Test.  Please select Yes or No";
  const int32_t result = CallSetupEntry(hhp.TestYesNo, int32_t{1}, Window(), question, &yes);
  // The test passes when the question was answered at all; a No on the pad is as good a result as
  // a Yes.
  if (result != 0)
    Box("The test was unsuccessful");
  else
    Box(yes ? "The test was successful. \n\nSelected :  Yes"
            : "The test was successful. \n\nSelected :  No");
}

void TfrmPinPadSetup::TT85xxLoadLogoClick(bool tt8501) {
  const std::string name = tt8501 ? "HHP TT8501" : "HHP TT8500";
  picture_.filter = tt8501 ? "Signed Bitmaps|*.sbmp" : "Bitmaps|*.bmp";
  picture_.fileName = tt8501 ? "logo.sbmp" : "logo.bmp";
  const std::optional<std::string> file = RunOpenPictureDialog();
  if (!file) return;
  // Only this copy is in capitals, for the suffix tests. The path that goes to the driver keeps
  // its own spelling.
  const std::string upper = Upper(*file);
  // The TT8501 takes only signed bitmaps. They are not opened here, so their picture size is not
  // checked.
  if (tt8501 && !EndsWith(upper, "SBMP")) {
    Box("Invalid image type.  A .sbmp file is required.");
    return;
  }
  if (!tt8501) {
    if (!EndsWith(upper, "BMP")) {  // "SBMP" ends so too
      Box("Invalid image type.  A bitmap image is required.");
      return;
    }
    // The dot makes the difference: "LOGO.SBMP" passes the looser test above but not this one, so
    // a signed file skips the size check, while "LOGO.BMP" must measure exactly 320 by 240.
    if (EndsWith(upper, ".BMP")) {
      const QImage image = LoadPicture(*file);
      if (image.width() != 320 || image.height() != 240) {
        Box("Invalid image size.  A bitmap with 320x240 dimensions is required.");
        return;
      }
    }
  }
  Hourglass hourglass;
  ProcessPendingMessages();
  // Created only after the file checks, so a cancelled or rejected choice neither opens nor closes
  // the pad.
  const TT85xxCloser closeAtEnd{this};
  const SetupEntries& hhp = SetupEntriesOf(kHHP8500);
  if (OpenTT85xx(name) != 0) {
    Box("Unable to initialize and connect to device with current saved settings");
    return;
  }
  // This entry answers true for success, unlike the entries whose success is 0. The false passed
  // here is therefore the failure value, and LoadScript and LoadAllFormsToDevice work the same
  // way.
  if (CallSetupEntry(hhp.LoadMemBitmap, false, int32_t{100}, int32_t{1}, *file))
    Box("Logo loaded successfully");
  else
    Box("An error was encountered while loading the logo");
}

// Asks for the script first and opens the pad only once a file is chosen. The file's extension is
// not tested here, in contrast to the logo handler.
void TfrmPinPadSetup::TT85xxLoadScriptClick(bool tt8501) {
  const std::string name = tt8501 ? "HHP TT8501" : "HHP TT8500";
  platform::OpenRequest request;
  request.title = "Load Script File";
  request.filter = tt8501 ? "Signed Script Files|*.sbin" : "Script Files|*.bin";
  request.fileName = tt8501 ? "PL_8501.sbin" : "PL_8500.bin";
  request.defaultExtension = "bin";
  const std::optional<std::string> file = platform::ui().openFile(request);
  if (!file) return;
  Hourglass hourglass;
  ProcessPendingMessages();
  const TT85xxCloser closeAtEnd{this};
  const SetupEntries& hhp = SetupEntriesOf(kHHP8500);
  if (OpenTT85xx(name) != 0) {
    Box("Unable to initialize and connect to device");
    return;
  }
  if (CallSetupEntry(hhp.LoadScript, false, *file, std::string("AUTORUN")))
    Box("Script loaded successfully");
  else
    Box("Error loading script");
}

// ---- Ingenico 6780, 6550 and 3070 (OPOS) -------------------------------------------------------

void TfrmPinPadSetup::OposEditLogoClick(int32_t type) {
  const std::string folder =
      GetDataFolder() + "\\Keystrel\\" + std::string(DeviceDisplayName(type));
  Box("The Logo.bmp image will now load in the default bitmap editor.  \n\nThe image must be saved "
      "to the '" +
      folder +
      "' folder when complete.\n\nUse the 'Load Forms to Device...' option to load the logo to the "
      "device");
  ShellOpen(folder + "\\logo.bmp");
}

void TfrmPinPadSetup::OposTestClick() {
  SaveSetupSettings();  // an invalid IP port has said so; the test runs with what is stored
  Touch(kOPOS);
  int32_t result = CallSetupEntry(SetupEntriesOf(kOPOS).TestInit, int32_t{1}, Window());
  // The PIN prompt runs only after a successful start. Otherwise the start's own result goes to
  // the error box below.
  if (result == 0) {
    std::string card = DescrambleText(kTestCard), pinBlock, pinKey;
    result =
        CallDriver(services_.PromptPIN, Window(), card, std::string("1.23"), &pinBlock, &pinKey);
    // The PIN results are not shown or kept, since the test needs only the result code. They are
    // wiped before the box opens, so they are not in memory while it waits for the user.
    Wipe(card);
    Wipe(pinBlock);
    Wipe(pinKey);
  }
  if (result != 0)
    Box("Error:" + TranResultText(result), kKeystrel, platform::kMbIconError);
  else
    Box("Success!", kKeystrel);
}

void TfrmPinPadSetup::btn6780LoadFormsClick() {
  if (!AskYesNo(kLoadFormsQuestion)) return;
  // Saved before Init so that the driver starts with what the dialog now shows.
  SaveSetupSettings();
  Hourglass hourglass;
  Touch(kOPOS);
  CallDriver(DriverEntriesOf(kOPOS).Init,
             Window());  // a pad that did not open fails the load below
  ProcessPendingMessages();
  if (CallSetupEntry(SetupEntriesOf(kOPOS).LoadAllFormsToDevice, false))
    Box("All forms loaded successfully", kKeystrel);
  else
    Box(kFormsFailed, kKeystrel);
}

// ---- VeriFone Mx, MagTek and PINPad 1000 -------------------------------------------------------

void TfrmPinPadSetup::cmbNewDeviceCOMPortChange() {
  // While this flag is set, changes to the fields neither save settings nor close the device.
  if (loading) return;
  SaveSetupSettings();
  // The next test opens the device with the new settings.
  if (Library().CurrentPINPad && services_.CloseDevice) services_.CloseDevice();
}

// Copies the chosen picture into the folder of the selected device type as logo.jpg, replacing an
// earlier one. The device itself is not touched; the picture reaches it with the next form load.
void TfrmPinPadSetup::btnNewDeviceLoadLogoClick() {
  switch (ConfiguredType()) {
    case kVeriFoneMx830:
    case kVeriFoneMx850:
    case kVeriFoneMx880:
      Box("The logo file must be a .jpg file with a size of 320 x 240 pixels.");
      break;
    case kVeriFoneMx860:
      Box("The logo file must be a .jpg file with a size of 480 x 272 pixels.");
      break;
    case kVeriFoneMx870:
      Box("The logo file must be a .jpg file with a size of 320 x 234 pixels.");
      break;
    default: break;
  }
  // The JPEG choice leaves the dialog's own filter and name as they were.
  const PictureDialogState former = picture_;
  picture_ = {"JPEG|*.jpg", ""};
  const std::optional<std::string> file = RunOpenPictureDialog();
  picture_ = former;
  if (!file) {
    Box("Canceled.");
    return;
  }
  const std::string target = GetDataFolder() + "\\Keystrel\\" +
                             cmbDeviceType->currentText().toStdString() + "\\logo" + ".jpg";
  // Windows paths ignore case, hence the capitals on both sides. The test must come before the
  // copy, because copy_file reports an error when source and target are the same file.
  if (Upper(*file) == Upper(target)) {
    Box("This logo file was already selected.");
    return;
  }
  if (!ValidateLogoImage(*file)) return;
  const auto from = platform::toHostPath(*file), to = platform::toHostPath(target);
  std::error_code ec;
  // Stays false when either path has no host equivalent, and the copy is then not tried.
  bool copied = from && to;
  if (copied) {
    // The result is not examined: if the folder could not be made, the copy below fails and
    // reports it. The error_code forms are used so that failures lead to the message below and not
    // to an exception.
    std::filesystem::create_directories(to->parent_path(), ec);
    copied = std::filesystem::copy_file(*from, *to,
                                        std::filesystem::copy_options::overwrite_existing, ec) &&
             !ec;
  }
  if (copied)
    Box("Image selected.  Use \"Load Forms to Device\" to accept.");
  else
    Box("An error was encountered while loading the logo.");
}

// Checks the size that the configured model needs and tells the user when it does not fit. A file
// that cannot be read throws from LoadPicture and is reported by Handle.
bool TfrmPinPadSetup::ValidateLogoImage(const std::string& winPath) {
  // Signed bitmaps are accepted without being opened.
  if (EndsWith(Upper(winPath), ".SBMP")) return true;
  const QImage image = LoadPicture(winPath);
  // The size for models not named in the switch. For example, a 320 by 240 picture is refused on
  // an Mx870, which needs 320 by 234.
  int width = 320, height = 240;
  switch (ConfiguredType()) {
    case kVeriFoneMx870: height = 234; break;
    case kVeriFoneMx860: width = 480, height = 272; break;
    default: break;
  }
  if (image.width() == width && image.height() == height) return true;
  platform::ui().messageBox("Invalid image resolution.  The image must be " +
                                std::to_string(width) + "x" + std::to_string(height),
                            "PIN Pad Setup", platform::kMbOk | platform::kMbIconWarning);
  return false;
}

void TfrmPinPadSetup::btnNewDeviceTestClick() {
  if (!HaveDeviceObject(kKeystrel)) return;
  std::string card = DescrambleText(kTestCard), pinBlock, pinKey;
  // Stopped after the device is known to be there and before the PIN prompt takes over its screen.
  StopSlideShow(ConfiguredType(), true);
  const int32_t result = CallDriver(services_.PromptPINEx, Window(), std::string("Enter Test PIN"),
                                    card, std::string("9.99"), &pinBlock, &pinKey);
  Wipe(card);
  Wipe(pinBlock);
  Wipe(pinKey);
  ShowTestResult(result);
}

void TfrmPinPadSetup::btnNewDeviceSlideShowClick() {
  // Calls Init on each click, even when a device object exists, whereas HaveDeviceObject would
  // reuse that object.
  if (CallDriver(services_.Init, Window()) != 0) {
    Box("Unable to Intiailize device", kKeystrel, platform::kMbIconError);
    return;
  }
  const int32_t type = ConfiguredType();
  StopSlideShow(type, true);
  OpenSlideShowManager(type, 0);
}

void TfrmPinPadSetup::btnNewDeviceLoadFormsClick() {
  if (!AskYesNo(kLoadFormsQuestion)) return;
  // Has its own catch, so an exception gives one fixed message and not the exception's text that
  // Handle would show. The hourglass lives inside the try, so the normal cursor is back before
  // that message opens.
  try {
    SaveSetupSettings();
    Hourglass hourglass;
    if (CallDriver(services_.Init, Window()) != 0) {
      Box("Unable to Intiailize device", kKeystrel, platform::kMbIconError);
      return;
    }
    StopSlideShow(ConfiguredType(), true);
    if (GENERIC_LoadForms(Window()) != 0) {
      Box("Failed to load images", kKeystrel);
    } else {
      // The logo is shown only after a successful load, and its result does not affect the success
      // message.
      CallDriver(services_.ShowLogo, Window());
      Box("All forms loaded successfully", kKeystrel);
    }
    ProcessPendingMessages();
  } catch (const std::exception&) {
    Box("Error loading images to device.", kKeystrel);
  }
}

// ---- VeriFone Vx 810, Vx 820 and SC 5000 -------------------------------------------------------

void TfrmPinPadSetup::btnVXDeviceTestClick() {
  if (!HaveDeviceObject(kKeystrel)) return;
  std::string track2 = DescrambleText(kTestTrack2), pinBlock, macBlock, accountType, serialNo;
  int32_t tipAmount = 0;
  const int32_t result = CallDriver(services_.PromptCanadianDebitPIN, Window(), track2,
                                    std::string("1.00"), int32_t{1}, int32_t{0}, int32_t{-1},
                                    &pinBlock, &macBlock, &accountType, &serialNo, &tipAmount);
  Wipe(track2);
  Wipe(pinBlock);
  Wipe(macBlock);
  ShowTestResult(result);
}

void TfrmPinPadSetup::btnSC5000TestClick() {
  Page* page = PageOf("VeriFone SC 5000 (Canadian Debit)");
  // With nothing selected, or a text that is not a number, the port becomes 0 and the test still
  // runs; HHPPort would throw in that case. The page must exist, as it is not checked.
  const int32_t port = StrToIntDef(
      page->port->currentIndex() >= 0 ? page->port->currentText().toStdString() : "", 0);
  Touch(kSC5000);
  ShowTestResult(
      CallSetupEntry(SetupEntriesOf(kSC5000).TestOnPort, int32_t{1}, platform::HWND{0}, port));
}

// Help text behind the "?" button, shared by the SC 5000 and Vx pages.
void TfrmPinPadSetup::Button3Click() {
  Box("Merchant ID Format:\n    Marrowby Payments Processor:  TID Value as assigned by Marrowby "
      "Canada\n    Netlane "
      "Processor:  Paylane Processing Account Name for terminal",
      kKeystrel, platform::kMbIconWarning);
}

// ---- Ingenico iSC250 and iPP320 (second generation) --------------------------------------------

void TfrmPinPadSetup::btnIngenicoRbaIpp320TestClick() {
  if (!HaveDeviceObject(kKeystrel)) return;
  StopSlideShow(ConfiguredType(), true);
  int32_t cardType = 0;
  // The card type chosen on the pad is received but not used; a result of 0 is enough for success.
  ShowTestResult(CallDriver(services_.PromptDebitOrCredit, Window(), &cardType));
}

void TfrmPinPadSetup::btnIngenicoRbaIpp320LoadFormsToDeviceClick() {
  if (!AskYesNo(kLoadFormsQuestion)) return;
  // Saved before HaveDeviceObject, so an object that has to be created now starts from the new
  // settings.
  SaveSetupSettings();
  Hourglass hourglass;
  ProcessPendingMessages();
  if (!HaveDeviceObject(kKeystrel)) return;
  if (Library().CurrentPINPad->LoadFormsToDevice() == 0)
    Box("All forms loaded successfully", kKeystrel);
  else
    Box(kFormsFailed, kKeystrel);
}

void TfrmPinPadSetup::btnIngenicoIsc250EditLogoClick() {
  if (!AskYesNo("This will replace the current logo on the device.    Continue?")) return;
  SaveSetupSettings();
  Hourglass hourglass;
  // Declared after the hourglass, so the dialog is shown again before the cursor is restored. The
  // result boxes below, and the one from HaveDeviceObject, appear while the dialog is still
  // hidden.
  HideWhileBusy hidden(this);
  ProcessPendingMessages();
  if (!HaveDeviceObject(kKeystrel)) return;
  if (Library().CurrentPINPad->UpdateLogo() != 0)
    Box("Failed to load new logo", kKeystrel);
  else
    Box("Logo updated successfully", kKeystrel);
}

void TfrmPinPadSetup::btnIngenicoIsc250SlideShowClick() {
  SaveSetupSettings();
  Hourglass hourglass;
  HideWhileBusy hidden(this);
  ProcessPendingMessages();
  // Init is called only when there is no object yet, and must leave one behind. HaveDeviceObject
  // is not used here, so a failure gives this handler's own message.
  if (Library().CurrentPINPad ||
      (CallDriver(services_.Init, Window()) == 0 && Library().CurrentPINPad)) {
    if (Library().CurrentPINPad->SlideShowSetup() != 0)
      Box("Failed to Save SlideShow Settings", kKeystrel);
    else
      Box("Slide Show updated successfully", kKeystrel);
    // The device is closed after the set-up whether it succeeded or failed, and also when it was
    // already open before the click.
    if (services_.CloseDevice) services_.CloseDevice();
  } else {
    Box("Unable to initialize device", kKeystrel);
  }
}

}  // namespace pinpad
