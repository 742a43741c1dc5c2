#pragma once
// The worker of the HHP status windows: one pad job (connect, text entry, signature, logo, PIN)
// on a thread of its own, so that the window's thread keeps processing messages (the window stays
// painted, its PC buttons work) while the pad is busy.
//
// A job is a function the family gives (its own pad calls); it receives a copy of its inputs and
// fills its outputs, and never touches a window: everything the window needs comes back through
// the outputs, read once the job is done. The window starts one worker per job request and waits
// for it while processing its messages (THHPStatusForm::RunJob).
//
// Stopping is cooperative: RequestStop sets the stop flag and runs the family's interrupt (the
// prompt cancel that ends the pad exchange the job waits for) on the caller's thread; Join then
// waits for the thread within a bound. A thread still inside its pad call at the bound is left to
// end by itself; it holds its own state, so nothing it uses is freed under it, and the library's
// code stays loaded for it to the process's end.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "pinpad/core/card/secure_text.h"

namespace pinpad::hhp {

// The job codes of every HHP worker (HHP 3100, HHP 1500, TT8810, TT8500).
enum HHPThreadJob : int32_t {
  kJobEntry = 2,          // show a prompt and read up to 20 characters typed on the pad
  kJobSignature = 3,      // capture a signature into "Signature.bmp" in the temporary folder
  kJobLogo = 4,           // store a logo as the pad's idle-screen image
  kJobPIN = 6,            // PIN entry with a DUKPT PIN block
  kJobConnect = 7,        // connect to the pad (on its configured port)
  kJobConnectOnPort = 9,  // connect on a given port
};

// The inputs of a job, as the window sets them before the start.
struct HHPJob {
  int32_t Job = 0;
  std::string Prompt;      // jobs 2, 3, 6
  std::string FileName;    // job 4: the logo file
  SecureText Account;      // job 6: the card number
  int32_t PortNumber = 0;  // job 9
  // The limit of a wait for the customer (entry, signature, PIN), in seconds.
  uint32_t CustomerWaitSeconds = 120;
};

// What a job hands back; read by the window only once the worker is done.
struct HHPJobResult {
  bool Success = false;
  std::string TextResult;  // job 2
  std::string FileName;    // job 3: the signature file written
  SecureText PINBlock;     // job 6
  SecureText PINKey;       // job 6
  // The pad's answer came spoiled (cut short or garbled): a failure of the pad, not a customer
  // who gave nothing.
  bool PadFailed = false;
  bool NotAPin = false;  // job 6: the pad answered with a text that holds no PIN block
};

// A family's jobs: runs `job` on the worker's thread and fills `result`. `stop` becomes true when
// the window gives up waiting; a job that waits in steps returns early then.
using HHPJobRunner =
    std::function<void(const HHPJob& job, HHPJobResult& result, const std::atomic<bool>& stop)>;

// How long Join waits for a job that was asked to stop: beyond the longest single read a pad
// library makes once connected (20 s), so a pad exchange under way can end on its own.
inline constexpr uint32_t kWorkerStopBoundMs = 25000;

class THHPWorker {
 public:
  // `interrupt` (may be empty) ends the pad exchange the job waits for; RequestStop runs it on
  // the caller's thread, once.
  THHPWorker(HHPJob job, HHPJobRunner run, std::function<void()> interrupt);
  // Asks the job to stop and joins it within kWorkerStopBoundMs.
  ~THHPWorker();
  THHPWorker(const THHPWorker&) = delete;
  THHPWorker& operator=(const THHPWorker&) = delete;

  void Start();
  // The job has returned (its outputs are complete).
  bool Done() const;
  void RequestStop();
  bool StopRequested() const;
  // Waits until the job has returned, processing the caller's messages, at most `boundMs`, and
  // joins the thread; false (the thread left to end by itself) when the job was still running.
  bool Join(uint32_t boundMs = kWorkerStopBoundMs);
  // The job's outputs; an empty result (no success) until Done.
  const HHPJobResult& Result() const;

 private:
  struct Shared;
  bool Finish(uint32_t boundMs, bool processMessages);

  std::shared_ptr<Shared> shared_;
  std::function<void()> interrupt_;
  std::thread thread_;
  HHPJobResult empty_;
};

}  // namespace pinpad::hhp
