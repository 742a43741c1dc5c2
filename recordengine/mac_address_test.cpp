/*
 * Checks the address lookup at three levels: the choice among adapters built in memory, the
 * reading of a directory tree laid out like the system's own list, and a call through the COM
 * class. The first two work on fixed data, while the last compares with whatever the machine
 * running the tests reports.
 */
#include "recordengine/mac_address.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/com/com.h"
#include "testing/temp_prefix.h"

namespace recordengine {
namespace {

using platform::NetworkAdapter;

NetworkAdapter adapter(int index, int type, std::array<uint8_t, 6> mac, bool physical = true,
                       bool wireless = false) {
  NetworkAdapter a;
  a.name = "if" + std::to_string(index);
  a.index = index;
  a.hardwareType = type;
  a.address = mac;
  a.physical = physical;
  a.wireless = wireless;
  return a;
}

TEST(MacAddress, LastWiredEthernetAdapterWins) {
  const auto one = adapter(2, 1, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
  const auto two = adapter(3, 1, {0xAA, 0xBB, 0x0C, 0x0D, 0x0E, 0x0F});
  const auto radio = adapter(4, 1, {1, 2, 3, 4, 5, 6}, true, true);
  // Ethernet by type but not physical, so it must not replace an earlier match although it stands
  // later in the list.
  const auto bridge = adapter(5, 1, {7, 8, 9, 10, 11, 12}, false);
  const auto loopback = adapter(1, 772, {0, 0, 0, 0, 0, 0}, false);
  EXPECT_EQ(MacAddressOf({one}), "001A2B3C4D5E");
  EXPECT_EQ(MacAddressOf({loopback, one, two}), "AABB0C0D0E0F");
  EXPECT_EQ(MacAddressOf({one, radio, bridge}), "001A2B3C4D5E");
  EXPECT_EQ(MacAddressOf({radio}), "");
  EXPECT_EQ(MacAddressOf({}), "");
}

TEST(MacAddress, AdaptersAreReadFromTheSystemList) {
  testing_support::TempPrefix tmp;
  const auto root = tmp.root() / "net";
  auto make = [&](const std::string& name, int index, int type, const std::string& mac, bool device,
                  bool wireless) {
    auto dir = root / name;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ifindex") << index << "\n";
    std::ofstream(dir / "type") << type << "\n";
    std::ofstream(dir / "address") << mac << "\n";
    if (device) std::filesystem::create_directories(dir / "device");
    if (wireless) std::filesystem::create_directories(dir / "wireless");
  };
  // The adapters are made out of index order. The checks below expect the list sorted by index, so
  // wlp2s0 (2) comes before enp3s0 (3).
  make("lo", 1, 772, "00:00:00:00:00:00", false, false);
  make("enp3s0", 3, 1, "00:1a:2b:3c:4d:5e", true, false);
  make("wlp2s0", 2, 1, "66:77:88:99:aa:bb", true, true);
  // Without a device directory this one counts as not physical. It has the highest index, so it
  // would win if that test were dropped.
  make("docker0", 4, 1, "02:42:ac:11:00:01", false, false);
  auto adapters = platform::networkAdapters(root);
  ASSERT_EQ(adapters.size(), 4u);
  EXPECT_EQ(adapters[0].name, "lo");
  EXPECT_EQ(adapters[1].name, "wlp2s0");
  EXPECT_TRUE(adapters[1].wireless);
  EXPECT_TRUE(adapters[2].physical);
  EXPECT_FALSE(adapters[3].physical);
  EXPECT_EQ(MacAddressOf(adapters), "001A2B3C4D5E");
  EXPECT_TRUE(platform::networkAdapters(tmp.root() / "none").empty());
}

TEST(MacAddress, ClassAnswersByDispatchId) {
  using namespace platform::com;
  auto co = MACAddressCoClass();
  EXPECT_EQ(co.registration.progId, "Quorra.clsMACAddress");
  ComPtr<IDispatch> object;
  ASSERT_EQ(
      co.factory->CreateInstance(nullptr, IDispatch::iid, reinterpret_cast<void**>(object.put())),
      S_OK);
  DISPID id = 0;
  // The lower-case spelling must still find the method, as names are matched without regard to
  // case.
  ASSERT_EQ(object->GetIDsOfNames("getmacaddress", &id), S_OK);
  EXPECT_EQ(id, 0x60030000);
  Variant result;
  ASSERT_EQ(object->Invoke(id, DISPATCH_METHOD, {}, &result, nullptr, nullptr), S_OK);
  std::string text;
  ASSERT_EQ(result.toText(text), S_OK);
  EXPECT_EQ(text, GetMACAddress());
  // A machine with no wired adapter gives the empty text; otherwise six bytes give twelve digits.
  EXPECT_TRUE(text.empty() || text.size() == 12);
  ComPtr<_clsMACAddress> typed;
  EXPECT_EQ(object->QueryInterface(_clsMACAddress::iid, reinterpret_cast<void**>(typed.put())),
            S_OK);
}

}  // namespace
}  // namespace recordengine
