#pragma once
// The simulated pad behind the OPOS-style services (sim/opos/service_server): one pad per process
// that the card reader, PIN pad and signature-capture services share while any of them is open.
// It keeps the forms stored on it, the form shown, the text written, the PIN entry under way, and
// a scripted customer who acts on what the pad shows, from the pad's own thread (as a device's
// input arrives), after a scripted pause.
//
// Script ($KEL_SIM_OPOS_SCRIPT, sim/outside_servers/com_script): answers by key, used in order, the
// last kept.
//   <Class>.<Method>    <code>     the OPOS result of that call ("MSR.Open", "PINPad.ClaimDevice",
//                                  "SignatureCapture.DisplayFormOnDevice",
//                                  "SignatureCapture.DirectIO:12")
//   Customer.Form<n>    <code>     what the customer does when form n is shown:
//                                  track1=, track2=   swipes a card (with <code> not 0: a read
//                                                     error of that code instead)
//                                  points=            signs (strokes "x,y x,y|x,y ...")
//                                  key=               presses the form's button of that name
//                                  code=              presses a key that reports this code
//                                  after=             waits that many ms first (default 0)
//   Customer.PIN        <code>     what the customer does when a PIN entry starts: pin=, info=
//                                  (the encrypted PIN and the additional security information);
//                                  <code> not 0: an input error of that code instead; after=
// A customer answer without outputs does nothing: the customer never answers. An action is
// dropped when the pad shows another form (or another PIN entry started) before it is due. The
// script is read again only when its file changed, so the answers used stay used when the
// services close and open again.
//
// Log ($KEL_SIM_OPOS_LOG): a line per call, "<Class>.<Method>\t<args>\t-> <code>", and
// "Customer.<What>\t<args>\t-> <code>" per action done. Tracks are logged by length, PIN data
// never. Each service object logs "<Class>.Destroyed" when it goes.
//
// Forms stored stay with the pad for the life of the loaded library or, when $KEL_SIM_OPOS_MEMORY
// names a folder, in that folder as "form<n>.icg", where a test can also put them beforehand.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "components/opos/opos_service.h"
#include "platform/com/unknown.h"
#include "sim/outside_servers/com_script/com_script.h"
#include "sim/opos/form_file.h"

namespace sim {

enum class OposDevice { MSR, PINPad, SignatureCapture };
const char* OposDeviceClass(OposDevice device);

class OposPad {
 public:
  // The process's pad: the one in use, or a new one (which reads the script).
  static std::shared_ptr<OposPad> Use();
  ~OposPad();
  OposPad(const OposPad&) = delete;
  OposPad& operator=(const OposPad&) = delete;

  // The scripted result of a call, else `fallback`; logged with its arguments.
  int32_t Answer(const std::string& key, const std::string& args, int32_t fallback = 0);
  // The scripted result of a call (logged) when the script has one for it.
  std::optional<int32_t> Scripted(const std::string& key, const std::string& args);
  void Log(const std::string& key, const std::string& args, int32_t result);

  void Connect(OposDevice device, IOposServiceSink* sink);
  void Disconnect(OposDevice device);
  void SetEnabled(OposDevice device, bool enabled);

  // The card reader.
  void SetTracksToRead(int32_t tracks);
  // The PIN pad: a PIN entry starts (its customer answer is due).
  void StartPINEntry();
  void EndPINEntry();
  // The form service.
  int32_t StoreForm(int32_t index, const std::string& bytes);
  int32_t ShowForm(int32_t index);
  bool FormStored(int32_t index);
  void ClearForms();
  // The signature drawn on the form shown, as OPOS point data; empty when none.
  std::string SignaturePoints();

 private:
  OposPad();

  struct Due {
    std::chrono::steady_clock::time_point at;
    std::function<void()> act;
  };
  void Schedule(uint32_t afterMs, std::function<void()> act);
  void Run();
  // Reports to the device's service sink, outside the pad's lock.
  void Report(OposDevice device, const std::function<void(IOposServiceSink&)>& report);
  void CustomerOnForm(int32_t index, const FormFile& form, uint64_t generation);
  void CustomerAtPIN(uint64_t generation);
  std::optional<ScriptedAnswer> NextScripted(const std::string& key);
  std::optional<FormFile> LoadForm(int32_t index);

  CallLog log_;
  std::mutex logMutex_;

  std::mutex mutex_;
  std::map<OposDevice, platform::com::ComPtr<IOposServiceSink>> sinks_;
  std::map<OposDevice, bool> enabled_;
  int32_t tracksToRead_ = 3;
  int32_t shown_ = 0;
  uint64_t showGeneration_ = 0;
  uint64_t pinGeneration_ = 0;
  bool pinEntry_ = false;
  std::string signature_;

  std::condition_variable wake_;
  std::deque<Due> due_;
  bool stopping_ = false;
  std::thread customer_;
};

}  // namespace sim
