#pragma once
// Visible controls: what a host needs to place a control on one of its windows. A control that
// has a surface answers IControlSite: the host takes the control's widget, puts it into its own
// window, and tells it when it is shown, which is when the control runs its Show event. A
// control keeps its persisted properties through IPersistProperties (a new control is told
// InitNew, a saved one gets its bag back with Load, Save fills a bag).
//
// A control class is registered with the control keys (ClassRegistration::control, with the
// status bits below in MiscStatus); a control without a surface at run time registers the same
// keys and simply does not answer IControlSite.
#include <cstdint>
#include <map>
#include <string>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

class QWidget;

struct IControlSite : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{6E0D3C52-5B7A-4F7B-9E63-0C2A8F1D4B11}");
  // The control's widget; it lives as long as the control unless its parent window deletes it.
  virtual HRESULT GetWidget(QWidget** widget) = 0;
  // Puts the control's widget into `parent` (null: a window of its own).
  virtual HRESULT SetParentWidget(QWidget* parent) = 0;
  // The host shows the control: its widget is shown and the control's Show event runs. Called
  // again each time the host shows it.
  virtual HRESULT Shown() = 0;
};

namespace platform::com {
// A control's persisted properties by name.
using PropertyBag = std::map<std::string, Variant>;
}  // namespace platform::com

struct IPersistProperties : IUnknown {
  static constexpr IID iid = platform::com::makeGuid("{9B1E4A27-2C6D-4E58-8F0A-7D3B5C9E1A64}");
  virtual HRESULT InitNew() = 0;
  // A property missing from the bag reads as its default.
  virtual HRESULT Load(const platform::com::PropertyBag& bag) = 0;
  virtual HRESULT Save(platform::com::PropertyBag& bag) = 0;
};

namespace platform::com {
// MiscStatus of a control that draws itself while visible: recompose on resize, no linking
// inside, inside-out, active when visible, client site first.
inline constexpr uint32_t kVisibleControlMiscStatus = 0x1 | 0x10 | 0x80 | 0x100 | 0x20000;
}  // namespace platform::com
