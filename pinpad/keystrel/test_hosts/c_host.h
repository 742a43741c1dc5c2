/* What the C hosts that run lists of exports share: binding an export by its name, the "-" that
 * stands for an empty text on the command line and in the output, and loading the library named
 * first on the command line. */
#ifndef KEL_C_HOST_H
#define KEL_C_HOST_H

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define BIND(lib, name) __typeof__(name)* p_##name = (__typeof__(name)*)dlsym(lib, #name)

static inline const char* arg(const char* a) { return strcmp(a, "-") == 0 ? "" : a; }
static inline const char* out(const char* s) { return s[0] ? s : "-"; }

/* The library of "<program> <library> <call>...": exits with 2 without calls, 1 when it does not
 * load. */
static inline void* OpenHostLibrary(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <library> <call>...\n", argv[0]);
    exit(2);
  }
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("FAIL: dlopen: %s\n", dlerror());
    exit(1);
  }
  return lib;
}

#endif
