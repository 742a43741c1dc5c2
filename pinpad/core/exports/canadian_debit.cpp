// The Canadian-debit exports and the device MID: the device object, the generic entry, or the
// family table of a type whose row takes Canadian debit; 1 for every other type. They leave the
// slide show alone.
#include "pinpad/core/exports/export_dispatch.h"
#include "pinpad/core/exports/export_template.h"

namespace pinpad::dispatch {
namespace {

using namespace detail;

// The common last step of the exports below. The caller supplies the same operation in two forms,
// one for a device object and one for a driver table, and `Route` decides which applies.
// `makesObject` is true for the MID and serial number reads and false for the other operations.
template <class DeviceOp, class DriverOp>
int32_t CanadianDebitRoute(HWND hHandle, int32_t type, bool makesObject, DeviceOp&& deviceOp,
                           DriverOp&& driverOp) {
  // A null family tells `Route` that the type has no table for these operations; the call then
  // ends in `kFunctionNotSupported` unless the device object or the generic entry takes it.
  const DriverEntries* family = RowOf(type).canadianDebit ? FamilyOf(type) : nullptr;
  // The generic Canadian-debit functions leave no application window when the rule did not apply.
  return Route(hHandle, type, makesObject, deviceOp, driverOp, family, kFunctionNotSupported,
               ApplicationWindowScope::kCallerWindowOrNone);
}

}  // namespace

int32_t GetDeviceMID(HWND hHandle, std::string* mid) noexcept {
  return RunExport("PINDevice_GetDeviceMID", hHandle, [&]() -> int32_t {
    int32_t type;
    // A nonzero answer from `Prepare` is the export's result, and `type` is used only after a
    // zero.
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Cleared only after `Prepare` has succeeded, so an early return leaves the caller's text as
    // it was; the other exports here clear their outputs first.
    mid->clear();
    return CanadianDebitRoute(
        hHandle, type, true, [&](TPINPad& pad) { return pad.GetDeviceMID(mid); },
        [&](const DriverEntries& d) { return CallDriver(d.GetDeviceMID, hHandle, mid); });
  });
}

int32_t CanadianDebitOperation(HWND hHandle, int32_t operation, int32_t language,
                               const std::string& value1, const std::string& value2) noexcept {
  return RunExport("PINDevice_CanadianDebitOperation", hHandle, [&]() -> int32_t {
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Checked after `Prepare`, so its error wins when both would fail, and before routing, so a
    // bad language reaches no device or driver.
    if (!ValidLanguage(language)) return kFunctionFailed;
    return CanadianDebitRoute(
        hHandle, type, false,
        [&](TPINPad& pad) {
          // The language is passed on in the library's own numbering; each device class converts
          // it, as the second-generation bridge turns 1 into 0.
          return pad.CanadianDebitOperation(operation, language, value1, value2);
        },
        [&](const DriverEntries& d) {
          return CallDriver(d.CanadianDebitOperation, hHandle, operation, language, value1, value2);
        });
  });
}

int32_t PromptCanadianDebitPIN(HWND hHandle, const std::string& track2, const std::string& amount,
                               int32_t language, int32_t transactionType, int32_t tipSupport,
                               std::string* pinBlock, std::string* macBlock,
                               std::string* bankAccountType, std::string* serialNo,
                               int32_t* tipAmount) noexcept {
  return RunExport("PINDevice_PromptCanadianDebitPIN", hHandle, [&]() -> int32_t {
    // Done before anything can return, so that no failure leaves a PIN block or MAC from an
    // earlier call in the caller's strings. They are wiped, not just cleared, because of what they
    // hold.
    for (std::string* field : {pinBlock, macBlock, bankAccountType, serialNo}) WipeText(*field);
    *tipAmount = 0;
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    if (!ValidLanguage(language)) return kFunctionFailed;
    return CanadianDebitRoute(
        hHandle, type, false,
        [&](TPINPad& pad) {
          // A second-generation device answers 1 here and writes nothing, so the caller then sees
          // the empty texts and zero tip set above.
          return pad.PromptCanadianDebitPIN(track2, amount, language, transactionType, tipSupport,
                                            pinBlock, macBlock, bankAccountType, serialNo,
                                            tipAmount);
        },
        [&](const DriverEntries& d) {
          return CallDriver(d.PromptCanadianDebitPIN, hHandle, track2, amount, language,
                            transactionType, tipSupport, pinBlock, macBlock, bankAccountType,
                            serialNo, tipAmount);
        });
  });
}

int32_t GetCanadianDebitResponseValidation(
    HWND hHandle, int32_t language, const std::string& macBlock, const std::string& msgKey,
    const std::string& pinKey, const std::string& macKey, const std::string& isoResponseCode,
    const std::string& bankResponseCode, const std::string& balance, const std::string& mid,
    const std::string& tranDate, const std::string& tranTime, int32_t transactionType,
    const std::string& approvalCode, const std::string& posSequenceNo,
    std::string* macResult) noexcept {
  return RunExport("PINDevice_GetCanadianDebitResponeValidation", hHandle, [&]() -> int32_t {
    // Cleared first, so a call that fails early cannot leave an earlier MAC result to be read as
    // this one's.
    macResult->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    if (!ValidLanguage(language)) return kFunctionFailed;
    return CanadianDebitRoute(
        hHandle, type, false,
        [&](TPINPad& pad) {
          // Most of these arguments are strings, so two swapped ones would still compile. The
          // order must match the method, above all for the adjacent `msgKey`, `pinKey` and
          // `macKey`.
          return pad.GetCanadianDebitResponseValidation(language, macBlock, msgKey, pinKey, macKey,
                                                        isoResponseCode, bankResponseCode, balance,
                                                        mid, tranDate, tranTime, transactionType,
                                                        approvalCode, posSequenceNo, macResult);
        },
        [&](const DriverEntries& d) {
          // Same order as the device call, with the window handle in front, which driver entries
          // take and device objects do not.
          return CallDriver(d.GetCanadianDebitResponseValidation, hHandle, language, macBlock,
                            msgKey, pinKey, macKey, isoResponseCode, bankResponseCode, balance, mid,
                            tranDate, tranTime, transactionType, approvalCode, posSequenceNo,
                            macResult);
        });
  });
}

int32_t GetCanadianDebitMACData(HWND hHandle, const std::string& mid, int32_t transactionType,
                                const std::string& amount, const std::string& accountType,
                                const std::string& posSequenceNo, const std::string& track2,
                                std::string* macData) noexcept {
  return RunExport("PINDevice_GetCanadianDebitMACData", hHandle, [&]() -> int32_t {
    // Emptied before routing because a device may answer 1 without touching it, as the
    // second-generation one does.
    macData->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // This operation has no language argument, so routing follows `Prepare` directly.
    return CanadianDebitRoute(
        hHandle, type, false,
        [&](TPINPad& pad) {
          return pad.GetCanadianDebitMACData(mid, transactionType, amount, accountType,
                                             posSequenceNo, track2, macData);
        },
        [&](const DriverEntries& d) {
          return CallDriver(d.GetCanadianDebitMACData, hHandle, mid, transactionType, amount,
                            accountType, posSequenceNo, track2, macData);
        });
  });
}

int32_t GetCanadianDebitSerialNo(HWND hHandle, std::string* serialNo) noexcept {
  return RunExport("PINDevice_GetCanadianDebitSerialNo", hHandle, [&]() -> int32_t {
    // Stays empty when the device answers with a refusal: the second-generation bridge copies the
    // number only on success.
    serialNo->clear();
    int32_t type;
    if (int32_t r = Prepare(hHandle, &type)) return r;
    // Passes true for `makesObject`, as the MID read does.
    return CanadianDebitRoute(
        hHandle, type, true, [&](TPINPad& pad) { return pad.GetCanadianDebitSerialNo(serialNo); },
        [&](const DriverEntries& d) {
          return CallDriver(d.GetCanadianDebitSerialNo, hHandle, serialNo);
        });
  });
}

}  // namespace pinpad::dispatch
