#pragma once
// The payment control as a store's host meets it, for the tests and the benchmark of the built
// library: libVeltrix32.so registered in a prefix, the control created by ProgID and called
// late-bound, and the payment server simulator installed as the local server program in the
// control's UserPath, signed by a test authority that the control's settings trust and pin. The
// control starts that program itself, as it would the real one, with every check on.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "paymentcontrol/typelib/veltrix32.h"
#include "platform/com/variant.h"
#include "testing/code_signing_fixture.h"
#include "testing/own_session.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol::testing_host {

inline constexpr const char* kUserPath = "C:\\Tollbrook\\";
inline constexpr const char* kServerPath = "C:\\Tollbrook\\TollbrookLWServer.exe";
inline constexpr const char* kSignerName = "Corvane";

class HostedControl {
 public:
  struct Options {
    // Writes the .NET Framework 4 key into the prefix (what a prefix made by the install
    // script has); off for a test of that script.
    bool dotNetKey = true;
    // A log file for the simulator's lines (starts and requests); off for the benchmark.
    bool simulatorLog = true;
  };
  // Makes the prefix and everything in it, registers the library and creates the control.
  HostedControl();
  explicit HostedControl(Options options);
  // Releases the control, unregisters nothing (the prefix goes), and ends every program that
  // was started from the prefix.
  ~HostedControl();
  HostedControl(const HostedControl&) = delete;
  HostedControl& operator=(const HostedControl&) = delete;

  const testing_support::TempPrefix& prefix() const { return prefix_; }
  const testing_support::TestSigningAuthority& authority() const { return ca_; }
  // The server program's host file.
  std::filesystem::path serverFile() const;
  // The port the server of this session listens on (base port + session).
  int port() const { return base_ + session_; }
  int session() const { return session_; }

  // The simulator as the server program at `to`, with `version`, signed by the pinned signer.
  void installServer(const std::filesystem::path& to, const std::string& version = "5.1.1.0");

  // Late-bound calls as a host makes them.
  platform::com::Variant call(IDispatch& target, const std::string& name, uint16_t flags,
                              std::vector<platform::com::Variant> args = {}) const;
  IDispatch& control() const { return *control_; }
  ComPtr<IDispatch> object(const std::string& property) const;
  // A credit sale of 12.50: whether it was approved.
  bool sale();
  std::string resultMessage() const;

  // The simulator's log ("start <n> <args>", "request <Command>" lines), and how many lines
  // hold `what` once at least `count` do (waiting for them; the bound only keeps a broken test
  // from hanging).
  std::string simulatorLog() const;
  int simulatorLines(const std::string& what, int count = 0) const;
  // The control's log files, all of them.
  std::string controlLog() const;

 private:
  Options options_;
  testing_support::TempPrefix prefix_;
  testing_support::TestSigningAuthority ca_;
  // A login session of this control's own, and the port of its server, held until it listens.
  testing_support::OwnLoginSession ownSession_;
  testing_support::HeldLoopbackPort serverPort_;
  int session_ = 0;
  int base_ = 0;
  std::filesystem::path simLog_;
  ComPtr<IDispatch> control_;
};

}  // namespace paymentcontrol::testing_host
