#include "paymentcontrol/log/log_masking.h"

#include <array>
#include <iterator>
#include <optional>
#include <vector>

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {
namespace {

// The reply attributes shown as they are.
constexpr std::string_view kReplyNames[] = {"Command",
                                            "LicenseName",
                                            "StoreName",
                                            "MerchantNumber",
                                            "StoreAddress",
                                            "StoreAddress2",
                                            "City",
                                            "StorePhone",
                                            "Footer1",
                                            "Footer2",
                                            "Footer3",
                                            "CustomerFields",
                                            "ScheduledPayments",
                                            "LWVersion",
                                            "AccountCardType",
                                            "AccountEntryMethod",
                                            "AmountBalance",
                                            "AmountProcessed",
                                            "AVSResponseCode",
                                            "AVSResponseText",
                                            "BatchNumber",
                                            "CVVResponseCode",
                                            "CVVResponseText",
                                            "MaskedAccount",
                                            "ResultMessage",
                                            "ResultStatus",
                                            "Signature",
                                            "TransactionType",
                                            "CustomerRef",
                                            "PaymentID",
                                            "AmountTotal",
                                            "ApprovalNumber"};
static_assert(std::size(kReplyNames) == 32);

// The request attributes shown as they are. The user names ("UserName",
// "MultiLocUserName") are credentials and are left off.
constexpr std::string_view kRequestNames[] = {"LocationPhone",
                                              "MachineNameIP",
                                              "Port",
                                              "TimeToWait",
                                              "ScreenNumber",
                                              "DisplayResultScreen",
                                              "Recurring",
                                              "DisplayNoResult",
                                              "DisplayResultScreenOnError",
                                              "PopupOnDebit",
                                              "UseLevel2",
                                              "UseTips",
                                              "UseFees",
                                              "ProcessAfterSwipe",
                                              "Processor",
                                              "LogActive",
                                              "LogDate",
                                              "GiftPrimaryURL",
                                              "GiftSecondaryURL",
                                              "InTestMode",
                                              "ScreenColor",
                                              "ButtonsColor",
                                              "UseGift",
                                              "IsMultiLocation",
                                              "GiftTestPrimaryURL",
                                              "GiftTestSecondaryURL",
                                              "UseACHFormat",
                                              "ACHFormats",
                                              "DefaultACHFormat",
                                              "PromptLast4Digits",
                                              "VlxActive",
                                              "Version",
                                              "Security",
                                              "Hash",
                                              "EncryptedSwipe",
                                              "EMVPort",
                                              "UseUserPath",
                                              "UserPath",
                                              "ShowVirtualKeyboard",
                                              "LwTimeout",
                                              "LwPort",
                                              "AllowPartialApproval",
                                              "IsMoto",
                                              "CardAlert",
                                              "AvsUnchecked",
                                              "UseCreditDebit",
                                              "Active",
                                              "DebitPromptSeconds",
                                              "PinEntrySeconds",
                                              "msBeforeClosePort",
                                              "msAfterClosePort",
                                              "PinPadBeep",
                                              "edtMessage",
                                              "edtPacket",
                                              "boxTestBefore",
                                              "boxAskDebit",
                                              "PinPadActive",
                                              "ConnectivityTest",
                                              "CashBack",
                                              "ShowSignature",
                                              "Signature",
                                              "DebitEnabled",
                                              "Timeout",
                                              "SignatureTimeout",
                                              "RequestSignature",
                                              "SwipedCard",
                                              "SwipedGift",
                                              "SelectedDevice",
                                              "T1Start",
                                              "T1End",
                                              "T2Start",
                                              "T2End",
                                              "PreventOneTimeTransaction",
                                              "PreventAddAccount",
                                              "PreventDeleteAccount",
                                              "PreventChangeExpDate",
                                              "PreventSetDefault",
                                              "PreventChangeName",
                                              "PreventTestAVS",
                                              "PreventUseChecks",
                                              "PreventSchedulePayments",
                                              "ACHFormat",
                                              "ACHType",
                                              "AmountFee",
                                              "AmountTip",
                                              "AmountTotal",
                                              "ApprovalNumber",
                                              "Cashier",
                                              "CheckNumber",
                                              "Level2CustomerCode",
                                              "Level2OrderNumber",
                                              "Level2Tax",
                                              "TransactionReference",
                                              "Text",
                                              "FileName",
                                              "SignatureReduction",
                                              "FromDate",
                                              "ToDate",
                                              "CustomerRef",
                                              "PaymentID",
                                              "Command",
                                              "ProxyVersion"};
static_assert(std::size(kRequestNames) == 102);

// The allowed names by length: a name is compared with the few of its length only.
class NameTable {
 public:
  template <std::size_t N>
  explicit NameTable(const std::string_view (&names)[N]) {
    for (std::string_view name : names) byLength_.at(name.size()).push_back(name);
  }
  bool contains(std::string_view name) const {
    if (name.size() >= byLength_.size()) return false;
    for (std::string_view listed : byLength_[name.size()])
      if (listed == name) return true;
    return false;
  }

 private:
  std::array<std::vector<std::string_view>, 32> byLength_;
};

char MaskedChar(char c) {
  if (c >= '0' && c <= '9') return '9';
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 'Z';
  return c;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// MaskUnlistedValues(MaskPasswordValues(text), kind) in one pass over the text, or with
// `passwords` false MaskUnlistedValues(text, kind) alone. A password
// value is written as the mask, which no list shows and whose "*" no masking changes. Nothing
// (std::nullopt) for a text where a password name stands inside another attribute's value:
// there the password rule changes what the value rule sees, and the steps run one by one.
std::optional<std::string> MaskValues(std::string_view text, LogLineKind kind, bool passwords) {
  std::string out;
  out.reserve(text.size());
  enum class State { Name, BeforeValue, Value } state = State::Name;
  size_t nameStart = 0;  // the word before "=": from here up to the "="
  std::string_view name;
  char quote = 0;
  bool clear = true;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '=' && passwords && PasswordNameBefore(text, i)) {
      size_t q = i + 1;
      while (q < text.size() && (text[q] == ' ' || text[q] == '\t')) ++q;
      if (q < text.size() && (text[q] == '"' || text[q] == '\'')) {
        if (state == State::Value) return std::nullopt;
        out.append(text.substr(i, q + 1 - i));  // "=", blanks, the quote
        out += kPasswordMask;
        const size_t close = text.find(text[q], q + 1);
        if (close == std::string_view::npos) return out;  // open to the end: all of it
        out += text[q];
        i = close + 1;
        nameStart = i;
        state = State::Name;
        continue;
      }
    }
    switch (state) {
      case State::Name:
        if (c == '=') {
          name = text.substr(nameStart, i - nameStart);
          state = State::BeforeValue;
        } else if (IsBlank(c)) {
          nameStart = i + 1;
        }
        out += c;
        break;
      case State::BeforeValue:
        if (c == '"' || c == '\'') {
          quote = c;
          clear = IsLoggedInClear(kind, name);
          state = State::Value;
        }
        out += c;
        break;
      case State::Value:
        if (c == quote) {
          nameStart = i + 1;
          state = State::Name;
          out += c;
        } else {
          out += clear ? c : MaskedChar(c);
        }
        break;
    }
    ++i;
  }
  return out;
}

}  // namespace

bool IsLoggedInClear(LogLineKind kind, std::string_view attributeName) {
  // Every value of every line is looked up.
  static const NameTable reply(kReplyNames);
  static const NameTable request(kRequestNames);
  return (kind == LogLineKind::Reply ? reply : request).contains(attributeName);
}

std::string MaskUnlistedValues(std::string_view text, LogLineKind kind) {
  return *MaskValues(text, kind, false);  // never refused without the password rule
}

std::string MaskSecrets(std::string_view text) {
  std::string out = MaskPasswordValues(text);
  MaskCardData(out);
  return out;
}

std::string MaskExchangeLine(std::string_view text, LogLineKind kind) {
  // The passwords go first, so that no listed name lets one through; the card data last.
  std::optional<std::string> masked = MaskValues(text, kind, NamesPassword(text));
  std::string out =
      masked ? std::move(*masked) : MaskUnlistedValues(MaskPasswordValues(text), kind);
  MaskCardData(out);
  return out;
}

}  // namespace paymentcontrol
