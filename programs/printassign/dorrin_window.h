#pragma once
// The printer assignment editor's window: a grid of terminals 1 to 99 with their invoice, cash
// receipt, shop receipt and PIC ticket printers and their signature device, kept in KELPRINTERS.
#include <QStringList>
#include <QWidget>
#include <string>

#include "common/printer_assignments.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace dorrin {

class AssignmentDelegate;

inline constexpr char kDesignCaption[] = "Assign Signature Devices ";
inline constexpr char kProgramTitle[] = "Dorrin";
inline constexpr char kBarRefused[] = "\"|\" cannot be used in a printer assignment.";
inline constexpr char kNotSavedNoSettings[] =
    "Printer Assignments Not Saved!  The settings file is missing.";
inline constexpr char kNotSavedCannotRead[] = "Printer Assignments Not Saved!  Cannot read ";
inline constexpr char kNotSavedCannotWrite[] = "Printer Assignments Not Saved!  Cannot write ";

// The signature devices offered in column 5.
const QStringList& SignatureDevices();

class DorrinWindow : public QWidget {
  Q_OBJECT
 public:
  // `printers`: the installed printers, in the platform's order.
  explicit DorrinWindow(QStringList printers, QWidget* parent = nullptr);

  // Start-up: caption, drop-down lists, settings, the file into the grid, kept on top.
  void load();
  // Writes KELPRINTERS when the grid differs from what was read; true when it was written.
  // Refuses (with a message) without the settings file or when the file could not be read.
  bool save();

  const std::string& filePath() const { return filePath_; }
  // What the grid holds now (terminal 0, which the grid does not show, as it was read).
  common::PrinterAssignmentTable table() const;
  // The choices a cell's drop-down offers (column 1 to 4: an empty choice and the printers).
  QStringList choices(int column) const;
  // Sets a cell as an edit does; refuses a text holding "|" with a message.
  bool setCellText(int terminal, int column, const QString& text);

  QTableWidget* grid() const { return g_; }
  QPushButton* exitButton() const { return btnEXIT_; }
  QLabel* updatingLabel() const { return label1_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showTable(const common::PrinterAssignmentTable& table);

  QStringList printers_;
  std::string filePath_;
  bool haveSettings_ = false;
  bool readFailed_ = false;
  bool closing_ = false;
  common::PrinterAssignmentTable loaded_;
  std::vector<common::KeptLine> kept_;

  QTableWidget* g_ = nullptr;
  AssignmentDelegate* delegate_ = nullptr;
  QPushButton* btnEXIT_ = nullptr;
  QLabel* label1_ = nullptr;
};

}  // namespace dorrin
