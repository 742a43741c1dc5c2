#pragma once
// Known folders of the Windows machine in the prefix.
#include <cstdint>
#include <string>

namespace platform {

// "C:\Users\<user>\AppData\Local\Temp\" unless $KEL_TEMP names another Windows folder, always
// with its trailing backslash. The host folder is created private to the user (mode 0700), and
// an existing one that others may enter is narrowed to 0700.
std::string tempFolder();
// "C:\ProgramData\".
std::string commonAppDataFolder();
// The value of %ALLUSERSPROFILE%: $ALLUSERSPROFILE when it holds a usable Windows path, else
// "C:\ProgramData" (no trailing backslash, as Windows gives it).
std::string allUsersProfileFolder();
// The Windows system folder without a trailing backslash: "system32" in the Windows folder,
// which is "C:\Windows" unless $KEL_SYSTEMROOT names another Windows folder. Empty when
// $KEL_SYSTEMROOT is no usable path.
std::string systemFolder();
// The user name of this session (the host account's name).
std::string userName();

}  // namespace platform

// GetTempPathA: copies the temporary folder (with its trailing backslash and a NUL) into
// `buffer` and returns its length; 0, writing nothing, when it is longer than 259 characters.
// When `size` is too small, the buffer is left alone and the needed size (with the NUL) is
// returned.
uint32_t GetTempPathA(uint32_t size, char* buffer);

// GetSystemDirectoryA: copies the system folder (and a NUL) into `buffer` and returns its
// length; when `size` is too small, the buffer is left alone and the needed size (with the NUL)
// is returned; 0 when there is no system folder.
uint32_t GetSystemDirectoryA(char* buffer, uint32_t size);
