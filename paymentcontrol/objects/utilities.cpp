/*
 * Sends signature and hash commands through the owning control. Every command passes through Send,
 * which puts its inputs into the control's shared transaction fields, sends the request and fills
 * the control's shared results object from the reply. A command therefore replaces the results of
 * the operation before it. Failures while sending become a failed status in those results, and
 * errors raised outside that step reach the Guard call in the public method.
 */
#include "paymentcontrol/objects/utilities.h"

#include "paymentcontrol/objects/proxy_calls.h"
#include "paymentcontrol/objects/results_fields.h"
#include "paymentcontrol/objects/trans_fields.h"

namespace paymentcontrol {
namespace {

constexpr const char* kUtilitiesProgId = "Veltrix32.Utilities";

}  // namespace

bool TUtilities::Send(const char* command, bool withInputs, bool withFileName,
                      const std::string& signature, const std::string& fileName,
                      std::string* message) {
  // Without a control there is no results object to hold the error, so the text goes straight to
  // the caller, if it asked for one.
  if (!lw) {
    if (message)
      *message =
          "This Utilities object has no Linkwell control to send its "
          "command through";
    return false;
  }
  // Fetched outside the try block because the handler below needs it; a failure here goes to the
  // caller's Guard instead.
  ComPtr<TResultsFields> results = ResultsOf(lw);
  try {
    if (withInputs) {
      ComPtr<TTransFields> trans =
          SiblingOf<TTransFields>(lw, &ILinkwell::get_TransFields, "TransFields");
      // The inputs must be stored before TransFieldsToXml turns the transaction fields into the
      // request.
      CheckCall(trans->put_SignatureReduction(FSignatureReduction));
      // ShowSignature passes false here, so a file name already in the transaction fields stays as
      // it is.
      if (withFileName) CheckCall(trans->put_FileName(fileName));
      CheckCall(trans->put_Text(signature));
    }
    ComPtr<IProxy> proxy = ProxyOf(lw);
    CheckCall(proxy->TransFieldsToXml(""));
    results->Populate(SendCommand(*proxy, command, false));
  } catch (...) {
    // Overwrites the status, so a caller does not take the result of an earlier command for this
    // one.
    results->SetStatus(false, CurrentErrorMessage());
  }
  if (message) *message = results->Message();
  return results->Status();
}

HRESULT TUtilities::ShowSignature(const std::string& Signature) {
  return Guard(kUtilitiesProgId, IUtilities::iid,
               [&] { Send("ShowSignature", true, false, Signature, {}); });
}

HRESULT TUtilities::Save(const char* command, const std::string& Signature,
                         const std::string& FileName, bool* Result) {
  // The result is set to false before Guard runs, so it has a defined value even if Send throws.
  if (!Result) return E_POINTER;
  *Result = false;
  return Guard(kUtilitiesProgId, IUtilities::iid,
               [&] { *Result = Send(command, true, true, Signature, FileName); });
}

HRESULT TUtilities::SaveSignatureAsBMP(const std::string& Signature, const std::string& FileName,
                                       bool* Result) {
  return Save("SaveSignatureAsBmp", Signature, FileName, Result);
}
HRESULT TUtilities::SaveSignatureAsJPG(const std::string& Signature, const std::string& FileName,
                                       bool* Result) {
  return Save("SaveSignatureAsJpg", Signature, FileName, Result);
}
HRESULT TUtilities::SaveSignatureAsPCL(const std::string& Signature, const std::string& FileName,
                                       bool* Result) {
  return Save("SaveSignatureAsPcl", Signature, FileName, Result);
}

// The hash arrives as the message of the results. When sending fails, the same string receives the
// error text instead.
HRESULT TUtilities::Hash(std::string* Result) {
  if (!Result) return E_POINTER;
  Result->clear();
  return Guard(kUtilitiesProgId, IUtilities::iid,
               [&] { Send("Hash", false, false, {}, {}, Result); });
}

// Answers from the control's current results: true when they hold signature text. Results that
// cannot be reached read as false with S_OK, not as an error.
HRESULT TUtilities::get_signatureAccepted(bool* Value) {
  if (!Value) return E_POINTER;
  *Value = false;
  try {
    *Value = !ResultsOf(lw)->SignatureText().empty();
  } catch (...) {
  }
  return S_OK;
}

HRESULT TUtilities::put_signatureAccepted(bool Value) {
  FsignatureAccepted = Value;
  return S_OK;
}

const platform::com::DispatchTable<IUtilities>& UtilitiesDispatchTable() {
  using namespace platform::com;
  using I = IUtilities;
  static const DispatchTable<I> table{
      method("ShowSignature", 201, &I::ShowSignature, {in("Signature")}),
      method("SaveSignatureAsBMP", 202, &I::SaveSignatureAsBMP,
             {in("Signature"), in("FileName"), retVal()}),
      method("SaveSignatureAsJPG", 203, &I::SaveSignatureAsJPG,
             {in("Signature"), in("FileName"), retVal()}),
      method("Hash", 204, &I::Hash, {retVal()}),
      VLX_PROPERTY_ENTRIES(I, SignatureReduction, 205),
      VLX_PROPERTY_ENTRIES(I, signatureAccepted, 206),
      VLX_PROPERTY_ENTRIES(I, SignatureCanceled, 207),
      VLX_PROPERTY_ENTRIES(I, requestAgain, 208),
      method("SaveSignatureAsPCL", 209, &I::SaveSignatureAsPCL,
             {in("Signature"), in("FileName"), retVal()}),
  };
  return table;
}

}  // namespace paymentcontrol
