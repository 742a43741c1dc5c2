// Finding the owner of a loopback listener through /proc.
#include "platform/socket_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

TEST(ProcNetTcp, ReadsListenersAndSkipsWhatDoesNotParse) {
  const char* v4 =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
      "inode\n"
      "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 "
      "4242 1 0\n"
      "   1: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 "
      "17 1 0\n"
      "   2: 0100007F:1F90 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1000        0 "
      "0 1 0\n"
      "   3: 0100007F:1F9 00000000:0000 0A\n"  // too short
      "   4: 0100007X:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000 1 0 5\n"  // not
                                                                                             // hex
      "   5: 0100007F:11F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000 1 0 5\n";  // port
  auto entries = ParseProcNetTcp(v4, false);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].localPort, 8080);
  EXPECT_EQ(entries[0].state, kTcpListen);
  EXPECT_EQ(entries[0].uid, 1000u);
  EXPECT_EQ(entries[0].inode, 4242u);
  in_addr loopback{};
  inet_pton(AF_INET, "127.0.0.1", &loopback);
  EXPECT_EQ(std::memcmp(entries[0].localAddress.data(), &loopback, 4), 0);
  EXPECT_EQ(entries[2].state, 1);

  const char* v6 =
      "  sl  local_address                         remote_address                        st "
      "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 00000000000000000000000000000000:1F90 00000000000000000000000000000000:0000 0A "
      "00000000:00000000 00:00000000 00000000   33        0 99 1 0\n"
      "   1: 0000000000000000FFFF00000100007F:1F90 00000000000000000000000000000000:0000 0A "
      "00000000:00000000 00:00000000 00000000   33        0 98 1 0\n";
  entries = ParseProcNetTcp(v6, true);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].v6);
  EXPECT_EQ(entries[0].inode, 99u);
  in6_addr mapped{};
  inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped);
  EXPECT_EQ(std::memcmp(entries[1].localAddress.data(), &mapped, 16), 0);
}

int Listen(int family, const char* address, uint16_t& port) {
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_storage a{};
  socklen_t len = 0;
  if (family == AF_INET) {
    auto& in = reinterpret_cast<sockaddr_in&>(a);
    in.sin_family = AF_INET;
    inet_pton(AF_INET, address, &in.sin_addr);
    len = sizeof in;
  } else {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(a);
    in6.sin6_family = AF_INET6;
    inet_pton(AF_INET6, address, &in6.sin6_addr);
    len = sizeof in6;
  }
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, 4) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(a).sin_port
                                 : reinterpret_cast<sockaddr_in6&>(a).sin6_port);
  return fd;
}

int Connect(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST(ListenersBehind, FindsThisProcessAsTheOwnerOfItsLoopbackOrWildcardListener) {
  struct Case {
    int family;
    const char* address;
  } cases[] = {{AF_INET, "127.0.0.1"}, {AF_INET, "0.0.0.0"}, {AF_INET6, "::"}};
  for (const Case& c : cases) {
    uint16_t port = 0;
    int listener = Listen(c.family, c.address, port);
    if (listener < 0) {
      ASSERT_EQ(c.family, AF_INET6) << c.address;  // a host without IPv6
      continue;
    }
    int client = Connect(port);
    ASSERT_GE(client, 0) << c.address;
    auto found = ListenersBehind(client);
    ASSERT_EQ(found.size(), 1u) << c.address;
    EXPECT_EQ(found[0].uid, ::geteuid());
    EXPECT_NE(std::find(found[0].pids.begin(), found[0].pids.end(), ::getpid()),
              found[0].pids.end());
    ::close(client);
    ::close(listener);
  }
}

TEST(ProcessProgramPath, IsTheRunningProgramsFile) {
  EXPECT_EQ(ProcessProgramPath(::getpid()),
            std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(ProcessProgramPath(0), "");
}

}  // namespace
}  // namespace platform
