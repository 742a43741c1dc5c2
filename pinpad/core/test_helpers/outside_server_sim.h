#pragma once
// Tests' hold on a simulated outside COM server (sim/outside_servers/keystrel2_server,
// sim/outside_servers/card_data_server): a fresh prefix with the server registered in its registry,
// and the server's script and call log as files named by the server's environment variables
// (sim/outside_servers/com_script/com_script.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pinpad/core/card/secrets.h"
#include "platform/com/activation.h"
#include "testing/temp_prefix.h"

namespace pinpad_test {

class OutsideServerSim {
 public:
  // `library`: the server's file; `variablePrefix`: "KEL_SIM_KEYSTREL2" gives
  // $KEL_SIM_KEYSTREL2_SCRIPT and $KEL_SIM_KEYSTREL2_LOG.
  OutsideServerSim(const testing_support::TempPrefix& prefix, const std::string& library,
                   const std::string& variablePrefix)
      : scriptVar_(variablePrefix + "_SCRIPT"), logVar_(variablePrefix + "_LOG") {
    script_ = (prefix.root() / (variablePrefix + ".script")).string();
    log_ = (prefix.root() / (variablePrefix + ".log")).string();
    std::ofstream(script_).flush();
    ::setenv(scriptVar_.c_str(), script_.c_str(), 1);
    ::setenv(logVar_.c_str(), log_.c_str(), 1);
    EXPECT_EQ(platform::com::registerServerLibrary(library), S_OK) << library;
  }
  ~OutsideServerSim() {
    ::unsetenv(scriptVar_.c_str());
    ::unsetenv(logVar_.c_str());
  }

  // Replaces the script (read by each new server object).
  void script(const std::vector<std::string>& lines) const {
    std::ofstream out(script_, std::ios::trunc);
    for (const std::string& l : lines) out << l << '\n';
  }
  std::vector<std::string> log() const {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  void clearLog() const { std::ofstream(log_, std::ios::trunc).flush(); }
  std::string logText() const {
    std::ostringstream all;
    for (const std::string& l : log()) all << l << '\n';
    return all.str();
  }

 private:
  std::string scriptVar_, logVar_, script_, log_;
};

// The simulated card-data object (sim/outside_servers/card_data_server) registered in a prefix,
// with a card-data access password provisioned there and accepted by the object: the card-data
// parser of the library works as at an installation. `library` is the server's file
// (KEL_SIM_CARD_DATA of the tests' build).
class CardDataSim : public OutsideServerSim {
 public:
  CardDataSim(const testing_support::TempPrefix& prefix, const std::string& library,
              const std::string& password = std::string(64, 'k'))
      : OutsideServerSim(prefix, library, "KEL_SIM_CARD_DATA") {
    ::setenv("KEL_SIM_CARD_DATA_PASSWORD", password.c_str(), 1);
    pinpad::ProvisionCardDataAccessPassword(password);
  }
  ~CardDataSim() { ::unsetenv("KEL_SIM_CARD_DATA_PASSWORD"); }
};

}  // namespace pinpad_test
