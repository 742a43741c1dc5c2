/*
 * Checks the broker frames byte by byte, then drives the engine's file and clock routines through
 * a scripted broker. The fixture opens a real local file first and only then turns the remote
 * switch on, so a test can tell remote transfers from local ones. Replies are consumed in order,
 * and an exhausted script stands for a broker that does not answer.
 */
#include "recordengine/drb_frames.h"

#include <deque>

#include "recordengine/test_support.h"

namespace recordengine {
namespace {

using testsupport::EngineTest;
using testsupport::Record;

// A broker that records each request and answers from a script.
class ScriptedBroker : public DrbTransport {
 public:
  // Keeps the request and the wanted length for later checks, then hands out the next reply
  // whatever its size; an empty string plays the failed exchange.
  std::string exchange(std::string_view request, size_t replyLength) override {
    requests.emplace_back(request);
    lengths.push_back(replyLength);
    if (replies.empty()) return {};
    std::string r = replies.front();
    replies.pop_front();
    return r;
  }
  std::deque<std::string> replies;
  std::vector<std::string> requests;
  std::vector<size_t> lengths;
};

// A full-size status reply with text after the status. `rest` must fit in 27 bytes, or the replace
// would lengthen the reply beyond the expected size.
std::string statusReply(int status, std::string_view rest = {}) {
  std::string r(kDrbStatusReplySize, '\0');
  Pack("J", r, status, 1);
  r.replace(2, rest.size(), rest);
  return r;
}

TEST(DrbFrames, ServerPathsAndRequests) {
  EXPECT_EQ(DrbServerPath("  \\\\SRV\\KELLINK\\RES\\PARTS.DB ", DrbOp::Write),
            "\\KELLINK\\RES\\PARTS.DB");
  EXPECT_EQ(DrbServerPath("\\\\SRV\\DATA\\DB\\PARTS.DB", DrbOp::Read), "\\DB\\PARTS.DB");
  // Only a read falls back to "\DB", so the same path fails for a close.
  EXPECT_ENGINE_ERROR(DrbServerPath("\\\\SRV\\DATA\\DB\\PARTS.DB", DrbOp::Close), 5);
  EXPECT_ENGINE_ERROR(DrbServerPath("C:\\X", DrbOp::Read), 5);

  std::string read = DrbRequest(DrbOp::Read, "\\KELLINK\\A.DB", 1000, {}, 512);
  ASSERT_EQ(read.size(), kDrbHeaderSize);
  EXPECT_EQ(Unpack("C", read, 1), 1);
  EXPECT_EQ(read.substr(2, 13), "\\KELLINK\\A.DB");
  EXPECT_EQ(read.substr(15, 27), std::string(27, '\0'));
  EXPECT_EQ(Unpack("L", read, 43), 1000);
  EXPECT_EQ(Unpack("C", read, 47), 512);
  std::string write = DrbRequest(DrbOp::Write, std::string(50, 'P'), 7, "xyz", 3);
  EXPECT_EQ(write.size(), kDrbHeaderSize + 3);
  EXPECT_EQ(write.substr(2, 40), std::string(40, 'P'));
  EXPECT_EQ(write.substr(48), "xyz");
  // A time request carries the op alone; path, position and count stay zero even when given.
  std::string time = DrbRequest(DrbOp::Time, "ignored", 5, {}, 5);
  EXPECT_EQ(time, Record({0, 4}) + std::string(46, '\0'));
}

TEST(DrbFrames, TimeReplies) {
  // The 27 bytes kept are the 24 of the date, a newline, a NUL and the "j" of "junk", so both the
  // control character and the text after the NUL must be ignored.
  EXPECT_EQ(
      DrbTime(statusReply(0, std::string("Wed Jan 02 02:03:55 1980\n\0junk", 31).substr(0, 27))),
      EngineDate::fromYmd(1980, 1, 2, 2, 3, 55));
  EXPECT_EQ(DrbTime(statusReply(0, "Thu  Dec 17 23:59:59 2026")),
            EngineDate::fromYmd(2026, 12, 17, 23, 59, 59));
  // An empty text, an unknown month, a day the month lacks, an hour past 23 and a day too large
  // for int.
  for (const char* bad : {"", "Wed Foo 02 02:03:55 1980", "Wed Feb 30 02:03:55 1980",
                          "Wed Jan 02 25:03:55 1980", "Wed Jan 1e300 02:03:55 1980"})
    EXPECT_EQ(DrbTime(statusReply(0, bad)), (EngineDate{0, 0})) << bad;
  EXPECT_FALSE(DrbStatus("abc", kDrbStatusReplySize));
  EXPECT_EQ(DrbStatus(statusReply(-3), kDrbStatusReplySize), -3);
}

class RemotePath : public EngineTest {
 protected:
  // OpenFile runs before the switch is set, so the open itself needs no scripted reply.
  void SetUp() override {
    EngineTest::SetUp();
    fixtures::DataSet set;
    set.ttymap = {"WS01 12"};
    start(set);
    prefix.writeFile("\\\\DATASRV\\KELLINK\\2\\DATA.BIN", std::string(1024, 'L'));
    std::string name = "DATA.BIN";
    file = OpenFile(name);
    ASSERT_TRUE(file);
    SetDrbTransport(&broker);
    Module().remoteSwitch = true;
  }
  // The broker is a member of the fixture, so the shared pointer to it must be cleared before the
  // fixture goes.
  void TearDown() override {
    SetDrbTransport(nullptr);
    EngineTest::TearDown();
  }
  ScriptedBroker broker;
  std::shared_ptr<cOpenFile> file;
};

TEST_F(RemotePath, OffSwitchKeepsEveryTransferLocal) {
  Module().remoteSwitch = false;
  int16_t orb = -1;
  EXPECT_EQ(ReadFile(file, 2, 0, orb), "LL");
  EXPECT_EQ(orb, 0);
  EXPECT_TRUE(broker.requests.empty());
}

TEST_F(RemotePath, ReadsWritesClosesAndTellsTheTimeThroughTheBroker) {
  int16_t orb = -1;
  // A read reply is a two-byte status followed by the data, hence the wanted length of 6 for 4
  // bytes below.
  broker.replies = {Record({0, 0}) + "abcd", Record({0, 0}) + "efgh"};
  EXPECT_EQ(ReadFile(file, 4, 100, orb), "abcd");
  // A remote read that succeeds leaves orb untouched, unlike the local one, which sets 0.
  EXPECT_EQ(orb, -1);
  // The position moves on by the bytes read, 100 + 4, and a position of -1 then reads from there.
  EXPECT_EQ(file->Position, 104);
  EXPECT_EQ(ReadFile(file, 4, -1, orb), "efgh");  // continues at the file's position
  EXPECT_EQ(Unpack("L", broker.requests[1], 43), 104);
  EXPECT_EQ(broker.lengths[1], 6u);
  EXPECT_EQ(broker.requests[0].substr(2, 16), "\\KELLINK\\2\\DATA.");

  // The data is complete, but the status of 1 alone makes the read fail.
  broker.replies = {Record({0, 1}) + "ab"};
  EXPECT_ENGINE_ERROR(ReadFile(file, 2, 0, orb), -1, "WSRead",
                      "Error trying to read  2 Characters from Position  0 in File: "
                      "\\\\DATASRV\\KELLINK\\2\\DATA.BIN "
                      "and could not read full record");

  broker.replies = {statusReply(0)};
  WriteFile(file, "wxyz", 10, orb);
  EXPECT_EQ(file->Position, 14);
  EXPECT_EQ(broker.requests.back().substr(48), "wxyz");
  EXPECT_EQ(prefix.readFile("\\\\DATASRV\\KELLINK\\2\\DATA.BIN").substr(10, 4),
            "LLLL");  // nothing local

  broker.replies = {statusReply(5)};
  EXPECT_ENGINE_ERROR(WriteFile(file, "ab", 3, orb), 81, "iWriteFile",
                      "Couldn't Write to File: \\\\DATASRV\\KELLINK\\2\\DATA.BIN@ 3  2bytes");
  // The failed write shows one message before raising 81; the failed read above showed none.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "Error trying to write  2 Characters at Position  3 in File: "
            "\\\\DATASRV\\KELLINK\\2\\DATA.BIN and could "
            "not write the full record");

  broker.replies = {statusReply(0, "Wed Jan 02 02:03:55 1980")};
  EXPECT_EQ(Now(), EngineDate::fromYmd(1980, 1, 2, 2, 3, 55));
  // The script is used up, so the broker gives no answer.
  EXPECT_ENGINE_ERROR(Now(), -1, "WSRead", "Error retreiving Date");

  EXPECT_ENGINE_ERROR(CloseFile(file), 101, "CloseFile",
                      "Attempting DRB close of \\\\DATASRV\\KELLINK\\2\\DATA.BIN");
  // After the failed close the same file can be closed again, and status 0 then closes the local
  // handle too.
  broker.replies = {statusReply(0)};
  CloseFile(file);
  EXPECT_FALSE(file->handle->isOpen());
}

}  // namespace
}  // namespace recordengine
