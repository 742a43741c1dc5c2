/*
 * Sets the binary contract between hosts and the PINPad class: the identifiers by which the
 * interface is found, the order of the method slots and the order of the parameters. A compiled
 * host has all three built in, so an existing method can't be moved, removed or given another
 * signature. Variants ending in Ex or Ex2 therefore have slots of their own beside the older
 * method. Inputs come by value or const reference and results go out through pointers, with the
 * outcome of the operation in TranResult and not in the HRESULT.
 */
#pragma once
// IPINPad10: the dual interface of the COM class PINPad of libKeystrel.so, as hosts call it
// (through its method table, or late-bound by DISPID 1 to 29 in this order). Every method ends
// with its result: the TranResult of the export it calls (GetResultMessage: the text). Texts are
// UTF-8 here; the class converts them to the exports' Windows-1252 buffers.
#include <cstdint>
#include <string>

#include "pinpad/core/base/library_class.h"
#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

namespace pinpad {

// Identifies the type library to COM; hosts that reference the library store this value, so it has
// to stay the same for them to find it.
inline constexpr GUID LIBID_Keystrel =
    platform::com::makeGuid("{27738B6A-4C50-4D65-9C21-C13D28B2FD4F}");
// Declared in the type library (derived from IPINPad10, no members of its own); the class does
// not answer it.
inline constexpr IID IID_IPINPad =
    platform::com::makeGuid("{3B9C987B-A70D-464D-B4A5-9167E128D232}");
// The text name by which a late-bound host asks COM for the class; a changed name breaks scripts
// that create the object by it.
inline constexpr const char* kPINPadProgID = "Keystrel.PINPad";

struct IPINPad10 : IDispatch {
  // QueryInterface compares against this value. It stands for exactly the slot layout below, so a
  // different layout needs a different identifier.
  static constexpr IID iid = platform::com::makeGuid("{49F785D5-8E54-47DE-A828-E9D959722CDD}");

  virtual HRESULT EditSetup(int32_t hHandle, int32_t* TranResult) = 0;            // 1
  virtual HRESULT Init(int32_t hHandle, int32_t* TranResult) = 0;                 // 2
  virtual HRESULT Close(int32_t hHandle, int32_t* TranResult) = 0;                // 3
  virtual HRESULT Reset(int32_t hHandle, int32_t* TranResult) = 0;                // 4
  // Takes no hHandle, like the capability queries in slots 6, 13, 22 and 28.
  virtual HRESULT GetConfiguredDevice(int32_t* Device, int32_t* TranResult) = 0;  // 5
  virtual HRESULT GetConfiguredDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                          bool* DebitPIN, bool* CardSwipe, bool* Signature,
                                          bool* PromptDebitCredit,
                                          int32_t* TranResult) = 0;  // 6
  // Eight text outputs follow one another with the same type, so two swapped arguments still
  // compile. The order is that of TPINPad::PromptCardSwipe.
  virtual HRESULT PromptCardSwipe(int32_t hHandle, std::string* TrackData, std::string* Track1,
                                  std::string* Track2, std::string* Track3, std::string* CCNum,
                                  std::string* ExpMonth, std::string* ExpYear, std::string* Name,
                                  int32_t* TranResult) = 0;  // 7
  // The default device method sets CardType to 1 for credit and 0 for debit, and writes it only
  // when it returns success.
  virtual HRESULT PromptDebitOrCredit(int32_t hHandle, int32_t* CardType,
                                      int32_t* TranResult) = 0;  // 8
  // Has no Title, though TPINPad::PromptDebitPIN takes one as its first argument; slot 18 is the
  // form that lets the host give it.
  virtual HRESULT PromptDebitPIN(int32_t hHandle, const std::string& CCNum,
                                 const std::string& Amount, std::string* PINBlock,
                                 std::string* PINKey, int32_t* TranResult) = 0;  // 9
  virtual HRESULT PromptSignature(int32_t hHandle, const std::string& Title, std::string* FileName,
                                  int32_t* TranResult) = 0;  // 10
  // Three bool parameters carry the names of methods of this interface. In an implementation that
  // keeps these names, a plain PromptCardSwipe means the flag, and the method is reached only
  // through this->. SigTitle is an input although it stands among the outputs.
  virtual HRESULT PromptAll(int32_t hHandle, const std::string& Amount, bool PromptCardSwipe,
                            bool PromptDebitOrCredit, bool PromptSignature, std::string* TrackData,
                            std::string* Track1, std::string* Track2, std::string* Track3,
                            std::string* CCNum, std::string* ExpMonth, std::string* ExpYear,
                            std::string* Name, int32_t* CardType, std::string* PINBlock,
                            std::string* PINKey, const std::string& SigTitle,
                            std::string* SigFileName, bool* SigAvailable,
                            int32_t* TranResult) = 0;                              // 11
  // The one method without a TranResult: ResultCode is an input, typically the TranResult of an
  // earlier call.
  virtual HRESULT GetResultMessage(int32_t ResultCode, std::string* Message) = 0;  // 12
  // Repeats the six outputs of slot 6 in the same order, then adds six flags. PromptYesNo,
  // DisplayText, ShowLogo and PromptTip hide the methods of those names inside an implementation.
  virtual HRESULT GetConfiguredDeviceCapsEx(int32_t* DeviceType, std::string* DeviceName,
                                            bool* DebitPIN, bool* CardSwipe, bool* Signature,
                                            bool* PromptDebitCredit, bool* PromptYesNo,
                                            bool* DisplayText, bool* ShowLogo, bool* CanadianDebit,
                                            bool* PromptTip, bool* Future1,
                                            int32_t* TranResult) = 0;  // 13
  virtual HRESULT PromptYesNo(int32_t hHandle, const std::string& Text, bool* YesNo,
                              int32_t* TranResult) = 0;  // 14
  // DisplayCapturedSignature stands before FileName here but after it in TPINPad::PromptSignature,
  // so the arguments can't be passed on in the order they arrive.
  virtual HRESULT PromptSignatureEx(int32_t hHandle, const std::string& Title,
                                    bool DisplayCapturedSignature, std::string* FileName,
                                    int32_t* TranResult) = 0;  // 15
  virtual HRESULT DisplayText(int32_t hHandle, const std::string& Text,
                              int32_t* TranResult) = 0;                // 16
  virtual HRESULT ShowLogo(int32_t hHandle, int32_t* TranResult) = 0;  // 17
  // Title goes in front of CCNum, which shifts the arguments of slot 9 by one; as all are strings,
  // a call with the old order is not caught by type.
  virtual HRESULT PromptDebitPINEx(int32_t hHandle, const std::string& Title,
                                   const std::string& CCNum, const std::string& Amount,
                                   std::string* PINBlock, std::string* PINKey,
                                   int32_t* TranResult) = 0;  // 18
  virtual HRESULT CanadianDebitOperation(int32_t hHandle, int32_t Operation, int32_t Language,
                                         const std::string& Value1, const std::string& Value2,
                                         int32_t* TranResult) = 0;  // 19
  // Language, TransactionType and TipSupport are neighbouring integers that the compiler can't
  // tell apart; the order matches the device method of the same name.
  virtual HRESULT PromptCanadianDebitPIN(int32_t hHandle, const std::string& Track2,
                                         const std::string& Amount, int32_t Language,
                                         int32_t TransactionType, int32_t TipSupport,
                                         std::string* PINBlock, std::string* MACBlock,
                                         std::string* BankAccountType, std::string* SerialNo,
                                         int32_t* TipAmount, int32_t* TranResult) = 0;  // 20
  // Ten strings stand between Language and TransactionType, so check the order against the device
  // method when changing a call. PINKey is an input here, whereas the PIN prompts in slots 9 and
  // 18 return it.
  virtual HRESULT GetCanadianDebitResponseValidation(
      int32_t hHandle, int32_t Language, const std::string& MACBlock, const std::string& MSGKey,
      const std::string& PINKey, const std::string& MACKey, const std::string& ISOResponseCode,
      const std::string& BankResponseCode, const std::string& Balance, const std::string& MID,
      const std::string& TranDate, const std::string& TranTime, int32_t TransactionType,
      const std::string& ApprovalCode, const std::string& POSSequenceNo, std::string* MACResult,
      int32_t* TranResult) = 0;  // 21
  // Served on the device side by a method with another name, TPINPad::GetCanadianDebitDeviceCaps,
  // which has the same twelve flags in the same order. There is no Future1 in this list.
  virtual HRESULT GetCanadianConfiguredDeviceCaps(int32_t* DeviceType, std::string* DeviceName,
                                                  bool* CanadianDebitPIN, bool* Swipe,
                                                  bool* ResponseValidation, bool* InitIdlePrompt,
                                                  bool* DisplayResponse, bool* AdvisePrinterDown,
                                                  bool* MACData, bool* GetMID, bool* Future2,
                                                  bool* Future3, bool* Future4, bool* Future5,
                                                  int32_t* TranResult) = 0;  // 22
  virtual HRESULT GetCanadianDebitMACData(int32_t hHandle, const std::string& MID,
                                          int32_t TransactionType, const std::string& Amount,
                                          const std::string& AccountType,
                                          const std::string& POSSequenceNo,
                                          const std::string& Track2, std::string* MACData,
                                          int32_t* TranResult) = 0;  // 23
  virtual HRESULT GetCanadianDebitSerialNo(int32_t hHandle, std::string* SerialNo,
                                           int32_t* TranResult) = 0;                         // 24
  virtual HRESULT GetDeviceMID(int32_t hHandle, std::string* MID, int32_t* TranResult) = 0;  // 25
  virtual HRESULT PromptTip(int32_t hHandle, int32_t* TipAmount, int32_t* TranResult) = 0;   // 26
  // Adds Language and Amount before the output of slot 26. Amount is text while TipAmount is an
  // integer, so the two are not interchangeable.
  virtual HRESULT PromptTipEx(int32_t hHandle, int32_t Language, const std::string& Amount,
                              int32_t* TipAmount,
                              int32_t* TranResult) = 0;  // 27
  // Repeats the twelve outputs of slot 13, then adds five flags.
  // TPINPad::GetConfiguredDeviceCapsEx2 ends at promptManualCardData, so Future2 to Future5 have
  // no counterpart there.
  virtual HRESULT GetConfiguredDeviceCapsEx2(int32_t* DeviceType, std::string* DeviceName,
                                             bool* DebitPIN, bool* CardSwipe, bool* Signature,
                                             bool* PromptDebitCredit, bool* PromptYesNo,
                                             bool* DisplayText, bool* ShowLogo, bool* CanadianDebit,
                                             bool* PromptTip, bool* Future1,
                                             bool* PromptManualCardData, bool* Future2,
                                             bool* Future3, bool* Future4, bool* Future5,
                                             int32_t* TranResult) = 0;  // 28
  // The eight text outputs keep the order of slot 7. A further method belongs after this one,
  // since an insertion higher up would shift the slots of those below it.
  virtual HRESULT PromptManualCardData(int32_t hHandle, uint8_t PromptOption,
                                       std::string* TrackData, std::string* Track1,
                                       std::string* Track2, std::string* Track3, std::string* CCNum,
                                       std::string* ExpMonth, std::string* ExpYear,
                                       std::string* Name, int32_t* TranResult) = 0;  // 29
};

}  // namespace pinpad
