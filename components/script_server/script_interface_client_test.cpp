/*
 * Drives a ScriptInterfaceClient against a simulated script server and checks which calls reach
 * it. The server is a library made through COM activation that keeps a tab-separated log; a test
 * reads the log whole with log() or by entry name with calls(). Answers are queued beforehand with
 * script(), so a refusal, an error or a hang can be produced at a chosen method. Some tests keep
 * the client in an inner scope, because its destructor may still close the port and has to finish
 * before the log is judged.
 */
#include "components/script_server/script_interface_client.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/com/activation.h"
#include "platform/errors.h"
#include "sim/hhp/hhp_stand_ins.h"
#include "testing/temp_prefix.h"

namespace scriptiface {
namespace {

class ScriptClient : public ::testing::Test {
 protected:
  // Declared before the server, which is built on its root, and therefore destroyed after it.
  testing_support::TempPrefix prefix_;
  sim::ScriptServerStandIn server_{prefix_.root(), KEL_SIM_SCRIPTIFACE};
};

TEST_F(ScriptClient, TheConnectionTypeChoosesTheServer) {
  {
    ScriptInterfaceClient serial({});
    serial.Connect(0, 3, 38400);
    EXPECT_TRUE(serial.HasServer());
    EXPECT_EQ(serial.Port(), 3);
    ScriptInterfaceClient usb({});
    // Zero alone means serial; -1 takes the USB branch just as 1 does, and the type is kept as
    // given.
    usb.Connect(-1, 1, 38400);
    EXPECT_EQ(usb.ConnectionType(), -1);
  }
  EXPECT_EQ(server_.calls("Create"),
            (std::vector<std::string>{"Create\tserver=serial", "Create\tserver=usb"}));
  // Ports never opened are not closed.
  EXPECT_TRUE(server_.calls("ClosePort").empty());
}

TEST_F(ScriptClient, APortThatDoesNotOpenIsClosedOnceAndStaysClosed) {
  // The answers are used up in order: the first OpenPort is refused, the second accepted.
  server_.script({"OpenPort\t0", "OpenPort\t1"});
  ScriptInterfaceClient client({});
  client.Connect(0, 4, 38400);
  EXPECT_FALSE(client.OpenPort());
  EXPECT_FALSE(client.PortOpen());
  EXPECT_EQ(server_.calls("OpenPort"), std::vector<std::string>{"OpenPort\t4\t38400\t-> 0"});
  // The client sends this ClosePort itself after the refusal; the explicit one further down brings
  // the count to 2.
  EXPECT_EQ(server_.calls("ClosePort").size(), 1u);
  EXPECT_TRUE(client.OpenPort());
  EXPECT_TRUE(client.PortOpen());
  EXPECT_TRUE(client.ClosePort());
  EXPECT_FALSE(client.PortOpen());
  EXPECT_EQ(server_.calls("ClosePort").size(), 2u);
  EXPECT_TRUE(client.ClosePort());  // nothing open: no call
  EXPECT_EQ(server_.calls("ClosePort").size(), 2u);
}

TEST_F(ScriptClient, ArgumentsGoInTheServersOrder) {
  ScriptInterfaceClient client({});
  client.Connect(0, 2, 38400);
  ASSERT_TRUE(client.OpenPort());
  EXPECT_TRUE(client.PutText("Enter PIN", 4, 6));
  EXPECT_TRUE(client.ShowLogoObject());
  EXPECT_TRUE(client.SetNumVar("DIALOGRESULT", 0));
  EXPECT_TRUE(client.SetTextVar("YESNO", " "));
  EXPECT_TRUE(client.GotoLabel("padYesNo"));
  EXPECT_TRUE(client.SetFont(4));
  prefix_.writeFile("C:\\Scripts\\pad.scr", "script");
  // File and name change places on the way to the server, and port 2 and the baud rate come from
  // Connect, not from this call.
  EXPECT_TRUE(client.LoadScript("C:\\Scripts\\pad.scr", "AUTORUN"));
  EXPECT_FALSE(client.LoadMemBitmap(3, 1, "C:\\Slides\\missing.bmp"));
  // Connecting and opening leave three entries and the eight operations add one each, 3 + 8 = 11,
  // so an extra call by the client would show here.
  EXPECT_EQ(server_.log().size(), 11u) << server_.logText();
  const std::vector<std::string> expected{
      "PutText\t4,6\t\"Enter PIN\"\t-> 1",
      "DisplayObject\t100\t1,1\t-> 1",
      "SetNumVar\t\"DIALOGRESULT\"\t0\t-> 1",
      "SetTextVar\t\"YESNO\"\t\" \"\t-> 1",
      "GotoLabel\t\"padYesNo\"\t-> 1",
      "SetFont\t4\t-> 1",
      "LoadScript\t2\t\"AUTORUN\"\t\"C:\\Scripts\\pad.scr\"\t38400\t-> 1",
      "LoadMemBitmap\t3\t1\t\"C:\\Slides\\missing.bmp\"\t-> 0"};
  const auto log = server_.log();
  EXPECT_EQ(std::vector<std::string>(log.end() - 8, log.end()), expected);
}

TEST_F(ScriptClient, VariablesComeBackThroughTheirReferences) {
  // Reaching the label answers 1 and supplies the values that the variables take afterwards.
  server_.script({"padYesNo\t1\tDIALOGRESULT=1\tYESNO=Y"});
  ScriptInterfaceClient client({});
  client.Connect(0, 1, 38400);
  client.SetNumVar("DIALOGRESULT", 0);
  client.GotoLabel("padYesNo");
  // Starts at a value the server never gives, so the 0 below proves that the reference was
  // written.
  int32_t result = -1;
  ASSERT_TRUE(client.GetNumVar("DIALOGRESULT", result));
  EXPECT_EQ(result, 0);
  // The first read still gave the 0 set above and only this one gives the scripted 1, so a host
  // has to go on asking until the value changes.
  ASSERT_TRUE(client.GetNumVar("DIALOGRESULT", result));
  EXPECT_EQ(result, 1);
  std::string answer = "kept";
  EXPECT_FALSE(client.GetTextVar("CREDITDEBIT", answer));
  EXPECT_EQ(answer, "kept");  // only a true result writes the text
  ASSERT_TRUE(client.GetTextVar("YESNO", answer));
  EXPECT_EQ(answer, "Y");
}

TEST_F(ScriptClient, SignaturePointsPassAsTheirOwnBytes) {
  // Three characters: six bytes and the count six; no character goes through a code page.
  EXPECT_EQ(SignaturePointBytes("a\xe2\x82\xac"
                                "b"),
            (std::vector<uint8_t>{0x61, 0x00, 0xac, 0x20, 0x62, 0x00}));
  EXPECT_EQ(SignaturePointBytes("\xf0\x9f\x98\x80").size(), 4u);  // a surrogate pair
  ScriptInterfaceClient client({});
  client.Connect(0, 1, 38400);
  std::filesystem::create_directories(prefix_.root() / "drives/c/Temp");
  // Seven characters become 7 x 2 = 14 bytes; the count passed is that of the bytes, not of the
  // characters.
  EXPECT_TRUE(client.SaveSigAs("1,1 9,9", "C:\\Temp\\Signature.bmp"));
  EXPECT_EQ(server_.calls("SaveSigAs"),
            std::vector<std::string>{"SaveSigAs\t14 bytes\t14\t\"C:\\Temp\\Signature.bmp\"\t-> 1"});
}

TEST_F(ScriptClient, AFailingCallRaisesButConnectAndClosePortKeepTheirErrors) {
  server_.script({"GotoLabel\tfail", "ClosePort\tfail"});
  ScriptInterfaceClient client({});
  client.Connect(0, 1, 38400);
  ASSERT_TRUE(client.OpenPort());
  try {
    client.GotoLabel("padStart");
    FAIL() << "no error";
  } catch (const platform::Error& e) {
    // Source and text are the server's own, carried through the client's thread to the caller.
    EXPECT_EQ(e.source(), "ScriptIface");
    EXPECT_NE(e.description().find("GotoLabel"), std::string::npos) << e.description();
  }
  EXPECT_FALSE(client.ClosePort());
  // Even a failed close counts the port as closed, so the destructor does not repeat the failing
  // call.
  EXPECT_FALSE(client.PortOpen());
  // A number that does not fit two bytes is refused before any call.
  server_.clearLog();
  // 70000 is above 65535, the most that 16 bits can hold, so passing it on would cut it to another
  // object number.
  EXPECT_THROW(client.DisplayObject(70000, 0, 0), platform::Error);
  EXPECT_TRUE(server_.calls("DisplayObject").empty());
}

TEST_F(ScriptClient, WithoutAServerNothingIsCalledAndEverythingReportsFalse) {
  // With its registration gone the server cannot be made; Connect swallows that error and the
  // client stays empty.
  ASSERT_EQ(platform::com::unregisterServerLibrary(KEL_SIM_SCRIPTIFACE), S_OK);
  ScriptInterfaceClient client({});
  client.Connect(0, 1, 38400);
  EXPECT_FALSE(client.HasServer());
  EXPECT_FALSE(client.OpenPort());
  EXPECT_FALSE(client.GotoLabel("padStart"));
  EXPECT_TRUE(client.ClosePort());
}

TEST_F(ScriptClient, WhileTheLibraryUnloadsClosePortCallsNothing) {
  bool closing = false;
  int pumps = 0;
  {
    ScriptInterfaceClient client({[&] { return closing; }, [&] { ++pumps; }});
    client.Connect(0, 1, 38400);
    ASSERT_TRUE(client.OpenPort());
    // Flipped only after the port is open, so it is the hook and not a closed port that keeps
    // ClosePort from calling.
    closing = true;
    EXPECT_TRUE(client.ClosePort());
  }
  EXPECT_TRUE(server_.calls("ClosePort").empty());
  EXPECT_EQ(pumps, 2);  // the destructor's, around its close
}

// For an unload: the object goes on the server's thread, with no call of a method, so the
// server's library has nothing left alive and can be unloaded.
TEST_F(ScriptClient, ReleaseServerLetsTheObjectGoWithoutACall) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process. That handle adds a
  // reference, which dlclose gives back; otherwise the check itself would keep the library loaded.
  const auto loaded = [] {
    void* h = dlopen(KEL_SIM_SCRIPTIFACE, RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
  };
  std::vector<std::pair<int32_t, pid_t>> made;
  int pumps = 0;
  {
    ScriptInterfaceClient client(
        {.closing = [] { return true; },
         .pump = [&] { ++pumps; },
         .serverMade = [&](int32_t type) { made.emplace_back(type, gettid()); }});
    client.Connect(0, 1, 38400);
    // Replaces the serial object by a USB one, which is why the hook reports two objects.
    ASSERT_TRUE(client.StartConnectAndOpen(1, 2, 38400).get());
    client.ReleaseServer();
    EXPECT_FALSE(client.HasServer());
    EXPECT_FALSE(client.PortOpen());
    ASSERT_TRUE(loaded());
    // Releasing the object does not unload its library; this call does, and only if the library
    // says that nothing of it is in use.
    CoFreeUnusedLibraries();
    EXPECT_FALSE(loaded());  // no object of the server's left
  }
  EXPECT_EQ(pumps, 0);  // the destructor had nothing to close
  EXPECT_TRUE(server_.calls("ClosePort").empty());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].first, 0);
  EXPECT_EQ(made[1].first, 1);
  // Made, and so armed, on the server's own thread, as every call.
  EXPECT_EQ(made[0].second, made[1].second);
  EXPECT_NE(made[0].second, gettid());
}

TEST_F(ScriptClient, TheServerIsUsedOnlyOnTheThreadThatMadeIt) {
  ScriptInterfaceClient client({});
  std::future<bool> opened = client.StartConnectAndOpen(1, 5, 38400);
  EXPECT_TRUE(opened.get());
  EXPECT_TRUE(client.PortOpen());
  // A call from a second thread, then one from the test's own: a single "thread" entry shows that
  // both were carried to the same thread.
  std::thread other([&] { client.DisplayObject(3, 0, 0); });
  other.join();
  client.GotoLabel("padStart");
  const auto threads = server_.calls("thread");
  ASSERT_EQ(threads.size(), 1u) << server_.logText();
  EXPECT_NE(threads[0], "thread\t" + std::to_string(gettid()));
}

// A connect the caller gave up on while the server hangs in "OpenPort": nothing queues behind it
// (every operation answers at once without a call) and the client is let go without a call or a
// wait, the stuck call left running.
TEST_F(ScriptClient, AConnectStuckInOpenPortIsNeverWaitedFor) {
  server_.script({"OpenPort\tblock"});
  auto client = std::make_unique<ScriptInterfaceClient>(ScriptInterfaceClient::Hooks{});
  std::future<bool> opened = client->StartConnectAndOpen(0, 2, 38400);
  // Waits until the job is inside the hanging call; before that the log might not yet end with
  // OpenPort. The future `opened` is never read, as get() would not return.
  while (server_.calls("OpenPort").empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(client->Stuck());
  EXPECT_FALSE(client->DisplayObject(100, 1, 1));
  // The object exists, but asking for it would also queue behind the hung job, so the answer is
  // false.
  EXPECT_FALSE(client->HasServer());
  EXPECT_TRUE(client->ClosePort());
  EXPECT_FALSE(client->StartConnectAndOpen(0, 2, 38400).get());
  client->ReleaseServer();
  ScriptInterfaceClient::LetGo(client);
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(server_.log().back(), "OpenPort\t2\t38400\t-> block") << server_.logText();
}

}  // namespace
}  // namespace scriptiface
