/*
 * Lets the user pick one of the image slots 1 to 5 whose slide-show form setting is off for a
 * device type. SelectDeviceImageSlot builds the dialog on the stack, fills its list before running
 * it modally, and turns the chosen entry's text back into a slot number. The dialog knows nothing
 * of slots: it only holds the list and ends as accepted or rejected.
 */
#include "pinpad/core/windows/select_opos_slide_show_form.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/windows/slide_show_form.h"

namespace pinpad {

// Not an owner: the constructor sets it and the destructor clears it.
TfrmSelectOPOSSlideShowForm* frmSelectOPOSSlideShowForm = nullptr;

TfrmSelectOPOSSlideShowForm::TfrmSelectOPOSSlideShowForm(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSelectOPOSSlideShowForm");
  setWindowTitle("Slide Show Images");
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  auto* group = new QGroupBox("Available Slide Show Images");
  auto* inner = new QVBoxLayout(group);
  lbForms = new QListWidget;
  lbForms->setObjectName("lbForms");
  inner->addWidget(lbForms);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = new QPushButton("&OK");
  btnOK->setObjectName("btnOK");
  btnCancel = new QPushButton("&Cancel");
  btnCancel->setObjectName("btnCancel");
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(lbForms, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  frmSelectOPOSSlideShowForm = this;
}

TfrmSelectOPOSSlideShowForm::~TfrmSelectOPOSSlideShowForm() {
  // The comparison keeps the pointer of a picker created later than this one.
  if (frmSelectOPOSSlideShowForm == this) frmSelectOPOSSlideShowForm = nullptr;
}

bool SelectDeviceImageSlot(int32_t deviceType, int32_t& slot) {
  // Cleared first, so cancelling or picking nothing leaves 0 in the caller's variable.
  slot = 0;
  TfrmSelectOPOSSlideShowForm picker(frmSlideShow);
  // Rows and slots can differ: with slots 1 and 3 in use the list holds images 2, 4 and 5, so its
  // second row is slot 4. That is why the number is read from the entry's text and not from its
  // row.
  for (int32_t n = 1; n <= 5; ++n)
    if (!ReadUseSlideShowForm(deviceType, n)) picker.lbForms->addItem(QString("Image - %1").arg(n));
  if (picker.exec() != QDialog::Accepted) return false;
  // OK with nothing picked (every slot in use) picks nothing.
  QListWidgetItem* item = picker.lbForms->currentItem();
  if (!item) return false;
  slot = TfrmSlideShow::EntryNumber(item->text().toStdString());
  return slot > 0;
}

}  // namespace pinpad
