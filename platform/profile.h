#pragma once
// Profile (.ini) files.
#include <cstdint>

// GetPrivateProfileStringA: section and key compared without regard to case; a missing file,
// section or key gives the default (a null default reads as empty). At most size-1 characters
// are copied and NUL-terminated; the count copied, without the NUL, is returned.
uint32_t GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue,
                                  char* buffer, uint32_t size, const char* fileName);
