#pragma once
// The Save-As dialog as the viewer asks for it: a file name, a filter of description and
// pattern pairs, an overwrite prompt, and the values the dialog gives back.
#include <string>
#include <string_view>

class QWidget;

namespace viewer {

// Dialog flags the viewer sets and clears.
inline constexpr long kOfnOverwritePrompt = 0x2;
inline constexpr long kOfnHideReadOnly = 0x4;
inline constexpr long kOfnClearedFlags = 0x20 | 0x40;

struct SaveDialog {
  std::string fileName;   // in: proposed name; out: the chosen path
  std::string fileTitle;  // in: proposed title; out: the chosen file's name
  bool overwritePrompt = true;
  std::string filter;  // in: "description|pattern" pairs (":" separates too); out: the chosen pair
  long filterIndex = 1;       // in and out, from 1
  std::string initialFolder;  // Windows path; empty for the dialog's own choice
  std::string title;
  std::string defaultExtension;
  QWidget* owner = nullptr;  // no owner when null
  long flags = 0;            // in and out
};

// Shows the dialog. True when a file was chosen; the in-and-out values are then the dialog's.
// When cancelled, the file name, title and filter are emptied and the flags and index are 0.
bool ShowSaveDialog(SaveDialog& dialog);

// A filter text with every ":" and "|" turned into a NUL, ended by two NULs.
std::string DialogFilter(std::string_view filter);

// The n-th part (from 1) of a NUL-separated filter, each part a description and its pattern
// with one NUL between them; empty when there is no such part.
std::string GetFilterPart(std::string_view filter, long n);

}  // namespace viewer
