// Finding the owner of a loopback listener through /proc.
#include "platform/socket_owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

// The listener both sources describe in their tests: 127.0.0.1:8080, user 1000, inode 4242.
void ExpectLoopbackListener(const TcpSocketEntry& e) {
  EXPECT_EQ(e.localPort, 8080);
  EXPECT_EQ(e.state, kTcpListen);
  EXPECT_EQ(e.uid, 1000u);
  EXPECT_EQ(e.inode, 4242u);
  in_addr loopback{};
  inet_pton(AF_INET, "127.0.0.1", &loopback);
  // IPv4 fills only the first four bytes, and inet_pton writes network order, the order the entry
  // keeps.
  EXPECT_EQ(std::memcmp(e.localAddress.data(), &loopback, 4), 0);
}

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
  // Rows 0 to 2 remain. The parser does not filter by state, so the connected row 2 (state 01) is
  // returned too; picking out listeners is left to its caller.
  ASSERT_EQ(entries.size(), 3u);
  ExpectLoopbackListener(entries[0]);
  EXPECT_EQ(entries[2].state, 1);

  const char* v6 =
      "  sl  local_address                         remote_address                        st "
      "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 00000000000000000000000000000000:1F90 00000000000000000000000000000000:0000 0A "
      "00000000:00000000 00:00000000 00000000   33        0 99 1 0\n"
      "   1: 0000000000000000FFFF00000100007F:1F90 00000000000000000000000000000000:0000 0A "
      "00000000:00000000 00:00000000 00000000   33        0 98 1 0\n";
  // Each of the four words is swapped by itself: in row 1 the third, FFFF0000, becomes 00 00 FF FF
  // and the fourth 7F 00 00 01, which together give the mapped form of 127.0.0.1.
  entries = ParseProcNetTcp(v6, true);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].v6);
  EXPECT_EQ(entries[0].inode, 99u);
  in6_addr mapped{};
  inet_pton(AF_INET6, "::ffff:127.0.0.1", &mapped);
  EXPECT_EQ(std::memcmp(entries[1].localAddress.data(), &mapped, 16), 0);
}

// One inet_diag message as the kernel writes it.
std::string DiagMessage(uint8_t family, uint8_t state, uint16_t port, const char* address,
                        uint32_t uid, uint32_t inode) {
  inet_diag_msg m{};
  m.idiag_family = family;
  m.idiag_state = state;
  m.id.idiag_sport = htons(port);
  // For IPv4 this writes four bytes only; the rest of the field stays zero from the
  // initialisation.
  inet_pton(family, address, m.id.idiag_src);
  m.idiag_uid = uid;
  m.idiag_inode = inode;
  nlmsghdr h{};
  // The length counts the header and the payload, but not the padding after them.
  h.nlmsg_len = NLMSG_LENGTH(sizeof m);
  h.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(reinterpret_cast<const char*>(&m), sizeof m);
  // The parser steps by the aligned length, so messages can be joined only if each one fills it;
  // otherwise the next header would be read from the wrong place.
  bytes.resize(NLMSG_ALIGN(h.nlmsg_len), '\0');
  return bytes;
}

// Builds a closing message: a header and a zero int. The parser goes by the type alone, so
// NLMSG_ERROR counts as a failure here although its number is zero.
std::string EndMessage(uint16_t type) {
  nlmsghdr h{};
  h.nlmsg_len = NLMSG_LENGTH(sizeof(int));
  h.nlmsg_type = type;
  std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
  bytes.append(sizeof(int), '\0');
  return bytes;
}

TEST(SockDiag, ReadsTheListenersOfADumpAndItsEnd) {
  const std::string datagram = DiagMessage(AF_INET, kTcpListen, 8080, "127.0.0.1", 1000, 4242) +
                               DiagMessage(AF_INET6, kTcpListen, 8081, "::1", 33, 99);
  bool done = false, failed = false;
  auto entries = ParseSockDiag(datagram, done, failed);
  ASSERT_EQ(entries.size(), 2u);
  // Two entries without a closing message leave the dump open: the caller has to read another
  // datagram.
  EXPECT_FALSE(done);
  EXPECT_FALSE(entries[0].v6);
  ExpectLoopbackListener(entries[0]);
  EXPECT_TRUE(entries[1].v6);
  EXPECT_EQ(entries[1].localPort, 8081);

  // Entries that come before the end marker in the same datagram are still returned.
  entries = ParseSockDiag(
      DiagMessage(AF_INET, kTcpListen, 1, "0.0.0.0", 0, 1) + EndMessage(NLMSG_DONE), done, failed);
  EXPECT_EQ(entries.size(), 1u);
  EXPECT_TRUE(done);
  EXPECT_FALSE(failed);
  // The parser sets this flag but never clears it, so without the reset the check below would pass
  // on the value left by the call above.
  done = false;
  EXPECT_TRUE(ParseSockDiag(EndMessage(NLMSG_ERROR), done, failed).empty());
  EXPECT_TRUE(done && failed);
  // A message cut short, or claiming more than the datagram holds, is not read.
  done = failed = false;
  // Forty bytes hold the whole 16-byte header, but its length field says 88, more than is there,
  // so reading stops before the payload.
  EXPECT_TRUE(ParseSockDiag(datagram.substr(0, 40), done, failed).empty());
  std::string lying = datagram;
  // The length is the header's first field. On a little-endian machine these two bytes make it
  // 0x7f7f, or 32639, far beyond the datagram; the parser then stops altogether, so the intact
  // second message is not read either.
  lying[0] = '\x7f';
  lying[1] = '\x7f';
  EXPECT_TRUE(ParseSockDiag(lying, done, failed).empty());
  EXPECT_FALSE(done);
  // A last message whose length is no multiple of four ends the datagram: the padding that
  // would follow it is not there, and nothing past the end is read.
  nlmsghdr odd{};
  // The length is 17, which aligns to 20: after the 88-byte message before it, the parser's
  // position becomes 108 in a datagram of 105 bytes. It must compare the position with the size
  // before subtracting, or the unsigned difference would wrap round.
  odd.nlmsg_len = sizeof odd + 1;
  // Neither a closing type nor a diagnostics one, so the message is stepped over without an entry.
  odd.nlmsg_type = 0x30;
  const std::string tail = std::string(reinterpret_cast<const char*>(&odd), sizeof odd) + "x";
  EXPECT_EQ(ParseSockDiag(DiagMessage(AF_INET, kTcpListen, 2, "0.0.0.0", 0, 2) + tail, done, failed)
                .size(),
            1u);
  EXPECT_FALSE(done);
}

// Opens a listener on a port the kernel picks, as the address is bound with port zero, and reports
// that port through `port`. Returns a descriptor the caller must close, or -1 with `port`
// unchanged.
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
  // Only now is the chosen port known; `a` is overwritten with the bound address.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(a).sin_port
                                 : reinterpret_cast<sockaddr_in6&>(a).sin6_port);
  return fd;
}

// Connects over IPv4 whatever the listener's family, so a listener on "::" is reached only if it
// takes IPv4 connections too. The caller closes the descriptor.
int Connect(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
  // The kernel completes the connection into the listener's backlog, so this returns without
  // anyone calling accept.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Runs the whole search from a connected client back to this process, once for each kind of
// address that can match an IPv4 peer: the exact one, the IPv4 wildcard and the IPv6 wildcard.
TEST(ListenersBehind, FindsThisProcessAsTheOwnerOfItsLoopbackOrWildcardListener) {
  struct Case {
    int family;
    const char* address;
  } cases[] = {{AF_INET, "127.0.0.1"}, {AF_INET, "0.0.0.0"}, {AF_INET6, "::"}};
  for (const Case& c : cases) {
    uint16_t port = 0;
    int listener = Listen(c.family, c.address, port);
    if (listener < 0) {
      // Only the IPv6 case may be skipped; a failed IPv4 listener fails the test.
      ASSERT_EQ(c.family, AF_INET6) << c.address;  // a host without IPv6
      continue;
    }
    int client = Connect(port);
    ASSERT_GE(client, 0) << c.address;
    auto found = ListenersBehind(client);
    ASSERT_EQ(found.size(), 1u) << c.address;
    EXPECT_EQ(found[0].uid, ::geteuid());
    // Searched for rather than compared with the whole list, since another process may hold the
    // same socket, such as a forked child.
    EXPECT_NE(std::find(found[0].pids.begin(), found[0].pids.end(), ::getpid()),
              found[0].pids.end());
    // The kernel's own lookup reaches the same socket.
    const std::optional<ListeningSocket> reached = ListenerReachedBy(client);
    ASSERT_TRUE(reached) << c.address;
    EXPECT_EQ(reached->inode, found[0].inode) << c.address;
    ::close(client);
    ::close(listener);
  }
}

TEST(ListenersBehind, TheSocketsAloneAndWhetherOneProcessHoldsThem) {
  uint16_t port = 0;
  const int listener = Listen(AF_INET, "127.0.0.1", port);
  ASSERT_GE(listener, 0);
  const int client = Connect(port);
  ASSERT_GE(client, 0);
  const auto sockets = ListeningSocketsBehind(client);
  ASSERT_EQ(sockets.size(), 1u);
  EXPECT_TRUE(sockets[0].pids.empty());
  // Both calls find the same socket; they differ only in the walk through /proc that fills in the
  // processes.
  EXPECT_EQ(sockets[0].inode, ListenersBehind(client).at(0).inode);
  EXPECT_TRUE(ProcessHoldsSocket(::getpid(), sockets[0].inode));
  const std::optional<ListeningSocket> reached = ListenerReachedBy(client);
  ASSERT_TRUE(reached);
  EXPECT_EQ(reached->inode, sockets[0].inode);
  EXPECT_EQ(reached->uid, ::geteuid());
  EXPECT_FALSE(ProcessHoldsSocket(::getpid(), sockets[0].inode + 1000000));
  // False either way: if process 1's descriptors cannot be listed, the error code leaves nothing
  // to walk through, and if they can, this socket is not among them.
  EXPECT_FALSE(ProcessHoldsSocket(1, sockets[0].inode));
  ::close(client);
  ::close(listener);
}

TEST(ProcessProgramPath, IsTheRunningProgramsFile) {
  EXPECT_EQ(ProcessProgramPath(::getpid()),
            std::filesystem::read_symlink("/proc/self/exe").string());
  // There is no /proc/0, so reading the link fails and the result is the empty string.
  EXPECT_EQ(ProcessProgramPath(0), "");
}

}  // namespace
}  // namespace platform
