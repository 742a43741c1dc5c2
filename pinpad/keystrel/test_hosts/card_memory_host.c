/* An outside host of libKeystrel.so, in C, that looks for card data left in its own memory:
 *
 *   card_memory_host <library> <needles> <call>...
 *
 * runs the calls ("init", "swipe", "close"), each printing "<call> <result>", and then reads
 * every writable mapping of the process that is not left out of core dumps (what a core of it
 * would hold) for each needle: as it is, as UTF-16 and, when it is all digits, as packed BCD.
 * <needles> are texts separated by ",", each character given as two hexadecimal digits of its
 * byte XOR 0x5A, so the command line never holds a needle itself. The needles, the swipe's
 * output buffers (the host was given those on purpose) and the scan's own buffer live on pages
 * left out of core dumps, and so are not searched. Prints "found <needle> <encoding> in
 * <mapping>" for each hit and "clean" when there is none; exits 0 only when clean.
 *
 * The host is its own memory allocator (outside the sanitizer build, which brings its own that
 * keeps freed blocks aside): blocks are cut from one large mapping and never reused, so a copy
 * that was freed without being wiped stays whole for the scan to find, where the C library's
 * allocator would overwrite the start of a freed block or hand it out again. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

#include "pinpad/core/exports/keystrel_exports.h"
#include "pinpad/keystrel/test_hosts/c_host.h"

/* --- The never-reusing allocator ------------------------------------------------------------ */

#if defined(__SANITIZE_ADDRESS__)
#define KEEPS_FREED_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEEPS_FREED_BLOCKS 0
#endif
#endif
#ifndef KEEPS_FREED_BLOCKS
#define KEEPS_FREED_BLOCKS 1
#endif

#if KEEPS_FREED_BLOCKS
#include <errno.h>
#include <signal.h>

enum { kHeapBytes = 1 << 30 /* address space only: pages come as they are touched */ };
static char* heapStart;
static size_t heapUsed;

/* A reservation starts with its length and the offset of its block; the block has its number
 * and its size in the 16 bytes before it. Blocks are numbered in the order they are handed out,
 * so that a copy found can be traced to where it was made: CARD_MEMORY_TRAP=<number> stops the
 * host (SIGTRAP, for a debugger) as that block is handed out. */
static void* CutBlock(size_t size, size_t alignment) {
  if (!heapStart) {
    void* m = mmap(NULL, (size_t)kHeapBytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) abort();
    char* expected = NULL;
    if (!__atomic_compare_exchange_n(&heapStart, &expected, (char*)m, 0, __ATOMIC_SEQ_CST,
                                     __ATOMIC_SEQ_CST))
      munmap(m, (size_t)kHeapBytes);
  }
  if (alignment < 16) alignment = 16;
  const size_t length = (32 + alignment + size + 15) & ~(size_t)15;
  const size_t at = __atomic_fetch_add(&heapUsed, length, __ATOMIC_SEQ_CST);
  if (at + length > (size_t)kHeapBytes) {
    errno = ENOMEM;
    return NULL;
  }
  const uintptr_t start = (uintptr_t)heapStart + at;
  const uintptr_t block = (start + 32 + alignment - 1) & ~(uintptr_t)(alignment - 1);
  static size_t blocks, trap = (size_t)-1;
  const size_t number = __atomic_add_fetch(&blocks, 1, __ATOMIC_SEQ_CST);
  if (number == 1) {
    const char* t = getenv("CARD_MEMORY_TRAP");
    if (t) trap = (size_t)strtoull(t, NULL, 10);
  }
  ((size_t*)block)[-2] = number;
  ((size_t*)block)[-1] = size;
  ((size_t*)start)[1] = block - start;
  __atomic_store_n(&((size_t*)start)[0], length, __ATOMIC_SEQ_CST);
  if (number == trap) raise(SIGTRAP);
  return (void*)block;
}

static int OnHeap(const void* p) {
  return heapStart && (const char*)p >= heapStart && (const char*)p < heapStart + kHeapBytes;
}

void* malloc(size_t size) { return CutBlock(size, 16); }
void free(void* p) { (void)p; /* never reused: what the block held stays for the scan */ }
void* calloc(size_t n, size_t size) {
  if (size && n > (size_t)-1 / size) {
    errno = ENOMEM;
    return NULL;
  }
  return CutBlock(n * size, 16); /* fresh pages are zero */
}
void* realloc(void* p, size_t size) {
  if (!p) return malloc(size);
  if (!OnHeap(p)) abort(); /* every block of the process comes from here */
  void* q = malloc(size);
  if (!q) return NULL;
  const size_t old = ((size_t*)p)[-1];
  memcpy(q, p, old < size ? old : size);
  return q;
}
void* reallocarray(void* p, size_t n, size_t size) {
  if (size && n > (size_t)-1 / size) {
    errno = ENOMEM;
    return NULL;
  }
  return realloc(p, n * size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* p = CutBlock(size, alignment);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* aligned_alloc(size_t alignment, size_t size) { return CutBlock(size, alignment); }
void* memalign(size_t alignment, size_t size) { return CutBlock(size, alignment); }
void* valloc(size_t size) { return CutBlock(size, 4096); }
void* pvalloc(size_t size) { return CutBlock((size + 4095) & ~(size_t)4095, 4096); }
size_t malloc_usable_size(void* p) { return p && OnHeap(p) ? ((size_t*)p)[-1] : 0; }
#endif

/* --- The scan --------------------------------------------------------------------------------- */

enum { kArena = 4 << 20, kChunk = 1 << 20, kMaxPatterns = 32, kMaxPattern = 128 };

struct Pattern {
  int needle;
  const char* encoding;
  size_t length;
  unsigned char bytes[kMaxPattern];
};

/* Everything the scan keeps: on one excluded mapping. */
struct Excluded {
  struct Pattern patterns[kMaxPatterns];
  int count;
  char track[KEYSTREL_TRACK_DATA_SIZE], t1[KEYSTREL_TEXT_SIZE], t2[KEYSTREL_TEXT_SIZE],
      t3[KEYSTREL_TEXT_SIZE], name[KEYSTREL_TEXT_SIZE];
  char cc[KEYSTREL_SWIPE_CARD_NUMBER_SIZE], mm[KEYSTREL_SWIPE_EXPIRY_SIZE],
      yy[KEYSTREL_SWIPE_EXPIRY_SIZE];
  char line[512];
  unsigned char hidden[2 * 48 + kMaxPattern];
  unsigned char chunk[kChunk + kMaxPattern];
};

static struct Excluded* x;

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static struct Pattern* NewPattern(int needle, const char* encoding) {
  if (x->count == kMaxPatterns) {
    printf("FAIL: too many needles\n");
    exit(2);
  }
  struct Pattern* p = &x->patterns[x->count++];
  p->needle = needle;
  p->encoding = encoding;
  p->length = 0;
  return p;
}

/* The needles of the command line, each with its encodings. */
static void ReadNeedles(const char* given) {
  int needle = 0;
  while (*given) {
    struct Pattern* text = NewPattern(needle, "text");
    int digits = 1;
    while (*given && *given != ',') {
      const int hi = HexDigit(given[0]), lo = given[1] ? HexDigit(given[1]) : -1;
      if (hi < 0 || lo < 0 || text->length == kMaxPattern / 2) {
        printf("FAIL: a needle is malformed\n");
        exit(2);
      }
      const unsigned char c = (unsigned char)(((hi << 4) | lo) ^ 0x5A);
      text->bytes[text->length++] = c;
      if (c < '0' || c > '9') digits = 0;
      given += 2;
    }
    if (*given == ',') ++given;
    struct Pattern* wide = NewPattern(needle, "UTF-16");
    for (size_t i = 0; i < text->length; ++i) {
      wide->bytes[wide->length++] = text->bytes[i];
      wide->bytes[wide->length++] = 0;
    }
    if (digits && text->length % 2 == 0) {
      struct Pattern* bcd = NewPattern(needle, "packed BCD");
      for (size_t i = 0; i < text->length; i += 2)
        bcd->bytes[bcd->length++] =
            (unsigned char)(((text->bytes[i] - '0') << 4) | (text->bytes[i + 1] - '0'));
    }
    ++needle;
  }
}

/* What lies around a hit, every needle in it left out, so that a failure says whose copy it is
 * without printing one. */
static void PrintAround(const unsigned char* hit, size_t length, const unsigned char* begin,
                        const unsigned char* end) {
  const unsigned char* from = hit - begin > 48 ? hit - 48 : begin;
  const unsigned char* to = end - (hit + length) > 48 ? hit + length + 48 : end;
  const size_t n = (size_t)(to - from);
  memset(x->hidden, 0, n);
  for (int p = 0; p < x->count; ++p) {
    const struct Pattern* pat = &x->patterns[p];
    for (const unsigned char* at = from; (size_t)(to - at) >= pat->length;) {
      const unsigned char* found = memmem(at, (size_t)(to - at), pat->bytes, pat->length);
      if (!found) break;
      memset(x->hidden + (found - from), 1, pat->length);
      at = found + 1;
    }
  }
  for (size_t i = 0; i < n; ++i)
    putchar(x->hidden[i] ? '*' : (from[i] >= 0x20 && from[i] < 0x7F ? from[i] : '.'));
  putchar('\n');
}

/* " (block <n>)" when the address lies in a block of the allocator above, else nothing. */
static const char* BlockOf(uintptr_t address) {
#if KEEPS_FREED_BLOCKS
  static char text[48];
  const uintptr_t start = (uintptr_t)heapStart, end = start + heapUsed;
  if (address < start || address >= end) return "";
  /* Reservations follow each other: walk them to the one holding the address. */
  for (uintptr_t at = start; at < end;) {
    const size_t length = __atomic_load_n(&((size_t*)at)[0], __ATOMIC_SEQ_CST);
    if (length == 0) break; /* one being cut right now */
    if (address < at + length) {
      const uintptr_t block = at + ((size_t*)at)[1];
      snprintf(text, sizeof text, " (block %zu)", ((size_t*)block)[-2]);
      return text;
    }
    at += length;
  }
#else
  (void)address;
#endif
  return "";
}

/* Reads [from, to) through /proc/self/mem (a page that cannot be read is skipped, never a
 * fault) and reports each pattern found. */
static int ScanRange(int mem, uintptr_t from, uintptr_t to, const char* what) {
  int hits = 0;
  size_t carried = 0;
  for (uintptr_t at = from; at < to;) {
    const size_t want = to - at < kChunk ? (size_t)(to - at) : (size_t)kChunk;
    const ssize_t got = pread(mem, x->chunk + carried, want, (off_t)at);
    if (got <= 0) {
      at += 4096;
      carried = 0;
      continue;
    }
    const size_t have = carried + (size_t)got;
    for (int p = 0; p < x->count; ++p) {
      const struct Pattern* pat = &x->patterns[p];
      const unsigned char* hit =
          have >= pat->length ? memmem(x->chunk, have, pat->bytes, pat->length) : NULL;
      if (hit) {
        /* chunk[0] is the byte at address `at - carried`. */
        printf("found needle %d (%s) in %s%s: ", pat->needle, pat->encoding, what,
               BlockOf(at - carried + (uintptr_t)(hit - x->chunk)));
        PrintAround(hit, pat->length, x->chunk, x->chunk + have);
        ++hits;
      }
    }
    /* The tail goes with the next chunk, so a copy across the border is seen. */
    carried = have < kMaxPattern ? have : kMaxPattern;
    memmove(x->chunk, x->chunk + have - carried, carried);
    at += (uintptr_t)got;
  }
  return hits;
}

/* Every writable mapping not marked "dd" in smaps. */
static int ScanMemory(void) {
  FILE* smaps = fopen("/proc/self/smaps", "r");
  int mem = open("/proc/self/mem", O_RDONLY);
  if (!smaps || mem < 0) {
    printf("FAIL: cannot read the process's memory\n");
    exit(1);
  }
  /* The mappings first, then the reads: reading must not change the list being read. */
  static struct {
    uintptr_t from, to;
    int writable, excluded;
    char what[160];
  } maps[4096];
  int n = 0;
  while (fgets(x->line, sizeof x->line, smaps)) {
    unsigned long from, to;
    char perms[8];
    int end = 0;
    if (sscanf(x->line, "%lx-%lx %7s %*s %*s %*s%n", &from, &to, perms, &end) == 3 &&
        strchr(x->line, ':') > strchr(x->line, ' ')) {
      if (n == (int)(sizeof maps / sizeof maps[0])) break;
      maps[n].from = from;
      maps[n].to = to;
      maps[n].writable = perms[0] == 'r' && perms[1] == 'w';
      maps[n].excluded = 0;
      const char* name = x->line + end;
      while (*name == ' ') ++name;
      snprintf(maps[n].what, sizeof maps[n].what, "%lx-%lx %s", from, to,
               *name && *name != '\n' ? name : "(anonymous)\n");
      maps[n].what[strcspn(maps[n].what, "\n")] = 0;
      ++n;
    } else if (n > 0 && strncmp(x->line, "VmFlags:", 8) == 0 && strstr(x->line, " dd")) {
      maps[n - 1].excluded = 1;
    }
  }
  fclose(smaps);
  int hits = 0;
  for (int i = 0; i < n; ++i) {
    if (!maps[i].writable || maps[i].excluded) continue;
    /* Address space reserved by the thousands of gigabytes (a sanitizer's shadow) is no data a
     * copy could sit in, and could not be read in any useful time. */
    if (maps[i].to - maps[i].from > ((uintptr_t)64 << 30)) continue;
    uintptr_t to = maps[i].to;
#if KEEPS_FREED_BLOCKS
    /* Of the allocator's mapping, the part handed out (the rest was never touched). */
    const uintptr_t heap = (uintptr_t)heapStart;
    if (heap >= maps[i].from && heap < maps[i].to) {
      const uintptr_t end = heap + __atomic_load_n(&heapUsed, __ATOMIC_SEQ_CST);
      if (end < to) to = end;
    }
#endif
    hits += ScanRange(mem, maps[i].from, to, maps[i].what);
  }
  close(mem);
  return hits;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s <library> <needles> <call>...\n", argv[0]);
    return 2;
  }
  x = mmap(NULL, kArena, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (x == MAP_FAILED || madvise(x, kArena, MADV_DONTDUMP) != 0) {
    printf("FAIL: no excluded pages\n");
    return 1;
  }
  ReadNeedles(argv[2]);

  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    printf("FAIL: dlopen: %s\n", dlerror());
    return 1;
  }
  BIND(lib, PINDevice_Init);
  BIND(lib, PINDevice_Close);
  BIND(lib, PINDevice_PromptCardSwipe);
  if (!p_PINDevice_Init || !p_PINDevice_Close || !p_PINDevice_PromptCardSwipe) {
    printf("FAIL: the exports are not all there\n");
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "init") == 0) {
      printf("init %d\n", p_PINDevice_Init(0));
    } else if (strcmp(argv[i], "close") == 0) {
      printf("close %d\n", p_PINDevice_Close(0));
    } else if (strcmp(argv[i], "swipe") == 0) {
      const int32_t r = p_PINDevice_PromptCardSwipe(0, x->track, x->t1, x->t2, x->t3, x->cc, x->mm,
                                                    x->yy, x->name);
      printf("swipe %d %s\n", r, out(x->cc));
    } else {
      fprintf(stderr, "unknown call: %s\n", argv[i]);
      return 2;
    }
    fflush(stdout);
  }
  /* What the host was handed goes, as a careful host would let it go. */
  memset(x->track, 0, sizeof x->track);
  memset(x->t1, 0, sizeof x->t1);
  memset(x->t2, 0, sizeof x->t2);
  memset(x->t3, 0, sizeof x->t3);

  const int hits = ScanMemory();
  if (hits == 0) printf("clean\n");
  fflush(stdout);
  dlclose(lib);
  return hits == 0 ? 0 : 1;
}
