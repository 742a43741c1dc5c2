// The Canadian-debit exports at the C boundary.
#include "pinpad/core/exports/export_buffers.h"
#include "pinpad/core/exports/export_boundary.h"

namespace pinpad::exports {

using namespace boundary;

// ---- Canadian debit ----

int32_t PINDevice_CanadianDebitOperation(uint32_t hHandle, int32_t Operation, int32_t Language,
                                         const char* Value1, const char* Value2) {
  // Both values must be real strings even when an operation needs only one. Operation and Language
  // go to dispatch unchecked, so only a null or an over-long value is refused here.
  return Boundary([&] {
    if (!AllGiven(Value1, Value2)) return kFailed;
    std::string value1, value2;
    // The || chain stops at the first value that is too long, and dispatch runs only after both
    // have been read.
    if (!ReadText(Value1, KEYSTREL_VALUE_SIZE, value1) ||
        !ReadText(Value2, KEYSTREL_VALUE_SIZE, value2))
      return kFailed;
    return dispatch::CanadianDebitOperation(hHandle, Operation, Language, value1, value2);
  });
}

int32_t PINDevice_PromptCanadianDebitPIN(uint32_t hHandle, const char* Track2, const char* Amount,
                                         int32_t Language, int32_t TransactionType,
                                         int32_t TipSupport, char* PINBlock, char* MACBlock,
                                         char* BankAccountType, char* SerialNo,
                                         int32_t* TipAmount) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(Track2, Amount, PINBlock, MACBlock, BankAccountType, SerialNo, TipAmount))
      return kFailed;
    std::string amount, accountType, serialNo;
    // Track data and the PIN and MAC blocks are held in SecureText, while the amount, account type
    // and serial number are ordinary strings. A new sensitive argument belongs with the first
    // group.
    SecureText track2, pinBlock, macBlock;
    if (!ReadSecret(Track2, KEYSTREL_TEXT_SIZE, track2)) return kFailed;
    if (!ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount)) return kFailed;
    int32_t tip = 0;
    // The output strings are distinct locals, so dispatch never sees the caller's buffers. The
    // PlainCopy of track2 lasts until this statement ends.
    int32_t result = dispatch::PromptCanadianDebitPIN(
        hHandle, PlainCopy(track2).str(), amount, Language, TransactionType, TipSupport,
        pinBlock.Out(KEYSTREL_TEXT_SIZE), macBlock.Out(KEYSTREL_TEXT_SIZE), &accountType, &serialNo,
        &tip);
    pinBlock.Settle();
    macBlock.Settle();
    // Each size must match what the caller allocated for that buffer: the blocks have
    // KEYSTREL_TEXT_SIZE, the account type and serial number have sizes of their own. A wrong
    // constant would either overrun a buffer or refuse a text that fits.
    out.Write(PINBlock, pinBlock.view(), KEYSTREL_TEXT_SIZE);
    out.Write(MACBlock, macBlock.view(), KEYSTREL_TEXT_SIZE);
    out.Write(BankAccountType, accountType, KEYSTREL_ACCOUNT_TYPE_SIZE);
    out.Write(SerialNo, serialNo, KEYSTREL_SHORT_SIZE);
    *TipAmount = tip;
    // One of the four texts being too long wipes all four and gives 4, even if the PIN was
    // entered. TipAmount is an integer outside out and keeps its value.
    return out.Result(result);
  });
}

int32_t PINDevice_GetCanadianDebitResponeValidation(
    uint32_t hHandle, int32_t Language, const char* MACBlock, const char* MSGKey,
    const char* PINKey, const char* MACKey, const char* ISOResponseCode,
    const char* BankResponseCode, const char* Balance, const char* MID, const char* TranDate,
    const char* TranTime, int32_t TransactionType, const char* ApprovalCode,
    const char* POSSequenceNo, char* MACResult) {
  // Works without a prompt buffer to fill: twelve texts go in, MACResult comes out. The four key
  // and MAC texts are read as secrets, the other eight as plain texts.
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(MACBlock, MSGKey, PINKey, MACKey, ISOResponseCode, BankResponseCode, Balance, MID,
                  TranDate, TranTime, ApprovalCode, POSSequenceNo, MACResult))
      return kFailed;
    std::string iso, bank, balance, mid, date, time, approval, sequence, macResult;
    SecureText macBlock, msgKey, pinKey, macKey;
    // The && chain stops at the first text that is refused, so the later ones may remain empty;
    // that is harmless because dispatch is then skipped. Each size belongs to the argument beside
    // it and has to move with it.
    bool ok = ReadSecret(MACBlock, KEYSTREL_KEY_SIZE, macBlock) &&
              ReadSecret(MSGKey, KEYSTREL_KEY_SIZE, msgKey) &&
              ReadSecret(PINKey, KEYSTREL_KEY_SIZE, pinKey) &&
              ReadSecret(MACKey, KEYSTREL_KEY_SIZE, macKey) &&
              ReadText(ISOResponseCode, KEYSTREL_SHORT_SIZE, iso) &&
              ReadText(BankResponseCode, KEYSTREL_SHORT_SIZE, bank) &&
              ReadText(Balance, KEYSTREL_KEY_SIZE, balance) &&
              ReadText(MID, KEYSTREL_KEY_SIZE, mid) &&
              ReadText(TranDate, KEYSTREL_SHORT_SIZE, date) &&
              ReadText(TranTime, KEYSTREL_SHORT_SIZE, time) &&
              ReadText(ApprovalCode, KEYSTREL_SHORT_SIZE, approval) &&
              ReadText(POSSequenceNo, KEYSTREL_KEY_SIZE, sequence);
    // Starts as a failure, so a refused text needs no return of its own: it skips the block below
    // and leaves with 4.
    int32_t result = kFailed;
    if (ok) {
      result = dispatch::GetCanadianDebitResponseValidation(
          hHandle, Language, PlainCopy(macBlock).str(), PlainCopy(msgKey).str(),
          PlainCopy(pinKey).str(), PlainCopy(macKey).str(), iso, bank, balance, mid, date, time,
          TransactionType, approval, sequence, &macResult);
      // Written inside the block, so a refused input does not put an empty result into MACResult.
      out.Write(MACResult, macResult, KEYSTREL_SHORT_SIZE);
    }
    return out.Result(result);
  });
}

int32_t PINDevice_GetCanadianDebitMACData(uint32_t hHandle, const char* MID,
                                          int32_t TransactionType, const char* Amount,
                                          const char* AccountType, const char* POSSequenceNo,
                                          const char* Track2, char* MACData) {
  return Boundary([&] {
    OutputTexts out;
    if (!AllGiven(MID, Amount, AccountType, POSSequenceNo, Track2, MACData)) return kFailed;
    std::string mid, amount, accountType, sequence, macData;
    SecureText track2;
    // The limits are specific to this call: MID uses KEYSTREL_MAC_MID_SIZE where the response
    // validation allows KEYSTREL_KEY_SIZE, and Track2 uses KEYSTREL_MAC_TRACK2_SIZE where the PIN
    // prompt allows KEYSTREL_TEXT_SIZE.
    bool ok = ReadText(MID, KEYSTREL_MAC_MID_SIZE, mid) &&
              ReadText(Amount, KEYSTREL_AMOUNT_SIZE, amount) &&
              ReadText(AccountType, KEYSTREL_SHORT_SIZE, accountType) &&
              ReadText(POSSequenceNo, KEYSTREL_KEY_SIZE, sequence) &&
              ReadSecret(Track2, KEYSTREL_MAC_TRACK2_SIZE, track2);
    int32_t result = kFailed;
    if (ok) {
      // Only track2 needs a PlainCopy, being the one secret among these inputs; macData is
      // collected as an ordinary string.
      result = dispatch::GetCanadianDebitMACData(hHandle, mid, TransactionType, amount, accountType,
                                                 sequence, PlainCopy(track2).str(), &macData);
      out.Write(MACData, macData, KEYSTREL_SHORT_SIZE);
    }
    return out.Result(result);
  });
}

int32_t PINDevice_GetCanadianDebitSerialNo(uint32_t hHandle, char* SerialNo) {
  return Boundary([&] {
    OutputTexts out;
    if (!SerialNo) return kFailed;
    std::string serialNo;
    int32_t result = dispatch::GetCanadianDebitSerialNo(hHandle, &serialNo);
    // The buffer here has KEYSTREL_TEXT_SIZE, so a serial number that fits may still be too long
    // for the shorter buffer of PINDevice_PromptCanadianDebitPIN.
    out.Write(SerialNo, serialNo, KEYSTREL_TEXT_SIZE);
    return out.Result(result);
  });
}

}  // namespace pinpad::exports
