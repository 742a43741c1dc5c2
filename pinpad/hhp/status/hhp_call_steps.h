#pragma once
// The driver-function steps the TT pads share over their kept windows (hhp_kept_window.h): each
// fills the window's fields, posts one message, runs the window and copies the outputs on modal
// result 1. The caller has made its device checks and applied the window rule; `message` is the
// model's number of the request.
#include <QLabel>
#include <cstdint>
#include <string>

#include "pinpad/core/base/device_types.h"
#include "pinpad/core/card/card_store.h"
#include "pinpad/core/card/card_swipe.h"
#include "pinpad/hhp/common/hhp_pad_data.h"
#include "pinpad/hhp/status/hhp_kept_window.h"
#include "pinpad/hhp/status/hhp_status_form.h"

namespace pinpad::hhp {

// After a swipe: the track data from the three tracks and the card-data parser's fields (the
// window's IgnoreErrorTracks kept for its life once the parser answered 1).
inline void SettleSwipe(THHPStatusForm& w) {
  w.Card.TrackData = TrackDataOf(w.Card.Track1.view(), w.Card.Track2.view(), w.Card.Track3.view());
  ParseCardSwipe(w.Card.TrackData.view(), w.IgnoreErrorTracks,
                 {.ccNum = w.Card.CCNum.Out(),
                  .expMonth = w.Card.ExpMonth.Out(),
                  .expYear = w.Card.ExpYear.Out(),
                  .name = w.Card.Name.Out()});
  w.Card.Settle();
}

template <class Window>
int32_t KeptSignature(Window*& current, int message, const std::string& title,
                      std::string* fileName, bool displayCapturedSignature) {
  KeptWindowCall<Window> w(current);
  w->Prompt = title;
  w->lblStatus->setText(QString::fromStdString(title));
  w->DisplayCapturedSignature = displayCapturedSignature;
  w->FileName.clear();
  w->Post(message);
  // Only a file the capture wrote is reported.
  if (w->RunModal() != 1 || w->FileName.empty()) return kFunctionCanceled;
  *fileName = w->FileName;
  return kSuccess;
}

template <class Window>
int32_t KeptCardSwipe(Window*& current, int message, CardOutputs& card) {
  KeptWindowCall<Window> w(current);
  w->ShowProgressLayout();
  w->lblStatus->setText(QStringLiteral("Waiting for Card Swipe"));
  w->Post(message);
  if (w->RunModal() != 1) return kFunctionCanceled;
  const auto from = w->Card.Fields();
  const auto to = card.Fields();
  for (size_t i = 0; i < to.size(); ++i) *to[i] = *from[i];
  return kSuccess;
}

// The amount and the card number are checked by the caller, before its device checks.
template <class Window>
int32_t KeptDebitPIN(Window*& current, int message, const std::string& title,
                     const std::string& ccNum, const std::string& amount, std::string* pinBlock,
                     std::string* pinKey) {
  KeptWindowCall<Window> w(current);
  w->ShowProgressLayout();
  w->Card.CCNum.assign(ccNum);
  w->Amount = amount;
  w->Prompt = title;
  w->lblStatus->setText(QStringLiteral("Waiting for Debit PIN"));
  w->Post(message);
  const int modal = w->RunModal();
  if (modal == kModalBadReply) return kFunctionFailed;
  if (modal != 1) return kFunctionCanceled;
  pinBlock->assign(w->PINBlock.view());
  pinKey->assign(w->PINKey.view());
  return kSuccess;
}

template <class Window>
int32_t KeptDebitOrCredit(Window*& current, int message, int32_t* cardType) {
  KeptWindowCall<Window> w(current);
  w->ShowCreditDebitLayout();
  w->lblStatus->setText(QStringLiteral("Debit or Credit?"));
  w->Post(message);
  if (w->RunModal() != 1) return kFunctionCanceled;
  *cardType = w->CardType;
  return kSuccess;
}

template <class Window>
int32_t KeptYesNo(Window*& current, int message, const std::string& text, bool* yesNo) {
  KeptWindowCall<Window> w(current);
  w->ShowYesNoLayout();
  w->Question = text;
  w->Post(message);
  const int modal = w->RunModal();
  if (modal == kModalBadReply) return kFunctionFailed;
  if (modal != 1) return kFunctionCanceled;
  *yesNo = w->YesNo == 1;
  return kSuccess;
}

}  // namespace pinpad::hhp
