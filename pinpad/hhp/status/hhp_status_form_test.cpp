#include "pinpad/hhp/status/hhp_status_form.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <functional>
#include <stdexcept>

#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/test_helpers/status_window_actions.h"
#include "pinpad/hhp/status/hhp_call.h"
#include "platform/clock.h"
#include "testing/temp_prefix.h"

namespace pinpad::hhp {
namespace {

using pinpad_test::actWhen;

// A family window whose handlers and jobs the test gives.
class TestForm : public THHPStatusForm {
 public:
  explicit TestForm(const HHPWindowDesign& design = kHHP3100Design)
      : THHPStatusForm(design, nullptr) {}
  std::function<void(TestForm&, int)> handler;
  HHPJobRunner jobs;
  std::atomic<int> interrupts{0};
  std::vector<int> handled;

 protected:
  void HandleMessage(int message) override {
    handled.push_back(message);
    if (handler) handler(*this, message);
  }
  HHPJobRunner JobRunner() const override { return jobs; }
  std::function<void()> JobInterrupt() const override {
    return [this] { const_cast<TestForm*>(this)->interrupts++; };
  }
};

TEST(FitImageInBox, KeepsSmallPicturesAndScalesLargeOnesCentred) {
  const Bounds control{2, 2, 366, 170};
  struct Case {
    int w, h;
    Bounds placed;
  } cases[] = {
      {345, 55, {12, 59, 345, 55}},    // the cancel picture keeps its size
      {100, 50, {135, 62, 100, 50}},   // smaller than the box: its own size
      {400, 100, {2, 41, 366, 91}},    // wide: the box's width
      {1000, 900, {91, 2, 188, 170}},  // wider than high but taller than the box allows
      {100, 400, {164, 2, 42, 170}},   // tall: the box's height
      {200, 1000, {168, 2, 34, 170}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitImageInBox(control, 366, 170, c.w, c.h), c.placed) << c.w << " x " << c.h;
}

TEST(HHPStatusForm, LayoutsShowTheirButtonsAndLeaveAnEqualMargin) {
  struct Case {
    HHPWindowDesign design;
    void (THHPStatusForm::*layout)();
    int height;
    std::vector<QPushButton * THHPStatusForm::*> shown;
  } cases[] = {
      {kHHP3100Design, &THHPStatusForm::ShowProgressLayout, 85, {&THHPStatusForm::btnCancel}},
      {kHHP3100Design,
       &THHPStatusForm::ShowSignatureLayout,
       269,
       {&THHPStatusForm::btnAccept, &THHPStatusForm::btnRetry, &THHPStatusForm::btnDecline}},
      {kHHP3100Design,
       &THHPStatusForm::ShowCreditDebitLayout,
       85,
       {&THHPStatusForm::btnCredit, &THHPStatusForm::btnDebit}},
      {kHHP3100Design,
       &THHPStatusForm::ShowYesNoLayout,
       205,
       {&THHPStatusForm::btnYes, &THHPStatusForm::btnNo}},
      {kTTDesign, &THHPStatusForm::ShowProgressLayout, 86, {&THHPStatusForm::btnCancel}},
      {kTTDesign,
       &THHPStatusForm::ShowYesNoLayout,
       206,
       {&THHPStatusForm::btnYes, &THHPStatusForm::btnNo}},
  };
  for (const Case& c : cases) {
    TestForm form(c.design);
    (form.*c.layout)();
    EXPECT_EQ(form.height(), c.height);
    EXPECT_EQ(form.width(), c.design.clientWidth);
    int visible = 0;
    for (QPushButton* b : form.findChildren<QPushButton*>()) visible += b->isVisibleTo(&form);
    EXPECT_EQ(visible, static_cast<int>(c.shown.size())) << c.height;
    for (auto member : c.shown) {
      QPushButton* b = form.*member;
      EXPECT_TRUE(b->isVisibleTo(&form)) << b->text().toStdString();
      // The bottom margin equals the side margin.
      EXPECT_EQ(c.height - (b->y() + b->height()), (c.design.clientWidth - 369) / 2);
    }
  }
  TestForm yesNo;
  yesNo.ShowYesNoLayout();
  EXPECT_EQ(yesNo.Panel2->height(), 151);
  EXPECT_EQ(yesNo.lblStatus->height(), 133);
  EXPECT_FALSE(yesNo.Panel1->isVisibleTo(&yesNo));
}

TEST(HHPStatusForm, AMessageIsHandledOnceTheWindowRunsAndEndsIt) {
  TestForm form;
  form.handler = [](TestForm& f, int message) {
    EXPECT_TRUE(f.isVisible());
    f.Finish(message == 1038 ? 1 : 2);
  };
  form.Post(1038);
  ProcessPendingMessages();  // the message waits for the modal run
  EXPECT_TRUE(form.handled.empty());
  EXPECT_EQ(form.RunModal(), 1);
  EXPECT_EQ(form.handled, std::vector<int>{1038});
}

TEST(HHPStatusForm, AButtonDuringAHandlerEndsTheRunWhenTheHandlerReturns) {
  TestForm form;
  form.ShowProgressLayout();
  form.btnCancel->setEnabled(true);
  bool visibleAfterClick = false;
  form.handler = [&](TestForm& f, int) {
    f.btnCancel->click();  // Cancel: 2, recorded
    visibleAfterClick = f.isVisible();
    f.Finish(1);  // the handler's own end comes second
  };
  form.Post(1);
  EXPECT_EQ(form.RunModal(), 2);
  EXPECT_TRUE(visibleAfterClick);
  EXPECT_TRUE(form.CancelRequested());
  EXPECT_FALSE(form.Waiting);
}

TEST(HHPStatusForm, AnErrorInAHandlerReachesTheCaller) {
  TestForm form;
  form.handler = [](TestForm&, int) { throw std::runtime_error("picture unreadable"); };
  form.Post(1);
  EXPECT_THROW(form.RunModal(), std::runtime_error);
  EXPECT_FALSE(form.isVisible());
}

TEST(HHPStatusForm, CancelStopsTheJobAndTheWindowGoesOnWithoutItsResult) {
  TestForm form;
  form.ShowProgressLayout();
  form.btnCancel->setEnabled(true);
  form.jobs = [](const HHPJob&, HHPJobResult& r, const std::atomic<bool>& stop) {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    r.Success = true;  // too late: the window gave up
  };
  HHPJobResult result;
  result.Success = true;
  form.handler = [&](TestForm& f, int) {
    result = f.RunJob({});
    EXPECT_FALSE(f.JobRunning());
    f.Finish(2);
  };
  QObject context;
  actWhen(
      &context, [&] { return form.JobRunning(); }, [&] { form.btnCancel->click(); });
  form.Post(1);
  EXPECT_EQ(form.RunModal(), 2);
  EXPECT_FALSE(result.Success);
  EXPECT_GE(form.interrupts, 1);
}

TEST(HHPStatusForm, EscapePressesTheVisibleDefaultButton) {
  TestForm form;
  form.ShowSignatureLayout();
  form.btnAccept->setEnabled(true);
  form.btnAccept->setText("&OK");
  form.handler = [](TestForm& f, int) {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&f, &escape);
  };
  form.Post(1);
  EXPECT_EQ(form.RunModal(), 1);  // OK's caption "&OK": success
}

TEST(HHPStatusForm, TheSignatureResultPlacesThePictureOrTheCancelPicture) {
  testing_support::TempPrefix prefix;
  QImage wide(400, 100, QImage::Format_Mono);
  wide.fill(1);
  ASSERT_TRUE(wide.save(QString::fromStdString(prefix.host("C:\\sig.bmp").string()), "BMP"));
  TestForm form;
  form.ShowSignatureLayout();
  form.FileName = "C:\\sig.bmp";
  form.ShowSignatureResult(true);
  EXPECT_EQ(form.ImageSignature->geometry(), QRect(2, 41, 366, 91));
  EXPECT_EQ(form.btnAccept->text(), "&OK");
  EXPECT_TRUE(form.btnRetry->isEnabled());
  form.ShowSignatureResult(false);
  EXPECT_EQ(form.ImageSignature->geometry(), QRect(12, 59, 345, 55));
  EXPECT_EQ(form.btnAccept->text(), "&Cancel");
  EXPECT_EQ(form.ImageCanceled.size(), QSize(345, 55));
}

// The operator at the PC, for the waits on a shown signature: notes the time left of each wait
// it sees, and answers with `answer` (none: it never answers, as when nobody is at the PC).
struct Operator {
  std::vector<int> waitsSeen;
  QPushButton* answer = nullptr;
  void watch(QObject* context, TestForm& form) {
    actWhen(
        context, [&form] { return form.OperatorWaitRemainingMs() >= 0; },
        [this, &form] {
          waitsSeen.push_back(form.OperatorWaitRemainingMs());
          if (answer) answer->click();
        });
  }
};

// A handler that shows a captured signature and leaves the answer to the operator.
void ShowCapturedAndWait(TestForm& f, int) {
  f.ShowSignatureLayout();
  f.FileName = "C:\\sig.bmp";
  f.ShowSignatureResult(true);
  f.WaitForOperator();
}

class OperatorWait : public ::testing::Test {
 protected:
  void SetUp() override {
    QImage picture(120, 60, QImage::Format_Mono);
    picture.fill(1);
    ASSERT_TRUE(picture.save(QString::fromStdString(prefix.host("C:\\sig.bmp").string()), "BMP"));
    form.handler = ShowCapturedAndWait;
  }
  testing_support::TempPrefix prefix;
  TestForm form;
  Operator person;
  QObject context;
};

TEST_F(OperatorWait, ByDefaultTheOperatorHasTenMinutesAndOKAcceptsTheSignature) {
  person.answer = form.btnAccept;
  person.watch(&context, form);
  form.Post(1);
  EXPECT_EQ(form.RunModal(), 1);
  ASSERT_EQ(person.waitsSeen.size(), 1u);
  // A timer this long may be placed up to a twentieth off its interval.
  EXPECT_NEAR(person.waitsSeen[0], 10 * 60 * 1000, 30000);
  EXPECT_EQ(form.OperatorWaitRemainingMs(), -1);
}

TEST_F(OperatorWait, NobodyAtThePCDeclinesTheSignatureAtTheLimit) {
  constexpr uint32_t kLimitMs = 150;
  form.SetOperatorWaitLimitMs(kLimitMs);
  person.watch(&context, form);
  const uint32_t start = platform::tickCount();
  form.Post(1);
  EXPECT_EQ(form.RunModal(), 2);  // declined, although a signature was captured
  // A timer may be placed up to a twentieth off its interval.
  EXPECT_GE(platform::tickCount() - start, kLimitMs * 19 / 20);
  ASSERT_EQ(person.waitsSeen.size(), 1u);
  EXPECT_LE(person.waitsSeen[0], static_cast<int>(kLimitMs * 21 / 20));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.OperatorWaitRemainingMs(), -1);
}

// A kept window runs one call after another: the limit of a wait that a button ended must not end
// the next call.
TEST_F(OperatorWait, AWaitEndedByDeclineLeavesNoLimitForTheNextCall) {
  constexpr uint32_t kLimitMs = 100;
  form.SetOperatorWaitLimitMs(kLimitMs);
  person.answer = form.btnDecline;
  person.watch(&context, form);
  form.Post(1);
  EXPECT_EQ(form.RunModal(), 2);
  EXPECT_EQ(form.OperatorWaitRemainingMs(), -1);

  // The next call is answered on the pad well after the old limit would have run out.
  form.handler = [](TestForm& f, int) {
    f.ShowYesNoLayout();
    QTimer::singleShot(3 * kLimitMs, &f, [&f] { f.Finish(1); });
  };
  form.Post(2);
  EXPECT_EQ(form.RunModal(), 1);
}

TEST(HHPStatusForm, CallDataIsWipedAndQuestionsWrapByDesign) {
  TestForm form;
  form.Card.CCNum.assign("4111111111111111");
  form.Card.Track2.assign(";4111111111111111=2512?");
  form.PINBlock.assign("0123456789ABCDEF");
  form.PINKey.assign("FFFF9876543210E00001");
  form.WipeCallData();
  EXPECT_TRUE(form.Card.CCNum.empty());
  EXPECT_TRUE(form.Card.Track2.empty());
  EXPECT_TRUE(form.PINBlock.empty());
  EXPECT_TRUE(form.PINKey.empty());

  form.Question = "Do you want cash back with this purchase today?";
  EXPECT_EQ(form.QuestionLines(),
            (std::vector<std::string>{"Do you want cash back with", "this purchase today?"}));
  TestForm small(kHHP1500Design);
  small.Question = form.Question;
  EXPECT_EQ(small.QuestionLines(),
            (std::vector<std::string>{"Do you want cash", "back with this", "purchase today?"}));
}

// Tells what card and PIN data the window still held when it was freed.
class WipeCheckForm : public TestForm {
 public:
  explicit WipeCheckForm(QWidget*) {}
  ~WipeCheckForm() override { heldAtTheEnd = !Card.CCNum.empty() || !PINBlock.empty(); }
  static inline bool heldAtTheEnd = true;
};

TEST(HHPStatusForm, TheWindowOfACallIsWipedAndForgottenWhenTheCallEnds) {
  testing_support::TempPrefix prefix;
  WipeCheckForm* current = nullptr;
  try {
    CallWindow<WipeCheckForm> w(current);
    EXPECT_EQ(current, &*w);
    w->Card.CCNum.assign("4111111111111111");
    w->PINBlock.assign("0123456789ABCDEF");
    throw std::runtime_error("the call fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(current, nullptr);
  EXPECT_FALSE(WipeCheckForm::heldAtTheEnd);
}

}  // namespace
}  // namespace pinpad::hhp
