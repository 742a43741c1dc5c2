/*
 * Takes a device control through open, claim and enable over its service, and turns the service's
 * reports into events on the control's own thread. A report comes in through ServiceSink on any
 * thread, is queued under queueMutex_ and posted to the Qt event loop, where deliver raises one
 * input at a time. A data event switches further events off until the host enables them again. The
 * life cycle flags have no lock and belong to the owner thread.
 */
#include "components/opos/device_control.h"

#include <string.h>

#include <QMetaObject>

#include "platform/com/activation.h"
#include "platform/registry.h"

namespace opos {

// Clearing alone would leave the characters in memory, and a plain memset may be optimised away.
// The whole capacity is overwritten, so remains of a longer earlier text go too.
void WipeString(std::string& text) noexcept {
  ::explicit_bzero(text.data(), text.capacity());
  text.clear();
}

namespace {

void WipeData(InputData& data) noexcept {
  for (auto& [name, value] : data) WipeString(value);
  data.clear();
}

}  // namespace

// The control's side given to the service. It outlives neither the control's attention nor its
// memory: the control detaches it before the service is closed and before it goes itself, and a
// report that comes later is dropped.
class ServiceSink final : public platform::com::ComObject<ServiceSink, IOposServiceSink> {
 public:
  explicit ServiceSink(DeviceControlCore* owner) : owner_(owner) {}

  HRESULT SOData(int32_t status, const InputData& data) override {
    // Held while the report is queued, so detach cannot return in the middle of one. Queueing
    // raises no event, so no host code runs under this lock.
    std::lock_guard lock(mutex_);
    if (owner_) owner_->queueData(status, data);
    return S_OK;
  }
  HRESULT SOError(int32_t resultCode, int32_t resultCodeExtended, int32_t errorLocus) override {
    std::lock_guard lock(mutex_);
    if (owner_) owner_->queueError(resultCode, resultCodeExtended, errorLocus);
    return S_OK;
  }
  // Waits for a report under way to finish; none reaches the control afterwards.
  void detach() {
    std::lock_guard lock(mutex_);
    owner_ = nullptr;
  }

 private:
  std::mutex mutex_;
  DeviceControlCore* owner_;
};

// The thread that constructs the control becomes its owner. deliverer_ is created here so that it
// belongs to the same thread, which is where Qt runs the calls queued for it.
DeviceControlCore::DeviceControlCore(std::string_view deviceClass, const IID& serviceIid)
    : deviceClass_(deviceClass),
      serviceIid_(serviceIid),
      owner_(std::this_thread::get_id()),
      deliverer_(std::make_unique<QObject>()) {}

DeviceControlCore::~DeviceControlCore() {
  if (open_) close();
  if (sink_) sink_->detach();
  dropQueue();
  wipeData();
}

// Finds the service's ProgID in the registry, creates the service and opens it with a new sink.
// The members are set after everything has succeeded, so a failed open leaves the control closed
// and it can be tried again.
int32_t DeviceControlCore::open(const std::string& deviceName) {
  if (open_) return finish(OPOS_E_ILLEGAL);
  const std::optional<std::string> progId =
      platform::regReadString(HKEY_LOCAL_MACHINE, ServiceKey(deviceClass_, deviceName), "");
  if (!progId || progId->empty()) return finish(OPOS_E_NOEXIST);
  platform::com::ComPtr<IOposService> service;
  if (FAILED(CoCreateInstance(*progId, serviceIid_, service.putVoid())) || !service)
    return finish(OPOS_E_NOSERVICE);
  auto sink = platform::com::makeObject<ServiceSink>(this);
  if (!sink) return finish(OPOS_E_FAILURE);
  int32_t rc = OPOS_E_NOSERVICE;
  if (FAILED(service->OpenService(deviceClass_, deviceName, sink.get(), &rc)))
    rc = OPOS_E_NOSERVICE;
  if (rc != OPOS_SUCCESS) {
    // The service may still hold the sink, so it is cut off from the control before the refusal is
    // returned.
    sink->detach();
    return finish(rc);
  }
  service_ = std::move(service);
  sink_ = std::move(sink);
  open_ = true;
  return finish(OPOS_SUCCESS);
}

int32_t DeviceControlCore::close() {
  if (!open_) return finish(OPOS_E_CLOSED);
  if (claimed_) release();
  // Detached before the queue is dropped below, so no late report can fill it again.
  sink_->detach();
  int32_t rc = OPOS_SUCCESS;
  service_->CloseService(&rc);
  service_.reset();
  sink_.reset();
  open_ = claimed_ = enabled_ = dataEventEnabled_ = false;
  dropQueue();
  wipeData();
  return finish(OPOS_SUCCESS);
}

int32_t DeviceControlCore::claim(int32_t timeoutMs) {
  if (!open_) return finish(OPOS_E_CLOSED);
  if (claimed_) return finish(OPOS_SUCCESS);
  int32_t rc = OPOS_E_FAILURE;
  // finish takes rc by reference, since the order in which arguments are evaluated is not fixed:
  // passed by value, rc could be read before the service has written it.
  if (finish(service_->ClaimDevice(timeoutMs, &rc), rc) == OPOS_SUCCESS) claimed_ = true;
  return resultCode_;
}

int32_t DeviceControlCore::release() {
  if (const int32_t refused = refuseUnless(true, false)) return refused;
  // The device is disabled while the claim still holds, because setDeviceEnabled refuses without
  // one.
  if (enabled_) setDeviceEnabled(false);
  int32_t rc = OPOS_E_FAILURE;
  const HRESULT hr = service_->ReleaseDevice(&rc);
  // The claim is given up whatever the service answered.
  claimed_ = enabled_ = false;
  dropQueue();
  return finish(hr, rc);
}

int32_t DeviceControlCore::clearInput() {
  if (const int32_t refused = refuseUnless(true, false)) return refused;
  dropQueue();
  int32_t rc = OPOS_E_FAILURE;
  return finish(service_->ClearInput(&rc), rc);
}

void DeviceControlCore::setDeviceEnabled(bool enabled) {
  // A property has no result of its own, so the host learns of a refusal from ResultCode.
  if (refuseUnless(true, false)) return;
  if (enabled == enabled_) {
    finish(OPOS_SUCCESS);
    return;
  }
  int32_t rc = OPOS_E_FAILURE;
  if (finish(service_->SetDeviceEnabled(enabled, &rc), rc) == OPOS_SUCCESS) enabled_ = enabled;
}

void DeviceControlCore::setDataEventEnabled(bool enabled) {
  if (refuseUnless(false, false)) return;
  dataEventEnabled_ = enabled;
  // Input may have been waiting while events were off, and nothing else would start its delivery.
  if (enabled) postDelivery();
  finish(OPOS_SUCCESS);
}

int32_t DeviceControlCore::dataCount() const {
  std::lock_guard lock(queueMutex_);
  int32_t n = 0;
  // Errors wait in the same queue but are not data: two swipes and one error count as 2.
  for (const Input& input : queue_) n += input.error ? 0 : 1;
  return n;
}

int32_t DeviceControlCore::refuseUnless(bool claimed, bool enabled) {
  if (!open_) return finish(OPOS_E_CLOSED);
  if (claimed && !claimed_) return finish(OPOS_E_NOTCLAIMED);
  if (enabled && !enabled_) return finish(OPOS_E_DISABLED);
  return OPOS_SUCCESS;
}

std::string DeviceControlCore::takeDataValue(std::string_view name) {
  for (auto& [key, value] : data_)
    if (key == name) {
      std::string out = std::move(value);  // the buffer changes hands; a short value is wiped
      WipeString(value);
      return out;
    }
  return {};
}

void DeviceControlCore::queueData(int32_t status, const InputData& data) {
  Input input;
  input.status = status;
  input.data = data;
  push(std::move(input));
}

void DeviceControlCore::queueError(int32_t resultCode, int32_t resultCodeExtended,
                                   int32_t errorLocus) {
  Input input;
  input.error = true;
  input.resultCode = resultCode;
  input.resultCodeExtended = resultCodeExtended;
  input.errorLocus = errorLocus;
  push(std::move(input));
}

void DeviceControlCore::push(Input input) {
  {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(input));
  }
  postDelivery();
}

// Delivery always goes through the owner thread's event queue, so events reach the host only
// there and only while it processes its events, as the host of such a control expects.
void DeviceControlCore::postDelivery() {
  // One posted delivery is enough for several reports, so a second is not posted while one is
  // pending.
  if (deliveryPosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      deliverer_.get(),
      [this] {
        // Cleared before delivering, so that a report arriving meanwhile, or deliver itself, can
        // post the next one.
        deliveryPosted_ = false;
        deliver();
      },
      Qt::QueuedConnection);
}

void DeviceControlCore::deliver() {
  // A handler that processes events itself, for example in a dialog, can bring a posted delivery
  // here again; delivering_ keeps that from raising an event inside an event. The input stays
  // queued and is looked at again below.
  if (!open_ || !dataEventEnabled_ || delivering_) return;
  Input input;
  {
    // The lock ends before the event is raised, because a handler may call dataCount or
    // clearInput, which take it again.
    std::lock_guard lock(queueMutex_);
    if (queue_.empty()) return;
    input = std::move(queue_.front());
    queue_.pop_front();
  }
  delivering_ = true;
  if (input.error) {
    platform::com::Variant response(OPOS_ER_CLEAR);
    platform::com::Variant args[] = {
        platform::com::Variant(input.resultCode), platform::com::Variant(input.resultCodeExtended),
        platform::com::Variant(input.errorLocus), platform::com::Variant::byRef(&response)};
    fireEvent(DISPID_ErrorEvent, args);
  } else {
    wipeData();
    data_ = std::move(input.data);
    // Switched off before the event, so a handler that enables events again is not overruled
    // afterwards.
    dataEventEnabled_ = false;
    platform::com::Variant args[] = {platform::com::Variant(input.status)};
    fireEvent(DISPID_DataEvent, args);
  }
  delivering_ = false;
  WipeData(input.data);
  bool more;
  {
    std::lock_guard lock(queueMutex_);
    more = !queue_.empty();
  }
  // An error event leaves events on, so the next input follows by itself; after a data event it
  // follows if the handler has enabled them again.
  if (more && dataEventEnabled_) postDelivery();
}

void DeviceControlCore::dropQueue() {
  std::lock_guard lock(queueMutex_);
  // Emptying the queue frees the memory without overwriting it, so the values are wiped first.
  for (Input& input : queue_) WipeData(input.data);
  queue_.clear();
}

void DeviceControlCore::wipeData() { WipeData(data_); }

}  // namespace opos
