// The pad's answers to the commands it receives. Runs on the pad's thread with its lock held.
#include <algorithm>

#include "sim/penware/penware_pad_sim.h"

namespace sim {

namespace {

// Reads a 16-bit value, low byte first: 34 12 gives 0x1234. When fewer than two bytes are left it
// gives 0, so the handlers can read optional fields without checking the payload's size.
uint16_t u16(const std::string& p, size_t at) {
  if (p.size() < at + 2) return 0;
  return static_cast<uint16_t>(static_cast<uint8_t>(p[at]) |
                               (static_cast<uint8_t>(p[at + 1]) << 8));
}
// Low byte first, the reverse of u16: 0x0102 goes out as 02 01.
std::string word(uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// The count has 16 bits, so it is true only for data of up to 65535 bytes.
std::string counted(const std::string& data) {
  return word(static_cast<uint16_t>(data.size())) + data;
}
std::string byte(uint8_t b) { return std::string(1, static_cast<char>(b)); }
// The counted block at `at` (its text), moving `at` past it.
std::string block(const std::string& p, size_t& at) {
  // A missing count reads as 0, and the text is cut at the payload's end when the count claims
  // more than is there.
  const uint16_t n = u16(p, at);
  const size_t from = std::min(p.size(), at + 2);
  std::string out = p.substr(from, std::min<size_t>(n, p.size() - from));
  // Moves by the claimed count even if the text was cut. `at` may then lie past the end, where
  // later calls of u16 and block give 0 and empty text.
  at = from + n;
  return out;
}

// Code 5 gives 19200; code 0 and codes from 8 on give 0, which stands for no rate.
int rateOfCode(uint16_t code) {
  static const int rates[] = {0, 1200, 2400, 4800, 9600, 19200, 38400, 57600};
  return code < 8 ? rates[code] : 0;
}

}  // namespace

// The command is recorded before anything else, so the log also has those that get no answer. A
// scripted answer is used once and replaces the handler altogether, including the state the
// handler would have changed.
void PenWarePadSim::onPacket(uint16_t code, const std::string& payload) {
  commands_.push_back({code, payload, false});
  if (auto it = scripted_.find(code); it != scripted_.end() && !it->second.empty()) {
    answer(code, it->second.front().bytes, it->second.front().delayMs);
    it->second.erase(it->second.begin());
    return;
  }
  // The high byte of the code picks the handler: 0x2412 gives 0x24 and goes to handleStorage. A
  // new code in an unlisted group ends up in handleOther.
  switch (code >> 8) {
    case 0x10:
    case 0x12:
    case 0x15: handleSystem(code, payload); break;
    case 0x14:
    case 0x20:
    case 0x24:
    case 0x26:
    case 0x27:
    case 0x28: handleStorage(code, payload); break;
    case 0x60:
    case 0x62:
    case 0xE0:
    case 0xE1: handleCustomer(code, payload); break;
    default: handleOther(code, payload); break;
  }
}

void PenWarePadSim::handleSystem(uint16_t code, const std::string& p) {
  switch (code) {
    case 0x1000:
    case 0x1040:
    case 0x1050:
    case 0x1200:
    case 0x1280:
    case 0x1034: answer(code, byte(1)); break;
    case 0x1020: answer(code, word(0x1234)); break;
    case 0x1021: answer(code, counted("CommandSet 2.10")); break;
    case 0x1022:
    case 0x102A:
    case 0x1051: answer(code, word(0x0102)); break;
    case 0x1028: answer(code, word(options_.model == 1500 ? 1500 : options_.modelNumber)); break;
    case 0x1029: answer(code, counted(options_.name)); break;
    // Only notes the new rate; baud_ stays as it is until 0x1221 confirms. Code 5 asks for 19200:
    // if options_.bauds has it, it becomes pending and the answer is 1, otherwise nothing is
    // pending and the answer is 0.
    case 0x1220: {
      const int rate = rateOfCode(u16(p, 0));
      const bool ok =
          std::find(options_.bauds.begin(), options_.bauds.end(), rate) != options_.bauds.end();
      pendingBaud_ = ok ? rate : 0;
      answer(code, byte(ok ? 1 : 0));
      break;
    }
    case 0x1221:
      // The confirmation has to repeat the rate that is pending. From here on lineMatches compares
      // the host's port with the new rate. No answer is sent, and the pending rate is dropped
      // either way, so another change starts again with 0x1220.
      if (rateOfCode(u16(p, 0)) == pendingBaud_ && pendingBaud_ != 0) baud_ = pendingBaud_;
      pendingBaud_ = 0;
      break;
    case 0x1240: {
      size_t at = 0;
      answer(code, counted(block(p, at)));
      break;
    }
    case 0x1251:
    case 0x1254:
    case 0x1255: {
      // A check packet: the XOR of the header and the payload must come out as 0.
      uint8_t x = static_cast<uint8_t>(code) ^ static_cast<uint8_t>(code >> 8) ^
                  static_cast<uint8_t>(p.size()) ^ static_cast<uint8_t>(p.size() >> 8);
      // With code 0x1254 and two payload bytes the header gives 54 ^ 12 ^ 02 ^ 00 = 44 (hex), so
      // the payload bytes must XOR to 0x44. A packet that fails gets no answer at all.
      for (char c : p) x ^= static_cast<uint8_t>(c);
      if (x == 0) answer(code, word(code));
      break;
    }
    case 0x1252: answer(code, std::string("\x01\x02\x52\x12", 4)); break;
    case 0x1253: answer(code, word(code)); break;
    case 0x1522:
      // Only on a model 1500 does this change what handshake() expects of the host's port; an
      // empty payload or a first byte of 0 switches it off. It takes effect for the next bytes
      // read.
      if (options_.model == 1500) legacyHandshake_ = !p.empty() && p[0] != 0;
      answer(code, byte(1));
      break;
    case 0x1528:
    case 0x1530:
    case 0x1531:
    case 0x1532:
    case 0x1534: answer(code, byte(1)); break;
    default: break;
  }
}

void PenWarePadSim::handleStorage(uint16_t code, const std::string& p) {
  size_t at = 0;
  switch (code) {
    case 0x2000:
    case 0x2040:
    case 0x1400:
    case 0x1410:
    case 0x1412:
    case 0x1430:
    case 0x1490:
    case 0x2810: answer(code, byte(1)); break;
    // Each stored image takes 1000 off the figure: three images give 27000.
    case 0x2020: answer(code, word(static_cast<uint16_t>(30000 - 1000 * images_.size()))); break;
    case 0x2021: answer(code, word(0x0201)); break;
    case 0x2031: images_.erase(u16(p, 0)); break;
    case 0x2032: answer(code, byte(images_.count(u16(p, 0)) ? 1 : 0)); break;
    // Bytes 0 and 1 are the image's key, bytes 2 to 5 are kept as they are, and the counted block
    // starts at 6. The stored value is those four bytes plus the block's text without its count; a
    // known key is overwritten.
    case 0x2050: {
      at = 6;
      images_[u16(p, 0)] = p.substr(2, 4) + block(p, at);
      answer(code, byte(1));
      break;
    }
    // One name is removed from all three stores, and no answer is sent.
    case 0x2061: {
      const std::string name = block(p, at);
      named_.erase(name);
      textVars_.erase(name);
      numberVars_.erase(name);
      break;
    }
    case 0x2070: {
      const std::string name = block(p, at);
      // Skips a two-byte field between the name and the data.
      at += 2;
      named_[name] = block(p, at);
      answer(code, byte(1));
      break;
    }
    // An unknown name answers with a count of 0. Here and in the variable reads below, operator[]
    // also enters the name with an empty or zero value.
    case 0x2078: answer(code, counted(named_[block(p, at)])); break;
    case 0x2412: {
      const std::string name = block(p, at);
      numberVars_[name] = u16(p, at);
      answer(code, byte(1));
      break;
    }
    case 0x2414: answer(code, word(numberVars_[block(p, at)])); break;
    case 0x2812: {
      const std::string name = block(p, at);
      textVars_[name] = block(p, at);
      answer(code, byte(1));
      break;
    }
    case 0x2814:
    case 0x2614:
    case 0x1414: answer(code, counted(textVars_[block(p, at)])); break;
    case 0x26A2: answer(code, byte(1)); break;
    case 0x26A4: {
      // Runs a stored item: its answer goes into the text variable named second, made from
      // the number variable named third.
      const std::string item = block(p, at), text = block(p, at), number = block(p, at);
      // With item "SUM" and a number variable holding 5 the text becomes "SUM=5"; an unknown
      // number variable counts as 0.
      textVars_[text] = item + "=" + std::to_string(numberVars_[number]);
      answer(code, byte(1));
      break;
    }
    case 0x26A6:
    case 0x2780: answer(code, counted("ITEM")); break;
    default: break;
  }
}

// Answers that stand for the customer's action are queued with the prompt flag and a delay set by
// the test, which lets 0x6001 find and end them while they wait.
void PenWarePadSim::handleCustomer(uint16_t code, const std::string& p) {
  size_t at = 0;
  switch (code) {
    case 0x6000:
    case 0x6200:
    case 0xE020:
    case 0xE028:
    case 0xE100: answer(code, byte(1)); break;
    case 0xE029: answer(code, word(0)); break;
    case 0xE129: answer(code, word(1)); break;
    case 0xE128: answer(code, counted("")); break;
    case 0x6001:
      // The pad leaves its prompt: a prompt still waiting answers at once, empty.
      for (auto& pending : outbox_)
        if (pending.prompt != 0) {
          // Due now, so sendDue sends it in the same pass of run(). The two zero bytes are a
          // counted text of length 0, and clearing `prompt` keeps a second 0x6001 from touching
          // it.
          pending.due = Clock::now();
          pending.bytes = word(0);
          pending.prompt = 0;
        }
      break;
    case 0x6040: answer(code, word(number_)); break;
    case 0x6050:
    case 0x6051:
    case 0x6080: {
      // The first block is read only to move `at` to the limit behind it.
      block(p, at);
      const uint16_t max = u16(p, at);
      // With a limit of 4 the entry "123456" goes out as 04 00 "1234". No entry set, or a limit
      // missing from the payload, gives an empty text.
      answer(code, counted(entry_ ? entry_->substr(0, max) : std::string()), entryDelayMs_, true);
      break;
    }
    case 0x6070: answer(code, counted(penPackets(signature_)), signatureDelayMs_, true); break;
    case 0x6061:
    case 0x6065:
      // Without a reply text nothing is queued, so the host hears nothing and 0x6001 has no
      // waiting prompt to end.
      if (!pinReply_.empty()) answer(code, counted(pinReply_), pinDelayMs_, true);
      break;
    case 0x6060: answer(code, counted(pinData_.substr(0, 18)), pinDelayMs_, true); break;
    case 0x6064: answer(code, counted(pinData_.substr(0, 8)), pinDelayMs_, true); break;
    case 0xE000: {
      const bool waiting = !(tracks_[0] + tracks_[1] + tracks_[2]).empty();
      answer(code, byte(waiting ? 1 : 0));
      break;
    }
    case 0xE001:
      for (auto& t : tracks_) t.clear();
      break;
    case 0xE040: {
      const uint8_t t = p.empty() ? 0 : static_cast<uint8_t>(p[0]);
      // The card set by swipeCardAtTrackQuery arrives at this moment, before the check below, so
      // the very query that triggers it already finds the track. It works once; 0 means that no
      // card is waiting.
      if (swipeAtQuery_ != 0 && swipeAtQuery_ == t) {
        swipeAtQuery_ = 0;
        for (int i = 0; i < 3; ++i) tracks_[i] = std::move(swipeTracks_[i]);
      }
      answer(code, byte(t >= 1 && t <= 3 && !tracks_[t - 1].empty() ? 1 : 0));
      break;
    }
    case 0xE041: {
      const uint8_t t = p.empty() ? 0 : static_cast<uint8_t>(p[0]);
      // The capacity is at bytes 3 and 4; a shorter payload gives 0 and thus an empty track.
      const uint16_t capacity = u16(p, 3);
      const std::string track = t >= 1 && t <= 3 ? tracks_[t - 1] : std::string();
      answer(code, counted(track.substr(0, capacity)));
      break;
    }
    case 0xE060: {
      // The zero byte is added by count, since a string literal would end at it. With no card the
      // answer is 03 00 and three zero counts, eight bytes in all.
      std::string out = std::string(1, '\x03') + std::string(1, '\0');
      for (const auto& t : tracks_) out += counted(t);
      answer(code, out);
      break;
    }
    default: break;
  }
}

void PenWarePadSim::handleOther(uint16_t code, const std::string& p) {
  switch (code) {
    case 0x0000: answer(code, byte(0)); break;
    case 0x3000:
    case 0x3200:
    case 0x3228:
    case 0x3800:
    case 0x8039:
    case 0x8871: answer(code, byte(1)); break;
    case 0x3022: answer(code, word(0x0042)); break;
    case 0x3229: answer(code, std::string("\x01\x02\x03\x04", 4)); break;
    case 0x3831: answer(code, std::string("\x07\x08\x09", 3)); break;
    case 0x3020: answer(code, word(options_.tabletWidth) + word(options_.tabletHeight)); break;
    case 0x3021: answer(code, word(options_.tabletActiveX) + word(options_.tabletActiveY)); break;
    case 0x3220: answer(code, word(options_.displayWidth) + word(options_.displayHeight)); break;
    case 0x3221: answer(code, word(options_.displayActiveX) + word(options_.displayActiveY)); break;
    case 0x3040: penOn_ = false; break;
    // The command itself gets no answer; the host hears only the pen packets, if strokes are
    // queued.
    case 0x3041:
      penOn_ = true;
      sendPen();
      break;
    default: (void)p; break;
  }
}

// Works like onPacket for the one-byte commands and shares scripted_ with it, so a script for 0xC0
// would also serve a packet with code 0x00C0. The `true` in the record tells the two apart.
void PenWarePadSim::onByteCommand(uint8_t cmd, const std::string& data) {
  commands_.push_back({cmd, data, true});
  if (auto it = scripted_.find(cmd); it != scripted_.end() && !it->second.empty()) {
    answer(cmd, it->second.front().bytes, it->second.front().delayMs);
    it->second.erase(it->second.begin());
    return;
  }
  const std::string echo = byte(cmd);
  switch (cmd) {
    case 0xE5:
      if (options_.model == 2000) answer(cmd, echo + "PW2000 v1.00");
      break;
    case 0xEB: {
      const bool waiting = !(tracks_[0] + tracks_[1] + tracks_[2]).empty();
      answer(cmd, byte(waiting ? 0xEB : 0x00));
      break;
    }
    case 0xE6: {
      const uint8_t t = data.empty() ? 0 : static_cast<uint8_t>(data[0]);
      const std::string track = t >= 1 && t <= 3 ? tracks_[t - 1] : std::string();
      // The count covers the whole answer, echo and count included: track "ABC" goes out as E6 06
      // 00 41 42 43.
      answer(cmd, echo + word(static_cast<uint16_t>(track.size() + 3)) + track);
      break;
    }
    case 0xE9: {
      const std::string rec = pinRecord2000_.substr(0, 18);
      answer(cmd, echo + word(static_cast<uint16_t>(rec.size() + 3)) + rec, pinDelayMs_);
      break;
    }
    case 0xC0:
      penOn_ = false;
      answer(cmd, echo);
      break;
    case 0xC1:
      penOn_ = true;
      // The echo is queued before the pen data, so it goes out first even when the strokes have no
      // delay.
      answer(cmd, echo);
      sendPen();
      break;
    default:
      // Every other byte command of the pad is echoed once it has its data.
      if (options_.model == 2000 || cmd < 0xE0) answer(cmd, echo);
      break;
  }
}

}  // namespace sim
