/*
 * Checks how the two card-data secrets are stored and read back, each test working on real files
 * under a temporary prefix. A test provisions a secret, changes the file or its folders on the
 * host, then reads through the same public calls a client uses. Damage and distrust are kept
 * apart: a damaged marker file means no marker, while a file others could have changed raises an
 * error. The password is held to tighter file rights than the marker, because its file holds the
 * secret itself.
 */
#include "pinpad/core/card/secrets.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "pinpad/core/base/keystrel_error.h"
#include "testing/temp_prefix.h"

namespace {

namespace fs = std::filesystem;
using namespace pinpad;
using testing_support::TempPrefix;

// Exactly 12 characters, with both letter cases, digits and punctuation, so that one changed
// letter case gives a near miss of the right length.
const std::string kMarker = "Mk7-q2Lp#9zW";
const std::string kStoredPassword =
    "P4ssw0rd-of-the-card-data-object/64-characters!long+enough_here=";

class Secrets : public ::testing::Test {
 protected:
  // Turns the Windows path the library reports into the host path, which the permission, link and
  // FIFO steps need.
  fs::path host(const std::string& winPath) { return prefix.host(winPath); }
  std::string fileText(const std::string& winPath) { return prefix.readFile(winPath); }
  TempPrefix prefix;
};

TEST_F(Secrets, TheMarkerIsKeptAsASaltedHashAndComparedExactly) {
  ASSERT_EQ(kStoredPassword.size(), 64u);
  EXPECT_FALSE(IsCallerMarker(kMarker));  // nothing provisioned: nobody is the caller
  EXPECT_FALSE(IsCallerMarker(""));

  ProvisionCallerMarker(kMarker);
  EXPECT_EQ(CallerMarkerFile(), "C:\\ProgramData\\Ostrander\\Paylane\\Keystrel\\CallerMarker.hash");
  std::string stored = fileText(CallerMarkerFile());
  EXPECT_EQ(stored.find(kMarker), std::string::npos);
  EXPECT_TRUE(stored.starts_with("PBKDF2-SHA256$"));
  // The mask keeps the nine read, write and execute bits, so the comparison means exactly 0600.
  EXPECT_EQ(fs::status(host(CallerMarkerFile())).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  EXPECT_TRUE(IsCallerMarker(kMarker));
  // Near misses: the case of the first and of the last letter, 11 characters, 13 characters,
  // nothing, and a text of the right length that is shifted by a leading space.
  for (std::string other :
       {"mk7-q2Lp#9zW", "Mk7-q2Lp#9zw", "Mk7-q2Lp#9z", "Mk7-q2Lp#9zWx", "", " Mk7-q2Lp#9z"})
    EXPECT_FALSE(IsCallerMarker(other)) << other;

  // A second provisioning takes a new salt and replaces the marker.
  ProvisionCallerMarker("Another-mark");
  EXPECT_NE(fileText(CallerMarkerFile()), stored);
  EXPECT_FALSE(IsCallerMarker(kMarker));
  EXPECT_TRUE(IsCallerMarker("Another-mark"));
}

TEST_F(Secrets, AMarkerFileThatIsDamagedIsNoMarker) {
  ProvisionCallerMarker(kMarker);
  fs::path file = host(CallerMarkerFile());
  // The mode becomes 0604. Reading by others is accepted for this file, whereas the password file
  // is refused with the same rights.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  EXPECT_TRUE(IsCallerMarker(kMarker));  // reading it is harmless: it holds a hash

  std::string good = fileText(CallerMarkerFile());
  // An empty file, the first half, another scheme name, and a last field cut to "00".
  // "PBKDF2-SHA256" has 13 characters, so substr(13) starts at the first '$' and the third text
  // begins "SHA1$".
  for (std::string damaged : {std::string(""), good.substr(0, good.size() / 2),
                              "SHA1" + good.substr(13), good.substr(0, good.rfind('$')) + "$00"}) {
    prefix.writeFile(CallerMarkerFile(), damaged);
    EXPECT_FALSE(IsCallerMarker(kMarker)) << damaged;
  }
}

// Secret files others could have put in place or changed. Each fails closed at once, with an
// error that names the file and not the secret.
TEST_F(Secrets, SecretFilesOthersCouldChangeAreRefused) {
  // One way to make a correctly provisioned file untrusted. The spoil step gets the host path
  // after provisioning, so the spoiled property is the reason for the refusal.
  struct Case {
    const char* what;
    std::function<void(const fs::path& file)> spoil;
  };
  const Case cases[] = {
      {"writable by the group",
       [](const fs::path& f) {
         fs::permissions(f, fs::perms::group_write, fs::perm_options::add);
       }},
      {"writable by others",
       [](const fs::path& f) {
         fs::permissions(f, fs::perms::others_write, fs::perm_options::add);
       }},
      {"in a folder others may write",
       [](const fs::path& f) {
         fs::permissions(f.parent_path(), fs::perms::others_write, fs::perm_options::add);
       }},
      {"in a folder above that the group may write",
       [](const fs::path& f) {
         fs::permissions(f.parent_path().parent_path(), fs::perms::group_write,
                         fs::perm_options::add);
       }},
      {"owned by another user",
       [](const fs::path& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0); }},
      {"a symbolic link to the real file",
       [](const fs::path& f) {
         // The real file keeps its owner and its 0600 mode, so the link itself has to be what is
         // refused.
         fs::rename(f, f.string() + ".real");
         fs::create_symlink(f.string() + ".real", f);
       }},
      {"a FIFO",
       [](const fs::path& f) {
         // mkfifo fails on an existing path, so the file goes first. An ordinary open for reading
         // would wait here until a writer came.
         fs::remove(f);
         ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0);
       }},
  };
  for (const Case& c : cases) {
    for (bool marker : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (marker ? ", the caller marker" : ", the password"));
      // A new prefix for each run, so folder rights widened by one case don't carry over to the
      // next.
      TempPrefix fresh;
      const std::string winPath = marker ? CallerMarkerFile() : CardDataPasswordFile();
      if (marker)
        ProvisionCallerMarker(kMarker);
      else
        ProvisionCardDataAccessPassword(kStoredPassword);
      const fs::path file = fresh.host(winPath);
      c.spoil(file);
      // The read runs on a thread of its own, so a blocked open shows up as a timeout. Its outcome
      // comes back as text: the error's message, or "accepted", which fails the path check below.
      auto read = std::async(std::launch::async, [marker]() -> std::string {
        try {
          if (marker)
            IsCallerMarker(kMarker);
          else
            ReadCardDataAccessPassword();
          return "accepted";
        } catch (const KeystrelError& e) {
          return e.what();
        }
      });
      if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the read hangs";
        // Without this the get() below would wait forever on a blocked reader. Opening for writing
        // lets the reader's open return, and closing gives it the end of the file. O_NONBLOCK
        // keeps this open from blocking when there is no reader.
        int fd =
            ::open(file.c_str(), O_WRONLY | O_NONBLOCK);  // releases a reader blocked on a FIFO
        if (fd >= 0) ::close(fd);
      }
      const std::string error = read.get();
      EXPECT_NE(error.find(winPath), std::string::npos) << error;
      EXPECT_NE(error.find("not trusted"), std::string::npos) << error;
      EXPECT_EQ(error.find(kMarker), std::string::npos) << error;
      EXPECT_EQ(error.find(kStoredPassword), std::string::npos) << error;
    }
  }
}

TEST_F(Secrets, OnlyWellFormedSecretsAreStored) {
  // The text with the zero byte needs its explicit length, or it would end at "nul". The last one
  // is 12 bytes but only 11 characters, so it is refused for its non-ASCII bytes and not for its
  // length.
  const std::string badMarkers[] = {"short", "thirteen-char", "tab\there-12",
                                    std::string("nul\0here-123", 12), "caf\xC3\xA9-123456"};
  for (const std::string& bad : badMarkers)
    EXPECT_THROW(ProvisionCallerMarker(bad), KeystrelError) << bad;
  // One character short and one too many: 63 and 65.
  EXPECT_THROW(ProvisionCardDataAccessPassword(kStoredPassword.substr(1)), KeystrelError);
  EXPECT_THROW(ProvisionCardDataAccessPassword(kStoredPassword + "x"), KeystrelError);
  // The refused calls must leave no file behind, not even an empty one.
  EXPECT_FALSE(fs::exists(host(CallerMarkerFile())));
  EXPECT_FALSE(fs::exists(host(CardDataPasswordFile())));
  try {
    ProvisionCallerMarker("secret-13-chr");
  } catch (const KeystrelError& e) {
    EXPECT_EQ(std::string(e.what()).find("secret-13-chr"), std::string::npos);  // never named
  }
}

TEST_F(Secrets, ThePasswordFileIsTheOwnersOnly) {
  EXPECT_EQ(ReadCardDataAccessPassword(), std::nullopt);
  ProvisionCardDataAccessPassword(kStoredPassword);
  EXPECT_EQ(CardDataPasswordFile(),
            "C:\\ProgramData\\Ostrander\\Paylane\\Keystrel\\CardDataAccess.key");
  fs::path file = host(CardDataPasswordFile());
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  auto password = ReadCardDataAccessPassword();
  // Stops the test here when nothing was read, since the next line dereferences the optional.
  ASSERT_TRUE(password);
  EXPECT_EQ(password->view(), kStoredPassword);

  // One extra right at a time, giving 0640, 0604, 0620 and 0601. Even execute for others is enough
  // for a refusal.
  for (fs::perms wider : {fs::perms::group_read, fs::perms::others_read, fs::perms::group_write,
                          fs::perms::others_exec}) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | wider);
    try {
      ReadCardDataAccessPassword();
      ADD_FAILURE() << "a file with wider rights was read";
    } catch (const KeystrelError& e) {
      EXPECT_NE(std::string(e.what()).find("0600"), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find(kStoredPassword), std::string::npos);
    }
  }
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  // The file now holds 66 bytes; the reader drops the line ending and returns the 64 characters.
  prefix.writeFile(CardDataPasswordFile(), kStoredPassword + "\r\n");  // edited by hand
  // Sets the mode again after the write, so that the result depends on the content alone.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadCardDataAccessPassword()->view(), kStoredPassword);
  // A malformed password is an error, unlike a malformed marker file, which just matches nothing.
  prefix.writeFile(CardDataPasswordFile(), "too short");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THROW(ReadCardDataAccessPassword(), KeystrelError);

  // A link in place of the file is not followed.
  fs::remove(file);
  fs::create_symlink("/etc/hostname", file);
  EXPECT_THROW(ReadCardDataAccessPassword(), KeystrelError);
}

}  // namespace
