/*
 * Carries each call on the COM object over to the flat PINDevice_ export functions. Text arguments
 * go from UTF-8 to ANSI in zero-filled buffers of the size the export works with, the export
 * writes into such buffers or into local numbers, and the results are converted back into the
 * caller's variables. The device's outcome travels in TranResult, while the HRESULT tells only
 * whether the call itself went through. The objects share one live count, and the last one to go
 * closes a device that is still open.
 */
#include "pinpad/core/com/com_pinpad.h"

#include <algorithm>
#include <atomic>
#include <string_view>

#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/core/device/library_state.h"
#include "pinpad/core/card/secure_text.h"
#include "pinpad/core/windows/slide_show.h"
#include "platform/com/error_info.h"
#include "platform/text.h"

namespace pinpad {
namespace {

namespace ex = pinpad::exports;
using platform::com::guarded;

// The size counts the terminating zero, so one character fewer fits.
constexpr size_t kDisplayTextCharacters = KEYSTREL_DISPLAY_TEXT_SIZE - 1;

// Atomic, so that objects created and released on different threads are still counted correctly.
std::atomic<long> g_liveObjects{0};

// An empty output buffer of `capacity` bytes on pages left out of core dumps (a short one too):
// the buffers carry card data, PIN blocks and the caller marker.
using Buffer = ExcludedString;
// The size is set to the capacity, so an export may write that many bytes through data(). The zero
// fill makes a buffer the export never touched read back as an empty text. Reserving at least 32
// keeps even a buffer of a few bytes out of the string object itself, where it would lie outside
// the excluded pages.
Buffer Out(size_t capacity) {
  Buffer buffer;
  buffer.reserve(std::max<size_t>(capacity, 32));
  buffer.assign(capacity, '\0');
  return buffer;
}

// A buffer of `capacity` bytes holding a text (an in or in/out argument). A text that does not
// fit is handed over whole: the export refuses it by its own limits.
Buffer In(const std::string& utf8, size_t capacity) {
  // The converted text lies on the ordinary heap, so it is wiped below once the buffer has its
  // copy.
  std::string ansi = platform::utf8ToAnsi(utf8);
  Buffer buffer = Out(std::max(capacity, ansi.size()));
  // Overwrites as many bytes as it puts in, so the size stays and the zeros behind the text end
  // it. "1234" in a capacity of 10 gives four characters and six zeros. A text that fills the
  // buffer is ended by the string's own terminating zero.
  buffer.replace(0, ansi.size(), ansi);
  WipeText(ansi);
  return buffer;
}

// The text a buffer holds, back in UTF-8.
std::string TextOf(const Buffer& buffer) {
  // Going through c_str() stops at the first zero. Taking the buffer's full size would carry the
  // zero padding into the caller's text.
  return platform::ansiToUtf8(std::string_view(buffer.c_str()));
}

// Wipes and empties each buffer in turn, so it has to come after the last TextOf on them.
template <class... S>
void Wipe(S&... buffers) {
  (WipeText(buffers), ...);
}

// The exports take and give truth values as single bytes.
uint8_t Flag(bool value) { return value ? 1 : 0; }

// One method: the result starts as 4, so an exception leaves 4 there; the exception becomes the
// thread's error information and DISP_E_EXCEPTION.
template <class Body>
HRESULT Run(int32_t* tranResult, Body&& body) noexcept {
  // Checked before anything runs: without a place for the result, the device is not touched.
  if (!tranResult) return E_POINTER;
  return guarded(kPINPadProgID, IPINPad10::iid, [&]() -> HRESULT {
    *tranResult = kFunctionFailed;
    *tranResult = body();
    // S_OK also when the body gave an error code. A refusal by the device is an ordinary result in
    // TranResult, and only an exception changes the HRESULT.
    return S_OK;
  });
}

}  // namespace

// Paired with the destructor's decrement, which decides when the device is closed.
TPINPadImpl::TPINPadImpl() { ++g_liveObjects; }

TPINPadImpl::~TPINPadImpl() {
  // Decrement and test use one atomic value, so of two objects released at the same moment only
  // one sees zero. With two objects alive, the first release gives 1 and returns here; the second
  // gives 0 and goes on to close.
  if (--g_liveObjects > 0) return;
  // The last object: an open device (or a running slide show) is not left behind.
  try {
    // Close is called only when there is something to end. An exception leaving a destructor would
    // end the process, so a failing close is swallowed.
    if (DeviceLives() || IsSlideShowRunning()) dispatch::Close(0);
  } catch (...) {
  }
}

// A snapshot: another thread may change the count right after it is read.
long TPINPadImpl::LiveObjects() { return g_liveObjects.load(); }

HRESULT TPINPadImpl::EditSetup(int32_t hHandle, int32_t* TranResult) {
  // The result is 0 whenever the export returns, so a caller sees 4 here only after an exception.
  return Run(TranResult, [&] {
    ex::PINDevice_EditSetup(static_cast<uint32_t>(hHandle));
    return 0;
  });
}

HRESULT TPINPadImpl::Init(int32_t hHandle, int32_t* TranResult) {
  // COM passes the window handle as a signed number. The cast keeps its 32 bits, so -1 arrives as
  // 0xFFFFFFFF.
  return Run(TranResult, [&] { return ex::PINDevice_Init(static_cast<uint32_t>(hHandle)); });
}

HRESULT TPINPadImpl::Close(int32_t hHandle, int32_t* TranResult) {
  return Run(TranResult, [&] { return ex::PINDevice_Close(static_cast<uint32_t>(hHandle)); });
}

HRESULT TPINPadImpl::Reset(int32_t hHandle, int32_t* TranResult) {
  return Run(TranResult, [&] { return ex::PINDevice_Reset(static_cast<uint32_t>(hHandle)); });
}

HRESULT TPINPadImpl::GetConfiguredDevice(int32_t* Device, int32_t* TranResult) {
  // The export's return value is the device and not a result code, so it goes to Device and the
  // result is a plain 0.
  return Run(TranResult, [&] {
    *Device = ex::PINDevice_GetConfiguredDevice();
    return 0;
  });
}

HRESULT TPINPadImpl::GetConfiguredDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                             bool* DebitPIN, bool* CardSwipe, bool* Signature,
                                             bool* PromptDebitCredit, int32_t* TranResult) {
  // The outputs are cleared before the export runs, so an exception in it leaves no values of an
  // earlier call. Afterwards they are filled whatever the result code is, so a caller must look at
  // TranResult before using them.
  return Run(TranResult, [&] {
    Buffer name = Out(KEYSTREL_TEXT_SIZE);
    int32_t type = 0;
    uint8_t debit = 0, swipe = 0, signature = 0, debitCredit = 0;
    *DeviceType = 0;
    DeviceName->clear();
    *DebitPIN = *CardSwipe = *Signature = *PromptDebitCredit = false;
    int32_t result = ex::PINDevice_GetConfiguredDeviceCaps(&type, name.data(), &debit, &swipe,
                                                           &signature, &debitCredit);
    *DeviceType = type;
    *DeviceName = TextOf(name);
    *DebitPIN = debit;
    *CardSwipe = swipe;
    *Signature = signature;
    *PromptDebitCredit = debitCredit;
    return result;
  });
}

HRESULT TPINPadImpl::PromptCardSwipe(int32_t hHandle, std::string* TrackData, std::string* Track1,
                                     std::string* Track2, std::string* Track3, std::string* CCNum,
                                     std::string* ExpMonth, std::string* ExpYear, std::string* Name,
                                     int32_t* TranResult) {
  return Run(TranResult, [&] {
    // Name is an in/out argument: its incoming text is copied into the buffer here, which must
    // happen before the loop below empties the caller's string.
    Buffer trackData = Out(KEYSTREL_TRACK_DATA_SIZE), track1 = Out(KEYSTREL_TEXT_SIZE),
           track2 = Out(KEYSTREL_TEXT_SIZE), track3 = Out(KEYSTREL_TEXT_SIZE),
           ccNum = Out(KEYSTREL_SWIPE_CARD_NUMBER_SIZE), expMonth = Out(KEYSTREL_SWIPE_EXPIRY_SIZE),
           expYear = Out(KEYSTREL_SWIPE_EXPIRY_SIZE), name = In(*Name, KEYSTREL_TEXT_SIZE);
    // WipeText overwrites the whole capacity, where clear() would only set the length to zero.
    // Card data of an earlier swipe in the same strings is thus gone even if this call fails.
    for (std::string* out : {TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name})
      WipeText(*out);
    int32_t result = ex::PINDevice_PromptCardSwipe(
        static_cast<uint32_t>(hHandle), trackData.data(), track1.data(), track2.data(),
        track3.data(), ccNum.data(), expMonth.data(), expYear.data(), name.data());
    *TrackData = TextOf(trackData);
    *Track1 = TextOf(track1);
    *Track2 = TextOf(track2);
    *Track3 = TextOf(track3);
    *CCNum = TextOf(ccNum);
    *ExpMonth = TextOf(expMonth);
    *ExpYear = TextOf(expYear);
    *Name = TextOf(name);
    // The caller's strings now hold the values, so the working copies go at once and don't wait
    // for the end of the scope.
    Wipe(trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return result;
  });
}

HRESULT TPINPadImpl::PromptDebitOrCredit(int32_t hHandle, int32_t* CardType, int32_t* TranResult) {
  return Run(TranResult, [&] {
    // The export writes to a local, and CardType is set only once it has returned.
    int32_t cardType = 0;
    int32_t result = ex::PINDevice_PromptDebitOrCredit(static_cast<uint32_t>(hHandle), &cardType);
    *CardType = cardType;
    return result;
  });
}

HRESULT TPINPadImpl::PromptDebitPIN(int32_t hHandle, const std::string& CCNum,
                                    const std::string& Amount, std::string* PINBlock,
                                    std::string* PINKey, int32_t* TranResult) {
  return Run(TranResult, [&] {
    // The card number and amount only go in; the PIN block and key only come out, so their buffers
    // start as zeros.
    Buffer ccNum = In(CCNum, KEYSTREL_PIN_CARD_NUMBER_SIZE),
           amount = In(Amount, KEYSTREL_AMOUNT_SIZE), pinBlock = Out(KEYSTREL_PIN_SIZE),
           pinKey = Out(KEYSTREL_PIN_SIZE);
    PINBlock->clear();
    PINKey->clear();
    int32_t result = ex::PINDevice_PromptPIN(static_cast<uint32_t>(hHandle), ccNum.c_str(),
                                             amount.c_str(), pinBlock.data(), pinKey.data());
    *PINBlock = TextOf(pinBlock);
    *PINKey = TextOf(pinKey);
    // Comes after both conversions, since a wiped buffer reads back as empty.
    Wipe(ccNum, pinBlock, pinKey);
    return result;
  });
}

HRESULT TPINPadImpl::PromptSignature(int32_t hHandle, const std::string& Title,
                                     std::string* FileName, int32_t* TranResult) {
  // The short form is the extended one with the captured signature displayed. That method does the
  // clearing and error handling, so a second Run here would add nothing.
  return PromptSignatureEx(hHandle, Title, true, FileName, TranResult);
}

HRESULT TPINPadImpl::PromptAll(int32_t hHandle, const std::string& Amount, bool PromptCardSwipe,
                               bool PromptDebitOrCredit, bool PromptSignature,
                               std::string* TrackData, std::string* Track1, std::string* Track2,
                               std::string* Track3, std::string* CCNum, std::string* ExpMonth,
                               std::string* ExpYear, std::string* Name, int32_t* CardType,
                               std::string* PINBlock, std::string* PINKey,
                               const std::string& SigTitle, std::string* SigFileName,
                               bool* SigAvailable, int32_t* TranResult) {
  return Run(TranResult, [&] {
    // CCNum and PINKey are in/out here, so their texts are taken before the wiping loop, while
    // Name is output only, the reverse of PromptCardSwipe. The buffer sizes also differ from that
    // method's, for example for the track data, so the two lists can't be shared.
    Buffer amount = In(Amount, KEYSTREL_AMOUNT_SIZE), trackData = Out(KEYSTREL_TEXT_SIZE),
           track1 = Out(KEYSTREL_TEXT_SIZE), track2 = Out(KEYSTREL_TEXT_SIZE),
           track3 = Out(KEYSTREL_TEXT_SIZE), ccNum = In(*CCNum, KEYSTREL_ALL_CARD_NUMBER_SIZE),
           expMonth = Out(KEYSTREL_ALL_EXPIRY_SIZE), expYear = Out(KEYSTREL_ALL_EXPIRY_SIZE),
           name = Out(KEYSTREL_TEXT_SIZE), pinBlock = Out(KEYSTREL_TEXT_SIZE),
           pinKey = In(*PINKey, KEYSTREL_TEXT_SIZE), sigTitle = In(SigTitle, KEYSTREL_TEXT_SIZE),
           sigFileName = Out(KEYSTREL_TEXT_SIZE);
    // The card type goes in as well as out: the export starts from the caller's value.
    int32_t cardType = *CardType;
    // The title and amount are inputs and stay as they are. The strings listed here have either
    // been copied into buffers already or carry nothing in.
    for (std::string* out : {TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name,
                             PINBlock, PINKey, SigFileName})
      WipeText(*out);
    *SigAvailable = false;
    uint8_t sigAvailable = 0;
    // Many neighbouring arguments have the same type, so the compiler would not notice two of them
    // swapped. The order has to follow the export's declaration.
    int32_t result = ex::PINDevice_PromptAll(
        static_cast<uint32_t>(hHandle), amount.c_str(), Flag(PromptCardSwipe),
        Flag(PromptDebitOrCredit), Flag(PromptSignature), trackData.data(), track1.data(),
        track2.data(), track3.data(), ccNum.data(), expMonth.data(), expYear.data(), name.data(),
        &cardType, pinBlock.data(), pinKey.data(), sigTitle.c_str(), sigFileName.data(),
        &sigAvailable);
    *TrackData = TextOf(trackData);
    *Track1 = TextOf(track1);
    *Track2 = TextOf(track2);
    *Track3 = TextOf(track3);
    *CCNum = TextOf(ccNum);
    *ExpMonth = TextOf(expMonth);
    *ExpYear = TextOf(expYear);
    *Name = TextOf(name);
    *CardType = cardType;
    *PINBlock = TextOf(pinBlock);
    *PINKey = TextOf(pinKey);
    *SigFileName = TextOf(sigFileName);
    *SigAvailable = sigAvailable != 0;
    // Covers the card and PIN buffers. The amount, the title and the file name are left to their
    // destructors.
    Wipe(trackData, track1, track2, track3, ccNum, expMonth, expYear, name, pinBlock, pinKey);
    return result;
  });
}

HRESULT TPINPadImpl::GetResultMessage(int32_t ResultCode, std::string* Message) {
  // There is no TranResult in this call, so Run can't serve it. The null test and the exception
  // handling are done here in the same way.
  if (!Message) return E_POINTER;
  return guarded(kPINPadProgID, IPINPad10::iid, [&]() -> HRESULT {
    *Message = platform::ansiToUtf8(ex::PINDevice_GetResultMessage(ResultCode));
    return S_OK;
  });
}

HRESULT TPINPadImpl::GetConfiguredDeviceCapsEx(int32_t* DeviceType, std::string* DeviceName,
                                               bool* DebitPIN, bool* CardSwipe, bool* Signature,
                                               bool* PromptDebitCredit, bool* PromptYesNo,
                                               bool* DisplayText, bool* ShowLogo,
                                               bool* CanadianDebit, bool* PromptTip, bool* Future1,
                                               int32_t* TranResult) {
  return Run(TranResult, [&] {
    Buffer name = Out(KEYSTREL_TEXT_SIZE);
    int32_t type = 0;
    // One byte for each flag in the export's order. All start at 0, so a flag the export leaves
    // alone reads as false.
    uint8_t f[10] = {};
    *DeviceType = 0;
    DeviceName->clear();
    // This list has all ten flags, Future1 included. It is the only place where Future1 gets its
    // value.
    for (bool* flag : {DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo, DisplayText,
                       ShowLogo, CanadianDebit, PromptTip, Future1})
      *flag = false;
    int32_t result = ex::PINDevice_GetConfiguredDeviceCapsEx(
        &type, name.data(), &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9]);
    *DeviceType = type;
    *DeviceName = TextOf(name);
    // The position ties an output to its byte: f[4] goes to PromptYesNo and f[8] to PromptTip. The
    // table ends there, so f[9] is received but never passed on. A new entry must keep this order.
    bool* flags[] = {DebitPIN,    CardSwipe, Signature,     PromptDebitCredit, PromptYesNo,
                     DisplayText, ShowLogo,  CanadianDebit, PromptTip};
    for (size_t i = 0; i < std::size(flags); ++i) *flags[i] = f[i] != 0;
    // Future1 stays false.
    return result;
  });
}

HRESULT TPINPadImpl::PromptYesNo(int32_t hHandle, const std::string& Text, bool* YesNo,
                                 int32_t* TranResult) {
  return Run(TranResult, [&] {
    Buffer text = In(Text, KEYSTREL_TEXT_SIZE);
    // After an exception in the export, YesNo is false and the result is 4. A false is therefore
    // an answer only together with a good TranResult.
    uint8_t yesNo = 0;
    *YesNo = false;
    int32_t result =
        ex::PINDevice_PromptYesNo(static_cast<uint32_t>(hHandle), text.c_str(), &yesNo);
    *YesNo = yesNo != 0;
    return result;
  });
}

HRESULT TPINPadImpl::PromptSignatureEx(int32_t hHandle, const std::string& Title,
                                       bool DisplayCapturedSignature, std::string* FileName,
                                       int32_t* TranResult) {
  return Run(TranResult, [&] {
    // The file name has a size of its own, not the general text size used for the title.
    Buffer title = In(Title, KEYSTREL_TEXT_SIZE), fileName = Out(KEYSTREL_FILE_NAME_SIZE);
    FileName->clear();
    int32_t result = ex::PINDevice_PromptSignature(static_cast<uint32_t>(hHandle), title.c_str(),
                                                   fileName.data(), Flag(DisplayCapturedSignature));
    *FileName = TextOf(fileName);
    return result;
  });
}

HRESULT TPINPadImpl::DisplayText(int32_t hHandle, const std::string& Text, int32_t* TranResult) {
  return Run(TranResult, [&] {
    // Cutting after the conversion counts characters and can't split one; a cut in the UTF-8 text
    // could leave half of a multi-byte character. A longer text is shortened here, whereas the
    // methods that use In hand theirs over whole.
    std::string text = platform::utf8ToAnsi(Text);  // one byte a character
    if (text.size() > kDisplayTextCharacters) text.resize(kDisplayTextCharacters);
    return ex::PINDevice_DisplayText(static_cast<uint32_t>(hHandle), text.c_str());
  });
}

HRESULT TPINPadImpl::ShowLogo(int32_t hHandle, int32_t* TranResult) {
  return Run(TranResult, [&] { return ex::PINDevice_ShowLogo(static_cast<uint32_t>(hHandle)); });
}

HRESULT TPINPadImpl::PromptDebitPINEx(int32_t hHandle, const std::string& Title,
                                      const std::string& CCNum, const std::string& Amount,
                                      std::string* PINBlock, std::string* PINKey,
                                      int32_t* TranResult) {
  return Run(TranResult, [&] {
    // The same flow as PromptDebitPIN with a title in front. The title's buffer has the PIN size,
    // not the general text size that the signature calls use.
    Buffer title = In(Title, KEYSTREL_PIN_SIZE), ccNum = In(CCNum, KEYSTREL_PIN_CARD_NUMBER_SIZE),
           amount = In(Amount, KEYSTREL_AMOUNT_SIZE), pinBlock = Out(KEYSTREL_PIN_SIZE),
           pinKey = Out(KEYSTREL_PIN_SIZE);
    PINBlock->clear();
    PINKey->clear();
    int32_t result =
        ex::PINDevice_PromptPINEx(static_cast<uint32_t>(hHandle), title.c_str(), ccNum.c_str(),
                                  amount.c_str(), pinBlock.data(), pinKey.data());
    *PINBlock = TextOf(pinBlock);
    *PINKey = TextOf(pinKey);
    // The title and amount are not in the list; the card number and both PIN outputs are.
    Wipe(ccNum, pinBlock, pinKey);
    return result;
  });
}

HRESULT TPINPadImpl::CanadianDebitOperation(int32_t hHandle, int32_t Operation, int32_t Language,
                                            const std::string& Value1, const std::string& Value2,
                                            int32_t* TranResult) {
  return Run(TranResult, [&] {
    // Both values only go in, so there is nothing to convert back and the export's result is
    // returned directly. The buffers live until the lambda ends, which keeps the pointers valid
    // during the call.
    Buffer value1 = In(Value1, KEYSTREL_VALUE_SIZE), value2 = In(Value2, KEYSTREL_VALUE_SIZE);
    return ex::PINDevice_CanadianDebitOperation(static_cast<uint32_t>(hHandle), Operation, Language,
                                                value1.c_str(), value2.c_str());
  });
}

HRESULT TPINPadImpl::PromptCanadianDebitPIN(int32_t hHandle, const std::string& Track2,
                                            const std::string& Amount, int32_t Language,
                                            int32_t TransactionType, int32_t TipSupport,
                                            std::string* PINBlock, std::string* MACBlock,
                                            std::string* BankAccountType, std::string* SerialNo,
                                            int32_t* TipAmount, int32_t* TranResult) {
  return Run(TranResult, [&] {
    // Track 2 takes the place of the card number in this PIN call. The account type and serial
    // number have smaller buffers than the PIN and MAC blocks, each with its own size constant.
    Buffer track2 = In(Track2, KEYSTREL_TEXT_SIZE), amount = In(Amount, KEYSTREL_AMOUNT_SIZE),
           pinBlock = Out(KEYSTREL_TEXT_SIZE), macBlock = Out(KEYSTREL_TEXT_SIZE),
           accountType = Out(KEYSTREL_ACCOUNT_TYPE_SIZE), serialNo = Out(KEYSTREL_SHORT_SIZE);
    for (std::string* out : {PINBlock, MACBlock, BankAccountType, SerialNo}) out->clear();
    *TipAmount = 0;
    // The tip is collected in a local, so TipAmount stays 0 if the export throws.
    int32_t tip = 0;
    int32_t result = ex::PINDevice_PromptCanadianDebitPIN(
        static_cast<uint32_t>(hHandle), track2.c_str(), amount.c_str(), Language, TransactionType,
        TipSupport, pinBlock.data(), macBlock.data(), accountType.data(), serialNo.data(), &tip);
    *PINBlock = TextOf(pinBlock);
    *MACBlock = TextOf(macBlock);
    *BankAccountType = TextOf(accountType);
    *SerialNo = TextOf(serialNo);
    *TipAmount = tip;
    // Track 2 came from the caller, whose own string is const and stays untouched; only the
    // working copy is wiped.
    Wipe(track2, pinBlock, macBlock);
    return result;
  });
}

HRESULT TPINPadImpl::GetCanadianDebitResponseValidation(
    int32_t hHandle, int32_t Language, const std::string& MACBlock, const std::string& MSGKey,
    const std::string& PINKey, const std::string& MACKey, const std::string& ISOResponseCode,
    const std::string& BankResponseCode, const std::string& Balance, const std::string& MID,
    const std::string& TranDate, const std::string& TranTime, int32_t TransactionType,
    const std::string& ApprovalCode, const std::string& POSSequenceNo, std::string* MACResult,
    int32_t* TranResult) {
  return Run(TranResult, [&] {
    // Twelve texts go in and one comes out. Key material and the longer fields get the key size,
    // codes and dates the short size.
    Buffer macBlock = In(MACBlock, KEYSTREL_KEY_SIZE), msgKey = In(MSGKey, KEYSTREL_KEY_SIZE),
           pinKey = In(PINKey, KEYSTREL_KEY_SIZE), macKey = In(MACKey, KEYSTREL_KEY_SIZE),
           iso = In(ISOResponseCode, KEYSTREL_SHORT_SIZE),
           bank = In(BankResponseCode, KEYSTREL_SHORT_SIZE),
           balance = In(Balance, KEYSTREL_KEY_SIZE), mid = In(MID, KEYSTREL_KEY_SIZE),
           date = In(TranDate, KEYSTREL_SHORT_SIZE), time = In(TranTime, KEYSTREL_SHORT_SIZE),
           approval = In(ApprovalCode, KEYSTREL_SHORT_SIZE),
           sequence = In(POSSequenceNo, KEYSTREL_KEY_SIZE), macResult = Out(KEYSTREL_SHORT_SIZE);
    MACResult->clear();
    // Language and TransactionType are passed straight from the arguments, one near the front and
    // the other between the time and the approval code. The rest are texts that could be swapped
    // without a compiler error.
    int32_t result = ex::PINDevice_GetCanadianDebitResponeValidation(
        static_cast<uint32_t>(hHandle), Language, macBlock.c_str(), msgKey.c_str(), pinKey.c_str(),
        macKey.c_str(), iso.c_str(), bank.c_str(), balance.c_str(), mid.c_str(), date.c_str(),
        time.c_str(), TransactionType, approval.c_str(), sequence.c_str(), macResult.data());
    *MACResult = TextOf(macResult);
    // The MAC block and the three keys are wiped. The result was converted just before and is not
    // in the list.
    Wipe(macBlock, msgKey, pinKey, macKey);
    return result;
  });
}

HRESULT TPINPadImpl::GetCanadianConfiguredDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                                     bool* CanadianDebitPIN, bool* Swipe,
                                                     bool* ResponseValidation, bool* InitIdlePrompt,
                                                     bool* DisplayResponse, bool* AdvisePrinterDown,
                                                     bool* MACData, bool* GetMID, bool* Future2,
                                                     bool* Future3, bool* Future4, bool* Future5,
                                                     int32_t* TranResult) {
  return Run(TranResult, [&] {
    Buffer name = Out(KEYSTREL_TEXT_SIZE);
    int32_t type = 0;
    uint8_t f[12] = {};
    // A single table serves both the clearing and the copying, so the two can't drift apart. Its
    // order is that of the bytes: f[0] is CanadianDebitPIN, f[7] is GetMID and f[8] is Future2.
    bool* flags[] = {CanadianDebitPIN, Swipe,           ResponseValidation,
                     InitIdlePrompt,   DisplayResponse, AdvisePrinterDown,
                     MACData,          GetMID,          Future2,
                     Future3,          Future4,         Future5};
    *DeviceType = 0;
    DeviceName->clear();
    for (bool* flag : flags) *flag = false;
    int32_t result = ex::PINDevice_GetCanadianDebitDeviceCaps(&type, name.data(), &f[0], &f[1],
                                                              &f[2], &f[3], &f[4], &f[5], &f[6],
                                                              &f[7], &f[8], &f[9], &f[10], &f[11]);
    *DeviceType = type;
    *DeviceName = TextOf(name);
    // All twelve are passed on, the Future flags too, unlike GetConfiguredDeviceCapsEx, which
    // holds Future1 at false.
    for (size_t i = 0; i < std::size(flags); ++i) *flags[i] = f[i] != 0;
    return result;
  });
}

HRESULT TPINPadImpl::GetCanadianDebitMACData(int32_t hHandle, const std::string& MID,
                                             int32_t TransactionType, const std::string& Amount,
                                             const std::string& AccountType,
                                             const std::string& POSSequenceNo,
                                             const std::string& Track2, std::string* MACData,
                                             int32_t* TranResult) {
  return Run(TranResult, [&] {
    // The MID and track 2 have sizes of their own for this call, different constants from those in
    // the validation and PIN calls.
    Buffer mid = In(MID, KEYSTREL_MAC_MID_SIZE), amount = In(Amount, KEYSTREL_AMOUNT_SIZE),
           accountType = In(AccountType, KEYSTREL_SHORT_SIZE),
           sequence = In(POSSequenceNo, KEYSTREL_KEY_SIZE),
           track2 = In(Track2, KEYSTREL_MAC_TRACK2_SIZE), macData = Out(KEYSTREL_SHORT_SIZE);
    MACData->clear();
    int32_t result = ex::PINDevice_GetCanadianDebitMACData(
        static_cast<uint32_t>(hHandle), mid.c_str(), TransactionType, amount.c_str(),
        accountType.c_str(), sequence.c_str(), track2.c_str(), macData.data());
    *MACData = TextOf(macData);
    // Track 2 is the one card text among the inputs, and it is wiped once the export has used it.
    Wipe(track2);
    return result;
  });
}

HRESULT TPINPadImpl::GetCanadianDebitSerialNo(int32_t hHandle, std::string* SerialNo,
                                              int32_t* TranResult) {
  return Run(TranResult, [&] {
    // The general text size is used here, while PromptCanadianDebitPIN receives its serial number
    // in a short buffer. Each size belongs to its export.
    Buffer serialNo = Out(KEYSTREL_TEXT_SIZE);
    SerialNo->clear();
    int32_t result =
        ex::PINDevice_GetCanadianDebitSerialNo(static_cast<uint32_t>(hHandle), serialNo.data());
    *SerialNo = TextOf(serialNo);
    return result;
  });
}

HRESULT TPINPadImpl::GetDeviceMID(int32_t hHandle, std::string* MID, int32_t* TranResult) {
  return Run(TranResult, [&] {
    // Receives the text in a zeroed buffer, so an export that fails without writing gives an empty
    // MID.
    Buffer mid = Out(KEYSTREL_TEXT_SIZE);
    MID->clear();
    int32_t result = ex::PINDevice_GetDeviceMID(static_cast<uint32_t>(hHandle), mid.data());
    *MID = TextOf(mid);
    return result;
  });
}

HRESULT TPINPadImpl::PromptTip(int32_t hHandle, int32_t* TipAmount, int32_t* TranResult) {
  return Run(TranResult, [&] {
    // TipAmount is set to 0 first and filled from the local afterwards, so it never keeps the
    // amount of an earlier call once the prompt has started.
    int32_t tip = 0;
    *TipAmount = 0;
    int32_t result = ex::PINDevice_PromptTip(static_cast<uint32_t>(hHandle), &tip);
    *TipAmount = tip;
    return result;
  });
}

HRESULT TPINPadImpl::PromptTipEx(int32_t hHandle, int32_t Language, const std::string& Amount,
                                 int32_t* TipAmount, int32_t* TranResult) {
  return Run(TranResult, [&] {
    // Only the amount needs a buffer; the language goes through as a number.
    Buffer amount = In(Amount, KEYSTREL_AMOUNT_SIZE);
    int32_t tip = 0;
    *TipAmount = 0;
    int32_t result =
        ex::PINDevice_PromptTipEx(static_cast<uint32_t>(hHandle), Language, amount.c_str(), &tip);
    *TipAmount = tip;
    return result;
  });
}

HRESULT TPINPadImpl::GetConfiguredDeviceCapsEx2(
    int32_t* DeviceType, std::string* DeviceName, bool* DebitPIN, bool* CardSwipe, bool* Signature,
    bool* PromptDebitCredit, bool* PromptYesNo, bool* DisplayText, bool* ShowLogo,
    bool* CanadianDebit, bool* PromptTip, bool* Future1, bool* PromptManualCardData, bool* Future2,
    bool* Future3, bool* Future4, bool* Future5, int32_t* TranResult) {
  return Run(TranResult, [&] {
    Buffer name = Out(KEYSTREL_TEXT_SIZE);
    int32_t type = 0;
    // Fifteen bytes: the ten of GetConfiguredDeviceCapsEx in the same order, then
    // PromptManualCardData at f[10] and four more Future flags.
    uint8_t f[15] = {};
    *DeviceType = 0;
    DeviceName->clear();
    for (bool* flag : {DebitPIN, CardSwipe, Signature, PromptDebitCredit, PromptYesNo, DisplayText,
                       ShowLogo, CanadianDebit, PromptTip, Future1, PromptManualCardData, Future2,
                       Future3, Future4, Future5})
      *flag = false;
    int32_t result = ex::PINDevice_GetConfiguredDeviceCapsEx2(
        &type, name.data(), &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9],
        &f[10], &f[11], &f[12], &f[13], &f[14]);
    *DeviceType = type;
    *DeviceName = TextOf(name);
    // The table stops at f[8]. PromptManualCardData is copied separately below, because f[9],
    // which belongs to Future1, lies between and is not passed on.
    bool* flags[] = {DebitPIN,    CardSwipe, Signature,     PromptDebitCredit, PromptYesNo,
                     DisplayText, ShowLogo,  CanadianDebit, PromptTip};
    for (size_t i = 0; i < std::size(flags); ++i) *flags[i] = f[i] != 0;
    *PromptManualCardData = f[10] != 0;
    // Future1 to Future5 stay false.
    return result;
  });
}

HRESULT TPINPadImpl::PromptManualCardData(int32_t hHandle, uint8_t PromptOption,
                                          std::string* TrackData, std::string* Track1,
                                          std::string* Track2, std::string* Track3,
                                          std::string* CCNum, std::string* ExpMonth,
                                          std::string* ExpYear, std::string* Name,
                                          int32_t* TranResult) {
  return Run(TranResult, [&] {
    // The buffers match those of PromptCardSwipe, with Name again going both in and out, so it
    // must be read before the wiping loop. PromptOption is passed on unchanged, and its range is
    // left to the export.
    Buffer trackData = Out(KEYSTREL_TRACK_DATA_SIZE), track1 = Out(KEYSTREL_TEXT_SIZE),
           track2 = Out(KEYSTREL_TEXT_SIZE), track3 = Out(KEYSTREL_TEXT_SIZE),
           ccNum = Out(KEYSTREL_SWIPE_CARD_NUMBER_SIZE), expMonth = Out(KEYSTREL_SWIPE_EXPIRY_SIZE),
           expYear = Out(KEYSTREL_SWIPE_EXPIRY_SIZE), name = In(*Name, KEYSTREL_TEXT_SIZE);
    for (std::string* out : {TrackData, Track1, Track2, Track3, CCNum, ExpMonth, ExpYear, Name})
      WipeText(*out);
    int32_t result = ex::PINDevice_PromptManualCardData(
        static_cast<uint32_t>(hHandle), PromptOption, trackData.data(), track1.data(),
        track2.data(), track3.data(), ccNum.data(), expMonth.data(), expYear.data(), name.data());
    *TrackData = TextOf(trackData);
    *Track1 = TextOf(track1);
    *Track2 = TextOf(track2);
    *Track3 = TextOf(track3);
    *CCNum = TextOf(ccNum);
    *ExpMonth = TextOf(expMonth);
    *ExpYear = TextOf(expYear);
    *Name = TextOf(name);
    // All eight working copies are wiped, the name included, as it belongs to the card data as
    // well.
    Wipe(trackData, track1, track2, track3, ccNum, expMonth, expYear, name);
    return result;
  });
}

}  // namespace pinpad
