/*
 * Plays a payment server on loopback: each connection carries one request, ended by the byte 0x03,
 * and gets one prepared reply. The acceptor thread starts a worker per connection, which collects
 * the request with RequestReader, records it, picks the reply by the Command attribute and sends
 * it. Replies, requests and the stop flag are shared under mutex_. changed_ announces both new
 * requests and stopping, so each wait on it checks its own condition.
 */
#include "sim/payment/payment_server_sim.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sim {

ServerReply ServerReply::whole(std::string text, uint32_t delayMs) {
  ServerReply r;
  r.parts.push_back(std::move(text));
  r.delayMs = delayMs;
  return r;
}

// The pause falls between parts: "<Res" and "ults/>" with gapMs 50 go out as 4 bytes, a 50 ms
// wait, then 6 bytes. This lets a test see how the client joins a reply that comes in pieces.
ServerReply ServerReply::split(std::vector<std::string> parts, uint32_t gapMs) {
  ServerReply r;
  r.parts = std::move(parts);
  r.gapMs = gapMs;
  return r;
}

ServerReply ServerReply::silent() {
  ServerReply r;
  r.kind = Kind::Silent;
  return r;
}

ServerReply ServerReply::closeWithoutReply() {
  ServerReply r;
  r.kind = Kind::Close;
  return r;
}

std::string approvedReply(const std::string& extraAttributes) {
  return "<Results ResultStatus=\"True\" ResultMessage=\"APPROVED\" "
         "MaskedAccount=\"XXXXXXXXXXXX1111\" "
         "AmountBalance=\"0.00\" UniqueTransID=\"SIM000001\"" +
         (extraAttributes.empty() ? std::string() : " " + extraAttributes) + "/>";
}

std::string declinedReply(const std::string& message) {
  return "<Results ResultStatus=\"False\" ResultMessage=\"" + message + "\"/>";
}

std::string reportReply(const std::string& reportData) {
  return "<Results ResultStatus=\"true\"><ReportsFields ReportData=\"" + reportData +
         "\"/></Results>";
}

std::string closeBatchReply() {
  return "<Results ResultStatus=\"true\" ResultMessage=\"Batch Closed\" CreditCount=\"12\" "
         "CreditSettled=\"1520.75\" CreditSubmitted=\"1520.75\" DebitCount=\"3\" "
         "DebitSettled=\"60.00\" "
         "DebitSubmitted=\"60.00\" GiftCount=\"2\" GiftSettled=\"10.00\" GiftSubmitted=\"10.00\"/>";
}

std::string setupReply(bool ok) {
  return ok ? "<Document ResultStatus=\"true\" ResultMessage=\"Setup saved\"><Params "
              "LWPort=\"1400\"/></Document>"
            : "<Document ResultStatus=\"false\" ResultMessage=\"Setup refused\"/>";
}

std::string devicesReply() {
  return "<Document ResultStatus=\"true\"><Devices><Device Name=\"Pinpad\" "
         "Port=\"COM1\"/></Devices></Document>";
}

RequestReader::RequestReader(std::size_t maxBytes) : maxBytes_(maxBytes) {}

// Returns whether the request is complete. Bytes after the 0x03, and calls after completion, are
// dropped.
bool RequestReader::feed(std::string_view bytes) {
  if (complete_) return true;
  std::size_t etx = bytes.find('\x03');
  if (etx != std::string_view::npos) {
    bytes = bytes.substr(0, etx + 1);
    complete_ = true;
  }
  // Appends only what still fits under the cap; the min keeps the unsigned subtraction from
  // wrapping.
  request_.append(bytes.substr(0, maxBytes_ - std::min(maxBytes_, request_.size())));
  // Takes completion back when the cap cut off the 0x03. With a cap of 4, "abcd" plus 0x03 keeps
  // "abcd" and is not complete, while "abc" plus 0x03 just fits and is.
  if (request_.size() >= maxBytes_ && request_.back() != '\x03') complete_ = false;
  return complete_;
}

PaymentServerSim::PaymentServerSim(uint16_t port) {
  listener_ = OpenLoopbackListener(port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

PaymentServerSim::~PaymentServerSim() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  WakeLoopbackListener(listener_);
  // The acceptor is joined first since it alone changes workers_. The lock is already released,
  // because workers need it to end.
  acceptor_.join();
  for (auto& w : workers_) w.thread.join();
  CloseLoopbackListener(listener_);
}

void PaymentServerSim::scriptReply(const std::string& command, ServerReply reply) {
  std::lock_guard lock(mutex_);
  scripts_[command].push_back(std::move(reply));
}

void PaymentServerSim::setStandingReply(const std::string& command, ServerReply reply) {
  std::lock_guard lock(mutex_);
  standing_[command] = std::move(reply);
}

void PaymentServerSim::setFallbackReply(ServerReply reply) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(reply);
  hasFallback_ = true;
}

std::vector<std::string> PaymentServerSim::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> PaymentServerSim::requestsFrom(std::size_t first) const {
  std::lock_guard lock(mutex_);
  // Also keeps begin() + first from going past the end when the caller has seen everything.
  if (first >= requests_.size()) return {};
  return std::vector<std::string>(requests_.begin() + static_cast<std::ptrdiff_t>(first),
                                  requests_.end());
}

std::size_t PaymentServerSim::connections() const {
  std::lock_guard lock(mutex_);
  return connections_;
}

// The count is a total since the server started, not a number of new requests: if it is already
// reached, this returns true at once. False means the time ran out.
bool PaymentServerSim::waitForRequests(std::size_t count, uint32_t timeoutMs) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return requests_.size() >= count; });
}

// In a request with SubCommand="a" Command="Sale" the first match follows a "b" and is skipped;
// the second follows a blank and gives "Sale". A missing attribute or closing quote gives an empty
// command, which replyFor looks up like any other.
std::string PaymentServerSim::commandOf(const std::string& request) {
  static const std::string key = "Command=\"";
  std::size_t at = 0;
  while ((at = request.find(key, at)) != std::string::npos) {
    // An attribute name starts after a blank, so "SubCommand=" is not taken for it.
    if (at > 0 && (request[at - 1] == ' ' || request[at - 1] == '\t' || request[at - 1] == '\n' ||
                   request[at - 1] == '\r')) {
      std::size_t start = at + key.size();
      std::size_t end = request.find('"', start);
      if (end == std::string::npos) return "";
      return request.substr(start, end - start);
    }
    at += key.size();
  }
  return "";
}

// Scripted replies come first, each used once in the order given, then the standing reply for the
// command, then the fallback. With none of them the client gets a decline naming the command, so a
// forgotten script shows up in the test.
ServerReply PaymentServerSim::replyFor(const std::string& command) {
  std::lock_guard lock(mutex_);
  auto s = scripts_.find(command);
  // A used-up queue stays in the map, so finding the command is not enough.
  if (s != scripts_.end() && !s->second.empty()) {
    ServerReply r = std::move(s->second.front());
    s->second.pop_front();
    return r;
  }
  auto st = standing_.find(command);
  if (st != standing_.end()) return st->second;
  if (hasFallback_) return fallback_;
  return ServerReply::whole(declinedReply("No reply scripted for " + command));
}

bool PaymentServerSim::sleepUnlessStopping(uint32_t ms) {
  std::unique_lock lock(mutex_);
  return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping_; });
}

void PaymentServerSim::acceptLoop() {
  for (;;) {
    const int fd = AcceptOrWake(listener_);
    if (fd < 0) return;
    std::lock_guard lock(mutex_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    ++connections_;
    // A long run (a benchmark's thousands of exchanges) keeps only the workers still serving.
    std::erase_if(workers_, [](Worker& w) {
      if (!w.done->load()) return false;
      // Joining under the lock can't deadlock: done is set as the worker's last step, after its
      // last use of mutex_.
      w.thread.join();
      return true;
    });
    // Shared ownership, because the Worker entries move when the vector grows or is pruned; a
    // reference into it would dangle.
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([this, fd, done] {
                          serve(fd);
                          done->store(true);
                        }),
                        done});
  }
}

void PaymentServerSim::serve(int fd) {
  // Read up to the 0x03, the client's close, or the size cap; poll so that stopping ends it.
  RequestReader reader(kMaxRequestBytes);
  char buf[65536];
  while (!reader.complete() && !reader.full()) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {listener_.wakeFds[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents) break;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    reader.feed(std::string_view(buf, static_cast<std::size_t>(n)));
  }
  const std::string& request = reader.request();
  const bool complete = reader.complete();
  {
    std::lock_guard lock(mutex_);
    // Recorded before any reply is sent, so a client that has its reply can rely on the request
    // being listed. Requests cut short are recorded too, then closed without a reply.
    requests_.push_back(request);
  }
  changed_.notify_all();
  if (!complete) {
    ::close(fd);
    return;
  }
  ServerReply reply = replyFor(commandOf(request));
  // Stopping during the delay turns the reply into a plain close, so the destructor needn't wait
  // it out.
  if (reply.delayMs && !sleepUnlessStopping(reply.delayMs)) reply.kind = ServerReply::Kind::Close;
  if (reply.kind == ServerReply::Kind::Silent) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopping_; });
  } else if (reply.kind == ServerReply::Kind::Reply) {
    for (std::size_t i = 0; i < reply.parts.size(); ++i) {
      if (i > 0 && reply.gapMs && !sleepUnlessStopping(reply.gapMs)) break;
      const std::string& part = reply.parts[i];
      std::size_t sent = 0;
      while (sent < part.size()) {
        ssize_t n = ::send(fd, part.data() + sent, part.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      // A failed send ends the reply; the parts left would meet the same broken connection.
      if (sent < part.size()) break;
    }
  }
  ::close(fd);
}

}  // namespace sim
