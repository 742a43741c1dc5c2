// The shared routines of the payment control: transaction types, XML routines,
// numbers, filters, the masking table and the text routines.
#include "paymentcontrol/common/common.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <sstream>

#include "platform/registry.h"
#include "testing/temp_prefix.h"

namespace paymentcontrol {
namespace {

// The lookup is exact and case-sensitive, so "creditauth" falls through to 24 while "CreditAuth"
// gives 3. Internal and display names share one lookup: "Void" and "Generic Void" both lead to 9.
// The empty text, "Invalid" and the report names end at 24 as well, so a caller can't tell them
// apart by the ordinal.
TEST(TransTypes, NamesAndDisplayNamesGiveOrdinalsAndAnythingElseIsInvalid) {
  struct Case {
    const char* name;
    int ordinal;
  } cases[] = {
      {"Credit Authorization", 3}, {"CreditAuth", 3},  {"creditauth", 24},
      {"GetReport", 24},           {"Get Report", 24}, {"Void", 9},
      {"Generic Void", 9},         {"Void Gift", 19},  {"GiftBalance", 20},
      {"QuickReturn", 23},         {"", 24},           {"Invalid", 24},
  };
  for (const Case& c : cases) EXPECT_EQ(TransTypeFromName(c.name), c.ordinal) << c.name;
}

// The list mixes internal and display names, because either spelling of a gift type has to count.
// "Void" (ordinal 9) is outside the range although "Void Gift" (19) is inside, and "giftbalance"
// fails on letter case alone.
TEST(TransTypes, GiftTypesAreOrdinalsFourteenToTwenty) {
  for (const char* gift : {"GiftAddValue", "Gift Redeem", "GiftRedeemMax", "GiftVoidAddValue",
                           "Gift Void Redeem", "Void Gift", "GiftBalance"})
    EXPECT_TRUE(IsGiftTransType(gift)) << gift;
  for (const char* other : {"", "CreditSale", "Void", "ACHSale", "giftbalance", "GetReport"})
    EXPECT_FALSE(IsGiftTransType(other)) << other;
}

// What reaches a log or a screen gives no card away: a card number shows only its last four
// digits however it is grouped; account numbers of any length show at most their last four;
// passwords are masked whole in either quote.
TEST(Masking, CardDataTable) {
  // A run shows its last four places, or its length less four when it is under eight: "1234567"
  // shows three, "123456" two. Digits masked already take up places too, so "12345 X" is a run of
  // six whose last two places are "5" and "X", giving "****5 X". A full stop ends a run: in "9.99
  // 99.99 9999.99" only "99 9999" reaches six digits.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"4111111111111111", "************1111"},
      {"4111 1111 1111 1111", "**** **** **** 1111"},
      {"4111-1111-1111-1111", "****-****-****-1111"},
      {"41-11-11-11", "**-**-11-11"},
      {"12345", "12345"},    // fewer than six digits: not card data
      {"123456", "****56"},  // a short number keeps four places hidden
      {"1234567", "****567"},
      {"411111XXXXXX1111", "******XXXXXX1111"},  // half masked by the server
      {"4111 11XX XXXX 1111", "**** **XX XXXX 1111"},
      {"****1111", "****1111"},
      {"FAX-123456 XL", "FAX-****56 XL"},  // an X of a word is no masked digit
      {"AB1234XYZ", "AB1234XYZ"},
      {"Amount 12.50 on 4111111111111111.", "Amount 12.50 on ************1111."},
      {"%B4111111111111111^DOE/JOHN Q^25121", "%B************1111^******** *^25121"},
      {"no digits", "no digits"},
      {"", ""},
      // Runs at the text's ends, separators that do or do not join digits, "X" and "*" beside
      // letters, track-1 names in UTF-8 and bytes that are none.
      {"4111111111111111", "************1111"},
      {"x4111111111111111", "x************1111"},
      {"4111111111111111x", "************1111x"},
      {"411111", "****11"},
      {"41111", "41111"},
      {"1234-5678 9012  3456--7890", "****-**** ****  ****--7890"},
      {"1234 - 5678", "**** - 5678"},
      {"12 34 56", "** ** 56"},
      {"12 34 5-", "12 34 5-"},
      {"123456 ", "****56 "},
      {" 123456", " ****56"},
      {"-123456-", "-****56-"},
      {"123456-7", "****56-7"},
      {"12345 X", "****5 X"},
      {"12345 XA", "12345 XA"},
      {"AX123456", "AX****56"},
      {"XX123456XX", "XX****56XX"},
      {"*123456*", "****456*"},
      {"**12**34**", "******34**"},
      {"X1X2X3X4X5X6", "X*X*X*X*X5X6"},
      {"aX1234567", "aX****567"},
      {"1234567X", "****567X"},
      {"1234567Xb", "****567Xb"},
      {"Xb1234567", "Xb****567"},
      {"12345\t67890", "12345\t67890"},
      {"1234567890123456789012345", "*********************2345"},
      {"^a^b^c", "^*^b^c"},
      {"^", "^"},
      {"^^", "^^"},
      {"a^ b c^d 4111111111111111", "a^ * *^d ************1111"},
      {"^4111111111111111^", "^****************^"},
      {"1^234567^8", "1^******^8"},
      {"\u00e9 4111111111111111 ^\u00e9 x^", "\u00e9 ************1111 ^* *^"},
      {"\u00e9^\u00e9\u00e9 \xff"
       "^ 123456",
       "\u00e9^** *^ ****56"},
      {"\xff"
       " 41111111111",
       "\xff"
       " *******1111"},
      {"FAX 123456", "FAX ****56"},
      {"XX XX XX", "XX XX XX"},
      {"** ** ** 1", "** ** ** 1"},
      {"1 2 3 4 5 6", "* * * * 5 6"},
      {"1-2-3-4-5", "1-2-3-4-5"},
      {"9.99 99.99 9999.99", "9.99 99.** **99.99"},
  };
  for (const Case& c : cases) {
    // The masker rewrites its argument in place, so each case works on its own copy and `c.in`
    // stays available for the failure message.
    std::string text = c.in;
    MaskCardData(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

// Only a run long enough to be a card number is masked; the numbers a log needs in clear stay.
TEST(Masking, CardNumbersAloneAreMaskedInTextsThatCarryOtherNumbers) {
  // The threshold here is 13 places, against six for MaskCardData. The phone number has 11 digits
  // across its hyphens, and the date joins only ten ("2026-12-18 11") before the colon ends the
  // run, so both stay. An "=" ends a run as well, which is why the digits after it remain
  // readable.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"APPROVED 004711", "APPROVED 004711"},
      {"Batch 000123456 Amount 1234567.89", "Batch 000123456 Amount 1234567.89"},
      {"123456789012", "123456789012"},  // twelve digits: no card number
      {"1234567890123", "*********0123"},
      {"4111111111111111", "************1111"},
      {"card 4111 1111 1111 1111 expired", "card **** **** **** 1111 expired"},
      {"4111-1111-1111-1111", "****-****-****-1111"},
      {"411111XXXXXX1111", "******XXXXXX1111"},
      {"6011000990139424123", "***************4123"},
      {"41111111111111113012101", "*******************2101"},  // a longer run may hide one
      {"4111111111111111=3012", "************1111=3012"},
      {"2026-12-18 11:31:54", "2026-12-18 11:31:54"},
      {"Call 1-800-555-0199", "Call 1-800-555-0199"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    MaskCardNumbers(text);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(Masking, AccountNumbersShowAtMostTheirLastFour) {
  // The number of characters shown is the length less four, capped at four: "12345" shows one,
  // "123456" two, "1234" none. Text that already has the "***" form is an exception: by length
  // "***56" would show one character, yet it comes back unchanged, so masking twice does no
  // further harm.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"1234567890123456", "***3456"},
      {"12345678901", "***8901"},
      {"XXXXXXXXXXXX3456", "***3456"},
      {"411111XXXXXX1111", "***1111"},
      {"12345678", "***5678"},
      {"123456", "***56"},
      {"12345", "***5"},
      {"***1111", "***1111"},  // masked already: its four stay
      {"***56", "***56"},
      {"1234", "***"},
      {"12", "***"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // Both modes are held to the same expected text, so a change that makes `shortMode` matter
    // fails here.
    EXPECT_EQ(MaskAccountNumber(c.in, false), c.out) << c.in;
    EXPECT_EQ(MaskAccountNumber(c.in, true), c.out) << c.in;
  }
}

TEST(Masking, AReplysAccountKeepsOnlyWhatItMayShow) {
  // The deciding question is whether a digit stands in a place that has to be hidden.
  // "XXXXXXXXXXXX3456" has none there and keeps its full length instead of shrinking to "***3456";
  // "411111XXXXXX1111" has six and is reduced. "Visa" holds no digit at all, so a card name in
  // this field passes through.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"XXXXXXXXXXXX3456", "XXXXXXXXXXXX3456"},  // masked already: kept
      {"************3456", "************3456"},
      {"411111XXXXXX1111", "***1111"},  // six digits of the card shown: masked
      {"1234567890123456", "***3456"},
      {"123456", "***56"},
      {"Visa", "Visa"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskReplyAccount(c.in), c.out) << c.in;
}

// The limit is 11 digits, so ten in a row are not enough. Unlike the maskers, this check doesn't
// count "X": a masked account with four digits left is no long run.
TEST(Masking, LongDigitRunsAreFoundWhateverTheGrouping) {
  EXPECT_TRUE(HasLongDigitRun("12345678901"));
  EXPECT_TRUE(HasLongDigitRun("4111-1111-1111-1111"));
  EXPECT_TRUE(HasLongDigitRun("card 4111 1111 1111 1111 ok"));
  EXPECT_FALSE(HasLongDigitRun("1234567890"));
  EXPECT_FALSE(HasLongDigitRun("12/25 1234"));
  EXPECT_FALSE(HasLongDigitRun("XXXXXXXXXXXX3456"));
}

TEST(Masking, PasswordsAreMaskedWholeInEitherQuote) {
  // A value ends only at the kind of quote that opened it, so the double quote inside 'a b"c' is
  // masked with the rest. The mask is eight asterisks even for an empty value. A value cut off
  // before its closing quote is masked to the end of the text, and no quote is added. "Pass" stays
  // readable because the name must contain the whole word "password".
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {R"(<Params UserName="bob" Password="s3cr3t!&quot;x"/>)",
       R"(<Params UserName="bob" Password="********"/>)"},
      {R"(<Params Password='a b"c'/>)", R"(<Params Password='********'/>)"},
      {R"(<P MultiLocPassword="1" GiftServerPassword = 'longer password here'/>)",
       R"(<P MultiLocPassword="********" GiftServerPassword = '********'/>)"},
      {R"(<P userpassword="x" Passwordless="y" Pass="z"/>)",
       R"(<P userpassword="********" Passwordless="********" Pass="z"/>)"},
      {R"(<P Password=")", R"(<P Password="********)"},
      {R"(<P Password="" Cashier="Ann"/>)", R"(<P Password="********" Cashier="Ann"/>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskPasswordValues(c.in), c.out) << c.in;
}

TEST(Masking, LastFourAndRanges) {
  EXPECT_EQ(MaskToLastFour("ABC123456"), "***3456");
  // MaskToLastFour hides no minimum number of places: a text of up to four characters appears
  // whole after the asterisks, whereas MaskAccountNumber gives "***" for "12".
  EXPECT_EQ(MaskToLastFour("12"), "***12");
  std::string text = "ab cd";
  // Positions 1 to 4 cover "ab c": the blank at 3 is kept, and "d" at 5 lies beyond the range.
  MaskRange(text, text, 1, 4);
  EXPECT_EQ(text, "** *d");
  text = "abc";
  MaskRange(text, text, 3, 2);
  EXPECT_EQ(text, "abc");
}

TEST(Filters, FilterAndCapTable) {
  // Filtering comes before the cut, so the cap counts kept characters: "12-34" with cap 3 gives
  // "123", not "12". The cap counts characters rather than bytes: three two-byte letters cut to 2
  // leave four bytes. Without keepAll such a letter is dropped with both its bytes.
  struct Case {
    const char* in;
    size_t cap;
    bool digits, keepAll;
    const char* out;
  } cases[] = {
      {"12-34", 3, true, false, "123"},
      {"a#b", 10, false, false, "ab"},
      {"Till #2, Caf\xC3\xA9", 30, false, false, "Till 2 Caf"},
      {"x@y.z/|_:-", 50, false, false, "x@y.z/|_:-"},
      {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, false, true, "\xC3\xA9\xC3\xA9"},
      {"12a345678", 5, true, false, "12345"},
      {"short", 10, false, false, "short"},
  };
  for (const Case& c : cases) {
    std::string text = c.in;
    FilterAndCap(text, c.cap, c.digits, c.keepAll);
    EXPECT_EQ(text, c.out) << c.in;
  }
}

TEST(Numbers, AmountsAreReadAndWrittenWithAFullStopWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The copy is needed because a later setlocale call may overwrite the storage that the returned
  // pointer refers to.
  std::string saved = old ? old : "C";
  // A comma locale when the machine has one; the routines must not care either
  // way.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(ParseAmount("1.5"), 1.5);
  // A comma is no separator even under a comma locale, and the number isn't cut short at it
  // either: the whole text is refused and gives 0, not 1.
  EXPECT_EQ(ParseAmount("1,5"), 0);
  EXPECT_EQ(ParseAmount("12.50"), 12.5);
  EXPECT_EQ(ParseAmount(" -3 "), -3);
  EXPECT_EQ(ParseAmount("abc"), 0);
  // C's own strtod would accept "inf"; here it has to be refused, so that no infinite amount gets
  // into a calculation.
  EXPECT_EQ(ParseAmount("inf"), 0);
  EXPECT_EQ(ParseAmount("1e3"), 1000);
  EXPECT_EQ(ParseAmount(""), 0);
  EXPECT_EQ(AmountText(1.5), "1.5");
  EXPECT_EQ(AmountText(12.5), "12.5");
  EXPECT_EQ(AmountText(10), "10");
  EXPECT_EQ(AmountText(0), "0");
  EXPECT_EQ(AmountText(-5), "-5");
  // The sum is stored as slightly more than 0.3 (0.30000000000000004); rounding to 15 significant
  // digits removes that error from the text.
  EXPECT_EQ(AmountText(0.1 + 0.2), "0.3");
  EXPECT_EQ(AmountText(1234567.89), "1234567.89");
  // The locale belongs to the whole process, so it must be put back before other tests run.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Numbers, AmountsInTheGeneralFormWithFifteenDigits) {
  // Large, tiny and long amounts switch to the exponent form as a %.15G format does.
  const struct {
    // The exponent form starts below 1E-4 and from 1E+15 on, judged after rounding.
    // 999999999999999.9 has 15 digits before its point, rounds up to 16 and so becomes "1E+15";
    // 0.0001 is still written plainly, while 0.00001234 is not. A sixteenth digit is rounded away,
    // as in 1.23456789012346E+15.
    double value;
    const char* text;
  } cases[] = {
      {1e15, "1E+15"},
      {123456789012345.0, "123456789012345"},
      {1234567890123456.0, "1.23456789012346E+15"},
      {999999999999999.9, "1E+15"},
      {0.0001, "0.0001"},
      {0.00001234, "1.234E-05"},
      {-0.5, "-0.5"},
      {1e-300, "1E-300"},
      {2.0 / 3, "0.666666666666667"},
      {100, "100"},
  };
  for (const auto& c : cases) EXPECT_EQ(AmountText(c.value), c.text) << c.value;
}

TEST(Numbers, IntegersAndTruthValues) {
  EXPECT_EQ(TextToIntDef("12", 7), 12);
  EXPECT_EQ(TextToIntDef("12.0", 7), 7);
  EXPECT_EQ(TextToIntDef("abc", 7), 7);
  // A number outside the 32-bit range gives the default; it is neither clamped nor wrapped.
  EXPECT_EQ(TextToIntDef("99999999999", 7), 7);
  // Removing the hyphen joins the two groups into 1234. A leading minus would be removed in the
  // same way, so this route never yields a negative number from the text.
  EXPECT_EQ(DigitsToInt("12-34", 0), 1234);
  // The empty text counts as all digits, so a caller that needs at least one digit must test for
  // emptiness separately.
  EXPECT_TRUE(IsAllDigits(""));
  EXPECT_FALSE(IsAllDigits("1a"));
  for (const char* t : {"True", "TRUE", "t", "T"}) EXPECT_TRUE(TextToBool(t)) << t;
  // Only the whole word or its single letter counts: "Tr" is no accepted abbreviation, and "1" and
  // "yes" are false too.
  for (const char* f : {"", "1", "yes", "False", "Tr"}) EXPECT_FALSE(TextToBool(f)) << f;
  EXPECT_EQ(BoolText(true), "True");
  EXPECT_EQ(BoolText(false), "False");
}

TEST(Xml, FindNodeByNameWalksDepthFirstFromTheNodeItself) {
  pugi::xml_document doc;
  LoadXml(doc, "<Results><A><Receipt n='1'/></A><Receipt n='2'/></Results>");
  // The nested Receipt wins over the one nearer the root, because the walk finishes the subtree of
  // A before it moves on to A's sibling.
  EXPECT_EQ(GetAttributeDef(FindNodeByName(doc.document_element(), "Receipt"), "n", ""), "1");
  EXPECT_EQ(FindNodeByName(doc.document_element(), "Results"), doc.document_element());
  EXPECT_FALSE(FindNodeByName(pugi::xml_node(), "Results"));
  // The search behind this covers the node itself and every depth below it, so a new child is
  // added only when the name occurs nowhere in that subtree.
  pugi::xml_node added = FindOrAddChild(doc.document_element(), "FormFields");
  EXPECT_EQ(added.parent(), doc.document_element());
  EXPECT_EQ(doc.document_element().last_child(), added);
}

TEST(Xml, FindNodeByNameStaysInsideTheStartNodeAndCopesWithDeepNesting) {
  pugi::xml_document doc;
  LoadXml(doc, "<R><A><B/></A><C><B n='2'/></C></R>");
  pugi::xml_node a = doc.document_element().child("A");
  // C is the next sibling of A. A walk that climbs back up must stop at its start node, or it
  // would go on into C and return an element outside the subtree.
  EXPECT_FALSE(FindNodeByName(a, "C"));
  EXPECT_EQ(FindNodeByName(a, "B").parent(), a);
  std::string deep;
  // With 200000 levels, a search that used a stack frame for each level could exhaust the stack.
  // The found case goes all the way down; the missing name also forces the way back up.
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  deep += "<Receipt/>";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  // Loading replaces the document's tree, so the handle `a` from the first text must not be used
  // from here on.
  LoadXml(doc, deep);
  EXPECT_TRUE(FindNodeByName(doc.document_element(), "Receipt"));
  EXPECT_FALSE(FindNodeByName(doc.document_element(), "Missing"));
}

TEST(Xml, AttributesKeepTheirPlaceWhenSetAgain) {
  pugi::xml_document doc;
  LoadXml(doc, "<T A='1' B='2'/>");
  SetAttribute(doc.document_element(), "A", "9");
  SetAttribute(doc.document_element(), "C", "3");
  std::ostringstream out;
  // Raw format adds no indentation or line breaks, so the output can be compared exactly. The
  // printer writes double quotes whichever kind the source text had.
  doc.document_element().print(out, "", pugi::format_raw);
  EXPECT_EQ(out.str(), "<T A=\"9\" B=\"2\" C=\"3\"/>");
}

// Names of any length, and values that end at a NUL as their C string does.
TEST(Xml, AttributesOfLongNamesAndValuesWithANul) {
  pugi::xml_document doc;
  LoadXml(doc, "<T/>");
  pugi::xml_node t = doc.document_element();
  const std::string longName(100, 'N');
  const std::string name63(63, 'a'), name64(64, 'b');
  SetAttribute(t, longName, "long");
  SetAttribute(t, name63, "63");
  SetAttribute(t, name64, "64");
  // The explicit lengths carry the NUL into the call; a view made from the literal alone would
  // already stop there. The stored name becomes "Cut" and the value "ab".
  SetAttribute(t, std::string_view("Cut\0Off", 7), std::string_view("ab\0cd", 5));
  SetAttribute(t, "Empty", std::string_view());
  SetAttribute(t, name64, "again");
  EXPECT_EQ(GetAttributeDef(t, longName, "-"), "long");
  EXPECT_EQ(GetAttributeDef(t, name63, "-"), "63");
  EXPECT_EQ(GetAttributeDef(t, name64, "-"), "again");
  EXPECT_EQ(GetAttributeDef(t, "Cut", "-"), "ab");
  // The name searched for is cut at its NUL as well, so "Cut\0X" finds the attribute "Cut".
  EXPECT_EQ(GetAttributeDef(t, std::string_view("Cut\0X", 5), "-"), "ab");
  EXPECT_EQ(GetAttributeDef(t, "Empty", "-"), "");
  // Six calls leave five attributes, because the second one for `name64` replaced the value
  // instead of adding a duplicate.
  EXPECT_EQ(std::distance(t.attributes_begin(), t.attributes_end()), 5);
}

// A writer gives the element SetAttribute's text: on an element without attributes it appends
// (values still end at a NUL), on one with attributes it sets them in their places.
TEST(Xml, AttributeWriterWritesWhatSetAttributeWrites) {
  struct Case {
    const char* element;
    const char* expected;
  };
  // The third case shows both paths at once: B takes its new value in first place, Z is untouched,
  // and A and C follow in the order they were written.
  const Case cases[] = {
      {"<T/>", "<T A=\"1\" B=\"ab\" C=\"\"/>"},
      {"<T>text</T>", "<T A=\"1\" B=\"ab\" C=\"\">text</T>"},
      {"<T B='x' Z='z'/>", "<T B=\"ab\" Z=\"z\" A=\"1\" C=\"\"/>"},
      {"<T C='c'/>", "<T C=\"\" A=\"1\" B=\"ab\"/>"},
  };
  for (const Case& c : cases) {
    for (bool writer : {false, true}) {
      // Each pass needs a fresh document, since the writes of the first pass would leave
      // attributes behind and change what the second starts from.
      pugi::xml_document doc;
      LoadXml(doc, c.element);
      pugi::xml_node t = doc.document_element();
      // The writer decides between appending and setting when it is made, so it has to be created
      // before the first write. On an element that was empty then, writing one name twice would
      // add it twice; the three names below are distinct.
      const AttributeWriter set(t);
      auto write = [&](std::string_view name, std::string_view value) {
        writer ? set(name, value) : SetAttribute(t, name, value);
      };
      write("A", "1");
      write("B", std::string_view("ab\0cd", 5));
      write("C", std::string_view());
      std::ostringstream out;
      t.print(out, "", pugi::format_raw);
      EXPECT_EQ(out.str(), c.expected) << c.element << (writer ? " (writer)" : "");
    }
  }
}

TEST(Xml, AttributeReadersAndTheirDefaults) {
  pugi::xml_document doc;
  LoadXml(doc, "<T N='abc' I='12' F='12.50' B='t'/>");
  pugi::xml_node t = doc.document_element();
  // A missing attribute reads as "0", which parses, so the default 5 isn't used. It applies only
  // to a value that is present but no integer, as the next check shows.
  EXPECT_EQ(GetAttributeInt(t, "Missing", 5), 0);
  EXPECT_EQ(GetAttributeInt(t, "N", 5), 5);
  EXPECT_EQ(GetAttributeInt(t, "I", 5), 12);
  EXPECT_EQ(GetAttributeFloat(t, "F"), 12.5);
  EXPECT_EQ(GetAttributeFloat(t, "N"), 0);
  EXPECT_TRUE(GetAttributeBool(t, "B", false));
  // Here, unlike in GetAttributeInt, the caller's default does decide for a missing attribute.
  EXPECT_TRUE(GetAttributeBool(t, "Missing", true));
  EXPECT_EQ(GetAttributeDef(pugi::xml_node(), "X", "d"), "d");
}

TEST(Xml, EmptyTextIsAnEmptyDocumentAndBrokenTextFails) {
  pugi::xml_document doc;
  LoadXml(doc, "");
  EXPECT_FALSE(doc.document_element());
  LoadXml(doc, "  \t");
  EXPECT_FALSE(doc.document_element());
  // The last text needs a check beyond the parser's: pugixml accepts several top-level elements,
  // but a reply must have exactly one.
  for (const char* bad : {"<Results", "<a></b>", "text only", "<a/><b/>"})
    EXPECT_THROW(LoadXml(doc, bad), XmlFormatError) << bad;
}

TEST(System, DotNetVersionsAreRegistryKeysAndTheSystemDriveIsC) {
  testing_support::TempPrefix prefix;
  EXPECT_FALSE(IsDotNet4Installed());
  // Creating the key is enough to change the answer for version 4. Version 3.5 has a key of its
  // own and stays false, and "5" is not among the known versions.
  platform::regWriteString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4",
                           "", "");
  EXPECT_TRUE(IsDotNet4Installed());
  EXPECT_FALSE(IsDotNetInstalled("3.5"));
  EXPECT_FALSE(IsDotNetInstalled("5"));
  EXPECT_EQ(SystemDriveRoot(), "C:\\");
}

TEST(System, TheSystemFolderComesFromThePlatformAndGivesItsDrive) {
  const char* old = std::getenv("KEL_SYSTEMROOT");
  // The value is copied because changing the environment may invalidate the pointer. Afterwards
  // `old` serves only to tell a variable that was unset from one that was set but empty.
  const std::string saved = old ? old : "";
  // With its drive prefix this path has 263 characters, above the 260 of Windows' MAX_PATH.
  const std::string tooLong = "D:\\" + std::string(260, 'w');
  // A usable root is normalised: "e:/os/" gets a capital drive letter, backslashes and no trailing
  // separator before "\system32" is added. A network path still gives a directory but has no drive
  // letter, so the drive root falls back to "C:\"; a rejected root gives an empty directory and
  // the same fallback.
  const struct {
    const char* root;  // nullptr: not set
    std::string directory, driveRoot;
  } cases[] = {
      {nullptr, "C:\\Windows\\system32", "C:\\"},
      {"D:\\WinNT", "D:\\WinNT\\system32", "D:\\"},
      {"e:/os/", "E:\\os\\system32", "E:\\"},
      {"\\\\server\\share\\Windows", "\\\\server\\share\\Windows\\system32", "C:\\"},  // no drive
      {"no path", "", "C:\\"},
      {tooLong.c_str(), "", "C:\\"},  // longer than the system allows
  };
  for (const auto& c : cases) {
    if (c.root)
      setenv("KEL_SYSTEMROOT", c.root, 1);
    else
      unsetenv("KEL_SYSTEMROOT");
    EXPECT_EQ(SystemDirectory(), c.directory) << (c.root ? c.root : "(unset)");
    EXPECT_EQ(SystemDriveRoot(), c.driveRoot) << (c.root ? c.root : "(unset)");
  }
  // The checks above don't leave the test when they fail, so this restoration is reached and later
  // tests see the original environment.
  if (old)
    setenv("KEL_SYSTEMROOT", saved.c_str(), 1);
  else
    unsetenv("KEL_SYSTEMROOT");
}

// The conversion loses information: a character of several bytes outside the code page turns into
// a single "?", and the caller can't recover it from the pieces.
TEST(Texts, SplitStringPassesTheTextThroughTheAnsiCodePage) {
  // "\u20AC" and "\u00E9" are in the code page and stay; "\u03A9" and "\u4E2D" are not and
  // become "?", as a delimiter-free piece and inside a quoted one.
  EXPECT_EQ(SplitString('|', "\u20AC5|caf\u00E9|\u03A9|\"\u4E2D x\""),
            (std::vector<std::string>{"\u20AC5", "caf\u00E9", "?", "? x"}));
  // The pieces are cut after that pass, so such a character splits at "?".
  EXPECT_EQ(SplitString('?', "a\u03A9b"), (std::vector<std::string>{"a", "b"}));
}

TEST(Texts, Routines) {
  EXPECT_EQ(RightText("abcdef", 4), "cdef");
  EXPECT_EQ(RightText("ab", 4), "ab");
  EXPECT_EQ(TextPos("c", "abc"), 3u);
  EXPECT_EQ(TextPos("x", "abc"), 0u);
  // TextFrom counts positions from 1, so 3 starts at "c".
  EXPECT_EQ(TextFrom("abcdef", 3), "cdef");
  // Here the character at position 1 is left out and the one at position 3 included; put
  // differently, the bounds are offsets from 0 with the end excluded. Carrying a TextPos result
  // over from TextFrom therefore shifts the start by one.
  EXPECT_EQ(TextBetween("abcdef", 1, 3), "bc");
  EXPECT_EQ(ReplaceFirst("a-b-c", "-", "+"), "a+b-c");
  EXPECT_EQ(ReplaceAllOccurrences("XXa X", "X", "*"), "**a *");
  EXPECT_EQ(SplitString('.', "5.1.12.19"), (std::vector<std::string>{"5", "1", "12", "19"}));
  EXPECT_EQ(SplitString('.', "a."), (std::vector<std::string>{"a", ""}));
  EXPECT_TRUE(SplitString('.', "").empty());
  EXPECT_EQ(SplitString(',', "\"x y\",z"), (std::vector<std::string>{"x y", "z"}));
  std::string secret = "4111";
  WipeText(secret);
  EXPECT_TRUE(secret.empty());
}

}  // namespace
}  // namespace paymentcontrol
