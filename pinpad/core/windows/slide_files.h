#pragma once
// The slide files of a device that keeps its slides as files (SlideStorage::Files): "Slide" +
// number + ".jpg", numbers 1 to 10, in the device's folder of the library's data folder, with
// the device's "SlideCount" setting holding their number. Adding and deleting change only the
// folder and "SlideCount"; the files reach the pad when the forms are loaded to it.
//
// Every copy, delete and rename is checked. After a delete the files present are numbered
// again from 1 without gaps and "SlideCount" is written from what is there, so the count and
// the files agree even when a step failed halfway.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pinpad {

inline constexpr int32_t kMaxSlideFiles = 10;

// GetDataFolder() + "\Keystrel\" + the device's display name.
std::string SlideFolder(int32_t type);
std::string SlideFileName(int32_t number);  // "Slide3.jpg"

// The list entries: "Slide" + j + ".jpg" for j from 1 to the device's "SlideCount".
std::vector<std::string> SlideListEntries(int32_t type);

enum class SlideFileResult { Done, CapacityReached, Failed };

// Copies the picture over the next number (the list's count + 1) and writes "SlideCount".
SlideFileResult AddSlideFile(int32_t type, std::string_view picture);
// Deletes the slide at list position (0-based) and moves the later ones down by one number.
SlideFileResult DeleteSlideFile(int32_t type, int position);
// Numbers the slide files present 1, 2, ... without gaps (lowest number first), writes
// "SlideCount" with their number and gives it.
int32_t RebuildSlideFiles(int32_t type);

}  // namespace pinpad
