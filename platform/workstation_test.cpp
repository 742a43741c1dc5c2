/*
 * Checks the computer name, the local address and host lookup against the machine the tests run
 * on, so the expected host name comes from the system and a machine without an address skips its
 * test.
 */
#include "platform/workstation.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/registry.h"
#include "platform/text.h"
#include "testing/temp_prefix.h"

namespace platform {
namespace {

TEST(Workstation, ComputerNameIsTheShortHostNameUnlessTheInstallationSetsOne) {
  testing_support::TempPrefix prefix;
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  std::string expected =
      toUpper(std::string(host).substr(0, std::string(host).find('.'))).substr(0, 15);
  EXPECT_EQ(computerName(), expected);
  EXPECT_LE(computerName().size(), 15u);
  regWriteString(HKEY_LOCAL_MACHINE,
                 "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName", "ComputerName",
                 "COUNTER2");
  EXPECT_EQ(computerName(), "COUNTER2");
}

TEST(Workstation, LocalAddressIsNoLoopback) {
  auto ip = localIPv4Address();
  if (!ip) GTEST_SKIP() << "no interface with an IPv4 address is up";
  in_addr a{};
  ASSERT_EQ(inet_pton(AF_INET, ip->c_str(), &a), 1);
  EXPECT_NE(ip->rfind("127.", 0), 0u);
}

TEST(Workstation, ResolveHostTakesDottedTextFirst) {
  // The octets lie in memory as 1, 2, 3, 4, which a little-endian read turns into 0x04030201.
  EXPECT_EQ(resolveHost("1.2.3.4"), 0x04030201u);
  EXPECT_EQ(resolveHost(""), 0xFFFFFFFFu);
  // The explicit length 9 keeps the NUL and the "x" after it, so a match on the first seven
  // characters alone would fail here.
  EXPECT_EQ(resolveHost(std::string("1.2.3.4\0x", 9)), 0xFFFFFFFFu);
  EXPECT_EQ(resolveHost("localhost") & 0xFF, 127u);
}

}  // namespace
}  // namespace platform
