#pragma once
// TfrmSelectOPOSSlideShowForm: picks a free slide slot of an Ingenico pad for the slide-show
// image manager. Modal; a double click on an entry is OK.
#include <QDialog>

class QListWidget;
class QPushButton;

namespace pinpad {

class TfrmSelectOPOSSlideShowForm : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmSelectOPOSSlideShowForm(QWidget* parent = nullptr);
  ~TfrmSelectOPOSSlideShowForm() override;

  QListWidget* lbForms = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
};

// The picker's library-wide instance pointer while it exists.
extern TfrmSelectOPOSSlideShowForm* frmSelectOPOSSlideShowForm;

}  // namespace pinpad
