/* An outside caller of libKeystrel.so, in C: loads the library with dlopen, binds the card-store
 * exports by name and checks what they answer.
 *
 *   keystrel_cardstore_client <library> <caller marker> [unprovisioned]
 *
 * With "unprovisioned" no marker is set up in the installation, and no lookup may give data.
 * Prints one line per failed check and a summary; exits 0 when every check passed. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "pinpad/core/exports/keystrel_exports.h"

static int failures = 0;
static int checks = 0;

static void check(int ok, const char* what) {
  ++checks;
  if (!ok) {
    ++failures;
    printf("FAIL: %s\n", what);
  }
}

static const char kUntouched[] = "untouched";

struct Outputs {
  char card[128], track[256], expiry[16], extra[64];
};

static void prefill(struct Outputs* o) {
  strcpy(o->card, kUntouched);
  strcpy(o->track, kUntouched);
  strcpy(o->expiry, kUntouched);
  strcpy(o->extra, kUntouched);
}

static int untouched(const struct Outputs* o) {
  return strcmp(o->card, kUntouched) == 0 && strcmp(o->track, kUntouched) == 0 &&
         strcmp(o->expiry, kUntouched) == 0 && strcmp(o->extra, kUntouched) == 0;
}

static int holds(const struct Outputs* o, const char* card, const char* track, const char* expiry,
                 const char* extra) {
  return strcmp(o->card, card) == 0 && strcmp(o->track, track) == 0 &&
         strcmp(o->expiry, expiry) == 0 && strcmp(o->extra, extra) == 0;
}

/* "PLSECURETEMPID_", twelve digits of the time, then the save's number. */
static int isTempID(const char* id, const char* number) {
  size_t i;
  if (strncmp(id, "PLSECURETEMPID_", 15) != 0) return 0;
  for (i = 15; i < 27; ++i)
    if (id[i] < '0' || id[i] > '9') return 0;
  return strcmp(id + 27, number) == 0;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <library> <caller marker> [unprovisioned]\n", argv[0]);
    return 2;
  }
  const char* marker = argv[2];
  int unprovisioned = argc > 3 && strcmp(argv[3], "unprovisioned") == 0;

  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("FAIL: dlopen: %s\n", dlerror());
    return 1;
  }
  SaveSensitiveCCDataFn save = (SaveSensitiveCCDataFn)dlsym(lib, "SaveSensitiveCCData");
  GetSensitiveCCDataUsingIDFn byID =
      (GetSensitiveCCDataUsingIDFn)dlsym(lib, "GetSensitiveCCDataUsingID");
  GetSensitiveCCDataUsingMaskedCCFn byMasked =
      (GetSensitiveCCDataUsingMaskedCCFn)dlsym(lib, "GetSensitiveCCDataUsingMaskedCC");
  if (!save || !byID || !byMasked) {
    printf("FAIL: the card-store exports are not all there\n");
    return 1;
  }
  /* Only the listed names are exported: an internal function of the library is not reachable. */
  check(dlsym(lib, "_ZN6pinpad19TheSensitiveCCStoreEv") == NULL, "internal names stay inside");

  const char* card = "4111111111111111";
  const char* track = "%B4111111111111111^DOE/JOHN^2512101?;4111111111111111=2512101?";
  const char* extra = "caf\xE9 note"; /* Windows-1252 */
  char id[64] = "";
  struct Outputs o;

  check(save(card, track, "2512", extra, id) == 1, "save gives 1");
  check(isTempID(id, "1"), "the first save's id ends in 1");

  if (unprovisioned) {
    prefill(&o);
    check(byID(id, marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
          "no marker set up: by id gives 0");
    check(untouched(&o), "no marker set up: nothing copied by id");
    check(byMasked("XXXXXXXXXXXX1111", "", marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
          "no marker set up: by masked number gives 0");
    check(byMasked("GET_LAST", "", "", o.card, o.track, o.expiry, o.extra, 0) == 0,
          "no marker set up: an empty marker gives 0");
    check(untouched(&o), "no marker set up: nothing copied by masked number");
    printf("%d checks, %d failed\n", checks, failures);
    return failures ? 1 : 0;
  }

  /* By id, with the marker. */
  prefill(&o);
  check(byID(id, marker, o.card, o.track, o.expiry, o.extra, 0) == 1,
        "by id with the marker gives 1");
  check(holds(&o, card, track, "2512", extra), "by id gives the raw card, bytes as saved");

  /* A wrong marker, one differing in case only, an empty and a missing one: 0 and no data. */
  {
    char wrong[64], caseOnly[64];
    size_t i;
    strcpy(wrong, marker);
    wrong[0] = wrong[0] == 'Q' ? 'R' : 'Q';
    strcpy(caseOnly, marker);
    for (i = 0; caseOnly[i]; ++i) {
      char c = caseOnly[i];
      if (c >= 'a' && c <= 'z') {
        caseOnly[i] = (char)(c - 32);
        break;
      }
      if (c >= 'A' && c <= 'Z') {
        caseOnly[i] = (char)(c + 32);
        break;
      }
    }
    const char* refused[] = {wrong, caseOnly, "", NULL};
    for (i = 0; i < 4; ++i) {
      prefill(&o);
      check(byID(id, refused[i], o.card, o.track, o.expiry, o.extra, 1) == 0,
            "by id with a wrong marker gives 0");
      check(
          byMasked("XXXXXXXXXXXX1111", "", refused[i], o.card, o.track, o.expiry, o.extra, 1) == 0,
          "by masked number with a wrong marker gives 0");
      check(byMasked("GET_LAST", "", refused[i], o.card, o.track, o.expiry, o.extra, 1) == 0,
            "GET_LAST with a wrong marker gives 0");
      check(untouched(&o), "a wrong marker gets no data");
    }
  }

  /* By masked number, with and without the expiry filter. */
  prefill(&o);
  check(byMasked("XXXXXXXXXXXX1111", "", marker, o.card, o.track, o.expiry, o.extra, 0) == 1,
        "by masked number gives 1");
  check(holds(&o, card, track, "2512", extra), "by masked number gives the raw card");
  prefill(&o);
  check(byMasked("XXXXXXXXXXXX1111", "2512", marker, o.card, o.track, o.expiry, o.extra, 0) == 1,
        "the matching expiry filter gives 1");
  check(byMasked("XXXXXXXXXXXX1111", "2601", marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
        "another expiry gives 0");
  check(byMasked("XXXXXXXXXXXX2222", "", marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
        "another masked number gives 0");
  check(byMasked("4111111111111111", "", marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
        "the raw number is no masked number");

  /* GET_LAST keeps the record without the delete flag and removes it with it. */
  prefill(&o);
  check(byMasked("GET_LAST", "", marker, o.card, o.track, o.expiry, o.extra, 0) == 1,
        "GET_LAST gives 1");
  check(holds(&o, card, track, "2512", extra), "GET_LAST gives the latest card");
  check(byMasked("GET_LAST", "", marker, o.card, o.track, o.expiry, o.extra, 1) == 1,
        "GET_LAST with delete gives 1");
  prefill(&o);
  check(byMasked("GET_LAST", "", marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
        "GET_LAST with delete removed the record");
  check(byID(id, marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
        "the deleted record's id is gone");
  check(untouched(&o), "lookups of a deleted record copy nothing");

  /* Two saves in a row: the second replaces the first. */
  {
    char first[64] = "", second[64] = "";
    check(save("5500000000000004", "track of the first", "2701", "", first) == 1,
          "second save gives 1");
    check(isTempID(first, "2"), "the second save's id ends in 2");
    check(save("4012888888881881", "track of the second", "2809", "x", second) == 1,
          "third save gives 1");
    check(isTempID(second, "3"), "the third save's id ends in 3");
    prefill(&o);
    check(byID(first, marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
          "a replaced card's id is gone");
    check(byMasked("XXXXXXXXXXXX0004", "", marker, o.card, o.track, o.expiry, o.extra, 0) == 0,
          "a replaced card's masked number is gone");
    check(untouched(&o), "nothing copied for a replaced card");
    check(byID(second, marker, o.card, o.track, o.expiry, o.extra, 1) == 1,
          "by id with delete gives 1");
    check(holds(&o, "4012888888881881", "track of the second", "2809", "x"),
          "by id with delete gives the card");
    check(byID(second, marker, o.card, o.track, o.expiry, o.extra, 1) == 0,
          "a second identical lookup gives 0");
  }

  /* A save with nowhere to put the id saves nothing. */
  check(save(card, track, "2512", "", NULL) == 0, "a save without an id buffer gives 0");

  dlclose(lib);
  printf("%d checks, %d failed\n", checks, failures);
  return failures ? 1 : 0;
}
