#include "paymentcontrol/log/log_masking.h"

#include <algorithm>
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

char MaskedChar(char c) {
  if (c >= '0' && c <= '9') return '9';
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 'Z';
  return c;
}

}  // namespace

bool IsLoggedInClear(LogLineKind kind, std::string_view attributeName) {
  // Every value of every line is looked up: sorted once, searched by halves.
  auto sorted = [](auto& names) {
    std::vector<std::string_view> list(std::begin(names), std::end(names));
    std::sort(list.begin(), list.end());
    return list;
  };
  static const std::vector<std::string_view> reply = sorted(kReplyNames);
  static const std::vector<std::string_view> request = sorted(kRequestNames);
  const auto& list = kind == LogLineKind::Reply ? reply : request;
  return std::binary_search(list.begin(), list.end(), attributeName);
}

std::string MaskUnlistedValues(std::string_view text, LogLineKind kind) {
  std::string out(text);
  enum class State { Name, BeforeValue, Value } state = State::Name;
  size_t nameStart = 0;  // the word before "=": from here up to the "="
  std::string_view name;
  char quote = 0;
  size_t valueStart = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    switch (state) {
      case State::Name:
        if (c == '=') {
          name = std::string_view(text).substr(nameStart, i - nameStart);
          state = State::BeforeValue;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
          nameStart = i + 1;
        }
        break;
      case State::BeforeValue:
        if (c == '"' || c == '\'') {
          quote = c;
          valueStart = i + 1;
          state = State::Value;
        }
        break;
      case State::Value:
        if (c == quote) {
          if (!IsLoggedInClear(kind, name))
            for (size_t j = valueStart; j < i; ++j) out[j] = MaskedChar(out[j]);
          nameStart = i + 1;
          state = State::Name;
        }
        break;
    }
  }
  // A value left open at the end of the text is masked as well.
  if (state == State::Value && !IsLoggedInClear(kind, name))
    for (size_t j = valueStart; j < out.size(); ++j) out[j] = MaskedChar(out[j]);
  return out;
}

std::string MaskSecrets(std::string_view text) {
  std::string out = MaskPasswordValues(text);
  MaskCardData(out);
  return out;
}

std::string MaskExchangeLine(std::string_view text, LogLineKind kind) {
  // The passwords go first, so that no listed name lets one through; the card data last.
  std::string out = MaskUnlistedValues(MaskPasswordValues(text), kind);
  MaskCardData(out);
  return out;
}

}  // namespace paymentcontrol
