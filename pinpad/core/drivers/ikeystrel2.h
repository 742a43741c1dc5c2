/*
 * Describes a COM server's binary interface to C++ and supplies the boolean values that it
 * expects. A caller creates the class by its CLSID, asks for the interface by its iid and then
 * calls the methods directly through the table. Each call answers twice: the HRESULT tells whether
 * the call itself went through, and the response tells whether the device operation succeeded, so
 * a caller has to check both. Nothing here holds state or has a body beyond the boolean
 * conversion.
 */
#pragma once
// IKeystrel2: the payment product's second-generation device server, as the library calls it
// (early-bound, through its table of methods). The methods keep the order of the server's table;
// the `UnusedN` entries are methods of the server that the library never calls and hold their
// places, N being the table position counted with the seven methods of IUnknown and IDispatch.
//
// Every method returns a COM status and ends with the server's response code (its enumeration
// ResponseCodes; 0 is success). Texts are UTF-8 (the library's own form); booleans are
// VARIANT_BOOL (-1 true, 0 false); numbers are 32-bit signed.
#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

namespace pinpad {

using VARIANT_BOOL = int16_t;
// COM's true has all 16 bits set. A C++ true converted directly would give 1, which a server
// comparing with -1 does not take as true.
inline constexpr VARIANT_BOOL kVariantTrue = -1;
inline constexpr VARIANT_BOOL kVariantFalse = 0;
// Use this for each flag passed to the server, such as newFieldKey in slot 37, since an implicit
// conversion from bool compiles without a warning and sends 1.
inline constexpr VARIANT_BOOL ToVariantBool(bool value) {
  return value ? kVariantTrue : kVariantFalse;
}

// Names the class to create, while iid below names the interface to ask it for. The two
// identifiers are not interchangeable.
inline constexpr CLSID CLSID_Keystrel2 =
    platform::com::makeGuid("{9E323CAE-5C96-46CB-95AF-9D9328873897}");

// The position of a declaration decides which server method is called, not its name. Removing
// Unused14, for example, would move PromptDebitOrCredit from slot 19 to 18 and shift everything
// after it, and the compiler would not notice. The same holds for changing a parameter list.
struct IKeystrel2 : IDispatch {
  static constexpr IID iid = platform::com::makeGuid("{D2E49D14-26B0-32C3-8F88-80D50986922E}");
  using Text = std::string;

  virtual HRESULT Unused7() = 0;
  virtual HRESULT Init(int32_t* response) = 0;                                  // 8
  virtual HRESULT Close(int32_t* response) = 0;                                 // 9
  virtual HRESULT Reset(int32_t* response) = 0;                                 // 10
  virtual HRESULT GetConfiguredDevice(int32_t* device, int32_t* response) = 0;  // 11
  // Throughout the interface, pointers are outputs and values or const references are inputs. The
  // caller owns the strings and must pass a valid pointer for each one.
  virtual HRESULT PromptCardSwipe(Text* trackData, Text* track1, Text* track2, Text* track3,
                                  Text* ccNum, Text* expMonth, Text* expYear, Text* name,
                                  int32_t* response) = 0;  // 12
  virtual HRESULT PromptManualCardData(int32_t promptOption, Text* trackData, Text* track1,
                                       Text* track2, Text* track3, Text* ccNum, Text* expMonth,
                                       Text* expYear, Text* name,
                                       int32_t* response) = 0;  // 13
  virtual HRESULT Unused14() = 0;
  virtual HRESULT Unused15() = 0;
  virtual HRESULT Unused16() = 0;
  virtual HRESULT Unused17() = 0;
  virtual HRESULT Unused18() = 0;
  virtual HRESULT PromptDebitOrCredit(int32_t* cardType, int32_t* response) = 0;  // 19
  virtual HRESULT PromptDebitPin(const Text& ccNum, const Text& amount, Text* pinBlock,
                                 Text* pinKey,
                                 int32_t* response) = 0;  // 20
  virtual HRESULT Unused21() = 0;
  virtual HRESULT Unused22() = 0;
  virtual HRESULT Unused23() = 0;
  virtual HRESULT Unused24() = 0;
  // The answer is in supported, while response only tells whether the question could be answered.
  // A false in supported therefore means something only after a successful response.
  virtual HRESULT SupportsFeature(int32_t feature, VARIANT_BOOL* supported,
                                  int32_t* response) = 0;                                     // 25
  virtual HRESULT GetDeviceName(Text* deviceName, int32_t* response) = 0;                     // 26
  virtual HRESULT PromptYesNo(const Text& text, VARIANT_BOOL* yesNo, int32_t* response) = 0;  // 27
  virtual HRESULT PromptSignatureEx(const Text& title, VARIANT_BOOL displayCapturedSignature,
                                    Text* fileName,
                                    int32_t* response) = 0;              // 28
  virtual HRESULT DisplayText(const Text& text, int32_t* response) = 0;  // 29
  virtual HRESULT ShowLogo(int32_t* response) = 0;                       // 30
  virtual HRESULT UpdateLogo(int32_t* response) = 0;                     // 31
  virtual HRESULT SlideShowSetup(int32_t* response) = 0;                 // 32
  virtual HRESULT LoadSlides(int32_t* response) = 0;                     // 33
  // Takes the same values as slot 20 with a title in front. Both have to stay declared, because
  // each holds its own place in the table.
  virtual HRESULT PromptDebitPinEx(const Text& title, const Text& ccNum, const Text& amount,
                                   Text* pinBlock, Text* pinKey, int32_t* response) = 0;  // 34
  virtual HRESULT CanadianDebitOperation(int32_t operation, int32_t language, const Text& value1,
                                         const Text& value2, int32_t* response) = 0;  // 35
  virtual HRESULT Unused36() = 0;
  // The parameter list needs care: macResult is an output that stands between inputs, and the
  // three flags after it are passed in. Most of the texts share one type, so two exchanged
  // arguments would still compile.
  virtual HRESULT GetCanadianDebitResponseValidation(
      int32_t language, const Text& macBlock, const Text& balanceEncryption, const Text& fieldKey,
      const Text& pinKey, const Text& macKey, const Text& isoResponseCode,
      const Text& bankResponseCode, const Text& balance, const Text& mid, const Text& tranDate,
      const Text& tranTime, int32_t transactionType, const Text& approvalCode,
      const Text& posSequenceNo, int32_t* macResult, VARIANT_BOOL newFieldKey,
      VARIANT_BOOL newPinKey, VARIANT_BOOL newMacKey,
      int32_t* response) = 0;  // 37
  virtual HRESULT Unused38() = 0;
  virtual HRESULT GetCanadianDebitSerialNo(Text* serialNo, int32_t* response) = 0;  // 39
  virtual HRESULT GetDeviceMid(Text* mid, int32_t* response) = 0;                   // 40
  virtual HRESULT Unused41() = 0;
  virtual HRESULT PromptTip(int32_t* tipAmount, int32_t* response) = 0;  // 42
  virtual HRESULT PromptTipEx(int32_t language, const Text& amount, int32_t* tipAmount,
                              int32_t* response) = 0;                               // 43
  // The prompt goes over as a number and not as a text. Further methods can only be added after
  // this one, in the order of the server's table.
  virtual HRESULT PromptFleet(int32_t prompt, Text* value, int32_t* response) = 0;  // 44
};

}  // namespace pinpad
