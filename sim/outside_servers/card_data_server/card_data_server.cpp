// A stand-in for the payment product's card-data object: an in-process COM server of our
// runtime registering the object's class id, serving ICardData, that parses real track 1 and
// track 2 data (card_tracks.h). The access password it accepts is $KEL_SIM_CARD_DATA_PASSWORD,
// or, when that is not set, any 64 printable characters. The script named by
// $KEL_SIM_CARD_DATA_SCRIPT can refuse the password ("CardDataInit 0 result=0"), set a parse
// result ("ParseTrackData 0 result=5") or fail any call ("fail"); every call is logged to
// $KEL_SIM_CARD_DATA_LOG with its arguments, but never a password, a swipe or a parsed value (only
// their lengths). For tests and the demo only.
#include <cstdlib>
#include <string>

#include "pinpad/core/card/icard_data.h"
#include "platform/com/com.h"
#include "sim/outside_servers/card_data_server/card_tracks.h"
#include "sim/outside_servers/com_script/com_script.h"

using namespace platform::com;
using pinpad::ICardData;

namespace {

bool PrintableOf64(const std::string& pw) {
  if (pw.size() != 64) return false;
  for (char c : pw)
    if (c < 0x21 || c > 0x7E) return false;
  return true;
}

class CardDataObject final : public ComObject<CardDataObject, EarlyBoundOnly<ICardData>> {
 public:
  ~CardDataObject() override { Wipe(); }

  HRESULT Unused10() override { return E_NOTIMPL; }
  HRESULT Unused11() override { return E_NOTIMPL; }
  HRESULT Unused12() override { return E_NOTIMPL; }
  HRESULT Unused15() override { return E_NOTIMPL; }
  HRESULT Unused17() override { return E_NOTIMPL; }

  HRESULT CardDataInit(int32_t model, const Text& pw, int16_t* result) override {
    sim::ScriptedAnswer a = script_.next("CardDataInit");
    bool accepted = false;
    if (SUCCEEDED(a.status)) {
      const char* expected = std::getenv("KEL_SIM_CARD_DATA_PASSWORD");
      accepted = expected ? pw == expected : PrintableOf64(pw);
      if (!a.outNumber("result", -1)) accepted = false;
      *result = accepted ? -1 : 0;
      open_ = accepted;
    }
    log_.write("CardDataInit",
               "model=" + std::to_string(model) + "\tpw=" + std::to_string(pw.size()) +
                   " characters\tresult=" + std::to_string(accepted ? -1 : 0),
               a);
    return a.status;
  }

  HRESULT ParseTrackData(const Text& swipe, int16_t ignoreErrorTracks, int32_t* result) override {
    sim::ScriptedAnswer a = script_.next("ParseTrackData");
    Wipe();
    if (SUCCEEDED(a.status)) {
      if (!open_)
        *result = 99;  // never opened with the password
      else
        *result = a.outNumber("result", sim::ParseCardTracks(swipe, ignoreErrorTracks != 0, card_));
      if (*result != 0) Wipe();
      a.response = *result;
    }
    log_.write("ParseTrackData",
               "swipe=" + std::to_string(swipe.size()) +
                   " characters\tignoreErrorTracks=" + std::to_string(ignoreErrorTracks),
               a);
    return a.status;
  }

  HRESULT get_Account(Text* r) override { return Get("get_Account", card_.account, r); }
  HRESULT get_ExpirationMonth(Text* r) override {
    return Get("get_ExpirationMonth", card_.expMonth, r);
  }
  HRESULT get_ExpirationYear(Text* r) override {
    return Get("get_ExpirationYear", card_.expYear, r);
  }
  HRESULT get_Name(Text* r) override { return Get("get_Name", card_.name, r); }
  HRESULT get_TrackData(Text* r) override { return Get("get_TrackData", card_.trackData, r); }
  HRESULT get_Track1(Text* r) override { return Get("get_Track1", card_.track1, r); }
  HRESULT get_Track2(Text* r) override { return Get("get_Track2", card_.track2, r); }

 private:
  HRESULT Get(const char* key, const std::string& value, Text* result) {
    sim::ScriptedAnswer a = script_.next(key);
    if (SUCCEEDED(a.status)) *result = value;
    log_.write(key, "length=" + std::to_string(value.size()), a);
    return a.status;
  }
  void Wipe() {
    for (std::string* s : {&card_.trackData, &card_.track1, &card_.track2, &card_.account,
                           &card_.expMonth, &card_.expYear, &card_.name}) {
      volatile char* p = s->data();
      for (size_t i = 0; i < s->capacity(); ++i) p[i] = 0;
      s->clear();
    }
  }

  bool open_ = false;
  sim::ParsedCard card_;
  sim::CallScript script_{"KEL_SIM_CARD_DATA_SCRIPT"};
  sim::CallLog log_{"KEL_SIM_CARD_DATA_LOG"};
};

ClassFactory<CardDataObject> g_factory;

const ServerDeclaration& server() {
  static const ServerDeclaration declaration{
      .classes = {{.registration = {.clsid = pinpad::CLSID_CardData,
                                    .description = "Card data object (simulated)",
                                    .progId = "CardDataSim.CardData"},
                   .factory = &g_factory}},
  };
  return declaration;
}

}  // namespace

KEL_COM_SERVER_EXPORTS(server())
