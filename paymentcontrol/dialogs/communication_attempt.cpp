/*
 * Waits for the server to come up: a modal dialog sends "JustConnect" through the proxy on a timer
 * until a reply counts as an answer, the user cancels or the time limit passes. IsServerAnswer
 * judges each reply. The dialog starts minimised and comes forward on a later tick. While a
 * request is out, testing_ holds back further ticks and puts off closing.
 */
#include "paymentcontrol/dialogs/communication_attempt.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <pugixml.hpp>

#include "paymentcontrol/common/control_settings.h"
#include "paymentcontrol/dialogs/dialog_support.h"
#include "platform/clock.h"

namespace paymentcontrol {

// False means an empty reply or a bare failure report: a childless Results with exactly two
// attributes, ResultStatus "false" and a ResultMessage. A third attribute, a child or text that
// doesn't parse gives true.
bool IsServerAnswer(const std::string& reply) {
  if (reply.empty()) return false;
  pugi::xml_document doc;
  if (!doc.load_string(reply.c_str())) return true;  // the control's own reports are well-formed
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "Results" || root.first_child()) return true;
  int attributes = 0;
  for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) ++attributes;
  const bool failureOnly = attributes == 2 &&
                           std::string_view(root.attribute("ResultStatus").value()) == "false" &&
                           root.attribute("ResultMessage");
  return !failureOnly;
}

TDialogCommunicationAttempt::TDialogCommunicationAttempt(IProxy& proxy)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      proxy_(&proxy) {
  setObjectName("TDialogCommunicationAttempt");
  setWindowTitle("Loading TollbrookLWServer.exe");
  SetBackground(*this, Qt::white);
  setFont(DialogFont("Arial", 13, true));

  auto* top = new QLabel("The system is a little slow today!", this);
  top->setObjectName("lblSlow");
  top->setAlignment(Qt::AlignHCenter);
  top->setGeometry(8, 24, 354, 20);
  auto* middle = new QLabel("We are continuing to load, please wait...", this);
  middle->setObjectName("lblWait");
  middle->setAlignment(Qt::AlignHCenter);
  middle->setGeometry(8, 100, 354, 20);

  btnCancel_ = new QPushButton("Cancel", this);
  btnCancel_->setObjectName("btnCancel");
  // Works out to 287, 183, which is 8 pixels in from the right and bottom edges of the 370 by 239
  // dialog.
  btnCancel_->setGeometry(370 - 75 - 8, 239 - 48 - 8, 75, 48);
  connect(btnCancel_, &QPushButton::clicked, this, [this] {
    canceled_ = true;
    done(2);
  });

  timer_ = new QTimer(this);
  timer_->setObjectName("tmrConnect");
  timer_->setInterval(kCommunicationTestIntervalMs);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &TDialogCommunicationAttempt::Tick);

  PlaceDialog(*this, 370, 239);
  openedAt_ = platform::tickCount();
  limitMs_ = ControlSettingLimitMs(ControlSetting::ExchangeTimeLimit);
  loops_ = 1;
  timer_->start();
  setWindowState(Qt::WindowMinimized);
}

void TDialogCommunicationAttempt::Tick() {
  if (testing_) return;  // a test is still under way (its wait runs the host's events)
  // Counting starts at 1, so the first tick makes 2 and the window stays minimised. The second
  // makes 3 and brings it forward.
  ++loops_;
  if (loops_ > 2) {
    // Changing the widget's flags would hide it and so end the modal loop; the window's own
    // flag changes nothing else.
    if (QWindow* window = windowHandle()) window->setFlag(Qt::WindowStaysOnTopHint, true);
    setWindowState(Qt::WindowNoState);
    show();
    raise();
    activateWindow();
  }
  testing_ = true;
  // Emptied so that an old reply can't pass for a new answer.
  res_.clear();
  proxy_->SendCommand("JustConnect", false, &res_);
  testing_ = false;
  connected_ = IsServerAnswer(res_);
  // Tested only without an answer, so a reply that arrives after the limit still counts.
  if (!connected_ && platform::tickCount() - openedAt_ >= limitMs_) canceled_ = true;
  if (connected_ || canceled_) {
    timer_->stop();
    done(connected_ ? 1 : 2);
    return;
  }
  QCoreApplication::processEvents();
}

// The argument is ignored: the result is 1 if connected and 2 if not, also when the user closes
// the window. During a test it only notes the cancel, and Tick calls it again afterwards.
void TDialogCommunicationAttempt::done(int) {
  if (testing_) {
    canceled_ = true;  // ends when the test under way returns
    return;
  }
  timer_->stop();
  QDialog::done(connected_ ? 1 : 2);
}

int ShowCommunicationAttempt(IProxy& proxy) {
  // Qt needs its application object before any widget is built.
  EnsureDialogApplication();
  TDialogCommunicationAttempt dialog(proxy);
  return dialog.exec();
}

}  // namespace paymentcontrol
