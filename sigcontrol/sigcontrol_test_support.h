#pragma once
// Shared by the control's tests: a workstation whose settings name the data server DATASRV and
// data set 2, with LINKSFILE and ttymap on the link share and the signature folders in the link
// root "\\DATASRV\KELLINK\2".
#include <string>

#include "common/settings.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "recordengine/fixtures/fixture_writer.h"
#include "testing/temp_prefix.h"

namespace sigcontrol::testsupport {

inline constexpr char kLinkRoot[] = "\\\\DATASRV\\KELLINK\\2";
inline constexpr char kLinksFile[] = "\\\\DATASRV\\KELLINK\\LINKSFILE";

inline void WriteWorkstation(testing_support::TempPrefix& prefix,
                             const std::string& extraSettings = "", bool withLinksFile = true) {
  platform::regWriteString(HKEY_LOCAL_MACHINE,
                           "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                           "ComputerName", "WS01");
  if (withLinksFile) {
    recordengine::fixtures::DataSet set;
    set.ttymap = {"WS01 12"};
    set.links = {recordengine::fixtures::LinksEntry(":2:PARTL", "RES:PARTS.RS")};
    set.resolutionFile = "RES:PARTS.RS";
    set.container.add("PARTL", 'L', 20, 0, std::string(512, '\0'));
    recordengine::fixtures::WriteDataSet(set);
  } else {
    prefix.writeFile("\\\\DATASRV\\KELLINK\\ttymap", "WS01 12\r\n");
  }
  prefix.writeFile(
      common::SettingsFilePath(),
      "[Zennel]\r\nServer=DATASRV\r\nDirectory=2\r\nCatalogShare=VOXHUB\r\n" + extraSettings);
  prefix.writeFile(std::string(kLinkRoot) + "\\sign\\shop\\keep", "");
  prefix.writeFile(std::string(kLinkRoot) + "\\sign\\invoice\\keep", "");
}

}  // namespace sigcontrol::testsupport
