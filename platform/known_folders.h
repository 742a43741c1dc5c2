#pragma once
// Known folders of the Windows machine in the prefix.
#include <cstdint>
#include <string>

namespace platform {

// "C:\Users\<user>\AppData\Local\Temp\" unless $KEL_TEMP names another Windows folder; the host
// folder is created private to the user (mode 0700).
std::string tempFolder();
// "C:\ProgramData\".
std::string commonAppDataFolder();
// The user name of this session.
std::string userName();

}  // namespace platform

// GetTempPathA: copies the temporary folder (with its trailing backslash) into `buffer` and
// returns its length; 0 when it does not fit 260 characters. When `size` is too small, the
// buffer is left alone and the needed size (with the NUL) is returned.
uint32_t GetTempPathA(uint32_t size, char* buffer);
