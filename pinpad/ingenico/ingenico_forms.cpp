// The form and text operations of the Ingenico pad object: forms stored, shown, checked and
// cleared, the text colours and the markup text on the pad's text screen.
#include "components/opos/opos_constants.h"
#include "pinpad/core/base/device_types.h"
#include "pinpad/core/base/keystrel_error.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/ingenico/ingenico_device.h"
#include "pinpad/ingenico/ingenico_protocol.h"
#include "platform/files.h"
#include "platform/ui_services.h"

namespace pinpad {
namespace {

constexpr const char* kKeystrel = "Keystrel";

void ShowError(const std::string& text) {
  platform::ui().messageBox(text, kKeystrel, platform::kMbOk | platform::kMbIconError);
}

}  // namespace

// ---- The base class's answers where the model has its own ----

void TPLOPOSPINPad::SetTextForeColor(int32_t) {}
void TPLOPOSPINPad::SetTextBackColor(int32_t) {}
bool TPLOPOSPINPad::ClearScreen() { return false; }
bool TPLOPOSPINPad::ClearAllFormsFromDevice() { return false; }
bool TPLOPOSPINPad::ValidateFormsExistOnDevice() { return false; }
// With this answer StoreForm returns false for every index before it touches the file or the
// control.
bool TPLOPOSPINPad::IsFormSupported(int32_t) { return false; }

// ---- Forms ----

bool TPLOPOSPINPad::ShowForm(int32_t index) {
  // Shows the form from the model's own form folder, so the caller needs only the index.
  return DisplayFormOnDevice(index, IngenicoFormPath(Info().GetFormFolder(), index));
}

bool TPLOPOSPINPad::DisplayFormOnDevice(int32_t index, const std::string& path) {
  if (!Form()) return false;
  try {
    // The form control is disabled before another form is put on the pad.
    EnableForm(false);
    // Starts as a failure, so a call that leaves rc unset is not taken for a success.
    int32_t rc = opos::OPOS_E_FAILURE;
    if (FAILED(Form()->DisplayFormOnDevice(index, path, &rc)) || rc != opos::OPOS_SUCCESS)
      return false;
    // Recorded only after the control has accepted the form; a refused one leaves the previous
    // index in place.
    currentForm_ = index;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A form the model does not support is skipped with false, while a missing file or a refusal by
// the control throws. The caller must have made sure that Form() exists.
bool TPLOPOSPINPad::StoreForm(int32_t index, const std::string& fileName, bool showAfterwards) {
  if (!IsFormSupported(index)) return false;
  const std::string path = Info().GetFormFolder() + "\\" + fileName;
  if (!platform::fileExists(path)) throw KeystrelError("File not found: " + path);
  int32_t rc = opos::OPOS_E_FAILURE;
  Form()->StoreFormOnDevice(index, path, &rc);
  if (rc != opos::OPOS_SUCCESS)
    throw KeystrelError("Error loading form: " + path + "\n\nError=" + std::to_string(rc));
  if (showAfterwards) {
    // Reset because rc still holds the success of the storing step.
    rc = opos::OPOS_E_FAILURE;
    // Calls the control directly so that the error code can go into the message; currentForm_ is
    // not changed on this path.
    Form()->DisplayFormOnDevice(index, path, &rc);
    if (rc != opos::OPOS_SUCCESS)
      throw KeystrelError("Error displaying form: " + path + "\n\nError=" + std::to_string(rc));
  }
  return true;
}

bool TPLOPOSPINPad::LoadAllFormsToDevice() {
  if (!Form()) return false;
  try {
    EnableForm(false);
    // The result is not looked at, so storing goes on even if the clearing failed.
    ClearAllFormsFromDevice();
    // An unsupported form is passed over, since StoreForm only returns false for it. An exception
    // ends the loop and leaves the forms after it unstored.
    for (const IngenicoFormToStore& f : kIngenicoFormsToStore)
      StoreForm(f.index, IngenicoFormFile(f.index), f.show);
    ShowForm(kFormLogo);
    return true;
  } catch (const std::exception& e) {
    ShowError(std::string("An error occurred while loading the form: \r\r") + e.what());
    return false;
  }
}

bool TIngenico::ClearAllFormsFromDevice() {
  if (!Form()) return false;
  try {
    const int32_t rc = FormDirectIO(kDirectIOClearForms, 0);
    if (rc == opos::OPOS_SUCCESS) return true;
    // Only an error code from the control is shown to the user; an exception gives false without a
    // message.
    ShowError("An error occurred while clearing all forms from the device: " + std::to_string(rc));
  } catch (const std::exception&) {
  }
  return false;
}

bool TIngenico::ValidateFormsExistOnDevice() {
  if (!Form()) return false;
  try {
    EnableForm(false);
    // The question to the pad stands left of "&& all" in the loop, so each of the four forms is
    // asked for even after one was missing. The logo form is not among them.
    bool all = true;
    for (int32_t index : {kFormYesNo, kFormDebitOrCredit, kFormSwipe, kFormSignature})
      all = FormDirectIO(kDirectIOFormExists, index) == opos::OPOS_SUCCESS && all;
    return all;
  } catch (const std::exception&) {
    return false;
  }
}

bool TIngenico::IsFormSupported(int32_t index) { return Info().IsFormSupported(index); }

// ---- Text ----

bool TIngenico::ClearScreen() {
  if (!Form()) return false;
  try {
    return FormDirectIO(kDirectIOClearText, 0) == opos::OPOS_SUCCESS;
  } catch (const std::exception&) {
    return false;
  }
}

void TIngenico::SetTextForeColor(int32_t color) {
  // Only the 6780 shows text in colours; the others always get code 1.
  const int32_t code = Info().Row().textColors ? IngenicoColorCode(color) : 1;
  // A failure to set the colour is dropped, so the text that follows is still shown.
  try {
    if (Form()) FormDirectIO(kDirectIOTextForeColor, code);
  } catch (const std::exception&) {
  }
}

void TIngenico::SetTextBackColor(int32_t color) {
  try {
    // The colour code is sent for every model here, unlike the text colour above.
    if (Form()) FormDirectIO(kDirectIOTextBackColor, IngenicoColorCode(color));
  } catch (const std::exception&) {
  }
}

// Returns true on each path, also without a form control or after an exception, which goes only to
// the debug log.
bool TPLOPOSPINPad::DisplayText(const std::string& text) {
  if (!Form()) return true;
  try {
    EnableForm(false);
    const IngenicoPadText layout =
        LayoutIngenicoText(text, Info().TextColumns(), Info().TextRows());
    // Font and colours are set before the text is written, so that they apply to it.
    Form()->put_FontTypeface(Info().FontTypeface());
    SetTextBackColor(kColorScreenBackground);
    SetTextForeColor(kColorBlack);
    int32_t rc = 0;
    if (layout.customLine) {
      if (!layout.text.empty())
        Form()->DisplayTextAt(*layout.customLine - 1, 0, layout.text, 0, &rc);
    } else {
      ClearScreen();
      Form()->DisplayText(layout.text, 0, &rc);
    }
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("Ingenico display text: ") + e.what());
  }
  return true;
}

}  // namespace pinpad
