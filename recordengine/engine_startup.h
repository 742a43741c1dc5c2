#pragma once
// Engine start-up and workstation identity: StartEngine reads KelCatalog.ini into the shared
// settings and system objects and creates the shared engine, whose construction finds the
// workstation's terminal number in ttymap and loads the tables.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recordengine {

// Run each time the control is shown. A missing settings file shows the "DudError" message and
// creates no engine; a CustomerNumber that is no number fails with 13 and creates none.
void StartEngine();

// The terminal number of the workstation in the lines of a terminal map: the first line whose
// first piece is the computer name (without regard to case) or exactly the IPv4 text gives the
// first item of its second piece; "0" when no line names the workstation. Error 9 when the
// matching line's second piece holds no item.
std::string TerminalFromMap(const std::vector<std::string>& lines, std::string_view computerName,
                            std::string_view ip);

// The lines of a text file image (LF or CR LF endings), Windows-1252 taken as it is.
std::vector<std::string> SplitLines(std::string_view bytes);

// A dotted IPv4 text or host name to its address, first octet in the lowest byte; all ones when
// none is found.
uint32_t ResolveHost(std::string_view name);
// The dotted text of such an address.
std::string DottedAddress(uint32_t address);

}  // namespace recordengine
