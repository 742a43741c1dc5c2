#pragma once
// TLinkwellForm: the control's window, a borderless 32 by 32 square with the logo, centred on
// the screen until a host places it. Whatever size a host asks for, it stays 32 by 32.
#include <QWidget>

class QLabel;

namespace paymentcontrol {

class TLinkwellForm final : public QWidget {
 public:
  static constexpr int kSide = 32;
  explicit TLinkwellForm(QWidget* parent = nullptr);

 private:
  QLabel* Image1;
};

}  // namespace paymentcontrol
