#pragma once
// The link to the local payment server: one TCP connection to 127.0.0.1 per exchange. The request
// goes out whole in the ANSI code page followed by one byte 0x03; the reply is every byte the
// server writes before it closes the connection. Every exchange has a time limit and a limit on
// the reply's size, and the host's events keep running while it waits.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/unique_fd.h"

namespace paymentcontrol {

inline constexpr std::size_t kDefaultMaxReplyBytes = 64u << 20;

// Messages of the exchange's own failures, in the Results reply it then gives.
inline constexpr const char* kServerNotRunning =
    "The local payment server is not running. Start it and try again";
inline constexpr const char* kExchangeTimedOut =
    "Timed Out. The outcome of the transaction is unknown: check its status before you retry, "
    "and contact support if the problem continues";
inline constexpr const char* kClosedWithoutReply =
    "The local payment server closed the connection without a reply. The outcome of the "
    "transaction is unknown: check its status before you retry";
inline constexpr const char* kConnectionLost =
    "The connection to the local payment server was lost. The outcome of the transaction is "
    "unknown: check its status before you retry";
inline constexpr const char* kReplyTooLarge =
    "The reply of the local payment server is larger than allowed. The outcome of the "
    "transaction is unknown: check its status before you retry";
inline constexpr const char* kRequestNotSent =
    "The request could not be sent to the local payment server";
inline constexpr const char* kBadServerPort =
    "The port of the local payment server is out of range";

// How the last exchange ended.
enum class ExchangeOutcome {
  None,     // no exchange yet
  Replied,  // the server wrote a reply and closed
  ClosedWithoutReply,
  Refused,           // nobody listens on the port
  ConnectFailed,     // another failure before the connection was made
  ListenerRejected,  // the listener failed the check: nothing was sent
  SendFailed,        // the request did not go out whole
  ConnectionLost,    // an error after the request went out
  TimedOut,
  ReplyTooLarge,
  ReplyNotADocument,  // the server closed after bytes that are not one well-formed document
  BadPort,
};

// The Results reply of a failure inside the control: status false and the message.
std::string LocalErrorReply(const std::string& message);

// The login session's number: XDG_SESSION_ID when it is a small decimal number, 0 otherwise.
int SessionNumber();

// Collects a reply: every byte the server writes before it closes, within a limit.
class ReplyReader {
 public:
  explicit ReplyReader(std::size_t maxBytes) : maxBytes_(maxBytes) {}
  // Appends the bytes of one read; false, appending nothing, when the reply would pass the limit.
  bool append(std::string_view bytes);
  bool empty() const { return bytes_.empty(); }
  // The reply, converted from the ANSI code page to UTF-8.
  std::string text() const;

 private:
  std::size_t maxBytes_;
  std::string bytes_;
};

class TVlxSocket {
 public:
  // Decides, from the connected socket, whether the listener may receive the request; gives the
  // message of the refusal, or "" to go on. Empty: every listener is accepted.
  using ListenerCheck = std::function<std::string(int connectedFd)>;

  std::string Host = "127.0.0.1";
  int port = 0;
  std::size_t maxReplyBytes = kDefaultMaxReplyBytes;
  ListenerCheck listenerCheck;
  // Called at each step of 50 ms that the exchange waits for the connection or the reply. When
  // empty, pending Qt events run on the application's thread instead.
  std::function<void()> whileWaiting;
  // Called once in the next exchange, as soon as the request has gone out whole: what it does
  // overlaps with the server's work on the request. It is called sooner when the host's events
  // are about to run, and at the end of an exchange that sent nothing, so it comes before
  // anything else the exchange leads to. Emptied when called.
  std::function<void()> whenSent;

  // One exchange: connects to Host:port, sends `request` (UTF-8, converted to the ANSI code page)
  // and 0x03, and gives the reply (converted back to UTF-8), or a Results error reply saying what
  // failed (a reply that is not one well-formed document among them). The whole exchange ends
  // within `timeoutMs`. Never raises. While it waits, pending Qt
  // events run when called on the application's thread (so the host's timers and windows do).
  std::string getRequest(const std::string& request, uint32_t timeoutMs);

  // Starts connecting to Host:port now, so that the server takes the connection while the
  // caller gets the exchange ready; the next getRequest to the same address goes on with it
  // (and waits for it within its own limit). Reports nothing: where it fails, that exchange
  // fails or connects anew and says why.
  void connectAhead();
  // Closes a connection started by connectAhead; nothing was sent on it.
  void dropConnectionAhead();

  ExchangeOutcome lastOutcome() const { return outcome_; }
  // The check every socket without a listenerCheck of its own uses (empty until installed; the
  // control library installs CheckLocalServerListener when it loads).
  static void InstallListenerCheck(ListenerCheck check);
  // The request bytes of the last exchange as they were sent (0x03 included).
  const std::string& sentBytes() const { return sent_; }

 private:
  std::string fail(ExchangeOutcome outcome, const std::string& message);
  // A socket connected or connecting to Host:port, or none and why.
  struct Connecting {
    platform::UniqueFd fd;
    bool pending = false;  // the connection is still being made
    ExchangeOutcome failure = ExchangeOutcome::None;
    std::string message;
  };
  Connecting startConnect() const;
  ExchangeOutcome outcome_ = ExchangeOutcome::None;
  Connecting ahead_;
  std::string aheadHost_;
  int aheadPort_ = 0;
  std::string sent_;
};

}  // namespace paymentcontrol
