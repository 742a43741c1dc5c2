// Whether a program is signed by the expected signer, with the trust store from the settings.
#include "paymentcontrol/common/signed_programs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "paymentcontrol/common/control_settings.h"
#include "platform/registry.h"
#include "testing/code_signing_fixture.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

class SignedPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "TrustStore",
                             ca.trustStorePath());
    program = (prefix.root() / "TollbrookLWServer").string();
    std::ofstream(program, std::ios::binary) << "server program";
  }
  testing_support::TempPrefix prefix;
  testing_support::TestSigningAuthority ca;
  std::string program;
};

TEST_F(SignedPrograms, OnlyOneTrustedSignerOfExactlyTheExpectedNamePasses) {
  struct Case {
    const char* what;
    void (*sign)(const testing_support::TestSigningAuthority&, const std::string&);
    const char* expected;
    bool signedBy;
  } cases[] = {
      {"signed right", [](auto& ca, auto& f) { ca.Sign(f, "Corvane Signing Ltd"); },
       "Corvane Signing Ltd", true},
      {"another signer", [](auto& ca, auto& f) { ca.Sign(f, "Corvane Signing Ltd."); },
       "Corvane Signing Ltd", false},
      {"letter case differs", [](auto& ca, auto& f) { ca.Sign(f, "corvane signing ltd"); },
       "Corvane Signing Ltd", false},
      {"untrusted root", [](auto& ca, auto& f) { ca.SignUntrusted(f, "Corvane Signing Ltd"); },
       "Corvane Signing Ltd", false},
      {"two signers, both expected",
       [](auto& ca, auto& f) {
         ca.SignBySeveral(f, {"Corvane Signing Ltd", "Corvane Signing Ltd"});
       },
       "Corvane Signing Ltd", false},
      {"no expected name", [](auto& ca, auto& f) { ca.Sign(f, ""); }, "", false},
  };
  for (const Case& c : cases) {
    c.sign(ca, program);
    EXPECT_EQ(IsSignedBy(program, c.expected), c.signedBy) << c.what;
  }
}

TEST_F(SignedPrograms, TheTrustStoreComesFromTheSettings) {
  ca.Sign(program, "Corvane Signing Ltd");
  ASSERT_TRUE(IsSignedBy(program, "Corvane Signing Ltd"));
  testing_support::TestSigningAuthority other;
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "TrustStore",
                           other.trustStorePath());
  EXPECT_FALSE(IsSignedBy(program, "Corvane Signing Ltd"));
}

TEST_F(SignedPrograms, AnUnsignedOrMissingProgramIsNotSigned) {
  EXPECT_FALSE(IsSignedBy(program, "Corvane Signing Ltd"));
  EXPECT_FALSE(IsSignedBy(program + "-missing", "Corvane Signing Ltd"));
}

}  // namespace
}  // namespace paymentcontrol
