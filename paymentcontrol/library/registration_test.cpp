// libVeltrix32.so as a host meets it: registration of its 16 classes and the control's keys,
// creation by ProgID, late-bound calls, unregistration.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>

#include "paymentcontrol/typelib/veltrix32.h"
#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/registry.h"
#include "sim/payment/payment_server_sim.h"
#include "testing/temp_prefix.h"

namespace {

using paymentcontrol::ComPtr;
using platform::com::Variant;

// One expected registration: clsid gives the key, "Veltrix32." put before coclass gives the
// ProgID, and description is the default value of the CLSID key.
struct Class {
  CLSID clsid;
  const char* coclass;
  const char* description;
};

// An empty description still demands a value: Read returns an optional, and one that holds nothing
// does not equal "", so a Utilities key with no default value would fail. Descriptions do not
// follow from the class names, as Customer shows.
const Class kClasses[] = {
    {paymentcontrol::CLSID_Linkwell, "Linkwell", "Linkwell Control"},
    {paymentcontrol::CLSID_ResultsFields, "ResultsFields", "Results Object"},
    {paymentcontrol::CLSID_TransFields, "TransFields", "TransFields Object"},
    {paymentcontrol::CLSID_CommunicationFields, "CommunicationFields",
     "CommunicationFields Object"},
    {paymentcontrol::CLSID_ReportsFields, "ReportsFields", "ReportsFields Object"},
    {paymentcontrol::CLSID_CloseBatchFields, "CloseBatchFields", "CloseBatchFields Object"},
    {paymentcontrol::CLSID_ConfigFields, "ConfigFields", "ConfigFields Object"},
    {paymentcontrol::CLSID_CertificateFields, "CertificateFields", "CertificateFields Object"},
    {paymentcontrol::CLSID_Utilities, "Utilities", ""},
    {paymentcontrol::CLSID_ReceiptFields, "ReceiptFields", "ReceiptFields Object"},
    {paymentcontrol::CLSID_MultiTrans, "MultiTrans", "MultiTrans Object"},
    {paymentcontrol::CLSID_Customer, "Customer", "Gateway Object"},
    {paymentcontrol::CLSID_CustomerFields, "CustomerFields", ""},
    {paymentcontrol::CLSID_SecurityFields, "SecurityFields", ""},
    {paymentcontrol::CLSID_FSATransFields, "FSATransFields", "FSATransFields Object"},
    {paymentcontrol::CLSID_FormFields, "FormFields", ""},
};

const std::string kLibId = "{33DDE9A4-E91D-419D-9497-3D4CE75B35DC}";

// With no name it asks for the key's default value, which is where COM keeps a class's
// description, server path and ProgID.
std::optional<std::string> Read(const std::string& key, const std::string& name = "") {
  return platform::regReadString(HKEY_CLASSES_ROOT, key, name);
}

TEST(Veltrix32Library, RegistrationWritesTheSixteenClassesTheControlKeysAndTheTypeLibrary) {
  testing_support::TempPrefix prefix;
  ASSERT_EQ(platform::com::registerServerLibrary(KEL_VELTRIX32_LIBRARY), S_OK);
  for (const Class& c : kClasses) {
    const std::string key = "CLSID\\" + platform::com::formatGuid(c.clsid);
    const std::string progId = std::string("Veltrix32.") + c.coclass;
    EXPECT_EQ(Read(key), c.description) << c.coclass;
    EXPECT_EQ(Read(key + "\\InprocServer32"), KEL_VELTRIX32_LIBRARY) << c.coclass;
    EXPECT_EQ(Read(key + "\\InprocServer32", "ThreadingModel"), "Apartment") << c.coclass;
    EXPECT_EQ(Read(key + "\\ProgID"), progId) << c.coclass;
    EXPECT_EQ(Read(key + "\\TypeLib"), kLibId) << c.coclass;
    EXPECT_EQ(Read(progId + "\\CLSID"), platform::com::formatGuid(c.clsid)) << c.coclass;
    // Comparing with this flag checks both sides: the Control and Programmable keys must be there
    // for Linkwell and absent for the other rows.
    const bool control = c.clsid == paymentcontrol::CLSID_Linkwell;
    EXPECT_EQ(platform::regKeyExists(HKEY_CLASSES_ROOT, key + "\\Control"), control) << c.coclass;
    EXPECT_EQ(platform::regKeyExists(HKEY_CLASSES_ROOT, key + "\\Programmable"), control)
        << c.coclass;
  }
  const std::string linkwell =
      "CLSID\\" + platform::com::formatGuid(paymentcontrol::CLSID_Linkwell);
  // The text is read as a decimal number. A missing value becomes 0 and fails the mask check; text
  // without a leading number makes stoul throw, which ends the test as failed.
  const uint32_t misc = std::stoul(Read(linkwell + "\\MiscStatus").value_or("0"));
  // The bits of the mask must be set, and further bits are allowed: the mask is 74754 in decimal,
  // so 74754 passes while 74752, which lacks the lowest of the bits, fails.
  EXPECT_EQ(misc & 0x12402u, 0x12402u);
  // The toolbox picture: a 16 by 16 bitmap beside the library.
  const std::optional<std::string> toolbox = Read(linkwell + "\\ToolboxBitmap32");
  ASSERT_TRUE(toolbox);
  EXPECT_EQ(std::filesystem::path(*toolbox).parent_path(),
            std::filesystem::path(KEL_VELTRIX32_LIBRARY).parent_path());
  // QImage reports a failed load as a null image of size 0 by 0, so the size check also catches a
  // missing or unreadable file. The registered text must be a bare path, with no resource number
  // after it.
  QImage picture(QString::fromStdString(*toolbox));
  EXPECT_EQ(picture.size(), QSize(16, 16));
  EXPECT_EQ(Read("TypeLib\\" + kLibId + "\\2.1"), "Veltrix32 Library");
  EXPECT_EQ(Read("TypeLib\\" + kLibId + "\\2.1\\0\\win32"), KEL_VELTRIX32_LIBRARY);
  // The hidden classes have no factory and no registration.
  for (const CLSID& hidden : {paymentcontrol::CLSID_Proxy, paymentcontrol::CLSID_Log})
    EXPECT_FALSE(
        platform::regKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + platform::com::formatGuid(hidden)));

  ASSERT_EQ(platform::com::unregisterServerLibrary(KEL_VELTRIX32_LIBRARY), S_OK);
  for (const Class& c : kClasses) {
    EXPECT_FALSE(
        platform::regKeyExists(HKEY_CLASSES_ROOT, "CLSID\\" + platform::com::formatGuid(c.clsid)));
    EXPECT_FALSE(platform::regKeyExists(HKEY_CLASSES_ROOT, std::string("Veltrix32.") + c.coclass));
  }
  EXPECT_FALSE(platform::regKeyExists(HKEY_CLASSES_ROOT, "TypeLib\\" + kLibId + "\\2.1"));
}

// Makes one late-bound call. A failure is recorded under the member's name but does not stop the
// test, so the caller goes on with whatever the result holds; callers that need an interface
// assert on toInterface.
Variant Call(IDispatch& d, std::string_view name, uint16_t flags, std::vector<Variant> args = {}) {
  Variant result;
  EXPECT_EQ(platform::com::invokeByName(d, name, flags, args, &result), S_OK) << name;
  return result;
}

TEST(Veltrix32Library, AHostCreatesTheControlAndItsObjectsByProgIdAndCallsThemLateBound) {
  testing_support::TempPrefix prefix;
  ASSERT_EQ(platform::com::registerServerLibrary(KEL_VELTRIX32_LIBRARY), S_OK);
  {
    // The interface pointers and the variants that hold objects live in this block, so they are
    // released before CoFreeUnusedLibraries asks the library whether it can be unloaded; a live
    // object would keep it loaded.
    ComPtr<IDispatch> control;
    ASSERT_EQ(platform::com::createInstance("Veltrix32.Linkwell", control), S_OK);
    Variant trans = Call(*control, "TransFields", DISPATCH_PROPERTYGET);
    ComPtr<IDispatch> transFields;
    ASSERT_EQ(trans.toInterface(transFields), S_OK);
    // The put succeeds although the text has a letter and too many digits. The letter goes before
    // the cut to five: "12a345678" gives 12345678 and then 12345, whereas cutting first would
    // leave "12a34" and give 1234.
    Call(*transFields, "CVVNumber", DISPATCH_PROPERTYPUT, {Variant("12a345678")});
    EXPECT_EQ(Call(*transFields, "CVVNumber", DISPATCH_PROPERTYGET), Variant("12345"));
    // No exchange is installed yet: the operation fails cleanly in the result object.
    EXPECT_EQ(Call(*control, "CreditSale", DISPATCH_METHOD), Variant(false));
    ComPtr<IDispatch> results;
    ASSERT_EQ(Call(*control, "ResultsFields", DISPATCH_PROPERTYGET).toInterface(results), S_OK);
    // A failed sale is not a failed call: CreditSale returned S_OK with false, and the reason is
    // found in the results object, which must show a false status and some message.
    EXPECT_EQ(Call(*results, "ResultStatus", DISPATCH_PROPERTYGET), Variant(false));
    EXPECT_FALSE(Call(*results, "ResultMessage", DISPATCH_PROPERTYGET).text().empty());
    EXPECT_EQ(Call(*control, "ProxyVersion", DISPATCH_PROPERTYGET),
              Variant("2.1 build 0.0 Secure Mode"));
    // The hidden proxy, reached through the control, answers late-bound calls too.
    ComPtr<IDispatch> proxy;
    ASSERT_EQ(Call(*control, "Proxy", DISPATCH_PROPERTYGET).toInterface(proxy), S_OK);
    EXPECT_EQ(
        Call(*proxy, "LoadSetup", DISPATCH_METHOD, {Variant("<Document><Params/></Document>")}),
        Variant(true));
    EXPECT_EQ(Call(*proxy, "LoadDevices", DISPATCH_METHOD, {Variant("<Devices/>")}), Variant(true));
    EXPECT_EQ(Call(*proxy, "LWPort", DISPATCH_PROPERTYGET), Variant(int32_t{0}));

    ComPtr<IDispatch> multi;
    ASSERT_EQ(platform::com::createInstance("Veltrix32.MultiTrans", multi), S_OK);
    EXPECT_EQ(Call(*multi, "TransactionCount", DISPATCH_PROPERTYGET), Variant(int32_t{0}));
    ComPtr<IDispatch> receipt;
    ASSERT_EQ(platform::com::createInstance("Veltrix32.ReceiptFields", receipt), S_OK);
    EXPECT_EQ(Call(*receipt, "UseTips", DISPATCH_PROPERTYGET), Variant(false));
  }
  CoFreeUnusedLibraries();
}

// The library as delivered checks every listener: this test program listens unsigned, so not
// even a connection test reaches it, and the answer says why. (A sale would first look for the
// server program in UserPath, which is not there.)
TEST(Veltrix32Library, ACommandToAnUnsignedListenerSendsNothingAndSaysSo) {
  testing_support::TempPrefix prefix;
  unsetenv("XDG_SESSION_ID");  // session 0: the port is LWPort itself
  sim::PaymentServerSim server;
  // An approval is ready for whoever asks, so a request that got through would be answered and the
  // text looked for below would be missing.
  server.setFallbackReply(sim::ServerReply::whole(sim::approvedReply()));
  ASSERT_EQ(platform::com::registerServerLibrary(KEL_VELTRIX32_LIBRARY), S_OK);
  {
    ComPtr<IDispatch> control;
    ASSERT_EQ(platform::com::createInstance("Veltrix32.Linkwell", control), S_OK);
    ComPtr<IDispatch> communication, proxy;
    ASSERT_EQ(
        Call(*control, "CommunicationFields", DISPATCH_PROPERTYGET).toInterface(communication),
        S_OK);
    Call(*communication, "LWPort", DISPATCH_PROPERTYPUT, {Variant(int32_t{server.port()})});
    ASSERT_EQ(Call(*control, "Proxy", DISPATCH_PROPERTYGET).toInterface(proxy), S_OK);
    const std::string reply =
        Call(*proxy, "SendCommand", DISPATCH_METHOD, {Variant("JustConnect"), Variant(false)})
            .text();
    EXPECT_NE(reply.find("nothing was sent to it"), std::string::npos) << reply;
  }
  CoFreeUnusedLibraries();
  // The refusal comes after the connection is made, so the server still counts one request with
  // nothing in it. Waiting for it matters: with an empty list the loop below would pass without
  // checking anything.
  ASSERT_TRUE(server.waitForRequests(1, 5000));
  for (const auto& request : server.requests()) EXPECT_EQ(request, "");
}

}  // namespace
