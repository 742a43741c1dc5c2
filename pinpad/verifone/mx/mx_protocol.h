#pragma once
// The form-agent command set of the VeriFone Mx 8xx pads, as pure functions: the text of every
// command the library sends (without STX, ETX and LRC; the link frames it), the reading of every
// reply, the layout of marked-up text into text-drawing commands, the chunks of a file transfer,
// and the receive filter that keeps the raw bytes of a signature upload
// out of the framing.
//
// Texts given to these functions are UTF-8 and their lengths count characters; the texts they put
// into commands are converted to Windows-1252, the pad's code page. Replies are the link's texts:
// "printable" is the frame's characters 0x20 to 0x7E between STX and ETX, "raw" keeps every byte
// but STX up to ETX, and a "frame" is the whole frame, STX through LRC. Positions in comments
// count from 1, as the pad's documentation does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pinpad/core/link/verifone_protocol.h"

namespace pinpad::mx {

// --- Screen metrics of a model (the model table fills them) ------------------------------------
struct Screen {
  int CharsPerLine = 39;
  int ScreenWidth = 320;
  int CharWidth = 8;
  int LineHeight = 15;
  int FontSize = 12;
  int LinesPerScreen = 16;
  int OriginX = 0;
  int OriginY = 0;
};

// --- Commands ----------------------------------------------------------------------------------
inline constexpr std::string_view kResetCommand = "72";
inline constexpr std::string_view kShowFormCommand = "XSFM";
inline constexpr std::string_view kStartCardReaderCommand = "Q13";
inline constexpr std::string_view kStartSignatureCommand = "S030600500000060sig.bmp";
inline constexpr std::string_view kRequestSignatureCommand = "S00";
inline constexpr std::string_view kPrepareSignatureCommand = "S040051104752350";  // Mx 860 only
inline constexpr std::string_view kImageForm = "FA_IMG";
inline constexpr std::string_view kLogoFile = "logo.jpg";
// Font list of every text run.
inline constexpr std::string_view kTextFonts = "VeraMono|VeraMoBd|VeraMoIt|VeraMoBI";

// Form modes of "XIFM".
enum class FormMode { None, Plain, Input };  // no field (yes/no form), "0", "1"

// "XIFM" FS form [FS mode]: loads a form.
std::string InitFormCommand(std::string_view form, FormMode mode);
// "XCTT" FS "3": clears the question of the yes/no form.
std::string ClearTextCommand();
// "XATT" FS "3" FS text: the question, every CR LF turned into LF.
std::string AddTextCommand(std::string_view text);
// "XSPV" FS "1" FS name FS type FS value: a property of control 1.
std::string SetPropertyCommand(std::string_view name, std::string_view type,
                               std::string_view value);
// "XDTX": one run of text at pixel x, y in the colour (six hex digits) on a white background.
std::string DrawTextCommand(int x, int y, const Screen& screen, std::string_view text,
                            std::string_view colour);
// "Z62" "." account FS "04" "12" "N" line 1 FS line 2 FS " ": PIN entry.
std::string PinEntryCommand(std::string_view account, std::string_view line1,
                            std::string_view line2);
// "SFL" FS name FS size FS "0450" FS "1": announces a file of `size` bytes.
std::string AnnounceFileCommand(std::string_view fileName, std::size_t size);

// --- File transfer -----------------------------------------------------------------------------
inline constexpr std::size_t kChunkSize = 450;
// The chunk number travels as 4 digits: a longer file cannot be sent.
inline constexpr std::size_t kMaxChunks = 9999;

struct FileChunk {
  bool more = false;       // "Y": another chunk follows; "N": the last
  std::size_t offset = 0;  // of the chunk's bytes in the file
  std::size_t count = 0;   // bytes in this chunk (0 to 450)
  int number = 0;          // from 1
};
// The chunks of a file of `size` bytes: 450-byte chunks while more than 450 bytes are left, then
// the rest (possibly 0 bytes) as the last. 900 bytes go as two chunks of 450, 0 bytes as one
// empty chunk. Empty when the file needs more than kMaxChunks chunks.
std::vector<FileChunk> PlanFileChunks(std::size_t size);
// "XDAT" FS, "Y" or "N", count and number as 4 digits, then the chunk's bytes.
std::string FileChunkCommand(const FileChunk& chunk, std::string_view fileBytes);
// A name of a file on the pad: not empty, no folder, no control characters (it travels inside a
// frame, between field separators).
bool IsPadFileName(std::string_view fileName);

// --- Replies -----------------------------------------------------------------------------------
// Card data (raw text): "81." track 1 FS track 2 FS track 3 FS "M"; a track counts only when an
// FS follows it. Any text starting with "XEVT" is a swipe cancelled on the pad.
struct CardSwipeReply {
  enum class Kind { Tracks, Cancelled, Malformed } kind = Kind::Malformed;
  std::string track1, track2, track3;
};
CardSwipeReply ParseCardData(std::string_view raw);
// The card parser's input: "%" track 1 "?" when track 1 is not empty, then ";" track 2 "?" when
// track 2 is not empty.
std::string CardParserInput(std::string_view track1, std::string_view track2);
// A track with its start and end sentinels: `start` in front unless it starts with it, "?" at the
// end unless its first "?" is its last character. Empty and "0" stay as they are.
std::string WrapTrack(std::string_view track, char start);
// The swipe's TrackData: wrapped track 1 followed by wrapped track 2, each only when it is neither
// empty nor "0".
std::string TrackDataOf(std::string_view track1, std::string_view track2);

// PIN entry (printable text).
struct PinReply {
  enum class Kind { NoKeys, Cancelled, Failed, Entered } kind = Kind::Failed;
  std::string pinBlock;  // the last 16 characters
  std::string pinKey;    // the key serial number: from the 9th character up to the PIN block
};
PinReply ParsePinReply(std::string_view printable);
// The two prompt lines of a PIN title on a screen `screenWidth` pixels wide: w = width / 20
// characters each; line 1 is cut after its last blank (kept), line 2 goes on from there.
void PinPromptLines(std::string_view title, int screenWidth, std::string& line1,
                    std::string& line2);

// Tip entry (printable text): "XEVT012" with the amount in characters 9 to 14, "XEVT013" for a
// cancel.
struct TipReply {
  enum class Kind { Entered, Cancelled, Other } kind = Kind::Other;
  int32_t cents = 0;
};
TipReply ParseTipReply(std::string_view printable);

// The image property was taken: the text from its 5th character on is exactly "1".
bool ImagePropertyAccepted(std::string_view printable);
// The pad takes the "SFL" announcement: the 4th character is "1".
bool TransferReady(std::string_view printable);
// After the last chunk: exactly two frames, the 7th character of the first and the 6th of the
// second "1".
bool TransferDone(const std::vector<std::string>& frames);

// The signature upload's bounds: the header's size field has 5 digits and a data frame's length
// 4, so a data frame is at most 9999 payload bytes and 11 of framing, and an upload at most
// 99999 bytes, in packets of any size from 1 byte.
inline constexpr std::size_t kMaxSignatureBytes = 99999;
inline constexpr std::size_t kMaxPacketBytes = 9999;
inline constexpr std::size_t kDataFrameFraming =
    11;  // STX, "S02", one character, 4 digits, ETX, LRC
// What the link keeps for an Mx pad: the largest data frame, and the whole largest upload in
// 1-byte packets with its header frame.
inline constexpr FrameLimits kFrameLimits{
    .maxFrameBytes = kMaxPacketBytes + kDataFrameFraming,
    .maxFrames = kMaxSignatureBytes + 2,
    .maxHeldBytes = (kMaxSignatureBytes + 2) * (1 + kDataFrameFraming)};

// The signature upload: a header frame, then "S02" data frames. `size` is the header's 5-digit
// file size; the data are the payloads in order. Complete only when every frame is well formed and
// the payloads add up to the announced size.
struct SignatureUpload {
  enum class Kind { Complete, Empty, Broken } kind = Kind::Broken;
  std::string data;
};
// The size field of the header frame (characters 5 to 9); nothing when it is not 5 digits.
std::optional<std::size_t> SignatureSize(std::string_view headerFrame);
// The payload of one data frame: "S02", one character, the length n in 4 digits, n bytes, ETX,
// LRC. Nothing when the frame is not laid out so.
std::optional<std::string_view> SignaturePayload(std::string_view dataFrame);
// The header and the data frames as the link handed them over (each STX through LRC). Empty: the
// header's size is "00000".
SignatureUpload AssembleSignature(const std::vector<std::string>& frames);

// Upload frames whose payload is raw bytes: for every received character, whether it belongs to
// a payload (so the link neither ends the frame on it nor takes it as a handshake). Between a
// data frame's STX and its payload the header collects "S02", one character and the 4 length
// digits; the last length digit and the n payload bytes are payload.
struct ReceiveFilter {
  std::string PacketHeader;  // characters since the last STX while no payload runs (at most 8)
  int PayloadBytesLeft = 0;  // characters still to come that belong to a payload

  bool FilterReceivedChar(char c);
  void Reset() {
    PacketHeader.clear();
    PayloadBytesLeft = 0;
  }
};

// --- Tip questions (amounts in whole cents: ParseAmountCents and FormatCents of the core) -----
// The two questions of the tip prompt with a total.
std::string TipQuestion(std::string_view total);
std::string TipConfirmation(std::string_view totalWithTip);

// --- Display text ------------------------------------------------------------------------------
// Six hex digits of a colour name of the markup; "000000" for any other (black included).
std::string ColorNameToHex(std::string_view name);
// One display line as drawn: alignment tags resolved into an x offset, a leading colour tag kept
// around the text. An aligned line without visible text is "0".
std::string ConvertMarkupToFormText(std::string_view line, const Screen& screen, int& xOffset);
// The "XDTX" commands of one line at x and screen row `row`, one per colour run.
std::vector<std::string> BuildTextCommands(int x, int row, std::string_view line,
                                           const Screen& screen);
// Every "XDTX" command of a screen of display lines (each still holding its markup): the last
// LinesPerScreen lines, rows without a line drawn as blanks, "<HR>" as a row of "-".
std::vector<std::string> BuildScreenCommands(const std::vector<std::string>& lines,
                                             const Screen& screen);

}  // namespace pinpad::mx
