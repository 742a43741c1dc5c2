/*
 * Builds one static declaration of the server's COM classes and answers the server's entry points
 * from it. Class-object requests, the list of registry entries and unregistration read that
 * declaration, so they work from the same set of classes. Registration finds the module's path,
 * turns the declaration into entries for that path and writes them.
 */
#include "paymentcontrol/control/registration.h"

#include <filesystem>

#include "paymentcontrol/control/linkwell.h"
#include "paymentcontrol/control/multi_trans.h"
#include "paymentcontrol/objects/certificate_fields.h"
#include "paymentcontrol/objects/security_fields.h"
#include "paymentcontrol/objects/utilities.h"
#include "platform/com/class_factory.h"

namespace paymentcontrol {
namespace {

using platform::com::ClassFactory;
using platform::com::ClassRegistration;
using platform::com::CoClass;

// The static is local to each instantiation, so each class T has one factory, built on first use
// and kept for the life of the module. Callers get a borrowed pointer and must not delete it.
template <class T>
IClassFactory* FactoryOf() {
  static ClassFactory<T> factory;
  return &factory;
}

// Fills in what the classes have in common. The ProgID is the library name, a dot and the coclass
// name, so "Linkwell" gives "Veltrix32.Linkwell". The control flag and misc status keep their
// defaults here.
CoClass Automation(const CLSID& clsid, const char* coclass, const char* description,
                   IClassFactory* factory) {
  return {.registration = {.clsid = clsid,
                           .description = description,
                           .progId = std::string(kTypeLibName) + "." + coclass,
                           .threadingModel = "Apartment",
                           .typeLib = LIBID_Veltrix32},
          .factory = factory};
}

}  // namespace

// The lambda runs once, on the first call. Later calls return the same object, so references into
// its class list stay valid.
const platform::com::ServerDeclaration& Veltrix32Server() {
  static const platform::com::ServerDeclaration declaration = [] {
    platform::com::ServerDeclaration d;
    // Built apart from the list because it needs two settings that Automation leaves alone.
    CoClass control =
        Automation(CLSID_Linkwell, "Linkwell", "Linkwell Control", FactoryOf<TLinkwell>());
    // Veltrix32RegistryEntries tests this flag to decide whether a class gets a toolbox picture.
    control.registration.control = true;
    // The two halves of the constant share no bits, so the stored value is 0x32593.
    control.registration.miscStatus = kLinkwellMiscStatus;
    // The order here is also the order in which the classes' registry entries are produced.
    d.classes = {
        control,
        Automation(CLSID_ResultsFields, "ResultsFields", "Results Object",
                   FactoryOf<TResultsFields>()),
        Automation(CLSID_TransFields, "TransFields", "TransFields Object",
                   FactoryOf<TTransFields>()),
        Automation(CLSID_CommunicationFields, "CommunicationFields", "CommunicationFields Object",
                   FactoryOf<TCommunicationFields>()),
        Automation(CLSID_ReportsFields, "ReportsFields", "ReportsFields Object",
                   FactoryOf<TReportsFields>()),
        Automation(CLSID_CloseBatchFields, "CloseBatchFields", "CloseBatchFields Object",
                   FactoryOf<TCloseBatchFields>()),
        Automation(CLSID_ConfigFields, "ConfigFields", "ConfigFields Object",
                   FactoryOf<TConfigFields>()),
        Automation(CLSID_CertificateFields, "CertificateFields", "CertificateFields Object",
                   FactoryOf<TCertificateFields>()),
        Automation(CLSID_Utilities, "Utilities", "", FactoryOf<TUtilities>()),
        Automation(CLSID_ReceiptFields, "ReceiptFields", "ReceiptFields Object",
                   FactoryOf<TReceiptFields>()),
        Automation(CLSID_MultiTrans, "MultiTrans", "MultiTrans Object", FactoryOf<TMultiTrans>()),
        Automation(CLSID_Customer, "Customer", "Gateway Object", FactoryOf<TCustomer>()),
        Automation(CLSID_CustomerFields, "CustomerFields", "", FactoryOf<TCustomerFields>()),
        Automation(CLSID_SecurityFields, "SecurityFields", "", FactoryOf<TSecurityFields>()),
        Automation(CLSID_FSATransFields, "FSATransFields", "FSATransFields Object",
                   FactoryOf<TFSATransFields>()),
        Automation(CLSID_FormFields, "FormFields", "", FactoryOf<TFormFields>()),
    };
    // Must be set, because Veltrix32RegistryEntries dereferences typeLib without testing it.
    d.typeLib = platform::com::TypeLibRegistration{LIBID_Veltrix32, kTypeLibVersion, kTypeLibHelp};
    return d;
  }();
  return declaration;
}

// Lists the entries class by class, with the toolbox key straight after the control's own entries,
// and puts the type library's last. It only builds the list and writes nothing.
std::vector<platform::com::RegistryEntry> Veltrix32RegistryEntries(std::string_view serverPath) {
  std::vector<platform::com::RegistryEntry> entries;
  for (const CoClass& c : Veltrix32Server().classes) {
    for (auto& e : platform::com::classEntries(c.registration, serverPath))
      entries.push_back(std::move(e));
    if (c.registration.control) {
      // The picture is looked for beside the library: "/opt/pay/libVeltrix32.so" gives
      // "/opt/pay/Linkwell.bmp".
      const std::string folder = std::filesystem::path(serverPath).parent_path().string();
      entries.push_back(
          {.key = "CLSID\\" + platform::com::formatGuid(c.registration.clsid) + "\\ToolboxBitmap32",
           .name = "",
           .value = folder + "/" + kLinkwellToolboxBitmap});
    }
  }
  for (auto& e : platform::com::typeLibEntries(*Veltrix32Server().typeLib, serverPath))
    entries.push_back(std::move(e));
  return entries;
}

HRESULT Veltrix32GetClassObject(const CLSID& clsid, const IID& id, void** out) {
  return platform::com::serverGetClassObject(Veltrix32Server(), clsid, id, out);
}

HRESULT Veltrix32CanUnloadNow() { return platform::com::serverCanUnloadNow(); }

HRESULT Veltrix32RegisterServer() {
  const std::string path = platform::com::thisModulePath();
  // The entries hold the module's path, so without one registration stops before anything is
  // written.
  if (path.empty()) return E_UNEXPECTED;
  std::vector<platform::com::RegistryEntry> entries = Veltrix32RegistryEntries(path);
  return platform::com::writeEntries(entries);
}

HRESULT Veltrix32UnregisterServer() { return platform::com::serverUnregister(Veltrix32Server()); }

}  // namespace paymentcontrol
