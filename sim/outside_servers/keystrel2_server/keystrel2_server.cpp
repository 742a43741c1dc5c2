// A stand-in for the payment product's second-generation device server: an in-process COM
// server of our runtime registering the server's class id, serving IKeystrel2. Each call takes
// its answer from the script named by $KEL_SIM_KEYSTREL2_SCRIPT and is logged with its
// arguments to $KEL_SIM_KEYSTREL2_LOG (sim/outside_servers/com_script). Card numbers are logged
// masked, PIN blocks and keys never. An answer with "waitFor=<file>" is logged as "waiting" and
// given once that file exists. For tests and the demo only.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "pinpad/core/drivers/ikeystrel2.h"
#include "platform/com/com.h"
#include "platform/text.h"
#include "sim/outside_servers/com_script/com_script.h"

using namespace platform::com;
using pinpad::IKeystrel2;
using pinpad::VARIANT_BOOL;

namespace {

constexpr const char* kProgId = "Keystrel2Sim.Keystrel2";

// Each call but SupportsFeature and the Unused ones ends in Answer, either directly or through
// Plain or Card. A method hands Answer a script key, the text of its input arguments and a lambda
// that writes its outputs and returns their text for the log. A new method should follow that
// pattern, so that outputs stay untouched on a COM failure and the log keeps one format.
class Keystrel2Server final : public ComObject<Keystrel2Server, EarlyBoundOnly<IKeystrel2>> {
 public:
  // The Unused methods return E_NOTIMPL without asking the script or writing to the log, so a call
  // to one of them leaves no line behind for a test to find.
  HRESULT Unused7() override { return E_NOTIMPL; }
  HRESULT Unused14() override { return E_NOTIMPL; }
  HRESULT Unused15() override { return E_NOTIMPL; }
  HRESULT Unused16() override { return E_NOTIMPL; }
  HRESULT Unused17() override { return E_NOTIMPL; }
  HRESULT Unused18() override { return E_NOTIMPL; }
  HRESULT Unused21() override { return E_NOTIMPL; }
  HRESULT Unused22() override { return E_NOTIMPL; }
  HRESULT Unused23() override { return E_NOTIMPL; }
  HRESULT Unused24() override { return E_NOTIMPL; }
  HRESULT Unused36() override { return E_NOTIMPL; }
  HRESULT Unused38() override { return E_NOTIMPL; }
  HRESULT Unused41() override { return E_NOTIMPL; }

  // These calls give back only a response code, so Plain answers them with an empty argument text
  // and no outputs. The string is both the script key and the name in the log; changing it breaks
  // scripts written for it.
  HRESULT Init(int32_t* response) override { return Plain("Init", response); }
  HRESULT Close(int32_t* response) override { return Plain("Close", response); }
  HRESULT Reset(int32_t* response) override { return Plain("Reset", response); }
  HRESULT ShowLogo(int32_t* response) override { return Plain("ShowLogo", response); }
  HRESULT UpdateLogo(int32_t* response) override { return Plain("UpdateLogo", response); }
  HRESULT SlideShowSetup(int32_t* response) override { return Plain("SlideShowSetup", response); }
  HRESULT LoadSlides(int32_t* response) override { return Plain("LoadSlides", response); }

  HRESULT GetConfiguredDevice(int32_t* device, int32_t* response) override {
    // The lambda captures the output pointers by reference and runs inside Answer, before this
    // method returns, so the captures can't dangle. The second argument of outNumber is what the
    // caller gets when the script names no device, here 7.
    return Answer("GetConfiguredDevice", "", response, [&](const sim::ScriptedAnswer& a) {
      *device = a.outNumber("device", 7);
      return "device=" + std::to_string(*device);
    });
  }
  HRESULT GetDeviceName(Text* deviceName, int32_t* response) override {
    return Answer("GetDeviceName", "", response, [&](const sim::ScriptedAnswer& a) {
      *deviceName = a.out("deviceName", "Test second-generation pad");
      return "deviceName=" + platform::inQuotes(*deviceName);
    });
  }
  HRESULT SupportsFeature(int32_t feature, VARIANT_BOOL* supported, int32_t* response) override {
    // The feature number is part of the script key, so a script can answer each feature
    // differently: feature 3 is looked up as "SupportsFeature:3". The log line still carries the
    // plain name, with the number as an argument. Any nonzero scripted number becomes -1, the COM
    // value for true, and zero becomes 0.
    sim::ScriptedAnswer a = script_.next("SupportsFeature:" + std::to_string(feature));
    if (SUCCEEDED(a.status)) {
      *supported = a.outNumber("supported", -1) ? -1 : 0;
      *response = a.response;
    }
    log_.write("SupportsFeature",
               "feature=" + std::to_string(feature) + "\tsupported=" + std::to_string(*supported),
               a);
    return a.status;
  }

  HRESULT PromptCardSwipe(Text* trackData, Text* track1, Text* track2, Text* track3, Text* ccNum,
                          Text* expMonth, Text* expYear, Text* name, int32_t* response) override {
    // The prompt takes no inputs, so the argument text is empty and the log line holds just the
    // masked card number that Card returns.
    return Card("PromptCardSwipe", "", trackData, track1, track2, track3, ccNum, expMonth, expYear,
                name, response);
  }
  HRESULT PromptManualCardData(int32_t promptOption, Text* trackData, Text* track1, Text* track2,
                               Text* track3, Text* ccNum, Text* expMonth, Text* expYear, Text* name,
                               int32_t* response) override {
    // Same card outputs as PromptCardSwipe, from the same defaults. Only the script key and the
    // logged promptOption differ, so a script can tell a keyed card from a swiped one.
    return Card("PromptManualCardData", "promptOption=" + std::to_string(promptOption), trackData,
                track1, track2, track3, ccNum, expMonth, expYear, name, response);
  }
  HRESULT PromptDebitOrCredit(int32_t* cardType, int32_t* response) override {
    return Answer("PromptDebitOrCredit", "", response, [&](const sim::ScriptedAnswer& a) {
      *cardType = a.outNumber("cardType", 1);
      return "cardType=" + std::to_string(*cardType);
    });
  }
  HRESULT PromptDebitPin(const Text& ccNum, const Text& amount, Text* pinBlock, Text* pinKey,
                         int32_t* response) override {
    // The card number is masked before it enters the argument text, because Answer logs that text
    // as it stands. Any new argument holding card data has to be masked here, in the caller.
    return Answer("PromptDebitPin",
                  "ccNum=" + sim::MaskedNumber(ccNum) + "\tamount=" + platform::inQuotes(amount),
                  response, [&](const sim::ScriptedAnswer& a) { return Pin(a, pinBlock, pinKey); });
  }
  HRESULT PromptDebitPinEx(const Text& title, const Text& ccNum, const Text& amount, Text* pinBlock,
                           Text* pinKey, int32_t* response) override {
    // This has its own script key, so an answer written for PromptDebitPin is not asked for here.
    // The outputs come from the same Pin helper.
    return Answer("PromptDebitPinEx",
                  "title=" + platform::inQuotes(title) + "\tccNum=" + sim::MaskedNumber(ccNum) +
                      "\tamount=" + platform::inQuotes(amount),
                  response, [&](const sim::ScriptedAnswer& a) { return Pin(a, pinBlock, pinKey); });
  }
  HRESULT PromptYesNo(const Text& text, VARIANT_BOOL* yesNo, int32_t* response) override {
    // The scripted number is narrowed to the two VARIANT_BOOL values: yesNo=1 in the script
    // reaches the caller as -1, and yesNo=0 as 0. Without a scripted value the customer says yes.
    return Answer("PromptYesNo", "text=" + platform::inQuotes(text), response,
                  [&](const sim::ScriptedAnswer& a) {
                    *yesNo = a.outNumber("yesNo", -1) ? -1 : 0;
                    return "yesNo=" + std::to_string(*yesNo);
                  });
  }
  HRESULT PromptSignatureEx(const Text& title, VARIANT_BOOL display, Text* fileName,
                            int32_t* response) override {
    // Only a file name is handed back; no picture is written here. A test that goes on to open the
    // signature has to script a fileName that exists.
    return Answer("PromptSignatureEx",
                  "title=" + platform::inQuotes(title) +
                      "\tdisplayCapturedSignature=" + std::to_string(display),
                  response, [&](const sim::ScriptedAnswer& a) {
                    *fileName = a.out("fileName", "C:\\Users\\Public\\Signature.bmp");
                    return "fileName=" + platform::inQuotes(*fileName);
                  });
  }
  HRESULT DisplayText(const Text& text, int32_t* response) override {
    // The lambda returns an empty text, which tells Answer that there are no outputs to add to the
    // log line. The response code is still written.
    return Answer("DisplayText", "text=" + platform::inQuotes(text), response,
                  [](const sim::ScriptedAnswer&) { return ""; });
  }
  HRESULT CanadianDebitOperation(int32_t operation, int32_t language, const Text& value1,
                                 const Text& value2, int32_t* response) override {
    return Answer(
        "CanadianDebitOperation",
        "operation=" + std::to_string(operation) + "\tlanguage=" + std::to_string(language) +
            "\tvalue1=" + platform::inQuotes(value1) + "\tvalue2=" + platform::inQuotes(value2),
        response, [](const sim::ScriptedAnswer&) { return ""; });
  }
  HRESULT GetCanadianDebitResponseValidation(
      int32_t language, const Text& macBlock, const Text& balanceEncryption, const Text& fieldKey,
      const Text& pinKey, const Text& macKey, const Text& isoResponseCode,
      const Text& bankResponseCode, const Text& balance, const Text& mid, const Text& tranDate,
      const Text& tranTime, int32_t transactionType, const Text& approvalCode,
      const Text& posSequenceNo, int32_t* macResult, VARIANT_BOOL newFieldKey,
      VARIANT_BOOL newPinKey, VARIANT_BOOL newMacKey, int32_t* response) override {
    // Keys and MAC data are not logged, only whether they were given.
    auto given = [](const Text& t) { return std::string(t.empty() ? "empty" : "given"); };
    // The text is put together before the call because Answer wants it finished. The two kinds of
    // argument must be kept apart when this list changes: MAC block, balance encryption and keys
    // go through given(), the rest are logged in full. The three VARIANT_BOOL flags appear as
    // numbers, so a true one reads -1.
    std::string args =
        "language=" + std::to_string(language) + "\tmacBlock=" + given(macBlock) +
        "\tbalanceEncryption=" + given(balanceEncryption) + "\tfieldKey=" + given(fieldKey) +
        "\tpinKey=" + given(pinKey) + "\tmacKey=" + given(macKey) +
        "\tisoResponseCode=" + platform::inQuotes(isoResponseCode) +
        "\tbankResponseCode=" + platform::inQuotes(bankResponseCode) +
        "\tbalance=" + platform::inQuotes(balance) + "\tmid=" + platform::inQuotes(mid) +
        "\ttranDate=" + platform::inQuotes(tranDate) +
        "\ttranTime=" + platform::inQuotes(tranTime) +
        "\ttransactionType=" + std::to_string(transactionType) +
        "\tapprovalCode=" + platform::inQuotes(approvalCode) +
        "\tposSequenceNo=" + platform::inQuotes(posSequenceNo) +
        "\tnewFieldKey=" + std::to_string(newFieldKey) +
        "\tnewPinKey=" + std::to_string(newPinKey) + "\tnewMacKey=" + std::to_string(newMacKey);
    // macResult is separate from the response code: a script can let the call succeed with
    // response 0 and still report another MAC result. It is 0 unless scripted.
    return Answer("GetCanadianDebitResponseValidation", args, response,
                  [&](const sim::ScriptedAnswer& a) {
                    *macResult = a.outNumber("macResult", 0);
                    return "macResult=" + std::to_string(*macResult);
                  });
  }
  HRESULT GetCanadianDebitSerialNo(Text* serialNo, int32_t* response) override {
    return Answer("GetCanadianDebitSerialNo", "", response, [&](const sim::ScriptedAnswer& a) {
      *serialNo = a.out("serialNo", "SN0001");
      return "serialNo=" + platform::inQuotes(*serialNo);
    });
  }
  HRESULT GetDeviceMid(Text* mid, int32_t* response) override {
    return Answer("GetDeviceMid", "", response, [&](const sim::ScriptedAnswer& a) {
      *mid = a.out("mid", "MID0001");
      return "mid=" + platform::inQuotes(*mid);
    });
  }
  HRESULT PromptTip(int32_t* tipAmount, int32_t* response) override {
    return Answer("PromptTip", "", response, [&](const sim::ScriptedAnswer& a) {
      *tipAmount = a.outNumber("tipAmount", 0);
      return "tipAmount=" + std::to_string(*tipAmount);
    });
  }
  HRESULT PromptTipEx(int32_t language, const Text& amount, int32_t* tipAmount,
                      int32_t* response) override {
    return Answer("PromptTipEx",
                  "language=" + std::to_string(language) + "\tamount=" + platform::inQuotes(amount),
                  response, [&](const sim::ScriptedAnswer& a) {
                    *tipAmount = a.outNumber("tipAmount", 0);
                    return "tipAmount=" + std::to_string(*tipAmount);
                  });
  }
  HRESULT PromptFleet(int32_t prompt, Text* value, int32_t* response) override {
    // The prompt number is logged but is not part of the script key, unlike the feature number in
    // SupportsFeature. The value is empty unless the script gives one.
    return Answer("PromptFleet", "prompt=" + std::to_string(prompt), response,
                  [&](const sim::ScriptedAnswer& a) {
                    *value = a.out("value", "");
                    return "value=" + platform::inQuotes(*value);
                  });
  }

 private:
  // One call: the answer of `key`; on a COM-level failure nothing is written.
  template <class Fill>
  HRESULT Answer(const char* key, const std::string& args, int32_t* response, Fill&& fill) {
    sim::ScriptedAnswer a = script_.next(key);
    // An empty waitFor means that the answer is given at once.
    if (const std::string file = a.out("waitFor"); !file.empty()) {
      // A customer who answers only when the test says so: the file appears.
      log_.write(key, "waiting", a);
      // There is no time limit. The calling thread stays here, looking every 5 ms, until the file
      // exists, so a test that never creates it hangs in this call. The "waiting" line is written
      // first, so that a test can see that the prompt is up before it creates the file.
      while (!std::filesystem::exists(file))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::string outs;
    // The status is the HRESULT and the response is the device's own code. With a successful
    // status the outputs are filled whatever the response says, so a declined or cancelled prompt
    // can be scripted as a success with a nonzero response. With a failed status outs stays empty
    // and the log shows only the inputs.
    if (SUCCEEDED(a.status)) {
      outs = fill(a);
      *response = a.response;
    }
    std::string line = args;
    // The tab goes in only between two texts that both exist. "promptOption=1" with a card output
    // gives "promptOption=1", a tab and "ccNum=...", while GetConfiguredDevice, which has no
    // inputs, gives just "device=7" with no tab in front.
    if (!outs.empty()) line += (line.empty() ? "" : "\t") + outs;
    // Logged after the outputs are set, so the line shows what the caller received. A call that
    // waited has two lines under its key, the "waiting" one and this one.
    log_.write(key, line, a);
    return a.status;
  }
  HRESULT Plain(const char* key, int32_t* response) {
    return Answer(key, "", response, [](const sim::ScriptedAnswer&) { return ""; });
  }
  // Fills both PIN outputs for the two PIN prompts and returns the text for the log. That text
  // tells whether there is a block and leaves the key out altogether.
  static std::string Pin(const sim::ScriptedAnswer& a, Text* pinBlock, Text* pinKey) {
    *pinBlock = a.out("pinBlock", "0123456789ABCDEF");
    *pinKey = a.out("pinKey", "FFFF9876543210E00001");
    return "pinBlock=" + std::string(pinBlock->empty() ? "empty" : "given");
  }
  HRESULT Card(const char* key, const std::string& args, Text* trackData, Text* track1,
               Text* track2, Text* track3, Text* ccNum, Text* expMonth, Text* expYear, Text* name,
               int32_t* response) {
    // The order matters: number, expiry and name are set first because the track defaults are
    // built from them, with the year before the month. Unscripted, track2 is
    // "4111111111111111=30121010000000000". Scripting only ccNum therefore changes the tracks too,
    // and trackData follows track2, scripted or not. The tracks hold the full number, so only its
    // masked form is returned for the log.
    return Answer(key, args, response, [&](const sim::ScriptedAnswer& a) {
      *ccNum = a.out("ccNum", "4111111111111111");
      *expMonth = a.out("expMonth", "12");
      *expYear = a.out("expYear", "30");
      *name = a.out("name", "TEST/CARD");
      *track1 = a.out("track1",
                      "B" + *ccNum + "^" + *name + "^" + *expYear + *expMonth + "1010000000000");
      *track2 = a.out("track2", *ccNum + "=" + *expYear + *expMonth + "1010000000000");
      *track3 = a.out("track3", "");
      *trackData = a.out("trackData", *track2);
      return "ccNum=" + sim::MaskedNumber(*ccNum);
    });
  }

  // Both belong to the server object and are shared by all its calls. The constructor arguments
  // are the names of environment variables, not paths.
  sim::CallScript script_{"KEL_SIM_KEYSTREL2_SCRIPT"};
  sim::CallLog log_{"KEL_SIM_KEYSTREL2_LOG"};
};

// The declaration below keeps this object's address, so it has to live as long as the module: a
// namespace-scope object, not a local one.
ClassFactory<Keystrel2Server> g_factory;

// The declaration is built on the first call and then kept, so the returned reference stays valid
// and nothing depends on the order in which global objects are initialised.
const ServerDeclaration& server() {
  static const ServerDeclaration declaration{
      .classes = {{.registration = {.clsid = pinpad::CLSID_Keystrel2,
                                    .description =
                                        "Keystrel2 second-generation device server (simulated)",
                                    .progId = kProgId},
                   .factory = &g_factory}},
  };
  return declaration;
}

}  // namespace

// This stands outside the unnamed namespace because names declared in there have internal linkage
// and could not be exported.
KEL_COM_SERVER_EXPORTS(server())
