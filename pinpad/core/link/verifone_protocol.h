#pragma once
// The VeriFone framed serial link, as pure functions over bytes: control characters, LRC, frames,
// and the receive buffer RcvData that recognises frames in the received characters.
//
// Wire format: STX, the text, ETX, then an LRC byte that XORs the text and the ETX together. ACK
// and NAK travel alone, unframed. Inside a text the device classes separate fields with FS; the
// link does not interpret the text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace pinpad {

// Control characters of the serial protocols.
inline constexpr char STX = '\x02';
inline constexpr char ETX = '\x03';
inline constexpr char EOT = '\x04';
inline constexpr char ACK = '\x06';
inline constexpr char NAK = '\x15';
inline constexpr char FS = '\x1C';

// XOR of every byte of `packet` after the first (the first is the STX); 0 for a packet of fewer
// than two bytes.
char ComputeLRC(std::string_view packet);

// STX + text + ETX: a packet as the device classes build it for sending, without its LRC.
std::string BuildPacket(std::string_view text);

// The complete frame on the wire: STX + text + ETX + LRC.
std::string BuildFrame(std::string_view text);

// How much of what it receives the link keeps. Each family sets its own, from the largest frame
// and the longest burst of frames its pads send (a signature upload); the defaults fit replies.
struct FrameLimits {
  std::size_t maxFrameBytes = 8192;       // one frame, STX through LRC
  std::size_t maxFrames = 64;             // completed frames kept at once
  std::size_t maxHeldBytes = 512 * 1024;  // the completed frames kept, together
};

// The link's receive buffer: bytes go in as they arrive; each frame found whole, with a good
// LRC, is moved to a list of frames.
//
// Positions (ScanPos, FindETX) count from 1, as the link's description of the buffer does; 0 means
// "none" / "before the first character". The search for the ETX moves on with what it has
// searched, so a long run without an ETX costs linear time.
//
// A frame whose LRC is wrong is refused (LRCBad) and dropped from the buffer at once: it never
// reaches Frames and no wait can read its text. Characters received before a frame's STX (line
// noise between frames) are dropped when the frame completes, so a frame always begins with its
// STX and its text is only what the pad framed.
//
// What it holds is bounded by its Limits: a frame longer than maxFrameBytes is dropped as it
// grows, with the rest of it up to the next STX (its bytes counted in DroppedBytes; no frame
// completes from it, so it is neither acknowledged nor refused); a good frame that would take the
// frames kept beyond maxFrames or maxHeldBytes is dropped as it completes and not acknowledged,
// so the pad never takes it for delivered (DroppedFrames); and a good frame that completes while
// no command waits for one (no send since the receive state was cleared, no wait running) is
// acknowledged and discarded (DiscardedFrames). PeakHeldBytes is the most Buffer and Frames ever
// held together.
//
// Not thread-safe: the link serialises every use (its receive handler and its waits) with one lock.
class RcvData {
 public:
  // The received characters may be card data: the buffer and the frames are wiped when they are
  // cleared, dropped or destroyed (the frames TakeFrames hands out are the caller's to wipe).
  RcvData() = default;
  RcvData(const RcvData&) = default;
  RcvData& operator=(const RcvData&) = default;
  ~RcvData();

  bool LRCGood = false;             // a frame with a right LRC completed, to be acknowledged
  bool LRCBad = false;              // a frame with a wrong LRC completed, to be refused
  std::vector<std::string> Frames;  // completed frames, STX through LRC
  uint32_t LastReceiveTick = 0;     // tick of the last received character; 0 = none
  int ScanPos = 0;                  // the search for ETX starts after this position of Buffer
  std::string Buffer;               // received characters not yet moved to Frames
  bool NakFlag = false;             // NAK received
  bool AckFlag = false;             // ACK received

  FrameLimits Limits;
  // A command waits for frames: replies are awaited from a send until the receive state is
  // cleared (ClearReceive), and any frame is kept while a wait runs. Only with DiscardUnawaited
  // (the link sets it) are the frames nobody waits for discarded.
  bool DiscardUnawaited = false;
  bool ReplyAwaited = false;
  int WaitsRunning = 0;
  // Counters for the bounds (never reset).
  uint64_t DroppedBytes = 0;
  uint64_t DroppedFrames = 0;
  uint64_t DiscardedFrames = 0;
  std::size_t PeakHeldBytes = 0;
  // Buffer and Frames together, in bytes.
  std::size_t HeldBytes() const { return Buffer.size() + framesBytes_; }

  // Empties Buffer and Frames, clears the four flags and ReplyAwaited, ScanPos 0;
  // LastReceiveTick, WaitsRunning and the counters stay.
  void ClearReceive();

  // Stores received text. The frame completed in Buffer moves to Frames first; then the text is
  // appended. Filtered text is plain data: nothing received so far can end a frame (ScanPos moves
  // to the end). Otherwise a frame completed by the text sets LRCGood or LRCBad.
  void AppendReceived(std::string_view text, bool filtered, uint32_t now = platform::tickCount());

  // Position of the first ETX after ScanPos, or 0.
  int FindETX() const;
  // The ETX is the last character: its LRC has not come yet.
  bool AwaitingLRC() const;
  // The ETX has been followed by its LRC.
  bool FrameComplete() const;
  // The completed frame's LRC is right (false when no frame is complete): the XOR of the bytes
  // after the first STX of Buffer, or from its first byte when no STX comes before the ETX, up
  // to and including the first ETX after ScanPos, equals the byte after that ETX. So the check
  // also accepts a frame without an STX and one whose text holds further STX bytes; noise before
  // the first STX is outside it.
  bool CheckLRC() const;

  // The printable characters (0x20 to 0x7E) of the text in Buffer: STX skipped, up to the first
  // ETX.
  std::string ExtractPrintable() const;
  // Every character of the text in Buffer except STX, up to the first ETX.
  std::string ExtractRaw() const;

  // Moves a completed frame from Buffer to Frames and returns Frames.
  std::vector<std::string> TakeFrames();

  // Milliseconds since the last received character; 0 when none is recorded or `now` is earlier.
  uint32_t QuietTime(uint32_t now = platform::tickCount()) const;

  // Read and clear.
  bool TakeLRCGood();
  bool TakeLRCBad();
  // Only characters received from now on count for QuietTime.
  void ForgetLastReceiveTick() { LastReceiveTick = 0; }

 private:
  // Moves the frame completed in Buffer to Frames, keeping what follows its LRC.
  void MoveCompleteFrame();
  // Removes the first `count` characters of Buffer, moving ScanPos back with them.
  void DropFront(std::size_t count);
  void NoteHeld();

  std::size_t framesBytes_ = 0;
  bool skipToSTX_ = false;  // a run was too long: drop until the next STX
};

// The link's handling of one received character, without the port. An unfiltered ACK or NAK sets
// its flag and is not stored, also between STX and ETX, except right after an ETX, where it is the
// frame's LRC. Every other character, and every filtered one, goes to AppendReceived. Returns the
// byte to write back: ACK for a frame that just completed with a right LRC, NAK for one with a
// wrong LRC, nothing otherwise.
std::optional<char> HandleReceivedChar(RcvData& rcv, char c, bool filtered,
                                       uint32_t now = platform::tickCount());

// What the link traces of a packet it sends: the command's leading letters and the packet's size,
// never its data (card numbers, tracks, PIN blocks, MAC data). "ACK" and "NAK" for the
// handshakes.
std::string PacketForTrace(std::string_view packet);

}  // namespace pinpad
