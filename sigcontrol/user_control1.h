#pragma once
// UserControl1: the signature-capture control as its hosts reach it: the dispatch interface
// _UserControl1 (setinvnumber, xInvNumber, InitRoutine, OkayClick, Shop), the event interface
// __UserControl1 (controlShutdown), the control site a host places it with, and its persisted
// properties. The surface and behaviour live in SignatureControl.
#include <QPointer>
#include <functional>
#include <memory>

#include "components/tablet/tablet_control.h"
#include "platform/com/class_factory.h"
#include "platform/com/connection_point.h"
#include "platform/com/control_site.h"
#include "platform/com/dispatch.h"
#include "platform/com/object.h"
#include "platform/com/server.h"
#include "sigcontrol/signature_control.h"

namespace sigcontrol {

inline constexpr CLSID CLSID_UserControl1 =
    platform::com::makeGuid("{5AC87401-945B-46E2-BC93-09F31F7BA444}");
inline constexpr IID DIID___UserControl1 =
    platform::com::makeGuid("{E1C4CFDB-C3D2-4BAF-83B1-E4F6C837DA4A}");
inline constexpr DISPID DISPID_setinvnumber = 0x60030002;
inline constexpr DISPID DISPID_xInvNumber = 0x68030001;
inline constexpr DISPID DISPID_InitRoutine = 0x6003000d;
inline constexpr DISPID DISPID_OkayClick = 0x6003000e;
inline constexpr DISPID DISPID_Shop = 0x68030000;
inline constexpr DISPID DISPID_controlShutdown = 1;

struct _UserControl1 : IDispatch {
  static constexpr IID iid = platform::com::makeGuid("{2D1FC125-C94A-4B72-A27F-0B3E0E9C76BF}");
  virtual HRESULT setinvnumber() = 0;
  virtual HRESULT get_xInvNumber(platform::com::Variant* value) = 0;
  virtual HRESULT put_xInvNumber(const platform::com::Variant& value) = 0;
  virtual HRESULT InitRoutine() = 0;
  virtual HRESULT OkayClick() = 0;
  virtual HRESULT get_Shop(int32_t* value) = 0;
  virtual HRESULT put_Shop(int32_t value) = 0;
};

const platform::com::DispatchTable<_UserControl1>& UserControl1DispatchTable();

// The tablet a new control drives: the library's own, or a test's.
using TabletFactory = std::function<std::unique_ptr<tablet::TabletControl>()>;
void SetTabletFactory(TabletFactory factory);

class UserControl1 final
    : public platform::com::ComObject<
          UserControl1, platform::com::DispatchImpl<_UserControl1, &UserControl1DispatchTable>,
          IConnectionPointContainer, IControlSite, IPersistProperties> {
 public:
  UserControl1();
  ~UserControl1();

  HRESULT setinvnumber() override;
  HRESULT get_xInvNumber(platform::com::Variant* value) override;
  HRESULT put_xInvNumber(const platform::com::Variant& value) override;
  HRESULT InitRoutine() override;
  HRESULT OkayClick() override;
  HRESULT get_Shop(int32_t* value) override;
  HRESULT put_Shop(int32_t value) override;

  HRESULT FindConnectionPoint(const IID& id, IConnectionPoint** out) override;

  HRESULT GetWidget(QWidget** widget) override;
  HRESULT SetParentWidget(QWidget* parent) override;
  HRESULT Shown() override;

  HRESULT InitNew() override;
  HRESULT Load(const platform::com::PropertyBag& bag) override;
  HRESULT Save(platform::com::PropertyBag& bag) override;

  // True once a property was changed since the last Save.
  bool propertyChanged() const { return changed_; }

 private:
  // The control's surface, unless the host's window has deleted it.
  SignatureControl* control();

  QPointer<SignatureControl> control_;
  platform::com::ConnectionPoint events_{*unknown(), DIID___UserControl1};
  bool changed_ = false;
};

// What the library's server declaration lists for the control: the control keys included.
platform::com::CoClass UserControl1CoClass();
// The library's server: UserControl1 and clsMACAddress with the type library Quorra.
const platform::com::ServerDeclaration& QuorraServer();

}  // namespace sigcontrol
