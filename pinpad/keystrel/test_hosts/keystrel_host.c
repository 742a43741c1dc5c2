/* An outside host of libKeystrel.so, in C: loads the library with dlopen, binds the device
 * exports by name and checks what they answer for the device configured in the registry of the
 * prefix it runs in.
 *
 *   keystrel_host <library> <expected DeviceType>
 *                 [init <expected result> | mid <expected MID> | swipe | signature | setup]
 *
 * Checks that the process has no Qt before it loads the library, PINDevice_GetConfiguredDevice
 * against the expected code, every result text of PINDevice_GetResultMessage, when asked the
 * result of PINDevice_Init or the MID PINDevice_GetDeviceMID reads from the pad (a status-window
 * operation: the library makes its own application object), and that dlclose unloads the
 * library. "swipe" runs PINDevice_PromptCardSwipe and prints its outputs as "Name=value" lines,
 * "signature" PINDevice_PromptSignature without the confirmation and prints "FileName=...",
 * both expecting 0; "setup" runs PINDevice_EditSetup (the library makes its application object;
 * the tests' library variant cancels the dialog) and checks the configured device is unchanged.
 * Prints one line per failed check and a summary; exits 0 when every check passed. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pinpad/core/exports/keystrel_exports.h"

static int failures = 0;
static int checks = 0;

static void check(int ok, const char* what, const char* detail) {
  ++checks;
  if (!ok) {
    ++failures;
    printf("FAIL: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  }
}

/* The texts as the host's documentation lists them, independent of the library's own table. */
static const char* const kResultTexts[] = {
    "Success",
    "Function not supported by device",
    "Communication error",
    "Function Canceled",
    "Function Failed",
    "No device configured",
    "Device not configured",
    "Device initialization error",
    "Invalid Card Type",
    "Invalid Credit Card Number",
    "Invalid Purchase Amount",
    "Invalid Track 2",
    "Function Declined",
    "Error Reading Chip",
    "Candidate List Empty",
    "No Card Present",
    "Time Out Occurred",
    "Function Canceled by PC",
    "MAC Failure",
    "Card Blocked",
};

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4 && argc != 5) {
    fprintf(stderr,
            "usage: %s <library> <expected DeviceType> [init <result> | mid <MID> | swipe | "
            "signature | setup]\n",
            argv[0]);
    return 2;
  }
  int expectedType = atoi(argv[2]);
  check(dlopen("libQt6Core.so.6", RTLD_NOW | RTLD_NOLOAD) == NULL,
        "no Qt in the host before the library", NULL);

  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("FAIL: dlopen: %s\n", dlerror());
    return 1;
  }
  PINDevice_GetConfiguredDeviceFn configured =
      (PINDevice_GetConfiguredDeviceFn)dlsym(lib, "PINDevice_GetConfiguredDevice");
  PINDevice_GetResultMessageFn message =
      (PINDevice_GetResultMessageFn)dlsym(lib, "PINDevice_GetResultMessage");
  PINDevice_InitFn init = (PINDevice_InitFn)dlsym(lib, "PINDevice_Init");
  PINDevice_InitFn close = (PINDevice_InitFn)dlsym(lib, "PINDevice_Close");
  uint8_t* closing = (uint8_t*)dlsym(lib, "_ClosingApplication");
  if (!configured || !message || !init || !close || !closing) {
    printf("FAIL: the device exports are not all there\n");
    return 1;
  }
  check(*closing == 0, "_ClosingApplication is 0 while the library is loaded", NULL);
  check(dlsym(lib, "_ZN6pinpad9LibraryEv") == NULL, "internal names stay inside", NULL);

  {
    char detail[64];
    int type = configured();
    snprintf(detail, sizeof detail, "got %d, expected %d", type, expectedType);
    check(type == expectedType, "PINDevice_GetConfiguredDevice", detail);
  }

  for (int code = 0; code < 20; ++code) {
    const char* text = message(code);
    check(text && strcmp(text, kResultTexts[code]) == 0, "result text", text);
  }
  check(strcmp(message(20), "Unknown error code:  20") == 0, "text of 20", message(20));
  check(strcmp(message(-1), "Unknown error code:  -1") == 0, "text of -1", message(-1));

  if (argc == 5 && strcmp(argv[3], "mid") == 0) {
    PINDevice_GetDeviceMIDFn getMID =
        (PINDevice_GetDeviceMIDFn)dlsym(lib, "PINDevice_GetDeviceMID");
    char mid[KEYSTREL_TEXT_SIZE] = "";
    int got = getMID ? getMID(0, mid) : -1;
    char detail[KEYSTREL_TEXT_SIZE + 64];
    snprintf(detail, sizeof detail, "result %d, MID \"%s\"", got, mid);
    check(got == 0 && strcmp(mid, argv[4]) == 0, "PINDevice_GetDeviceMID", detail);
    check(close(0) == 0, "PINDevice_Close", NULL);
  } else if (argc == 4 && strcmp(argv[3], "swipe") == 0) {
    PINDevice_PromptCardSwipeFn swipe =
        (PINDevice_PromptCardSwipeFn)dlsym(lib, "PINDevice_PromptCardSwipe");
    char trackData[KEYSTREL_TRACK_DATA_SIZE] = "", t1[KEYSTREL_TEXT_SIZE] = "",
         t2[KEYSTREL_TEXT_SIZE] = "", t3[KEYSTREL_TEXT_SIZE] = "",
         cc[KEYSTREL_SWIPE_CARD_NUMBER_SIZE] = "", mm[KEYSTREL_SWIPE_EXPIRY_SIZE] = "",
         yy[KEYSTREL_SWIPE_EXPIRY_SIZE] = "", name[KEYSTREL_TEXT_SIZE] = "";
    int got = swipe ? swipe(0, trackData, t1, t2, t3, cc, mm, yy, name) : -1;
    printf("Result=%d\nTrackData=%s\nCCNum=%s\nExpMonth=%s\nExpYear=%s\nName=%s\n", got, trackData,
           cc, mm, yy, name);
    check(got == 0, "PINDevice_PromptCardSwipe", NULL);
    check(close(0) == 0, "PINDevice_Close", NULL);
  } else if (argc == 4 && strcmp(argv[3], "signature") == 0) {
    PINDevice_PromptSignatureFn sign =
        (PINDevice_PromptSignatureFn)dlsym(lib, "PINDevice_PromptSignature");
    char fileName[KEYSTREL_FILE_NAME_SIZE] = "";
    int got = sign ? sign(0, "Please sign", fileName, 0) : -1;
    printf("Result=%d\nFileName=%s\n", got, fileName);
    check(got == 0, "PINDevice_PromptSignature", NULL);
    check(close(0) == 0, "PINDevice_Close", NULL);
  } else if (argc == 4 && strcmp(argv[3], "setup") == 0) {
    PINDevice_EditSetupFn editSetup = (PINDevice_EditSetupFn)dlsym(lib, "PINDevice_EditSetup");
    check(editSetup != NULL, "PINDevice_EditSetup is there", NULL);
    if (editSetup) editSetup(0);
    check(configured() == expectedType, "the configured device after a cancelled set-up", NULL);
    check(close(0) == 0, "PINDevice_Close", NULL);
  } else if (argc == 5) {
    char detail[64];
    int want = atoi(argv[4]);
    int got = init(0);
    snprintf(detail, sizeof detail, "got %d, expected %d", got, want);
    check(got == want, "PINDevice_Init", detail);
    check(close(0) == 0, "PINDevice_Close with nothing open", NULL);
  }

  dlclose(lib);
  {
    void* again = dlopen(argv[1], RTLD_NOW | RTLD_NOLOAD);
    check(again == NULL, "the library unloads at dlclose", NULL);
    if (again) dlclose(again);
  }
  printf("%d checks, %d failed\n", checks, failures);
  return failures ? 1 : 0;
}
