/*
 * Builds the request frames for the broker and reads status and time out of its replies. A caller
 * cuts the path with DrbServerPath, frames it with DrbRequest and sends it through the transport
 * held here. Multi-byte fields go through Pack and Unpack, whose positions count from 1, while the
 * string calls count from 0.
 */
#include "recordengine/drb_frames.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/text.h"
#include "recordengine/business_basic.h"
#include "recordengine/engine_error.h"

namespace recordengine {

namespace {
// A plain pointer that owns nothing: whoever sets a transport must clear it before destroying it.
DrbTransport*& transport() {
  static DrbTransport* t = nullptr;
  return t;
}
}  // namespace

void SetDrbTransport(DrbTransport* t) { transport() = t; }
DrbTransport* CurrentDrbTransport() { return transport(); }

std::string DrbServerPath(std::string_view path, DrbOp op) {
  std::string p = platform::trim(path);
  size_t at = std::string::npos;
  if (op == DrbOp::Read) {
    // Starting at index 2 passes over a match on the server name itself, as in "\\KELSRV\KELLINK".
    at = p.size() > 2 ? p.find("\\KEL", 2) : std::string::npos;
    if (at == std::string::npos) at = p.find("\\DB");
  } else {
    at = p.find("\\KEL");
  }
  if (at == std::string::npos) raiseRuntime(5, "DRB");
  return p.substr(at);
}

std::string DrbRequest(DrbOp op, std::string_view serverPath, int32_t position,
                       std::string_view data, int32_t count) {
  std::string frame(kDrbHeaderSize, '\0');
  Pack("C", frame, static_cast<int32_t>(op), 1);
  if (op != DrbOp::Time) {
    // Replaces as many bytes as it inserts, so the header stays 48 bytes and a short path keeps
    // its zero padding.
    frame.replace(2, std::min<size_t>(serverPath.size(), 40), serverPath.substr(0, 40));
  }
  if (op == DrbOp::Read || op == DrbOp::Write) {
    Pack("L", frame, position, 43);
    Pack("C", frame, count, 47);
  }
  if (op == DrbOp::Write) frame.append(data);
  return frame;
}

std::optional<int32_t> DrbStatus(std::string_view reply, size_t expectedLength) {
  if (reply.size() != expectedLength || reply.size() < 2) return std::nullopt;
  return Unpack("J", reply, 1);
}

// Skips the two status bytes and stops at the first NUL. Split drops empty items, so doubled
// blanks do not shift the pieces: weekday, month, day, time, year.
EngineDate DrbTime(std::string_view reply) {
  const EngineDate zero{0, 0};
  if (reply.size() < 3) return zero;
  std::string_view text = reply.substr(2);
  text = text.substr(0, text.find('\0'));
  auto pieces = Split(Trun(text, 1), " ");
  if (pieces.size() < 5) return zero;
  static constexpr std::array<const char*, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::string month = platform::toUpper(pieces[1].substr(0, 3));
  int m = 0;
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (month == kMonths[i]) m = static_cast<int>(i) + 1;
  int hh = 0, mm = 0, ss = 0;
  char extra = 0;
  // The extra %c makes the count 4 when anything follows the seconds, so only a bare time yields
  // 3.
  const int fields = std::sscanf(pieces[3].c_str(), "%2d:%2d:%2d%c", &hh, &mm, &ss, &extra);
  if (!platform::IsNumeric(pieces[2]) || !platform::IsNumeric(pieces[4]) || m == 0 || fields != 3)
    return zero;
  const double day = platform::CDbl(pieces[2]), year = platform::CDbl(pieces[4]);
  // The range is checked before the casts below, since converting a value such as 1e300 to int is
  // undefined.
  if (!(day >= 1 && day <= 31) || !(year >= 0 && year <= 9999)) return zero;
  if (day != static_cast<int>(day) || year != static_cast<int>(year)) return zero;
  const int y = ExpandTwoDigitYear(static_cast<int>(year));
  if (!EngineDate::isValid(y, m, static_cast<int>(day)) || hh > 23 || mm > 59 || ss > 59 ||
      hh < 0 || mm < 0 || ss < 0)
    return zero;
  return EngineDate::fromYmd(y, m, static_cast<int>(day), hh, mm, ss);
}

}  // namespace recordengine
