/*
 * Turns the viewer's Save-As values into a request for the UI services and writes the answer back
 * into the same struct. The filter changes form on the way: separators become NULs, the pieces are
 * joined again with bars for the services, and the NUL form is kept to pick out the pair handed
 * back.
 */
#include "programs/viewer/modCommonDlg.h"

#include <vector>

#include "platform/ui_services.h"
#include "reports/request_paths.h"

namespace viewer {

std::string DialogFilter(std::string_view filter) {
  std::string out(filter);
  for (char& c : out)
    if (c == ':' || c == '|') c = '\0';
  out.append(2, '\0');
  return out;
}

std::string GetFilterPart(std::string_view filter, long n) {
  // Each round steps over one description and pattern, so n counts pairs, not pieces. A last
  // pattern without a closing NUL runs to the end of the text.
  size_t pos = 0;
  while (n > 0 && pos < filter.size()) {
    const size_t first = filter.find('\0', pos);
    if (first == std::string_view::npos) return {};
    const size_t second = filter.find('\0', first + 1);
    const size_t end = second == std::string_view::npos ? filter.size() : second;
    if (n == 1) return std::string(filter.substr(pos, end - pos));
    --n;
    pos = end + 1;
  }
  return {};
}

bool ShowSaveDialog(SaveDialog& d) {
  long flags = (d.flags & ~kOfnClearedFlags) | kOfnHideReadOnly;
  if (d.overwritePrompt) flags |= kOfnOverwritePrompt;
  const std::string nulFilter = DialogFilter(d.filter);

  // The UI services take the filter as "|"-separated pairs and an extension without "*.".
  platform::SaveAsRequest request;
  request.title = d.title;
  request.initialFolder = d.initialFolder;
  request.fileName = d.fileName.substr(0, 1023);
  std::vector<std::string> parts;
  for (size_t pos = 0; pos < nulFilter.size();) {
    size_t end = nulFilter.find('\0', pos);
    if (end == std::string::npos) end = nulFilter.size();
    // Skips empty pieces, among them those made by the two closing NULs.
    if (end > pos) parts.push_back(nulFilter.substr(pos, end - pos));
    pos = end + 1;
  }
  for (size_t i = 0; i < parts.size(); ++i) request.filter += (i ? "|" : "") + parts[i];
  request.defaultExtension = d.defaultExtension;
  while (!request.defaultExtension.empty() &&
         (request.defaultExtension[0] == '*' || request.defaultExtension[0] == '.'))
    request.defaultExtension.erase(0, 1);
  // Read from the flags, so a prompt bit that the caller left in d.flags asks for the prompt even
  // when overwritePrompt is false.
  request.overwritePrompt = (flags & kOfnOverwritePrompt) != 0;

  auto chosen = platform::ui().saveAs(request);
  if (!chosen) {
    d.fileName.clear();
    d.fileTitle.clear();
    d.filter.clear();
    d.flags = 0;
    d.filterIndex = 0;
    return false;
  }
  d.fileName = *chosen;
  d.fileTitle = reports::FileNamePart(*chosen);
  d.flags = flags;
  d.filter = GetFilterPart(nulFilter, d.filterIndex);
  return true;
}

}  // namespace viewer
