#pragma once
// The TT8810 pad behind the stand-in of its maker's pad library (padcom8810/): the pad's state,
// what a test scripts it to do, and the library's call log. The stand-in's entry points are thin
// calls into the one instance of this class (Pad()).
//
// Script ($KEL_SIM_PADCOM_SCRIPT), read again whenever its content changed (a new content starts
// the queues afresh); one directive a line, fields separated by tabs, "#" lines are comments:
//   connect <0|1>            what pad8800Connect answers (default 1)
//   silent                   the pad stops answering: sends, reads and connects fail, no pen or
//                            card input arrives, and the prompts answer 0 after their delay
//   delay <ms>               how long a prompt (text, signature, PIN) waits before it answers; a
//                            script written anew meanwhile ends the wait (the new one answers)
//   hang-screens             pad8800GetFont (every screen's first call) does not come back
//                            until the script is written anew
//   text [<value>]           the next text entry: the value, or nothing entered (result 0)
//   signature [<strokes> [<length>]]  the next signature: strokes "x,y x,y;x,y ..." (none: not
//                            signed); the buffer takes what fits, and the blob's whole length
//                            is reported, or <length> when given
//   pin <reply>              the next PIN entry's reply text (result 0); "pin-fail": result 1
//   logo <0|1>               what pad8800SetLogoBmpFile answers (default: whether the file exists)
//   card <t1> <t2> <t3>      the next card, read once the swipe screen polled `swipe-polls` times
//   swipe-polls <n>          polls before a card arrives (default 2)
//   touches <x,y[,flag]>...  the pen samples of the next screen, given when it sets its pen area
//   echo-noise <hex bytes>   bytes the pad sends before each echo reply
//   memfree <kb>             free image memory (default 512)
//   object <n>               an image stored in the pad's memory
//
// Log ($KEL_SIM_PADCOM_LOG): "<entry>\t<arguments>\t-> <result>" a call; "load\t<file>" when the
// library is loaded and "thread\t<id>" whenever a call comes from another thread than the call
// before it. Track and PIN data are logged by length only.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/hhp/sim_files.h"

namespace sim {

struct PadPenSample {
  int32_t x = 0, y = 0, flag = 0;
};

class TT8810PadSim {
 public:
  // Tablet and display metrics the stand-in reports.
  static constexpr int32_t kTabletWidth = 3200, kTabletHeight = 2400;
  static constexpr int32_t kLcdWidth = 320, kLcdHeight = 240, kDpi = 500;

  // The pad's answer to one entry point; every entry point logs itself.
  int32_t Connect();
  int32_t Plain(std::string_view entry, std::string args = {}, int32_t result = 1);
  int32_t Stop();
  int32_t Flush();
  int32_t SetArea(int32_t a, int32_t b, int32_t c, int32_t d);
  int32_t Record(uint32_t window, int32_t message, int32_t w, int32_t l);
  int32_t Update();
  int32_t Get(int32_t* x, int32_t* y, int32_t* flag);
  int32_t GetMagTrack(int32_t track, char* buffer, int32_t size);
  int32_t ResetMagCard();
  int32_t ReadByte(uint8_t* b);
  int32_t SendWordOpCode(uint16_t op, uint16_t arg);
  int32_t SendVar(uint16_t length, const uint8_t* bytes);
  int32_t GetFont();
  int32_t SetFont(int32_t font);
  int32_t PromptString(const char* prompt, int32_t max, char* reply);
  int32_t PromptSignature(const char* prompt, int32_t a, uint8_t* blob, int32_t size,
                          uint16_t* length);
  int32_t GetDUKPTtextPIN(const char* prompt, const char* account, char* reply, int32_t n);
  int32_t SetLogoBmpFile(const char* file);
  int32_t MemGetFree(int32_t* kb);
  int32_t MemFind(int16_t n, uint8_t* found);
  int32_t MemDelete(int16_t n);
  int32_t MemLoadBitmapFile(int16_t n, const char* file);
  int32_t DisplayObject(int16_t n, int16_t x, int16_t y);

  void LogLoad(const std::string& file);

  // The "MP" blob of strokes "x,y x,y;x,y" (type 2 header, marker form), as the pad sends it.
  static std::vector<uint8_t> SignatureBlob(std::string_view strokes);

 private:
  struct Card {
    std::string tracks[3];
  };
  struct Script {
    bool connectOk = true, silent = false, hangScreens = false;
    int32_t delayMs = 0, swipePolls = 2, memFreeKb = 512;
    std::optional<bool> logo;
    struct Signature {
      std::string strokes;
      std::optional<int32_t> reportedLength;
    };
    std::deque<std::optional<std::string>> texts, pins;
    std::deque<std::optional<Signature>> signatures;
    std::deque<Card> cards;
    std::deque<std::vector<PadPenSample>> touches;
    std::vector<uint8_t> echoNoise;
    std::set<int32_t> objects;
  };

  // Reads the script again when its file changed; every entry point calls it under the lock.
  void Refresh();
  static Script Parse(const std::string& text);
  void Log(std::string_view entry, const std::string& args, const std::string& result);
  // The prompt's delay: `ms`, or until the script file no longer holds `script`.
  void Wait(int32_t ms, const std::string& script);
  // The next answer of a prompt's queue, after the prompt's delay (without the lock meanwhile);
  // nothing from a silent pad or an empty queue.
  template <class Queue>
  auto TakeAfterDelay(std::unique_lock<std::recursive_mutex>& lock, Queue Script::*queue) ->
      typename Queue::value_type;

  std::recursive_mutex mutex_;
  std::string scriptText_;
  bool scriptRead_ = false;
  Script script_;
  bool connected_ = false;
  int32_t font_ = 3;
  std::deque<PadPenSample> pen_;
  std::deque<uint8_t> fromPad_;  // bytes waiting to be read
  bool opCodeSent_ = false;
  int32_t swipePolls_ = 0;
  std::optional<Card> presentCard_;
  ThreadMarkingLog log_{"KEL_SIM_PADCOM_LOG"};
  std::set<int32_t> objects_;  // images in the pad's memory
};

// The one pad of the stand-in library.
TT8810PadSim& Pad();

}  // namespace sim
