#include "programs/spooler/tresk_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "common/store_folder.h"
#include "common/version.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/ui_services.h"
#include "programs/spooler/file_list.h"

namespace tresk {
namespace {

// The window's icon, which the tray shows too: a sheet coming out of a printer.
QIcon treskIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5));
  p.setBrush(Qt::white);
  p.drawRect(9, 3, 14, 12);
  p.setBrush(QColor(0x40, 0x60, 0xa0));
  p.drawRoundedRect(3, 13, 26, 12, 3, 3);
  p.setBrush(Qt::white);
  p.drawRect(9, 21, 14, 8);
  return QIcon(pixmap);
}

struct TabSpec {
  const char* title;
  const char* patterns[3];  // IN, OUT, REJECT
};
constexpr TabSpec kTabs[3] = {
    {"Invoices", {"INV_*.TXT", "INV_*.TXT", "INV_*.TXT"}},
    {"Shop Receipts", {"SHOP*.TXT", "SHOP*.TXT", "SHOP*.TXT"}},
    {"Pick Tickets", {"TICK*.TXT", "TICK*.TXT", "Pick*.TXT"}},
};
constexpr const char* kListHeads[3] = {"IN", "OUT", "REJECT"};
constexpr std::string_view kListFolders[3] = {common::kStoreIn, common::kStoreOut,
                                              common::kStoreReject};

}  // namespace

TreskWindow::TreskWindow(Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), spooler_(options_.runner) {
  setWindowTitle("Tresk");
  setWindowIcon(treskIcon());

  btnStore_ = new QPushButton("Store");
  txtStore_ = new QLineEdit("1");
  txtStore_->setAlignment(Qt::AlignCenter);
  txtStore_->setReadOnly(true);
  txtStore_->installEventFilter(this);
  btnPrinter_ = new QPushButton("Assign Printers");
  connect(btnStore_, &QPushButton::clicked, this, &TreskWindow::beginStoreEdit);
  connect(btnPrinter_, &QPushButton::clicked, this, &TreskWindow::assignPrinters);

  auto* top = new QHBoxLayout;
  top->addWidget(btnStore_);
  top->addWidget(txtStore_);
  top->addStretch();
  top->addWidget(btnPrinter_);

  tab1_ = new QTabWidget;
  for (int t = 0; t < 3; ++t) {
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    for (int c = 0; c < 3; ++c) {
      auto* column = new QVBoxLayout;
      column->addWidget(new QLabel(kListHeads[c]));
      lists_[t][c] = new FileList(kTabs[t].patterns[c]);
      column->addWidget(lists_[t][c]);
      row->addLayout(column);
    }
    tab1_->addTab(page, kTabs[t].title);
  }

  // Failures of the pipeline are shown here (and in the tray), never in a box that waits.
  status_ = new QLabel;
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  spooler_.setReporter([this](const std::string& text) { showFailure(text); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(tab1_);
  layout->addWidget(status_);
  resize(640, 360);

  timer1_ = new QTimer(this);
  // A coarse timer may fire up to 5% early; the poll interval is kept exactly.
  timer1_->setTimerType(Qt::PreciseTimer);
  timer1_->setInterval(options_.pollIntervalMs);
  connect(timer1_, &QTimer::timeout, this, &TreskWindow::poll);

  mPopUpSys_ = new QMenu("&SysTray", this);
  connect(mPopUpSys_->addAction("&Restore"), &QAction::triggered, this, &TreskWindow::restore);
  connect(mPopUpSys_->addAction("&Exit"), &QAction::triggered, this, &TreskWindow::exitProgram);

  if (options_.trayAvailable) {
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setToolTip(kTrayTip);
    tray_->setContextMenu(mPopUpSys_);
    connect(tray_, &QSystemTrayIcon::activated, this, &TreskWindow::trayActivated);
  } else {
    // Without a tray the pop-up menu is reached from the window itself.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mPopUpSys_->popup(mapToGlobal(at)); });
  }
}

TreskWindow::~TreskWindow() = default;

void TreskWindow::start() {
  setWindowTitle(QString::fromStdString(common::VersionCaption("Tresk")));
  settings_ = ReadTreskSettings();
  spooler_.setStoreFolder(settings_.storeFolder);
  setFolderLists();
  txtStore_->setText(QString::fromStdString(settings_.storeNumber));
  if (tray_) tray_->show();
  timer1_->start(options_.pollIntervalMs);
}

void TreskWindow::poll() {
  timer1_->stop();
  reapEditors();
  spooler_.pollOnce();
  refreshLists();
  timer1_->start(options_.pollIntervalMs);
}

bool TreskWindow::setFolderLists() {
  // Without a store (no settings file) the lists stay empty rather than showing folders of the
  // working directory.
  if (settings_.storeFolder.empty()) return false;
  // The invoice lists are set first, each with the folder text prepared for it; the shop and
  // pick ticket lists follow with the same folders. A failure names the folder text prepared
  // last (so "reject\" once the invoice lists are set) and leaves the remaining lists.
  std::string prepared;
  for (int t = 0; t < 3; ++t) {
    for (int c = 0; c < 3; ++c) {
      const std::string folder = settings_.storeFolder + std::string(kListFolders[c]);
      if (t == 0) prepared = folder;
      if (!lists_[t][c]->setFolder(folder)) {
        platform::ui().messageBox("Can't Access " + prepared, kProgramTitle, platform::kMbOk);
        return false;
      }
    }
  }
  return true;
}

void TreskWindow::refreshLists() {
  for (auto& tab : lists_)
    for (FileList* list : tab) list->refresh();
}

void TreskWindow::beginStoreEdit() {
  timer1_->stop();
  btnStore_->setEnabled(false);
  btnPrinter_->setEnabled(false);
  txtStore_->setReadOnly(false);
  txtStore_->setFocus(Qt::OtherFocusReason);
  txtStore_->selectAll();
}

bool TreskWindow::confirmStore() {
  const std::string number = txtStore_->text().toStdString();
  const std::string folder =
      common::StoreFolderWithoutSlash(settings_.server, settings_.catalogShare, number);
  const uint32_t mask = platform::kAttrDirectory | platform::kAttrHidden | platform::kAttrSystem;
  if (!common::IsStoreNumber(number) || platform::findFiles(folder, mask).empty()) {
    platform::ui().messageBox("Store Not Found! ", kProgramTitle, platform::kMbOk);
    return false;
  }
  settings_.storeNumber = number;
  SaveStoreNumber(number);
  settings_.storeFolder = folder + "\\";
  spooler_.setStoreFolder(settings_.storeFolder);
  setFolderLists();
  btnPrinter_->setEnabled(true);
  tab1_->setEnabled(true);
  txtStore_->setReadOnly(true);
  btnStore_->setEnabled(true);
  tab1_->setFocus(Qt::OtherFocusReason);
  timer1_->start(options_.pollIntervalMs);
  return true;
}

void TreskWindow::assignPrinters() {
  reapEditors();
  if (auto pid = platform::startProcess(kEditorCommand)) {
    editors_.push_back(*pid);
    return;
  }
  platform::ui().messageBox(std::string("Attempt to Run C:\\KEL\\Dorrin.exe Failed") +
                                "\r\nError: 53 - " + platform::runtimeErrorText(53),
                            kProgramTitle, platform::kMbOk);
}

// The editor runs on its own; an editor that has ended is collected so it leaves no zombie.
void TreskWindow::reapEditors() {
  std::erase_if(editors_, [](int pid) { return platform::waitProcess(pid, 0).has_value(); });
}

void TreskWindow::showFailure(const std::string& text) {
  QString line = QString::fromStdString(text).replace("\r\n", "  ").trimmed();
  status_->setText(QTime::currentTime().toString("HH:mm:ss") + "  " + line);
  if (tray_ && tray_->isVisible())
    tray_->showMessage(kProgramTitle, line, QSystemTrayIcon::Warning);
}

void TreskWindow::trayActivated(int reason) {
  switch (reason) {
    case QSystemTrayIcon::DoubleClick: restore(); break;
    case QSystemTrayIcon::Context:
      // The right button brings the window forward; the tray shows the pop-up menu.
      raise();
      activateWindow();
      break;
    default: break;
  }
}

void TreskWindow::restore() {
  showNormal();
  raise();
  activateWindow();
}

void TreskWindow::exitProgram() {
  exiting_ = true;
  close();
  QCoreApplication::quit();
}

void TreskWindow::closeEvent(QCloseEvent* event) {
  SaveStoreNumber(settings_.storeNumber);
  if (!exiting_) {
    // The close box keeps the spooler running: to the tray, or minimised when there is none.
    event->ignore();
    if (tray_)
      hide();
    else
      showMinimized();
    return;
  }
  timer1_->stop();
  if (tray_) tray_->hide();
  event->accept();
}

void TreskWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && tray_ && isMinimized())
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) hide();
    });
}

bool TreskWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != txtStore_ || txtStore_->isReadOnly()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn: QTimer::singleShot(0, txtStore_, &QLineEdit::selectAll); break;
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextChild();  // Enter moves on as Tab does, which validates the box
        return true;
      }
      break;
    }
    case QEvent::FocusOut: {
      // Only leaving the box for another control of this window validates it; a message box
      // or another window taking the focus does not.
      auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (validating_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        break;
      validating_ = true;
      bool ok = confirmStore();
      validating_ = false;
      if (!ok)
        QTimer::singleShot(0, txtStore_, [this] { txtStore_->setFocus(Qt::OtherFocusReason); });
      break;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tresk
