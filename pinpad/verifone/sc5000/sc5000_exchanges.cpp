// The SC 5000 window's exchanges with the pad: PIN entry, card swipe, response validation, MAC
// data, serial number and the display operations.
#include <QLabel>
#include <QPushButton>
#include <ctime>

#include "pinpad/core/base/trace.h"
#include "pinpad/core/base/utilities.h"
#include "pinpad/core/card/card_swipe.h"
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"
#include "pinpad/verifone/sc5000/sc5000_protocol.h"
#include "pinpad/verifone/sc5000/sc5000_status_form.h"
#include "platform/clock.h"

namespace pinpad::sc5000 {
namespace {

namespace cd = canadian_debit;

constexpr std::string_view kErrorLogFile = "\\HVT\\Keystrel_Errors.log";

}  // namespace

// --- PIN entry -------------------------------------------------------------------------------

int TfrmSC5000Status::PINEntry() {
  // The operator may end the wait for the customer's PIN.
  btnCancel->setEnabled(true);
  std::string amount = Amount;
  if (cd::FormatDebitAmount(amount) != cd::AmountCheck::Valid) return kFailure;
  SecureText command(
      PinEntryCommand(Language, TransactionType, amount, TipFlag(TipSupport), Track2.view()));
  const bool taken = Send(command.view(), true);
  command.clear();
  Show(taken ? "Waiting for PIN Entry..." : "Error communicating with PIN Pad");
  if (!taken && !Cancelled) {
    // The pad never took the request, so no customer can answer it: the call fails now, and the
    // port closes without the idle prompt, which a pad that is not listening would not take
    // either.
    btnCancel->setEnabled(false);
    ComPort.Close();
    return kFailure;
  }
  const int result = WaitForPINReply(false) ? kSuccess : kFailure;
  btnCancel->setEnabled(false);
  ClosePINPad();
  return result;
}

bool TfrmSC5000Status::WaitForPINReply(bool accountAsReceived) {
  const bool arrived = WaitForCustomer();
  SecureText text = arrived ? ComPort.FrameText() : SecureText();
  PinReply reply = ReadPinReply(text.view());
  text.clear();
  ResponseStatus = reply.status;
  if (Cancelled || reply.kind == PinReply::Kind::Cancelled) {
    if (!cancelSent_) SetToIdlePrompt();  // only an EOT once Cancelled is set
    Show("Transaction Canceled");
    return false;
  }
  if (reply.kind != PinReply::Kind::Entered) {
    SetToIdlePrompt();
    Show("Unsuccessful - " + ResponseStatus);
    return false;
  }
  if (accountAsReceived)
    BankAccountType = std::string(1, reply.accountCharacter);
  else
    BankAccountType = reply.accountCharacter == 'A' ? "1" : "2";
  MACValue = std::move(reply.macBlock);
  PINBlock = std::move(reply.pinBlock);
  SerialNo = reply.serialNo;
  TipText = reply.tipText;
  Show("Success");
  return true;
}

// --- Card swipe ------------------------------------------------------------------------------

int TfrmSC5000Status::CardSwipe() {
  btnCancel->setEnabled(true);
  Show("Waiting for card swipe...");
  Send(CardSwipeCommand(), true);  // the reply decides
  if (!WaitForCustomer() || Cancelled) return kFailure;
  SecureText text = ComPort.FrameText();
  std::optional<SecureText> data = ReadSwipeData(text.view());
  text.clear();
  if (!data) return kFailure;
  SwipeData = std::move(*data);
  // The swipe stays a success whatever the parser makes of it.
  ParseCardSwipe(
      SwipeData.view(), IgnoreErrorTracks,
      {CCNum.Out(), ExpMonth.Out(), ExpYear.Out(), Name.Out(), Track1Out.Out(), Track2Out.Out()});
  for (SecureText* field : {&CCNum, &ExpMonth, &ExpYear, &Name, &Track1Out, &Track2Out})
    field->Settle();
  return kSuccess;
}

// --- Exchanges without a customer ------------------------------------------------------------

namespace {

// The "S71" frame of the window's fields; the keys left out when `withKeys` is false.
std::string ValidationFrameText(const TfrmSC5000Status& w, bool withKeys) {
  const std::string mid22 = MerchantField(w.MID);
  cd::ValidationRequest r;
  r.language = w.Language;
  r.macBlock = w.MACBlock.view();
  if (withKeys) {
    r.msgKey = w.MSGKey.view();
    r.pinKey = w.PINKey.view();
    r.macKey = w.MACKey.view();
  }
  r.isoResponseCode = w.ISOResponseCode;
  r.bankResponseCode = w.BankResponseCode;
  r.mid22 = mid22;
  r.tranDate = w.TranDate;
  r.tranTime = w.TranTime;
  r.transactionType = w.TransactionType;
  r.approvalCode = w.ApprovalCode;
  r.posSequenceNo = w.POSSequenceNo;
  return ValidationCommand(r);
}

}  // namespace

int TfrmSC5000Status::ResponseValidation() {
  SecureText command(ValidationFrameText(*this, true));
  Send(command.view(), true);  // the reply decides
  command.clear();
  WaitForReply();
  SecureText text = ComPort.FrameText();
  ResponseStatus = std::string(Status(text.view()));
  if (ResponseStatus != "00") LogFailedValidation(text.view());
  return ResponseStatus == "00" ? kSuccess : kFailure;
}

void TfrmSC5000Status::LogFailedValidation(std::string_view received) {
  const std::time_t now = std::chrono::system_clock::to_time_t(platform::now());
  std::tm local{};
  localtime_r(&now, &local);
  // The frame as sent, but with no key in it.
  std::string sent = ValidationFrameText(*this, false);
  sent.insert(sent.begin(), '\x02');
  sent += '\x03';
  const std::string path = GetDataFolder() + std::string(kErrorLogFile);
  for (const std::string& line : ErrorLogLines(local, sent, received)) AppendLineToFile(path, line);
}

int TfrmSC5000Status::MacData() {
  std::string amount = Amount;
  if (cd::FormatDebitAmount(amount) != cd::AmountCheck::Valid) return kFailure;
  const std::string mid22 = MerchantField(MID);
  SecureText request(
      cd::MacRequest(mid22, TransactionType, amount, AccountType, POSSequenceNo, Track2.view()));
  SecureText command(MacDataCommand(request.view()));
  request.clear();
  Send(command.view(), true);  // the reply decides
  command.clear();
  WaitForReply();
  SecureText text = ComPort.FrameText();
  MACData = ReadMacData(text.view());
  return Status(text.view()) == "00" ? kSuccess : kFailure;
}

int TfrmSC5000Status::SerialNumber() {
  Send(SerialNoCommand(), true);  // the reply decides
  WaitForReply();
  const std::optional<std::string> serial = ReadSerialNo(ComPort.FrameText().view());
  SerialNo = serial.value_or("");
  return serial ? kSuccess : kFailure;
}

int TfrmSC5000Status::DisplayResponse() {
  return Send(DisplayResponseCommand(Language, BankResponseCode, ISOResponseCode), false)
             ? kSuccess
             : kFailure;
}

int TfrmSC5000Status::PrinterDown() {
  Send(PrinterDownCommand(Language), true);  // the reply decides
  WaitForReply();
  const bool ok = Status(ComPort.FrameText().view()) == "00";
  SetToIdlePrompt();
  return ok ? kSuccess : kFailure;
}

int TfrmSC5000Status::TwoPrompts() {
  return Send(PromptsCommand(Language, Text1, Text2), true) ? kSuccess : kFailure;
}

}  // namespace pinpad::sc5000
