/*
 * Checks the loader wrapper against a path that does not exist and against the C library, whose
 * one handle serves both hits and misses.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedLibrary, ALibraryThatCannotBeLoadedGivesTheLoadersReason) {
  std::string why;
  EXPECT_EQ(platform::openSharedLibrary("/nonexistent/libnothing.so", &why), nullptr);
  EXPECT_NE(why.find("libnothing.so"), std::string::npos) << why;
  EXPECT_EQ(platform::openSharedLibrary("/nonexistent/libnothing.so"), nullptr);  // no reason asked
}

TEST(SharedLibrary, EntriesFoundAndTheMissingOnesNamedInOrder) {
  std::string why;
  void* libc = platform::openSharedLibrary("libc.so.6", &why);
  ASSERT_NE(libc, nullptr) << why;
  // One string collects over several calls: the two misses leave two names joined by a comma, and
  // the hits between them add nothing.
  std::string missing;
  EXPECT_NE(platform::sharedLibraryEntry(libc, "strlen", &missing), nullptr);
  EXPECT_EQ(platform::sharedLibraryEntry(libc, "NoSuchEntry", &missing), nullptr);
  EXPECT_NE(platform::sharedLibraryEntry(libc, "memcpy", &missing), nullptr);
  EXPECT_EQ(platform::sharedLibraryEntry(libc, "NorThisOne", &missing), nullptr);
  EXPECT_EQ(missing, "NoSuchEntry, NorThisOne");
  // With a null library even strlen, found above, counts as missing.
  EXPECT_EQ(platform::sharedLibraryEntry(nullptr, "strlen", &missing), nullptr);
  EXPECT_EQ(missing, "NoSuchEntry, NorThisOne, strlen");
  platform::closeSharedLibrary(libc);
  platform::closeSharedLibrary(nullptr);  // harmless
}

}  // namespace
