/*
 * Every operation goes through one interface that clients reach in two ways: by number through
 * Invoke, with the argument types converted from variants, or directly through the method table.
 * Called by number, a method gives its last output, usually TranResult, as the call's return
 * value, and the other outputs go to by-reference arguments. A caller therefore has to check two
 * levels, first the HRESULT and then the result code. Objects share one device held by the
 * library, so Init through one object serves the others, and the device stays open until the last
 * object is released.
 */
#pragma once
// TPINPadImpl: the COM class PINPad. It keeps no state: each method copies its arguments into
// Windows-1252 buffers of fixed capacities, calls the matching export once, and hands the
// outputs and the export's TranResult back. A device failure is no COM failure (S_OK with the
// code); an exception inside a method gives 4, error information (source "Keystrel.PINPad",
// interface IPINPad10) and DISP_E_EXCEPTION. When the last object goes, an open device is
// closed.
#include "pinpad/core/com/ipinpad10.h"
#include "platform/com/object.h"

namespace pinpad {

// Its address is a template argument of the base below, so the base gets the table by calling this
// function. Name lookup through it ignores case: "promptsignatureex" finds 15.
const platform::com::DispatchTable<IPINPad10>& PINPadDispatchTable();

// The class passes itself to ComObject, and final keeps anything from deriving further from the
// type the base was built for. Its methods must match the interface's signatures exactly, which
// override makes the compiler check.
class TPINPadImpl final
    : public platform::com::ComObject<
          TPINPadImpl, platform::com::DispatchImpl<IPINPad10, &PINPadDispatchTable>> {
 public:
  TPINPadImpl();
  // Releasing one of two objects leaves the device initialized. Only the release that brings the
  // live count to 0 closes it, so a client need not call Close itself.
  ~TPINPadImpl() override;

  // Objects of the class alive in this library.
  static long LiveObjects();

  // The setup dialog's own failure is not passed on: a dialog that throws still gives S_OK and 0.
  HRESULT EditSetup(int32_t hHandle, int32_t* TranResult) override;
  HRESULT Init(int32_t hHandle, int32_t* TranResult) override;
  HRESULT Close(int32_t hHandle, int32_t* TranResult) override;
  HRESULT Reset(int32_t hHandle, int32_t* TranResult) override;
  // Device receives the configured number and TranResult the outcome. With device 9 configured,
  // Device is 9 and TranResult 0.
  HRESULT GetConfiguredDevice(int32_t* Device, int32_t* TranResult) override;
  HRESULT GetConfiguredDeviceCaps(int32_t* DeviceType, std::string* DeviceName, bool* DebitPIN,
                                  bool* CardSwipe, bool* Signature, bool* PromptDebitCredit,
                                  int32_t* TranResult) override;
  // Name is read before it is written. If it holds the provisioned caller marker, CCNum comes back
  // in full. With other text, CCNum is masked down to its last four digits, and TrackData and
  // Track1 carry the same temporary id in place of track data.
  HRESULT PromptCardSwipe(int32_t hHandle, std::string* TrackData, std::string* Track1,
                          std::string* Track2, std::string* Track3, std::string* CCNum,
                          std::string* ExpMonth, std::string* ExpYear, std::string* Name,
                          int32_t* TranResult) override;
  HRESULT PromptDebitOrCredit(int32_t hHandle, int32_t* CardType, int32_t* TranResult) override;
  HRESULT PromptDebitPIN(int32_t hHandle, const std::string& CCNum, const std::string& Amount,
                         std::string* PINBlock, std::string* PINKey, int32_t* TranResult) override;
  // Acts as PromptSignatureEx with DisplayCapturedSignature set to true. If the device cannot be
  // initialized, FileName is emptied, so an old path does not survive a failed call.
  HRESULT PromptSignature(int32_t hHandle, const std::string& Title, std::string* FileName,
                          int32_t* TranResult) override;
  // The three bool inputs choose which prompts run. CCNum and CardType also carry values in, so a
  // caller that already has them can skip those steps: with only PromptSignature true, a CCNum and
  // a CardType of 1 come back unchanged. Inside this declaration the bool parameters hide the
  // methods of the same names.
  HRESULT PromptAll(int32_t hHandle, const std::string& Amount, bool PromptCardSwipe,
                    bool PromptDebitOrCredit, bool PromptSignature, std::string* TrackData,
                    std::string* Track1, std::string* Track2, std::string* Track3,
                    std::string* CCNum, std::string* ExpMonth, std::string* ExpYear,
                    std::string* Name, int32_t* CardType, std::string* PINBlock,
                    std::string* PINKey, const std::string& SigTitle, std::string* SigFileName,
                    bool* SigAvailable, int32_t* TranResult) override;
  // The one method without a TranResult, so Message is its return value in a call by number. Code
  // 7 gives "Device initialization error".
  HRESULT GetResultMessage(int32_t ResultCode, std::string* Message) override;
  HRESULT GetConfiguredDeviceCapsEx(int32_t* DeviceType, std::string* DeviceName, bool* DebitPIN,
                                    bool* CardSwipe, bool* Signature, bool* PromptDebitCredit,
                                    bool* PromptYesNo, bool* DisplayText, bool* ShowLogo,
                                    bool* CanadianDebit, bool* PromptTip, bool* Future1,
                                    int32_t* TranResult) override;
  // Text that does not fit its buffer is refused, not cut: TranResult is 4, YesNo false, and the
  // device is not touched.
  HRESULT PromptYesNo(int32_t hHandle, const std::string& Text, bool* YesNo,
                      int32_t* TranResult) override;
  HRESULT PromptSignatureEx(int32_t hHandle, const std::string& Title,
                            bool DisplayCapturedSignature, std::string* FileName,
                            int32_t* TranResult) override;
  // Here long text is cut and not refused: of 6000 characters the device gets the first 5000, and
  // the result is still 0.
  HRESULT DisplayText(int32_t hHandle, const std::string& Text, int32_t* TranResult) override;
  HRESULT ShowLogo(int32_t hHandle, int32_t* TranResult) override;
  HRESULT PromptDebitPINEx(int32_t hHandle, const std::string& Title, const std::string& CCNum,
                           const std::string& Amount, std::string* PINBlock, std::string* PINKey,
                           int32_t* TranResult) override;
  HRESULT CanadianDebitOperation(int32_t hHandle, int32_t Operation, int32_t Language,
                                 const std::string& Value1, const std::string& Value2,
                                 int32_t* TranResult) override;
  HRESULT PromptCanadianDebitPIN(int32_t hHandle, const std::string& Track2,
                                 const std::string& Amount, int32_t Language,
                                 int32_t TransactionType, int32_t TipSupport, std::string* PINBlock,
                                 std::string* MACBlock, std::string* BankAccountType,
                                 std::string* SerialNo, int32_t* TipAmount,
                                 int32_t* TranResult) override;
  HRESULT GetCanadianDebitResponseValidation(
      int32_t hHandle, int32_t Language, const std::string& MACBlock, const std::string& MSGKey,
      const std::string& PINKey, const std::string& MACKey, const std::string& ISOResponseCode,
      const std::string& BankResponseCode, const std::string& Balance, const std::string& MID,
      const std::string& TranDate, const std::string& TranTime, int32_t TransactionType,
      const std::string& ApprovalCode, const std::string& POSSequenceNo, std::string* MACResult,
      int32_t* TranResult) override;
  // Copies all twelve flags from the device's record, Future flags included, unlike
  // GetConfiguredDeviceCapsEx2.
  HRESULT GetCanadianConfiguredDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                          bool* CanadianDebitPIN, bool* Swipe,
                                          bool* ResponseValidation, bool* InitIdlePrompt,
                                          bool* DisplayResponse, bool* AdvisePrinterDown,
                                          bool* MACData, bool* GetMID, bool* Future2, bool* Future3,
                                          bool* Future4, bool* Future5,
                                          int32_t* TranResult) override;
  HRESULT GetCanadianDebitMACData(int32_t hHandle, const std::string& MID, int32_t TransactionType,
                                  const std::string& Amount, const std::string& AccountType,
                                  const std::string& POSSequenceNo, const std::string& Track2,
                                  std::string* MACData, int32_t* TranResult) override;
  HRESULT GetCanadianDebitSerialNo(int32_t hHandle, std::string* SerialNo,
                                   int32_t* TranResult) override;
  HRESULT GetDeviceMID(int32_t hHandle, std::string* MID, int32_t* TranResult) override;
  HRESULT PromptTip(int32_t hHandle, int32_t* TipAmount, int32_t* TranResult) override;
  HRESULT PromptTipEx(int32_t hHandle, int32_t Language, const std::string& Amount,
                      int32_t* TipAmount, int32_t* TranResult) override;
  // Future1 to Future5 are written as false whatever the device's record says, so a caller cannot
  // read a model's Future flags here.
  HRESULT GetConfiguredDeviceCapsEx2(int32_t* DeviceType, std::string* DeviceName, bool* DebitPIN,
                                     bool* CardSwipe, bool* Signature, bool* PromptDebitCredit,
                                     bool* PromptYesNo, bool* DisplayText, bool* ShowLogo,
                                     bool* CanadianDebit, bool* PromptTip, bool* Future1,
                                     bool* PromptManualCardData, bool* Future2, bool* Future3,
                                     bool* Future4, bool* Future5, int32_t* TranResult) override;
  // Name works as in PromptCardSwipe: its incoming text is checked for the marker although the
  // interface declares it an output.
  HRESULT PromptManualCardData(int32_t hHandle, uint8_t PromptOption, std::string* TrackData,
                               std::string* Track1, std::string* Track2, std::string* Track3,
                               std::string* CCNum, std::string* ExpMonth, std::string* ExpYear,
                               std::string* Name, int32_t* TranResult) override;
};

}  // namespace pinpad
