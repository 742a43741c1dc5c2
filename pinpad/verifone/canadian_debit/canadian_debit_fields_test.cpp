/*
 * Compares the built fields with complete literal texts, so a change of order, width or padding in
 * any of them shows up. The validation cases start from one fixed transaction of the shared test
 * support and vary its type, or lengthen single fields; the MAC, track and code cases pass their
 * values directly. No pad or port is involved, since the functions under test are pure.
 */
#include "pinpad/verifone/canadian_debit/canadian_debit_fields.h"

#include <gtest/gtest.h>

#include "pinpad/verifone/canadian_debit/canadian_debit_test_support.h"

namespace {

using namespace pinpad::canadian_debit;

constexpr std::string_view kMid22 = "TID12345              ";  // 8 + 14 blanks

ValidationRequest Fixed(int32_t type) { return canadian_debit_test::FixedValidation(kMid22, type); }

TEST(CanadianDebitFields, ValidationDataOfEachTransactionType) {
  // The order is that of the validation data, MAC, message, PIN, and not that of the command's own
  // fields.
  const std::string keys = "MACKEY0123456789MSGKEY0123456789PINKEY0123456789";
  struct Case {
    int32_t type;
    std::string data;
  } cases[] = {
      {0, "9.00TID12345              240131134500MO00000001AP1234  " + keys + "0010010070"},
      {1, "9.00TID12345              240131134500MO04000001AP1234  " + keys + "0010010070"},
      // A balance inquiry: "LO", no approval code, nothing after the keys.
      {2, "9.00TID12345              240131134500LO96000001" + keys},
      // Any other type has no transaction code.
      {5, "9.00TID12345              240131134500MO000001AP1234  " + keys + "0010010070"},
  };
  for (const Case& c : cases) EXPECT_EQ(ValidationData(Fixed(c.type)), c.data) << c.type;
}

TEST(CanadianDebitFields, LongFieldsAreNeverCut) {
  // Both values exceed their minimum width, 10 characters against 8 and 5 against 3, to show that
  // padding never truncates.
  ValidationRequest f = Fixed(0);
  f.approvalCode = "APPROVAL99";
  f.posSequenceNo = "12345";
  const std::string data = ValidationData(f);
  // The approval code is framed by the bank response code "001" and the MAC key, which proves that
  // no blank was added either.
  EXPECT_NE(data.find("001APPROVAL99MACKEY"), std::string::npos);
  // Twelve characters are "001001", the five of "12345" and the closing "0".
  EXPECT_EQ(data.substr(data.size() - 12), "001001123450");
  EXPECT_EQ(Mid22("A-MERCHANT-ID-LONGER-THAN-22"), "A-MERCHANT-ID-LONGER-THAN-22");
  EXPECT_EQ(Mid22(""), std::string(22, ' '));
  EXPECT_EQ(PosSequence3("0"), "000");
}

TEST(CanadianDebitFields, MacRequest) {
  struct Case {
    int32_t type;
    std::string_view amount;
    std::string request;
  } cases[] = {
      {0, "12.50",
       "9.00TID12345              000000000000MO00000000"
       "1250"
       "1"
       "0010010420"
       ";4506445006931933=12101010000000000000?"},
      {1, "12.50",
       "9.00TID12345              000000000000MO04000000"
       "1250"
       "1"
       "0010010420"
       ";4506445006931933=12101010000000000000?"},
      {2, "0.50",  // the digits of "0.50", leading zero kept
       "9.00TID12345              000000000000MO04000000"
       "050"
       "1"
       "0010010420"
       ";4506445006931933=12101010000000000000?"},
  };
  // The track goes in bare, so the ";" and "?" expected around it come from MacRequest. In
  // "0010010420" the sequence number "42" has become "042", between "001001" and "0".
  for (const Case& c : cases)
    EXPECT_EQ(
        MacRequest(kMid22, c.type, c.amount, "1", "42", "4506445006931933=12101010000000000000"),
        c.request)
        << c.type;
}

TEST(CanadianDebitFields, TrackTwoGetsItsSentinelsOnce) {
  struct Case {
    std::string_view track, wrapped;
  } cases[] = {
      {"4506445006931933=1210", ";4506445006931933=1210?"},
      {";4506445006931933=1210?", ";4506445006931933=1210?"},
      {";4506445006931933=1210", ";4506445006931933=1210?"},
      {"4506445006931933=1210?", ";4506445006931933=1210?"},
      // The first "?" is not the last character: another one goes at the end.
      {";45064?45006931933?", ";45064?45006931933??"},
      {"", ";?"},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapTrack2(c.track), c.wrapped) << c.track;
}

TEST(CanadianDebitFields, LanguageAndTransactionCodes) {
  EXPECT_EQ(LanguageDigit(1), '0');
  EXPECT_EQ(LanguageDigit(2), '1');
  EXPECT_EQ(ValidationTransactionCode(0), "00");
  EXPECT_EQ(ValidationTransactionCode(1), "04");
  EXPECT_EQ(ValidationTransactionCode(2), "96");
  // An unknown type gives no code at all, so the validation data become two characters shorter.
  EXPECT_EQ(ValidationTransactionCode(-1), "");
  EXPECT_EQ(MacTransactionCode(0), "00");
  // The same type 2 that gives "96" above gives "04" here.
  EXPECT_EQ(MacTransactionCode(2), "04");
  EXPECT_EQ(AmountDigits("1234.05"), "123405");
}

}  // namespace
