/*
 * Adapts SignatureControl to COM: late-bound calls arrive through the dispatch table, are passed
 * to the widget, and come back as HRESULTs, while the widget's controlShutdown callback is fired
 * as an event. The widget can be deleted by its Qt parent before the COM object is released, so
 * the methods fetch it through control() and handle null. A host places the control with
 * SetParentWidget, then calls Shown. The server declaration at the end lists this class and the
 * address class for registration and creation.
 */
#include "sigcontrol/user_control1.h"

#include <QApplication>

#include "platform/errors.h"
#include "recordengine/mac_address.h"

namespace sigcontrol {

using platform::com::Variant;

namespace {

// Built on first use, so a static initializer in another source file can call SetTabletFactory
// whatever the initialization order.
TabletFactory& Factory() {
  static TabletFactory factory;
  return factory;
}

// A control needs windows: the host's application, or one made here on the host's thread.
void EnsureApplication() {
  if (QApplication::instance()) return;
  // QApplication keeps references to argc and argv, so they must outlive it; hence the statics.
  static int argc = 1;
  static char name[] = "Quorra";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace

// Affects controls created afterwards; an existing one keeps its tablet.
void SetTabletFactory(TabletFactory factory) { Factory() = std::move(factory); }

const platform::com::DispatchTable<_UserControl1>& UserControl1DispatchTable() {
  using namespace platform::com;
  // A property's get and put entries share one DISPID; the Invoke flags tell them apart.
  static const DispatchTable<_UserControl1> table{
      method("setinvnumber", DISPID_setinvnumber, &_UserControl1::setinvnumber, {}),
      propGet("xInvNumber", DISPID_xInvNumber, &_UserControl1::get_xInvNumber),
      propPut("xInvNumber", DISPID_xInvNumber, &_UserControl1::put_xInvNumber),
      method("InitRoutine", DISPID_InitRoutine, &_UserControl1::InitRoutine, {}),
      method("OkayClick", DISPID_OkayClick, &_UserControl1::OkayClick, {}),
      propGet("Shop", DISPID_Shop, &_UserControl1::get_Shop),
      propPut("Shop", DISPID_Shop, &_UserControl1::put_Shop),
  };
  return table;
}

UserControl1::UserControl1() {
  // Qt requires the application object before any widget is constructed.
  EnsureApplication();
  std::unique_ptr<tablet::TabletControl> tablet = Factory() ? Factory()() : nullptr;
  control_ = new SignatureControl(std::move(tablet));
  // The callback captures this, so the destructor has to detach it before the object goes.
  control_->controlShutdown = [this](int16_t canc) {
    events_.fire(DISPID_controlShutdown, {Variant(static_cast<int32_t>(canc))});
  };
}

UserControl1::~UserControl1() {
  if (SignatureControl* c = control()) {
    // Detached first, so that nothing the widget does while being deleted can fire events through
    // an object already in destruction.
    c->controlShutdown = nullptr;
    delete c;
  }
}

// QPointer turns null when the widget is deleted, which also keeps the destructor from deleting it
// twice.
SignatureControl* UserControl1::control() { return control_.data(); }

HRESULT UserControl1::setinvnumber() {
  if (SignatureControl* c = control()) c->setinvnumber();
  return S_OK;
}

HRESULT UserControl1::get_xInvNumber(Variant* value) {
  if (!value) return E_POINTER;
  if (SignatureControl* c = control()) *value = c->xInvNumber.deref();
  return S_OK;
}

HRESULT UserControl1::put_xInvNumber(const Variant& value) {
  if (SignatureControl* c = control()) c->xInvNumber = value.deref();
  // Set on every put, even when the value is the same as before.
  changed_ = true;
  return S_OK;
}

HRESULT UserControl1::InitRoutine() {
  SignatureControl* c = control();
  if (!c) return E_UNEXPECTED;
  // An exception must not cross the COM boundary, so a platform error becomes E_FAIL with text
  // such as "438 - Object doesn't support this property or method".
  try {
    c->InitRoutine();
  } catch (const platform::Error& e) {
    return platform::com::reportError(E_FAIL, "Quorra.UserControl1",
                                      std::to_string(e.number()) + " - " + e.description(),
                                      _UserControl1::iid);
  }
  return S_OK;
}

HRESULT UserControl1::OkayClick() {
  SignatureControl* c = control();
  if (!c) return S_OK;
  const SignatureControl::Acceptance done = c->OkayClick();
  // A missing signature leaves failure empty and still returns S_OK, as the clerk may sign and
  // call again. A failure text becomes E_FAIL; the host has by then already received
  // controlShutdown with 1.
  if (!done.failure.empty())
    return platform::com::reportError(E_FAIL, "Quorra.UserControl1", done.failure,
                                      _UserControl1::iid);
  return S_OK;
}

HRESULT UserControl1::get_Shop(int32_t* value) {
  if (!value) return E_POINTER;
  SignatureControl* c = control();
  *value = c ? c->Shop : 0;
  return S_OK;
}

HRESULT UserControl1::put_Shop(int32_t value) {
  if (SignatureControl* c = control()) c->Shop = value;
  changed_ = true;
  return S_OK;
}

HRESULT UserControl1::FindConnectionPoint(const IID& id, IConnectionPoint** out) {
  return platform::com::ConnectionPoint::find({&events_}, id, out);
}

HRESULT UserControl1::GetWidget(QWidget** widget) {
  if (!widget) return E_POINTER;
  *widget = control();
  return *widget ? S_OK : E_UNEXPECTED;
}

HRESULT UserControl1::SetParentWidget(QWidget* parent) {
  SignatureControl* c = control();
  if (!c) return E_UNEXPECTED;
  // The new parent owns the widget from here on and deletes it with itself. Qt also hides a widget
  // when its parent changes, so Shown has to follow.
  c->setParent(parent);
  return S_OK;
}

HRESULT UserControl1::Shown() {
  SignatureControl* c = control();
  if (!c) return E_UNEXPECTED;
  c->show();
  c->UserControl_Show();
  return S_OK;
}

HRESULT UserControl1::InitNew() {
  if (SignatureControl* c = control()) {
    c->xInvolRecord = Variant(int32_t{0});
    c->xInvNumber = Variant(int32_t{0});
    c->Shop = 0;
  }
  return S_OK;
}

HRESULT UserControl1::Load(const platform::com::PropertyBag& bag) {
  SignatureControl* c = control();
  if (!c) return E_UNEXPECTED;
  // A name missing from the bag reads as 0, the same default that InitNew sets.
  auto read = [&](const char* name) {
    auto it = bag.find(name);
    return it == bag.end() ? Variant(int32_t{0}) : it->second;
  };
  c->xInvolRecord = read("xInvolRecord");
  c->xInvNumber = read("xInvNumber");
  int32_t shop = 0;
  // Text such as "1" converts to 1; a value that cannot be converted counts as 0, an invoice.
  if (FAILED(read("Shop").toInt32(shop))) shop = 0;
  c->Shop = shop;
  return S_OK;
}

HRESULT UserControl1::Save(platform::com::PropertyBag& bag) {
  SignatureControl* c = control();
  if (!c) return E_UNEXPECTED;
  bag["xInvolRecord"] = c->xInvolRecord;
  bag["xInvNumber"] = c->xInvNumber;
  bag["Shop"] = Variant(c->Shop);
  changed_ = false;
  return S_OK;
}

platform::com::CoClass UserControl1CoClass() {
  // Static because the returned declaration holds only a pointer to the factory.
  static platform::com::ClassFactory<UserControl1> factory;
  return {.registration = {.clsid = CLSID_UserControl1,
                           .description = "Quorra.UserControl1",
                           .progId = "Quorra.UserControl1",
                           .threadingModel = "Apartment",
                           .typeLib = recordengine::LIBID_Quorra,
                           .version = "1.0",
                           .control = true,
                           .miscStatus = platform::com::kVisibleControlMiscStatus},
          .factory = &factory};
}

const platform::com::ServerDeclaration& QuorraServer() {
  static const platform::com::ServerDeclaration declaration{
      .classes = {UserControl1CoClass(), recordengine::MACAddressCoClass()},
      .typeLib = platform::com::TypeLibRegistration{recordengine::LIBID_Quorra, "1.0", "Quorra"},
  };
  return declaration;
}

}  // namespace sigcontrol
