/*
 * Keeps the sinks advised for one event interface and delivers events to them. Advise stores a
 * cookie and the sink's IDispatch, Unadvise removes that pair, and fire calls the sinks from a
 * copy of the list. They share the list under a mutex that is not held while sink code runs, so a
 * sink may call back. The free functions at the end take a host from a source object to its
 * connection point.
 */
#include "platform/com/connection_point.h"

#include <algorithm>

namespace platform::com {

// Answers for the connection point alone, not for the owner's interfaces, though the reference it
// adds counts on the owner.
HRESULT ConnectionPoint::QueryInterface(const IID& id, void** out) {
  if (!out) return E_POINTER;
  if (id == IUnknown::iid || id == IConnectionPoint::iid) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* id) {
  if (!id) return E_POINTER;
  *id = eventIid_;
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  // The sink answers the event interface with its IDispatch: event interfaces are dispatch
  // interfaces.
  ComPtr<IDispatch> target;
  if (FAILED(sink->QueryInterface(eventIid_, target.putVoid())) || !target)
    return CONNECT_E_CANNOTCONNECT;
  // The sink was queried before taking the lock, so its code cannot block on this mutex. Cookies
  // count up from 1, and a sink advised twice gets two entries.
  std::lock_guard lock(mutex_);
  *cookie = nextCookie_++;
  sinks_.emplace_back(*cookie, std::move(target));
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  // Locals are destroyed in reverse order, so declaring this before the lock makes the release,
  // which may run the sink's destructor, happen after unlocking.
  ComPtr<IDispatch> dropped;  // released after the lock
  std::lock_guard lock(mutex_);
  auto it =
      std::find_if(sinks_.begin(), sinks_.end(), [&](const auto& s) { return s.first == cookie; });
  if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
  dropped = std::move(it->second);
  sinks_.erase(it);
  return S_OK;
}

size_t ConnectionPoint::sinkCount() const {
  std::lock_guard lock(mutex_);
  return sinks_.size();
}

void ConnectionPoint::fire(DISPID id, std::span<Variant> args) {
  // The copy holds a reference to each sink, so one that unadvises itself stays alive until its
  // Invoke returns. A sink advised during the round waits for the next event.
  std::vector<std::pair<DWORD, ComPtr<IDispatch>>> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot = sinks_;
  }
  for (const auto& [cookie, sink] : snapshot) {
    // A sink unadvised by an earlier one in this round hears nothing more.
    {
      std::lock_guard lock(mutex_);
      if (std::none_of(sinks_.begin(), sinks_.end(),
                       [c = cookie](const auto& s) { return s.first == c; }))
        continue;
    }
    sink->Invoke(id, DISPATCH_METHOD, args, nullptr, nullptr, nullptr);
  }
}

void ConnectionPoint::fire(DISPID id, std::initializer_list<Variant> args) {
  // Elements of an initializer list are const, while Invoke takes modifiable Variants.
  std::vector<Variant> copy(args);
  fire(id, std::span<Variant>(copy));
}

HRESULT ConnectionPoint::find(std::initializer_list<ConnectionPoint*> points, const IID& id,
                              IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ConnectionPoint* p : points)
    if (p && p->eventIid() == id) {
      // This reference counts on the owning object; the caller must release it.
      p->AddRef();
      *out = p;
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

HRESULT EventSink::GetIDsOfNames(std::string_view, DISPID* id) {
  if (id) *id = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT EventSink::Invoke(DISPID id, uint16_t flags, std::span<Variant> args, Variant* result,
                          ExcepInfo*, uint32_t*) {
  if (result) *result = Variant();
  // Flags 0x1 | 0x2 pass because the method bit is set; 0x2 alone is refused.
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (handler_) handler_(id, args);
  return S_OK;
}

HRESULT advise(IUnknown* source, const IID& eventIid, IUnknown* sink, DWORD* cookie) {
  if (!source) return E_POINTER;
  ComPtr<IConnectionPointContainer> container;
  if (HRESULT hr = source->QueryInterface(IConnectionPointContainer::iid, container.putVoid());
      FAILED(hr))
    return hr;
  ComPtr<IConnectionPoint> point;
  if (HRESULT hr = container->FindConnectionPoint(eventIid, point.put()); FAILED(hr)) return hr;
  return point->Advise(sink, cookie);
}

// Needs the same `eventIid` as advise, because each connection point numbers its own cookies:
// cookie 1 may exist on two of them.
HRESULT unadvise(IUnknown* source, const IID& eventIid, DWORD cookie) {
  if (!source) return E_POINTER;
  ComPtr<IConnectionPointContainer> container;
  if (HRESULT hr = source->QueryInterface(IConnectionPointContainer::iid, container.putVoid());
      FAILED(hr))
    return hr;
  ComPtr<IConnectionPoint> point;
  if (HRESULT hr = container->FindConnectionPoint(eventIid, point.put()); FAILED(hr)) return hr;
  return point->Unadvise(cookie);
}

}  // namespace platform::com
