// Whether a program is signed by the pinned signer, with the trust store from the settings.
#include "paymentcontrol/common/signed_programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "paymentcontrol/common/control_settings.h"
#include "platform/registry.h"
#include "testing/code_signing_fixture.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

constexpr const char* kSigner = "Corvane Signing Ltd";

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

// A certificate is pinned by its fingerprint or by issuer and subject together; its common name
// alone, which any authority can write, pins nothing.
TEST_F(SignedPrograms, OnlyOneTrustedSignerThatThePinNamesPasses) {
  using Sign = void (*)(const testing_support::TestSigningAuthority&, const std::string&);
  const Sign right = [](auto& ca, auto& f) { ca.Sign(f, kSigner); };
  const std::string byName = ca.PinByName(kSigner);
  const std::string byFingerprint = ca.PinByFingerprint(kSigner);
  std::string lowerFingerprint = byFingerprint;
  for (char& c : lowerFingerprint) c = static_cast<char>(std::tolower(c));
  // As a setting typed by hand may hold it: blanks and tabs around the pin and its two parts.
  std::string spacedName = byName;
  spacedName.insert(spacedName.find(';') + 1, "\t ");
  spacedName.insert(spacedName.find(';'), " \t");
  spacedName = "\t" + spacedName + " ";
  struct Case {
    const char* what;
    Sign sign;
    std::string pin;
    bool signedBy;
  } cases[] = {
      {"pinned by issuer and subject", right, byName, true},
      {"pinned by fingerprint", right, byFingerprint, true},
      {"fingerprint in small letters", right, lowerFingerprint, true},
      {"blanks and tabs around the parts", right, spacedName, true},
      {"subject first", right,
       "subject=CN=Corvane Signing Ltd,O=Test Signing Authority;issuer=CN=Test Root CA,O=Test "
       "Signing Authority",
       true},
      {"the common name alone", right, kSigner, false},
      {"subject without issuer", right, "subject=CN=Corvane Signing Ltd,O=Test Signing Authority",
       false},
      {"another issuer", right,
       "issuer=CN=Other CA,O=Test Signing Authority;subject=CN=Corvane Signing Ltd,O=Test "
       "Signing Authority",
       false},
      {"a fingerprint cut short", right, byFingerprint.substr(0, byFingerprint.size() - 3), false},
      {"another signer of the same authority",
       [](auto& ca, auto& f) { ca.Sign(f, "Corvane Signing Ltd."); }, byName, false},
      {"the same name from an untrusted root",
       [](auto& ca, auto& f) { ca.SignUntrusted(f, kSigner); }, byName, false},
      {"two signers, both pinned",
       [](auto& ca, auto& f) {
         ca.SignBySeveral(f, {kSigner, kSigner});
       },
       byName, false},
      {"no pin", right, "", false},
  };
  for (const Case& c : cases) {
    c.sign(ca, program);
    EXPECT_EQ(IsSignedBy(program, c.pin), c.signedBy) << c.what;
  }
}

// The same name and issuer on a certificate from an authority that may sign web servers only:
// its chain does not allow code signing.
TEST_F(SignedPrograms, ASignerUnderAnAuthorityForWebServersIsRefusedWhateverThePin) {
  testing_support::SignOptions tls;
  tls.intermediateUse = "serverAuth";
  ca.SignWith(program, kSigner, tls);
  EXPECT_FALSE(IsSignedBy(program, ca.PinByFingerprint(kSigner, tls)));
  EXPECT_FALSE(IsSignedBy(program, ca.PinByName(kSigner, tls)));
}

TEST_F(SignedPrograms, TheTrustStoreComesFromTheSettings) {
  ca.Sign(program, kSigner);
  ASSERT_TRUE(IsSignedBy(program, ca.PinByName(kSigner)));
  testing_support::TestSigningAuthority other;
  platform::regWriteString(HKEY_LOCAL_MACHINE, kControlSettingsKey, "TrustStore",
                           other.trustStorePath());
  EXPECT_FALSE(IsSignedBy(program, ca.PinByName(kSigner)));
}

TEST_F(SignedPrograms, AnUnsignedOrMissingProgramIsNotSigned) {
  EXPECT_FALSE(IsSignedBy(program, ca.PinByName(kSigner)));
  EXPECT_FALSE(IsSignedBy(program + "-missing", ca.PinByName(kSigner)));
}

// Inside a scope the first look at a program file is the answer for the rest of it (the start
// check and the listener check of one exchange ask within moments). Outside a scope, in a scope
// inside it, after it ends, after ForgetProgramStamps, and for another file, the file is looked
// at.
TEST(ProgramStamps, OneLookPerScopeUntilItEndsOrTheStampsAreForgotten) {
  testing_support::TempPrefix prefix;
  const std::string a = (prefix.root() / "a.exe").string();
  const std::string b = (prefix.root() / "b.exe").string();
  int version = 0;
  // A new file moved over the old one, as an installation replaces a program.
  auto replace = [&](const std::string& path) {
    std::ofstream(path + ".new") << "program " << ++version;
    std::filesystem::rename(path + ".new", path);
  };
  replace(a);
  replace(b);
  auto now = [](const std::string& path) { return platform::fileStamp(path); };

  const auto before = ProgramFileStamp(a);
  replace(a);
  EXPECT_NE(ProgramFileStamp(a), before);  // no scope: every call looks
  EXPECT_EQ(ProgramFileStamp(a), now(a));
  {
    ProgramStampOnce once;
    const auto taken = ProgramFileStamp(a);
    ASSERT_TRUE(taken);
    replace(a);
    EXPECT_EQ(ProgramFileStamp(a), taken);
    {
      ProgramStampOnce nested;  // an exchange inside this one looks for itself
      const auto own = ProgramFileStamp(a);
      EXPECT_EQ(own, now(a));
      EXPECT_NE(own, taken);
      replace(a);
      EXPECT_EQ(ProgramFileStamp(a), own);
    }
    EXPECT_EQ(ProgramFileStamp(a), taken);   // the outer scope keeps its own
    EXPECT_EQ(ProgramFileStamp(b), now(b));  // another file has a look of its own
    ForgetProgramStamps();
    EXPECT_EQ(ProgramFileStamp(a), now(a));
    EXPECT_NE(ProgramFileStamp(a), taken);
    std::filesystem::remove(b);
    EXPECT_FALSE(ProgramFileStamp(b));  // b was forgotten too: missing now
    replace(b);
    EXPECT_FALSE(ProgramFileStamp(b));  // and missing stays the answer in the scope
  }
  const auto inScope = now(a);
  replace(a);
  EXPECT_NE(ProgramFileStamp(a), inScope);  // the scope ended
  EXPECT_EQ(ProgramFileStamp(b), now(b));
}

}  // namespace
}  // namespace paymentcontrol
