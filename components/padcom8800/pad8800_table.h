/*
 * Describes the library twice: as a struct of typed function pointers to call through, and as an
 * array that pairs each exported name with the byte offset of its pointer. A binder can walk the
 * array, look up each name and store the address at its offset without knowing the signatures. A
 * change to the entries has to be made in the struct, in the array and in its count together.
 */
#pragma once
// The entry points of the TT8810 maker's pad library that the binder binds, in the library's slot
// order, with the C signatures the system calls them with. Integers are 32-bit unless stated,
// texts zero-terminated byte strings, out values references the library writes through; a
// non-zero result is success (pad8800GetDUKPTtextPIN: 0). Entry points the system binds but
// never calls have no signature of their own (`UnusedEntry`).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace padcom {

// The variable block of pad8800SendVar, passed by value: its length and its bytes.
struct Pad8800Var {
  // At most 65535 bytes a block. With 8-byte pointers, six bytes of padding follow, and they
  // belong to the layout the library receives.
  uint16_t length;
  // Only the pointer travels by value; the bytes must stay alive at least until the call returns.
  const uint8_t* bytes;
};

using UnusedEntry = void (*)();

// Stays a plain standard-layout struct, which offsetof relies on. The members have no initial
// values, so a table must be value-initialised or fully bound before a pointer is read.
struct Pad8800Table {
  int32_t (*pad8800Box)(int32_t x, int32_t y, int32_t width, int32_t height);
  int32_t (*pad8800Clear)();
  int32_t (*pad8800Connect)();
  // Kept although never called: removing it would shift every later slot. It needs a cast to a
  // real signature before any call.
  UnusedEntry pad8800ConnectClearScreen;
  UnusedEntry pad8800FieldButton;
  int32_t (*pad8800Flush)();
  int32_t (*pad8800Frame)(int32_t x, int32_t y, int32_t width, int32_t height);
  int32_t (*pad8800Get)(int32_t* x, int32_t* y, int32_t* flag);
  UnusedEntry pad8800GetAllMagCardTracks;
  // As 0 means success here, a check written for the other entries reads the wrong way round.
  // PadLibrary::Call also returns 0 when no library is loaded, so Loaded() has to be asked first.
  int32_t (*pad8800GetDUKPTtextPIN)(const char* prompt, const char* account, char* reply,
                                    int32_t n);
  int32_t (*pad8800GetFont)();
  int32_t (*pad8800GetMagTrack)(int32_t track, char* buffer, int32_t size);
  int32_t (*pad8800Height)();
  int32_t (*pad8800HorzDPI)();
  int32_t (*pad8800LcdHeight)();
  int32_t (*pad8800LcdWidth)();
  int32_t (*pad8800Line)(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  int32_t (*pad8800Off)();
  UnusedEntry pad8800On;
  UnusedEntry pad8800PromptNum;
  UnusedEntry pad8800PromptNumber;
  int32_t (*pad8800PromptReset)();
  // The size goes in as 32 bits but the length comes back in 16, so no more than 65535 bytes can
  // be reported.
  int32_t (*pad8800PromptSignature)(const char* prompt, int32_t a, uint8_t* blob, int32_t size,
                                    uint16_t* length);
  int32_t (*pad8800PromptString)(const char* prompt, int32_t max, char* reply);
  UnusedEntry pad8800PromptTimeout;
  int32_t (*pad8800PutLogo)();
  int32_t (*pad8800PutText)(int32_t x, int32_t y, const char* text);
  int32_t (*pad8800ReadByte)(uint8_t* b);
  // The window is a 32-bit value; a 64-bit handle or pointer does not fit.
  int32_t (*pad8800Record)(uint32_t window, int32_t message, int32_t wParam, int32_t lParam);
  UnusedEntry pad8800Reset;
  int32_t (*pad8800ResetArea)();
  int32_t (*pad8800ResetMagCard)();
  UnusedEntry pad8800SendByte;
  // Takes the right and bottom edges, where pad8800Box and pad8800Frame take a width and height.
  int32_t (*pad8800SetArea)(int32_t left, int32_t top, int32_t right, int32_t bottom);
  int32_t (*pad8800SetAutoInking)(int32_t on);
  UnusedEntry pad8800SetBaudRate;
  UnusedEntry pad8800SetBkColor;
  int32_t (*pad8800SetColor)(int32_t color);
  UnusedEntry pad8800SetConnectTimeout;
  int32_t (*pad8800SetFont)(int32_t font);
  int32_t (*pad8800SetLogoBmpFile)(const char* file);
  int32_t (*pad8800SetPixel)(int32_t x, int32_t y);
  int32_t (*pad8800SetPort)(int32_t port);
  int32_t (*pad8800SetType)(int32_t type);
  UnusedEntry pad8800SoundBell;
  int32_t (*pad8800SoundEnable)(int32_t on);
  int32_t (*pad8800Stop)();
  int32_t (*pad8800Update)();
  int32_t (*pad8800VertDPI)();
  int32_t (*pad8800Width)();
  int32_t (*pad8800SendVar)(Pad8800Var var);
  // Wider integers are narrowed silently: 0x10005 arrives as 0x0005.
  int32_t (*pad8800SendWordOpCode)(uint16_t opcode, uint16_t argument);
  int32_t (*pad8800MemGetFree)(int32_t* kb);
  // Two answers: the return value tells whether the call worked, `found` whether the object is
  // there.
  int32_t (*pad8800MemFind)(int16_t object, uint8_t* found);
  int32_t (*pad8800MemDelete)(int16_t object);
  // Coordinates are 16-bit here, unlike the 32-bit ones of the drawing calls.
  int32_t (*pad8800DisplayObject)(int16_t object, int16_t x, int16_t y);
  int32_t (*pad8800MemLoadBitmapFile)(int16_t object, const char* file);
  UnusedEntry pad8800MemClear;
  UnusedEntry pad8800MemGetChecksum;
  UnusedEntry pad8800MemLoadText;
  UnusedEntry pad8800MemReset;
};

// One slot: the name the library exports and the slot's place in the table.
struct Pad8800Slot {
  // Views a string literal, so it lasts for the whole program.
  std::string_view name;
  // In bytes from the start of the table: with 8-byte pointers, pad8800Connect, the third slot, is
  // at 16.
  size_t offset;
};

// Name and offset come from one token, so they cannot disagree, and a name that is not a table
// member does not compile.
#define PADCOM_SLOT(entry) \
  Pad8800Slot { #entry, offsetof(Pad8800Table, entry) }
// One entry too many does not compile, but one too few leaves a last slot without a name and with
// offset 0, which the size check below does not notice.
inline constexpr std::array<Pad8800Slot, 61> kPad8800Slots{
    PADCOM_SLOT(pad8800Box),
    PADCOM_SLOT(pad8800Clear),
    PADCOM_SLOT(pad8800Connect),
    PADCOM_SLOT(pad8800ConnectClearScreen),
    PADCOM_SLOT(pad8800FieldButton),
    PADCOM_SLOT(pad8800Flush),
    PADCOM_SLOT(pad8800Frame),
    PADCOM_SLOT(pad8800Get),
    PADCOM_SLOT(pad8800GetAllMagCardTracks),
    PADCOM_SLOT(pad8800GetDUKPTtextPIN),
    PADCOM_SLOT(pad8800GetFont),
    PADCOM_SLOT(pad8800GetMagTrack),
    PADCOM_SLOT(pad8800Height),
    PADCOM_SLOT(pad8800HorzDPI),
    PADCOM_SLOT(pad8800LcdHeight),
    PADCOM_SLOT(pad8800LcdWidth),
    PADCOM_SLOT(pad8800Line),
    PADCOM_SLOT(pad8800Off),
    PADCOM_SLOT(pad8800On),
    PADCOM_SLOT(pad8800PromptNum),
    PADCOM_SLOT(pad8800PromptNumber),
    PADCOM_SLOT(pad8800PromptReset),
    PADCOM_SLOT(pad8800PromptSignature),
    PADCOM_SLOT(pad8800PromptString),
    PADCOM_SLOT(pad8800PromptTimeout),
    PADCOM_SLOT(pad8800PutLogo),
    PADCOM_SLOT(pad8800PutText),
    PADCOM_SLOT(pad8800ReadByte),
    PADCOM_SLOT(pad8800Record),
    PADCOM_SLOT(pad8800Reset),
    PADCOM_SLOT(pad8800ResetArea),
    PADCOM_SLOT(pad8800ResetMagCard),
    PADCOM_SLOT(pad8800SendByte),
    PADCOM_SLOT(pad8800SetArea),
    PADCOM_SLOT(pad8800SetAutoInking),
    PADCOM_SLOT(pad8800SetBaudRate),
    PADCOM_SLOT(pad8800SetBkColor),
    PADCOM_SLOT(pad8800SetColor),
    PADCOM_SLOT(pad8800SetConnectTimeout),
    PADCOM_SLOT(pad8800SetFont),
    PADCOM_SLOT(pad8800SetLogoBmpFile),
    PADCOM_SLOT(pad8800SetPixel),
    PADCOM_SLOT(pad8800SetPort),
    PADCOM_SLOT(pad8800SetType),
    PADCOM_SLOT(pad8800SoundBell),
    PADCOM_SLOT(pad8800SoundEnable),
    PADCOM_SLOT(pad8800Stop),
    PADCOM_SLOT(pad8800Update),
    PADCOM_SLOT(pad8800VertDPI),
    PADCOM_SLOT(pad8800Width),
    PADCOM_SLOT(pad8800SendVar),
    PADCOM_SLOT(pad8800SendWordOpCode),
    PADCOM_SLOT(pad8800MemGetFree),
    PADCOM_SLOT(pad8800MemFind),
    PADCOM_SLOT(pad8800MemDelete),
    PADCOM_SLOT(pad8800DisplayObject),
    PADCOM_SLOT(pad8800MemLoadBitmapFile),
    PADCOM_SLOT(pad8800MemClear),
    PADCOM_SLOT(pad8800MemGetChecksum),
    PADCOM_SLOT(pad8800MemLoadText),
    PADCOM_SLOT(pad8800MemReset),
};
#undef PADCOM_SLOT

// Every slot is one pointer, so the table has exactly the 61 slots above.
static_assert(sizeof(Pad8800Table) == kPad8800Slots.size() * sizeof(void*));

}  // namespace padcom
