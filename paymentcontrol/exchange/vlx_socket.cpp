#include "paymentcontrol/exchange/vlx_socket.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <sstream>

#include "paymentcontrol/common/common.h"
#include "platform/process.h"
#include "platform/pumping_wait.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

namespace paymentcontrol {
namespace {

// How long one wait on the socket lasts before the host's events run.
constexpr int kStepMs = 50;

TVlxSocket::ListenerCheck& InstalledListenerCheck() {
  static TVlxSocket::ListenerCheck check;
  return check;
}

}  // namespace

std::string LocalErrorReply(const std::string& message) {
  pugi::xml_document doc;
  auto results = doc.append_child("Results");
  results.append_attribute("ResultStatus") = "false";
  results.append_attribute("ResultMessage") = message.c_str();
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

int SessionNumber() { return platform::currentSessionNumber(); }

void TVlxSocket::InstallListenerCheck(ListenerCheck check) {
  InstalledListenerCheck() = std::move(check);
}

std::string TVlxSocket::fail(ExchangeOutcome outcome, const std::string& message) {
  outcome_ = outcome;
  return LocalErrorReply(message);
}

std::string TVlxSocket::getRequest(const std::string& request, uint32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto remainingMs = [&] {
    // Rounded up, so that a step of 0 means the limit has passed.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, kStepMs));
  };
  // whenSent, once: after the request has gone out, before the host's events, or at the end.
  struct SentNotice {
    std::function<void()>& hook;
    void operator()() {
      if (!hook) return;
      const std::function<void()> call = std::move(hook);
      hook = nullptr;
      try {
        call();
      } catch (...) {
        // What the caller does here never ends the exchange.
      }
    }
    ~SentNotice() { (*this)(); }
  } sentNotice{whenSent};
  auto pumpHostEvents = [this, &sentNotice] {
    sentNotice();
    if (whileWaiting)
      whileWaiting();
    else if (platform::onUiThread())
      QCoreApplication::processEvents();
  };
  outcome_ = ExchangeOutcome::None;
  sent_.clear();
  sent_.reserve(request.size() + 1);
  if (platform::isAscii(request))
    sent_ += request;  // the same bytes in the code page
  else
    sent_ = platform::utf8ToAnsi(request);
  sent_.push_back('\x03');

  Connecting connecting;
  if (ahead_.fd.valid() && aheadHost_ == Host && aheadPort_ == port) connecting = std::move(ahead_);
  dropConnectionAhead();
  if (!connecting.fd.valid()) connecting = startConnect();
  if (!connecting.fd.valid()) return fail(connecting.failure, connecting.message);
  platform::UniqueFd sock = std::move(connecting.fd);

  if (connecting.pending) {
    pollfd p{sock.get(), POLLOUT, 0};
    for (;;) {
      int step = remainingMs();
      int n = ::poll(&p, 1, step);
      if (n < 0 && errno != EINTR)
        return fail(ExchangeOutcome::ConnectFailed,
                    std::string("Cannot connect: ") + std::strerror(errno));
      if (n > 0) break;
      if (step == 0) return fail(ExchangeOutcome::TimedOut, kExchangeTimedOut);
      pumpHostEvents();
    }
    // A socket whose connection failed has its error pending, which the poll shows as POLLERR
    // (a reset one as POLLHUP): only then is there an error to ask for.
    if (p.revents & (POLLERR | POLLHUP)) {
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &err, &len);
      if (err == ECONNREFUSED) return fail(ExchangeOutcome::Refused, kServerNotRunning);
      if (err != 0)
        return fail(
            ExchangeOutcome::ConnectFailed,
            std::string("Cannot connect to the local payment server: ") + std::strerror(err));
    }
  }

  const ListenerCheck& check = listenerCheck ? listenerCheck : InstalledListenerCheck();
  if (check) {
    std::string refusal = check(sock.get());
    if (!refusal.empty()) return fail(ExchangeOutcome::ListenerRejected, refusal);
  }

  // Send the request whole, reading whatever the server already answers; then read until it closes.
  std::size_t written = 0;
  ReplyReader reply(maxReplyBytes);
  char buf[65536];
  // What to try without a poll first: a socket just connected takes the first bytes, and after
  // a read the rest of the reply or the close is usually there already. A try that finds
  // nothing (EAGAIN) leads to the poll as before.
  short tryNow = POLLOUT;
  for (;;) {
    const bool sending = written < sent_.size();
    pollfd p{sock.get(), static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    if (tryNow != 0) {
      p.revents = tryNow;
      tryNow = 0;
    } else {
      int step = remainingMs();
      int n = ::poll(&p, 1, step);
      if (n < 0 && errno != EINTR)
        return fail(sending ? ExchangeOutcome::SendFailed : ExchangeOutcome::ConnectionLost,
                    sending ? kRequestNotSent : kConnectionLost);
      if (n <= 0) {
        if (step == 0) return fail(ExchangeOutcome::TimedOut, kExchangeTimedOut);
        pumpHostEvents();
        continue;
      }
    }
    if (sending && (p.revents & POLLOUT)) {
      ssize_t w = ::send(sock.get(), sent_.data() + written, sent_.size() - written, MSG_NOSIGNAL);
      if (w > 0) {
        written += static_cast<std::size_t>(w);
        if (written == sent_.size()) sentNotice();
      } else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return fail(ExchangeOutcome::SendFailed, kRequestNotSent);
      }
    }
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t r = ::recv(sock.get(), buf, sizeof buf, 0);
      if (r > 0) {
        if (!reply.append(std::string_view(buf, static_cast<std::size_t>(r))))
          return fail(ExchangeOutcome::ReplyTooLarge, kReplyTooLarge);
        if (written == sent_.size()) tryNow = POLLIN;
      } else if (r == 0) {
        if (written < sent_.size()) return fail(ExchangeOutcome::SendFailed, kRequestNotSent);
        break;  // the server closed: the reply is complete
      } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        if (written < sent_.size()) return fail(ExchangeOutcome::SendFailed, kRequestNotSent);
        return fail(ExchangeOutcome::ConnectionLost, kConnectionLost);
      }
    }
  }
  if (reply.empty()) return fail(ExchangeOutcome::ClosedWithoutReply, kClosedWithoutReply);
  // A reply cut short by a normal close ends like a whole one: only its form tells them apart.
  std::string text = reply.text();
  try {
    pugi::xml_document doc;
    LoadXml(doc, text);
    if (!doc.document_element()) throw XmlFormatError("No document element");
  } catch (const XmlFormatError&) {
    return fail(ExchangeOutcome::ReplyNotADocument, kReplyNotADocument);
  }
  outcome_ = ExchangeOutcome::Replied;
  return text;
}

TVlxSocket::Connecting TVlxSocket::startConnect() const {
  auto failed = [](ExchangeOutcome outcome, std::string message) {
    Connecting c;
    c.failure = outcome;
    c.message = std::move(message);
    return c;
  };
  if (port <= 0 || port > 65535) return failed(ExchangeOutcome::BadPort, kBadServerPort);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::inet_pton(AF_INET, Host.c_str(), &addr.sin_addr) != 1)
    return failed(ExchangeOutcome::ConnectFailed,
                  "The address of the local payment server is not valid: " + Host);
  Connecting c;
  c.fd.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!c.fd.valid())
    return failed(ExchangeOutcome::ConnectFailed,
                  std::string("Cannot open a socket: ") + std::strerror(errno));
  if (::connect(c.fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (errno == ECONNREFUSED) return failed(ExchangeOutcome::Refused, kServerNotRunning);
    if (errno != EINPROGRESS)
      return failed(
          ExchangeOutcome::ConnectFailed,
          std::string("Cannot connect to the local payment server: ") + std::strerror(errno));
    c.pending = true;
  }
  return c;
}

void TVlxSocket::connectAhead() {
  dropConnectionAhead();
  ahead_ = startConnect();
  aheadHost_ = Host;
  aheadPort_ = port;
}

void TVlxSocket::dropConnectionAhead() { ahead_ = Connecting{}; }

bool ReplyReader::append(std::string_view bytes) {
  if (bytes.size() > maxBytes_ - std::min(maxBytes_, bytes_.size())) return false;
  bytes_.append(bytes);
  return true;
}

std::string ReplyReader::text() const { return platform::ansiToUtf8(bytes_); }

}  // namespace paymentcontrol
