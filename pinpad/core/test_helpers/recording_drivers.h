#pragma once
// For the export tests: every driver table, every device class and the slide show replaced by
// recorders. Each call is logged as "<family>.<operation>" ("device.<operation>" for the device
// object, "Generic.<operation>" for the generic path) with the application window it saw, and
// answers the result set for its label (0 when none is set). Card prompts fill a test card.
// While a RecordingLibrary lives, the library state starts empty and is emptied again at the end.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pinpad/core/device/device_object.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/base/device_type_table.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/test_helpers/library_reset.h"
#include "pinpad/core/device/pinpad_device.h"
#include "pinpad/core/windows/setup_dialog.h"
#include "pinpad/core/windows/slide_show.h"

namespace pinpad::test_support {

inline constexpr const char* kTestCardNumber = "4111111111111111";
// The digits after the equals sign are year and month: 2512 is December 2025, which matches the
// month 12 and year 25 that FillTestCard gives.
inline constexpr const char* kTestTrack2 = ";4111111111111111=25121010000000000000?";

// calls and windows grow together, so the same index in both belongs to one call. Slide-show steps
// go to slides and events but not to calls, and only events shows how the two kinds interleave.
struct DriverLog {
  std::vector<std::string> calls;
  std::vector<platform::HWND> windows;  // the application window during each call
  std::vector<std::string> slides;      // "stop", "stop+logo", "start <delay> <pause>"
  std::vector<std::string> events;      // calls and slide-show steps in one order ("slide.stop")
  // Keyed by the whole label, arguments included: a result set for "device.PromptManualCardData 1"
  // is not used for option 2.
  std::map<std::string, int32_t> results;
  std::map<std::string, std::function<void()>> actions;  // run when the label is called
  bool slideShowRunning = false;

  // The call is logged before its action runs, so an action finds its own label at the end of
  // calls, and calls it makes itself are logged after it.
  int32_t Answer(const std::string& label) {
    calls.push_back(label);
    events.push_back(label);
    windows.push_back(Library().ApplicationWindow);
    if (auto a = actions.find(label); a != actions.end()) a->second();
    // Looked up after the action, so an action can still set the result of the very call that
    // triggered it.
    auto r = results.find(label);
    return r == results.end() ? 0 : r->second;
  }
  // Keeps results, actions and slideShowRunning, so a test can prepare its answers, clear the log
  // of the set-up calls and still get those answers.
  void Clear() {
    calls.clear();
    windows.clear();
    slides.clear();
    events.clear();
  }
  // One space separates the labels, but labels can hold spaces themselves, as in
  // "device.PromptTipEx 1 500". Compare the whole string; splitting it does not give the calls
  // back.
  std::string Joined() const {
    std::string s;
    for (const auto& c : calls) s += (s.empty() ? "" : " ") + c;
    return s;
  }
};

// The outputs describe one card: trackData is track1 between % and ? followed by track2, and the
// separate number, date and name repeat what the tracks hold. Track 3 is set to an empty string,
// so old contents do not survive.
inline void FillTestCard(std::string* trackData, std::string* track1, std::string* track2,
                         std::string* track3, std::string* ccNum, std::string* expMonth,
                         std::string* expYear, std::string* name) {
  *trackData = std::string("%B4111111111111111^DOE/JOHN^2512101?") + kTestTrack2;
  *track1 = "B4111111111111111^DOE/JOHN^2512101";
  *track2 = kTestTrack2;
  *track3 = "";
  *ccNum = kTestCardNumber;
  *expMonth = "12";
  *expYear = "25";
  *name = "DOE/JOHN";
}

inline void FillTestCard(CardOutputs& c) {
  FillTestCard(c.TrackData.Out(), c.Track1.Out(), c.Track2.Out(), c.Track3.Out(), c.CCNum.Out(),
               c.ExpMonth.Out(), c.ExpYear.Out(), c.Name.Out());
}

// The overrides write their outputs before they call Answer, so an action runs with the outputs
// filled, and they stay filled even when the preset result is not 0.
class RecordingDevice : public TPINPad {
 public:
  // Only a reference is kept, so the log must outlive the device. RecordingLibrary drops the
  // library's device at the start of its destructor for this reason.
  explicit RecordingDevice(DriverLog& log) : log_(log) {}

  int32_t LoadSettings() override { return log_.Answer("device.LoadSettings"); }
  int32_t InitPINPad(platform::HWND) override { return log_.Answer("device.InitPINPad"); }
  int32_t ClosePINPad() override { return log_.Answer("device.ClosePINPad"); }
  int32_t Reset() override { return log_.Answer("device.Reset"); }
  int32_t GetConfiguredDeviceCapsEx2(int32_t* deviceType, std::string* deviceName, bool* debitPIN,
                                     bool* cardSwipe, bool* signature, bool* promptDebitCredit,
                                     bool* promptYesNo, bool* displayText, bool* showLogo,
                                     bool* canadianDebit, bool* promptTip, bool* future1,
                                     bool* promptManualCardData) override {
    *deviceType = 77;
    *deviceName = "Recording device";
    // promptYesNo is left out of the loop because it follows yesNoOnPad. The type 77 set above
    // differs from the 66 of the driver tables, so a test can tell which path answered.
    for (bool* f : {debitPIN, cardSwipe, signature, promptDebitCredit, displayText, showLogo,
                    canadianDebit, promptTip, future1, promptManualCardData})
      *f = true;
    *promptYesNo = yesNoOnPad;
    return log_.Answer("device.GetConfiguredDeviceCapsEx2");
  }
  int32_t PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2,
                          std::string* track3, std::string* ccNum, std::string* expMonth,
                          std::string* expYear, std::string* name) override {
    FillTestCard(trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return log_.Answer("device.PromptCardSwipe");
  }
  int32_t PromptManualCardData(uint8_t option, std::string* trackData, std::string* track1,
                               std::string* track2, std::string* track3, std::string* ccNum,
                               std::string* expMonth, std::string* expYear,
                               std::string* name) override {
    FillTestCard(trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return log_.Answer("device.PromptManualCardData " + std::to_string(option));
  }
  int32_t PromptDebitOrCredit(int32_t* cardType) override {
    *cardType = cardTypeAnswer;
    return log_.Answer("device.PromptDebitOrCredit");
  }
  int32_t PromptYesNo(const std::string& text, bool* yesNo) override {
    *yesNo = true;
    return log_.Answer("device.PromptYesNo " + text);
  }
  // The brackets keep an empty title visible: no title, card 4111 and amount 1.00 give
  // "device.PromptDebitPIN [] 4111 1.00".
  int32_t PromptDebitPIN(const std::string& title, const std::string& ccNum,
                         const std::string& amount, std::string* pinBlock,
                         std::string* pinKey) override {
    *pinBlock = "PINBLOCK";
    *pinKey = "PINKEY";
    return log_.Answer("device.PromptDebitPIN [" + title + "] " + ccNum + " " + amount);
  }
  int32_t PromptSignature(const std::string& title, std::string* fileName, bool display) override {
    *fileName = "C:\\Temp\\Signature.bmp";
    return log_.Answer("device.PromptSignature " + title + (display ? " shown" : " hidden"));
  }
  int32_t DisplayText(const std::string& text) override {
    return log_.Answer("device.DisplayText " + text);
  }
  int32_t ShowLogo() override { return log_.Answer("device.ShowLogo"); }
  int32_t PromptTip(int32_t* tipAmount) override {
    *tipAmount = 150;
    return log_.Answer("device.PromptTip");
  }
  int32_t PromptTipEx(int32_t language, const std::string& amount, int32_t* tipAmount) override {
    *tipAmount = 250;
    return log_.Answer("device.PromptTipEx " + std::to_string(language) + " " + amount);
  }
  int32_t PromptFleet(const std::string& prompt, std::string* value) override {
    *value = "12345";
    return log_.Answer("device.PromptFleet " + prompt);
  }
  // The inputs are left out of the label, so one preset result serves whatever is passed, and the
  // log cannot show a wrong argument.
  int32_t PromptCanadianDebitPIN(const std::string&, const std::string&, int32_t, int32_t, int32_t,
                                 std::string* pinBlock, std::string* macBlock,
                                 std::string* bankAccountType, std::string* serialNo,
                                 int32_t* tipAmount) override {
    *pinBlock = "PB";
    *macBlock = "MB";
    *bankAccountType = "1";
    *serialNo = "SN1";
    *tipAmount = 5;
    return log_.Answer("device.PromptCanadianDebitPIN");
  }
  int32_t CanadianDebitOperation(int32_t operation, int32_t language, const std::string&,
                                 const std::string&) override {
    return log_.Answer("device.CanadianDebitOperation " + std::to_string(operation) + " " +
                       std::to_string(language));
  }
  // Writes the type, the name and the first two flags. The ten unnamed flags keep whatever the
  // caller put there.
  int32_t GetCanadianDebitDeviceCaps(int32_t* deviceType, std::string* deviceName,
                                     bool* canadianDebitPIN, bool* swipe, bool*, bool*, bool*,
                                     bool*, bool*, bool*, bool*, bool*, bool*, bool*) override {
    *deviceType = 77;
    *deviceName = "Recording device";
    *canadianDebitPIN = *swipe = true;
    return log_.Answer("device.GetCanadianDebitDeviceCaps");
  }
  int32_t GetCanadianDebitResponseValidation(int32_t, const std::string&, const std::string&,
                                             const std::string&, const std::string&,
                                             const std::string&, const std::string&,
                                             const std::string&, const std::string&,
                                             const std::string&, const std::string&, int32_t,
                                             const std::string&, const std::string&,
                                             std::string* macResult) override {
    *macResult = "0";
    return log_.Answer("device.GetCanadianDebitResponseValidation");
  }
  int32_t GetCanadianDebitMACData(const std::string&, int32_t, const std::string&,
                                  const std::string&, const std::string&, const std::string&,
                                  std::string* macData) override {
    *macData = "MAC";
    return log_.Answer("device.GetCanadianDebitMACData");
  }
  int32_t GetCanadianDebitSerialNo(std::string* serialNo) override {
    *serialNo = "SERIAL";
    return log_.Answer("device.GetCanadianDebitSerialNo");
  }
  int32_t GetDeviceMID(std::string* mid) override {
    *mid = "MID42";
    return log_.Answer("device.GetDeviceMID");
  }

  // Copied from RecordingLibrary when the device is made, but read at each caps query, so changing
  // it on a living device takes effect too.
  bool yesNoOnPad = true;
  int32_t cardTypeAnswer = 0;

 private:
  DriverLog& log_;
};

// A driver table whose every entry records "<family>.<operation>".
inline DriverEntries RecordingEntries(DriverLog& log, const std::string& family) {
  using HWND = platform::HWND;
  // The family name is captured by value and label is copied into the lambdas, so the entries keep
  // the name after this function returns. The log is captured by reference and has to outlive the
  // entries.
  auto label = [family](const char* op) { return family + "." + op; };
  DriverEntries e;
  e.Init = [&log, label](HWND) { return log.Answer(label("Init")); };
  e.Close = [&log, label](HWND) { return log.Answer(label("Close")); };
  e.Reset = [&log, label](HWND) { return log.Answer(label("Reset")); };
  // Sets the type, the name and three flags; the remaining flags keep the values the caller's
  // structure came with.
  e.GetConfiguredDeviceCaps = [&log, label](DeviceCaps& caps) {
    caps.DeviceType = 66;
    caps.DeviceName = "Recorded caps";
    caps.DebitPIN = caps.Future2 = caps.Future5 = true;
    return log.Answer(label("GetConfiguredDeviceCaps"));
  };
  e.GetCanadianDebitDeviceCaps = [&log, label](CanadianDebitCaps& caps) {
    caps.DeviceType = 66;
    caps.CanadianDebitPIN = caps.Future5 = true;
    return log.Answer(label("GetCanadianDebitDeviceCaps"));
  };
  e.CardSwipe = [&log, label](HWND, const std::string&, CardOutputs& card) {
    FillTestCard(card);
    return log.Answer(label("CardSwipe"));
  };
  e.PromptManualCardData = [&log, label](HWND, uint8_t option, CardOutputs& card) {
    FillTestCard(card);
    return log.Answer(label("PromptManualCardData") + " " + std::to_string(option));
  };
  e.PromptDebitOrCredit = [&log, label](HWND, int32_t* cardType) {
    *cardType = 1;
    return log.Answer(label("PromptDebitOrCredit"));
  };
  // The question is left out of the label, unlike in RecordingDevice::PromptYesNo, so a result is
  // set for "<family>.PromptYesNo" alone.
  e.PromptYesNo = [&log, label](HWND, const std::string&, bool* yesNo) {
    *yesNo = true;
    return log.Answer(label("PromptYesNo"));
  };
  e.PromptDebitPIN = [&log, label](HWND, const std::string& title, const std::string& ccNum,
                                   const std::string& amount, std::string* pinBlock,
                                   std::string* pinKey) {
    *pinBlock = "PINBLOCK";
    *pinKey = "PINKEY";
    return log.Answer(label("PromptDebitPIN") + " [" + title + "] " + ccNum + " " + amount);
  };
  e.PromptSignature = [&log, label](HWND, const std::string&, std::string* fileName, bool display) {
    *fileName = "C:\\Temp\\Signature.bmp";
    return log.Answer(label("PromptSignature") + (display ? " shown" : " hidden"));
  };
  e.DisplayText = [&log, label](HWND, const std::string& text) {
    return log.Answer(label("DisplayText") + " " + text);
  };
  e.ShowLogo = [&log, label](HWND) { return log.Answer(label("ShowLogo")); };
  e.PromptTip = [&log, label](HWND, int32_t* tip) {
    *tip = 150;
    return log.Answer(label("PromptTip"));
  };
  e.PromptTipEx = [&log, label](HWND, int32_t, const std::string&, int32_t* tip) {
    *tip = 250;
    return log.Answer(label("PromptTipEx"));
  };
  // A driver table gets the fleet prompt as a number where the device object gets a text, so
  // prompt 3 is logged as "<family>.PromptFleet 3".
  e.PromptFleet = [&log, label](HWND, uint16_t number, std::string* value) {
    *value = "12345";
    return log.Answer(label("PromptFleet") + " " + std::to_string(number));
  };
  e.GetDeviceMID = [&log, label](HWND, std::string* mid) {
    *mid = "MID42";
    return log.Answer(label("GetDeviceMID"));
  };
  e.CanadianDebitOperation = [&log, label](HWND, int32_t, int32_t, const std::string&,
                                           const std::string&) {
    return log.Answer(label("CanadianDebitOperation"));
  };
  // Only the PIN block is written; the other output pointers are not touched.
  e.PromptCanadianDebitPIN = [&log, label](HWND, const std::string&, const std::string&, int32_t,
                                           int32_t, int32_t, std::string* pinBlock, std::string*,
                                           std::string*, std::string*, int32_t*) {
    *pinBlock = "PB";
    return log.Answer(label("PromptCanadianDebitPIN"));
  };
  e.GetCanadianDebitResponseValidation =
      [&log, label](HWND, int32_t, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&, const std::string&, int32_t,
                    const std::string&, const std::string&, std::string* macResult) {
        *macResult = "0";
        return log.Answer(label("GetCanadianDebitResponseValidation"));
      };
  e.GetCanadianDebitMACData = [&log, label](HWND, const std::string&, int32_t, const std::string&,
                                            const std::string&, const std::string&,
                                            const std::string&, std::string* macData) {
    *macData = "MAC";
    return log.Answer(label("GetCanadianDebitMACData"));
  };
  e.GetCanadianDebitSerialNo = [&log, label](HWND, std::string* serialNo) {
    *serialNo = "SERIAL";
    return log.Answer(label("GetCanadianDebitSerialNo"));
  };
  // Takes no window, yet Answer still records the application window, so windows stays in step
  // with calls.
  e.AskYesNoOnPC = [&log, label](const std::string&, bool* yesNo) {
    *yesNo = true;
    return log.Answer(label("AskYesNoOnPC"));
  };
  return e;
}

// The name of every driver table the device-type rows name, each once.
inline const std::vector<std::string>& DriverTableNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    // Rows without a driver table are skipped, and a name is added only where it first appears:
    // rows naming A, nothing, B and A give A, B.
    for (const DeviceTypeRow& row : DeviceTypeRows())
      if (!row.drivers.empty() && std::find(all.begin(), all.end(), row.drivers) == all.end())
        all.emplace_back(row.drivers);
    return all;
  }();
  return names;
}

// Keep only one alive at a time. Registrations go by table name and device type for the whole
// library, so the destructor of one object would also empty those of another.
class RecordingLibrary {
 public:
  RecordingLibrary() {
    // Drops a device left from earlier before the recorders are registered, so no old object goes
    // on answering without logging here.
    ForgetLibraryState();
    // The table's own name is the family, so a label shows which driver table a call was routed
    // to.
    for (const std::string& name : DriverTableNames())
      RegisterDriverEntries(name, RecordingEntries(log, name));
    size_t count = 0;
    const DeviceType* types = AllDeviceTypes(&count);
    for (size_t i = 0; i < count; ++i)
      if (IsGenericType(types[i]))
        RegisterDeviceClass(types[i], [this]() -> std::unique_ptr<TPINPad> {
          ++devicesMade;
          auto device = std::make_unique<RecordingDevice>(log);
          device->yesNoOnPad = yesNoOnPad;
          device->cardTypeAnswer = cardTypeAnswer;
          return device;
        });
    // Start and Stop set the flag that IsRunning returns, so code that asks sees the state the
    // last step left. A start with delay 5 and pause 10 is "start 5 10" in slides and "slide.start
    // 5 10" in events. These steps do not pass through Answer, so no result or action applies to
    // them.
    RegisterSlideShow({.Start =
                           [this](int32_t, int32_t delay, int32_t pause) {
                             log.slides.push_back("start " + std::to_string(delay) + " " +
                                                  std::to_string(pause));
                             log.events.push_back("slide." + log.slides.back());
                             log.slideShowRunning = true;
                           },
                       .Stop =
                           [this](int32_t, bool logo) {
                             log.slides.push_back(logo ? "stop+logo" : "stop");
                             log.events.push_back("slide." + log.slides.back());
                             log.slideShowRunning = false;
                           },
                       .IsRunning = [this] { return log.slideShowRunning; }});
  }
  ~RecordingLibrary() {
    // Comes first because the library's device refers to log, which is destroyed with this object.
    ForgetLibraryState();
    // Empty entries take the recorders' place; their lambdas would otherwise point at a log that
    // no longer exists.
    for (const std::string& name : DriverTableNames()) RegisterDriverEntries(name, {});
    size_t count = 0;
    const DeviceType* types = AllDeviceTypes(&count);
    // Covers all types, not just the generic ones the constructor registered, so a class that a
    // test added for another type goes too.
    for (size_t i = 0; i < count; ++i) RegisterDeviceClass(types[i], {});
    RegisterSlideShow({});
    // The constructor registers no setup dialog; this clears one that a test put in place.
    RegisterSetupDialog({});
  }
  // The callbacks hold the address of the object that registered them. A copy would receive no
  // calls, yet its destructor would clear the registrations of the first.
  RecordingLibrary(const RecordingLibrary&) = delete;
  RecordingLibrary& operator=(const RecordingLibrary&) = delete;

  // Configures the device of this type (its display name as "Pin Pad").
  void Configure(int32_t type) { WriteConfiguredDeviceName(DeviceDisplayName(type)); }

  DriverLog log;
  int devicesMade = 0;
  bool yesNoOnPad = true;      // for devices made from now on
  int32_t cardTypeAnswer = 0;  // for devices made from now on
};

}  // namespace pinpad::test_support
