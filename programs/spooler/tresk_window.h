#pragma once
// The spooler's window: store box, "Assign Printers", the three tabs of IN/OUT/REJECT file
// lists, the poll timer and the tray icon with its pop-up menu.
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "programs/spooler/spooler.h"
#include "programs/spooler/tresk_settings.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTabWidget;
class QTimer;

namespace tresk {

class FileList;

inline constexpr char kEditorCommand[] = "C:\\KEL\\Dorrin.exe ";
inline constexpr char kTrayTip[] = "Brightmoor Tresk Printer";
inline constexpr int kPollIntervalMs = 2000;

class TreskWindow : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int pollIntervalMs = kPollIntervalMs;
    bool trayAvailable = false;
    Spooler::Runner runner;  // default: the process layer
  };
  explicit TreskWindow(Options options, QWidget* parent = nullptr);
  ~TreskWindow() override;

  // Start-up after the single-instance check: caption, settings, file lists, store box, tray
  // icon, timer.
  void start();

  // The timer tick: one poll, then every list refreshed and the timer started again.
  void poll();
  // "Store": stops polling and opens the store box for editing.
  void beginStoreEdit();
  // Validation of the store box: true when the store folder exists; then the number is saved
  // and polling resumes. Otherwise "Store Not Found! " and the box keeps the focus.
  bool confirmStore();
  // "Assign Printers": starts the editor without waiting for it.
  void assignPrinters();
  // "&Restore" and a double click on the tray icon.
  void restore();
  // A tray icon message (a QSystemTrayIcon::ActivationReason): a double click restores the
  // window, the right button brings it forward.
  void trayActivated(int reason);
  // A pipeline failure: the status line and the tray's message show it; polling goes on.
  void showFailure(const std::string& text);
  QLabel* statusLine() const { return status_; }
  // "&Exit": saves the store number, removes the tray icon and ends the program.
  void exitProgram();

  Spooler& spooler() { return spooler_; }
  const TreskSettings& settings() const { return settings_; }
  QLineEdit* storeBox() const { return txtStore_; }
  QPushButton* storeButton() const { return btnStore_; }
  QPushButton* printerButton() const { return btnPrinter_; }
  QTabWidget* tabs() const { return tab1_; }
  QTimer* timer() const { return timer1_; }
  QMenu* popupMenu() const { return mPopUpSys_; }
  QSystemTrayIcon* trayIcon() const { return tray_; }
  // tab 0 "Invoices", 1 "Shop Receipts", 2 "Pick Tickets"; column 0 IN, 1 OUT, 2 REJECT.
  FileList* list(int tab, int column) const { return lists_[tab][column]; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool setFolderLists();
  void refreshLists();
  void reapEditors();

  Options options_;
  Spooler spooler_;
  TreskSettings settings_;
  bool exiting_ = false;
  bool validating_ = false;
  std::vector<int> editors_;

  QPushButton* btnStore_ = nullptr;
  QLineEdit* txtStore_ = nullptr;
  QPushButton* btnPrinter_ = nullptr;
  QTabWidget* tab1_ = nullptr;
  std::array<std::array<FileList*, 3>, 3> lists_{};
  QTimer* timer1_ = nullptr;
  QMenu* mPopUpSys_ = nullptr;
  QSystemTrayIcon* tray_ = nullptr;
  QLabel* status_ = nullptr;
};

}  // namespace tresk
