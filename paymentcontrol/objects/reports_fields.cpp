/*
 * Keeps the criteria of a report and sends the report commands through the control that owns the
 * object. The dates and the file name are also forwarded to the control's transaction fields, from
 * which the request is written. The three commands that still send share SendReport, which leaves
 * its outcome in the results object and returns that object's status. An object made without a
 * link just stores values, and its SendReport gives false.
 */
#include "paymentcontrol/objects/reports_fields.h"

#include "paymentcontrol/common/common.h"
#include "paymentcontrol/objects/customer.h"
#include "paymentcontrol/objects/proxy_calls.h"
#include "paymentcontrol/objects/results_fields.h"
#include "paymentcontrol/objects/trans_fields.h"

namespace paymentcontrol {
namespace {

constexpr const char* kReportsFieldsProgId = "Veltrix32.ReportsFields";

// Finds the transaction fields through the link at each use, so no pointer to them is kept here.
ComPtr<TTransFields> TransOf(const OwnerLinkRef& lw) {
  return SiblingOf<TTransFields>(lw, &ILinkwell::get_TransFields, "TransFields");
}

}  // namespace

HRESULT TReportsFields::get_DateTimeStart(std::string* Value) {
  if (!Value) return E_POINTER;
  *Value = FDateTimeStart;
  return S_OK;
}

// The date is stored before it is forwarded, so it stays here even when the transaction fields
// refuse it and the call fails.
HRESULT TReportsFields::put_DateTimeStart(const std::string& Value) {
  return Guard(kReportsFieldsProgId, IReportsFields::iid, [&] {
    FDateTimeStart = Value;
    if (lw) CheckCall(TransOf(lw)->put_FromDate(Value));
  });
}

HRESULT TReportsFields::get_DateTimeEnd(std::string* Value) {
  if (!Value) return E_POINTER;
  *Value = FDateTimeEnd;
  return S_OK;
}

HRESULT TReportsFields::put_DateTimeEnd(const std::string& Value) {
  return Guard(kReportsFieldsProgId, IReportsFields::iid, [&] {
    FDateTimeEnd = Value;
    if (lw) CheckCall(TransOf(lw)->put_ToDate(Value));
  });
}

HRESULT TReportsFields::get_ReportFileName(std::string* Value) {
  if (!Value) return E_POINTER;
  *Value = FReportFileName;
  return S_OK;
}

// Here the order is the reverse of the date setters: a file name the transaction fields refuse
// leaves the old one in place.
HRESULT TReportsFields::put_ReportFileName(const std::string& Value) {
  return Guard(kReportsFieldsProgId, IReportsFields::iid, [&] {
    if (lw) CheckCall(TransOf(lw)->put_FileName(Value));
    FReportFileName = Value;
  });
}

// Empties this object's own copies only. Dates and a file name forwarded earlier are not withdrawn
// from the transaction fields.
HRESULT TReportsFields::Clear() {
  FIncludeOpenBatchInHistory = false;
  FDateTimeEnd.clear();
  FDateTimeStart.clear();
  FReportData.clear();
  FReportFileName.clear();
  FReportName.clear();
  FFormat.clear();
  return S_OK;
}

// Sends nothing. The refusal is put in the results object, so a host finds it in ResultStatus and
// ResultMessage.
HRESULT TReportsFields::ReportOpenBatch() {
  return Guard(kReportsFieldsProgId, IReportsFields::iid,
               [&] { ResultsOf(lw)->SetStatus(false, "Function Deprecated"); });
}

HRESULT TReportsFields::ReportHistory() {
  return Guard(kReportsFieldsProgId, IReportsFields::iid,
               [&] { ResultsOf(lw)->SetStatus(false, "Function Deprecated"); });
}

bool TReportsFields::SendReport(const char* command, bool fillReportData) {
  if (!lw) return false;  // a host's own object has nothing to send through
  // Fetched outside the try because the catch block needs it to record a failure. If this lookup
  // itself throws, the exception goes to the Guard of the calling method.
  ComPtr<TResultsFields> results = ResultsOf(lw);
  try {
    ComPtr<TTransFields> trans = TransOf(lw);
    // GetReport sends the dates again from here, since the transaction fields may have been given
    // others meanwhile. The file reports use whatever dates are there already.
    if (fillReportData) {
      CheckCall(trans->put_FromDate(FDateTimeStart));
      CheckCall(trans->put_ToDate(FDateTimeEnd));
    }
    ComPtr<TCustomer> customer = SiblingOf<TCustomer>(lw, &ILinkwell::get_Customer, "Customer");
    ComPtr<IProxy> proxy = ProxyOf(lw);
    // Must precede SendCommand, which receives just the proxy, the command name and a flag: the
    // request's data has to be in the proxy by then.
    CheckCall(proxy->TransFieldsToXml(customer->CustomerRef()));
    const std::string reply = SendCommand(*proxy, command, false);
    results->Populate(reply);
    // The same reply is read twice: first for the status and message, then for ReportData.
    if (fillReportData)
      SiblingOf<TReportsFields>(lw, &ILinkwell::get_ReportsFields, "ReportsFields")
          ->Populate(reply);
  } catch (...) {
    results->SetStatus(false, CurrentErrorMessage());
  }
  // True only when the reply said so. A failure caught above has already set the status to false.
  return results->Status();
}

// Result is set to false before the work starts, so a caller that ignores a failing HRESULT does
// not read a leftover true.
HRESULT TReportsFields::ReportTransactionsToFile(bool* Result) {
  if (!Result) return E_POINTER;
  *Result = false;
  return Guard(kReportsFieldsProgId, IReportsFields::iid,
               [&] { *Result = SendReport("ReportTransactionsToFile", false); });
}

HRESULT TReportsFields::ReportOpenBatchToFile(bool* Result) {
  if (!Result) return E_POINTER;
  *Result = false;
  return Guard(kReportsFieldsProgId, IReportsFields::iid,
               [&] { *Result = SendReport("ReportOpenBatchToFile", false); });
}

HRESULT TReportsFields::GetReport(bool* Result) {
  if (!Result) return E_POINTER;
  *Result = false;
  return Guard(kReportsFieldsProgId, IReportsFields::iid,
               [&] { *Result = SendReport("GetReport", true); });
}

HRESULT TReportsFields::populate(const std::string& Params) {
  return Guard(kReportsFieldsProgId, IReportsFields::iid, [&] { Populate(Params); });
}

// The text is parsed before ReportData is assigned. The notes are always empty, as there is no
// secondary read to report.
ReadNotes TReportsFields::Populate(std::string_view reply) {
  pugi::xml_document doc;
  LoadXml(doc, reply);
  FReportData =
      GetAttributeDef(FindNodeByName(doc.document_element(), "ReportsFields"), "ReportData", "");
  return {};
}

const platform::com::DispatchTable<IReportsFields>& ReportsFieldsDispatchTable() {
  using namespace platform::com;
  using I = IReportsFields;
  // Built once, at the first call. Entries need not be in number order (ReportFileName, 202,
  // follows 209), but a number must stay with its member, because automation clients may call by
  // number.
  static const DispatchTable<I> table{
      VLX_PROPERTY_ENTRIES(I, IncludeOpenBatchInHistory, 201),
      VLX_PROPERTY_ENTRIES(I, DateTimeStart, 203),
      VLX_PROPERTY_ENTRIES(I, DateTimeEnd, 204),
      VLX_PROPERTY_ENTRIES(I, ReportData, 205),
      method("Clear", 207, &I::Clear, {}),
      method("ReportOpenBatch", 208, &I::ReportOpenBatch, {}),
      method("ReportHistory", 209, &I::ReportHistory, {}),
      VLX_PROPERTY_ENTRIES(I, ReportFileName, 202),
      method("ReportTransactionsToFile", 206, &I::ReportTransactionsToFile, {retVal()}),
      method("ReportOpenBatchToFile", 210, &I::ReportOpenBatchToFile, {retVal()}),
      VLX_PROPERTY_ENTRIES(I, ReportName, 211),
      VLX_PROPERTY_ENTRIES(I, Format, 212),
      method("GetReport", 213, &I::GetReport, {retVal()}),
      method("populate", 214, &I::populate, {in("Params")}),
  };
  return table;
}

}  // namespace paymentcontrol
