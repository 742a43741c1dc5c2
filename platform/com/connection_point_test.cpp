/*
 * Exercises connection points from both sides, with a small event source and sinks that write what
 * they hear to a log. The fixture owns the source and the log, and each test advises its own
 * sinks, fires events and checks the log, the return codes or the object lifetimes. The lifetime
 * tests rely on a flag set by the source's destructor.
 */
#include "platform/com/connection_point.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform::com;

constexpr IID kEvents = makeGuid("{9199683A-A550-4979-BEEB-76C277EA5E83}");
constexpr IID kOtherEvents = makeGuid("{F3CF162F-0361-4028-AA70-6B0ADBA8A772}");

// An object that raises events of kEvents.
class Source final : public ComObject<Source, IConnectionPointContainer> {
 public:
  explicit Source(bool* destroyed) : destroyed_(destroyed) {}
  ~Source() override { *destroyed_ = true; }
  HRESULT FindConnectionPoint(const IID& id, IConnectionPoint** out) override {
    return ConnectionPoint::find({&events}, id, out);
  }
  // The source passes itself as owner, so references to this member count on the source.
  ConnectionPoint events{*unknown(), kEvents};

 private:
  bool* destroyed_;
};

struct Heard {
  std::string sink;
  DISPID id;
  std::vector<Variant> args;
};

// The log is captured by reference and must outlive any firing to the sink; the name is copied.
// Passing another `iid` makes a sink that kEvents refuses.
ComPtr<EventSink> recorder(std::vector<Heard>& log, std::string name, const IID& iid = kEvents) {
  return makeObject<EventSink>(iid, [&log, name](DISPID id, std::span<Variant> args) {
    std::vector<Variant> copy;
    // Stores the value behind a by-reference argument, so later changes to the caller's variable
    // do not alter the log.
    for (const auto& a : args) copy.push_back(a.deref());
    log.push_back({name, id, copy});
  });
}

class ConnectionPoints : public ::testing::Test {
 protected:
  // Declared before `source`: members are destroyed in reverse order, and the source's destructor
  // writes to this flag.
  bool destroyed = false;
  ComPtr<Source> source = makeObject<Source>(&destroyed);
  std::vector<Heard> log;
};

TEST_F(ConnectionPoints, FireReachesEveryAdvisedSinkUntilItUnadvises) {
  auto a = recorder(log, "a"), b = recorder(log, "b");
  DWORD ca = 0, cb = 0;
  ASSERT_EQ(advise(source.get(), kEvents, a.get(), &ca), S_OK);
  ASSERT_EQ(advise(source.get(), kEvents, b.get(), &cb), S_OK);
  EXPECT_NE(ca, 0u);
  EXPECT_NE(ca, cb);
  source->events.fire(1, {Variant(0), Variant("done")});
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].sink, "a");
  EXPECT_EQ(log[1].sink, "b");
  EXPECT_EQ(log[1].id, 1);
  EXPECT_EQ(log[1].args, (std::vector<Variant>{Variant(0), Variant("done")}));

  EXPECT_EQ(unadvise(source.get(), kEvents, ca), S_OK);
  log.clear();
  source->events.fire(2);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].sink, "b");
  EXPECT_EQ(log[0].id, 2);

  EXPECT_EQ(unadvise(source.get(), kEvents, ca), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(unadvise(source.get(), kEvents, 12345), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(unadvise(source.get(), kEvents, cb), S_OK);
  log.clear();
  source->events.fire(3);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(source->events.sinkCount(), 0u);
}

TEST_F(ConnectionPoints, RefusesSinksAndInterfacesThatDoNotMatch) {
  auto wrong = recorder(log, "wrong", kOtherEvents);
  // Starts at 7 so that the 0 checked below proves that the failed Advise cleared it.
  DWORD cookie = 7;
  EXPECT_EQ(advise(source.get(), kEvents, wrong.get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  // Fails while looking up the connection point, so the sink is never asked.
  EXPECT_EQ(advise(source.get(), kOtherEvents, wrong.get(), &cookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(advise(source.get(), kEvents, nullptr, &cookie), E_POINTER);
  // An object without events.
  ComPtr<EventSink> plain = recorder(log, "plain");
  EXPECT_EQ(advise(plain.get(), kEvents, wrong.get(), &cookie), E_NOINTERFACE);

  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(source->FindConnectionPoint(kEvents, point.put()), S_OK);
  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, kEvents);
}

TEST_F(ConnectionPoints, SinksMayUnadviseWhileAnEventIsDelivered) {
  // The handler below captures these by reference, since advise fills them in only after the sink
  // is made.
  DWORD ca = 0, cb = 0, cc = 0;
  // a drops itself and c; b still hears this event, c does not.
  auto a = makeObject<EventSink>(kEvents, [&](DISPID, std::span<Variant>) {
    log.push_back({"a", 0, {}});
    source->events.Unadvise(ca);
    source->events.Unadvise(cc);
  });
  auto b = recorder(log, "b"), c = recorder(log, "c");
  advise(source.get(), kEvents, a.get(), &ca);
  advise(source.get(), kEvents, b.get(), &cb);
  advise(source.get(), kEvents, c.get(), &cc);
  // The round starts with a, b and c. Sink a removes its own entry and c's, b is still listed and
  // is called, and c is skipped, which leaves two log entries and one sink.
  source->events.fire(1);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].sink, "a");
  EXPECT_EQ(log[1].sink, "b");
  EXPECT_EQ(source->events.sinkCount(), 1u);
}

TEST_F(ConnectionPoints, ASinkAnswersThroughAByReferenceArgument) {
  auto cancel = makeObject<EventSink>(
      kEvents, [](DISPID, std::span<Variant> args) { args[0].deref() = Variant(true); });
  DWORD cookie = 0;
  advise(source.get(), kEvents, cancel.get(), &cookie);
  Variant cancelled(false);
  // The Variant refers to the local `cancelled`, so the handler's write through deref lands there.
  std::vector<Variant> args{Variant::byRef(&cancelled)};
  source->events.fire(5, args);
  EXPECT_EQ(cancelled, Variant(true));
}

TEST_F(ConnectionPoints, AHeldConnectionPointKeepsItsObjectAlive) {
  ComPtr<IConnectionPoint> point;
  ASSERT_EQ(source->FindConnectionPoint(kEvents, point.put()), S_OK);
  ComPtr<IConnectionPoint> again;
  EXPECT_EQ(point.as(again), S_OK);
  EXPECT_EQ(again.get(), point.get());
  EXPECT_EQ(point.as<IConnectionPointContainer>(), nullptr)
      << "a connection point is its own object";
  // Drops the fixture's reference; the two held through `point` and `again` keep the source alive
  // until both are reset.
  source.reset();
  EXPECT_FALSE(destroyed);
  again.reset();
  point.reset();
  EXPECT_TRUE(destroyed);
}

TEST_F(ConnectionPoints, AdvisedSinksAreReleasedWithTheirSource) {
  bool sinkHeld = true;
  {
    auto sink = recorder(log, "s");
    DWORD cookie = 0;
    advise(source.get(), kEvents, sink.get(), &cookie);
    // Only the source holds the sink now.
    IDispatch* raw = sink.get();
    sink.reset();
    // Release returns the count that remains, so this pair reads it without changing it. The raw
    // pointer is valid only because the source still holds the sink.
    raw->AddRef();
    sinkHeld = raw->Release() >= 1;
  }
  EXPECT_TRUE(sinkHeld);
  long before = moduleCount();
  source.reset();
  EXPECT_TRUE(destroyed);
  // Two objects go, not three: the connection point is a member of the source and has no count of
  // its own.
  EXPECT_EQ(moduleCount(), before - 2) << "the source and its sink are gone";
}

}  // namespace
