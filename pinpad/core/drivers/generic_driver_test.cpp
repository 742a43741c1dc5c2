// The generic driver functions: one device operation per modal status window, offscreen, against
// a recording device and, through the serial link, against the pad simulator.
#include "pinpad/core/drivers/generic_driver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <thread>

#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/test_helpers/serial_test_pad.h"
#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace {

using namespace pinpad;
using pinpad_test::PadOnPort;
using pinpad_test::SerialTestPad;
using pinpad_test::actWhen;
using pinpad_test::shownStatusWindow;
using platform::HWND;

// What an operation saw of its surroundings.
struct Seen {
  HWND applicationWindow = 0;
  QWidget* owner = nullptr;
  bool statusWindow = false;  // the device had a status window
  bool isRequestWindow = false;  // ... and it was the library's frmPINPadStatus
  bool shown = false;
  std::string status, caption;
  int width = -1;
};

// A device without a link: every operation records its arguments and what it saw, and answers
// with fixed outputs.
class RecordingPad : public TPINPad {
 public:
  RecordingPad() { DeviceName = "Recording Pad"; }

  int32_t initResult = 0, closeResult = 0;
  bool yesNoCapability = false;
  bool throwInShowLogo = false;
  std::function<void()> during;  // runs inside every recorded operation
  std::vector<std::string> calls;
  // The calls again, for a test that outlives the object.
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  Seen seen;

  int32_t LoadSettings() override { return 1; }
  int32_t InitPINPad(HWND owner) override { return note("InitPINPad " + std::to_string(owner), initResult); }
  int32_t ClosePINPad() override { return note("ClosePINPad", closeResult); }
  int32_t Reset() override { return 0; }
  int32_t GetConfiguredDeviceCapsEx2(int32_t* type, std::string* name, bool* debitPIN, bool* cardSwipe, bool* signature,
                                     bool* promptDebitCredit, bool* promptYesNo, bool* displayText, bool* showLogo,
                                     bool* canadianDebit, bool* promptTip, bool* future1,
                                     bool* promptManualCardData) override {
    *type = kVeriFoneMx870;
    *name = DeviceName;
    for (bool* f : {debitPIN, signature, promptDebitCredit, displayText, showLogo, canadianDebit, promptTip, future1})
      *f = false;
    *cardSwipe = true;
    *promptYesNo = yesNoCapability;
    *promptManualCardData = true;
    return note("GetConfiguredDeviceCapsEx2", 0);
  }
  int32_t PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2, std::string* track3,
                          std::string* ccNum, std::string* expMonth, std::string* expYear, std::string* name) override {
    fillCard(trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return note("PromptCardSwipe", 0);
  }
  int32_t PromptManualCardData(uint8_t option, std::string* trackData, std::string* track1, std::string* track2,
                               std::string* track3, std::string* ccNum, std::string* expMonth, std::string* expYear,
                               std::string* name) override {
    fillCard(trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return note("PromptManualCardData " + std::to_string(option), 0);
  }
  int32_t PromptYesNo(const std::string& text, bool* yesNo) override {
    if (!yesNoCapability) return TPINPad::PromptYesNo(text, yesNo);
    *yesNo = true;
    return note("PromptYesNo " + text, 0);
  }
  int32_t PromptDebitPIN(const std::string& title, const std::string& ccNum, const std::string& amount,
                         std::string* pinBlock, std::string* pinKey) override {
    *pinBlock = "PINBLOCK";
    *pinKey = "PINKEY";
    return note("PromptDebitPIN " + title + "|" + ccNum + "|" + amount, 0);
  }
  int32_t PromptSignature(const std::string& title, std::string* fileName, bool display) override {
    *fileName = "C:\\Temp\\Signature.bmp";
    return note("PromptSignature " + title + "|" + std::to_string(display), 0);
  }
  int32_t DisplayText(const std::string& text) override { return note("DisplayText " + text, 0); }
  int32_t ShowLogo() override {
    if (throwInShowLogo) throw std::runtime_error("pad on fire");
    return note("ShowLogo", 0);
  }
  int32_t LoadFormsToDevice() override { return note("LoadFormsToDevice", 0); }
  int32_t DownloadFile(const std::string& folder, const std::string& file) override {
    return note("DownloadFile " + folder + "|" + file, 0);
  }
  int32_t PromptTip(int32_t* tip) override {
    *tip = 250;
    return note("PromptTip", 0);
  }
  int32_t PromptTipEx(int32_t language, const std::string& amount, int32_t* tip) override {
    *tip = 175;
    return note("PromptTipEx " + std::to_string(language) + "|" + amount, 0);
  }
  int32_t PromptFleet(const std::string& prompt, std::string* value) override {
    *value = "123456";
    return note("PromptFleet " + prompt, 0);
  }
  int32_t PromptCanadianDebitPIN(const std::string& track2, const std::string& amount, int32_t language,
                                 int32_t transactionType, int32_t tipSupport, std::string* pinBlock,
                                 std::string* macBlock, std::string* account, std::string* serialNo,
                                 int32_t* tip) override {
    *pinBlock = "PB";
    *macBlock = "MB";
    *account = "CHQ";
    *serialNo = "SN";
    *tip = 5;
    return note("PromptCanadianDebitPIN " + track2 + "|" + amount + "|" + std::to_string(language) + "|" +
                    std::to_string(transactionType) + "|" + std::to_string(tipSupport),
                0);
  }
  int32_t CanadianDebitOperation(int32_t operation, int32_t language, const std::string& v1,
                                 const std::string& v2) override {
    return note("CanadianDebitOperation " + std::to_string(operation) + "|" + std::to_string(language) + "|" + v1 +
                    "|" + v2,
                0);
  }
  int32_t GetCanadianDebitDeviceCaps(int32_t* type, std::string* name, bool* pin, bool* swipe, bool* validation,
                                     bool* idle, bool* response, bool* printerDown, bool* mac, bool* mid, bool* f2,
                                     bool* f3, bool* f4, bool* f5) override {
    *type = kVeriFoneVx810;
    *name = DeviceName;
    for (bool* f : {pin, swipe, validation, idle, response, printerDown, mac, mid}) *f = true;
    for (bool* f : {f2, f3, f4, f5}) *f = false;
    return note("GetCanadianDebitDeviceCaps", 0);
  }
  int32_t GetCanadianDebitResponseValidation(int32_t language, const std::string& macBlock, const std::string& msgKey,
                                             const std::string& pinKey, const std::string& macKey,
                                             const std::string& iso, const std::string& bank,
                                             const std::string& balance, const std::string& mid,
                                             const std::string& date, const std::string& time, int32_t type,
                                             const std::string& approval, const std::string& sequence,
                                             std::string* macResult) override {
    *macResult = "00";
    return note("GetCanadianDebitResponseValidation " + std::to_string(language) + "|" + macBlock + "|" + msgKey +
                    "|" + pinKey + "|" + macKey + "|" + iso + "|" + bank + "|" + balance + "|" + mid + "|" + date +
                    "|" + time + "|" + std::to_string(type) + "|" + approval + "|" + sequence,
                0);
  }
  int32_t GetCanadianDebitMACData(const std::string& mid, int32_t type, const std::string& amount,
                                  const std::string& account, const std::string& sequence, const std::string& track2,
                                  std::string* macData) override {
    *macData = "MACDATA";
    return note("GetCanadianDebitMACData " + mid + "|" + std::to_string(type) + "|" + amount + "|" + account + "|" +
                    sequence + "|" + track2,
                0);
  }
  int32_t GetCanadianDebitSerialNo(std::string* serialNo) override {
    *serialNo = "SERIAL9";
    return note("GetCanadianDebitSerialNo", 0);
  }
  int32_t GetDeviceMID(std::string* mid) override {
    *mid = "MID42";
    return note("GetDeviceMID", 0);
  }

 private:
  static void fillCard(std::string* trackData, std::string* track1, std::string* track2, std::string* track3,
                       std::string* ccNum, std::string* expMonth, std::string* expYear, std::string* name) {
    *trackData = "TD";
    *track1 = "T1";
    *track2 = "T2";
    *track3 = "T3";
    *ccNum = "4111";
    *expMonth = "12";
    *expYear = "30";
    *name = "DOE/J";
  }
  int32_t note(std::string call, int32_t result) {
    journal->push_back(call);
    calls.push_back(std::move(call));
    seen = {};
    seen.applicationWindow = Library().ApplicationWindow;
    if (StatusForm) {
      seen.statusWindow = true;
      seen.isRequestWindow = StatusForm == Library().frmPINPadStatus;
      seen.owner = StatusForm->parentWidget();
      seen.shown = StatusForm->isVisible();
      seen.status = StatusForm->lblStatus->text().toStdString();
      seen.caption = StatusForm->windowTitle().toStdString();
      seen.width = StatusForm->width();
    }
    if (during) during();
    return result;
  }
};

int statusWindowsAlive() {
  int n = 0;
  for (QWidget* w : QApplication::allWidgets()) n += qobject_cast<TfrmPINPadStatus*>(w) != nullptr;
  return n;
}

class GenericDriverTest : public testing::Test {
 protected:
  void SetUp() override { useRecordingPad(); }
  void TearDown() override {
    Library().CreateDeviceObject = nullptr;
    Library().CurrentPINPad.reset();
    Library().DeviceInitialized = false;
    Library().ApplicationWindow = 0;
    EXPECT_EQ(Library().frmPINPadStatus, nullptr);
    EXPECT_EQ(statusWindowsAlive(), 0);
    if (HasFailure() && sim) std::cerr << "pad log:\n" << sim->pad.hexLog();
  }

  void useRecordingPad() {
    Library().CreateDeviceObject = [this] {
      ++created;
      Library().CurrentPINPad = std::make_unique<RecordingPad>();
    };
  }
  void useSerialPad() {
    if (!sim) sim = std::make_unique<PadOnPort>();
    Library().CreateDeviceObject = [this] {
      ++created;
      Library().CurrentPINPad = std::make_unique<SerialTestPad>();
    };
  }
  RecordingPad& recording() {
    if (!Library().CurrentPINPad) Library().CreateDeviceObject();
    return dynamic_cast<RecordingPad&>(*Library().CurrentPINPad);
  }
  // After a request: the window is gone and nobody refers to it.
  void expectNoStatusWindow() {
    EXPECT_EQ(Library().frmPINPadStatus, nullptr);
    EXPECT_EQ(statusWindowsAlive(), 0);
    if (Library().CurrentPINPad) {
      EXPECT_EQ(Library().CurrentPINPad->StatusForm, nullptr);
    }
  }
  std::vector<std::string> padReceived() { return sim->pad.receivedTexts(); }

  testing_support::TempPrefix prefix;
  std::unique_ptr<PadOnPort> sim;
  int created = 0;
};

// --- Every function reaches its operation with its arguments, in its window -------------------

TEST_F(GenericDriverTest, EveryFunctionRunsItsOperationWithItsArgumentsInsideItsWindow) {
  std::string s[8];
  int32_t n = -1;
  bool f[14] = {};
  const std::string cc = "4111111111111111", key = "SECRETKEY";
  struct Case {
    const char* name;
    std::function<int32_t()> call;
    std::string operation;
    std::string caption;  // of the window's layout; "" for the busy layout (no width)
    std::function<void()> outputs;
  } cases[] = {
      {"Init", [&] { return GENERIC_Init(0); }, "InitPINPad 0", "Initializing", [] {}},
      {"GetConfiguredDeviceCaps",
       [&] { return GENERIC_GetConfiguredDeviceCaps(&n, &s[0], &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7],
                                                    &f[8], &f[9], &f[10]); },
       "GetConfiguredDeviceCapsEx2", "",
       [&] {
         EXPECT_EQ(n, kVeriFoneMx870);
         EXPECT_EQ(s[0], "Recording Pad");
         EXPECT_TRUE(f[1]);
         EXPECT_TRUE(f[10]);
         EXPECT_FALSE(f[0]);
       }},
      {"CardSwipe", [&] { return GENERIC_CardSwipe(0, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]); },
       "PromptCardSwipe", "Swipe Card",
       [&] {
         EXPECT_EQ(std::vector<std::string>(s, s + 8),
                   (std::vector<std::string>{"TD", "T1", "T2", "T3", "4111", "12", "30", "DOE/J"}));
       }},
      {"PromptManualCardData",
       [&] { return GENERIC_PromptManualCardData(0, 2, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6], &s[7]); },
       "PromptManualCardData 2", "Enter Card Data", [&] { EXPECT_EQ(s[7], "DOE/J"); }},
      {"PromptDebitPIN", [&] { return GENERIC_PromptDebitPIN(0, "Please enter your PIN", cc, "12.50", &s[0], &s[1]); },
       "PromptDebitPIN Please enter your PIN|4111111111111111|12.50", "Debit PIN",
       [&] {
         EXPECT_EQ(s[0], "PINBLOCK");
         EXPECT_EQ(s[1], "PINKEY");
       }},
      {"PromptSignature", [&] { return GENERIC_PromptSignature(0, "Sign here", &s[0], false); },
       "PromptSignature Sign here|0", "Signature Entry", [&] { EXPECT_EQ(s[0], "C:\\Temp\\Signature.bmp"); }},
      {"ShowLogo", [&] { return GENERIC_ShowLogo(0); }, "ShowLogo", "", [] {}},
      {"LoadForms", [&] { return GENERIC_LoadForms(0); }, "LoadFormsToDevice", "Loading", [] {}},
      {"LoadFile", [&] { return GENERIC_LoadFile(0, "C:\\Slides", "Slide1.jpg"); },
       "DownloadFile C:\\Slides|Slide1.jpg", "Loading", [] {}},
      {"PromptCanadianDebitPIN",
       [&] { return GENERIC_PromptCanadianDebitPIN(0, "T2DATA", "9.99", 2, 3, 1, &s[0], &s[1], &s[2], &s[3], &n); },
       "PromptCanadianDebitPIN T2DATA|9.99|2|3|1", "Debit PIN",
       [&] {
         EXPECT_EQ(std::vector<std::string>(s, s + 4), (std::vector<std::string>{"PB", "MB", "CHQ", "SN"}));
         EXPECT_EQ(n, 5);
       }},
      {"CanadianDebitOperation printer down", [&] { return GENERIC_CanadianDebitOperation(0, 3, 1, "A", "B"); },
       "CanadianDebitOperation 3|1|A|B", "Printer Down", [] {}},
      {"CanadianDebitOperation", [&] { return GENERIC_CanadianDebitOperation(0, 1, 2, "A", "B"); },
       "CanadianDebitOperation 1|2|A|B", "", [] {}},
      {"GetCanadianDebitDeviceCaps",
       [&] { return GENERIC_GetCanadianDebitDeviceCaps(&n, &s[0], &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6],
                                                       &f[7], &f[8], &f[9], &f[10], &f[11]); },
       "GetCanadianDebitDeviceCaps", "",
       [&] {
         EXPECT_EQ(n, kVeriFoneVx810);
         EXPECT_TRUE(f[1] && f[6] && f[7]);
         EXPECT_FALSE(f[8] || f[11]);
       }},
      {"GetCanadianDebitResponseValidation",
       [&] { return GENERIC_GetCanadianDebitResponseValidation(0, 1, "MB", "MSG", key, "MAC", "00", "001", "10.00",
                                                               "MID1", "0101", "1200", 2, "APP", "SEQ", &s[0]); },
       "GetCanadianDebitResponseValidation 1|MB|MSG|SECRETKEY|MAC|00|001|10.00|MID1|0101|1200|2|APP|SEQ", "",
       [&] { EXPECT_EQ(s[0], "00"); }},
      {"GetCanadianDebitMACData",
       [&] { return GENERIC_GetCanadianDebitMACData(0, "MID1", 4, "5.00", "CHQ", "SEQ", "T2DATA", &s[0]); },
       "GetCanadianDebitMACData MID1|4|5.00|CHQ|SEQ|T2DATA", "", [&] { EXPECT_EQ(s[0], "MACDATA"); }},
      {"CanadianGetDeviceMID", [&] { return GENERIC_CanadianGetDeviceMID(0, &s[0]); }, "GetDeviceMID", "",
       [&] { EXPECT_EQ(s[0], "MID42"); }},
      {"GetCanadianDebitSerialNo", [&] { return GENERIC_GetCanadianDebitSerialNo(0, &s[0]); },
       "GetCanadianDebitSerialNo", "", [&] { EXPECT_EQ(s[0], "SERIAL9"); }},
      {"PromptTip", [&] { return GENERIC_PromptTip(0, &n); }, "PromptTip", "Tip", [&] { EXPECT_EQ(n, 250); }},
      {"PromptTipEx", [&] { return GENERIC_PromptTipEx(0, 2, "20.00", &n); }, "PromptTipEx 2|20.00", "Tip",
       [&] { EXPECT_EQ(n, 175); }},
      {"Fleet", [&] { return GENERIC_Fleet(0, 1, &s[0]); }, "PromptFleet Odometer", "Odometer",
       [&] { EXPECT_EQ(s[0], "123456"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recording();
    for (auto& t : s) t.clear();
    n = -1;
    EXPECT_EQ(c.call(), kSuccess);
    RecordingPad& pad = recording();
    ASSERT_FALSE(pad.calls.empty());
    EXPECT_EQ(pad.calls.back(), c.operation);
    EXPECT_TRUE(pad.seen.statusWindow);
    EXPECT_TRUE(pad.seen.isRequestWindow);
    EXPECT_TRUE(pad.seen.shown);  // inside the modal loop, after the window was shown
    if (c.caption.empty()) {
      EXPECT_EQ(pad.seen.width, 0);
    } else {
      EXPECT_EQ(pad.seen.caption, c.caption);
    }
    c.outputs();
    expectNoStatusWindow();
  }
  EXPECT_EQ(created, 1);  // made once, by the first function that makes a missing object
}

TEST_F(GenericDriverTest, DisplayTextRunsWithoutWindowAndMakesTheObject) {
  const HWND before = Library().ApplicationWindow = 0x4242;
  EXPECT_EQ(GENERIC_DisplayText(0, "<B>Hello</B>"), kSuccess);
  EXPECT_EQ(created, 1);
  RecordingPad& pad = recording();
  EXPECT_EQ(pad.calls, std::vector<std::string>{"DisplayText <B>Hello</B>"});
  EXPECT_FALSE(pad.seen.statusWindow);
  EXPECT_EQ(pad.seen.applicationWindow, before);
  EXPECT_EQ(statusWindowsAlive(), 0);
}

TEST_F(GenericDriverTest, FunctionsThatDoNotMakeTheObjectFailWithoutOne) {
  std::string s;
  EXPECT_THROW(GENERIC_ShowLogo(0), KeystrelError);
  EXPECT_THROW(GENERIC_CardSwipe(0, &s, &s, &s, &s, &s, &s, &s, &s), KeystrelError);
  EXPECT_EQ(created, 0);
  expectNoStatusWindow();
  EXPECT_EQ(GENERIC_Fleet(0, 4, &s), kFunctionFailed);  // no such prompt: no window, no object
  EXPECT_EQ(created, 0);
}

TEST_F(GenericDriverTest, AFailingOperationGivesFourAndTheWindowStillGoes) {
  recording().throwInShowLogo = true;
  EXPECT_EQ(GENERIC_ShowLogo(0), kFunctionFailed);
  expectNoStatusWindow();
  EXPECT_NE(Library().CurrentPINPad, nullptr);
}

// --- Init and Close --------------------------------------------------------------------------

TEST_F(GenericDriverTest, AFailedInitDestroysTheObjectSoTheNextInitStartsAfresh) {
  recording().initResult = kDeviceInitializationError;
  EXPECT_EQ(GENERIC_Init(0), kDeviceInitializationError);
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
  expectNoStatusWindow();
  EXPECT_EQ(GENERIC_Init(0), kSuccess);
  EXPECT_EQ(created, 2);
  EXPECT_NE(Library().CurrentPINPad, nullptr);
}

TEST_F(GenericDriverTest, CloseAlwaysDestroysTheObjectAndClearsTheFlag) {
  Library().DeviceInitialized = true;
  EXPECT_EQ(GENERIC_Close(0), kSuccess);  // no object: nothing to close
  EXPECT_TRUE(Library().DeviceInitialized);
  EXPECT_EQ(created, 0);

  for (int32_t closeResult : {0, 4}) {
    SCOPED_TRACE(closeResult);
    recording().closeResult = closeResult;
    auto journal = recording().journal;
    Library().DeviceInitialized = true;
    EXPECT_EQ(GENERIC_Close(0), closeResult);
    EXPECT_EQ(*journal, std::vector<std::string>{"ClosePINPad"});
    EXPECT_EQ(Library().CurrentPINPad, nullptr);
    EXPECT_FALSE(Library().DeviceInitialized);
    expectNoStatusWindow();
  }
}

// --- The application window ------------------------------------------------------------------

TEST_F(GenericDriverTest, TheCallersWindowOwnsTheRequestByTheWindowRule) {
  QWidget caller, previous;
  const HWND callerHandle = platform::handleOf(&caller), previousHandle = platform::handleOf(&previous);
  std::string s;
  int32_t n = 0;
  bool b = false;
  const auto caps = [&] {
    return GENERIC_GetConfiguredDeviceCaps(&n, &s, &b, &b, &b, &b, &b, &b, &b, &b, &b, &b, &b);
  };
  struct Case {
    const char* name;
    bool ignoreHandle;
    std::function<int32_t()> call;
    HWND during, after;
  } cases[] = {
      {"rule", false, [&] { return GENERIC_ShowLogo(callerHandle); }, callerHandle, previousHandle},
      {"rule, setting ignores the caller", true, [&] { return GENERIC_ShowLogo(callerHandle); },
       previousHandle, previousHandle},
      {"rule, no valid window", false, [&] { return GENERIC_ShowLogo(0x7777); }, previousHandle,
       previousHandle},
      {"rule or none", false, [&] { return GENERIC_CanadianGetDeviceMID(callerHandle, &s); },
       callerHandle, previousHandle},
      {"rule or none, rule not applied", false, [&] { return GENERIC_CanadianGetDeviceMID(0, &s); },
       previousHandle, 0},
      {"none", false, caps, 0, previousHandle},
  };
  recording();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(platform::regWriteDword(HKEY_LOCAL_MACHINE, kProductKey, "IgnoreLibraryHandleParameter",
                                      c.ignoreHandle ? 1 : 0),
              ERROR_SUCCESS);
    Library().ApplicationWindow = previousHandle;
    EXPECT_EQ(c.call(), kSuccess);
    RecordingPad& pad = recording();
    EXPECT_EQ(pad.seen.applicationWindow, c.during);
    EXPECT_EQ(pad.seen.owner, platform::widgetOf(c.during));
    EXPECT_EQ(Library().ApplicationWindow, c.after);
    expectNoStatusWindow();
  }
}

// --- Answers on the PC -----------------------------------------------------------------------

TEST_F(GenericDriverTest, YesNoAndDebitOrCreditAreAnsweredInTheWindow) {
  recording();
  QObject context;
  // Escape does nothing on the yes/no window (it has no Cancel); then No answers.
  bool escaped = false;
  actWhen(&context, [] { return shownStatusWindow() != nullptr; }, [&] {
    TfrmPINPadStatus* form = shownStatusWindow();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &escape);
    escaped = form->isVisible() && form->KeyCode == 0;
    form->btnNo->click();
  });
  bool yes = true;
  EXPECT_EQ(GENERIC_PromptYesNo(0, "Cash back?", &yes), kSuccess);
  EXPECT_TRUE(escaped);
  EXPECT_FALSE(yes);
  expectNoStatusWindow();

  actWhen(&context, [] { return shownStatusWindow() != nullptr; }, [] { shownStatusWindow()->btnCredit->click(); });
  int32_t cardType = -1;
  EXPECT_EQ(GENERIC_PromptDebitOrCredit(0, &cardType), kSuccess);
  EXPECT_EQ(cardType, 1);
  expectNoStatusWindow();
}

// --- Second generation -----------------------------------------------------------------------

TEST_F(GenericDriverTest, SecondGenerationInitAndCloseKeepTheLibraryStateAsTheDeviceAnswers) {
  recording().initResult = kDeviceInitializationError;
  EXPECT_EQ(Keystrel2Init(), kDeviceInitializationError);
  EXPECT_FALSE(Library().DeviceInitialized);
  ASSERT_NE(Library().CurrentPINPad, nullptr);  // kept
  recording().initResult = kSuccess;
  EXPECT_EQ(Keystrel2Init(), kSuccess);
  EXPECT_TRUE(Library().DeviceInitialized);
  EXPECT_EQ(recording().calls, (std::vector<std::string>{"InitPINPad 0", "InitPINPad 0"}));
  EXPECT_EQ(created, 1);

  recording().closeResult = kFunctionFailed;
  EXPECT_EQ(Keystrel2Close(), kFunctionFailed);
  EXPECT_TRUE(Library().DeviceInitialized);
  ASSERT_NE(Library().CurrentPINPad, nullptr);
  recording().closeResult = kSuccess;
  EXPECT_EQ(Keystrel2Close(), kSuccess);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(Library().CurrentPINPad, nullptr);

  Library().DeviceInitialized = true;
  EXPECT_EQ(Keystrel2Close(), kSuccess);  // no object
  EXPECT_FALSE(Library().DeviceInitialized);
}

TEST_F(GenericDriverTest, SecondGenerationYesNoAsksThePadOrThePC) {
  bool yes = false;
  recording().yesNoCapability = true;
  EXPECT_EQ(Keystrel2PromptYesNo("Sure?", &yes), kSuccess);
  EXPECT_TRUE(yes);
  EXPECT_EQ(recording().calls.back(), "PromptYesNo Sure?");
  recording().yesNoCapability = false;

  QWidget caller, other;
  const HWND callerHandle = platform::handleOf(&caller);
  struct Case {
    const char* name;
    std::function<void(TfrmPINPadStatus&)> answer;
    int32_t result;
    bool yesNo;
  } cases[] = {
      {"yes", [](TfrmPINPadStatus& f) { f.btnYes->click(); }, kSuccess, true},
      {"no", [](TfrmPINPadStatus& f) { f.btnNo->click(); }, kSuccess, false},
      {"closed", [](TfrmPINPadStatus& f) { f.close(); }, kFunctionCanceled, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Library().ApplicationWindow = callerHandle;
    QObject context;
    std::string question;
    QWidget* owner = nullptr;
    actWhen(&context, [] { return shownStatusWindow() != nullptr; }, [&] {
      TfrmPINPadStatus* form = shownStatusWindow();
      question = form->MemoText->toPlainText().toStdString();
      owner = form->parentWidget();
      Library().ApplicationWindow = platform::handleOf(&other);  // whatever happens meanwhile
      c.answer(*form);
    });
    yes = !c.yesNo;
    EXPECT_EQ(Keystrel2PromptYesNo("Print a receipt?", &yes), c.result);
    if (c.result == kSuccess) {
      EXPECT_EQ(yes, c.yesNo);
    }
    EXPECT_EQ(question, "Print a receipt?");
    EXPECT_EQ(owner, &caller);
    EXPECT_EQ(Library().ApplicationWindow, callerHandle);
    expectNoStatusWindow();
  }
}

TEST_F(GenericDriverTest, SecondGenerationFleetPromptsByNumber) {
  recording();
  std::string value;
  EXPECT_EQ(Keystrel2PromptFleet(2, &value), kSuccess);
  EXPECT_EQ(recording().calls.back(), "PromptFleet Vehicle Id");
  EXPECT_EQ(value, "123456");
  EXPECT_EQ(Keystrel2PromptFleet(4, &value), kFunctionFailed);
  EXPECT_EQ(recording().calls.size(), 1u);
}

TEST(FleetPrompts, TextsByNumber) {
  EXPECT_EQ(FleetPromptText(0), "Driver Id");
  EXPECT_EQ(FleetPromptText(1), "Odometer");
  EXPECT_EQ(FleetPromptText(2), "Vehicle Id");
  EXPECT_EQ(FleetPromptText(3), "Id");
  EXPECT_EQ(FleetPromptText(4), "");
  EXPECT_EQ(FleetPromptText(-1), "");
}

// --- Through the serial link, against the pad simulator ----------------------------------------

TEST_F(GenericDriverTest, CancelDuringTheReplyWaitEndsTheOperationAtOnceAndTheWindowGoes) {
  useSerialPad();
  ASSERT_EQ(GENERIC_Init(0), kSuccess);
  Library().DeviceInitialized = true;
  QObject context;
  bool cancelOffered = false;
  // The swipe command went out and was acknowledged: the pad now waits for a card that never
  // comes, and the operator cancels on the PC.
  actWhen(&context,
          [&] { return shownStatusWindow() && padReceived().size() == 2 && sim->toHost() == "\x06\x06"; },
          [&] {
            TfrmPINPadStatus* form = shownStatusWindow();
            cancelOffered = form->btnCancel->isVisible() && form->btnCancel->isEnabled();
            form->btnCancel->click();
          });
  std::string out[8];
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(GENERIC_CardSwipe(0, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]),
            kFunctionCanceled);
  EXPECT_LT(platform::tickCount() - start, VeriFoneSerialDevice::kReplyWaitMs);
  EXPECT_TRUE(cancelOffered);
  EXPECT_EQ(out[0], "");
  EXPECT_EQ(padReceived(), (std::vector<std::string>{"72", "Q13"}));
  expectNoStatusWindow();
  EXPECT_NE(Library().CurrentPINPad, nullptr);
}

TEST_F(GenericDriverTest, AReplyReachesTheCallerThroughTheWindow) {
  useSerialPad();
  ASSERT_EQ(GENERIC_Init(0), kSuccess);
  sim->pad.scriptReply("S95", {"00MID0042"});
  std::string mid;
  EXPECT_EQ(GENERIC_CanadianGetDeviceMID(0, &mid), kSuccess);
  EXPECT_EQ(mid, "00MID0042");
  EXPECT_EQ(GENERIC_DisplayText(0, "HELLO"), kSuccess);
  EXPECT_EQ(padReceived(), (std::vector<std::string>{"72", "S95", "Z2HELLO"}));
  EXPECT_EQ(GENERIC_Close(0), kSuccess);
  EXPECT_EQ(padReceived().back(), "72");
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
}

TEST_F(GenericDriverTest, APortThatCannotOpenFailsInitAndTheNextInitWorksWhenThePadIsThere) {
  useSerialPad();
  setenv(PadOnPort::variable().c_str(), "/nonexistent/pad", 1);
  EXPECT_EQ(GENERIC_Init(0), kDeviceInitializationError);
  EXPECT_EQ(Library().CurrentPINPad, nullptr);
  setenv(PadOnPort::variable().c_str(), sim->pad.linkPath().c_str(), 1);
  EXPECT_EQ(GENERIC_Init(0), kSuccess);
  EXPECT_EQ(created, 2);
  EXPECT_EQ(padReceived(), std::vector<std::string>{"72"});
}

TEST_F(GenericDriverTest, APadUnpluggedMidExchangeIsACommunicationErrorAndInitWorksWhenItIsBack) {
  useSerialPad();
  ASSERT_EQ(GENERIC_Init(0), kSuccess);
  Library().DeviceInitialized = true;
  sim->pad.scriptReply("S95", {"00LATE", 5000});  // still on its way when the cable goes
  std::thread puller([&] {
    sim->pad.waitUntil([&] { return padReceived().size() == 2; }, std::chrono::seconds(5));
    sim->pad.unplug();
  });
  std::string mid;
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(GENERIC_CanadianGetDeviceMID(0, &mid), kCommunicationError);
  EXPECT_LT(platform::tickCount() - start, 5000u);
  puller.join();
  expectNoStatusWindow();

  sim->pad.plugIn();
  EXPECT_EQ(GENERIC_Close(0), kSuccess);
  EXPECT_FALSE(Library().DeviceInitialized);
  EXPECT_EQ(GENERIC_Init(0), kSuccess);
  sim->pad.scriptReply("S95", {"00BACK"});
  EXPECT_EQ(GENERIC_CanadianGetDeviceMID(0, &mid), kSuccess);
  EXPECT_EQ(mid, "00BACK");
}

TEST_F(GenericDriverTest, APadUnpluggedDuringInitFailsItAtOnceAndInitWorksWhenItIsBack) {
  useSerialPad();
  sim->pad.setSilent(true);
  std::thread puller([&] {
    sim->pad.waitUntil([&] { return padReceived().size() == 1; }, std::chrono::seconds(5));
    sim->pad.unplug();
  });
  const uint32_t start = platform::tickCount();
  EXPECT_EQ(GENERIC_Init(0), kDeviceInitializationError);
  EXPECT_LT(platform::tickCount() - start, VeriFoneSerialDevice::kAckWaitMs);
  puller.join();
  EXPECT_EQ(Library().CurrentPINPad, nullptr);

  sim->pad.setSilent(false);
  sim->pad.plugIn();
  EXPECT_EQ(GENERIC_Init(0), kSuccess);
  EXPECT_EQ(created, 2);
}

}  // namespace
