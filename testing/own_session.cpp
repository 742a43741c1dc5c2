#include "testing/own_session.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <stdexcept>

#include "platform/process.h"

namespace testing_support {
namespace {

constexpr int kFirstSession = 100;
constexpr int kLastSession = 9999;

// The abstract socket name that marks `number` taken by a test of this user.
platform::UniqueFd MarkSessionTaken(int number) {
  platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return {};
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string name =
      "kel-test-session-" + std::to_string(::getuid()) + "-" + std::to_string(number);
  // A leading NUL puts the name in the abstract space: no file, gone with its last holder.
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), length) != 0) return {};
  return fd;
}

// The sessions that running processes of this user have now.
std::set<int> SessionsInUse() {
  std::set<int> used;
  for (const auto& p : platform::processSnapshot())
    if (auto session = platform::processSessionNumber(p.pid)) used.insert(*session);
  return used;
}

}  // namespace

OwnLoginSession::OwnLoginSession() {
  const std::set<int> used = SessionsInUse();
  const int span = kLastSession - kFirstSession + 1;
  // Runs started together begin their search at different numbers.
  const int start = static_cast<int>(::getpid() % span);
  for (int i = 0; i < span; ++i) {
    const int number = kFirstSession + (start + i) % span;
    if (used.count(number)) continue;
    if (platform::UniqueFd mark = MarkSessionTaken(number); mark.valid()) {
      number_ = number;
      mark_ = std::move(mark);
      return;
    }
  }
  throw std::runtime_error("no free login session number for a test");
}

HeldLoopbackPort::HeldLoopbackPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (!fd_.valid()) throw std::runtime_error("no socket for a test port");
  const int one = 1;
  ::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (::bind(fd_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("no free loopback port for a test");
  port_ = ntohs(addr.sin_port);
}

}  // namespace testing_support
