#pragma once
// What the three device controls share: the life cycle over their service, the input queue and
// the events raised from it on the thread that created the control.
#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "components/opos/opos_constants.h"
#include "components/opos/opos_controls.h"
#include "components/opos/opos_service.h"
#include "platform/com/com.h"

namespace opos {

// Overwrites a text's whole buffer and empties it (tracks, PIN data).
void WipeString(std::string& text) noexcept;

class ServiceSink;

// The state and rules of a device control, apart from its COM face.
class DeviceControlCore {
 public:
  DeviceControlCore(const DeviceControlCore&) = delete;
  DeviceControlCore& operator=(const DeviceControlCore&) = delete;

  bool onOwnerThread() const { return std::this_thread::get_id() == owner_; }

  int32_t open(const std::string& deviceName);
  int32_t close();
  int32_t claim(int32_t timeoutMs);
  int32_t release();
  int32_t clearInput();
  bool deviceEnabled() const { return enabled_; }
  void setDeviceEnabled(bool enabled);
  bool dataEventEnabled() const { return dataEventEnabled_; }
  void setDataEventEnabled(bool enabled);
  int32_t dataCount() const;
  int32_t resultCode() const { return resultCode_; }
  // Stores and gives back a result code.
  int32_t finish(int32_t code) { return resultCode_ = code; }
  // The result of a service call: its code, or OPOS_E_FAILURE when the call did not get through.
  int32_t finish(HRESULT call, const int32_t& code) {
    return finish(FAILED(call) ? OPOS_E_FAILURE : code);
  }

  // The code of a call that needs the device open (and claimed, and enabled): 0 when it may go
  // to the service, else the refusal, which is also left in ResultCode.
  int32_t refuseUnless(bool claimed, bool enabled);
  IOposService* service() const { return service_.get(); }

  // From the service's sink, on any thread.
  void queueData(int32_t status, const InputData& data);
  void queueError(int32_t resultCode, int32_t resultCodeExtended, int32_t errorLocus);

 protected:
  DeviceControlCore(std::string_view deviceClass, const IID& serviceIid);
  virtual ~DeviceControlCore();

  // A data property of the last DataEvent raised, handed out once: the control's copy goes (its
  // memory wiped) with the read, so card data stays no longer than the caller needs it. Empty
  // before an event, after Close and after it was read.
  std::string takeDataValue(std::string_view name);
  virtual void fireEvent(DISPID id, std::span<platform::com::Variant> args) = 0;

 private:
  struct Input {
    bool error = false;
    int32_t status = 0;
    InputData data;
    int32_t resultCode = 0, resultCodeExtended = 0, errorLocus = 0;
  };

  void push(Input input);
  void postDelivery();
  void deliver();
  void dropQueue();
  void wipeData();

  std::string deviceClass_;
  IID serviceIid_;
  std::thread::id owner_;
  std::unique_ptr<QObject> deliverer_;
  platform::com::ComPtr<IOposService> service_;
  platform::com::ComPtr<ServiceSink> sink_;
  bool open_ = false, claimed_ = false, enabled_ = false, dataEventEnabled_ = false;
  bool delivering_ = false;
  int32_t resultCode_ = OPOS_SUCCESS;
  mutable std::mutex queueMutex_;
  std::deque<Input> queue_;
  InputData data_;
  std::atomic<bool> deliveryPosted_{false};
};

// The COM face shared by the device controls: `Interface` is the control's interface, its
// events go out through the connection point of `eventIid`.
template <class Derived, class Interface>
class DeviceControl
    : public platform::com::ComObject<Derived, Interface, IConnectionPointContainer>,
      protected DeviceControlCore {
 public:
  HRESULT Open(const std::string& deviceName, int32_t* result) override {
    return call(result, [&] { return open(deviceName); });
  }
  HRESULT Close(int32_t* result) override {
    return call(result, [&] { return close(); });
  }
  HRESULT ClearInput(int32_t* result) override {
    return call(result, [&] { return clearInput(); });
  }
  HRESULT get_DeviceEnabled(bool* value) override {
    return get(value, [&] { return deviceEnabled(); });
  }
  HRESULT put_DeviceEnabled(bool value) override {
    return put([&] { setDeviceEnabled(value); });
  }
  HRESULT get_DataEventEnabled(bool* value) override {
    return get(value, [&] { return dataEventEnabled(); });
  }
  HRESULT put_DataEventEnabled(bool value) override {
    return put([&] { setDataEventEnabled(value); });
  }
  HRESULT get_DataCount(int32_t* value) override {
    return get(value, [&] { return dataCount(); });
  }
  HRESULT get_ResultCode(int32_t* value) override {
    return get(value, [&] { return resultCode(); });
  }
  HRESULT FindConnectionPoint(const IID& id, IConnectionPoint** out) override {
    return platform::com::ConnectionPoint::find({&events_}, id, out);
  }

 protected:
  DeviceControl(std::string_view deviceClass, const IID& serviceIid, const IID& eventIid)
      : DeviceControlCore(deviceClass, serviceIid), events_(*this->unknown(), eventIid) {}

  // A member call: refused on another thread; else `work` gives the OPOS result.
  template <class Work>
  HRESULT call(int32_t* result, Work&& work) {
    if (!result) return E_POINTER;
    if (!onOwnerThread()) return RPC_E_WRONG_THREAD;
    *result = work();
    return S_OK;
  }
  template <class T, class Read>
  HRESULT get(T* value, Read&& read) {
    if (!value) return E_POINTER;
    if (!onOwnerThread()) return RPC_E_WRONG_THREAD;
    *value = read();
    return S_OK;
  }
  template <class Write>
  HRESULT put(Write&& write) {
    if (!onOwnerThread()) return RPC_E_WRONG_THREAD;
    write();
    return S_OK;
  }
  // The service as the control's own service interface (open only).
  template <class Service>
  Service* serviceAs() const {
    return static_cast<Service*>(service());
  }

  // A handler may let go of the control while its event runs: the control stays alive until
  // the event is over.
  void fireEvent(DISPID id, std::span<platform::com::Variant> args) override {
    platform::com::ComPtr<IUnknown> keep(this->unknown());
    events_.fire(id, args);
  }

 private:
  platform::com::ConnectionPoint events_;
};

}  // namespace opos
