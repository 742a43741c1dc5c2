#pragma once
// Set-up pages for the dialog's tests in core, standing in for the families' pages: for every
// device type of a family, a page with the settings behaviour the set-up dialog's description
// gives it (connection types, port rules, saved at once when picked) and no buttons. The 6780,
// 6550, TT8500 and TT8501 pages enable their fields by connection type as those pages do.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <initializer_list>
#include <string>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/windows/keystrel2_setup_pages.h"
#include "pinpad/core/windows/setup_page.h"

namespace pinpad_test {

inline void EnableField(QWidget* field, QWidget* label, bool on) {
  if (field) field->setEnabled(on);
  if (label) label->setEnabled(on);
}

inline void RegisterStandInSetupPages() {
  using namespace pinpad;
  const auto page = [](int32_t type, bool savedOnPick) {
    SetupPage p;
    p.caption = std::string(DeviceDisplayName(type));
    p.objectName = "tab" + std::to_string(type);
    p.savedOnPick = savedOnPick;
    return p;
  };
  for (int32_t type : {kWelchAllynHHP3100, kHHPTT8810, kVeriFoneSC5000})
    RegisterSetupPage(type, page(type, false));
  for (int32_t type : {kHHPTT8500, kHHPTT8501}) {
    SetupPage p = page(type, false);
    p.comTypes = {"Serial", "USB"};
    p.firstPortWhenMissing = true;
    p.ComTypeChanged = [](SetupPageWidgets& w) {
      EnableField(w.port, w.portLabel, w.comType->currentText() != "USB");
    };
    RegisterSetupPage(type, p);
  }
  for (int32_t type : {kVeriFoneMx830, kVeriFoneMx850, kVeriFoneMx860, kVeriFoneMx870,
                       kVeriFoneMx880, kVeriFoneVx810})
    RegisterSetupPage(type, page(type, true));
  SetupPage i3070 = page(kIngenico3070, true);
  i3070.firstPortWhenMissing = true;
  RegisterSetupPage(kIngenico3070, i3070);
  SetupPage i6550 = page(kIngenico6550, true);
  i6550.comTypes = {"Serial", "USB"};
  i6550.firstPortWhenMissing = true;
  i6550.ComTypeChanged = [](SetupPageWidgets& w) {
    EnableField(w.port, w.portLabel, w.comType->currentText() == "Serial");
  };
  RegisterSetupPage(kIngenico6550, i6550);
  SetupPage i6780 = page(kIngenico6780, true);
  i6780.comTypes = {"Serial", "USB", "TCP/IP"};
  i6780.comTypeLabel = "Communication Type:";
  i6780.firstPortWhenMissing = true;
  i6780.ComTypeChanged = [](SetupPageWidgets& w) {
    const QString type = w.comType->currentText();
    EnableField(w.port, w.portLabel, type == "Serial");
    EnableField(w.ipAddress, w.ipAddressLabel, type == "TCP/IP");
    EnableField(w.ipPort, w.ipPortLabel, type == "TCP/IP");
  };
  RegisterSetupPage(kIngenico6780, i6780);
  RegisterKeystrel2SetupPages();
}

inline void ForgetSetupPages() {
  size_t count = 0;
  const pinpad::DeviceType* types = pinpad::AllDeviceTypes(&count);
  for (size_t i = 0; i < count; ++i) pinpad::RegisterSetupPage(types[i], {});
}

// Registers the stand-in pages for the life of the object.
struct StandInSetupPages {
  StandInSetupPages() { RegisterStandInSetupPages(); }
  ~StandInSetupPages() { ForgetSetupPages(); }
};

}  // namespace pinpad_test
