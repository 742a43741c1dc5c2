#pragma once
// Events through connection points. An object that raises events implements
// IConnectionPointContainer and holds one ConnectionPoint per event interface; a host advises
// a sink (an object answering the event interface as an IDispatch) and gets a cookie, and the
// object fires an event by DISPID to every advised sink through IDispatch::Invoke.
#include <functional>
#include <initializer_list>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/object.h"

struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
  virtual HRESULT GetConnectionInterface(IID* id) = 0;
  // Asks `sink` for the event interface (CONNECT_E_CANNOTCONNECT when it has none), keeps a
  // reference to it and gives a cookie (never 0).
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  // Drops the sink of `cookie`; CONNECT_E_NOCONNECTION for a cookie not (or no longer) advised.
  virtual HRESULT Unadvise(DWORD cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
  // The connection point of event interface `id`; CONNECT_E_NOCONNECTION when the object
  // raises no such events.
  virtual HRESULT FindConnectionPoint(const IID& id, IConnectionPoint** out) = 0;
};

namespace platform::com {

// One event interface of an object: a member of the object, sharing its reference count, so a
// host holding the connection point keeps the object alive.
class ConnectionPoint final : public IConnectionPoint {
 public:
  ConnectionPoint(IUnknown& owner, const IID& eventIid) : owner_(owner), eventIid_(eventIid) {}
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;
  ~ConnectionPoint() = default;

  HRESULT QueryInterface(const IID& id, void** out) override;
  ULONG AddRef() override { return owner_.AddRef(); }
  ULONG Release() override { return owner_.Release(); }
  HRESULT GetConnectionInterface(IID* id) override;
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;

  const IID& eventIid() const { return eventIid_; }
  size_t sinkCount() const;

  // Calls event `id` on every sink advised when firing starts, in the order of advising. A
  // sink may unadvise (itself or others) while it handles the event. Arguments are in call
  // order; by-reference ones let sinks answer. Sink failures are ignored, as a source cannot
  // act on them.
  void fire(DISPID id, std::span<Variant> args = {});
  void fire(DISPID id, std::initializer_list<Variant> args);

  // FindConnectionPoint over an object's connection points.
  static HRESULT find(std::initializer_list<ConnectionPoint*> points, const IID& id,
                      IConnectionPoint** out);

 private:
  IUnknown& owner_;
  IID eventIid_;
  mutable std::mutex mutex_;
  DWORD nextCookie_ = 1;
  std::vector<std::pair<DWORD, ComPtr<IDispatch>>> sinks_;
};

// A host's sink: answers the event interface `eventIid` (and IDispatch) and hands every event
// to `handler` with its DISPID and arguments.
class EventSink final : public ComObject<EventSink, IDispatch> {
 public:
  using Handler = std::function<void(DISPID id, std::span<Variant> args)>;
  EventSink(const IID& eventIid, Handler handler)
      : eventIid_(eventIid), handler_(std::move(handler)) {}

  void* queryExtra(const IID& id) {
    return id == eventIid_ ? static_cast<IDispatch*>(this) : nullptr;
  }
  // Events are called by DISPID; a sink has no names.
  HRESULT GetIDsOfNames(std::string_view, DISPID* id) override;
  HRESULT Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                 ExcepInfo* excepInfo, uint32_t* argErr) override;

 private:
  IID eventIid_;
  Handler handler_;
};

// A host's side: advise `sink` on `source`'s event interface `eventIid`, and undo it.
HRESULT advise(IUnknown* source, const IID& eventIid, IUnknown* sink, DWORD* cookie);
HRESULT unadvise(IUnknown* source, const IID& eventIid, DWORD cookie);

}  // namespace platform::com
