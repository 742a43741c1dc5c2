#pragma once
// A PenWare pad (model 100, 1500, 2000 or 3000) on a pseudo-terminal, speaking the pads' bytes:
// command packets with a 16-bit code and length, counted replies, single-byte commands with their
// echo, model detection that it answers only at its own baud rate and handshake, pen packets from
// a scripted stroke list, card tracks, PIN and entry replies, display, bitmap and storage commands
// recorded for the tests, and the baud-rate change of model 3000. It can be silent, send garbage
// or stop in the middle of every reply.
//
// The line settings the host gives its port are read from the master side; the purges of the
// wake-up pulse are seen through the pseudo-terminal's packet mode. The wire is parsed here on its
// own, independently of the library under test.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/support/pty_device.h"

namespace sim {

class PenWarePadSim {
 public:
  enum class Behaviour {
    Normal,
    Silent,         // answers nothing at all
    Garbage,        // answers everything with noise, and keeps sending noise on its line
    StopsMidReply,  // sends half of every reply of more than one byte, then nothing
  };
  struct Point {
    int x, y;  // tablet coordinates (model 3000: 0..4092, sent divided by 4)
  };
  using Stroke = std::vector<Point>;

  struct Options {
    int model = 3000;                  // 100, 1500, 2000 or 3000
    int baud = 9600;                   // the rate it listens at
    bool answersWakePulse = true;      // models 100 and 1500: "P" after the wake-up pulse
    std::string name = "SIGPAD 3100";  // model 3000's name (0x1029)
    uint16_t modelNumber = 3100;       // model 3000's number (0x1028)
    uint16_t tabletWidth = 4096, tabletHeight = 4096;   // model 3000 geometry
    uint16_t tabletActiveX = 400, tabletActiveY = 300;  // hundredths of an inch
    uint16_t displayWidth = 320, displayHeight = 240;
    uint16_t displayActiveX = 400, displayActiveY = 300;
    std::vector<int> bauds = {1200, 2400, 4800, 9600, 19200, 38400, 57600};  // 0x1220 takes
  };

  // A command as the pad received it: packets with their code and payload; byte commands
  // (models 100, 1500, 2000) with the byte as the code and their data as the payload.
  struct Command {
    uint16_t code = 0;
    std::string payload;
    bool byteCommand = false;
  };

  // What the host sent, chunk by chunk, with the line settings it had then (whether the pad
  // heard it or not); a purge of the host's port is a chunk with `purge` set.
  struct LineChunk {
    int baud = 0;  // 0: a rate the pad does not know
    bool rtsCts = false;
    std::string bytes;
    bool purge = false;
  };

  explicit PenWarePadSim(Options options);
  ~PenWarePadSim();
  PenWarePadSim(const PenWarePadSim&) = delete;
  PenWarePadSim& operator=(const PenWarePadSim&) = delete;

  std::filesystem::path linkPath() const { return pty_.linkPath(); }
  PtyDevice& device() { return pty_; }

  // --- The customer and the pad ------------------------------------------------------------
  void setBehaviour(Behaviour behaviour);
  // Pen strokes sent as pen packets (pen down for every point, then one pen-up packet) once pen
  // input is on, all in one burst, `delayMs` after it came on (a customer touches a moment after
  // the screen is up).
  void penStrokes(std::vector<Stroke> strokes, uint32_t delayMs = 0);
  // The signature returned for command 0x6070, after `delayMs`; no strokes: an empty reply.
  void setSignature(std::vector<Stroke> strokes, uint32_t delayMs = 0);
  // A card swiped through the reader (empty tracks are missing ones).
  void swipeCard(std::string track1, std::string track2, std::string track3);
  // The same card swiped just as the host asks whether track `track` (1 to 3) is there: the
  // host's questions about the tracks before it found nothing.
  void swipeCardAtTrackQuery(uint8_t track, std::string track1, std::string track2,
                             std::string track3);
  // The PIN reply text of 0x6061 and 0x6065, after `delayMs`; empty: the pad never answers.
  void setPinReply(std::string text, uint32_t delayMs = 0);
  // 0x6060 (18 bytes) and 0x6064 (8 bytes), and the model-2000 record of byte command 0xE9.
  void setPinData(std::string bytes);
  void setPinRecord2000(std::string record18);
  // The text typed for 0x6050, 0x6051 and 0x6080 (cut to the asked maximum), and the number for
  // 0x6040; nullopt: the customer cancels (an empty reply).
  void setEntry(std::optional<std::string> text, uint32_t delayMs = 0);
  void setNumber(uint16_t number);
  // The next command with `code` gets exactly these bytes as its answer instead, `delayMs` after
  // it came.
  void scriptAnswer(uint16_t code, std::string bytes, uint32_t delayMs = 0);

  // --- Cable ---------------------------------------------------------------------------------
  void unplug();
  void plugIn();

  // --- What the pad saw ----------------------------------------------------------------------
  std::vector<Command> commands() const;
  std::vector<Command> commandsWith(uint16_t code) const;
  std::string received() const;  // every byte that reached the pad at its own line settings
  std::vector<LineChunk> lineLog() const;
  std::string sent() const { return pty_.bytes(PtyDevice::Direction::ToHost); }
  void clearRecords();
  int baud() const;
  bool penOn() const;
  int wakeAnswers() const;
  std::map<uint16_t, std::string> storedImages() const;  // id -> width, height, packed rows
  std::optional<std::string> textVariable(const std::string& name) const;
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);
  // Waits until the pad has read `count` bytes in all and handled every one; false at the limit.
  // A test that knows how many bytes the host wrote waits for exactly those, however slowly the
  // pseudo-terminal passes them on.
  bool waitHeard(uint64_t count, std::chrono::milliseconds limit);
  uint64_t bytesHeard() const { return bytesHeard_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Pending {
    Clock::time_point due;
    std::string bytes;
    uint16_t prompt = 0;  // a prompt's answer: 0x6001 sends it at once, empty
  };

  void start();
  void stop();
  void run();
  bool lineMatches() const;
  void logLine(std::string bytes, bool purge);
  bool handshake() const;
  void onBytes(const std::string& bytes);
  void onFlush();
  void onByte(uint8_t b);
  bool isByteCommand(uint8_t b) const;
  size_t byteCommandData(uint8_t cmd, const std::string& soFar) const;
  void onPacket(uint16_t code, const std::string& payload);
  void onByteCommand(uint8_t cmd, const std::string& data);
  void answer(uint16_t code, std::string bytes, uint32_t delayMs = 0, bool prompt = false);
  void send(const std::string& bytes);
  void sendDue();
  void sendPen();
  std::string penPackets(const std::vector<Stroke>& strokes) const;
  void handleSystem(uint16_t code, const std::string& p);
  void handleStorage(uint16_t code, const std::string& p);
  void handleCustomer(uint16_t code, const std::string& p);
  void handleOther(uint16_t code, const std::string& p);

  Options options_;
  PtyDevice pty_;
  std::thread thread_;
  int wakeFd_ = -1;
  std::atomic<uint64_t> chunksRead_{0};
  std::atomic<uint64_t> chunksHandled_{0};
  std::atomic<uint64_t> bytesHeard_{0};

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t events_ = 0;
  bool stopping_ = false;

  // Pad state (under mutex_).
  Behaviour behaviour_ = Behaviour::Normal;
  int baud_;
  int pendingBaud_ = 0;
  bool legacyHandshake_ = false;  // model 1500: RTS/CTS once switched on
  bool penOn_ = false;
  std::vector<Stroke> penQueue_;
  uint32_t penDelayMs_ = 0;
  std::vector<Stroke> signature_;
  uint32_t signatureDelayMs_ = 0;
  std::string tracks_[3];
  uint8_t swipeAtQuery_ = 0;
  std::string swipeTracks_[3];
  std::string pinReply_;
  uint32_t pinDelayMs_ = 0;
  std::string pinData_ = std::string(18, '\x11');
  std::string pinRecord2000_ = std::string(18, '\x22');
  std::optional<std::string> entry_ = std::string("12345");
  uint32_t entryDelayMs_ = 0;
  uint16_t number_ = 0;
  struct Scripted {
    std::string bytes;
    uint32_t delayMs = 0;
  };
  std::map<uint16_t, std::vector<Scripted>> scripted_;
  std::vector<Command> commands_;
  std::string received_;
  std::vector<LineChunk> lineLog_;
  std::vector<Pending> outbox_;
  std::map<uint16_t, std::string> images_;
  std::map<std::string, std::string> named_;
  std::map<std::string, std::string> textVars_;
  std::map<std::string, uint16_t> numberVars_;
  int wakeAnswers_ = 0;

  // Parser and timing state: the pad's thread only.
  std::string frame_;
  Clock::time_point lastHostByte_{};
  std::optional<Clock::time_point> wakeDue_;
  Clock::time_point nextNoise_{};
  uint32_t noiseSeed_ = 12345;
};

}  // namespace sim
