#pragma once
// TReportsFields: the report object. The host says which dates, which report, in
// what format and to what file, and asks the local server for a report (GetReport
// fills ReportData) or a report file. It also supplies ReportName and Format to
// every request the proxy writes.
#include "paymentcontrol/objects/object_support.h"

namespace paymentcontrol {

const platform::com::DispatchTable<IReportsFields>& ReportsFieldsDispatchTable();

class TReportsFields final
    : public platform::com::ComObject<
          TReportsFields,
          platform::com::DispatchImpl<IReportsFields, &ReportsFieldsDispatchTable>> {
 public:
  static constexpr IID kImplIid = makeGuid("{A1AF89CB-C07F-4976-87C8-E16B0A8543B0}");
  TReportsFields() = default;
  explicit TReportsFields(OwnerLinkRef link) : lw(std::move(link)) {}
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  VLX_STORED_VALUE(bool, IncludeOpenBatchInHistory)
  HRESULT get_DateTimeStart(std::string* Value) override;
  HRESULT put_DateTimeStart(const std::string& Value) override;
  HRESULT get_DateTimeEnd(std::string* Value) override;
  HRESULT put_DateTimeEnd(const std::string& Value) override;
  VLX_STORED_TEXT(ReportData)
  HRESULT Clear() override;
  HRESULT ReportOpenBatch() override;
  HRESULT ReportHistory() override;
  HRESULT get_ReportFileName(std::string* Value) override;
  HRESULT put_ReportFileName(const std::string& Value) override;
  HRESULT ReportTransactionsToFile(bool* Result) override;
  HRESULT ReportOpenBatchToFile(bool* Result) override;
  VLX_STORED_TEXT(ReportName)
  VLX_STORED_TEXT(Format)
  HRESULT GetReport(bool* Result) override;
  HRESULT populate(const std::string& Params) override;

  // ReportData from the reply's first ReportsFields element (missing: empty).
  // Throws XmlFormatError for a reply that is not well-formed; ReportData stays
  // then.
  ReadNotes Populate(std::string_view reply);
  const std::string& ReportNameText() const { return FReportName; }
  const std::string& FormatText() const { return FFormat; }

 private:
  bool SendReport(const char* command, bool fillReportData);

  OwnerLinkRef lw;
  bool FIncludeOpenBatchInHistory = false;
  std::string FDateTimeStart, FDateTimeEnd, FReportData, FReportFileName, FReportName, FFormat;
};

}  // namespace paymentcontrol
