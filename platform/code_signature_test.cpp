// Detached signatures of program files, checked against a trust store made at test time.
#include "platform/code_signature.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "testing/code_signing_fixture.h"
#include "testing/temp_prefix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Puts a small program file into a temporary prefix, has a signing authority made for the test
// sign it, and asks VerifyFileSignature what it thinks of the result. The signature lies beside
// the file as the same path plus ".sig", and the trust store is a file of its own, so a test can
// damage or replace each of the three alone. The file is written before it is signed, since a
// signature holds for exact bytes. The tests then compare the verdict, the error text and the
// signer details of the SignatureCheck.
class CodeSignature : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (prefix.root() / "program").string();
    // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
    // and the E of "ELF" is one. The content is 19 bytes long.
    Write(file,
          "\x7f"
          "ELF program bytes\n");
  }
  static void Write(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, so it is closed and its bytes are written out by the end of the
    // statement, before a following Check reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  SignatureCheck Check() const { return VerifyFileSignature(file, ca.trustStorePath()); }

  testing_support::TempPrefix prefix;
  testing_support::TestSigningAuthority ca;
  std::string file;
};

TEST_F(CodeSignature, AFileSignedByATrustedSignerVerifiesAndNamesItsSigner) {
  ca.Sign(file, "Corvane Signing Ltd");
  SignatureCheck check = Check();
  EXPECT_TRUE(check.verified) << check.error;
  EXPECT_EQ(check.signerCertificates, 1);
  EXPECT_EQ(check.signerName, "Corvane Signing Ltd");
}

TEST_F(CodeSignature, APemSignatureVerifiesAsWellAsDer) {
  ca.SignAsPem(file, "Corvane Signing Ltd");
  SignatureCheck check = Check();
  EXPECT_TRUE(check.verified) << check.error;
  EXPECT_EQ(check.signerName, "Corvane Signing Ltd");
}

TEST_F(CodeSignature, ASignerOutsideTheTrustStoreDoesNotVerifyButIsStillNamed) {
  // The name is filled in even when the chain is not trusted, so a caller must look at verified
  // before it relies on signerName.
  ca.SignUntrusted(file, "Corvane Signing Ltd");
  SignatureCheck check = Check();
  EXPECT_FALSE(check.verified);
  EXPECT_EQ(check.signerName, "Corvane Signing Ltd");
  EXPECT_FALSE(check.error.empty());
}

TEST_F(CodeSignature, AFileChangedAfterSigningDoesNotVerify) {
  ca.Sign(file, "Corvane Signing Ltd");
  // The signature made above stays as it is while the content changes: one byte added (20 bytes),
  // one letter replaced at the same length (19 bytes), and nothing left (0 bytes).
  for (const std::string& changed : {std::string("\x7f"
                                                 "ELF program bytes\n!"),
                                     std::string("\x7f"
                                                 "ELF program bytez\n"),
                                     std::string()}) {
    Write(file, changed);
    EXPECT_FALSE(Check().verified) << "content of " << changed.size() << " bytes";
  }
}

TEST_F(CodeSignature, TwoSignersAreCountedAndReported) {
  // A caller that wants exactly one signer has to test signerCertificates, because two signers
  // verify too and signerName gives just one of them.
  ca.SignBySeveral(file, {"Corvane Signing Ltd", "Someone Else"});
  SignatureCheck check = Check();
  EXPECT_TRUE(check.verified) << check.error;
  EXPECT_EQ(check.signerCertificates, 2);
  // Signers are a DER set, so which one comes first is the encoding's choice.
  EXPECT_TRUE(check.signerName == "Corvane Signing Ltd" || check.signerName == "Someone Else");
}

TEST_F(CodeSignature, ACertificateNotMeantForCodeSigningDoesNotVerify) {
  ca.SignWithoutCodeSigningUse(file, "Corvane Signing Ltd");
  EXPECT_FALSE(Check().verified);
}

// What the chain and the signature are made of: every authority must be one that may issue for
// code signing, and nothing weak may take part.
TEST_F(CodeSignature, OnlyASoundChainAndStrongAlgorithmsVerify) {
  using testing_support::SignOptions;
  using Key = SignOptions::Key;
  using Digest = SignOptions::Digest;
  // Sets one option and leaves the others at their defaults, so a refused case can be put down to
  // that option.
  auto through = [](const char* use) {
    SignOptions o;
    o.intermediateUse = use;
    return o;
  };
  // The certificate digest defaults to SHA-256. A case with Digest::Sha1 as second argument
  // therefore weakens the file's signature alone, and one with it as third argument weakens the
  // signer certificate alone.
  auto made = [](Key key, Digest digest, Digest certificate = Digest::Sha256) {
    SignOptions o;
    o.key = key;
    o.digest = digest;
    o.certificateDigest = certificate;
    return o;
  };
  SignOptions noDigitalSignature;
  noDigitalSignature.digitalSignature = false;
  struct Case {
    const char* what;
    SignOptions options;
    // Also says whether the error text must be empty.
    bool verified;
  } cases[] = {
      {"signed directly by the root", {}, true},
      {"through a code-signing authority", through("codeSigning"), true},
      {"through an authority for any use", through("anyExtendedKeyUsage"), true},
      {"through an authority for web servers only", through("serverAuth"), false},
      {"through an authority for web servers and e-mail", through("serverAuth,emailProtection"),
       false},
      {"RSA 2048 and SHA-256", made(Key::Rsa2048, Digest::Sha256), true},
      {"RSA 1024", made(Key::Rsa1024, Digest::Sha256), false},
      {"a SHA-1 signature", made(Key::Rsa2048, Digest::Sha1), false},
      {"an MD5 signature", made(Key::Rsa2048, Digest::Md5), false},
      {"a signer certificate signed with SHA-1", made(Key::P256, Digest::Sha256, Digest::Sha1),
       false},
      {"a key without digital signature use", noDigitalSignature, false},
  };
  for (const Case& c : cases) {
    // Every round signs the same unchanged file again with no pause, so the verdict of the round
    // before must not be carried over to this one.
    ca.SignWith(file, "Corvane Signing Ltd", c.options);
    SignatureCheck check = Check();
    EXPECT_EQ(check.verified, c.verified) << c.what << ": " << check.error;
    // Verdict and error text have to agree: an empty error exactly when the file verified.
    EXPECT_EQ(check.error.empty(), c.verified) << c.what;
    EXPECT_EQ(check.signerName, "Corvane Signing Ltd") << c.what;
  }
}

TEST_F(CodeSignature, TheSignerIsNamedByFingerprintSubjectAndIssuer) {
  ca.Sign(file, "Corvane Signing Ltd");
  SignatureCheck check = Check();
  ASSERT_TRUE(check.verified) << check.error;
  EXPECT_EQ(check.signerSubject, "CN=Corvane Signing Ltd,O=Test Signing Authority");
  EXPECT_EQ(check.signerIssuer, "CN=Test Root CA,O=Test Signing Authority");
  // A pin by name is the issuer and the subject joined in this form, so changing how either name
  // is printed would stop such pins from matching.
  EXPECT_EQ("issuer=" + check.signerIssuer + ";subject=" + check.signerSubject,
            ca.PinByName("Corvane Signing Ltd"));
  // 64 hex digits, two for each of 32 bytes.
  ASSERT_EQ(check.signerFingerprint.size(), 64u);
  std::string pin = ca.PinByFingerprint("Corvane Signing Ltd");
  std::string hex;
  // Brings the pin to the form of signerFingerprint: the first seven characters are skipped,
  // colons dropped and letters lowered, so "AB:0C" becomes "ab0c". The cast to unsigned char is
  // needed because tolower is undefined for negative values.
  for (char c : pin.substr(7))
    if (c != ':') hex += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(check.signerFingerprint, hex);
}

// An answer is kept once the files have settled, and only while none of them changes: a file
// rewritten in place with other bytes of the same size, its signature or the trust store
// replaced, are checked again.
TEST_F(CodeSignature, AKeptAnswerGoesWhenTheFileOrItsSignatureChanges) {
  // Waits a little over a second, after which a changed file counts as settled and its answer may
  // be kept.
  auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); };
  ca.Sign(file, "Corvane Signing Ltd");
  settle();
  // Both checks see the same files. The test can observe the verdict alone, not whether the second
  // one was worked out afresh.
  ASSERT_TRUE(Check().verified);
  ASSERT_TRUE(Check().verified);  // kept
  // One letter differs and the size stays at 19 bytes, so comparing sizes would miss the change.
  // The next check follows at once, before the file has settled.
  Write(file,
        "\x7f"
        "ELF program bytez\n");
  EXPECT_FALSE(Check().verified);
  settle();
  EXPECT_FALSE(Check().verified);  // the changed file, settled, is still found out
  // With the signed bytes back, the untouched signature fits again: the refusal before must not
  // stick to the path.
  Write(file,
        "\x7f"
        "ELF program bytes\n");
  settle();
  EXPECT_TRUE(Check().verified);
  // Now the program file stays the same and its signature is replaced.
  ca.SignUntrusted(file, "Corvane Signing Ltd");
  settle();
  EXPECT_FALSE(Check().verified);
  ca.Sign(file, "Corvane Signing Ltd");
  settle();
  ASSERT_TRUE(Check().verified);
  testing_support::TestSigningAuthority other;
  // Puts another authority's store at the same path, so the file and its signature are as before
  // and just the trust has changed. Without overwrite_existing the copy would fail, as the target
  // exists.
  fs::copy_file(other.trustStorePath(), ca.trustStorePath(), fs::copy_options::overwrite_existing);
  settle();
  EXPECT_FALSE(Check().verified);
}

TEST_F(CodeSignature, AMissingEmptyOrGarbledSignatureDoesNotVerify) {
  EXPECT_FALSE(Check().verified);  // no .sig at all
  ca.Sign(file, "Corvane Signing Ltd");
  std::string good;
  {
    // Keeps the bytes of a real signature, so that half of it can be tried below.
    std::ifstream in(file + ".sig", std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), {});
  }
  // In order: an empty file, plain text, the first half of a real signature, and PEM markers
  // around content that is no signature.
  const std::string bad[] = {"", "not a signature", good.substr(0, good.size() / 2),
                             "-----BEGIN CMS-----\nAAAA\n-----END CMS-----\n"};
  for (const std::string& sig : bad) {
    Write(file + ".sig", sig);
    SignatureCheck check = Check();
    EXPECT_FALSE(check.verified) << sig.size();
    EXPECT_FALSE(check.error.empty());
  }
}

TEST_F(CodeSignature, AMissingOrEmptyTrustStoreTrustsNothing) {
  ca.Sign(file, "Corvane Signing Ltd");
  // The file is properly signed, so the store is the one thing wrong: first a path where nothing
  // exists, then a file of zero bytes.
  EXPECT_FALSE(VerifyFileSignature(file, (prefix.root() / "none.pem").string()).verified);
  Write((prefix.root() / "empty.pem").string(), "");
  EXPECT_FALSE(VerifyFileSignature(file, (prefix.root() / "empty.pem").string()).verified);
}

// A FIFO in place of the program or of its signature must be refused, not read: a read would
// wait for a writer that never comes. The check runs on another thread so that a hang fails the
// test instead of stopping it; opening the FIFO for writing would release such a hang.
TEST_F(CodeSignature, AFifoOrFolderInPlaceOfAFileIsRefusedWithoutWaiting) {
  ca.Sign(file, "Corvane Signing Ltd");
  const std::string sig = file + ".sig";
  std::string saved = (prefix.root() / "saved.sig").string();
  // The real signature is set aside because a FIFO takes its place later on.
  fs::copy_file(sig, saved);

  auto checkWithin = [&](const std::string& fifo) {
    // launch::async is needed: a deferred task would not start until get(), and wait_for would
    // then report a hang that is none.
    auto result = std::async(std::launch::async, [&] { return Check(); });
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // O_NONBLOCK makes this open fail at once when nobody is reading, so the rescue cannot
      // itself hang. When a reader is waiting, open and close let it go on to end of file.
      int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      ADD_FAILURE() << "the check waited on " << fifo;
    }
    // Reached after a failure as well, since ADD_FAILURE does not return.
    return result.get();
  };

  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_FALSE(checkWithin(file).verified);
  // The FIFO must be gone before the file is made again: opening a FIFO for writing would wait for
  // a reader.
  fs::remove(file);
  fs::create_directory(file);
  EXPECT_FALSE(Check().verified);
  fs::remove(file);

  Write(file,
        "\x7f"
        "ELF program bytes\n");
  fs::remove(sig);
  ASSERT_EQ(::mkfifo(sig.c_str(), 0600), 0);
  EXPECT_FALSE(checkWithin(sig).verified);
  fs::remove(sig);
  fs::copy_file(saved, sig);
  EXPECT_TRUE(Check().verified);  // the same file with its real signature back
}

TEST_F(CodeSignature, AWindowsPathIsFoundInThePrefixWhateverItsLetterCase) {
  prefix.writeFile("C:\\KEL\\Server.exe", "server bytes");
  ca.Sign(prefix.host("C:\\KEL\\Server.exe").string(), "Corvane Signing Ltd");
  // Signed by its host path and looked up by a Windows path in other letter case, so both the
  // program and the ".sig" beside it have to be found.
  SignatureCheck check = VerifyFileSignature("c:\\kel\\SERVER.EXE", ca.trustStorePath());
  EXPECT_TRUE(check.verified) << check.error;
}

}  // namespace
}  // namespace platform
