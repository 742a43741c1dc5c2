// What the log hides: unlisted attribute values, user names, passwords and card data, and what
// it leaves readable.
#include "paymentcontrol/log/log_masking.h"

#include <gtest/gtest.h>

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {
namespace {

TEST(LogMasking, RequestLinesShowOnlyListedValues) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      // Listed: as it is.
      {"<TransFields AmountTotal=\"12.50\" Cashier=\"Ann\"/>",
       "<TransFields AmountTotal=\"12.50\" Cashier=\"Ann\"/>"},
      // Unlisted: letters to Z, digits to 9, the rest stays.
      {"<TransFields BillingName=\"Ann O'Neil 2\"/>",
       "<TransFields BillingName=\"ZZZ Z'ZZZZ 9\"/>"},
      // User names are credentials: masked although the server's own list shows them.
      {"<Params UserName=\"merchant7\" MultiLocUserName=\"chain\"/>",
       "<Params UserName=\"ZZZZZZZZ9\" MultiLocUserName=\"ZZZZZ\"/>"},
      // Passwords: a fixed mask, so neither length nor characters show.
      {"<Params Password=\"s3cr3t!\" GiftServerPassword=\"g\" MultiLocPassword=\"\"/>",
       "<Params Password=\"********\" GiftServerPassword=\"********\" "
       "MultiLocPassword=\"********\"/>"},
      // A card number in an unlisted attribute: every digit hidden, also the last four.
      {"<TransFields AccountData=\"4111111111111111\"/>",
       "<TransFields AccountData=\"************9999\"/>"},
      // Single-quoted values are values too.
      {"<Params UserName='bob' Port='9010'/>", "<Params UserName='ZZZ' Port='9010'/>"},
      // Only the name right before "=" counts; names compare exactly.
      {"<Document><Params Port=\"1\" port=\"2\"/></Document>",
       "<Document><Params Port=\"1\" port=\"9\"/></Document>"},
      // A value left open at the end.
      {"<Params UserName=\"abc", "<Params UserName=\"ZZZ"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MaskExchangeLine(c.in, LogLineKind::Request), c.out) << c.in;
}

TEST(LogMasking, ReplyLinesHaveTheirOwnList) {
  EXPECT_EQ(
      MaskExchangeLine("<Results ResultMessage=\"APPROVED\" Port=\"9010\" UniqueTransID=\"SIM1\"/>",
                       LogLineKind::Reply),
      "<Results ResultMessage=\"APPROVED\" Port=\"9999\" UniqueTransID=\"ZZZ9\"/>");
  // A card number in a listed attribute is still masked by the card-data rule.
  EXPECT_EQ(
      MaskExchangeLine("<Results ResultMessage=\"card 4111 1111 1111 1234\"/>", LogLineKind::Reply),
      "<Results ResultMessage=\"card **** **** **** 1234\"/>");
  // A server's half-masked account shows no digit of the card but the last four.
  EXPECT_EQ(MaskExchangeLine("<Results MaskedAccount=\"411111XXXXXX1111\"/>", LogLineKind::Reply),
            "<Results MaskedAccount=\"******XXXXXX1111\"/>");
}

// An exchange line is masked in one pass; what comes out is what the password, value and card
// rules give one after the other, on the lines where the order of the rules shows.
TEST(LogMasking, OnePassGivesWhatTheRulesGiveStepByStep) {
  const char* lines[] = {
      "<Params UserName=\"bob\" Password=\"pw1\" Port=\"9010\"/>",
      // Blanks around "=", a name after blanks, a password value open to the end.
      "<Params Password = \"a b\" LwPort =\"1\" x= GiftServerPassword='q\"r'/>",
      "<Params Port=\"1\" MultiLocPassword=\"open to the end",
      // A password name inside another value, in both quotes: the rules run one by one.
      "<TransFields Text=\"Password='abc' 4111\" Cashier=\"Password=\"x\"\"/>",
      "<TransFields Text='see Password=\"abc\" here' AccountData=\"4111 1111 1111 1111\"/>",
      // No password: values and card data only; a listed name whose value holds a card.
      "<Results ResultMessage=\"card 4111-1111-1111-1234\" MaskedAccount=\"411111XXXXXX1111\"/>",
      "<Document><Params Port=\"1\" port=\"2\"/>==\"x\" ='y' Password</Document>",
      "Password=\"",
      "",
  };
  for (LogLineKind kind : {LogLineKind::Request, LogLineKind::Reply}) {
    for (const char* line : lines) {
      std::string stepByStep = MaskUnlistedValues(MaskPasswordValues(line), kind);
      MaskCardData(stepByStep);
      EXPECT_EQ(MaskExchangeLine(line, kind), stepByStep) << line;
    }
  }
}

TEST(LogMasking, EveryLineLosesPasswordsAndCardData) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Exception: 4111111111111111 refused", "Exception: ************1111 refused"},
      {"%B4111111111111111^DOE/JOHN^2512?", "%B************1111^********^2512?"},
      {"short 12345 stays", "short 12345 stays"},
      {"Password=\"x\" in a message", "Password=\"********\" in a message"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskSecrets(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace paymentcontrol
