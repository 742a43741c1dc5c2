#pragma once
// Copies of built programs with a version record of the test's choosing, so that version checks
// run against real files that still run. Paths are host paths. Uses objcopy.
#include <string>

#include "platform/version_resource.h"

namespace testing_support {

// Copies `from` to `to` with file (and product) version `version` ("a.b.c.d"), keeping the other
// values of the source's record. An empty `version` makes a copy without version data. False
// when the version is no "a.b.c.d" or the copy cannot be made.
bool CopyWithFileVersion(const std::string& from, const std::string& to,
                         const std::string& version);
// The same with a whole record.
bool CopyWithVersionRecord(const std::string& from, const std::string& to,
                           const platform::VersionRecord& record);
// The same with raw version data, which need not be well-formed (for readers' failure paths).
bool CopyWithVersionBlock(const std::string& from, const std::string& to, const std::string& block);

}  // namespace testing_support
