/*
 * Runs the prompts, pictures and file transfers of a family of pads over a serial line. A prompt
 * typically resets the pad, shows a form, clears the receive state, waits for the answer and maps
 * it to a result code and its outputs; the mx functions build the commands and parse the replies.
 * In several prompts the status form can cancel or answer in the pad's place. DisplayBusy keeps a
 * reset out of a screen being drawn, KeepScreen lets one prompt leave its form up for the next,
 * and SlideCount, read from the settings, bounds both the slide show and the download.
 */
#include "pinpad/verifone/mx/mx_device.h"

#include <chrono>
#include <exception>
#include <thread>

#include "pinpad/core/card/card_swipe.h"
#include "pinpad/core/device/message_pump.h"
#include "pinpad/core/device/signature_prompt.h"
#include "pinpad/core/settings/device_settings.h"
#include "pinpad/core/base/html_parser.h"
#include "pinpad/core/device/pinpad_status_form.h"
#include "pinpad/core/settings/rm_registry.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "platform/files.h"

namespace pinpad {
namespace {

using mx::FormMode;

// Files the library reads from its picture folders: a logo or a slide, well under this.
constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

}  // namespace

TMXDevice::TMXDevice(const mx::Model& m) : model(m) {
  DeviceName = std::string(m.DeviceName);
  SetFrameLimits(mx::kFrameLimits);
}

TMXDevice::~TMXDevice() {
  try {
    ComPort.SetOpen(false);  // no receive handler may run into the filter while it goes
  } catch (const std::exception& e) {
    // The exception stops here because one that left a destructor would end the program.
    WriteDebugLog(std::string("!! Closing the port - ") + e.what());
  }
}

// --- Settings, line, link hooks -------------------------------------------------------------

int32_t TMXDevice::LoadSettings() {
  // This becomes true once the key is open, and false again if a read throws. A half-read key thus
  // counts as not opened, though ComNumber may already have its new value.
  bool opened = false;
  try {
    TRMRegistry reg;
    reg.RootKey = hkey_CURRENT_USER;
    reg.SubKey = DeviceSettingsKey(DeviceName);
    reg.AccessMask = TRSAccessMask{};
    reg.AccessMask.key_ALL_ACCESS = false;
    reg.AccessMask.key_READ = true;
    if (reg.OpenKey(true)) {
      opened = true;
      ComNumber = StrToIntDef(reg.ReadString("COM Port"), 1);
      SlideCount = reg.ReadInteger("SlideCount");
    }
    reg.CloseKey();
  } catch (const std::exception& e) {
    WriteDebugLog(std::string("LoadSettings: ") + e.what());
    opened = false;
  }
  // Zero slides make NextSlide refuse and leave LoadFormsToDevice with the logo alone.
  if (!opened) SlideCount = 0;
  // Here 1 means the settings were read and 0 that they were not, unlike the methods that return
  // kSuccess.
  return opened ? 1 : 0;
}

void TMXDevice::InitComPort() {
  ComPort.SetBaud(115200);
  ComPort.SetDataBits(8);
  ComPort.SetParity(platform::SerialParity::None);
  ComPort.SetStopBits(1);
}

bool TMXDevice::FilterReceivedChar(char c) { return filter_.FilterReceivedChar(c); }

void TMXDevice::ResetReceiveFilter() { filter_.Reset(); }

// --- Common steps ----------------------------------------------------------------------------

bool TMXDevice::Send(const std::string& command, bool reply) {
  // The reply flag asks for an answer beyond the acknowledgement. A true result does not prove
  // that the answer came, which is why SetToIdlePrompt also checks ReplyReceived.
  return SendPacket(BuildPacket(command), reply);
}

bool TMXDevice::ShowForm(std::string_view form, FormMode mode) {
  return Send(mx::InitFormCommand(form, mode), true) &&
         Send(std::string(mx::kShowFormCommand), true);
}

int32_t TMXDevice::Reset() {
  // DisplayText holds this flag while it sends a screen, and a reset in between would break into
  // that sequence.
  if (DisplayBusy) return kFunctionFailed;
  ResetReceiveState();
  return Send(std::string(mx::kResetCommand), false) ? kSuccess : Failure();
}

bool TMXDevice::SetToIdlePrompt() {
  if (Reset() != kSuccess) {
    WriteDebugLog("Failed to Reset in SetToIdlePrompt");
    return false;
  }
  // The pad must answer the idle form, not only acknowledge it: a pad whose form agent does not
  // answer would make every later command wait out its reply time, so it is not initialised.
  const bool answered = Send(mx::InitFormCommand(model.FormIdle, FormMode::Plain), true) &&
                        ReplyReceived() && Send(std::string(mx::kShowFormCommand), true) &&
                        ReplyReceived();
  if (!answered) WriteDebugLog("The pad does not answer its idle form");
  return answered;
}

int32_t TMXDevice::GetConfiguredDeviceCapsEx2(int32_t* deviceType, std::string* deviceName,
                                              bool* debitPIN, bool* cardSwipe, bool* signature,
                                              bool* promptDebitCredit, bool* promptYesNo,
                                              bool* displayText, bool* showLogo,
                                              bool* canadianDebit, bool* promptTip, bool* future1,
                                              bool* promptManualCardData) {
  // The capabilities are one constant set for all models; only the type and the name depend on the
  // device. Every output is written, so each pointer must be valid.
  const mx::Capabilities& c = mx::kCapabilities;
  *deviceType = model.DeviceType;
  *deviceName = DeviceName;
  *debitPIN = c.DebitPIN;
  *cardSwipe = c.CardSwipe;
  *signature = c.Signature;
  *promptDebitCredit = c.PromptDebitCredit;
  *promptYesNo = c.PromptYesNo;
  *displayText = c.DisplayText;
  *showLogo = c.ShowLogo;
  *canadianDebit = c.CanadianDebit;
  *promptTip = c.PromptTip;
  *future1 = c.Future1;
  *promptManualCardData = c.PromptManualCardData;
  return kSuccess;
}

// --- Prompts -------------------------------------------------------------------------------------

int32_t TMXDevice::TakeSwipe(const mx::CardSwipeReply& reply, std::string* trackData,
                             std::string* track1, std::string* track2, std::string* track3,
                             std::string* ccNum, std::string* expMonth, std::string* expYear,
                             std::string* name) {
  // A card-data frame without a track is no swipe: nothing to hand out.
  *trackData = mx::TrackDataOf(reply.track1, reply.track2);
  // On this path trackData has been set to empty and the other outputs keep what the caller had in
  // them.
  if (trackData->empty()) {
    WriteDebugLog("PromptCardSwipe: the card data hold no track");
    return kFunctionFailed;
  }
  *track1 = reply.track1;
  *track3 = reply.track3;
  *track2 = reply.track2;
  // An empty track 2 or a lone "0" is handed over as it came, without sentinels.
  if (!reply.track2.empty() && reply.track2 != "0") {
    std::string wrapped = mx::WrapTrack(reply.track2, ';');
    // The assignment copies, so the local text still holds the track and has to be wiped by
    // itself.
    track2->assign(wrapped);
    WipeText(wrapped);
  }
  std::string input = mx::CardParserInput(reply.track1, reply.track2);
  ParseCardSwipe(input, IgnoreErrorTracks,
                 {.ccNum = ccNum, .expMonth = expMonth, .expYear = expYear, .name = name});
  WipeText(input);
  return kSuccess;
}

int32_t TMXDevice::PromptCardSwipe(std::string* trackData, std::string* track1, std::string* track2,
                                   std::string* track3, std::string* ccNum, std::string* expMonth,
                                   std::string* expYear, std::string* name) {
  int32_t result = kSuccess;
  if (Reset() != kSuccess || !ShowForm(model.FormSwipe, FormMode::Input)) {
    result = Failure();
  } else {
    // The receive state is cleared after the form's replies and before the reader starts; cleared
    // any later, it could take a swipe with it.
    ResetReceiveState();
    if (!Send(std::string(mx::kStartCardReaderCommand), false)) {
      result = Failure();
    } else {
      ProcessPendingMessages();
      auto raw = WaitForResponseFields(0);
      if (!raw) {
        // No fields can mean that the operator cancelled on the status form, so that is asked
        // before the wait counts as a failure.
        result = StatusFormCancelled() ? kFunctionCanceled : Failure();
      } else {
        mx::CardSwipeReply reply = mx::ParseCardData(*raw);
        // The raw text is wiped before the reply is used, so the reply must own its tracks and not
        // point into it.
        WipeText(*raw);
        if (reply.kind == mx::CardSwipeReply::Kind::Cancelled) {
          result = kFunctionCanceled;
        } else if (reply.kind == mx::CardSwipeReply::Kind::Malformed) {
          result = kFunctionFailed;
        } else {
          result =
              TakeSwipe(reply, trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
        }
        // The tracks are wiped for every kind of reply, not only for a swipe that was handed out.
        WipeText(reply.track1);
        WipeText(reply.track2);
        WipeText(reply.track3);
      }
    }
  }
  // Closing runs on every path, a failed reset included.
  Closing();
  return result;
}

int32_t TMXDevice::PromptDebitOrCredit(int32_t* cardType) {
  // This value remains when the status form delivers a key that is neither debit nor credit.
  int32_t result = kFunctionFailed;
  if (Reset() != kSuccess || !ShowForm(model.FormTransaction, FormMode::Input)) {
    result = Failure();
  } else {
    ResetReceiveState();
    if (auto reply = WaitForResponseText(kAnswerWaitMs)) {
      if (*reply == model.EventDebit) {
        *cardType = 0;
        result = kSuccess;
      } else if (*reply == model.EventCredit) {
        *cardType = 1;
        result = kSuccess;
      } else {
        // Any text other than the model's two events counts as a cancel, and cardType is then left
        // unset.
        result = kFunctionCanceled;
      }
    } else if (StatusFormCancelled()) {
      result = kFunctionCanceled;
    } else if (StatusFormKeyPressed()) {
      const int32_t key = TakeStatusFormKey();
      if (key == kKeyDebit || key == kKeyCredit) {
        *cardType = key == kKeyCredit ? 1 : 0;
        result = kSuccess;
      }
    } else {
      result = Failure();
    }
  }
  Closing();
  return result;
}

int32_t TMXDevice::PromptYesNo(const std::string& text, bool* yesNo) {
  int32_t result = kFunctionFailed;
  // ShowForm cannot be used here, because the text must be cleared and filled in between loading
  // the form and showing it.
  if (Reset() != kSuccess || !Send(mx::InitFormCommand(model.FormYesNo, FormMode::None), true) ||
      !Send(mx::ClearTextCommand(), true) || !Send(mx::AddTextCommand(text), true) ||
      !Send(std::string(mx::kShowFormCommand), true)) {
    result = Failure();
  } else {
    ResetReceiveState();
    // Any reply other than the model's yes event reads as no and still succeeds, whereas
    // PromptDebitOrCredit takes an unknown reply as a cancel.
    if (auto reply = WaitForResponseText(kAnswerWaitMs)) {
      *yesNo = *reply == model.EventYes;
      result = kSuccess;
    } else if (StatusFormKeyPressed()) {
      const int32_t key = TakeStatusFormKey();
      if (key == kKeyYes || key == kKeyNo) {
        *yesNo = key == kKeyYes;
        result = kSuccess;
      }
    } else if (StatusFormCancelled()) {
      result = kFunctionCanceled;
    } else {
      result = Failure();
    }
  }
  // PromptTipEx keeps the question on the pad between its steps, unless it failed.
  if (!KeepScreen || result != kSuccess) Closing();
  return result;
}

int32_t TMXDevice::PromptDebitPIN(const std::string& title, const std::string& ccNum,
                                  const std::string&, std::string* pinBlock, std::string* pinKey) {
  Reset();
  ResetReceiveState();
  std::string line1, line2;
  // No form is loaded for the PIN; the title, split into two lines for this screen's width,
  // travels inside the PIN command.
  mx::PinPromptLines(title, model.screen.ScreenWidth, line1, line2);
  int32_t result = kFunctionFailed;
  SecureText command(mx::PinEntryCommand(ccNum, line1, line2));
  // The command contains the card number. The plain copy is a temporary that lives only until this
  // call to Send has returned.
  if (!Send(PlainCopy(command).str(), false)) {
    result = Failure();
  } else if (auto reply = WaitForResponseText(kPinWaitMs)) {
    mx::PinReply pin = mx::ParsePinReply(*reply);
    WipeText(*reply);
    // The result starts as kFunctionFailed, so the kinds without a PIN need to set it only for a
    // cancel.
    switch (pin.kind) {
      case mx::PinReply::Kind::NoKeys:
        WriteDebugLog("PINPad is not injected with proper keys");
        break;
      case mx::PinReply::Kind::Cancelled: result = kFunctionCanceled; break;
      case mx::PinReply::Kind::Failed: break;
      case mx::PinReply::Kind::Entered:
        *pinBlock = pin.pinBlock;
        *pinKey = pin.pinKey;
        result = kSuccess;
        break;
    }
    // The caller has its own copies by now, and these are wiped whatever the kind.
    WipeText(pin.pinBlock);
    WipeText(pin.pinKey);
  } else {
    result = Failure();
  }
  Closing();
  return result;
}

// tipAmount is zeroed once the reset has succeeded and changes again only for an entered tip; a
// failed reset leaves it untouched.
int32_t TMXDevice::PromptTip(int32_t* tipAmount) {
  if (Reset() != kSuccess) return Failure();
  *tipAmount = 0;
  if (!ShowForm(model.FormTip, FormMode::Plain)) return Failure();
  ResetReceiveState();
  int32_t result = kFunctionFailed;
  if (auto reply = WaitForResponseText(kAnswerWaitMs)) {
    // A reply that is neither a cancel nor an entered tip leaves the result at kFunctionFailed.
    const mx::TipReply tip = mx::ParseTipReply(*reply);
    if (tip.kind == mx::TipReply::Kind::Cancelled) {
      result = kFunctionCanceled;
    } else if (tip.kind == mx::TipReply::Kind::Entered) {
      *tipAmount = tip.cents;
      result = kSuccess;
    }
  } else {
    result = Failure();
  }
  Closing();
  return result;
}

int32_t TMXDevice::PromptTipEx(int32_t, const std::string& amount, int32_t* tipAmount) {
  if (Reset() != kSuccess) return Failure();
  *tipAmount = 0;
  // Sums are kept in whole cents, so no rounding enters. An amount of "50.00" is 5000; with a tip
  // of 500 the confirmation shows 5500 as "55.00".
  const auto total = ParseAmountCents(amount);
  if (!total) {
    WriteDebugLog("PromptTipEx: the amount is not a number");
    Closing();
    return kFunctionFailed;
  }
  bool yes = false;
  // The flag is set around this one call only. Left on, it would stop later yes/no prompts from
  // closing after an answer.
  KeepScreen = true;
  int32_t asked = PromptYesNo(mx::TipQuestion(FormatCents(*total)), &yes);
  KeepScreen = false;
  // PromptYesNo has already closed the screen when it fails, so nothing is left to do.
  if (asked != kSuccess) return asked;
  // An answered no is a success for PromptYesNo, which therefore kept the screen up, so it is
  // closed here.
  if (!yes) {
    Closing();
    return kFunctionCanceled;
  }
  if (!ShowForm(model.FormTip, FormMode::Plain)) return Failure();
  ResetReceiveState();
  int32_t result = kFunctionFailed;
  if (auto reply = WaitForResponseText(kAnswerWaitMs)) {
    const mx::TipReply tip = mx::ParseTipReply(*reply);
    if (tip.kind == mx::TipReply::Kind::Cancelled) {
      result = kFunctionCanceled;
    } else if (tip.kind == mx::TipReply::Kind::Entered) {
      *tipAmount = tip.cents;
      KeepScreen = true;
      // tipAmount is already set while the customer is asked to confirm, so its value counts only
      // together with kSuccess.
      asked = PromptYesNo(mx::TipConfirmation(FormatCents(*total + tip.cents)), &yes);
      KeepScreen = false;
      result = asked != kSuccess ? kFunctionFailed : (yes ? kSuccess : kFunctionCanceled);
    }
  } else {
    result = Failure();
  }
  // After a failed confirmation PromptYesNo has closed too, so Closing has to bear a second call.
  Closing();
  return result;
}

// --- Signature ---------------------------------------------------------------------------------

bool TMXDevice::PrepareSignature() {
  // A model without this step counts as prepared, and nothing is sent.
  if (!model.PrepareSignature) return true;
  if (Send(std::string(mx::kPrepareSignatureCommand), false)) return true;
  Closing();
  return false;
}

int32_t TMXDevice::PromptSignature(const std::string&, std::string* fileName,
                                   bool displayCapturedSignature) {
  // Retry on the PC captures again (with the reset and the form); the last capture counts.
  const int32_t result = RunSignaturePrompt(*this, displayCapturedSignature, fileName,
                                            [this] { return CaptureSignature(); });
  Closing();
  return result;
}

int32_t TMXDevice::CaptureSignature() {
  if (Reset() != kSuccess || !ShowForm(model.FormSignature, FormMode::Input)) return Failure();
  ResetReceiveState();
  if (!PrepareSignature()) return Failure();
  if (!Send(std::string(mx::kStartSignatureCommand), false)) return Failure();
  if (!Send(std::string(mx::kRequestSignatureCommand), true)) return Failure();

  auto frames = WaitForPacketBurst(kUploadWaitMs, true);
  if (!frames) {
    // No upload has several causes, tried in order: a cancel on the status form, a line that is
    // down, and last a short further wait. A text that arrives in that wait means a cancel,
    // silence a failure. The line is checked first so that a dead one is not waited on.
    if (StatusFormCancelled()) return kFunctionCanceled;
    if (LinkDown()) return kCommunicationError;
    return WaitForResponseText(kLateFrameWaitMs) ? kFunctionCanceled : kFunctionFailed;
  }
  const mx::SignatureUpload upload = mx::AssembleSignature(*frames);
  // An empty upload is a cancel, while one with parts lacking is a failure.
  if (upload.kind == mx::SignatureUpload::Kind::Empty) return kFunctionCanceled;
  if (upload.kind != mx::SignatureUpload::Kind::Complete) {
    WriteDebugLog("The signature upload is incomplete");
    return kFunctionFailed;
  }
  // Only a complete upload is saved, and a save that fails is a failure.
  return SaveSignatureFile(upload.data) ? kSuccess : kFunctionFailed;
}

// --- Text, images and files --------------------------------------------------------------------

int32_t TMXDevice::DisplayText(const std::string& text) {
  if (DisplayBusy) {
    WriteDebugLog("Will not display Text.");
    return kFunctionFailed;
  }
  DisplayBusy = true;
  HTMLParser parser;
  // The width must be set before Parse, so that the lines are laid out for this model's screen.
  parser.LineWidth = model.screen.CharsPerLine;
  parser.Parse(text);
  int32_t result = kSuccess;
  // The blank form is shown first and the commands below then fill it, so a failure midway leaves
  // the lines already sent on the pad.
  if (!Send(mx::InitFormCommand(model.FormBlank, FormMode::Plain), true) ||
      !Send(std::string(mx::kShowFormCommand), true)) {
    result = Failure();
  } else {
    for (const std::string& command : mx::BuildScreenCommands(parser.Lines, model.screen)) {
      if (!Send(command, true)) {
        result = Failure();
        break;
      }
    }
  }
  // Every path since the flag was set passes here. A return added above would leave it set, and
  // Reset and DisplayText would refuse from then on.
  DisplayBusy = false;
  return result;
}

int32_t TMXDevice::ShowDeviceImage(const std::string& fileName) {
  if (!mx::IsPadFileName(fileName)) return kFunctionFailed;
  if (Reset() != kSuccess) return Failure();
  if (!Send(mx::InitFormCommand(mx::kImageForm, FormMode::Plain), true)) return Failure();
  // This drops the form's own reply, so that the text awaited below is the answer to the file
  // name.
  ResetReceiveState();
  if (!Send(mx::SetPropertyCommand("IMAGE_FILE_NAME", "STRING", fileName), true)) return Failure();
  auto reply = WaitForResponseText(kImageReplyWaitMs);
  if (!reply) return Failure();
  if (!mx::ImagePropertyAccepted(*reply)) return kFunctionFailed;
  // The picture is made visible and the form shown only after the pad has accepted the file.
  if (!Send(mx::SetPropertyCommand("VISIBLE", "BOOL", "1"), true) ||
      !Send(std::string(mx::kShowFormCommand), true))
    return Failure();
  return kSuccess;
}

int32_t TMXDevice::ShowLogo() { return ShowDeviceImage(std::string(mx::kLogoFile)); }

// Returns 1 for a slide shown and 0 for one that could not be shown; kFunctionFailed means there
// was nothing to try.
int32_t TMXDevice::NextSlide(const std::atomic<bool>& stop) {
  if (!Initialized || SlideCount <= 0) return kFunctionFailed;
  // The object needs a name: an unnamed temporary would be gone before the slide is sent.
  Interruption interruption(*this, stop);
  // Slides are numbered from 1 and wrap: with three slides an index of 0, 1, 2, 3 becomes 1, 2, 3,
  // 1. The check above rules out a division by zero. The index moves on even if the slide fails,
  // so one bad file does not hold up the rest.
  SlideIndex = SlideIndex % SlideCount + 1;
  return ShowDeviceImage(SlideFileName(SlideIndex)) == kSuccess ? 1 : 0;
}

int32_t TMXDevice::LoadFormsToDevice() {
  // The settings are read again so that the loop uses the current SlideCount; if that fails, the
  // count is 0 and only the logo is sent.
  LoadSettings();
  const std::string folder = GetDataFolder() + "\\Keystrel\\" + DeviceName;
  // kSuccess is 0, so any other code ends the whole download at the first file that fails.
  if (int32_t r = DownloadFile(folder, std::string(mx::kLogoFile))) return r;
  for (int i = 1; i <= SlideCount; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kSlidePauseMs));
    // The pause blocks this thread, so messages that piled up meanwhile are handled before the
    // next file.
    ProcessPendingMessages();
    if (int32_t r = DownloadFile(folder, SlideFileName(i))) return r;
  }
  return kSuccess;
}

int32_t TMXDevice::DownloadFile(const std::string& folder, const std::string& fileName) {
  if (!mx::IsPadFileName(fileName)) {
    WriteDebugLog("DownloadFile: not a file name: " + fileName);
    return kFunctionFailed;
  }
  const std::string path = folder + "\\" + fileName;
  std::optional<std::string> bytes;
  if (platform::fileExists(path)) bytes = platform::readFileBytes(path);
  // A missing file, an unreadable one and one over the limit all end here, before anything is sent
  // to the pad.
  if (!bytes || bytes->size() > kMaxFileBytes) {
    WriteDebugLog("DownloadFile: cannot read " + path);
    return kFunctionFailed;
  }
  const std::vector<mx::FileChunk> chunks = mx::PlanFileChunks(bytes->size());
  // Without a chunk to send, the pad is not told of the file at all.
  if (chunks.empty()) return kFunctionFailed;

  ResetReceiveState();
  if (!Send(mx::AnnounceFileCommand(fileName, bytes->size()), false)) return Failure();
  // The chunks may follow only once the pad has answered the announced name and size as ready.
  auto ready = WaitForResponseText(kTransferReplyWaitMs);
  if (!ready) return Failure();
  if (!mx::TransferReady(*ready)) return kFunctionFailed;

  for (const mx::FileChunk& chunk : chunks) {
    // Clearing before each chunk keeps earlier answers out of the final wait, which then judges
    // only what arrives from the last chunk on.
    ResetReceiveState();
    if (!Send(mx::FileChunkCommand(chunk, *bytes), true)) return Failure();
  }
  auto done = WaitForPacketBurst(kTransferDoneWaitMs, false);
  if (!done) return Failure();
  return mx::TransferDone(*done) ? kSuccess : kFunctionFailed;
}

// --- Models ------------------------------------------------------------------------------------

TMX830::TMX830() : TMXDevice(*mx::FindModel(kVeriFoneMx830)) {}
// The result of FindModel is dereferenced at once, so each type named in these constructors must
// have its entry in the model table.
TMX850::TMX850() : TMXDevice(*mx::FindModel(kVeriFoneMx850)) {}
TMX860::TMX860() : TMXDevice(*mx::FindModel(kVeriFoneMx860)) {}
TMX870::TMX870() : TMXDevice(*mx::FindModel(kVeriFoneMx870)) {}
TMX880::TMX880() : TMXDevice(*mx::FindModel(kVeriFoneMx880)) {}

// An unknown type gives a null pointer, which the caller must check. A new model needs its table
// entry, its class and a case here.
std::unique_ptr<TPINPad> CreateMXDevice(int32_t deviceType) {
  switch (deviceType) {
    case kVeriFoneMx830: return std::make_unique<TMX830>();
    case kVeriFoneMx850: return std::make_unique<TMX850>();
    case kVeriFoneMx860: return std::make_unique<TMX860>();
    case kVeriFoneMx870: return std::make_unique<TMX870>();
    case kVeriFoneMx880: return std::make_unique<TMX880>();
    default: return nullptr;
  }
}

}  // namespace pinpad
