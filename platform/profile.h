#pragma once
// Profile (.ini) files.
#include <cstdint>

// GetPrivateProfileStringA, the one-key form. `fileName` is a Windows path; the file is read as
// Windows-1252 and values come back as UTF-8. Section and key are compared without regard to
// case; blanks around keys and values are dropped, lines beginning with ";" are comments, and a
// value enclosed in a pair of double or single quotes loses them. A missing file, section or
// key gives the default (a null default reads as empty; trailing blanks of the default are
// dropped); a key with an empty value gives the empty text. At most size-1 bytes are copied,
// cut back to a whole character, and NUL-terminated; the count copied, without the NUL, is
// returned. A null section or key (the listing forms) copies nothing and returns 0.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, uint32_t size, const char* fileName);
