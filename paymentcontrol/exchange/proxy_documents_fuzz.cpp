// Fuzz target: the proxy's document loaders (LoadSetup, LoadDevices, SetDocRequest) on one
// control, then a request built from what they left. The input holds up to three texts
// separated by NUL bytes: the setup, the devices and a request document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unistd.h>

#include "paymentcontrol/exchange/proxy.h"

namespace {

// LoadSetup writes ProxyLocation.txt under the prefix: a folder of the fuzzer's own, removed
// at exit.
const std::filesystem::path kPrefix =
    std::filesystem::temp_directory_path() / ("proxy_documents_fuzz." + std::to_string(getpid()));
const bool kPrefixSet = [] {
  std::filesystem::create_directories(kPrefix);
  setenv("KEL_PREFIX", kPrefix.c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(kPrefix, ec);
  });
  return true;
}();

bool WellFormed(const std::string& text) {
  pugi::xml_document doc;
  return text.empty() || doc.load_string(text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace paymentcontrol;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string parts[3];
  for (std::string& part : parts) {
    std::size_t end = input.find('\0');
    part = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  auto control = platform::com::makeObject<TLinkwell>();
  auto proxy = platform::com::makeObject<TProxy>(control->Link());
  bool ok = false;
  proxy->LoadSetup(parts[0], &ok);
  proxy->LoadDevices(parts[1], &ok);
  if (!WellFormed(proxy->SetupText())) std::abort();
  proxy->SetDocRequest(parts[2]);
  if (!WellFormed(proxy->RequestText())) std::abort();
  proxy->SetDocRequest("");
  proxy->FSATransFieldsToXML("CreditSale");
  if (!WellFormed(proxy->RequestText())) std::abort();
  return 0;
}
