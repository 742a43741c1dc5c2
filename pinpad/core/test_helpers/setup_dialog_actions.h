#pragma once
// What the set-up dialog's tests do as the operator: pick a device in the list, press a page's
// button, read the boxes shown.
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "testing/recording_ui.h"

namespace pinpad_test {

inline void Pick(pinpad::TfrmPinPadSetup& dialog, const std::string& name) {
  const int i = dialog.cmbDeviceType->findText(QString::fromStdString(name));
  ASSERT_GE(i, 0) << name;
  dialog.cmbDeviceType->setCurrentIndex(i);
}

inline void Press(pinpad::TfrmPinPadSetup& dialog, const std::string& page,
                  const std::string& caption) {
  QPushButton* b = dialog.ButtonOf(page, caption);
  ASSERT_NE(b, nullptr) << page << " / " << caption;
  b->click();
}

inline std::vector<std::string> BoxTexts(const testing_support::RecordingUi& ui) {
  std::vector<std::string> out;
  for (const auto& m : ui.messages) out.push_back(m.text);
  return out;
}

}  // namespace pinpad_test
