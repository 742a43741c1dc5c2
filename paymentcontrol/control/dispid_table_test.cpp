// Late binding of ILinkwell: every DISPID invoked by number through IDispatch::Invoke reaches
// the member of the table, property readers and writers included.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "paymentcontrol/control/linkwell.h"
#include "paymentcontrol/control/test_helpers/control_doubles.h"

namespace paymentcontrol {
namespace {

using platform::com::makeObject;
using platform::com::Variant;

// A control whose command cycle only records the operations it is given, reached both as C++
// object (lw) and through IDispatch. The log is declared first so that it is destroyed last, after
// the control and the cycle that writes to it.
struct Fixture {
  std::vector<std::string> log;
  ComPtr<TLinkwell> lw;
  ComPtr<IDispatch> dispatch;
  Fixture() {
    // The parts must be set before makeObject, as the control's constructor is what calls the
    // factories. No proxy or log factory is given, so those two properties start out null.
    SetLinkwellParts({.makeCommandCycle = [this](TLinkwell&) {
      return std::make_unique<testing_doubles::RecordingCycle>(log);
    }});
    lw = makeObject<TLinkwell>();
    // The factory captures this fixture, so it is taken out again at once; a control made later
    // must not call it after the fixture is gone. The control above keeps the cycle it already
    // has.
    SetLinkwellParts({});
    lw->QueryInterface(IDispatch::iid, dispatch.putVoid());
  }
  // Invokes one member as a late-bound host does. A failing call is reported with its DISPID and
  // the error description, and the test goes on with whatever the result then holds.
  Variant Call(DISPID id, uint16_t flags, std::vector<Variant> args = {}) {
    Variant result;
    platform::com::ExcepInfo info;
    HRESULT hr = dispatch->Invoke(id, flags, args, &result, &info, nullptr);
    EXPECT_EQ(hr, S_OK) << "DISPID " << id << ": " << info.description;
    return result;
  }
};

// The operation members: DISPID and the operation name that reaches the command cycle.
const std::pair<DISPID, const char*> kOperations[] = {
    {236, "CreditSale"},    {237, "CreditReturn"},   {238, "CreditAuth"},
    {239, "CreditForce"},   {242, "Void"},           {243, "GiftAddValue"},
    {244, "GiftRedeem"},    {249, "CloseBatch"},     {255, "DebitSale"},
    {282, "CreditAddTip"},  {289, "GiftBalance"},    {290, "DebitReturn"},
    {309, "GiftRedeemMax"}, {264, "PinpadLoaded"},   {206, "RequestSignature"},
    {210, "ACHSale"},       {211, "ACHReturn"},      {212, "GiftVoid"},
    {218, "AccountActive"}, {227, "CreditSaveCard"}, {231, "ShowForm"},
};

TEST(LinkwellDispids, EveryOperationReachesItsCommand) {
  Fixture f;
  // The name in the table is what the cycle receives, not always the name of the member: 242 is
  // GenericVoid, yet it must arrive as "Void".
  for (auto [id, name] : kOperations) {
    Variant result = f.Call(id, DISPATCH_METHOD);
    ASSERT_FALSE(f.log.empty()) << id;
    EXPECT_EQ(f.log.back(), name) << id;
    EXPECT_EQ(result, Variant(true)) << id;
  }
  f.Call(219, DISPATCH_METHOD);  // ResetPinpad: no result
  EXPECT_EQ(f.log.back(), "ResetPinpad");
  Variant shown = f.Call(223, DISPATCH_METHOD, {Variant("Hi")});  // DisplayText
  EXPECT_EQ(f.log.back(), "DisplayText");
  EXPECT_EQ(shown, Variant(true));
  // The command cycle is given only an operation name, so the text has to be found in the
  // transaction fields.
  std::string text;
  f.lw->Trans().get_Text(&text);
  EXPECT_EQ(text, "Hi");
}

// The object properties: DISPID and the C++ reader whose object the late-bound reader must give.
template <class I>
using ObjectGetter = HRESULT (ILinkwell::*)(ComPtr<I>*);

// Compares the object from the late-bound reader with the one from the C++ getter. They are
// compared by COM identity because two interface pointers to one object need not be equal. A
// property without an object must still come back as an object variant, holding null.
template <class I>
void ExpectSameObject(Fixture& f, DISPID id, ObjectGetter<I> getter) {
  Variant result = f.Call(id, DISPATCH_PROPERTYGET);
  ComPtr<I> expected;
  ((*f.lw).*getter)(&expected);
  ASSERT_EQ(result.type(), Variant::Type::Object) << id;
  if (!expected) {
    EXPECT_FALSE(result.obj()) << id;
    return;
  }
  EXPECT_EQ(platform::com::identityOf(result.obj().get()),
            platform::com::identityOf(expected.get()))
      << id;
}

// Each DISPID is paired with its getter, so two swapped entries in the table show up even where
// both properties have the same interface, as with 277 and 207.
TEST(LinkwellDispids, EveryObjectPropertyGivesTheControlsObject) {
  Fixture f;
  ExpectSameObject<IResultsFields>(f, 277, &ILinkwell::get_ResultsFields);
  ExpectSameObject<ICloseBatchFields>(f, 278, &ILinkwell::get_CloseBatchFields);
  ExpectSameObject<ITransFields>(f, 279, &ILinkwell::get_TransFields);
  ExpectSameObject<ICommunicationFields>(f, 280, &ILinkwell::get_CommunicationFields);
  ExpectSameObject<IReportsFields>(f, 305, &ILinkwell::get_ReportsFields);
  ExpectSameObject<IConfigFields>(f, 216, &ILinkwell::get_ConfigFields);
  ExpectSameObject<ICertificateFields>(f, 214, &ILinkwell::get_CertificateFields);
  ExpectSameObject<IUtilities>(f, 209, &ILinkwell::get_Utilities);
  ExpectSameObject<IResultsFields>(f, 207, &ILinkwell::get_ResultsFeeFields);
  ExpectSameObject<IMultiTrans>(f, 203, &ILinkwell::get_MultiTrans);
  ExpectSameObject<ICustomer>(f, 205, &ILinkwell::get_Customer);
  ExpectSameObject<IFSATransFields>(f, 229, &ILinkwell::get_FSATransFields);
  ExpectSameObject<IFormFields>(f, 230, &ILinkwell::get_FormFields);
  ExpectSameObject<IProxy>(f, 226, &ILinkwell::get_Proxy);
  ExpectSameObject<ILog>(f, 228, &ILinkwell::get_OcxLog);
  // The results and fee results are two objects.
  EXPECT_NE(f.Call(277, DISPATCH_PROPERTYGET).obj(), f.Call(207, DISPATCH_PROPERTYGET).obj());
}

TEST(LinkwellDispids, ReadersWritersAndTheOtherMembers) {
  Fixture f;
  // showDialog (217): put then get.
  f.Call(217, DISPATCH_PROPERTYPUT, {Variant(false)});
  EXPECT_EQ(f.Call(217, DISPATCH_PROPERTYGET), Variant(false));
  f.Call(217, DISPATCH_PROPERTYPUT, {Variant(int32_t{5})});  // any non-zero value is true
  EXPECT_EQ(f.Call(217, DISPATCH_PROPERTYGET), Variant(true));
  // wasSwipeEncrypted (224): the writer stores, the reader answers false.
  f.Call(224, DISPATCH_PROPERTYPUT, {Variant(true)});
  EXPECT_EQ(f.Call(224, DISPATCH_PROPERTYGET), Variant(false));
  // Proxy (226) and OcxLog (228): put replaces the object, by value or by reference.
  auto proxy = makeObject<testing_doubles::FakeProxy>(*f.lw);
  ComPtr<IProxy> asProxy(proxy.get());
  f.Call(226, DISPATCH_PROPERTYPUTREF, {Variant(asProxy)});
  ExpectSameObject<IProxy>(f, 226, &ILinkwell::get_Proxy);
  // The check above only shows that both readers agree; this one shows that they give the very
  // proxy that was put.
  EXPECT_EQ(platform::com::identityOf(f.Call(226, DISPATCH_PROPERTYGET).obj().get()),
            platform::com::identityOf(proxy->unknown()));
  // A null object is accepted and takes the log away, after which the reader succeeds with null.
  f.Call(228, DISPATCH_PROPERTYPUT, {Variant::object(nullptr)});
  EXPECT_FALSE(f.Call(228, DISPATCH_PROPERTYGET).obj());
  // LoadSetup (296) and LoadDevices (201) through the new proxy.
  EXPECT_EQ(f.Call(296, DISPATCH_METHOD, {Variant("<Document/>")}), Variant(true));
  EXPECT_EQ(proxy->Setup(), "<Document/>");
  EXPECT_EQ(f.Call(201, DISPATCH_METHOD, {Variant("<Devices/>")}), Variant(true));
  // Version (268), Setup (297), SetDevices (265) through the command cycle.
  EXPECT_EQ(f.Call(268, DISPATCH_PROPERTYGET), Variant("9.9.9.9"));
  EXPECT_EQ(f.Call(297, DISPATCH_METHOD, {Variant("<Devices/>")}), Variant("<Document/>"));
  EXPECT_EQ(f.log.back(), "Setup:<Devices/>");
  EXPECT_EQ(f.Call(265, DISPATCH_METHOD, {Variant("")}), Variant("devices"));
  EXPECT_EQ(f.log.back(), "SetDevices:");
  // IsApproved (274) reads the results; Clear (272) resets them.
  f.lw->Results().SetStatus(true, "");
  EXPECT_EQ(f.Call(274, DISPATCH_PROPERTYGET), Variant(true));
  f.Call(272, DISPATCH_METHOD);
  EXPECT_EQ(f.Call(274, DISPATCH_PROPERTYGET), Variant(false));
  // ProxyVersion (225).
  EXPECT_EQ(f.Call(225, DISPATCH_PROPERTYGET), Variant("2.1 build 0.0 Secure Mode"));
  // The members that do nothing.
  EXPECT_EQ(f.Call(273, DISPATCH_METHOD, {Variant("p")}), Variant(false));  // LoadProfile
  EXPECT_EQ(f.Call(202, DISPATCH_METHOD, {Variant("a"), Variant("b")}),
            Variant(""));                                                // TransferData
  EXPECT_EQ(f.Call(208, DISPATCH_METHOD, {Variant("a")}), Variant(""));  // TreatSwipe
  f.Call(213, DISPATCH_METHOD, {Variant("e")});                          // SetException
  f.Call(215, DISPATCH_METHOD, {Variant("p")});                          // SetParams
  EXPECT_EQ(f.Call(220, DISPATCH_METHOD), Variant(false));               // ReportTransactions
  EXPECT_EQ(f.Call(221, DISPATCH_METHOD), Variant(false));               // ReportOpenBatch
  f.Call(222, DISPATCH_METHOD);                                          // closeDevices
  // GetFees (204): the in/out amounts come back unchanged; Account may be left out.
  Variant credit(1.5), debit(2.5);
  f.Call(204, DISPATCH_METHOD,
         {Variant("COM1"), Variant(100.0), Variant::byRef(&credit), Variant::byRef(&debit)});
  EXPECT_EQ(credit, Variant(1.5));
  EXPECT_EQ(debit, Variant(2.5));
}

TEST(LinkwellDispids, TheTableHoldsTheSixtyOneMembersAndNamesResolve) {
  const auto& members = LinkwellDispatchTable().members();
  // A property with reader and writer counts twice. The table has 53 single entries and four such
  // pairs, which makes 61.
  EXPECT_EQ(members.size(), 61u);
  Fixture f;
  struct Name {
    const char* name;
    // Some names are written in other letter case than in the table, since lookup by name must
    // ignore case as late-bound hosts expect. "GenericVoid" is found under its member name, not
    // under the operation name "Void".
    DISPID id;
  } names[] = {{"creditsale", 236},    {"GenericVoid", 242},  {"ProxyVersion", 225},
               {"showDialog", 217},    {"MULTITRANS", 203},   {"LoadDevices", 201},
               {"ReportsFields", 305}, {"GiftRedeemMax", 309}};
  for (const Name& n : names) {
    DISPID id = 0;
    EXPECT_EQ(f.dispatch->GetIDsOfNames(n.name, &id), S_OK) << n.name;
    EXPECT_EQ(id, n.id) << n.name;
  }
  // An unknown name and an unknown number fail with different codes, and 999 is not used by any
  // member. The null error record shows that a caller may leave it out.
  DISPID id = 0;
  EXPECT_EQ(f.dispatch->GetIDsOfNames("NoSuchMember", &id), DISP_E_UNKNOWNNAME);
  Variant result;
  std::vector<Variant> none;
  EXPECT_EQ(f.dispatch->Invoke(999, DISPATCH_METHOD, none, &result, nullptr, nullptr),
            DISP_E_MEMBERNOTFOUND);
}

}  // namespace
}  // namespace paymentcontrol
