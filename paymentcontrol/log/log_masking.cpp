#include "paymentcontrol/log/log_masking.h"

#include <array>
#include <iterator>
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
    // The first character tells most names of one length apart without a call to compare.
    for (std::string_view listed : byLength_[name.size()])
      if (listed[0] == name[0] && listed == name) return true;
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

// Appends MaskUnlistedValues(MaskPasswordValues(text), kind) to `out` in one pass over the
// text, or with `passwords` false MaskUnlistedValues(text, kind) alone; with `cards` the card
// data of what is appended is masked in the same pass (MaskCardData). The text is copied whole
// and then walked from one mark to the next ("=", a quote): names and listed values stay as
// they were copied, an unlisted value is masked in place. A password value is replaced by the
// mask, which no list shows and whose "*" no masking changes. False, with `out` as it was, for
// a text where a password name stands inside another attribute's value: there the password
// rule changes what the value rule sees, and the steps run one by one.
bool AppendMaskedValues(std::string& out, std::string_view text, LogLineKind kind, bool passwords,
                        bool cards) {
  const size_t start = out.size();
  out.append(text);
  CardDataMasker masker(out, start);
  enum class State { Name, BeforeValue } state = State::Name;
  size_t nameStart = 0;  // the word before "=": from here up to the "="
  std::string_view name;
  size_t shift = start;  // text[i] stands at out[i + shift] (a password mask moves what follows)
  const size_t n = text.size();
  size_t i = 0;
  // At an "=": a password's value (a quote after blanks) becomes the mask and the walk goes on
  // after its closing quote. False when the "=" is no password's.
  auto passwordValue = [&]() {
    if (!passwords || !PasswordNameBefore(text, i)) return false;
    size_t q = i + 1;
    while (q < n && (text[q] == ' ' || text[q] == '\t')) ++q;
    if (q >= n || (text[q] != '"' && text[q] != '\'')) return false;
    const size_t close = text.find(text[q], q + 1);
    const size_t valueEnd = close == std::string_view::npos ? n : close;
    out.replace(q + 1 + shift, valueEnd - (q + 1), kPasswordMask);
    shift = shift + kPasswordMask.size() - (valueEnd - (q + 1));
    i = valueEnd == n ? n : valueEnd + 1;  // open to the end: all of it
    if (cards) masker.lookUpTo(i + shift);
    nameStart = i;
    state = State::Name;
    return true;
  };
  while (i < n) {
    switch (state) {
      case State::Name: {
        const size_t equals = text.find('=', i);
        const size_t end = equals == std::string_view::npos ? n : equals;
        for (size_t k = end; k > i; --k)
          if (IsBlank(text[k - 1])) {
            nameStart = k;
            break;
          }
        i = end;
        if (i == n || passwordValue()) break;
        name = text.substr(nameStart, i - nameStart);
        state = State::BeforeValue;
        ++i;
        break;
      }
      case State::BeforeValue: {
        while (i < n && text[i] != '"' && text[i] != '\'' && !(passwords && text[i] == '=')) ++i;
        if (i == n || (text[i] == '=' && passwordValue())) break;
        if (text[i] == '=') {
          ++i;
          break;
        }
        const char quote = text[i];
        ++i;
        const bool clear = IsLoggedInClear(kind, name);
        // The value up to its closing quote (or to the end), masked in place unless listed;
        // an "=" inside it is looked at for a password name.
        for (;;) {
          size_t end = i;
          while (end < n && text[end] != quote && !(passwords && text[end] == '=')) ++end;
          if (!clear)
            for (size_t k = i; k < end; ++k) out[k + shift] = MaskedChar(text[k]);
          i = end;
          if (i == n || text[i] == quote) break;
          // An "=" in the value: a password's name before it refuses the one-pass walk.
          size_t q = i + 1;
          while (q < n && (text[q] == ' ' || text[q] == '\t')) ++q;
          if (PasswordNameBefore(text, i) && q < n && (text[q] == '"' || text[q] == '\'')) {
            out.resize(start);
            return false;
          }
          ++i;
        }
        if (i == n) break;
        ++i;  // the closing quote
        nameStart = i;
        state = State::Name;
        if (cards) masker.lookUpTo(i + shift);  // the value is what it stays
        break;
      }
    }
  }
  if (cards) masker.finish(n + shift);
  return true;
}

}  // namespace

bool IsLoggedInClear(LogLineKind kind, std::string_view attributeName) {
  // Every value of every line is looked up.
  static const NameTable reply(kReplyNames);
  static const NameTable request(kRequestNames);
  return (kind == LogLineKind::Reply ? reply : request).contains(attributeName);
}

std::string MaskUnlistedValues(std::string_view text, LogLineKind kind) {
  std::string out;
  AppendMaskedValues(out, text, kind, false, false);  // never refused without the password rule
  return out;
}

std::string MaskSecrets(std::string_view text) {
  std::string out = MaskPasswordValues(text);
  MaskCardData(out);
  return out;
}

void AppendExchangeLine(std::string& out, std::string_view text, LogLineKind kind) {
  // The passwords go first, so that no listed name lets one through; the card data last.
  if (AppendMaskedValues(out, text, kind, NamesPassword(text), true)) return;
  std::string stepByStep = MaskUnlistedValues(MaskPasswordValues(text), kind);
  MaskCardData(stepByStep);
  out += stepByStep;
}

std::string MaskExchangeLine(std::string_view text, LogLineKind kind) {
  std::string out;
  AppendExchangeLine(out, text, kind);
  return out;
}

}  // namespace paymentcontrol
