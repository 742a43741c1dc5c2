#include "pinpad/core/link/verifone_protocol.h"

#include <openssl/crypto.h>

#include "pinpad/core/card/secure_text.h"

#include <algorithm>

namespace pinpad {

char ComputeLRC(std::string_view packet) {
  unsigned char lrc = 0;
  for (std::size_t i = 1; i < packet.size(); ++i) lrc ^= static_cast<unsigned char>(packet[i]);
  return static_cast<char>(lrc);
}

std::string BuildPacket(std::string_view text) {
  std::string packet;
  packet.reserve(text.size() + 3);
  packet += STX;
  packet += text;
  packet += ETX;
  return packet;
}

std::string BuildFrame(std::string_view text) {
  std::string frame = BuildPacket(text);
  frame += ComputeLRC(frame);
  return frame;
}

RcvData::~RcvData() {
  WipeText(Buffer);
  for (std::string& frame : Frames) WipeText(frame);
}

void RcvData::ClearReceive() {
  WipeText(Buffer);
  AckFlag = NakFlag = LRCGood = LRCBad = ReplyAwaited = false;
  for (std::string& frame : Frames) WipeText(frame);
  Frames.clear();
  framesBytes_ = 0;
  ScanPos = 0;
  skipToSTX_ = false;
}

void RcvData::NoteHeld() { PeakHeldBytes = std::max(PeakHeldBytes, HeldBytes()); }

int RcvData::FindETX() const {
  if (ScanPos < 0 || static_cast<std::size_t>(ScanPos) >= Buffer.size()) return 0;
  auto pos = Buffer.find(ETX, static_cast<std::size_t>(ScanPos));
  return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}

bool RcvData::AwaitingLRC() const {
  int etx = FindETX();
  return etx > 0 && static_cast<std::size_t>(etx) == Buffer.size();
}

bool RcvData::FrameComplete() const {
  int etx = FindETX();
  return etx > 0 && static_cast<std::size_t>(etx) < Buffer.size();
}

bool RcvData::CheckLRC() const {
  if (!FrameComplete()) return false;
  const std::size_t etx = static_cast<std::size_t>(FindETX()) - 1;  // index of the ETX
  const std::size_t stx = Buffer.find(STX);
  const std::size_t from = stx != std::string::npos && stx < etx ? stx + 1 : 0;
  unsigned char lrc = 0;
  for (std::size_t i = from; i <= etx; ++i) lrc ^= static_cast<unsigned char>(Buffer[i]);
  return static_cast<char>(lrc) == Buffer[etx + 1];
}

void RcvData::DropFront(std::size_t count) {
  count = std::min(count, Buffer.size());
  const std::size_t size = Buffer.size();
  Buffer.erase(0, count);
  OPENSSL_cleanse(Buffer.data() + Buffer.size(), size - Buffer.size());  // the bytes moved down
  ScanPos = std::max(0, ScanPos - static_cast<int>(count));
}

void RcvData::MoveCompleteFrame() {
  const std::size_t length = static_cast<std::size_t>(FindETX()) + 1;  // through the LRC
  Frames.push_back(Buffer.substr(0, length));
  framesBytes_ += length;
  DropFront(length);
}

void RcvData::AppendReceived(std::string_view text, bool filtered, uint32_t now) {
  LastReceiveTick = now != 0 ? now : 1;  // 0 means "nothing received"
  if (FrameComplete()) MoveCompleteFrame();
  if (skipToSTX_) {
    // The rest of a run that was too long: dropped up to the next frame's STX.
    const std::size_t stx = filtered ? std::string_view::npos : text.find(STX);
    if (stx == std::string_view::npos) {
      DroppedBytes += text.size();
      return;
    }
    DroppedBytes += stx;
    text.remove_prefix(stx);
    skipToSTX_ = false;
  }
  AppendWiping(Buffer, text);
  if (Buffer.size() > Limits.maxFrameBytes) {
    // Longer than any frame of the pads: dropped with the rest of it, and no frame completes
    // from it.
    DroppedBytes += Buffer.size();
    WipeText(Buffer);
    ScanPos = 0;
    skipToSTX_ = true;
    return;
  }
  NoteHeld();
  if (filtered) {
    ScanPos = static_cast<int>(Buffer.size());
    return;
  }
  if (!FrameComplete()) {
    // What has been searched holds no ETX: the next search starts behind it.
    if (FindETX() == 0) ScanPos = static_cast<int>(Buffer.size());
    return;
  }
  const std::size_t etx = static_cast<std::size_t>(FindETX()) - 1;
  if (CheckLRC()) {
    if (DiscardUnawaited && !ReplyAwaited && WaitsRunning == 0) {
      // Nobody waits for it: acknowledged, then gone.
      LRCGood = true;
      ++DiscardedFrames;
      DropFront(etx + 2);
      return;
    }
    // Noise received before the frame's STX is not part of the frame.
    const std::size_t stx = Buffer.find(STX);
    const std::size_t from = stx != std::string::npos && stx < etx ? stx : 0;
    if (Frames.size() >= Limits.maxFrames ||
        framesBytes_ + (etx + 2 - from) > Limits.maxHeldBytes) {
      // No room to keep it: dropped, and not acknowledged, so it is never taken as delivered.
      ++DroppedFrames;
      DropFront(etx + 2);
      return;
    }
    LRCGood = true;
    if (from > 0) DropFront(from);
  } else {
    // Refused: the pad sends the frame again; its damaged text must never be taken as a reply.
    LRCBad = true;
    DropFront(etx + 2);
  }
}

std::string RcvData::ExtractPrintable() const {
  std::string out;
  out.reserve(Buffer.size());  // never grown: no partial copy left behind
  for (char c : Buffer) {
    if (c == STX) continue;
    if (c == ETX) break;
    if (c >= 0x20 && c <= 0x7E) out += c;
  }
  return out;
}

std::string RcvData::ExtractRaw() const {
  std::string out;
  out.reserve(Buffer.size());
  for (char c : Buffer) {
    if (c == STX) continue;
    if (c == ETX) break;
    out += c;
  }
  return out;
}

std::vector<std::string> RcvData::TakeFrames() {
  if (FrameComplete()) MoveCompleteFrame();
  return Frames;
}

uint32_t RcvData::QuietTime(uint32_t now) const {
  if (LastReceiveTick == 0) return 0;
  const int32_t elapsed = static_cast<int32_t>(now - LastReceiveTick);  // right across a wrap
  return elapsed < 0 ? 0 : static_cast<uint32_t>(elapsed);
}

bool RcvData::TakeLRCGood() {
  bool was = LRCGood;
  LRCGood = false;
  return was;
}

bool RcvData::TakeLRCBad() {
  bool was = LRCBad;
  LRCBad = false;
  return was;
}

std::optional<char> HandleReceivedChar(RcvData& rcv, char c, bool filtered, uint32_t now) {
  if (!filtered && (c == ACK || c == NAK) && !rcv.AwaitingLRC()) {
    (c == ACK ? rcv.AckFlag : rcv.NakFlag) = true;
    return std::nullopt;
  }
  rcv.AppendReceived(std::string_view(&c, 1), filtered, now);
  if (rcv.TakeLRCGood()) return ACK;
  if (rcv.TakeLRCBad()) return NAK;
  return std::nullopt;
}

std::string PacketForTrace(std::string_view packet) {
  if (packet.size() == 1 && packet[0] == ACK) return "ACK";
  if (packet.size() == 1 && packet[0] == NAK) return "NAK";
  std::string_view text = packet;
  if (!text.empty() && text.front() == STX) text.remove_prefix(1);
  std::string command;
  for (char c : text) {
    if (c < 'A' || c > 'Z' || command.size() == 3) break;
    command += c;
  }
  return (command.empty() ? std::string() : command + " ") + "(" + std::to_string(packet.size()) +
         " bytes)";
}

}  // namespace pinpad
