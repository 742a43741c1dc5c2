/*
 * Puts a device a test can inspect behind the library state and takes it away again.
 * GenericDriverTest installs a factory in Library().CreateDeviceObject that fills
 * Library().CurrentPINPad, either with a RecordingPad or with a SerialTestPad. A recorded
 * operation of RecordingPad writes its outputs first and then goes through note, which logs the
 * call, copies the state of the status window into seen and runs the test's callback. TearDown
 * removes the factory and the device before it checks that no status window is left.
 */
#pragma once
// The fixture of the generic driver tests: a recording device class (what each operation saw of
// its window and arguments) or, through the serial link, the test pad against the simulator.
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

namespace pinpad_test {

using namespace pinpad;
using platform::HWND;

// What an operation saw of its surroundings.
struct Seen {
  HWND applicationWindow = 0;
  // The status window's parent widget; null both when there was no window and when it had no
  // parent, and statusWindow tells the two apart.
  QWidget* owner = nullptr;
  bool statusWindow = false;     // the device had a status window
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
  // Called at the end of note, when calls, journal and seen already describe the operation in
  // progress. A callback that calls another recorded operation enters note again and so runs
  // itself again.
  std::function<void()> during;  // runs inside every recorded operation
  std::vector<std::string> calls;
  // The calls again, for a test that outlives the object.
  std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();
  Seen seen;

  // Not recorded, like Reset below: neither shows up in calls, and seen keeps the values of the
  // operation before.
  int32_t LoadSettings() override { return 1; }
  int32_t InitPINPad(HWND owner) override {
    return note("InitPINPad " + std::to_string(owner), initResult);
  }
  int32_t ClosePINPad() override { return note("ClosePINPad", closeResult); }
  int32_t Reset() override { return 0; }
  // Card swipe and manual card data are offered in each answer, yes/no follows yesNoCapability,
  // and the other eight flags are false. The type differs from the one GetCanadianDebitDeviceCaps
  // gives, so a value shows which query it came from.
  int32_t GetConfiguredDeviceCapsEx2(int32_t* type, std::string* name, bool* debitPIN,
                                     bool* cardSwipe, bool* signature, bool* promptDebitCredit,
                                     bool* promptYesNo, bool* displayText, bool* showLogo,
                                     bool* canadianDebit, bool* promptTip, bool* future1,
                                     bool* promptManualCardData) override {
    *type = kVeriFoneMx870;
    *name = DeviceName;
    for (bool* f : {debitPIN, signature, promptDebitCredit, displayText, showLogo, canadianDebit,
                    promptTip, future1})
      *f = false;
    *cardSwipe = true;
    *promptYesNo = yesNoCapability;
    *promptManualCardData = true;
    return note("GetConfiguredDeviceCapsEx2", 0);
  }
  int32_t PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2,
                          std::string* track3, std::string* ccNum, std::string* expMonth,
                          std::string* expYear, std::string* name) override {
    fillCard(trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return note("PromptCardSwipe", 0);
  }
  // std::to_string turns the byte into digits: option 2 is logged as "PromptManualCardData 2",
  // where appending the byte itself would add a control character.
  int32_t PromptManualCardData(uint8_t option, std::string* trackData, std::string* track1,
                               std::string* track2, std::string* track3, std::string* ccNum,
                               std::string* expMonth, std::string* expYear,
                               std::string* name) override {
    fillCard(trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return note("PromptManualCardData " + std::to_string(option), 0);
  }
  int32_t PromptYesNo(const std::string& text, bool* yesNo) override {
    // Without the capability the base class answers; this override then logs nothing and leaves
    // yesNo to it.
    if (!yesNoCapability) return TPINPad::PromptYesNo(text, yesNo);
    *yesNo = true;
    return note("PromptYesNo " + text, 0);
  }
  int32_t PromptDebitPIN(const std::string& title, const std::string& ccNum,
                         const std::string& amount, std::string* pinBlock,
                         std::string* pinKey) override {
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
    // Thrown before note runs, so the failed call is in neither calls nor journal, and seen still
    // holds the operation before it.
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
  // The inputs are joined with bars in parameter order: track2 "T", amount "100", language 1, type
  // 2 and tip support 0 give "PromptCanadianDebitPIN T|100|1|2|0". Two arguments passed the wrong
  // way round therefore change the label.
  int32_t PromptCanadianDebitPIN(const std::string& track2, const std::string& amount,
                                 int32_t language, int32_t transactionType, int32_t tipSupport,
                                 std::string* pinBlock, std::string* macBlock, std::string* account,
                                 std::string* serialNo, int32_t* tip) override {
    *pinBlock = "PB";
    *macBlock = "MB";
    *account = "CHQ";
    *serialNo = "SN";
    *tip = 5;
    return note("PromptCanadianDebitPIN " + track2 + "|" + amount + "|" + std::to_string(language) +
                    "|" + std::to_string(transactionType) + "|" + std::to_string(tipSupport),
                0);
  }
  int32_t CanadianDebitOperation(int32_t operation, int32_t language, const std::string& v1,
                                 const std::string& v2) override {
    return note("CanadianDebitOperation " + std::to_string(operation) + "|" +
                    std::to_string(language) + "|" + v1 + "|" + v2,
                0);
  }
  int32_t GetCanadianDebitDeviceCaps(int32_t* type, std::string* name, bool* pin, bool* swipe,
                                     bool* validation, bool* idle, bool* response,
                                     bool* printerDown, bool* mac, bool* mid, bool* f2, bool* f3,
                                     bool* f4, bool* f5) override {
    *type = kVeriFoneVx810;
    *name = DeviceName;
    for (bool* f : {pin, swipe, validation, idle, response, printerDown, mac, mid}) *f = true;
    for (bool* f : {f2, f3, f4, f5}) *f = false;
    return note("GetCanadianDebitDeviceCaps", 0);
  }
  int32_t GetCanadianDebitResponseValidation(
      int32_t language, const std::string& macBlock, const std::string& msgKey,
      const std::string& pinKey, const std::string& macKey, const std::string& iso,
      const std::string& bank, const std::string& balance, const std::string& mid,
      const std::string& date, const std::string& time, int32_t type, const std::string& approval,
      const std::string& sequence, std::string* macResult) override {
    *macResult = "00";
    return note("GetCanadianDebitResponseValidation " + std::to_string(language) + "|" + macBlock +
                    "|" + msgKey + "|" + pinKey + "|" + macKey + "|" + iso + "|" + bank + "|" +
                    balance + "|" + mid + "|" + date + "|" + time + "|" + std::to_string(type) +
                    "|" + approval + "|" + sequence,
                0);
  }
  int32_t GetCanadianDebitMACData(const std::string& mid, int32_t type, const std::string& amount,
                                  const std::string& account, const std::string& sequence,
                                  const std::string& track2, std::string* macData) override {
    *macData = "MACDATA";
    return note("GetCanadianDebitMACData " + mid + "|" + std::to_string(type) + "|" + amount + "|" +
                    account + "|" + sequence + "|" + track2,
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
  // Shared by the swipe and the manual entry, so both give the same card and only the logged label
  // tells them apart.
  static void fillCard(std::string* trackData, std::string* track1, std::string* track2,
                       std::string* track3, std::string* ccNum, std::string* expMonth,
                       std::string* expYear, std::string* name) {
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
    // Copied here before the string is moved into calls; the other order would put a moved-from
    // string in the journal.
    journal->push_back(call);
    calls.push_back(std::move(call));
    // Cleared first, so that without a status window the fields fall back to their defaults
    // instead of showing the previous operation's window.
    seen = {};
    seen.applicationWindow = Library().ApplicationWindow;
    if (StatusForm) {
      seen.statusWindow = true;
      // Compared only when the device has a window, so two null pointers do not count as a match.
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

// Counts hidden windows too, since allWidgets lists every widget that exists. A window whose
// deletion is only scheduled with deleteLater still counts until the event loop has dealt with it.
inline int statusWindowsAlive() {
  int n = 0;
  for (QWidget* w : QApplication::allWidgets()) n += qobject_cast<TfrmPINPadStatus*>(w) != nullptr;
  return n;
}

// A test starts with the recording pad as the device to be made, and calls useSerialPad before the
// device exists to change that.
class GenericDriverTest : public testing::Test {
 protected:
  void SetUp() override { useRecordingPad(); }
  void TearDown() override {
    // The factory captures this fixture, so it must not stay behind for the next test.
    Library().CreateDeviceObject = nullptr;
    // Destroyed before the window checks below and while sim still exists, as the fixture's
    // members go only after TearDown.
    Library().CurrentPINPad.reset();
    Library().DeviceInitialized = false;
    Library().ApplicationWindow = 0;
    EXPECT_EQ(Library().frmPINPadStatus, nullptr);
    EXPECT_EQ(statusWindowsAlive(), 0);
    // Only tests that used the serial pad have a simulator. Its traffic is printed after a
    // failure, and a failure of the two checks above counts as well.
    if (HasFailure() && sim) std::cerr << "pad log:\n" << sim->pad.hexLog();
  }

  // Sets only what the next creation makes: a device already in CurrentPINPad stays until it is
  // reset.
  void useRecordingPad() {
    Library().CreateDeviceObject = [this] {
      ++created;
      Library().CurrentPINPad = std::make_unique<RecordingPad>();
    };
  }
  // The simulator is made on the first call and kept for later ones. It comes before the factory,
  // so it is already there when a SerialTestPad is created.
  void useSerialPad() {
    if (!sim) sim = std::make_unique<PadOnPort>();
    Library().CreateDeviceObject = [this] {
      ++created;
      Library().CurrentPINPad = std::make_unique<SerialTestPad>();
    };
  }
  // Makes the device if there is none yet, which also adds one to created. With a SerialTestPad in
  // place the cast to a reference throws std::bad_cast.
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
  // Needs useSerialPad first: sim is null until then.
  std::vector<std::string> padReceived() { return sim->pad.receivedTexts(); }

  testing_support::TempPrefix prefix;
  std::unique_ptr<PadOnPort> sim;
  // Counts the runs of either factory, so a test can tell a reused device from a new one.
  int created = 0;
};

// --- Every function reaches its operation with its arguments, in its window -------------------

}  // namespace pinpad_test
