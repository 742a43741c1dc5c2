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
 *   port <device path>                      -> "port free" when the serial device opens and
 *                                              locks as the library's port does, else "port held"
 *   both <gate> <call> [<arguments>]        -> the call's line, then "other " and its line
 * "both" makes the call on the main thread and the same call from a second thread, which starts
 * once the file <gate> exists ("-": once the main thread is about to call) and makes the file
 * "<gate>.done" when its call has come back; the main thread's line comes first.
 * An empty output prints as "-". Exits 0 when every call could be made, 2 on a usage error. */
#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/keystrel/test_hosts/c_host.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

/* The exports the calls use, bound by name. */
typedef struct {
  __typeof__(PINDevice_Init)* Init;
  __typeof__(PINDevice_Close)* Close;
  __typeof__(PINDevice_Reset)* Reset;
  __typeof__(PINDevice_ShowLogo)* ShowLogo;
  __typeof__(PINDevice_PromptSignature)* PromptSignature;
  __typeof__(PINDevice_PromptCardSwipe)* PromptCardSwipe;
  __typeof__(PINDevice_PromptPINEx)* PromptPINEx;
  __typeof__(PINDevice_PromptYesNo)* PromptYesNo;
  __typeof__(PINDevice_PromptDebitOrCredit)* PromptDebitOrCredit;
  __typeof__(PINDevice_DisplayText)* DisplayText;
} BoundExports;

static BoundExports x;

/* Makes the call at argv[i] with its arguments, its output line in `line`; the number of
 * arguments it took, -1 for an unknown call or missing arguments. */
static int RunCall(int argc, char** argv, int i, char* line, size_t size) {
  const char* call = argv[i];
  int left = argc - i - 1;
  if (strcmp(call, "init") == 0) {
    snprintf(line, size, "init %d", x.Init(0));
    return 0;
  }
  if (strcmp(call, "close") == 0) {
    snprintf(line, size, "close %d", x.Close(0));
    return 0;
  }
  if (strcmp(call, "reset") == 0) {
    snprintf(line, size, "reset %d", x.Reset(0));
    return 0;
  }
  if (strcmp(call, "logo") == 0) {
    snprintf(line, size, "logo %d", x.ShowLogo(0));
    return 0;
  }
  if (strcmp(call, "sig") == 0 && left >= 2) {
    char file[KEYSTREL_FILE_NAME_SIZE] = "";
    int32_t r = x.PromptSignature(0, arg(argv[i + 1]), file, (uint8_t)atoi(argv[i + 2]));
    snprintf(line, size, "sig %d %s", r, out(file));
    return 2;
  }
  if (strcmp(call, "swipe") == 0) {
    char data[KEYSTREL_TRACK_DATA_SIZE] = "", t1[KEYSTREL_TEXT_SIZE] = "";
    char t2[KEYSTREL_TEXT_SIZE] = "", t3[KEYSTREL_TEXT_SIZE] = "", name[KEYSTREL_TEXT_SIZE] = "";
    char cc[KEYSTREL_SWIPE_CARD_NUMBER_SIZE] = "", mm[KEYSTREL_SWIPE_EXPIRY_SIZE] = "";
    char yy[KEYSTREL_SWIPE_EXPIRY_SIZE] = "";
    int32_t r = x.PromptCardSwipe(0, data, t1, t2, t3, cc, mm, yy, name);
    snprintf(line, size, "swipe %d %s %s %s %s", r, out(cc), out(mm), out(yy), out(name));
    return 0;
  }
  if (strcmp(call, "pin") == 0 && left >= 2) {
    char block[KEYSTREL_PIN_SIZE] = "", key[KEYSTREL_PIN_SIZE] = "";
    int32_t r = x.PromptPINEx(0, "Enter PIN", arg(argv[i + 1]), arg(argv[i + 2]), block, key);
    snprintf(line, size, "pin %d %s %s", r, out(block), out(key));
    return 2;
  }
  if (strcmp(call, "yesno") == 0 && left >= 1) {
    uint8_t answer = 7;
    int32_t r = x.PromptYesNo(0, arg(argv[i + 1]), &answer);
    snprintf(line, size, "yesno %d %d", r, answer);
    return 1;
  }
  if (strcmp(call, "dc") == 0) {
    int32_t type = 7;
    int32_t r = x.PromptDebitOrCredit(0, &type);
    snprintf(line, size, "dc %d %d", r, type);
    return 0;
  }
  if (strcmp(call, "display") == 0 && left >= 1) {
    snprintf(line, size, "display %d", x.DisplayText(0, arg(argv[i + 1])));
    return 1;
  }
  if (strcmp(call, "port") == 0 && left >= 1) {
    int fd = open(argv[i + 1], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) close(fd);
    snprintf(line, size, "port %s", free ? "free" : "held");
    return 1;
  }
  return -1;
}

/* The second caller of "both": waits until the main thread is about to make its call, then makes
 * the same call. */
typedef struct {
  int argc;
  char** argv;
  int i;
  const char* gate;
  char line[512];
  int taken;
  int started;
  pthread_mutex_t mutex;
  pthread_cond_t cond;
} Other;

static void* OtherCaller(void* p) {
  Other* o = (Other*)p;
  pthread_mutex_lock(&o->mutex);
  while (!o->started) pthread_cond_wait(&o->cond, &o->mutex);
  pthread_mutex_unlock(&o->mutex);
  if (strcmp(o->gate, "-") != 0)
    while (access(o->gate, F_OK) != 0) usleep(5000);
  o->taken = RunCall(o->argc, o->argv, o->i, o->line, sizeof o->line);
  if (strcmp(o->gate, "-") != 0) {
    char done[4096];
    snprintf(done, sizeof done, "%s.done", o->gate);
    FILE* f = fopen(done, "w");
    if (f) fclose(f);
  }
  return NULL;
}

int main(int argc, char** argv) {
  if (dlopen("libQt6Core.so.6", RTLD_NOW | RTLD_NOLOAD) != NULL) {
    printf("FAIL: Qt in the host before the library\n");
    return 1;
  }
  void* lib = OpenHostLibrary(argc, argv);
  x.Init = (__typeof__(x.Init))dlsym(lib, "PINDevice_Init");
  x.Close = (__typeof__(x.Close))dlsym(lib, "PINDevice_Close");
  x.Reset = (__typeof__(x.Reset))dlsym(lib, "PINDevice_Reset");
  x.ShowLogo = (__typeof__(x.ShowLogo))dlsym(lib, "PINDevice_ShowLogo");
  x.PromptSignature = (__typeof__(x.PromptSignature))dlsym(lib, "PINDevice_PromptSignature");
  x.PromptCardSwipe = (__typeof__(x.PromptCardSwipe))dlsym(lib, "PINDevice_PromptCardSwipe");
  x.PromptPINEx = (__typeof__(x.PromptPINEx))dlsym(lib, "PINDevice_PromptPINEx");
  x.PromptYesNo = (__typeof__(x.PromptYesNo))dlsym(lib, "PINDevice_PromptYesNo");
  x.PromptDebitOrCredit =
      (__typeof__(x.PromptDebitOrCredit))dlsym(lib, "PINDevice_PromptDebitOrCredit");
  x.DisplayText = (__typeof__(x.DisplayText))dlsym(lib, "PINDevice_DisplayText");
  if (!x.Init || !x.Close || !x.Reset || !x.ShowLogo || !x.PromptSignature || !x.PromptCardSwipe ||
      !x.PromptPINEx || !x.PromptYesNo || !x.PromptDebitOrCredit || !x.DisplayText) {
    printf("FAIL: the exports are not all there\n");
    return 1;
  }

  for (int i = 2; i < argc; ++i) {
    char line[512];
    if (strcmp(argv[i], "both") == 0 && i + 2 < argc) {
      Other other = {.argc = argc, .argv = argv, .i = i + 2, .gate = argv[i + 1], .taken = -1};
      pthread_mutex_init(&other.mutex, NULL);
      pthread_cond_init(&other.cond, NULL);
      pthread_t thread;
      if (pthread_create(&thread, NULL, OtherCaller, &other) != 0) {
        printf("FAIL: no second thread\n");
        return 1;
      }
      pthread_mutex_lock(&other.mutex);
      other.started = 1;
      pthread_cond_signal(&other.cond);
      pthread_mutex_unlock(&other.mutex);
      int taken = RunCall(argc, argv, i + 2, line, sizeof line);
      pthread_join(thread, NULL);
      if (taken < 0) {
        fprintf(stderr, "unknown call or missing arguments: %s\n", argv[i + 2]);
        return 2;
      }
      printf("%s\nother %s\n", line, other.line);
      pthread_mutex_destroy(&other.mutex);
      pthread_cond_destroy(&other.cond);
      i += 2 + taken;
    } else {
      int taken = RunCall(argc, argv, i, line, sizeof line);
      if (taken < 0) {
        fprintf(stderr, "unknown call or missing arguments: %s\n", argv[i]);
        return 2;
      }
      printf("%s\n", line);
      i += taken;
    }
    fflush(stdout);
  }
  if (dlclose(lib) != 0) {
    printf("FAIL: dlclose\n");
    return 1;
  }
  return 0;
}
