#pragma once
// Until the one version reader lands: FileVersionText reads nothing ("") so no address can be
// made. Removed when paymentcontrol/common/version_info.h is on the branch.
#if __has_include("paymentcontrol/common/version_info.h")
#include "paymentcontrol/common/version_info.h"
#include "platform/version_resource.h"
#define KEL_VERSION_READER_HERE 1
#else
#include <dlfcn.h>
#include <string>
namespace paymentcontrol {
inline std::string FileVersionText(const std::string&) { return {}; }
}
namespace platform {
inline std::string modulePathOf(const void* address) {
  Dl_info info{};
  return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}
}
#endif
