/* An outside host of libKeystrel.so, in C, for the WelchAllyn HHP pads: checks that it has no Qt
 * of its own, loads the library with dlopen, runs the exports its command line lists, in order,
 * printing one line per call, and unloads the library.
 *
 *   hhp_host <library> <call> [<call> ...]
 *
 * Calls (an argument "-" stands for the empty text):
 *   init | close | reset | logo             -> "<call> <result>"
 *   sig <title> <display 0|1>               -> "sig <result> <FileName>"
 *   swipe                                   -> "swipe <result> <CCNum> <month> <year> <name>"
 *   pin <card number> <amount>              -> "pin <result> <PIN block> <PIN key>"
 *   yesno <question>                        -> "yesno <result> <answer>"
 *   dc                                      -> "dc <result> <card type>"
 *   display <text>                          -> "display <result>"
 * An empty output prints as "-". Exits 0 when every call could be made, 2 on a usage error. */
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/keystrel/test_hosts/c_host.h"

int main(int argc, char** argv) {
  if (dlopen("libQt6Core.so.6", RTLD_NOW | RTLD_NOLOAD) != NULL) {
    printf("FAIL: Qt in the host before the library\n");
    return 1;
  }
  void* lib = OpenHostLibrary(argc, argv);
  BIND(lib, PINDevice_Init);
  BIND(lib, PINDevice_Close);
  BIND(lib, PINDevice_Reset);
  BIND(lib, PINDevice_ShowLogo);
  BIND(lib, PINDevice_PromptSignature);
  BIND(lib, PINDevice_PromptCardSwipe);
  BIND(lib, PINDevice_PromptPINEx);
  BIND(lib, PINDevice_PromptYesNo);
  BIND(lib, PINDevice_PromptDebitOrCredit);
  BIND(lib, PINDevice_DisplayText);
  if (!p_PINDevice_Init || !p_PINDevice_Close || !p_PINDevice_Reset || !p_PINDevice_ShowLogo ||
      !p_PINDevice_PromptSignature || !p_PINDevice_PromptCardSwipe || !p_PINDevice_PromptPINEx ||
      !p_PINDevice_PromptYesNo || !p_PINDevice_PromptDebitOrCredit || !p_PINDevice_DisplayText) {
    printf("FAIL: the exports are not all there\n");
    return 1;
  }

  for (int i = 2; i < argc; ++i) {
    const char* call = argv[i];
    int left = argc - i - 1;
    if (strcmp(call, "init") == 0) {
      printf("init %d\n", p_PINDevice_Init(0));
    } else if (strcmp(call, "close") == 0) {
      printf("close %d\n", p_PINDevice_Close(0));
    } else if (strcmp(call, "reset") == 0) {
      printf("reset %d\n", p_PINDevice_Reset(0));
    } else if (strcmp(call, "logo") == 0) {
      printf("logo %d\n", p_PINDevice_ShowLogo(0));
    } else if (strcmp(call, "sig") == 0 && left >= 2) {
      char file[KEYSTREL_FILE_NAME_SIZE] = "";
      int32_t r =
          p_PINDevice_PromptSignature(0, arg(argv[i + 1]), file, (uint8_t)atoi(argv[i + 2]));
      printf("sig %d %s\n", r, out(file));
      i += 2;
    } else if (strcmp(call, "swipe") == 0) {
      char data[KEYSTREL_TRACK_DATA_SIZE] = "", t1[KEYSTREL_TEXT_SIZE] = "";
      char t2[KEYSTREL_TEXT_SIZE] = "", t3[KEYSTREL_TEXT_SIZE] = "", name[KEYSTREL_TEXT_SIZE] = "";
      char cc[KEYSTREL_SWIPE_CARD_NUMBER_SIZE] = "", mm[KEYSTREL_SWIPE_EXPIRY_SIZE] = "";
      char yy[KEYSTREL_SWIPE_EXPIRY_SIZE] = "";
      int32_t r = p_PINDevice_PromptCardSwipe(0, data, t1, t2, t3, cc, mm, yy, name);
      printf("swipe %d %s %s %s %s\n", r, out(cc), out(mm), out(yy), out(name));
    } else if (strcmp(call, "pin") == 0 && left >= 2) {
      char block[KEYSTREL_PIN_SIZE] = "", key[KEYSTREL_PIN_SIZE] = "";
      int32_t r =
          p_PINDevice_PromptPINEx(0, "Enter PIN", arg(argv[i + 1]), arg(argv[i + 2]), block, key);
      printf("pin %d %s %s\n", r, out(block), out(key));
      i += 2;
    } else if (strcmp(call, "yesno") == 0 && left >= 1) {
      uint8_t answer = 7;
      int32_t r = p_PINDevice_PromptYesNo(0, arg(argv[i + 1]), &answer);
      printf("yesno %d %d\n", r, answer);
      i += 1;
    } else if (strcmp(call, "dc") == 0) {
      int32_t type = 7;
      int32_t r = p_PINDevice_PromptDebitOrCredit(0, &type);
      printf("dc %d %d\n", r, type);
    } else if (strcmp(call, "display") == 0 && left >= 1) {
      printf("display %d\n", p_PINDevice_DisplayText(0, arg(argv[i + 1])));
      i += 1;
    } else {
      fprintf(stderr, "unknown call or missing arguments: %s\n", call);
      return 2;
    }
    fflush(stdout);
  }
  if (dlclose(lib) != 0) {
    printf("FAIL: dlclose\n");
    return 1;
  }
  return 0;
}
