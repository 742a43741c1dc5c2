/*
 * Declares the contract between the payment control and its callers as abstract structs, so
 * callers and implementations share nothing but slot order, signatures and ids. ILinkwell is the
 * root: its getters hand out the objects that hold inputs, settings and results, and its command
 * methods act for them. A caller sets the connection, configuration and transaction fields, runs a
 * command on ILinkwell, then reads the outcome from IResultsFields. IProxy and ILog hang from the
 * same root and serve the control itself. Moving, inserting or removing a member shifts the slots
 * after it and breaks callers built against the old order.
 */
#pragma once
// The type library of libVeltrix32.so ("Veltrix32 Library", version 2.1): the
// control's dual interfaces, in vtable order (every member after the IUnknown
// and IDispatch slots, a property's reader before its writer), with the class
// ids of the 16 creatable classes and the two hidden ones. Every member returns
// an HRESULT and passes its result as the last pointer argument.
//
// Texts are UTF-8; booleans cross late binding as VARIANT_BOOL (-1 true, 0
// false) and writers take any non-zero value as true; interface results are
// added references (null allowed). Each interface's DISPIDs are given by its
// dispatch table beside the class that implements it.
#include <cstdint>
#include <pugixml.hpp>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

// A text property: get_<Name>(std::string*) and put_<Name>(const std::string&).
#define VLX_TEXT_PROPERTY(Name)                       \
  virtual HRESULT get_##Name(std::string* Value) = 0; \
  virtual HRESULT put_##Name(const std::string& Value) = 0
// Like the other property macros, this ends without a semicolon, so the place of use supplies it.
// VLX_DOUBLE_PROPERTY(AmountTip) becomes get_AmountTip(double*) and put_AmountTip(double), two
// slots in that order, so one added property moves everything below it by two.
#define VLX_DOUBLE_PROPERTY(Name)                \
  virtual HRESULT get_##Name(double* Value) = 0; \
  virtual HRESULT put_##Name(double Value) = 0
// The width is fixed at 32 bits in both directions, so the signature is the same on platforms
// where long differs in size.
#define VLX_INT_PROPERTY(Name)                    \
  virtual HRESULT get_##Name(int32_t* Value) = 0; \
  virtual HRESULT put_##Name(int32_t Value) = 0
// These signatures use the C++ bool, a different type from the 16-bit VARIANT_BOOL of late
// binding, so the dispatch layer has to convert in both directions.
#define VLX_BOOL_PROPERTY(Name)                \
  virtual HRESULT get_##Name(bool* Value) = 0; \
  virtual HRESULT put_##Name(bool Value) = 0

namespace paymentcontrol {

using platform::com::ComPtr;
using platform::com::makeGuid;

// Identifies the library as a whole; the class ids and interface ids below are separate values.
// Being inline constexpr, these constants can be defined in a header that many sources include and
// still be one object each in the program.
inline constexpr GUID LIBID_Veltrix32 = makeGuid("{33DDE9A4-E91D-419D-9497-3D4CE75B35DC}");
inline constexpr const char* kTypeLibName = "Veltrix32";
// Kept as text, major and minor joined by a dot, so code that needs the two numbers has to split
// it.
inline constexpr const char* kTypeLibVersion = "2.1";
inline constexpr const char* kTypeLibHelp = "Veltrix32 Library";

// A class id names a creatable object, whereas the iid inside a struct names an interface of it.
// Clients store these values, so a changed digit makes existing clients fail to create the class.
inline constexpr CLSID CLSID_Linkwell = makeGuid("{9A36ABD5-8EAF-4EC9-AA4E-04E631B399C1}");
inline constexpr CLSID CLSID_ResultsFields = makeGuid("{893F3D1A-0029-4D5B-9DA5-5C7278724270}");
inline constexpr CLSID CLSID_TransFields = makeGuid("{D129CD23-FE56-48A6-85A7-7F079E9D6043}");
inline constexpr CLSID CLSID_CommunicationFields =
    makeGuid("{FCFBCF37-74C9-469E-825A-E4D52C7E9727}");
inline constexpr CLSID CLSID_ReportsFields = makeGuid("{496B01F8-EB00-41E0-9FE7-7A5FD49A47AD}");
inline constexpr CLSID CLSID_CloseBatchFields = makeGuid("{C8C40E0A-6E2F-46CB-939B-029D74390586}");
inline constexpr CLSID CLSID_ConfigFields = makeGuid("{A0AF26EB-B097-4FA4-9AF3-EE9C871CD0E9}");
inline constexpr CLSID CLSID_CertificateFields = makeGuid("{FCBF6B49-107C-4F12-B1E2-622A04BC40A7}");
inline constexpr CLSID CLSID_Utilities = makeGuid("{0AE52AAC-EC94-4B24-BFD6-03E7B5F00392}");
inline constexpr CLSID CLSID_ReceiptFields = makeGuid("{B8F8D867-110E-4C1E-BA76-11850405115B}");
inline constexpr CLSID CLSID_MultiTrans = makeGuid("{2BA32F33-6221-46B2-AAC0-B9EC2546300F}");
inline constexpr CLSID CLSID_Customer = makeGuid("{D91C6100-2BBF-4628-B7D5-BFC3F722E886}");
inline constexpr CLSID CLSID_CustomerFields = makeGuid("{8238FEE3-8FDA-44CB-9A2E-0F25A437A5E6}");
inline constexpr CLSID CLSID_SecurityFields = makeGuid("{C3181072-6466-4483-BB2D-8ADC21152018}");
inline constexpr CLSID CLSID_FSATransFields = makeGuid("{25AB38D6-8B74-4BC3-8250-E61233A388E9}");
inline constexpr CLSID CLSID_FormFields = makeGuid("{7879FD60-69EF-4494-84EA-ADF12070EB4A}");
// Hidden, without a class factory: only the control creates them.
inline constexpr CLSID CLSID_Proxy = makeGuid("{393B1DFA-6608-487A-92A2-29079893D054}");
inline constexpr CLSID CLSID_Log = makeGuid("{7D913F91-6794-4802-8294-CB4E7CBA4C52}");

// The interfaces refer to one another before they are defined: ILinkwell, for example, returns
// IFormFields, and ICustomer takes an ILinkwell. These declarations are enough because such
// members use just pointers and ComPtr parameters, so the definitions below can stand in any
// order.
struct ILinkwell;
struct IResultsFields;
struct IReceiptFields;
struct ICloseBatchFields;
struct ITransFields;
struct ICommunicationFields;
struct IReportsFields;
struct IConfigFields;
struct ICertificateFields;
struct IUtilities;
struct IMultiTrans;
struct ICustomer;
struct ICustomerFields;
struct ISecurityFields;
struct IFSATransFields;
struct IFormFields;
struct IProxy;
struct ILog;

// An element of an XML document, handed across an interface (the receipt's
// populate, the configuration objects' SetParams). The object keeps its
// document alive.
struct IXmlElement : IUnknown {
  // The interface derives from IUnknown and not IDispatch, so it can't be called by name through
  // late binding. Node also breaks the HRESULT pattern by returning its value directly. A
  // pugi::xml_node is a light handle that doesn't own the tree, so a caller that keeps the handle
  // must keep a reference to this object too.
  static constexpr IID iid = makeGuid("{A2634628-6A98-4A4F-8137-0C5817FC27D3}");
  // The element (in-process only); valid while the object lives.
  virtual pugi::xml_node Node() = 0;
};

// The root object of the control. Its commands take no transaction data as arguments: amounts and
// accounts are read from the field objects reached through the getters, so those must be filled
// before a command is called.
struct ILinkwell : IDispatch {
  // An iid stands for one exact list of members in one exact order. By the rules of COM a
  // published interface is not altered under the same iid, because a caller that asks for this id
  // relies on the layout it was built with.
  static constexpr IID iid = makeGuid("{109AAA4D-D285-4911-AF56-4F4348C96A68}");
  // The HRESULT and the outcome are separate answers. A sale that can't reach its server still
  // returns S_OK, with false in Result and the reason in the results' ResultMessage, so a caller
  // that tests just the HRESULT would take a failed sale for a good one.
  virtual HRESULT CreditSale(bool* Result) = 0;
  virtual HRESULT CreditReturn(bool* Result) = 0;
  virtual HRESULT CreditAuth(bool* Result) = 0;
  virtual HRESULT CreditForce(bool* Result) = 0;
  virtual HRESULT GenericVoid(bool* Result) = 0;
  virtual HRESULT GiftAddValue(bool* Result) = 0;
  virtual HRESULT GiftRedeem(bool* Result) = 0;
  virtual HRESULT CloseBatch(bool* Result) = 0;
  virtual HRESULT DebitSale(bool* Result) = 0;
  // Has a reader and no writer, so it is written out by hand and takes one slot where a macro
  // property would take two.
  virtual HRESULT get_Version(std::string* Value) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT LoadProfile(const std::string& Profile, bool* Result) = 0;
  virtual HRESULT get_IsApproved(bool* Value) = 0;
  virtual HRESULT CreditAddTip(bool* Result) = 0;
  virtual HRESULT GiftBalance(bool* Result) = 0;
  virtual HRESULT DebitReturn(bool* Result) = 0;
  // LoadSetup and Setup both take a text of parameters, but LoadSetup answers with a bool and
  // Setup with a text. They are separate slots and can't be exchanged for each other.
  virtual HRESULT LoadSetup(const std::string& Params, bool* Result) = 0;
  virtual HRESULT Setup(const std::string& Params, std::string* Result) = 0;
  // The ComPtr that receives the object owns the reference handed over and releases it when it
  // goes out of scope. A caller that wants the object for longer keeps the ComPtr, not the raw
  // pointer inside it.
  virtual HRESULT get_ResultsFields(ComPtr<IResultsFields>* Value) = 0;
  virtual HRESULT get_CloseBatchFields(ComPtr<ICloseBatchFields>* Value) = 0;
  virtual HRESULT get_TransFields(ComPtr<ITransFields>* Value) = 0;
  virtual HRESULT get_CommunicationFields(ComPtr<ICommunicationFields>* Value) = 0;
  virtual HRESULT get_ReportsFields(ComPtr<IReportsFields>* Value) = 0;
  virtual HRESULT GiftRedeemMax(bool* Result) = 0;
  virtual HRESULT PinpadLoaded(bool* Result) = 0;
  virtual HRESULT SetDevices(const std::string& Param1, std::string* Result) = 0;
  virtual HRESULT get_ConfigFields(ComPtr<IConfigFields>* Value) = 0;
  virtual HRESULT get_CertificateFields(ComPtr<ICertificateFields>* Value) = 0;
  virtual HRESULT LoadDevices(const std::string& xmlString, bool* Result) = 0;
  virtual HRESULT get_Utilities(ComPtr<IUtilities>* Value) = 0;
  virtual HRESULT RequestSignature(bool* Result) = 0;
  // Has the same type as get_ResultsFields, so the compiler won't notice if one is called in place
  // of the other.
  virtual HRESULT get_ResultsFeeFields(ComPtr<IResultsFields>* Value) = 0;
  virtual HRESULT TransferData(const std::string& Params, const std::string& Request,
                               std::string* Result) = 0;
  virtual HRESULT get_MultiTrans(ComPtr<IMultiTrans>* Value) = 0;
  // The two fee results stand in the middle, before the Account input, unlike the members that end
  // with their result. The argument order is part of the signature, so callers have to follow it
  // as it is.
  virtual HRESULT GetFees(const std::string& Port, double BillAmount, double* CreditFeeAmount,
                          double* DebitFeeAmount, const std::string& Account) = 0;
  virtual HRESULT get_Customer(ComPtr<ICustomer>* Value) = 0;
  virtual HRESULT TreatSwipe(const std::string& Param1, std::string* Result) = 0;
  virtual HRESULT ACHSale(bool* Result) = 0;
  virtual HRESULT ACHReturn(bool* Result) = 0;
  virtual HRESULT GiftVoid(bool* Result) = 0;
  virtual HRESULT SetException(const std::string& ex) = 0;
  virtual HRESULT SetParams(const std::string& Param1) = 0;
  VLX_BOOL_PROPERTY(showDialog);
  virtual HRESULT AccountActive(bool* Result) = 0;
  virtual HRESULT ResetPinpad() = 0;
  virtual HRESULT ReportTransactions(bool* Result) = 0;
  virtual HRESULT ReportOpenBatch(bool* Result) = 0;
  virtual HRESULT closeDevices() = 0;
  virtual HRESULT DisplayText(const std::string& Text, bool* Result) = 0;
  VLX_BOOL_PROPERTY(wasSwipeEncrypted);
  // Written out by hand because the reader and writer types differ: the reader fills a ComPtr with
  // an added reference, while the writer takes a plain pointer. By COM convention a pointer passed
  // in is borrowed for the call, so an implementation that keeps it has to add its own reference.
  virtual HRESULT get_Proxy(ComPtr<IProxy>* Value) = 0;
  virtual HRESULT put_Proxy(IProxy* Value) = 0;
  virtual HRESULT get_ProxyVersion(std::string* Value) = 0;
  virtual HRESULT CreditSaveCard(bool* Result) = 0;
  // Follows the same pattern as Proxy: an owned reference comes out, a borrowed pointer goes in.
  virtual HRESULT get_OcxLog(ComPtr<ILog>* Value) = 0;
  virtual HRESULT put_OcxLog(ILog* Value) = 0;
  virtual HRESULT get_FSATransFields(ComPtr<IFSATransFields>* Value) = 0;
  virtual HRESULT get_FormFields(ComPtr<IFormFields>* Value) = 0;
  virtual HRESULT ShowForm(bool* Result) = 0;
};

// Holds the inputs of a transaction. The interface has no command that runs one; the commands are
// on ILinkwell.
struct ITransFields : IDispatch {
  static constexpr IID iid = makeGuid("{12ABCEDF-FBF8-430C-9A3D-18AD66E9D1D9}");
  VLX_TEXT_PROPERTY(AccountData);
  // Amounts travel as double, which can't hold most cent values exactly: 0.10 + 0.20 does not
  // compare equal to 0.30. Code that adds or compares amounts has to round to cents first.
  VLX_DOUBLE_PROPERTY(AmountTotal);
  VLX_TEXT_PROPERTY(Cashier);
  VLX_TEXT_PROPERTY(ApprovalNumber);
  VLX_TEXT_PROPERTY(TransactionReference);
  VLX_TEXT_PROPERTY(AccountExpirationDate);
  VLX_TEXT_PROPERTY(BillingStreetAddress);
  VLX_TEXT_PROPERTY(BillingZip);
  VLX_TEXT_PROPERTY(CVVNumber);
  VLX_TEXT_PROPERTY(Level2CustomerCode);
  VLX_TEXT_PROPERTY(Level2OrderNumber);
  VLX_DOUBLE_PROPERTY(Level2Tax);
  VLX_DOUBLE_PROPERTY(AmountTip);
  VLX_TEXT_PROPERTY(PinpadNumber);
  VLX_TEXT_PROPERTY(PinpadBlock);
  VLX_TEXT_PROPERTY(SMID);
  // Sits among the properties, and its place counts. Sixteen properties come before it and take 32
  // slots, so counting this interface's own members from zero, Clear is slot 32. Properties added
  // later follow it, which left the earlier slots unmoved.
  virtual HRESULT Clear() = 0;
  VLX_TEXT_PROPERTY(UniqueTransRef);
  VLX_DOUBLE_PROPERTY(AmountFee);
  VLX_DOUBLE_PROPERTY(CashBack);
  VLX_TEXT_PROPERTY(BillingName);
  VLX_TEXT_PROPERTY(Routing);
  VLX_TEXT_PROPERTY(DriversLicense);
  VLX_TEXT_PROPERTY(DriversLicenseState);
  VLX_TEXT_PROPERTY(ACHType);
  VLX_TEXT_PROPERTY(Checknumber);
  VLX_TEXT_PROPERTY(Phone);
  // A second clearing call beside Clear. The signature doesn't say which fields it covers, so
  // whoever adds a field that holds card or account data has to check the implementation as well.
  virtual HRESULT ClearSensitiveFields() = 0;
  VLX_TEXT_PROPERTY(ACHFormat);
  // Has no bool result, unlike ICustomer::Validate, so the HRESULT is the sole direct answer.
  virtual HRESULT Validate() = 0;
  VLX_TEXT_PROPERTY(devices);
  // Returns another object through the same interface. The caller owns the returned reference, and
  // its lifetime doesn't depend on how long the caller holds the source.
  virtual HRESULT clone(ComPtr<ITransFields>* Result) = 0;
  VLX_DOUBLE_PROPERTY(originalAmount);
  // IUtilities has a property of the same name. They are separate members on separate objects, and
  // nothing in the interfaces ties their values together.
  VLX_INT_PROPERTY(SignatureReduction);
  VLX_TEXT_PROPERTY(Text);
  VLX_TEXT_PROPERTY(FileName);
  VLX_TEXT_PROPERTY(FromDate);
  VLX_TEXT_PROPERTY(ToDate);
  VLX_TEXT_PROPERTY(ReportName);
  VLX_TEXT_PROPERTY(Format);
};

// The flags are worded as prohibitions, so true reads as forbidden and false as allowed; take care
// with the double negative when testing them.
struct ISecurityFields : IDispatch {
  static constexpr IID iid = makeGuid("{329212DA-95E6-4264-88AC-2F414E8A349E}");
  VLX_BOOL_PROPERTY(PreventOneTimeTransaction);
  VLX_BOOL_PROPERTY(PreventAddAccount);
  VLX_BOOL_PROPERTY(PreventDeleteAccount);
  VLX_BOOL_PROPERTY(PreventChangeExpDate);
  VLX_BOOL_PROPERTY(PreventSetDefault);
  VLX_BOOL_PROPERTY(PreventChangeName);
  VLX_BOOL_PROPERTY(PreventTestAVS);
  VLX_BOOL_PROPERTY(PreventUseChecks);
  virtual HRESULT Clear() = 0;
  // Comes after Clear, which is easy to overlook when Clear is implemented. Eight flags fill slots
  // 0 to 15, Clear is slot 16, and this pair takes 17 and 18.
  VLX_BOOL_PROPERTY(PreventSchedulePayments);
};

// Six amounts, each set on its own. The interface offers no total and no check that they fit
// AmountTotal in ITransFields, so such a sum has to be made elsewhere.
struct IFSATransFields : IDispatch {
  static constexpr IID iid = makeGuid("{8546D1FB-6F13-4123-AD19-C0D3569858BD}");
  VLX_DOUBLE_PROPERTY(HealthCareAmount);
  VLX_DOUBLE_PROPERTY(RxAmount);
  VLX_DOUBLE_PROPERTY(ClinicalAmount);
  VLX_DOUBLE_PROPERTY(DentalAmount);
  VLX_DOUBLE_PROPERTY(VisionAmount);
  VLX_DOUBLE_PROPERTY(CopayAmount);
  virtual HRESULT Clear() = 0;
};

struct IFormFields : IDispatch {
  static constexpr IID iid = makeGuid("{BCCDBEBE-0BAC-4DF3-A032-76918976F450}");
  VLX_TEXT_PROPERTY(Title);
  VLX_TEXT_PROPERTY(Message);
  VLX_TEXT_PROPERTY(Button1Text);
  VLX_TEXT_PROPERTY(Button2Text);
  VLX_TEXT_PROPERTY(Button3Text);
  VLX_TEXT_PROPERTY(Button4Text);
  // A stored property that can be read and written, separate from the bool that
  // ILinkwell::ShowForm passes back through its own Result argument.
  VLX_INT_PROPERTY(Result);
  virtual HRESULT Clear() = 0;
};

struct ICustomerFields : IDispatch {
  static constexpr IID iid = makeGuid("{4EDC418D-0EFB-4A58-A6F6-B0B923E8D191}");
  VLX_TEXT_PROPERTY(CustomerID);
  VLX_TEXT_PROPERTY(FirstName);
  VLX_TEXT_PROPERTY(LastName);
  VLX_TEXT_PROPERTY(Company);
  VLX_TEXT_PROPERTY(Address);
  VLX_TEXT_PROPERTY(Address2);
  VLX_TEXT_PROPERTY(City);
  VLX_TEXT_PROPERTY(State);
  VLX_TEXT_PROPERTY(Zip);
  VLX_TEXT_PROPERTY(Country);
  VLX_TEXT_PROPERTY(Phone);
  VLX_TEXT_PROPERTY(EMail);
  virtual HRESULT Clear() = 0;
  // The reader has no put_ partner: the writer is the method SetScheduledPayments. That is why
  // VLX_BOOL_PROPERTY isn't used here, and a late-bound caller has to call the method, not assign
  // the property.
  virtual HRESULT get_ScheduledPayments(bool* Value) = 0;
  virtual HRESULT SetScheduledPayments(bool Value) = 0;
};

// Works on stored customers and their payments. Many calls take the customer reference as an
// argument even though CustomerRef is also a property, so a caller must not assume that setting
// the property replaces the argument.
struct ICustomer : IDispatch {
  static constexpr IID iid = makeGuid("{025A0108-9FDD-4C0D-AB19-02F3B506C18C}");
  virtual HRESULT AddCreditPayment(const std::string& CustRef, bool* Result) = 0;
  virtual HRESULT SetConnectionParams(const std::string& SourceKey, const std::string& PIN,
                                      const std::string& GiftServer,
                                      const std::string& GiftServerPassword) = 0;
  VLX_TEXT_PROPERTY(CustomerRef);
  VLX_TEXT_PROPERTY(PaymentID);
  // Answers with a text where UpdateCustomer and DeleteCustomer answer with a bool, so its result
  // can't be tested in the same way.
  virtual HRESULT AddCustomer(std::string* Result) = 0;
  virtual HRESULT RunTransaction(const std::string& Param1, std::string* Result) = 0;
  virtual HRESULT UpdateCustomer(const std::string& CustRef, bool* Result) = 0;
  virtual HRESULT UpdatePayments(const std::string& CustRef, bool* Result) = 0;
  // Differs from ILinkwell::CloseBatch, which takes no argument: here the batch is chosen by
  // number.
  virtual HRESULT CloseBatch(int32_t BatchID, bool* Result) = 0;
  virtual HRESULT GetBatchStatus(std::string* Result) = 0;
  // Takes the control as an argument because the close-batch fields belong to ILinkwell; this
  // interface has no getter for them.
  virtual HRESULT populateCloseBatchFields(ILinkwell* Param1, bool* Result) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT Validate(bool* Result) = 0;
  virtual HRESULT DeleteCustomer(const std::string& CustRef, bool* Result) = 0;
  VLX_TEXT_PROPERTY(LastError);
  virtual HRESULT get_CustomerFields(ComPtr<ICustomerFields>* Value) = 0;
  virtual HRESULT put_CustomerFields(ICustomerFields* Value) = 0;
  // Easily confused with get_CustomerFields above. That one reads the property; this one takes a
  // customer reference and returns fields through its own result.
  virtual HRESULT GetCustomerFields(const std::string& CustRef,
                                    ComPtr<ICustomerFields>* Result) = 0;
  virtual HRESULT TestAccount(bool Silent, bool* Result) = 0;
  // The parameter is a bare IUnknown, so the signature accepts any object; the implementation has
  // to query it for the interface it needs and deal with an object that lacks it.
  virtual HRESULT SetParams(IUnknown* doc) = 0;
  virtual HRESULT AddCheckPayment(const std::string& CustRef, bool* Result) = 0;
  // PaymentID is an explicit argument here, although a property has the same name; inside a member
  // the argument hides nothing but is a value of its own.
  virtual HRESULT DeletePayment(const std::string& CustRef, const std::string& PaymentID,
                                bool* Result) = 0;
  virtual HRESULT UpdateExpirationDate(const std::string& CustRef, const std::string& PaymentID,
                                       bool* Result) = 0;
  VLX_BOOL_PROPERTY(redirected);
  virtual HRESULT get_SecurityFields(ComPtr<ISecurityFields>* Value) = 0;
  virtual HRESULT put_SecurityFields(ISecurityFields* Value) = 0;
  virtual HRESULT PreAuth(const std::string& Acct, const std::string& ExpDate,
                          const std::string& Address, const std::string& Zip,
                          const std::string& CVV, bool* Result) = 0;
  // Needs the control passed in, unlike the member of the same name on ILinkwell.
  virtual HRESULT AccountActive(ILinkwell* Param1, bool* Result) = 0;
  // The last argument receives a text, whereas reportCustom below answers with a bool and chooses
  // its batch by a flag.
  virtual HRESULT Report(const std::string& StartDate, const std::string& EndDate,
                         const std::string& ReportName, const std::string& OutputFormat,
                         std::string* Result) = 0;
  virtual HRESULT SchedulePayments(const std::string& CustRef, bool* Result) = 0;
  virtual HRESULT reportCustom(bool isCurrentBatch, bool* Result) = 0;
};

struct IReceiptFields : IDispatch {
  static constexpr IID iid = makeGuid("{EF4182CD-71EC-4903-8445-C1249F3E9E88}");
  VLX_TEXT_PROPERTY(LicenseName);
  VLX_TEXT_PROPERTY(MerchantNumber);
  VLX_TEXT_PROPERTY(StoreName);
  VLX_TEXT_PROPERTY(StoreAddress1);
  VLX_TEXT_PROPERTY(StoreAddress2);
  VLX_TEXT_PROPERTY(CityStateZip);
  VLX_TEXT_PROPERTY(StorePhone);
  VLX_TEXT_PROPERTY(Footer1);
  VLX_TEXT_PROPERTY(Footer2);
  VLX_TEXT_PROPERTY(Footer3);
  // IConfigFields has UseTips, UseFees and UseLevel2 as well. These are separate properties, so
  // changing one in the configuration doesn't by itself follow from, or lead to, a change here.
  VLX_BOOL_PROPERTY(UseTips);
  VLX_BOOL_PROPERTY(UseFees);
  VLX_BOOL_PROPERTY(UseLevel2);
  virtual HRESULT Clear() = 0;
  virtual HRESULT populate(IUnknown* Param1) = 0;
};

// Carries the outcome of a command. ILinkwell gives out two of these, one for results and one for
// fee results, and IMultiTrans gives one for each port asked for, so a reader has to know which it
// holds.
struct IResultsFields : IDispatch {
  static constexpr IID iid = makeGuid("{9B032684-B362-48B8-97A3-BC50D1E29728}");
  VLX_TEXT_PROPERTY(ResultMessage);
  VLX_TEXT_PROPERTY(MaskedAccount);
  VLX_TEXT_PROPERTY(ApprovalNumberResult);
  VLX_TEXT_PROPERTY(AccountCardType);
  VLX_TEXT_PROPERTY(AVSResponseCode);
  VLX_TEXT_PROPERTY(AVSResponseText);
  VLX_TEXT_PROPERTY(CVVResponseCode);
  VLX_TEXT_PROPERTY(CVVResponseText);
  VLX_DOUBLE_PROPERTY(AmountBalance);
  VLX_TEXT_PROPERTY(TransactionType);
  VLX_TEXT_PROPERTY(UniqueTransID);
  virtual HRESULT Clear() = 0;
  VLX_TEXT_PROPERTY(BillingName);
  VLX_BOOL_PROPERTY(ResultStatus);
  VLX_DOUBLE_PROPERTY(AmountProcessed);
  VLX_TEXT_PROPERTY(Signature);
  // Takes a text, while IReceiptFields::populate takes an object; the two can't share a caller
  // without a conversion.
  virtual HRESULT populate(const std::string& Params) = 0;
  VLX_DOUBLE_PROPERTY(AmountFee);
  VLX_DOUBLE_PROPERTY(AmountBill);
  // The receipt object has no writer here, so it can't be replaced through this interface; its own
  // properties can still be changed through the reference returned.
  virtual HRESULT get_ReceiptFields(ComPtr<IReceiptFields>* Value) = 0;
  virtual HRESULT get_LogString(std::string* Value) = 0;
  VLX_TEXT_PROPERTY(AccountHash);
  VLX_TEXT_PROPERTY(BatchNumber);
  VLX_TEXT_PROPERTY(LWVersion);
  VLX_TEXT_PROPERTY(AccountExpiryDate);
  VLX_TEXT_PROPERTY(AccountEntryMethod);
  VLX_TEXT_PROPERTY(LocationID);
  VLX_TEXT_PROPERTY(CardNickname);
  VLX_TEXT_PROPERTY(Receipt);
  VLX_TEXT_PROPERTY(AuthorizationMode);
  VLX_TEXT_PROPERTY(CurrencyIndicator);
  VLX_TEXT_PROPERTY(AID);
  VLX_TEXT_PROPERTY(TVR);
  VLX_TEXT_PROPERTY(IAD);
  VLX_TEXT_PROPERTY(TSI);
  VLX_TEXT_PROPERTY(ARC);
  VLX_TEXT_PROPERTY(CardHolderVerificationMethod);
  VLX_TEXT_PROPERTY(EMVOfflineData);
  VLX_DOUBLE_PROPERTY(AmountTipped);
};

// Groups totals by gift, debit and credit, each with a count, a settled and a submitted amount.
// Debit and credit also have a result message and gift has none, so code that loops over the
// groups can't treat them alike. The eleven properties take 22 slots, which puts Clear at 22 and
// populate at 23.
struct ICloseBatchFields : IDispatch {
  static constexpr IID iid = makeGuid("{13063493-130F-41F7-8581-5947B152463F}");
  VLX_INT_PROPERTY(GiftCount);
  VLX_DOUBLE_PROPERTY(GiftSettled);
  VLX_DOUBLE_PROPERTY(GiftSubmitted);
  VLX_INT_PROPERTY(DebitCount);
  VLX_DOUBLE_PROPERTY(DebitSettled);
  VLX_DOUBLE_PROPERTY(DebitSubmitted);
  VLX_TEXT_PROPERTY(DebitResultMessage);
  VLX_INT_PROPERTY(CreditCount);
  VLX_DOUBLE_PROPERTY(CreditSettled);
  VLX_DOUBLE_PROPERTY(CreditSubmitted);
  VLX_TEXT_PROPERTY(CreditResultMessage);
  virtual HRESULT Clear() = 0;
  virtual HRESULT populate(const std::string& Params) = 0;
};

struct IReportsFields : IDispatch {
  static constexpr IID iid = makeGuid("{C17B339B-F98E-44B1-A21D-2FF51605EE1C}");
  VLX_BOOL_PROPERTY(IncludeOpenBatchInHistory);
  // The range is held as text, so the type itself enforces neither a format nor that the start
  // comes before the end.
  VLX_TEXT_PROPERTY(DateTimeStart);
  VLX_TEXT_PROPERTY(DateTimeEnd);
  VLX_TEXT_PROPERTY(ReportData);
  virtual HRESULT Clear() = 0;
  // Returns no bool, unlike ILinkwell::ReportOpenBatch and the ToFile variants below, so a caller
  // has the HRESULT and the properties to go by.
  virtual HRESULT ReportOpenBatch() = 0;
  virtual HRESULT ReportHistory() = 0;
  VLX_TEXT_PROPERTY(ReportFileName);
  virtual HRESULT ReportTransactionsToFile(bool* Result) = 0;
  virtual HRESULT ReportOpenBatchToFile(bool* Result) = 0;
  VLX_TEXT_PROPERTY(ReportName);
  VLX_TEXT_PROPERTY(Format);
  virtual HRESULT GetReport(bool* Result) = 0;
  virtual HRESULT populate(const std::string& Params) = 0;
};

struct IUtilities : IDispatch {
  static constexpr IID iid = makeGuid("{E92E60C8-F433-458A-9A52-79F465F7DDA2}");
  virtual HRESULT ShowSignature(const std::string& Signature) = 0;
  virtual HRESULT SaveSignatureAsBMP(const std::string& Signature, const std::string& FileName,
                                     bool* Result) = 0;
  virtual HRESULT SaveSignatureAsJPG(const std::string& Signature, const std::string& FileName,
                                     bool* Result) = 0;
  virtual HRESULT Hash(std::string* Result) = 0;
  VLX_INT_PROPERTY(SignatureReduction);
  VLX_BOOL_PROPERTY(signatureAccepted);
  // Written by hand because the value is a 16-bit integer and no macro covers that type. Both -1
  // and 1 can pass through unchanged, so test it against zero and not against 1.
  virtual HRESULT get_SignatureCanceled(int16_t* Value) = 0;
  virtual HRESULT put_SignatureCanceled(int16_t Value) = 0;
  VLX_BOOL_PROPERTY(requestAgain);
  virtual HRESULT SaveSignatureAsPCL(const std::string& Signature, const std::string& FileName,
                                     bool* Result) = 0;
};

struct ICertificateFields : IDispatch {
  static constexpr IID iid = makeGuid("{7D1E9365-CDF1-49DB-BB52-9703D9668B76}");
  VLX_BOOL_PROPERTY(CertificateInMemory);
  VLX_BOOL_PROPERTY(BlockCertificateAcceptance);
  // The certificate passes through methods as text, not through a property, so setting, clearing
  // and reading it are three separate calls.
  virtual HRESULT SetServerCertificateAsHex(const std::string& Param1) = 0;
  virtual HRESULT ClearServerCertificate() = 0;
  virtual HRESULT GetServerCertificateAsHex(std::string* Result) = 0;
  virtual HRESULT Register(bool* Result) = 0;
};

// Gathers several transactions for one payment, with results filed by port. The combined amounts
// have readers and no writers, so they can change just through the other calls.
struct IMultiTrans : IDispatch {
  static constexpr IID iid = makeGuid("{CCF5D56C-5319-4571-9BF1-C64C053F5ED1}");
  virtual HRESULT AddTransaction(const std::string& Port, double Amount) = 0;
  virtual HRESULT GetResults(const std::string& Port, ComPtr<IResultsFields>* Result) = 0;
  virtual HRESULT get_AmountCreditFee(double* Value) = 0;
  virtual HRESULT get_TransactionCount(int32_t* Value) = 0;
  // Gives back two values, the port and the amount, for one position. Index is signed, so a
  // negative number can arrive and the implementation has to handle it, as well as one at or past
  // TransactionCount.
  virtual HRESULT GetTransParams(int32_t Index, std::string* Port, double* Amount) = 0;
  virtual HRESULT get_Amount(double* Value) = 0;
  // Results is borrowed for the call. There is no matching call to store fee results, although
  // GetFeeResults below reads them.
  virtual HRESULT SetResults(const std::string& Port, IResultsFields* Results) = 0;
  virtual HRESULT get_AmountDebitFee(double* Value) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT ShowResults(std::string* Param) = 0;
  virtual HRESULT get_AmountProcessed(double* Value) = 0;
  virtual HRESULT get_AmountFeeProcessed(double* Value) = 0;
  // Takes an amount in place of a results object, so it serves the case where no results arrived
  // for the port.
  virtual HRESULT setResultsTimeout(const std::string& Port, double AmountProcessed) = 0;
  virtual HRESULT GetFeeResults(const std::string& Port, ComPtr<IResultsFields>* Result) = 0;
  virtual HRESULT get_AmountApproved(double* Value) = 0;
  virtual HRESULT get_AmountFeeApproved(double* Value) = 0;
  // A separate call from Clear, so the two must not be swapped without checking what each one
  // resets.
  virtual HRESULT ClearTrans() = 0;
  virtual HRESULT logIt() = 0;
};

// The connection settings.
struct ICommunicationFields : IDispatch {
  static constexpr IID iid = makeGuid("{DF74657E-1B20-490E-90AE-FF403F50A11F}");
  VLX_TEXT_PROPERTY(ServerID);
  VLX_TEXT_PROPERTY(MachineNameIP);
  VLX_INT_PROPERTY(Port);
  VLX_INT_PROPERTY(TimeToWait);
  virtual HRESULT Clear() = 0;
  VLX_TEXT_PROPERTY(UserName);
  VLX_TEXT_PROPERTY(UserPassword);
  VLX_TEXT_PROPERTY(GiftServer);
  VLX_TEXT_PROPERTY(GiftServerPassword);
  VLX_TEXT_PROPERTY(GiftPrimaryURL);
  VLX_TEXT_PROPERTY(GiftSecondaryURL);
  VLX_BOOL_PROPERTY(InTestMode);
  VLX_BOOL_PROPERTY(IsMultiLocation);
  VLX_TEXT_PROPERTY(MultiLocationUserName);
  VLX_TEXT_PROPERTY(MultiLocationPassword);
  // setupDoc: the setup document's Params element (IXmlElement).
  virtual HRESULT SetParams(IUnknown* setupDoc) = 0;
  VLX_BOOL_PROPERTY(inFailover);
  VLX_BOOL_PROPERTY(inGiftFailover);
  virtual HRESULT getGiftUrl(std::string* Result) = 0;
  VLX_INT_PROPERTY(EmvPort);
  // The base port, not the port the local server listens on. The login session number is added to
  // it, so that sessions on one machine have different servers: with a base of 9000, session 3
  // uses 9003. Storing the final port here would add the session twice.
  VLX_INT_PROPERTY(LWPort);
};

// The configuration.
struct IConfigFields : IDispatch {
  static constexpr IID iid = makeGuid("{E019587F-EAD1-4FF0-AB84-5EF7EAD05013}");
  VLX_BOOL_PROPERTY(UseLevel2);
  VLX_BOOL_PROPERTY(UseTips);
  VLX_BOOL_PROPERTY(DisplayResultScreen);
  VLX_BOOL_PROPERTY(PopupOnDebit);
  VLX_BOOL_PROPERTY(ProcessAfterSwipe);
  VLX_INT_PROPERTY(ScreenNumber);
  virtual HRESULT Clear() = 0;
  VLX_TEXT_PROPERTY(Processor);
  VLX_BOOL_PROPERTY(UseFees);
  VLX_BOOL_PROPERTY(DisplayResultScreenOnError);
  VLX_INT_PROPERTY(ScreenColor);
  // doc: the setup document's Params element (IXmlElement).
  virtual HRESULT SetParams(IUnknown* doc) = 0;
  VLX_TEXT_PROPERTY(t1Start);
  VLX_TEXT_PROPERTY(t2Start);
  VLX_TEXT_PROPERTY(t1End);
  VLX_TEXT_PROPERTY(t2End);
  // Gives the result in a separate text and takes the input as const, so the caller's swipe text
  // is left as it was.
  virtual HRESULT normalizeSwipe(const std::string& Value, std::string* Result) = 0;
  virtual HRESULT isGateway(bool* Result) = 0;
  VLX_BOOL_PROPERTY(UseACHFormat);
  VLX_TEXT_PROPERTY(DefaultACHFormat);
  VLX_TEXT_PROPERTY(AchFormats);
  virtual HRESULT setSentinels(const std::string& xml) = 0;
  VLX_BOOL_PROPERTY(Recurring);
  VLX_BOOL_PROPERTY(PromptLast4Digits);
  VLX_BOOL_PROPERTY(AllowPartialApprovals);
  // Read-only, while wasSwipeEncrypted on ILinkwell can also be written; the two are separate
  // members.
  virtual HRESULT get_EncryptedSwipe(bool* Value) = 0;
  VLX_TEXT_PROPERTY(UserPath);
  VLX_BOOL_PROPERTY(AllowModifyTip);
};

// The control's link to the local payment server (hidden; the control creates
// the one proxy).
struct IProxy : IDispatch {
  static constexpr IID iid = makeGuid("{5C7E9C86-3033-4882-A167-74FA54A6F519}");
  VLX_INT_PROPERTY(LWPort);
  virtual HRESULT LoadSetup(const std::string& XmlParams, bool* Result) = 0;
  // This and the other calls that turn fields into XML return nothing but an HRESULT, so what they
  // build stays with the proxy and is not handed to the caller.
  virtual HRESULT TransFieldsToXml(const std::string& Trans) = 0;
  virtual HRESULT CustomerFieldsToXml() = 0;
  // The flag LoadSetup has the same name as the method above; inside an implementation that keeps
  // the name, it hides the method. The reply comes back as text in Result.
  virtual HRESULT SendCommand(const std::string& Command, bool LoadSetup, std::string* Result) = 0;
  virtual HRESULT SetDocRequest(const std::string& xmlString) = 0;
  // Takes a Variant so that one call can carry text, numbers and booleans; the field is chosen by
  // name at run time, so the compiler can't catch a misspelt one.
  virtual HRESULT setField(const std::string& Field, const platform::com::Variant& Value) = 0;
  virtual HRESULT LoadDevices(const std::string& XmlParams, bool* Result) = 0;
  virtual HRESULT FSATransFieldsToXML(const std::string& Trans) = 0;
};

// The control's log (hidden; the control creates the one log).
struct ILog : IDispatch {
  static constexpr IID iid = makeGuid("{F2AF36BD-FEDC-41A0-9A41-27A01250AABC}");
  // Points the log at the control, while the control hands out the log. If both sides held counted
  // references, neither count could reach zero and both objects would stay alive, so one direction
  // must not own the other.
  virtual HRESULT SetLW(ILinkwell* LW) = 0;
  virtual HRESULT writeLog(const std::string& line) = 0;
  // Accepts a bare IUnknown, so the implementation has to query the object before it can read
  // anything from it.
  virtual HRESULT writeException(IUnknown* Param1) = 0;
  VLX_BOOL_PROPERTY(isActive);
  virtual HRESULT writeLogRequest(const std::string& line) = 0;
  virtual HRESULT writeLogReply(const std::string& line) = 0;
};

}  // namespace paymentcontrol
