// A "Keystrel.PINPad" server for tests: the class PINPad with its interface IPINPad10, whose
// signature prompt follows a script instead of driving a pad. Never a deliverable.
//
// Read at each call, so one loaded library serves every test:
//   KEL_TEST_PINPAD_RESULTS  result codes of an object's successive prompts, "3,0" (the last
//                            repeats; default 0)
//   KEL_TEST_PINPAD_PICTURE  what a prompt with code 0 leaves: "bitmap" (default; a 6 x 4
//                            bitmap at the temporary folder + "Signature.bmp"), "damaged" (a file
//                            that is no picture there) or "none" (the name of a missing file)
//   KEL_TEST_PINPAD_LOG      host path of a log that gets one line per call:
//                            "<object> PromptSignature <hHandle> <Title>",
//                            "<object> GetResultMessage <code>", "<object> Close <hHandle>"
// GetResultMessage answers "Scripted result " + code.
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "pinpad/core/com/ipinpad10.h"
#include "platform/com/com.h"
#include "platform/files.h"
#include "platform/known_folders.h"

using namespace platform::com;
using pinpad::IPINPad10;

namespace {

// The fallback stands in for an unset variable only; one that is set but empty comes back as an
// empty string.
std::string env(const char* name, const char* fallback = "") {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

// The stream is a temporary, so the line is written out and the file closed before the call
// returns, and a test can read the log at once. Appending keeps the lines of earlier calls.
void log(const std::string& line) {
  const std::string path = env("KEL_TEST_PINPAD_LOG");
  if (path.empty()) return;
  std::ofstream(path, std::ios::app) << line << "\n";
}

// A bottom-up 24-bit bitmap of 6 x 4 pixels: a black row over white.
std::string smallBitmap() {
  // Bitmap rows are padded to a multiple of four bytes: 6 x 3 = 18 becomes 20, so the file takes
  // 54 + 20 x 4 = 134 bytes.
  const int w = 6, h = 4, row = (w * 3 + 3) & ~3, size = 54 + row * h;
  std::string b(static_cast<size_t>(size), '\0');
  // Stores a number lowest byte first, as bitmap headers need, whatever the byte order of the
  // machine.
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[static_cast<size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // The two headers take 14 + 40 bytes, hence pixel data at offset 54. The fields left alone stay
  // zero from the string's construction, which also means no compression.
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<uint32_t>(size));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  b[26] = 1;
  b[28] = 24;
  // A positive height, set just above, marks the rows as stored bottom-up, so the last row
  // written, y = 3, is the top of the picture. The two padding bytes of each row stay zero.
  put32(34, static_cast<uint32_t>(row * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 3; ++x)
      b[static_cast<size_t>(54 + y * row + x)] = y == h - 1 ? '\0' : '\xFF';
  return b;
}

// Numbers the objects from 1 for as long as the library stays loaded, so names in the log run on
// from one test to the next: "pad1", "pad2".
int g_nextObject = 0;
// Held for a whole prompt, since prompts of different objects replace the same picture file.
std::mutex g_lock;

// An object keeps just its name and its prompt count; the script itself stays in the environment.
// Two objects therefore go through the same codes independently, each starting at the first.
class PINPad final : public ComObject<PINPad, EarlyBoundOnly<IPINPad10>> {
 public:
  PINPad() : name_("pad" + std::to_string(++g_nextObject)) {}

  // The scripted outcome travels in TranResult, while the HRESULT is S_OK for failure codes too.
  // The handle and title have no effect beyond the log line.
  HRESULT PromptSignature(int32_t hHandle, const std::string& Title, std::string* FileName,
                          int32_t* TranResult) override {
    std::lock_guard guard(g_lock);
    log(name_ + " PromptSignature " + std::to_string(hHandle) + " " + Title);
    std::vector<int32_t> codes;
    // "3,0" gives the codes 3 and 0. A part that is not a number counts as 0, because that is what
    // atoi returns for it.
    std::istringstream in(env("KEL_TEST_PINPAD_RESULTS", "0"));
    for (std::string c; std::getline(in, c, ',');) codes.push_back(std::atoi(c.c_str()));
    // A variable that is set but empty yields no parts at all. Without this entry, size() - 1
    // below would wrap around and the index would run past the vector.
    if (codes.empty()) codes.push_back(0);
    // The index stops at the last code: with "3,0" the first prompt gets 3, the second 0 and the
    // third 0 again. The count goes up for failed prompts as well.
    const int32_t code = codes[std::min<size_t>(static_cast<size_t>(prompts_++), codes.size() - 1)];
    *FileName = "";
    *TranResult = code;
    // A failed prompt returns an empty file name and leaves a picture from an earlier prompt where
    // it is.
    if (code != 0) return S_OK;
    const std::string picture = env("KEL_TEST_PINPAD_PICTURE", "bitmap");
    *FileName = platform::tempFolder() + "Signature.bmp";
    // Removes the picture of an earlier prompt first; otherwise "none" could name a file that
    // still exists.
    platform::deleteFile(*FileName);
    // A value other than "bitmap" or "damaged" writes nothing and so acts like "none".
    if (picture == "bitmap") platform::writeFileBytes(*FileName, smallBitmap());
    if (picture == "damaged") platform::writeFileBytes(*FileName, "no picture at all");
    return S_OK;
  }
  // Builds the text from the number alone, so it answers for codes that were never scripted.
  HRESULT GetResultMessage(int32_t ResultCode, std::string* Message) override {
    log(name_ + " GetResultMessage " + std::to_string(ResultCode));
    *Message = "Scripted result " + std::to_string(ResultCode);
    return S_OK;
  }
  // Reports success for whatever handle it gets and leaves the prompt count alone, so a prompt
  // after Close goes on with the next code instead of starting the script again.
  HRESULT Close(int32_t hHandle, int32_t* TranResult) override {
    log(name_ + " Close " + std::to_string(hHandle));
    *TranResult = 0;
    return S_OK;
  }

  // Members the signature program never calls.
  HRESULT EditSetup(int32_t, int32_t*) override { return E_NOTIMPL; }
  // These stubs add no line to the log and leave their output parameters untouched, so a caller
  // has to look at the HRESULT before reading a result.
  HRESULT Init(int32_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT Reset(int32_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT GetConfiguredDevice(int32_t*, int32_t*) override { return E_NOTIMPL; }
  HRESULT GetConfiguredDeviceCaps(int32_t*, std::string*, bool*, bool*, bool*, bool*,
                                  int32_t*) override {
    return E_NOTIMPL;
  }
  // The override on each stub makes the compiler reject a parameter list that no longer matches
  // the interface; keep it when changing one.
  HRESULT PromptCardSwipe(int32_t, std::string*, std::string*, std::string*, std::string*,
                          std::string*, std::string*, std::string*, std::string*,
                          int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT PromptDebitOrCredit(int32_t, int32_t*, int32_t*) override { return E_NOTIMPL; }
  HRESULT PromptDebitPIN(int32_t, const std::string&, const std::string&, std::string*,
                         std::string*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT PromptAll(int32_t, const std::string&, bool, bool, bool, std::string*, std::string*,
                    std::string*, std::string*, std::string*, std::string*, std::string*,
                    std::string*, int32_t*, std::string*, std::string*, const std::string&,
                    std::string*, bool*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT GetConfiguredDeviceCapsEx(int32_t*, std::string*, bool*, bool*, bool*, bool*, bool*,
                                    bool*, bool*, bool*, bool*, bool*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT PromptYesNo(int32_t, const std::string&, bool*, int32_t*) override { return E_NOTIMPL; }
  HRESULT PromptSignatureEx(int32_t, const std::string&, bool, std::string*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT DisplayText(int32_t, const std::string&, int32_t*) override { return E_NOTIMPL; }
  HRESULT ShowLogo(int32_t, int32_t*) override { return E_NOTIMPL; }
  HRESULT PromptDebitPINEx(int32_t, const std::string&, const std::string&, const std::string&,
                           std::string*, std::string*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT CanadianDebitOperation(int32_t, int32_t, int32_t, const std::string&, const std::string&,
                                 int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT PromptCanadianDebitPIN(int32_t, const std::string&, const std::string&, int32_t, int32_t,
                                 int32_t, std::string*, std::string*, std::string*, std::string*,
                                 int32_t*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT GetCanadianDebitResponseValidation(int32_t, int32_t, const std::string&,
                                             const std::string&, const std::string&,
                                             const std::string&, const std::string&,
                                             const std::string&, const std::string&,
                                             const std::string&, const std::string&,
                                             const std::string&, int32_t, const std::string&,
                                             const std::string&, std::string*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT GetCanadianConfiguredDeviceCaps(int32_t*, std::string*, bool*, bool*, bool*, bool*, bool*,
                                          bool*, bool*, bool*, bool*, bool*, bool*, bool*,
                                          int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT GetCanadianDebitMACData(int32_t, const std::string&, int32_t, const std::string&,
                                  const std::string&, const std::string&, const std::string&,
                                  std::string*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT GetCanadianDebitSerialNo(int32_t, std::string*, int32_t*) override { return E_NOTIMPL; }
  HRESULT GetDeviceMID(int32_t, std::string*, int32_t*) override { return E_NOTIMPL; }
  HRESULT PromptTip(int32_t, int32_t*, int32_t*) override { return E_NOTIMPL; }
  HRESULT PromptTipEx(int32_t, int32_t, const std::string&, int32_t*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT GetConfiguredDeviceCapsEx2(int32_t*, std::string*, bool*, bool*, bool*, bool*, bool*,
                                     bool*, bool*, bool*, bool*, bool*, bool*, bool*, bool*, bool*,
                                     bool*, int32_t*) override {
    return E_NOTIMPL;
  }
  HRESULT PromptManualCardData(int32_t, uint8_t, std::string*, std::string*, std::string*,
                               std::string*, std::string*, std::string*, std::string*, std::string*,
                               int32_t*) override {
    return E_NOTIMPL;
  }

 private:
  // Starts each log line, so a test can tell which object was called.
  std::string name_;
  int prompts_ = 0;  // prompts this object answered
};

// Lives at namespace scope because the declaration below keeps its address.
ClassFactory<PINPad> g_factory;

// Built on the first call and once only, even if threads race for it; later calls return the same
// object. The class entry and the server entry must name the same type library and version.
const ServerDeclaration& server() {
  static const ServerDeclaration declaration{
      .classes = {{.registration = {.clsid = pinpad::CLSID_PINPad,
                                    .description = "PINPad Object",
                                    .progId = pinpad::kPINPadProgID,
                                    .versionIndependentProgId = pinpad::kPINPadProgID,
                                    .typeLib = pinpad::LIBID_Keystrel,
                                    .version = "1.0"},
                   .factory = &g_factory}},
      .typeLib = TypeLibRegistration{pinpad::LIBID_Keystrel, "1.0", "Keystrel"},
  };
  return declaration;
}

}  // namespace

// Stands outside the unnamed namespace, since names declared in there have internal linkage and
// could not be reached from outside the library.
KEL_COM_SERVER_EXPORTS(server())
