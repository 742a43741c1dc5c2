/*
 * Pins the protocol functions to exact bytes and values, table by table: commands going out,
 * replies coming in, file and signature transfers, then markup turned into drawing commands. The
 * display tests build their expected commands with DrawTextCommand, whose byte layout is fixed by
 * hand in the command table. A change of that layout therefore shows in the command table and not
 * in the display tests. Two model screens, looked up during static initialization, supply the
 * metrics.
 */
#include "pinpad/verifone/mx/mx_protocol.h"

#include <gtest/gtest.h>

#include <clocale>

#include "pinpad/core/base/utilities.h"
#include "pinpad/verifone/mx/mx_models.h"

namespace {

using namespace pinpad::mx;
using namespace std::string_literals;

const Screen kMx850 = FindModel(13)->screen;
const Screen kMx860 = FindModel(17)->screen;

// Field separators written as "|" in the expectations, so the tables stay readable.
std::string fs(std::string text) {
  // Every bar is replaced, so text that must keep its bars, such as the font list in the XDTX row
  // below, has to be joined on outside the call.
  for (char& c : text)
    if (c == '|') c = '\x1C';
  return text;
}

TEST(MxCommands, EveryFixedCommandByteForByte) {
  // Some literals in this file are split in two because a hex escape swallows every hex digit
  // after it: "\x80" followed directly by 5 would be read as one escape. Joining the halves would
  // change the bytes or fail to compile.
  struct Case {
    std::string built, wire;
  } cases[] = {
      {std::string(kResetCommand), "72"},
      {std::string(kShowFormCommand), "XSFM"},
      {std::string(kStartCardReaderCommand), "Q13"},
      {std::string(kStartSignatureCommand), "S030600500000060sig.bmp"},
      {std::string(kRequestSignatureCommand), "S00"},
      {std::string(kPrepareSignatureCommand), "S040051104752350"},
      // The yes/no form has no mode field; the others have one.
      {InitFormCommand("850_FA_CBYN", FormMode::None), fs("XIFM|850_FA_CBYN")},
      {InitFormCommand("850_FA_GENERIC", FormMode::Plain), fs("XIFM|850_FA_GENERIC|0")},
      {InitFormCommand("FA_SIGN", FormMode::Input), fs("XIFM|FA_SIGN|1")},
      {ClearTextCommand(), fs("XCTT|3")},
      {AddTextCommand("Pay now?\r\nReally?\r\n"), fs("XATT|3|Pay now?\nReally?\n")},
      {AddTextCommand("Caf\xC3\xA9 \xE2\x82\xAC"
                      "5"),
       fs("XATT|3|Caf\xE9 \x80"
          "5")},  // Windows-1252 on the wire
      {SetPropertyCommand("IMAGE_FILE_NAME", "STRING", "Slide2.jpg"),
       fs("XSPV|1|IMAGE_FILE_NAME|STRING|Slide2.jpg")},
      {SetPropertyCommand("VISIBLE", "BOOL", "1"), fs("XSPV|1|VISIBLE|BOOL|1")},
      {DrawTextCommand(136, 45, kMx850, "Hello", "FF0000"),
       fs("XDTX|136|45|15|320|0|") + "VeraMono|VeraMoBd|VeraMoIt|VeraMoBI" + fs("|12|Hello|") +
           "FFFFFF|FF0000|"},
      {PinEntryCommand("4111111111111111", "Please enter ", "your PIN"),
       fs("Z62.4111111111111111|0412NPlease enter |your PIN| ")},
      {AnnounceFileCommand("logo.jpg", 102400), fs("SFL|logo.jpg|102400|0450|1")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.built, c.wire);
}

TEST(MxFileTransfer, ChunksFollowTheTransferLoopAlsoForExactMultiples) {
  struct Case {
    std::size_t size;
    std::vector<std::string> heads;  // "Y" or "N", count, number
  } cases[] = {
      {0, {"N00000001"}},
      {1, {"N00010001"}},
      {449, {"N04490001"}},
      {450, {"N04500001"}},
      {451, {"Y04500001", "N00010002"}},
      {900, {"Y04500001", "N04500002"}},
      {901, {"Y04500001", "Y04500002", "N00010003"}},
      {102400, {}},  // checked below
  };
  for (const Case& c : cases) {
    // An empty list of heads marks a size whose chunks are too many to list; it is skipped here.
    if (c.heads.empty()) continue;
    const auto chunks = PlanFileChunks(c.size);
    // A wrong count must stop the test, because the loop indexes c.heads with the positions of
    // chunks.
    ASSERT_EQ(chunks.size(), c.heads.size()) << c.size;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      const std::string bytes(c.size, 'a');
      // The head is 14 bytes: "XDAT" (4), FS (1), Y or N (1), the count (4) and the number (4).
      // The file bytes start right after it, without another separator.
      EXPECT_EQ(FileChunkCommand(chunks[i], bytes).substr(0, 14), "XDAT\x1C" + c.heads[i])
          << c.size << " " << i;
    }
  }
  const auto chunks = PlanFileChunks(102400);
  // 227 * 450 = 102150, which leaves 250 bytes. Index 226 is the 227th and last full chunk, so it
  // still announces another one.
  ASSERT_EQ(chunks.size(), 228u);  // 227 full chunks and 250 bytes
  EXPECT_EQ(chunks.back().count, 250u);
  EXPECT_FALSE(chunks.back().more);
  EXPECT_TRUE(chunks[226].more);
  // The number travels in 4 digits: no file needs more than 9999 chunks.
  EXPECT_EQ(PlanFileChunks(9999 * 450 - 1).size(), 9999u);
  EXPECT_TRUE(PlanFileChunks(9999 * 450).empty());
}

TEST(MxFileTransfer, ChunkBytesAreTheFileBytesWhateverTheyAre) {
  std::string file;
  // The values repeat after 256 bytes, so each 450-byte chunk carries every byte value at least
  // once. A chunk command that escaped, converted or stopped at a control byte would fail the
  // comparisons below.
  for (int i = 0; i < 900; ++i)
    file += static_cast<char>(i % 256);  // STX, ETX, ACK, NAK, FS among them
  const auto chunks = PlanFileChunks(file.size());
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(FileChunkCommand(chunks[0], file), "XDAT\x1CY04500001" + file.substr(0, 450));
  EXPECT_EQ(FileChunkCommand(chunks[1], file), "XDAT\x1CN04500002" + file.substr(450));
}

TEST(MxFileTransfer, PadFileNamesAreBareNames) {
  // A blank inside a name is accepted; a folder separator of either kind, a drive prefix, the dot
  // names and control characters are refused.
  for (std::string_view good : {"logo.jpg", "Slide12.jpg", "a b.png"})
    EXPECT_TRUE(IsPadFileName(good)) << good;
  for (std::string_view bad : {"", ".", "..", "..\\x.jpg", "a/b.jpg", "C:x.jpg",
                               "a\x1C"
                               "b.jpg",
                               "a\x03.jpg"})
    EXPECT_FALSE(IsPadFileName(bad)) << bad;
}

TEST(MxReplies, CardData) {
  // A reply without tracks can still be of kind Tracks: "81.M" is well formed and leaves all three
  // empty, so the kind alone doesn't tell that a card was read. What makes "81." and "81.T1|"
  // malformed is the absent closing "M", and then no track is handed out, not even the T1 that had
  // its FS.
  struct Case {
    std::string raw;
    CardSwipeReply::Kind kind;
    std::string t1, t2, t3;
  } cases[] = {
      {fs("81.B4111111111111111^DOE/JOHN^3012101?|4111111111111111=3012101?||M"),
       CardSwipeReply::Kind::Tracks, "B4111111111111111^DOE/JOHN^3012101?",
       "4111111111111111=3012101?", ""},
      {fs("81.T1|T2|T3|M"), CardSwipeReply::Kind::Tracks, "T1", "T2", "T3"},
      {fs("81.T1|T2|T3M"), CardSwipeReply::Kind::Tracks, "T1", "T2", ""},  // track 3 needs its FS
      {"81.M", CardSwipeReply::Kind::Tracks, "", "", ""},
      {"81.T1M", CardSwipeReply::Kind::Tracks, "", "", ""},
      {fs("XEVT|013"), CardSwipeReply::Kind::Cancelled, "", "", ""},
      {"81.", CardSwipeReply::Kind::Malformed, "", "", ""},
      {"82.M", CardSwipeReply::Kind::Malformed, "", "", ""},
      {fs("81.T1|"), CardSwipeReply::Kind::Malformed, "", "", ""},
      {"", CardSwipeReply::Kind::Malformed, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    const CardSwipeReply r = ParseCardData(c.raw);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.track1, c.t1);
    EXPECT_EQ(r.track2, c.t2);
    EXPECT_EQ(r.track3, c.t3);
  }
}

TEST(MxReplies, TrackSentinels) {
  EXPECT_EQ(WrapTrack("4111=3012?", ';'), ";4111=3012?");
  EXPECT_EQ(WrapTrack(";4111=3012", ';'), ";4111=3012?");
  // The test looks at the first "?" only: here it is the third character and not the last, so
  // another one is appended although the track already ends in "?".
  EXPECT_EQ(WrapTrack("41?11=3012?", ';'), ";41?11=3012??");  // the first "?" is not the last
  EXPECT_EQ(WrapTrack("0", ';'), "0");
  EXPECT_EQ(WrapTrack("", '%'), "");
  EXPECT_EQ(TrackDataOf("B41^X^30?", "41=30"), "%B41^X^30?;41=30?");
  EXPECT_EQ(TrackDataOf("0", "41=30"), ";41=30?");
  EXPECT_EQ(TrackDataOf("", ""), "");
  // Unlike TrackDataOf, this function appends its "?" without looking, so a track that already
  // ends in one gets two. The two results are not interchangeable.
  EXPECT_EQ(CardParserInput("B41^X^30?", "41=30"), "%B41^X^30??;41=30?");
  EXPECT_EQ(CardParserInput("", "41=30"), ";41=30?");
  EXPECT_EQ(CardParserInput("", ""), "");
}

TEST(MxReplies, PinByLength) {
  const std::string block = "0123456789ABCDEF";
  // The length decides these cases. The shortest entered reply here has 27 characters: 8 in front,
  // a key of 3 and a block of 16. With 26 it counts as failed. The last row has 44 characters,
  // which leaves 44 - 8 - 16 = 20 for the key.
  struct Case {
    std::string text;
    PinReply::Kind kind;
    std::string key;
  } cases[] = {
      {"", PinReply::Kind::Failed, ""},
      {"1", PinReply::Kind::NoKeys, ""},
      {"XE", PinReply::Kind::Cancelled, ""},
      {"XEVT", PinReply::Kind::Cancelled, ""},
      {"XEVT0", PinReply::Kind::Failed, ""},
      {std::string(26, '7'), PinReply::Kind::Failed, ""},
      {"73000000KSN" + block, PinReply::Kind::Entered, "KSN"},
      {"73000000FFFF9876543210E00001" + block, PinReply::Kind::Entered, "FFFF9876543210E00001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const PinReply r = ParsePinReply(c.text);
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.pinKey, c.key);
    // Any other kind must leave the block empty, so no part of a refused reply can be taken for a
    // PIN block.
    EXPECT_EQ(r.pinBlock, c.kind == PinReply::Kind::Entered ? block : "");
  }
}

TEST(MxReplies, PinPromptLines) {
  struct Case {
    std::string title;
    int width;
    std::string line1, line2;
  } cases[] = {
      {"Please enter your PIN", 320, "Please enter ", "your PIN"},
      {"Please enter your PIN", 480, "Please enter your ", "PIN"},
      {"Enter PIN", 320, "Enter ", "PIN"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", 320, "ABCDEFGHIJKLMNOP", "QRSTUVWXYZ012345"},
      {"", 320, "", ""},
      {"PIN", 320, "PIN", ""},
      {"Entrez votre NIP s\xC3\xA9"
       "curitaire",
       320, "Entrez votre ",
       "NIP s\xC3\xA9"
       "curitaire"},
  };
  for (const Case& c : cases) {
    std::string l1, l2;
    PinPromptLines(c.title, c.width, l1, l2);
    EXPECT_EQ(l1, c.line1) << c.title;
    EXPECT_EQ(l2, c.line2) << c.title;
  }
}

TEST(MxReplies, TipAmountsInWholeCentsWhateverTheLocale) {
  // A locale with a decimal comma must change nothing on the wire.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The returned pointer may be overwritten by the next setlocale call, so the name is copied
  // first. The locale belongs to the whole process and has to be put back at the end; the checks
  // in between are EXPECTs, which don't leave the test early.
  const std::string saved = old ? old : "C";
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  // The lone "x" is the 8th character and the amount is the six after it. A blank inside the
  // number counts as a zero as well: "1 2.05" is read as 102.05, or 10205 cents. The comma is
  // refused even while the locale would use it as the decimal sign.
  struct Case {
    std::string text;
    TipReply::Kind kind;
    int32_t cents;
  } cases[] = {
      {"XEVT012x  1.50", TipReply::Kind::Entered, 150},
      {"XEVT012x 12.5 ", TipReply::Kind::Entered, 1250},  // blanks after the number become zeros
      {"XEVT012x1 2.05", TipReply::Kind::Entered, 10205},
      {"XEVT012x     0", TipReply::Kind::Entered, 0},
      {"XEVT012x   .99", TipReply::Kind::Entered, 99},
      {"XEVT012x   9e9", TipReply::Kind::Other, 0},  // beyond the 32-bit range of cents
      {"XEVT012x  1,50", TipReply::Kind::Other, 0},
      {"XEVT012x", TipReply::Kind::Other, 0},
      {"XEVT013", TipReply::Kind::Cancelled, 0},
      {"XEVT014", TipReply::Kind::Other, 0},
  };
  for (const Case& c : cases) {
    const TipReply r = ParseTipReply(c.text);
    EXPECT_EQ(r.kind, c.kind) << c.text;
    EXPECT_EQ(r.cents, c.cents) << c.text;
  }
  EXPECT_EQ(TipQuestion(pinpad::FormatCents(*pinpad::ParseAmountCents("12.5"))),
            "Your current total is $12.50.  Would you like to add a tip?");
  EXPECT_EQ(TipConfirmation("14.00"), "Your total with tip is $14.00.  Is this correct?");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(MxReplies, ImageTransferAndDoneReplies) {
  EXPECT_TRUE(ImagePropertyAccepted("XSPV1"));
  EXPECT_FALSE(ImagePropertyAccepted("XSPV0"));
  EXPECT_FALSE(ImagePropertyAccepted("XSPV11"));
  EXPECT_FALSE(ImagePropertyAccepted("XSP"));
  EXPECT_TRUE(TransferReady("SFL1"));
  // Only the 4th character counts here, so trailing text is accepted, while the image reply above
  // refuses "XSPV11".
  EXPECT_TRUE(TransferReady("SFL10"));
  EXPECT_FALSE(TransferReady("SFL0"));
  EXPECT_FALSE(TransferReady("SF"));
  // The final "x" and "y" sit where the LRC goes but are not the right checksums: TransferDone
  // looks at the number of frames and at one position in each. Counting STX as 1, the "1" is 7th
  // in the first frame and 6th in the second, which is why swapping them fails.
  const std::string first =
                        "\x02XDAT\x1C"
                        "1\x03x",
                    second =
                        "\x02SFL\x1C"
                        "1\x03y";
  EXPECT_TRUE(TransferDone({first, second}));
  EXPECT_FALSE(TransferDone({first}));
  EXPECT_FALSE(TransferDone({first, second, second}));
  EXPECT_FALSE(TransferDone({second, first}));
}

std::string frame(std::string_view text) {
  std::string f = "\x02" + std::string(text) + "\x03";
  unsigned char lrc = 0;
  // The LRC is the XOR of everything after STX, ETX included, so the loop starts at 1. It can be a
  // control byte itself: an empty text gives 02 03 03.
  for (std::size_t i = 1; i < f.size(); ++i) lrc ^= static_cast<unsigned char>(f[i]);
  return f + static_cast<char>(lrc);
}

std::string dataFrame(std::string_view payload) {
  char length[8];
  // Payloads must stay within 9999 bytes; a longer one would widen the length field to five digits
  // and shift the payload.
  std::snprintf(length, sizeof length, "%04zu", payload.size());
  return frame("S02x" + std::string(length) + std::string(payload));
}

TEST(MxSignature, AnUploadIsCompleteOnlyWhenItsFramesAddUpToTheHeader) {
  std::string bitmap = "BM";
  // The "BM" and these 2248 bytes make the 2250 that the header announces as "02250". As 7 and 256
  // share no factor, any 256 bytes in a row hold every value, ETX and STX among them.
  for (int i = 0; i < 2248; ++i) bitmap += static_cast<char>((i * 7) % 256);  // every control byte
  const std::string header = frame("S0102250100001096");
  const std::vector<std::string> upload = {header, dataFrame(bitmap.substr(0, 1000)),
                                           dataFrame(bitmap.substr(1000, 1000)),
                                           dataFrame(bitmap.substr(2000))};
  SignatureUpload s = AssembleSignature(upload);
  EXPECT_EQ(s.kind, SignatureUpload::Kind::Complete);
  EXPECT_EQ(s.data, bitmap);

  // A size of zero means Empty, whereas a list without any frame, further below, is Broken: there
  // is no header to say that nothing was signed.
  EXPECT_EQ(AssembleSignature({frame("S0100000100001096")}).kind, SignatureUpload::Kind::Empty);
  // A frame short, too many bytes, a header size that is no number, a damaged data frame.
  EXPECT_EQ(AssembleSignature({upload[0], upload[1], upload[2]}).kind,
            SignatureUpload::Kind::Broken);
  // Repeating the last frame gives 2500 bytes against 2250 announced. Too many bytes break the
  // upload just as too few do (2000 in the case above).
  EXPECT_EQ(AssembleSignature({upload[0], upload[1], upload[2], upload[3], upload[3]}).kind,
            SignatureUpload::Kind::Broken);
  EXPECT_EQ(AssembleSignature({frame("S01022x0100001096"), upload[1]}).kind,
            SignatureUpload::Kind::Broken);
  EXPECT_EQ(AssembleSignature({}).kind, SignatureUpload::Kind::Broken);
  std::string damaged = upload[3];
  // Index 6 is the second length digit, after STX, "S02" and the one free character, so "0250"
  // becomes "0x50".
  damaged[6] = 'x';  // the length
  EXPECT_EQ(AssembleSignature({upload[0], upload[1], upload[2], damaged}).kind,
            SignatureUpload::Kind::Broken);
  EXPECT_EQ(SignaturePayload(frame("S02x0003ab")), std::nullopt);  // shorter than its length
  EXPECT_EQ(SignaturePayload(frame("S01x0002ab")), std::nullopt);
  // The result is a view and owns no bytes. The temporary frame lives until the end of this
  // statement, which is long enough for the comparison, but a result kept in a variable would
  // dangle.
  EXPECT_EQ(SignaturePayload(frame("S02x0002ab")), "ab");
}

// The filter marks the last length digit and the payload of an "S02" frame, nothing else.
TEST(MxSignature, TheReceiveFilterMarksExactlyThePayload) {
  // The payload is made of the bytes that mean something to the link: ETX, STX, ACK, NAK and EOT.
  // The STX in it must not start a new header while payload bytes are still due.
  const std::string payload =
      "\x03\x02\x06\x15\x04"
      "ab";
  const std::string bytes = frame("S01hdr") + frame("S02x0007" + payload) + frame("XEVT1");
  ReceiveFilter filter;
  std::string marks;
  for (char c : bytes) marks += filter.FilterReceivedChar(c) ? '1' : '0';
  const std::string header = frame("S01hdr");
  // The eight zeros are STX, "S02", the "x" and the first three length digits. The last digit is
  // marked along with the 7 payload bytes, and the two zeros after them are the real ETX and LRC,
  // which the link must see to end the frame.
  const std::string expected = std::string(header.size(), '0') + "00000000" + "1" +
                               std::string(7, '1') + "00" + std::string(frame("XEVT1").size(), '0');
  EXPECT_EQ(marks, expected);
  EXPECT_EQ(filter.PayloadBytesLeft, 0);

  // A length that is no number: nothing is payload until the next STX.
  ReceiveFilter broken;
  for (char c : "\x02S02x00a7\x03\x03\x03"s) EXPECT_FALSE(broken.FilterReceivedChar(c));
  // The same filter recovers without Reset, because a new STX restarts its header. The s suffix
  // matters: looping over the plain literal would also feed its closing NUL, which would use up
  // the one payload byte.
  for (char c : "\x02S02x0001"s) (void)broken.FilterReceivedChar(c);
  EXPECT_EQ(broken.PayloadBytesLeft, 1);
  // Long frames of other kinds keep the header short.
  ReceiveFilter longFrame;
  // No STX comes at all here, so a filter that simply collected characters would grow without end
  // on such input.
  for (int i = 0; i < 100000; ++i) longFrame.FilterReceivedChar('A');
  EXPECT_LE(longFrame.PacketHeader.size(), 8u);
  // Reset forgets a payload under way.
  ReceiveFilter midway;
  for (char c : "\x02S02x0500abc"s) (void)midway.FilterReceivedChar(c);
  EXPECT_GT(midway.PayloadBytesLeft, 0);
  midway.Reset();
  // Three of 500 payload bytes have arrived when Reset is called. Were the rest still expected,
  // this ACK would be taken as payload and the link would miss the handshake.
  EXPECT_FALSE(midway.FilterReceivedChar('\x06'));
}

TEST(MxDisplay, ColourNames) {
  // Case doesn't matter. An unknown name gives the same "000000" as BLACK, so a caller can't tell
  // the two apart.
  struct Case {
    std::string name, hex;
  } cases[] = {{"BLUE", "0000FF"},   {"navy", "33339F"},   {"Green", "33C033"},  {"RED", "FF0000"},
               {"PURPLE", "900090"}, {"YELLOW", "FFFF00"}, {"MAROON", "900000"}, {"TEAL", "33339F"},
               {"GRAY", "808080"},   {"SILVER", "C0C0C0"}, {"BLACK", "000000"},  {"PINK", "000000"},
               {"", "000000"}};
  for (const Case& c : cases) EXPECT_EQ(ColorNameToHex(c.name), c.hex) << c.name;
}

TEST(MxDisplay, AlignmentAndColourTagsOfALine) {
  // Offsets come from the characters left over on the line: with 39 per line, "Hello" leaves 34,
  // so 34 * 8 = 272 pixels to the right and half of that, 136, to the centre. With 60 per line the
  // centre is 55 * 8 / 2 = 220. Tags don't count towards the width. A line that begins with a
  // colour tag gets a closing tag appended even when it has its own.
  struct Case {
    std::string line;
    Screen screen;
    std::string text;
    int x;
  } cases[] = {
      {"<CENTER>Hello</CENTER>", kMx850, "Hello", 136},
      {"<center>Hello", kMx850, "Hello", 136},
      {"<DIV ALIGN=\"RIGHT\">Hello</DIV>", kMx850, "Hello", 272},
      {"<DIV ALIGN=\"LEFT\">Hello</DIV>", kMx850, "Hello", 0},
      {"<DIV ALIGN=\"CENTER\">Hello</DIV>", kMx850, "Hello", 136},
      {"<CENTER>Hello</CENTER>", kMx860, "Hello", 220},
      {"<CENTER>Odd</CENTER>", kMx850, "Odd", 144},  // 8 * 36 / 2
      {"<CENTER></CENTER>", kMx850, "0", 0},         // nothing visible
      {"Plain text", kMx850, "Plain text", 0},
      {"  <FONT COLOR=\"RED\">Hi</FONT>  ", kMx850, "<FONT COLOR=\"RED\">Hi</FONT></FONT>", 0},
      {"<FONT COLOR=\"RED\">Hi there", kMx850, "<FONT COLOR=\"RED\">Hi there</FONT>", 0},
      {"<FONT COLOR=\"BLUE\"><CENTER>Hello</CENTER></FONT>", kMx850,
       "<FONT COLOR=\"BLUE\">Hello</FONT></FONT>", 136},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows whether the offset is written even for lines without alignment.
    int x = -1;
    EXPECT_EQ(ConvertMarkupToFormText(c.line, c.screen, x), c.text) << c.line;
    EXPECT_EQ(x, c.x) << c.line;
  }
}

// One command per colour run; "|" stands for FS in the texts below.
std::string run(int x, int y, std::string text, std::string colour, const Screen& s = kMx850) {
  return DrawTextCommand(x, y, s, text, colour);
}

TEST(MxDisplay, ColourRunsOfALine) {
  // Each run starts 8 pixels further right per character drawn before it, so "cd" after "ab"
  // starts at 16 and "ef" at 32. A closing tag ends the run but not the colour: "ef" stays red.
  // The line "0", which the conversion returns for an aligned line without visible text, yields no
  // command, and so does an empty line.
  struct Case {
    std::string line;
    int x, row;
    std::vector<std::string> commands;
  } cases[] = {
      {"ab<FONT COLOR=\"RED\">cd</FONT>ef",
       0,
       0,
       {run(0, 0, "ab", "000000"), run(16, 0, "cd", "FF0000"), run(32, 0, "ef", "FF0000")}},
      {"ab<font color=\"red\">cd</font>e",
       0,
       2,
       {run(0, 30, "ab", "000000"), run(16, 30, "cd", "FF0000"), run(32, 30, "e", "FF0000")}},
      {"<FONT COLOR=\"PINK\">pink</FONT>", 8, 1, {run(8, 15, "pink", "000000")}},
      {"<FONT COLOR=\"GREEN\">go on", 0, 0, {run(0, 0, "go on", "33C033")}},
      {"<FONT COLOR=\"BLUE\">a</FONT></FONT>", 0, 0, {run(0, 0, "a", "0000FF")}},
      {"<FONT COLOR=BLUE>a</FONT>b",
       0,
       0,
       {run(0, 0, "LUE>a", "000000"), run(40, 0, "b", "000000")}},
      {"0", 0, 0, {}},
      {"", 0, 0, {}},
      {"<FONT COLOR=</FONT>x", 0, 0, {run(0, 0, "x", "000000")}},
      {"<FONT COLOR=", 0, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildTextCommands(c.x, c.row, c.line, kMx850), c.commands) << c.line;
}

TEST(MxDisplay, AScreenShowsTheLastLinesAndBlanksTheRest) {
  std::vector<std::string> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back("Line " + std::to_string(i));
  auto commands = BuildScreenCommands(twenty, kMx850);
  ASSERT_EQ(commands.size(), 16u);
  EXPECT_EQ(commands[0], run(0, 0, "Line 5", "000000"));
  EXPECT_EQ(commands[15], run(0, 225, "Line 20", "000000"));

  commands =
      BuildScreenCommands({"One", "<hr>", "Two<br>", "<CENTER></CENTER>"}, FindModel(14)->screen);
  ASSERT_EQ(commands.size(), 15u);  // the Mx 870 shows 15 lines
  EXPECT_EQ(commands[0], run(0, 0, "One", "000000"));
  EXPECT_EQ(commands[1], run(0, 15, std::string(39, '-'), "000000"));
  EXPECT_EQ(commands[2], run(0, 30, "Two", "000000"));
  // The centred line without text draws nothing of its own, so its row is filled with blanks like
  // the unused rows below it.
  EXPECT_EQ(commands[3], run(0, 45, std::string(39, ' '), "000000"));
  EXPECT_EQ(commands[14], run(0, 210, std::string(39, ' '), "000000"));

  commands = BuildScreenCommands({"<HR>"}, kMx860);
  EXPECT_EQ(commands[0], run(0, 0, std::string(60, '-'), "000000", kMx860));
}

}  // namespace
