/* An outside host of libKeystrel.so, in C, for the Canadian-debit pads: loads the library with
 * dlopen and runs the exports its command line lists, in order, printing one line per call.
 *
 *   canadian_debit_host <library> <call> [<call> ...]
 *
 * Calls (an argument "-" stands for the empty text):
 *   init                                       -> "init <result>"
 *   pin <track2> <amount> <type> <tip>         -> "pin <result> <PIN block> <MAC block>
 *                                                  <account type> <serial> <tip>"
 *   mac <amount> <account type> <seq> <track2> -> "mac <result> <MAC data>"
 *   validate                                   -> "validate <result> <MAC result>"
 *   serial                                     -> "serial <result> <serial number>"
 *   mid                                        -> "mid <result> <MID>"
 *   swipe                                      -> "swipe <result> <CCNum> <month> <year> <name>"
 *   op <operation> <language> <value1> <value2> -> "op <result>"
 *   close                                      -> "close <result>"
 * An empty output prints as "-". Exits 0 when every call could be made, 2 on a usage error. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pinpad/core/exports/keystrel_exports.h"

#define BIND(lib, name) __typeof__(name)* p_##name = (__typeof__(name)*)dlsym(lib, #name)

static const char* arg(const char* a) { return strcmp(a, "-") == 0 ? "" : a; }
static const char* out(const char* s) { return s[0] ? s : "-"; }

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <library> <call>...\n", argv[0]);
    return 2;
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("FAIL: dlopen: %s\n", dlerror());
    return 1;
  }
  BIND(lib, PINDevice_Init);
  BIND(lib, PINDevice_Close);
  BIND(lib, PINDevice_PromptCanadianDebitPIN);
  BIND(lib, PINDevice_GetCanadianDebitMACData);
  BIND(lib, PINDevice_GetCanadianDebitResponeValidation);
  BIND(lib, PINDevice_GetCanadianDebitSerialNo);
  BIND(lib, PINDevice_GetDeviceMID);
  BIND(lib, PINDevice_PromptCardSwipe);
  BIND(lib, PINDevice_CanadianDebitOperation);
  if (!p_PINDevice_Init || !p_PINDevice_Close || !p_PINDevice_PromptCanadianDebitPIN ||
      !p_PINDevice_GetCanadianDebitMACData || !p_PINDevice_GetCanadianDebitResponeValidation ||
      !p_PINDevice_GetCanadianDebitSerialNo || !p_PINDevice_GetDeviceMID ||
      !p_PINDevice_PromptCardSwipe || !p_PINDevice_CanadianDebitOperation) {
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
    } else if (strcmp(call, "pin") == 0 && left >= 4) {
      char pinBlock[KEYSTREL_TEXT_SIZE] = "", macBlock[KEYSTREL_TEXT_SIZE] = "";
      char account[KEYSTREL_ACCOUNT_TYPE_SIZE] = "", serial[KEYSTREL_SHORT_SIZE] = "";
      int32_t tip = -1;
      int32_t r = p_PINDevice_PromptCanadianDebitPIN(0, arg(argv[i + 1]), arg(argv[i + 2]), 1,
                                                     atoi(argv[i + 3]), atoi(argv[i + 4]), pinBlock,
                                                     macBlock, account, serial, &tip);
      printf("pin %d %s %s %s %s %d\n", r, out(pinBlock), out(macBlock), out(account), out(serial),
             tip);
      i += 4;
    } else if (strcmp(call, "mac") == 0 && left >= 4) {
      char mac[KEYSTREL_SHORT_SIZE] = "";
      int32_t r = p_PINDevice_GetCanadianDebitMACData(0, "", 0, arg(argv[i + 1]), arg(argv[i + 2]),
                                                      arg(argv[i + 3]), arg(argv[i + 4]), mac);
      printf("mac %d %s\n", r, out(mac));
      i += 4;
    } else if (strcmp(call, "validate") == 0) {
      char result[KEYSTREL_SHORT_SIZE] = "";
      int32_t r = p_PINDevice_GetCanadianDebitResponeValidation(
          0, 1, "A1B2C3D4", "MSGKEY0123456789", "PINKEY0123456789", "MACKEY0123456789", "00", "001",
          "100.00", "", "240131", "134500", 0, "AP1234", "7", result);
      printf("validate %d %s\n", r, out(result));
    } else if (strcmp(call, "serial") == 0) {
      char serial[KEYSTREL_TEXT_SIZE] = "";
      int32_t r = p_PINDevice_GetCanadianDebitSerialNo(0, serial);
      printf("serial %d %s\n", r, out(serial));
    } else if (strcmp(call, "mid") == 0) {
      char mid[KEYSTREL_TEXT_SIZE] = "";
      int32_t r = p_PINDevice_GetDeviceMID(0, mid);
      printf("mid %d %s\n", r, out(mid));
    } else if (strcmp(call, "swipe") == 0) {
      char data[KEYSTREL_TRACK_DATA_SIZE] = "", t1[KEYSTREL_TEXT_SIZE] = "";
      char t2[KEYSTREL_TEXT_SIZE] = "", t3[KEYSTREL_TEXT_SIZE] = "", name[KEYSTREL_TEXT_SIZE] = "";
      char cc[KEYSTREL_SWIPE_CARD_NUMBER_SIZE] = "", mm[KEYSTREL_SWIPE_EXPIRY_SIZE] = "";
      char yy[KEYSTREL_SWIPE_EXPIRY_SIZE] = "";
      int32_t r = p_PINDevice_PromptCardSwipe(0, data, t1, t2, t3, cc, mm, yy, name);
      printf("swipe %d %s %s %s %s\n", r, out(cc), out(mm), out(yy), out(name));
    } else if (strcmp(call, "op") == 0 && left >= 4) {
      int32_t r = p_PINDevice_CanadianDebitOperation(0, atoi(argv[i + 1]), atoi(argv[i + 2]),
                                                     arg(argv[i + 3]), arg(argv[i + 4]));
      printf("op %d\n", r);
      i += 4;
    } else {
      fprintf(stderr, "unknown call or missing arguments: %s\n", call);
      return 2;
    }
    fflush(stdout);
  }
  dlclose(lib);
  return 0;
}
