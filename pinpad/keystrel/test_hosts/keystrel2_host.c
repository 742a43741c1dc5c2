/* An outside host of libKeystrel.so, in C, that runs a list of device exports and prints one
 * line per call with its result and outputs (card outputs as the library hands them to a caller
 * without the marker). For the tests of the second-generation and OPOS paths, which read the
 * simulated server's or pad's log beside it.
 *
 *   keystrel2_host <library> <call>...
 *
 * Calls: Init, Close, Caps, CanadianCaps, Swipe, DebitOrCredit, YesNo:<text>, PIN:<card>:<amount>,
 * PINEx:<title>:<card>:<amount>, Signature:<title>[:0] (":0": without showing the signature on
 * the PC), Tip, TipEx:<language>:<amount>, Fleet:<n>, Display:<text>, Logo, MID. Exits 0 when
 * every call was made. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pinpad/core/exports/keystrel_exports.h"

/* The type, the name and then fifteen flag bytes, as many as the Caps branch passes. The pointer
   comes from dlsym as a void*, so the compiler cannot check this list against the library: a
   change in the export has to be repeated here by hand. */
typedef int32_t (*CapsEx2Fn)(int32_t*, char*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*,
                             uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*,
                             uint8_t*, uint8_t*, uint8_t*);
typedef int32_t (*CanadianCapsFn)(int32_t*, char*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*,
                                  uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*, uint8_t*,
                                  uint8_t*);
/* All eight outputs have the same type, so two swapped buffers would still compile. The order is
   the track data, tracks 1 to 3, card number, month, year and name. */
typedef int32_t (*SwipeFn)(uint32_t, char*, char*, char*, char*, char*, char*, char*, char*);
typedef int32_t (*IntOutFn)(uint32_t, int32_t*);
typedef int32_t (*YesNoFn)(uint32_t, const char*, uint8_t*);
typedef int32_t (*PINExFn)(uint32_t, const char*, const char*, const char*, char*, char*);
typedef int32_t (*SignatureFn)(uint32_t, const char*, char*, uint8_t);
typedef int32_t (*TipExFn)(uint32_t, int32_t, const char*, int32_t*);
typedef int32_t (*FleetFn)(uint32_t, uint16_t, char*);
typedef int32_t (*TextFn)(uint32_t, const char*);
typedef int32_t (*TextOutFn)(uint32_t, char*);

static void* lib;
/* Looks an export up only when a call needs it, so a library without some export still serves a
   list that does not use it. A missing one ends the host with 1, after the lines of the calls
   already made. */
static void* sym(const char* name) {
  void* p = dlsym(lib, name);
  if (!p) {
    printf("missing %s\n", name);
    exit(1);
  }
  return p;
}

/* The n-th ":"-separated field of a call (from 1), copied into `out`. */
static const char* field(const char* call, int n, char* out, size_t size) {
  /* Steps past n colons: with n = 2, "PIN:12:5.00" leaves p at "5.00". p turns null when there are
     fewer colons. */
  const char* p = call;
  for (int i = 0; i < n && p; ++i) {
    p = strchr(p, ':');
    if (p) ++p;
  }
  out[0] = 0;
  /* A missing field reads as an empty one, so callers get a usable text in both cases. */
  if (!p) return out;
  /* The next colon ends the field, so a text given on the command line cannot hold one itself. A
     field too long for the buffer is cut to leave room for the closing zero: 255 characters in the
     buffers of main. */
  size_t len = strcspn(p, ":");
  if (len >= size) len = size - 1;
  memcpy(out, p, len);
  out[len] = 0;
  return out;
}

/* Any nonzero byte prints as 1, so a flag's exact value does not show. */
static void flags(const uint8_t* f, int n) {
  for (int i = 0; i < n; ++i) putchar(f[i] ? '1' : '0');
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <library> <call>...\n", argv[0]);
    return 2;
  }
  lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("dlopen: %s\n", dlerror());
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const char* c = argv[i];
    /* One buffer per field, because up to three fields of a call are passed at the same time. */
    char a[256], b[256], d[256];
    if (strcmp(c, "Init") == 0 || strcmp(c, "Close") == 0 || strcmp(c, "Logo") == 0) {
      /* These three are called through one function type, with the device number as the only
         argument, so the first letter is enough to pick the export. */
      const char* name = c[0] == 'I'   ? "PINDevice_Init"
                         : c[0] == 'C' ? "PINDevice_Close"
                                       : "PINDevice_ShowLogo";
      printf("%s %d\n", c, ((PINDevice_InitFn)sym(name))(0));
    } else if (strcmp(c, "Caps") == 0) {
      /* Starts at a value that shows in the line if the call leaves the output unwritten; the -9
         and 9 further down serve the same way. */
      int32_t type = -1;
      char name[KEYSTREL_TEXT_SIZE] = "";
      uint8_t f[15] = {0};
      int32_t r = ((CapsEx2Fn)sym("PINDevice_GetConfiguredDeviceCapsEx2"))(
          &type, name, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10],
          &f[11], &f[12], &f[13], &f[14]);
      printf("Caps %d type=%d name=%s flags=", r, type, name);
      flags(f, 15);
      putchar('\n');
    } else if (strcmp(c, "CanadianCaps") == 0) {
      int32_t type = -1;
      char name[KEYSTREL_TEXT_SIZE] = "";
      uint8_t f[12] = {0};
      int32_t r = ((CanadianCapsFn)sym("PINDevice_GetCanadianDebitDeviceCaps"))(
          &type, name, &f[0], &f[1], &f[2], &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10],
          &f[11]);
      printf("CanadianCaps %d type=%d name=%s flags=", r, type, name);
      flags(f, 12);
      putchar('\n');
    } else if (strcmp(c, "Swipe") == 0) {
      char t[KEYSTREL_TRACK_DATA_SIZE] = "", t1[KEYSTREL_TEXT_SIZE] = "",
           t2[KEYSTREL_TEXT_SIZE] = "", t3[KEYSTREL_TEXT_SIZE] = "",
           cc[KEYSTREL_SWIPE_CARD_NUMBER_SIZE] = "", m[KEYSTREL_SWIPE_EXPIRY_SIZE] = "",
           y[KEYSTREL_SWIPE_EXPIRY_SIZE] = "", n[KEYSTREL_TEXT_SIZE] = "";
      int32_t r = ((SwipeFn)sym("PINDevice_PromptCardSwipe"))(0, t, t1, t2, t3, cc, m, y, n);
      /* Month and year print without a gap, "12" and "27" as exp=1227. Of track 1 only the
         presence of the 15-character prefix is told, not what follows it. */
      printf("Swipe %d ccNum=%s exp=%s%s idGiven=%d\n", r, cc, m, y,
             strncmp(t1, "PLSECURETEMPID_", 15) == 0);
    } else if (strcmp(c, "DebitOrCredit") == 0 || strcmp(c, "Tip") == 0) {
      int32_t v = -9;
      int32_t r = ((IntOutFn)sym(c[0] == 'D' ? "PINDevice_PromptDebitOrCredit"
                                             : "PINDevice_PromptTip"))(0, &v);
      printf("%s %d value=%d\n", c, r, v);
    } else if (strncmp(c, "YesNo:", 6) == 0) {
      uint8_t yes = 9;
      int32_t r = ((YesNoFn)sym("PINDevice_PromptYesNo"))(0, field(c, 1, a, sizeof a), &yes);
      printf("YesNo %d yes=%d\n", r, yes);
    } else if (strncmp(c, "PIN:", 4) == 0 || strncmp(c, "PINEx:", 6) == 0) {
      char block[KEYSTREL_PIN_SIZE] = "", key[KEYSTREL_PIN_SIZE] = "";
      int32_t r;
      /* The fourth character tells the two apart: ':' in "PIN:", 'E' in "PINEx:". PINEx has the
         title as its first field, which moves card and amount to fields 2 and 3. */
      if (c[3] == ':')
        r = ((PINDevice_PromptPINFn)sym("PINDevice_PromptPIN"))(
            0, field(c, 1, a, sizeof a), field(c, 2, b, sizeof b), block, key);
      else
        r = ((PINExFn)sym("PINDevice_PromptPINEx"))(0, field(c, 1, a, sizeof a),
                                                    field(c, 2, b, sizeof b),
                                                    field(c, 3, d, sizeof d), block, key);
      /* Prints the call's name up to its colon, and only whether a PIN block came back, not the
         block or the key. */
      printf("%.*s %d pinBlock=%s\n", (int)strcspn(c, ":"), c, r, block[0] ? "given" : "empty");
    } else if (strncmp(c, "Signature:", 10) == 0) {
      char file[KEYSTREL_FILE_NAME_SIZE] = "";
      /* Only a second field of exactly "0" turns the display off; without that field the
         comparison is with an empty text and gives 1. */
      const uint8_t display = strcmp(field(c, 2, b, sizeof b), "0") != 0;
      int32_t r = ((SignatureFn)sym("PINDevice_PromptSignature"))(0, field(c, 1, a, sizeof a), file,
                                                                  display);
      printf("Signature %d file=%s\n", r, file);
    } else if (strncmp(c, "TipEx:", 6) == 0) {
      int32_t tip = -9;
      int32_t r = ((TipExFn)sym("PINDevice_PromptTipEx"))(0, atoi(field(c, 1, a, sizeof a)),
                                                          field(c, 2, b, sizeof b), &tip);
      printf("TipEx %d tip=%d\n", r, tip);
    } else if (strncmp(c, "Fleet:", 6) == 0) {
      char value[KEYSTREL_TEXT_SIZE] = "";
      /* The cast keeps the low 16 bits, so 65537 would be asked for as 1; a field that is not a
         number gives 0. */
      int32_t r = ((FleetFn)sym("PINDevice_PromptFleet"))(
          0, (uint16_t)atoi(field(c, 1, a, sizeof a)), value);
      printf("Fleet %d value=%s\n", r, value);
    } else if (strncmp(c, "Display:", 8) == 0) {
      printf("Display %d\n", ((TextFn)sym("PINDevice_DisplayText"))(0, field(c, 1, a, sizeof a)));
    } else if (strcmp(c, "MID") == 0) {
      char mid[KEYSTREL_TEXT_SIZE] = "";
      int32_t r = ((TextOutFn)sym("PINDevice_GetDeviceMID"))(0, mid);
      printf("MID %d mid=%s\n", r, mid);
    } else {
      /* Stops at the first unknown name: the calls before it have been made, those after it are
         not. */
      printf("unknown call %s\n", c);
      return 2;
    }
  }
  dlclose(lib);
  /* A call's own result does not change the exit code; a failed one shows only in its printed
     line. */
  return 0;
}
