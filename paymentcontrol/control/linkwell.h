#pragma once
// TLinkwell: the control Linkwell. It creates and owns every object the host
// works with, hands them out through its properties, and gives each of them an
// owner link through which they reach each other. Operations are members of
// ILinkwell; each runs the command cycle, which the exchange with the local
// payment server supplies through the CommandCycle interface.
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "paymentcontrol/control/linkwell_form.h"

#include "paymentcontrol/objects/close_batch_fields.h"
#include "paymentcontrol/objects/communication_fields.h"
#include "paymentcontrol/objects/config_fields.h"
#include "paymentcontrol/objects/customer.h"
#include "paymentcontrol/objects/form_fields.h"
#include "paymentcontrol/objects/fsa_trans_fields.h"
#include "paymentcontrol/objects/object_support.h"
#include "paymentcontrol/objects/reports_fields.h"
#include "paymentcontrol/objects/results_fields.h"
#include "paymentcontrol/objects/trans_fields.h"
#include "platform/com/control_site.h"

namespace paymentcontrol {

class TLinkwell;

// The control's sequences that talk to the local payment server: the command
// cycle of every operation, Setup, SetDevices and the version command.
class CommandCycle {
 public:
  virtual ~CommandCycle() = default;
  // Runs one operation (its name goes into the request's Command attribute) and
  // gives the result object's status. Failures are reported in the result
  // object, never raised.
  virtual bool RunCommand(const std::string& operation) = 0;
  virtual std::string Setup(const std::string& params) = 0;
  virtual std::string SetDevices(const std::string& param1) = 0;
  virtual std::string Version() = 0;
};

// What the library puts into every control it makes: the command cycle, the
// proxy and the log. A part left empty is missing: operations then report that
// the local payment server cannot be reached, and Proxy and OcxLog read null.
struct LinkwellParts {
  std::function<std::unique_ptr<CommandCycle>(TLinkwell& control)> makeCommandCycle = {};
  std::function<ComPtr<IProxy>(const OwnerLinkRef& link)> makeProxy = {};
  std::function<ComPtr<ILog>()> makeLog = {};
};
void SetLinkwellParts(LinkwellParts parts);

// The ResultMessage of an operation when the control has no command cycle.
inline constexpr const char* kNoServerLink =
    "The link to the local payment server is not available";

// The control's own file version (four numbers), built in so that it is always
// readable; the same value is the version record of libVeltrix32.so.
inline constexpr const char* kVeltrix32FileVersion = KEL_VELTRIX32_VERSION;

const platform::com::DispatchTable<ILinkwell>& LinkwellDispatchTable();

class TLinkwell final
    : public platform::com::ComObject<
          TLinkwell, platform::com::DispatchImpl<ILinkwell, &LinkwellDispatchTable>, IControlSite> {
 public:
  static constexpr IID kImplIid = makeGuid("{5CC65DE8-CA24-456C-820B-91CFDB288D76}");
  TLinkwell();
  ~TLinkwell() override;
  void* queryExtra(const IID& id) { return id == kImplIid ? this : nullptr; }

  HRESULT CreditSale(bool* Result) override;
  HRESULT CreditReturn(bool* Result) override;
  HRESULT CreditAuth(bool* Result) override;
  HRESULT CreditForce(bool* Result) override;
  HRESULT GenericVoid(bool* Result) override;
  HRESULT GiftAddValue(bool* Result) override;
  HRESULT GiftRedeem(bool* Result) override;
  HRESULT CloseBatch(bool* Result) override;
  HRESULT DebitSale(bool* Result) override;
  HRESULT get_Version(std::string* Value) override;
  HRESULT Clear() override;
  HRESULT LoadProfile(const std::string& Profile, bool* Result) override;
  HRESULT get_IsApproved(bool* Value) override;
  HRESULT CreditAddTip(bool* Result) override;
  HRESULT GiftBalance(bool* Result) override;
  HRESULT DebitReturn(bool* Result) override;
  HRESULT LoadSetup(const std::string& Params, bool* Result) override;
  HRESULT Setup(const std::string& Params, std::string* Result) override;
  HRESULT get_ResultsFields(ComPtr<IResultsFields>* Value) override;
  HRESULT get_CloseBatchFields(ComPtr<ICloseBatchFields>* Value) override;
  HRESULT get_TransFields(ComPtr<ITransFields>* Value) override;
  HRESULT get_CommunicationFields(ComPtr<ICommunicationFields>* Value) override;
  HRESULT get_ReportsFields(ComPtr<IReportsFields>* Value) override;
  HRESULT GiftRedeemMax(bool* Result) override;
  HRESULT PinpadLoaded(bool* Result) override;
  HRESULT SetDevices(const std::string& Param1, std::string* Result) override;
  HRESULT get_ConfigFields(ComPtr<IConfigFields>* Value) override;
  HRESULT get_CertificateFields(ComPtr<ICertificateFields>* Value) override;
  HRESULT LoadDevices(const std::string& xmlString, bool* Result) override;
  HRESULT get_Utilities(ComPtr<IUtilities>* Value) override;
  HRESULT RequestSignature(bool* Result) override;
  HRESULT get_ResultsFeeFields(ComPtr<IResultsFields>* Value) override;
  HRESULT TransferData(const std::string& Params, const std::string& Request,
                       std::string* Result) override;
  HRESULT get_MultiTrans(ComPtr<IMultiTrans>* Value) override;
  HRESULT GetFees(const std::string& Port, double BillAmount, double* CreditFeeAmount,
                  double* DebitFeeAmount, const std::string& Account) override;
  HRESULT get_Customer(ComPtr<ICustomer>* Value) override;
  HRESULT TreatSwipe(const std::string& Param1, std::string* Result) override;
  HRESULT ACHSale(bool* Result) override;
  HRESULT ACHReturn(bool* Result) override;
  HRESULT GiftVoid(bool* Result) override;
  HRESULT SetException(const std::string& ex) override;
  HRESULT SetParams(const std::string& Param1) override;
  HRESULT get_showDialog(bool* Value) override;
  HRESULT put_showDialog(bool Value) override;
  HRESULT AccountActive(bool* Result) override;
  HRESULT ResetPinpad() override;
  HRESULT ReportTransactions(bool* Result) override;
  HRESULT ReportOpenBatch(bool* Result) override;
  HRESULT closeDevices() override;
  HRESULT DisplayText(const std::string& Text, bool* Result) override;
  HRESULT get_wasSwipeEncrypted(bool* Value) override;
  HRESULT put_wasSwipeEncrypted(bool Value) override;
  HRESULT get_Proxy(ComPtr<IProxy>* Value) override;
  HRESULT put_Proxy(IProxy* Value) override;
  HRESULT get_ProxyVersion(std::string* Value) override;
  HRESULT CreditSaveCard(bool* Result) override;
  HRESULT get_OcxLog(ComPtr<ILog>* Value) override;
  HRESULT put_OcxLog(ILog* Value) override;
  HRESULT get_FSATransFields(ComPtr<IFSATransFields>* Value) override;
  HRESULT get_FormFields(ComPtr<IFormFields>* Value) override;
  HRESULT ShowForm(bool* Result) override;

  // The control's window for a host that places it (made on first request; a host without a
  // QApplication gets none).
  HRESULT GetWidget(QWidget** widget) override;
  HRESULT SetParentWidget(QWidget* parent) override;
  HRESULT Shown() override;

  // For the command cycle and the proxy: the control's own objects and its
  // owner link.
  const OwnerLinkRef& Link() const { return link_; }
  TResultsFields& Results() { return *FResultsFields; }
  TTransFields& Trans() { return *FTransFields; }
  TFSATransFields& FSA() { return *FFSATransFields; }
  TFormFields& Form() { return *FFormFields; }
  TCloseBatchFields& CloseBatchTotals() { return *FCloseBatchFields; }
  TReportsFields& Reports() { return *FReportsFields; }
  TConfigFields& Config() { return *FConfigFields; }
  TCommunicationFields& Communication() { return *FCommunicationFields; }
  TCustomer& CustomerObject() { return *FCustomer; }
  // Reads a command's reply into the result objects in the cycle's order: the close-batch totals
  // (CloseBatch only), the results, the Customer object's customer fields, the form fields and
  // the transaction's AmountTotal (not after ResetPinpad). ResultStatus stays the reply's own:
  // what a later reader could not read is noted beside ResultMessage. Throws XmlFormatError,
  // with nothing read, when the reply is not well-formed.
  void ReadReply(const std::string& operation, std::string_view reply);
  // What every command leaves behind, also when it failed: the sensitive transaction fields
  // after a transaction type, the stored customer and payment references after the card and
  // ACH operations, and always the health-care amounts.
  void ClearAfterCommand(const std::string& operation);
  // The version text: "2.1 build 0.0 Secure Mode" for file version 2.1.0.0.
  static std::string ProxyVersionText();

 private:
  HRESULT Operation(const char* name, bool* Result);
  bool Run(const std::string& operation);

  TLinkwellForm* Form_();

  OwnerLinkRef link_;
  QPointer<TLinkwellForm> form_;  // null until a host asks; a parent window may delete it
  std::unique_ptr<CommandCycle> cycle_;
  bool FwasSwipeEncrypted = false;
  bool FShowDialog = true;
  ComPtr<TTransFields> FTransFields;
  ComPtr<TFSATransFields> FFSATransFields;
  ComPtr<TFormFields> FFormFields;
  ComPtr<TConfigFields> FConfigFields;
  ComPtr<ICertificateFields> FCertificateFields;
  ComPtr<IUtilities> FUtilities;
  ComPtr<IMultiTrans> FMultiTrans;  // never assigned: stays null
  ComPtr<TCloseBatchFields> FCloseBatchFields;
  ComPtr<TCommunicationFields> FCommunicationFields;
  ComPtr<TReportsFields> FReportsFields;
  ComPtr<TResultsFields> FResultsFields;
  ComPtr<TResultsFields> FResultsFeeFields;
  ComPtr<TCustomer> FCustomer;
  ComPtr<IProxy> FProxy;
  ComPtr<ILog> FOcxLog;
};

}  // namespace paymentcontrol
