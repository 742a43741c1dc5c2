/*
 * Looks up the installation's settings and judges download addresses. ControlSettingValue takes a
 * setting's text from the HKLM hive, under the name ControlSettingName gives, and falls back to
 * ControlSettingDefault when nothing is there; ControlSettingLimitMs turns such a text into
 * milliseconds. What was read is kept in one cache that all threads share under a mutex, and is
 * dropped when the hive file's stamp changes, while a thread-local scope count lets a thread skip
 * that stamp check. IsAllowedDownloadAddress stands apart: it works on the text of the address
 * alone and resolves no names.
 */
#include "paymentcontrol/common/control_settings.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "platform/registry.h"
#include "platform/version_resource.h"

#ifndef KEL_PAY_DOWNLOAD_HOST
// An override must be a string literal, because ControlSettingDefault joins paths to it by literal
// concatenation. It needs its scheme, without which IsAllowedDownloadAddress refuses the result,
// and no slash at the end, since the paths begin with one.
#define KEL_PAY_DOWNLOAD_HOST "https://downloads.corvane.invalid"
#endif
// The signer is pinned by issuer and subject together (RFC 2253 names), or by "sha256:" and the
// certificate's fingerprint.
#ifndef KEL_PAY_EXPECTED_SIGNER
#define KEL_PAY_EXPECTED_SIGNER \
  "issuer=CN=Corvane Code Signing CA,O=Corvane;subject=CN=Corvane,O=Corvane"
#endif
#ifndef KEL_PAY_GIFT_PRIMARY_HOST
#define KEL_PAY_GIFT_PRIMARY_HOST "gift1.corvane.invalid"
#endif
#ifndef KEL_PAY_GIFT_SECONDARY_HOST
#define KEL_PAY_GIFT_SECONDARY_HOST "gift2.corvane.invalid"
#endif
#ifndef KEL_PAY_GIFT_TEST_HOST
#define KEL_PAY_GIFT_TEST_HOST "gifttest.corvane.invalid"
#endif
#ifndef KEL_PAY_GATEWAY_PROCESSOR
#define KEL_PAY_GATEWAY_PROCESSOR "Corvane Gateway"
#endif
#ifndef KEL_PAY_SUPPORT_TELEPHONE
#define KEL_PAY_SUPPORT_TELEPHONE "the number on your support card"
#endif

namespace paymentcontrol {

std::string_view ControlSettingName(ControlSetting setting) {
  switch (setting) {
    case ControlSetting::ServerInstallerBase: return "ServerInstallerBase";
    case ControlSetting::DotNetInstallerBase: return "DotNetInstallerBase";
    case ControlSetting::UpdaterBase: return "UpdaterBase";
    case ControlSetting::TrustStore: return "TrustStore";
    case ControlSetting::ExpectedSigner: return "ExpectedSigner";
    case ControlSetting::SupportTelephone: return "SupportTelephone";
    case ControlSetting::GiftPrimaryHost: return "GiftPrimaryHost";
    case ControlSetting::GiftSecondaryHost: return "GiftSecondaryHost";
    case ControlSetting::GiftTestHost: return "GiftTestHost";
    case ControlSetting::GatewayProcessor: return "GatewayProcessor";
    case ControlSetting::ExchangeTimeLimit: return "ExchangeTimeLimitSeconds";
    case ControlSetting::DownloadTimeLimit: return "DownloadTimeLimitSeconds";
  }
  return {};
}

std::string ControlSettingDefault(ControlSetting setting) {
  switch (setting) {
    case ControlSetting::ServerInstallerBase: return KEL_PAY_DOWNLOAD_HOST "/vlxlwserverinstaller-";
    case ControlSetting::DotNetInstallerBase: return KEL_PAY_DOWNLOAD_HOST "/LWServer/";
    case ControlSetting::UpdaterBase: return KEL_PAY_DOWNLOAD_HOST "/updaterv5/";
    case ControlSetting::TrustStore: {
      // The address of a function in this library leads to the library's own file, so the store is
      // looked for beside it and not beside the program that loaded it.
      const std::filesystem::path module =
          platform::modulePathOf(reinterpret_cast<const void*>(&ControlSettingDefault));
      return (module.parent_path() / kTrustStoreFile).string();
    }
    case ControlSetting::ExpectedSigner: return KEL_PAY_EXPECTED_SIGNER;
    case ControlSetting::SupportTelephone: return KEL_PAY_SUPPORT_TELEPHONE;
    case ControlSetting::GiftPrimaryHost: return KEL_PAY_GIFT_PRIMARY_HOST;
    case ControlSetting::GiftSecondaryHost: return KEL_PAY_GIFT_SECONDARY_HOST;
    case ControlSetting::GiftTestHost: return KEL_PAY_GIFT_TEST_HOST;
    case ControlSetting::GatewayProcessor: return KEL_PAY_GATEWAY_PROCESSOR;
    case ControlSetting::ExchangeTimeLimit: return "180";
    case ControlSetting::DownloadTimeLimit: return "1800";
  }
  return {};
}

namespace {

// This thread's ControlSettingsReadOnce scopes, and whether the hive was looked at in them.
struct ReadOnceScope {
  int depth = 0;
  bool looked = false;
};
thread_local ReadOnceScope t_readOnce;

}  // namespace

ControlSettingsReadOnce::ControlSettingsReadOnce() { ++t_readOnce.depth; }
ControlSettingsReadOnce::~ControlSettingsReadOnce() {
  // Only the end of the outermost scope clears the flag; a nested scope that ends leaves the outer
  // one's single look in force.
  if (--t_readOnce.depth == 0) t_readOnce.looked = false;
}

std::string ControlSettingValue(ControlSetting setting) {
  // Every exchange reads several settings: what was read is kept while the hive file stays the
  // same (every write replaces it).
  static std::mutex mutex;
  static std::optional<platform::FileStamp> hive;
  static std::map<ControlSetting, std::optional<std::string>> read;
  std::lock_guard lock(mutex);
  if (t_readOnce.depth == 0 || !t_readOnce.looked) {
    const std::optional<platform::FileStamp> now = platform::regHiveStamp(HKEY_LOCAL_MACHINE);
    // A stamp that is missing or not yet settled cannot vouch for kept values. The cache is then
    // emptied and hive left unset, so reads go straight to the registry until a later look finds a
    // settled stamp.
    if (!now || !now->settled() || now != hive) {
      read.clear();
      hive = now && now->settled() ? now : std::nullopt;
    }
    // Outside a scope this stays false, so the next read checks the stamp again.
    t_readOnce.looked = t_readOnce.depth > 0;
  }
  auto it = read.find(setting);
  if (it == read.end() || !hive) {
    std::optional<std::string> value = platform::regReadString(
        HKEY_LOCAL_MACHINE, kControlSettingsKey, ControlSettingName(setting));
    if (!hive) return value ? *value : ControlSettingDefault(setting);
    // An absent value is kept too, as an empty optional, so an unset setting does not cost a
    // registry read every time.
    it = read.emplace(setting, std::move(value)).first;
  }
  return it->second ? *it->second : ControlSettingDefault(setting);
}

uint32_t ControlSettingLimitMs(ControlSetting setting) {
  auto seconds = [](const std::string& text) -> uint32_t {
    // The length test comes before the conversion, so std::stoul gets at most five digits and can
    // neither throw nor overflow. Zero stands for "not usable": "1.5" fails on the point, "86401"
    // on the range below.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
      return 0;
    const uint32_t value = static_cast<uint32_t>(std::stoul(text));
    return value <= 86400 ? value : 0;
  };
  uint32_t value = seconds(ControlSettingValue(setting));
  if (value == 0) value = seconds(ControlSettingDefault(setting));
  // The largest accepted value gives 86400 * 1000 = 86400000, which fits in 32 bits.
  return value * 1000;
}

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The host of an absolute http(s) address ("" when there is none); brackets of an IPv6
// literal removed. A user-info part ("name@") is refused by giving "".
std::string hostOf(std::string_view rest) {
  // The authority is cut off first, so an "@" or ":" later in the path or query plays no part in
  // the checks below.
  const auto end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.find('@') != std::string_view::npos) return {};
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return {};
    return std::string(authority.substr(1, close - 1));
  }
  return std::string(authority.substr(0, authority.find(':')));
}

bool isLoopbackHost(const std::string& host) {
  if (lower(host) == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

}  // namespace

bool IsAllowedDownloadAddress(std::string_view url) {
  const std::string scheme = lower(url.substr(0, url.find("://")));
  if (url.find("://") == std::string_view::npos) return false;
  const std::string host = hostOf(url.substr(url.find("://") + 3));
  // This holds for https as well: an address without a host is refused whatever its scheme.
  if (host.empty()) return false;
  if (scheme == "https") return true;
  return scheme == "http" && isLoopbackHost(host);
}

}  // namespace paymentcontrol
