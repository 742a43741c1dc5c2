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

// Card data that the value masking makes or splits (digits turned into "9", quotes between
// runs), at the ends of the line, beside passwords and in UTF-8: the line masked in one pass,
// as each rule gave it on its own.
TEST(LogMasking, CardDataInExchangeLines) {
  const struct {
    const char* in;
    const char* request;
    const char* reply;
  } cases[] = {
      {"<TransFields AccountData=\"4111111111111111\"/>",
       "<TransFields AccountData=\"************9999\"/>",
       "<TransFields AccountData=\"************9999\"/>"},
      {"<TransFields AccountData=\"4111111111111111\"",
       "<TransFields AccountData=\"************9999\"",
       "<TransFields AccountData=\"************9999\""},
      {"<TransFields AccountData=\"4111111111111111", "<TransFields AccountData=\"************9999",
       "<TransFields AccountData=\"************9999"},
      {"4111111111111111<X A=\"1\"/>", "************1111<X A=\"9\"/>",
       "************1111<X A=\"9\"/>"},
      {"<X Port=\"1234\" LwPort=\"5678\"/>", "<X Port=\"1234\" LwPort=\"5678\"/>",
       "<X Port=\"9999\" LwPort=\"9999\"/>"},
      {"<X Port=\"123\" Zip=\"456 789\"/>", "<X Port=\"123\" Zip=\"*** *99\"/>",
       "<X Port=\"999\" Zip=\"*** *99\"/>"},
      {"<X Zip='12 34' Phone=\"56-78 90\"/>", "<X Zip='99 99' Phone=\"**-** 99\"/>",
       "<X Zip='99 99' Phone=\"**-** 99\"/>"},
      {"<X Cashier=\"12 34 56\" Text=\"X 1234 5678\"/>",
       "<X Cashier=\"** ** 56\" Text=\"X **** 5678\"/>",
       "<X Cashier=\"** ** 99\" Text=\"Z **** 9999\"/>"},
      {"<X Text=\"call 555-123-4567 now\" Cashier=\"411111XXXXXX1111\"/>",
       "<X Text=\"call ***-***-4567 now\" Cashier=\"******XXXXXX1111\"/>",
       "<X Text=\"ZZZZ ***-***-9999 ZZZ\" Cashier=\"****99ZZZZZZ9999\"/>"},
      {"<X Cashier=\"Fax XX 123456\" AmountTotal=\"123456.78\"/>",
       "<X Cashier=\"Fax XX **3456\" AmountTotal=\"****56.78\"/>",
       "<X Cashier=\"ZZZ ZZ ****99\" AmountTotal=\"****56.78\"/>"},
      {"<X Track1=\"%B4111111111111111^DOE/JOHN^2512?\"/>",
       "<X Track1=\"%Z************9999^********^9999?\"/>",
       "<X Track1=\"%Z************9999^********^9999?\"/>"},
      {"<X Text=\"a^b\" Cashier=\"c^d\"/>", "<X Text=\"a^** **********^d\"/>",
       "<X Text=\"Z^** **********^Z\"/>"},
      {"<X Password=\"123456789012\" Cashier=\"4111111111111111\"/>",
       "<X Password=\"********\" Cashier=\"************1111\"/>",
       "<X Password=\"********\" Cashier=\"************9999\"/>"},
      {"<X Password=\"1234", "<X Password=\"********", "<X Password=\"********"},
      {"<X Password='4111111111111111' Text=\"^x^\"/>", "<X Password='********' Text=\"^*^\"/>",
       "<X Password='********' Text=\"^*^\"/>"},
      {"<X Text=\"Password='4111 1111 1111 1111'\" Cashier=\"^\u00e9^\"/>",
       "<X Text=\"Password='********'\" Cashier=\"^*^\"/>",
       "<X Text=\"ZZZZZZZZ='********'\" Cashier=\"^*^\"/>"},
      {"<X A=\"1\"B=\"2\"C=\"3\"D=\"4\"E=\"5\"F=\"6\"/>",
       "<X A=\"9\"B=\"9\"C=\"9\"D=\"9\"E=\"9\"F=\"9\"/>",
       "<X A=\"9\"B=\"9\"C=\"9\"D=\"9\"E=\"9\"F=\"9\"/>"},
      {"<X A=1234 B=5678/>", "<X A=1234 B=5678/>", "<X A=1234 B=5678/>"},
      {"<X Text=\"\u00e9\u00e9 4111 1111 1111 1111 \u00e9\"/>",
       "<X Text=\"\u00e9\u00e9 **** **** **** 1111 \u00e9\"/>",
       "<X Text=\"\u00e9\u00e9 **** **** **** 9999 \u00e9\"/>"},
      {"<Document Store=\"7\" ProxyVersion=\"ocx 1.2.3.4\"><Params LwPort=\"40000\" "
       "Processor=\"Sim\"/><TransFields AmountTotal=\"12.5\" Cashier=\"Till 2\" "
       "AccountNumber=\"5555 4444 3333 2222\" ExpDate=\"1225\" CVV=\"123\"/></Document>",
       "<Document Store=\"9\" ProxyVersion=\"ocx 1.2.3.4\"><Params LwPort=\"40000\" "
       "Processor=\"Sim\"/><TransFields AmountTotal=\"12.5\" Cashier=\"Till 2\" "
       "AccountNumber=\"**** **** **** 9999\" ExpDate=\"9999\" CVV=\"999\"/></Document>",
       "<Document Store=\"9\" ProxyVersion=\"ZZZ 9.9.9.9\"><Params LwPort=\"99999\" "
       "Processor=\"ZZZ\"/><TransFields AmountTotal=\"12.5\" Cashier=\"ZZZZ 9\" "
       "AccountNumber=\"**** **** **** 9999\" ExpDate=\"9999\" CVV=\"999\"/></Document>"},
      {"<Results ResultStatus=\"True\" ResultMessage=\"APPROVED 123456\" "
       "MaskedAccount=\"XXXXXXXXXXXX1111\" AccountData=\"411111\" AuthCode=\"A1B2C3\" "
       "ApprovalNumber=\"123456789012\"/>",
       "<Results ResultStatus=\"ZZZZ\" ResultMessage=\"ZZZZZZZZ ****99\" "
       "MaskedAccount=\"ZZZZZZZZZZZZ9999\" AccountData=\"****99\" AuthCode=\"Z9Z9Z9\" "
       "ApprovalNumber=\"********9012\"/>",
       "<Results ResultStatus=\"True\" ResultMessage=\"APPROVED ****56\" "
       "MaskedAccount=\"XXXXXXXXXXXX1111\" AccountData=\"****99\" AuthCode=\"Z9Z9Z9\" "
       "ApprovalNumber=\"********9012\"/>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MaskExchangeLine(c.in, LogLineKind::Request), c.request) << c.in;
    EXPECT_EQ(MaskExchangeLine(c.in, LogLineKind::Reply), c.reply) << c.in;
    // Appended to a line's start, which stays as it is and joins no run.
    std::string line = "12:34:56.789\t1540\t1\tRequest: ";
    const std::string start = line;
    AppendExchangeLine(line, c.in, LogLineKind::Request);
    EXPECT_EQ(line, start + c.request) << c.in;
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
