// What the set-up dialog gives its device pages (the handlers of the families' pages call these),
// and the dialog's version routines.
#include <QFormLayout>
#include <QPushButton>
#include <cstdio>
#include <cstring>
#include <exception>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/drivers/driver_table.h"
#include "pinpad/core/windows/pin_pad_setup_form.h"
#include "pinpad/core/windows/setup_page_kit.h"
#include "pinpad/core/windows/slide_show_form.h"
#include "platform/ui_services.h"
#include "platform/version_resource.h"

namespace pinpad {

// --- What the device pages use -------------------------------------------------------------

platform::HWND TfrmPinPadSetup::Window() { return platform::handleOf(this); }

// Without a GetConfiguredDevice service the dialog behaves as if no device were configured.
int32_t TfrmPinPadSetup::ConfiguredType() {
  return services_.GetConfiguredDevice ? services_.GetConfiguredDevice() : kNoDeviceConfigured;
}

// The form layout takes the button into the page's widget tree, which owns it; page.buttons only
// refers to it. An empty handler gives a button that does nothing when clicked.
QPushButton* TfrmPinPadSetup::AddButton(Page& page, const char* caption,
                                        std::function<void()> handler, bool enabled) {
  auto* button = new QPushButton(caption);
  button->setEnabled(enabled);
  page.form->addRow(button);
  page.buttons.push_back(button);
  // The handler is moved into the connection, so it lives as long as that does, and passing the
  // dialog as context drops the connection when the dialog is destroyed.
  if (handler)
    connect(button, &QPushButton::clicked, this,
            [this, handler = std::move(handler)] { Handle(handler); });
  return button;
}

// Page handlers run inside Qt's event delivery, which exceptions must not cross, so a
// std::exception ends here as a message box.
void TfrmPinPadSetup::Handle(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    platform::ui().messageBox(e.what(), kSetupTitle, platform::kMbOk | platform::kMbIconError);
  }
}

bool TfrmPinPadSetup::HaveDeviceObject(const char* title) {
  if (Library().CurrentPINPad) return true;
  const int32_t result = CallDriver(services_.Init, Window());
  // A zero result is not enough: Init must also have left a device object in the library state,
  // because the tests go on to use it.
  if (result != 0 || !Library().CurrentPINPad) {
    platform::ui().messageBox("Unable to initialize device", title,
                              platform::kMbOk | platform::kMbIconInformation);
    return false;
  }
  return true;
}

// A service set by the dialog's creator takes precedence over the built-in manager; ShellOpen
// chooses in the same way.
void TfrmPinPadSetup::OpenSlideShowManager(int32_t type, int32_t comPort) {
  if (services_.RunSlideShowManager)
    services_.RunSlideShowManager(type, comPort);
  else
    RunSlideShowManager(type, comPort);
}

void TfrmPinPadSetup::ShellOpen(const std::string& winPath) {
  if (services_.ShellOpenFile)
    services_.ShellOpenFile(winPath);
  else
    ShellOpenFile(winPath);
}

std::optional<std::string> TfrmPinPadSetup::RunOpenPictureDialog() {
  platform::OpenRequest request;
  request.title = "Logo Default Logo";
  request.filter = picture_.filter;
  request.fileName = picture_.fileName;
  request.defaultExtension = "bmp";
  return platform::ui().openFile(request);
}

// Each failed step returns an empty string, so a caller can't tell a missing file from a missing
// value. An empty file name means the loaded Keystrel.dll.
std::string ReadLibraryVersionValue(const std::string& valueName, const std::string& file) {
  const std::string path = file.empty() ? platform::loadedModulePath("Keystrel.dll") : file;
  if (path.empty()) return {};
  uint32_t handle = 0;
  const uint32_t size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return {};
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(path.c_str(), handle, size, block.data())) return {};
  void* translation = nullptr;
  uint32_t length = 0;
  // The translation table is a list of language and code page pairs, 16 bits each. Four bytes make
  // one pair, and just the first is used.
  if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) ||
      length < 4)
    return {};
  uint16_t pair[2];
  // Copied out because the block is a plain byte buffer with no promise of alignment for 16-bit
  // reads.
  std::memcpy(pair, translation, sizeof pair);
  char sub[32];
  // String values are filed under the pair as eight hex digits: 0x0409 and 0x04b0 give
  // \StringFileInfo\040904b0\, to which the value name is added.
  std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%.4x%.4x\\", static_cast<unsigned>(pair[0]),
                static_cast<unsigned>(pair[1]));
  void* value = nullptr;
  if (!VerQueryValueA(block.data(), (sub + valueName).c_str(), &value, &length) || !value)
    return {};
  // The value points into block, so it has to be copied before block goes out of scope.
  return std::string(static_cast<const char*>(value));
}

}  // namespace pinpad
