/*
 * Sets up a prefix with registry settings and a signed server program, then drives the control in
 * it. The constructor's order matters: session and port, then trust settings and files, then
 * registration, and only then the control, which is told the server's folder and base port. Sales
 * and result reads go through object() and call(), which throw when COM reports a failure. Session
 * and simulator log are environment variables of the whole process, so two instances alive at once
 * would overwrite each other's.
 */
#include "paymentcontrol/library/test_helpers/hosted_control.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/com/activation.h"
#include "platform/com/dispatch.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "testing/helpers.h"
#include "testing/version_stamp.h"

namespace paymentcontrol::testing_host {
namespace {

namespace fs = std::filesystem;
using platform::com::Variant;

constexpr const char* kSettingsKey = "SOFTWARE\\Corvane\\Veltrix32\\Settings";

void Require(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("hosted control: " + what);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

HostedControl::HostedControl() : HostedControl(Options{}) {}

HostedControl::HostedControl(Options options) : options_(options) {
  // A login session of this control's own, so that programs of tests run side by side, in this
  // run or another, are no servers of each other's sessions.
  session_ = ownSession_.number();
  setenv("XDG_SESSION_ID", ownSession_.text().c_str(), 1);
  // The control adds the session to the base port, so the base is what is left of the held port:
  // port 41007 in session 7 gives base 41000, and port() gives 41007 again.
  base_ = serverPort_.port() - session_;
  simLog_ = prefix_.root() / "sim.log";
  if (options_.simulatorLog) setenv("KEL_PAYMENT_SIM_LOG", simLog_.c_str(), 1);

  platform::regWriteString(HKEY_LOCAL_MACHINE, kSettingsKey, "TrustStore", ca_.trustStorePath());
  platform::regWriteString(HKEY_LOCAL_MACHINE, kSettingsKey, "ExpectedSigner",
                           ca_.PinByName(kSignerName));
  if (options_.dotNetKey)
    platform::regWriteDword(HKEY_LOCAL_MACHINE,
                            "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full", "Install",
                            1);
  prefix_.writeFile(std::string(kUserPath) + "TollbrookUpdater2.exe", "updater");
  installServer(serverFile());

  Require(platform::com::registerServerLibrary(KEL_VELTRIX32_LIBRARY) == S_OK, "registration");
  Require(platform::com::createInstance("Veltrix32.Linkwell", control_) == S_OK, "creation");
  call(*object("ConfigFields"), "UserPath", DISPATCH_PROPERTYPUT, {Variant(kUserPath)});
  call(*object("CommunicationFields"), "LWPort", DISPATCH_PROPERTYPUT,
       {Variant(static_cast<int32_t>(base_))});
}

HostedControl::~HostedControl() {
  control_.reset();
  CoFreeUnusedLibraries();
  // Every program started from this prefix ends with it.
  for (const auto& p : platform::processSnapshot()) {
    std::error_code ec;
    // A process that has ended or may not be read gives an empty path, which matches nothing. A
    // server whose file was replaced is still found: its link keeps the old path with a suffix
    // after it.
    const std::string exe =
        fs::read_symlink("/proc/" + std::to_string(p.pid) + "/exe", ec).string();
    if (exe.rfind(prefix_.root().string(), 0) == 0) platform::endProcess(p.pid);
  }
  unsetenv("KEL_PAYMENT_SIM_LOG");
  unsetenv("XDG_SESSION_ID");
}

fs::path HostedControl::serverFile() const { return prefix_.host(kServerPath); }

void HostedControl::installServer(const fs::path& to, const std::string& version) {
  fs::create_directories(to.parent_path());
  // Beside the file and renamed over it, as an installer replaces a program that runs.
  const fs::path fresh = to.string() + ".new";
  Require(testing_support::CopyWithFileVersion(KEL_PAYMENT_SERVER_SIM, fresh.string(), version),
          "server copy");
  // Signed after the version is stamped, because stamping changes the bytes that the signature
  // covers. The signature is renamed first, so it is already in place when the new program appears
  // under its name.
  ca_.Sign(fresh.string(), kSignerName);
  fs::rename(fresh.string() + ".sig", to.string() + ".sig");
  fs::rename(fresh, to);
}

Variant HostedControl::call(IDispatch& target, const std::string& name, uint16_t flags,
                            std::vector<Variant> args) const {
  Variant result;
  const HRESULT hr = platform::com::invokeByName(target, name, flags, args, &result);
  Require(SUCCEEDED(hr), "the call of " + name + " failed");
  return result;
}

ComPtr<IDispatch> HostedControl::object(const std::string& property) const {
  ComPtr<IDispatch> object;
  Require(call(*control_, property, DISPATCH_PROPERTYGET).toInterface(object) == S_OK && object,
          property);
  return object;
}

// False means not approved for whatever reason, a refused listener as well as a reply cut short;
// resultMessage() tells which.
bool HostedControl::sale() {
  ComPtr<IDispatch> trans = object("TransFields");
  call(*trans, "AmountTotal", DISPATCH_PROPERTYPUT, {Variant(12.5)});
  call(*trans, "Cashier", DISPATCH_PROPERTYPUT, {Variant("Till 2")});
  return call(*control_, "CreditSale", DISPATCH_METHOD) == Variant(true);
}

std::string HostedControl::resultMessage() const {
  return call(*object("ResultsFields"), "ResultMessage", DISPATCH_PROPERTYGET).text();
}

std::string HostedControl::simulatorLog() const { return ReadAll(simLog_); }

// Counts occurrences, polling until there are at least count. A count of 0 returns at once; a
// larger total comes back as it is, so a test for equality notices an extra start; after two
// minutes the lower number is returned.
int HostedControl::simulatorLines(const std::string& what, int count) const {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int n = Count(simulatorLog(), what);
  while (n < count && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = Count(simulatorLog(), what);
  }
  return n;
}

// A missing folder gives an empty text, through ec. Files are joined in directory order, which is
// unspecified, so the text is sure to be in time order only while there is one file.
std::string HostedControl::controlLog() const {
  std::string text;
  std::error_code ec;
  const fs::path folder = prefix_.host("C:\\ProgramData\\Corvane\\Log\\OCX");
  for (const auto& entry : fs::directory_iterator(folder, ec)) text += ReadAll(entry.path());
  return text;
}

}  // namespace paymentcontrol::testing_host
