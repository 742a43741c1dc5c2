/*
 * Shows the printer and signature device of each terminal in a grid and writes changes back to the
 * assignment file when the window closes. load() fills loaded_ and the grid from the file and
 * notes whether settings and file could be read. Edits pass from the delegate's drop-down through
 * setCellText into the grid items. closeEvent commits an open editor and calls save(), which
 * compares the grid with loaded_ and writes only when they differ.
 */
#include "programs/printassign/dorrin_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/settings.h"
#include "common/stay_on_top.h"
#include "common/version.h"
#include "platform/ui_services.h"

namespace dorrin {
namespace {

constexpr int kTwipsPerPixel = 15;
// At 15 twips to a pixel these come to 60, four times 200, and 120 pixels.
constexpr int kColumnTwips[common::kAssignmentColumns] = {900, 3000, 3000, 3000, 3000, 1800};
const char* const kHeaders[common::kAssignmentColumns] = {"Terminal",     "Invoice Printer",
                                                          "Cash Receipt", "Shop Receipt",
                                                          "PIC Ticket",   "Signature Device"};

}  // namespace

// Each value cell edits in a drop-down that also takes typed text.
class AssignmentDelegate : public QStyledItemDelegate {
 public:
  explicit AssignmentDelegate(DorrinWindow* window)
      : QStyledItemDelegate(window), window_(window) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    // The list depends on the column, and NoInsert keeps typed text from being added to it as a
    // further entry.
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItems(window_->choices(index.column()));
    open_ = box;
    return box;
  }
  // Commits the cell being edited, if any (a close does not move the focus out of it).
  void commitOpenEditor() {
    if (!open_) return;
    QWidget* editor = open_;
    // The view answers commitData by calling setModelData, so it must come before closeEditor,
    // which discards the editor.
    emit commitData(editor);
    emit closeEditor(editor);
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    static_cast<QComboBox*>(editor)->setCurrentText(index.data().toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    // Goes through setCellText instead of the model so that typed text meets the same check for
    // "|". Grid row 0 is terminal 1, hence the + 1.
    window_->setCellText(index.row() + 1, index.column(),
                         static_cast<QComboBox*>(editor)->currentText());
  }

 private:
  DorrinWindow* window_;
  // Becomes null by itself when the view deletes the editor, so commitOpenEditor never touches a
  // dead one. Mutable because createEditor is const.
  mutable QPointer<QComboBox> open_;
};

const QStringList& SignatureDevices() {
  static const QStringList devices{"Tollbrook", "iSC250", "MAGTEK", "TOPAZ", "VERIFONE"};
  return devices;
}

DorrinWindow::DorrinWindow(QStringList printers, QWidget* parent)
    : QWidget(parent), printers_(std::move(printers)) {
  setWindowTitle(kDesignCaption);

  // Terminal 0 has no row in the grid; table() carries its cells along separately.
  g_ = new QTableWidget(common::kTerminalCount - 1, common::kAssignmentColumns);
  for (int c = 0; c < common::kAssignmentColumns; ++c) {
    g_->setHorizontalHeaderItem(c, new QTableWidgetItem(kHeaders[c]));
    g_->setColumnWidth(c, kColumnTwips[c] / kTwipsPerPixel);
  }
  g_->verticalHeader()->hide();
  g_->verticalHeader()->setDefaultSectionSize(g_->fontMetrics().height() + 8);
  delegate_ = new AssignmentDelegate(this);
  g_->setItemDelegate(delegate_);
  // Any click or key that can start an edit opens the drop-down; the terminal numbers are kept out
  // by their item flags in load().
  g_->setEditTriggers(QAbstractItemView::AllEditTriggers);

  btnEXIT_ = new QPushButton("E&XIT");
  connect(btnEXIT_, &QPushButton::clicked, this, &QWidget::close);
  label1_ = new QLabel("Updating Printer Assignments...");
  QFont bold = label1_->font();
  bold.setBold(true);
  label1_->setFont(bold);
  label1_->setStyleSheet("color: #800000;");
  label1_->hide();

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(label1_);
  bottom->addStretch();
  bottom->addWidget(btnEXIT_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(g_);
  layout->addLayout(bottom);

  int width = 0;
  // The columns add up to 980 pixels, which makes the window 1020 wide.
  for (int twips : kColumnTwips) width += twips / kTwipsPerPixel;
  resize(width + 40, 480);
}

void DorrinWindow::load() {
  setWindowTitle(QString::fromStdString(common::VersionCaption(kDesignCaption)));
  for (int row = 0; row < g_->rowCount(); ++row) {
    auto* number = new QTableWidgetItem(QString::number(row + 1));
    // Without the editable flag the number cell opens no editor in spite of AllEditTriggers.
    number->setFlags(Qt::ItemIsEnabled);
    g_->setItem(row, common::kTerminalColumn, number);
  }

  const std::string linkRoot = common::ReadLinkRootSettings();
  // An empty root means the settings could not be read. The window still opens with a blank grid,
  // and save() refuses to write.
  haveSettings_ = !linkRoot.empty();
  filePath_ = common::PrinterAssignmentFilePath(linkRoot);
  loaded_ = {};
  kept_.clear();
  if (haveSettings_ && common::PrinterAssignmentFileExists(filePath_)) {
    if (auto file = common::ReadPrinterAssignmentFile(filePath_)) {
      loaded_ = file->table;
      kept_ = std::move(file->kept);  // lines the grid cannot show, written back as they were
    } else {
      // The grid then shows blanks that do not reflect the file. The flag makes save() refuse, so
      // those blanks cannot replace the contents that could not be read.
      readFailed_ = true;
    }
  }
  showTable(loaded_);

  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  common::SetStayOnTop(this, true);
}

void DorrinWindow::showTable(const common::PrinterAssignmentTable& table) {
  for (int terminal = 1; terminal < common::kTerminalCount; ++terminal)
    for (int c = 1; c < common::kAssignmentColumns; ++c)
      g_->setItem(terminal - 1, c,
                  new QTableWidgetItem(QString::fromStdString(table.cell(terminal, c))));
}

common::PrinterAssignmentTable DorrinWindow::table() const {
  common::PrinterAssignmentTable t;
  // Terminal 0 is not shown, so its cells come from loaded_. Left blank, they would make an
  // untouched grid look changed and would be lost on writing.
  for (int c = 1; c < common::kAssignmentColumns; ++c) t.setCell(0, c, loaded_.cell(0, c));
  for (int terminal = 1; terminal < common::kTerminalCount; ++terminal)
    for (int c = 1; c < common::kAssignmentColumns; ++c)
      if (const QTableWidgetItem* item = g_->item(terminal - 1, c))
        t.setCell(terminal, c, item->text().toStdString());
  return t;
}

QStringList DorrinWindow::choices(int column) const {
  if (column == common::kSignatureDevice) return SignatureDevices();
  if (column < common::kInvoicePrinter || column > common::kPicTicketPrinter) return {};
  // The blank first entry lets the user clear an assignment.
  return QStringList{QString()} + printers_;
}

bool DorrinWindow::setCellText(int terminal, int column, const QString& text) {
  // Terminal 0 and column 0, the terminal number, cannot be set from here.
  if (terminal < 1 || terminal >= common::kTerminalCount || column < 1 ||
      column >= common::kAssignmentColumns)
    return false;
  // "|" separates the fields of the file: a cell holding one would shift every field after it.
  if (text.contains('|')) {
    platform::ui().messageBox(kBarRefused, kProgramTitle, platform::kMbOk);
    return false;
  }
  g_->setItem(terminal - 1, column, new QTableWidgetItem(text));
  return true;
}

bool DorrinWindow::save() {
  const common::PrinterAssignmentTable now = table();
  // Tested before the settings and read checks, so closing an unchanged window shows no message
  // even when saving would be impossible.
  if (now == loaded_) return false;  // nothing changed: the file stays as it is
  if (!haveSettings_) {
    platform::ui().messageBox(kNotSavedNoSettings, kProgramTitle, platform::kMbOk);
    return false;
  }
  if (readFailed_) {
    platform::ui().messageBox(kNotSavedCannotRead + filePath_, kProgramTitle, platform::kMbOk);
    return false;
  }
  // processEvents also delivers input, so the button is disabled first. The call itself paints the
  // label before the write holds up the thread.
  btnEXIT_->setEnabled(false);
  label1_->show();
  QCoreApplication::processEvents();
  // Each retry writes the same snapshot and kept lines. Giving up leaves loaded_ as it was, so the
  // edits still count as unsaved.
  while (!common::WritePrinterAssignmentFile(filePath_, now, kept_)) {
    if (platform::ui().messageBox(kNotSavedCannotWrite + filePath_, kProgramTitle,
                                  platform::kMbRetryCancel) != platform::kIdRetry)
      return false;
  }
  loaded_ = now;
  return true;
}

// "E&XIT" and the close box both save, once, and end the program.
void DorrinWindow::closeEvent(QCloseEvent* event) {
  // Text still in an open drop-down is not yet in the grid items that table() reads, so it has to
  // be committed before save().
  delegate_->commitOpenEditor();
  if (!closing_) {
    // Set before save(), whose message boxes and event processing could deliver another close and
    // start a second save.
    closing_ = true;
    save();
  }
  event->accept();
}

}  // namespace dorrin
