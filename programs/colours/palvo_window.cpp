/*
 * Builds the colour selector and holds the six colours in colours_ while it is open. Form_Load has
 * to run after construction: it works out the store folder, reads the stored colours and loads the
 * logo. The option buttons decide which member is being edited; the colour dialog and a left click
 * on the logo both end in applyColour, which repaints the example and updates that member. Nothing
 * reaches the registry until closeEvent saves all six, and saveFailed() then tells the caller how
 * that went.
 */
#include "programs/colours/palvo_window.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "common/settings.h"
#include "common/store_folder.h"
#include "common/version.h"
#include "platform/files.h"
#include "platform/ui_services.h"

namespace palvo {

const char kHelpText[] =
    "Select Foreground or background radio button.  "
    "Click on Color Select Button to Open Color Picker Window.  Click on Desired color, then click "
    "Okay."
    "\r\n"
    "If Logo exists ( TRESKx folder), you may select the Color Match "
    "button, place cursor crosshair over desired colored area of Picture, then Left-Click mouse to "
    "select color.  "
    "\r\n"
    "Right Click mouse to see RGB setting.";

namespace {

// A twip is 1/1440 inch, which makes 15 to a pixel at 96 dpi; resizeEvent does its sums in twips.
constexpr int kTwipsPerPixel = 15;
constexpr int kFrameLeft = 368;
constexpr int kFrameTop = 28;
constexpr int kFrameHeight = 500;
constexpr int kScrollBarSize = 17;

// kNoColour returns early and so leaves the previous fill in place; it does not clear it. A caller
// that needs a visible change has to pass a real colour.
void setBackground(QWidget* w, int32_t colour) {
  if (colour == kNoColour) return;
  // Without this a child widget does not paint its own Window colour, and the new palette entry
  // would not show.
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(QPalette::Window, ToQColor(colour));
  w->setPalette(p);
}

void setTextColour(QWidget* w, int32_t colour) {
  if (colour == kNoColour) return;
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, ToQColor(colour));
  w->setPalette(p);
}

// No layout manages these labels, so each is sized to its text here; otherwise it would keep Qt's
// default size.
QLabel* label(const char* text, QWidget* parent, int x, int y) {
  auto* l = new QLabel(text, parent);
  l->move(x, y);
  l->adjustSize();
  return l;
}

}  // namespace

PalvoWindow::PalvoWindow(QWidget* parent) : QWidget(parent) {
  setWindowTitle(kDesignCaption);
  resize(800, 560);

  Frame2_ = new QGroupBox("Form Type", this);
  Frame2_->setGeometry(8, 8, 200, 72);
  OptInvoice_ = new QRadioButton("Invoice", Frame2_);
  OptInvoice_->move(12, 22);
  OptStatement_ = new QRadioButton("Statement", Frame2_);
  OptStatement_->move(12, 46);

  OptFore_ = new QRadioButton("Foreground", this);
  OptFore_->move(224, 12);
  OptBack_ = new QRadioButton("Background", this);
  OptBack_->move(224, 36);
  OptShade_ = new QRadioButton("Shade", this);
  OptShade_->move(224, 60);
  for (QRadioButton* b : {OptInvoice_, OptStatement_, OptFore_, OptBack_, OptShade_})
    b->adjustSize();
  // Two groups keep the choices independent: picking a form type must not uncheck the colour kind,
  // and each group allows one checked button.
  auto* formType = new QButtonGroup(this);
  formType->addButton(OptInvoice_);
  formType->addButton(OptStatement_);
  auto* colourKind = new QButtonGroup(this);
  colourKind->addButton(OptFore_);
  colourKind->addButton(OptBack_);
  colourKind->addButton(OptShade_);

  Command1_ = new QPushButton("Color Select", this);
  Command1_->setToolTip("Open Color Picker Window");
  Command1_->setGeometry(8, 90, 110, 28);
  Command3_ = new QPushButton("Color Match", this);
  Command3_->setToolTip("Use Mouse to Select Color From the 'Color Match Picture");
  Command3_->setGeometry(124, 90, 110, 28);
  // Matching needs a picture, so the button stays off until LoadLOGO has decoded one.
  Command3_->setEnabled(false);
  BtnDefaults_ = new QPushButton("Default", this);
  BtnDefaults_->setToolTip("Restore Colors to Default");
  BtnDefaults_->setGeometry(240, 90, 110, 28);

  Label10_ = label("Example", this, 8, 126);
  Shape1_ = new QFrame(this);
  Shape1_->setFrameStyle(QFrame::Box | QFrame::Plain);
  Shape1_->setGeometry(8, 146, 342, 26);
  // The header labels are children of Shape1_ and have no fill of their own, so the frame's
  // background shows behind them and setHeaderBack needs to colour the frame alone.
  header_[0] = label("Line", Shape1_, 6, 5);
  header_[1] = label("Part", Shape1_, 60, 5);
  header_[2] = label("Description", Shape1_, 160, 5);
  Shade1_ = new QFrame(this);
  Shade1_->setFrameStyle(QFrame::Box | QFrame::Plain);
  Shade1_->setGeometry(8, 176, 342, 24);
  shadeLabels_[0] = label("AAA", Shade1_, 6, 4);
  shadeLabels_[1] = label("1234567890", Shade1_, 60, 4);
  shadeLabels_[2] = label("WORKSHOP MANUAL", Shade1_, 160, 4);

  lblRed_ = new QLabel("Red:", this);
  lblRed_->setGeometry(8, 208, 100, 20);
  lblGreen_ = new QLabel("Green:", this);
  lblGreen_->setGeometry(120, 208, 100, 20);
  lblBlue_ = new QLabel("Blue: ", this);
  lblBlue_->setGeometry(232, 208, 100, 20);

  Label2_ = new QLabel("Invoice Logo", this);
  Label2_->setGeometry(8, 236, 200, 20);
  Image1_ = new QLabel(this);
  Image1_->setGeometry(8, 258, 342, 120);
  // This preview is stretched to its box; colours are picked from the unscaled copy in Picture1_
  // instead.
  Image1_->setScaledContents(true);

  Label4_ = new QLabel(this);
  Label4_->setGeometry(8, 384, 342, 128);
  Label4_->setWordWrap(true);
  Label4_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  btnExit_ = new QPushButton("Close", this);
  btnExit_->setGeometry(8, 520, 110, 28);

  Label3_ = label("Color Match Picture", this, kFrameLeft, 8);
  Frame1_ = new QFrame(this);
  Frame1_->setFrameStyle(QFrame::Box | QFrame::Plain);
  Frame1_->setGeometry(kFrameLeft, kFrameTop, 400, kFrameHeight);
  // As a child of Frame1_ the picture is clipped to the frame, and scrolling is done by moving it
  // to negative positions.
  Picture1_ = new QLabel(Frame1_);
  Picture1_->move(0, 0);
  // QLabel has no signal for a mouse press, so presses are caught in eventFilter.
  Picture1_->installEventFilter(this);
  HScroll1_ = new QScrollBar(Qt::Horizontal, this);
  VScroll1_ = new QScrollBar(Qt::Vertical, this);
  for (QScrollBar* s : {HScroll1_, VScroll1_}) {
    s->setMinimum(0);
    s->setMaximum(0);
    s->setSingleStep(50);
    s->setPageStep(100);
  }

  // clicked fires for the user's clicks but not for setChecked, so code that checks a button
  // itself also has to call its handler.
  connect(OptInvoice_, &QRadioButton::clicked, this, [this] { OptInvoice_Click(); });
  connect(OptStatement_, &QRadioButton::clicked, this, [this] { OptStatement_Click(); });
  connect(OptFore_, &QRadioButton::clicked, this, [this] { OptFore_Click(); });
  connect(OptBack_, &QRadioButton::clicked, this, [this] { OptBack_Click(); });
  connect(OptShade_, &QRadioButton::clicked, this, [this] { OptShade_Click(); });
  connect(Command1_, &QPushButton::clicked, this, [this] { Command1_Click(); });
  connect(Command3_, &QPushButton::clicked, this, [this] { Command3_Click(); });
  connect(BtnDefaults_, &QPushButton::clicked, this, [this] { BtnDefaults_Click(); });
  connect(btnExit_, &QPushButton::clicked, this, [this] { close(); });
  // Both while dragging and on change.
  connect(HScroll1_, &QScrollBar::valueChanged, this,
          [this](int v) { Picture1_->move(-v, Picture1_->y()); });
  connect(VScroll1_, &QScrollBar::valueChanged, this,
          [this](int v) { Picture1_->move(Picture1_->x(), -v); });
  placeScrollBars();
}

QLabel* PalvoWindow::headerLabel(int i) const { return header_[i]; }
QLabel* PalvoWindow::shadeLabel(int i) const { return shadeLabels_[i]; }

void PalvoWindow::Form_Load() {
  Label4_->setText(kHelpText);
  const common::WorkstationSettings settings = common::ReadSettings();
  // The folder is built only when all three settings pass. Otherwise storeFolder_ stays empty,
  // LoadLOGO returns at once and the colours can still be edited through the dialog.
  if (!settings.server.empty() && common::IsStoreNumber(settings.storeDigit) &&
      common::IsPlainFileName(settings.catalogShare))
    storeFolder_ = common::StoreFolder(settings.server, settings.catalogShare, settings.storeDigit);
  setWindowTitle(QString::fromStdString(common::VersionCaption(kDesignCaption)));
  Picture1_->move(0, 0);

  // This handler runs before the stored colours are read, so it paints with what colours_ held
  // until then. The header colours and the RGB figures are therefore set again after
  // ReadColourSettings.
  OptInvoice_->setChecked(true);
  OptInvoice_Click();
  colours_ = ReadColourSettings();
  LoadLOGO();
  setHeaderText(colours_.foreGroundColor);
  setHeaderBack(colours_.backGroundColor);
  placeScrollBars();
  Get_RGB(colours_.foreGroundColor);
}

bool PalvoWindow::statementChosen() const { return OptStatement_->isChecked(); }

void PalvoWindow::setHeaderText(int32_t colour) {
  for (QLabel* l : header_) setTextColour(l, colour);
}

void PalvoWindow::setHeaderBack(int32_t colour) { setBackground(Shape1_, colour); }

void PalvoWindow::setShade(int32_t colour) {
  setBackground(Shade1_, colour);
  for (QLabel* l : shadeLabels_) setBackground(l, colour);
}

// The flag decides whether a press on the picture counts, and the cursor only shows it, so both
// change together here and in Command3_Click.
void PalvoWindow::pointerOff() {
  matchPointer_ = false;
  Picture1_->setCursor(Qt::ArrowCursor);
}

void PalvoWindow::OptInvoice_Click() {
  setHeaderText(colours_.foreGroundColor);
  setHeaderBack(colours_.backGroundColor);
  Label2_->setText("Invoice Logo");
  OptShade_->hide();
  if (colours_.stmtShade != 0) setShade(kWhite);
  pointerOff();
  LoadLOGO();
  // Foreground is selected again on each change of form type. Shade has just been hidden, so it
  // must not remain the checked kind, or the next colour would go to a choice the user cannot see.
  OptFore_->setChecked(true);
  OptFore_Click();
}

void PalvoWindow::OptStatement_Click() {
  setHeaderText(colours_.foreGroundColorSTMT);
  setHeaderBack(colours_.backGroundColorSTMT);
  OptShade_->show();
  Label2_->setText("Statement Logo");
  // setBackground ignores kNoColour and would leave the white of the invoice view, so the default
  // shade is painted instead. The member keeps -1, and that is what a close without further
  // changes saves.
  setShade(colours_.stmtShade == kNoColour ? kDefaultStatementShade : colours_.stmtShade);
  pointerOff();
  LoadLOGO();
  OptFore_->setChecked(true);
  OptFore_Click();
}

void PalvoWindow::OptFore_Click() {
  pointerOff();
  Get_RGB(statementChosen() ? colours_.foreGroundColorSTMT : colours_.foreGroundColor);
}

void PalvoWindow::OptBack_Click() {
  pointerOff();
  Get_RGB(statementChosen() ? colours_.backGroundColorSTMT : colours_.backGroundColor);
}

void PalvoWindow::OptShade_Click() {
  pointerOff();
  Get_RGB(colours_.stmtShade);
}

// The member hides the free function of the same name, so the call needs its namespace. Parts are
// shown signed: a colour of -1 reads "Red: -1", "Green: -1", "Blue: 255".
void PalvoWindow::Get_RGB(int32_t colour) {
  const ColourParts p = palvo::Get_RGB(colour);
  lblRed_->setText(QString("Red: %1").arg(p.red));
  lblGreen_->setText(QString("Green: %1").arg(p.green));
  lblBlue_->setText(QString("Blue: %1").arg(p.blue));
}

// Each early return leaves the picture already shown, its scroll range and the match button as
// they were.
void PalvoWindow::LoadLOGO() {
  if (storeFolder_.empty()) return;
  const bool statement = statementChosen();
  std::string found;
  static constexpr const char* kInvoiceLogos[] = {"logo", "logowide"};
  static constexpr const char* kStatementLogos[] = {"stmtlogo", "stmtlogowide"};
  // Both names are tried and a later hit replaces an earlier one, so the wide logo wins when both
  // files exist.
  for (const char* name : statement ? kStatementLogos : kInvoiceLogos) {
    std::vector<platform::FoundEntry> entries =
        platform::findFiles(storeFolder_ + name, platform::kAttrNormal);
    if (!entries.empty()) found = entries.front().name;
  }
  if (found.empty()) return;
  // Every logo is loaded from the folder it was found in, and the colour-match picture is the
  // same picture as a plain bitmap in memory.
  std::optional<std::string> bytes = platform::readFileBytes(storeFolder_ + found);
  QImage picture;
  // No format is passed, so Qt recognises it from the bytes and the logo files need no extension.
  if (!bytes || !picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()),
                                      static_cast<int>(bytes->size())))
    return;
  Image1_->setPixmap(QPixmap::fromImage(picture));
  // RGB32 has no alpha channel, so a picked pixel is a plain red, green and blue value.
  matchPicture_ = picture.convertToFormat(QImage::Format_RGB32);
  Picture1_->setPixmap(QPixmap::fromImage(matchPicture_));
  // The label takes the picture's size, so click positions equal pixel positions. It has to happen
  // before placeScrollBars, which derives the scroll ranges from this size.
  Picture1_->resize(matchPicture_.size());
  placeScrollBars();
  Command3_->setEnabled(true);
}

// The checked kind picks the example part to repaint and the form type picks the member;
// Background is what remains when neither Shade nor Foreground is checked.
void PalvoWindow::applyColour(int32_t colour) {
  if (OptShade_->isChecked()) {
    setShade(colour);
    (statementChosen() ? colours_.stmtShade : colours_.invoiceShade) = colour;
    // The option's handler reads the member again to show its parts and also ends colour matching,
    // so it comes after the assignment.
    OptShade_Click();
  } else if (OptFore_->isChecked()) {
    setHeaderText(colour);
    (statementChosen() ? colours_.foreGroundColorSTMT : colours_.foreGroundColor) = colour;
    OptFore_Click();
  } else {
    setHeaderBack(colour);
    (statementChosen() ? colours_.backGroundColorSTMT : colours_.backGroundColor) = colour;
    OptBack_Click();
  }
}

void PalvoWindow::Command1_Click() {
  pointerOff();
  int32_t editing =
      OptShade_->isChecked() ? colours_.stmtShade
      : OptFore_->isChecked()
          ? (statementChosen() ? colours_.foreGroundColorSTMT : colours_.foreGroundColor)
          : (statementChosen() ? colours_.backGroundColorSTMT : colours_.backGroundColor);
  // -1 is no colour a dialog could start from, so it opens on black in that case. An empty result
  // means cancelled and leaves everything unchanged.
  std::optional<uint32_t> chosen =
      platform::ui().chooseColor(editing == kNoColour ? 0 : static_cast<uint32_t>(editing));
  if (!chosen) return;
  // Keeping 24 bits means a chosen colour can never equal kNoColour: white is stored as 16777215,
  // not -1.
  applyColour(static_cast<int32_t>(*chosen & 0xFFFFFF));
  setFocus();
  update();
}

void PalvoWindow::Command3_Click() {
  matchPointer_ = true;
  Picture1_->setCursor(Qt::CrossCursor);
}

// Presses count only while the crosshair is on. The left button takes the pixel as the new colour,
// the right one just reports its parts, and both end the matching; other buttons leave it running.
void PalvoWindow::Picture1_MouseDown(Qt::MouseButton button, QPoint at) {
  if (!matchPointer_) return;
  if (button != Qt::LeftButton && button != Qt::RightButton) return;
  if (!matchPicture_.valid(at)) return;  // no colour there: the crosshair stays
  // The pixel comes from the picture in memory and not from the screen, so scrolling does not
  // matter. A pure green pixel gives 0x00FF00, a pure blue one 0xFF0000.
  const int32_t colour = FromQColor(matchPicture_.pixelColor(at));
  if (button == Qt::LeftButton) {
    applyColour(colour);
  } else {
    const ColourParts p = palvo::Get_RGB(colour);
    platform::ui().messageBox("Red: " + std::to_string(p.red) + "   Green: " +
                                  std::to_string(p.green) + "  Blue: " + std::to_string(p.blue),
                              kProgramTitle, platform::kMbOk);
  }
  pointerOff();
}

// Sets the members of the chosen form type first and then runs its option handler, which repaints
// from them and selects Foreground. The other form type's colours stay as they are.
void PalvoWindow::BtnDefaults_Click() {
  pointerOff();
  if (statementChosen()) {
    colours_.stmtShade = kDefaultStatementShade;
    colours_.foreGroundColorSTMT = 0;
    colours_.backGroundColorSTMT = kWhite;
    OptStatement_Click();
  } else {
    colours_.foreGroundColor = 0;
    colours_.backGroundColor = kDefaultInvoiceBack;
    OptInvoice_Click();
  }
}

void PalvoWindow::placeScrollBars() {
  const QRect f = Frame1_->geometry();
  // QRect's right() and bottom() are the last pixels inside the frame, hence the + 1 to put the
  // bars next to it.
  VScroll1_->setGeometry(f.right() + 1, f.top(), kScrollBarSize, f.height());
  HScroll1_->setGeometry(f.left(), f.bottom() + 1, f.width(), kScrollBarSize);
  HScroll1_->setMaximum(std::max(0, Picture1_->width() - f.width()));
  // The range is the part that does not fit: a 700-pixel picture in a 500-pixel frame scrolls from
  // 0 to 200, a smaller one not at all. When the maximum drops below the current value, Qt lowers
  // the value and the picture moves back with it.
  VScroll1_->setMaximum(std::max(0, Picture1_->height() - f.height()));
}

void PalvoWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int widthTwips = width() * kTwipsPerPixel;
  // Up to 466 pixels (6990 twips) the frame keeps its last width. Above that only the width
  // follows the window; the height stays fixed.
  if (widthTwips > 7000) {
    const int frameWidth = std::max(1, (widthTwips - 5520 - 625) / kTwipsPerPixel);
    Frame1_->resize(frameWidth, Frame1_->height());
    placeScrollBars();
  }
}

bool PalvoWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Picture1_ && event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    // The event's position is relative to the label, so it already counts from the picture's
    // corner even when scrolled. Returning true keeps the press from the label itself; other
    // events go on to the base class.
    Picture1_MouseDown(e->button(), e->position().toPoint());
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void PalvoWindow::closeEvent(QCloseEvent* event) {
  if (!saved_) {
    // Set before the save and its message box, so another close event arriving while the box is
    // open does not write a second time.
    saved_ = true;
    saveFailed_ = !WriteColourSettings(colours_);
    if (saveFailed_)
      platform::ui().messageBox("The colour settings could not be saved.", kProgramTitle,
                                platform::kMbOk | platform::kMbIconError);
  }
  // The window closes even when the save failed; the failure survives in saveFailed_, which Run
  // reads after the event loop.
  event->accept();
}

}  // namespace palvo
