/*
 * Turns the limits document into LogLimits and back, each way through a local pugixml document, so
 * no state is kept between calls and limits that were read survive being written and read again.
 */
#include "paymentcontrol/log/log_limits.h"

#include <pugixml.hpp>
#include <sstream>

#include "paymentcontrol/common/common.h"

namespace paymentcontrol {

bool ReadLogLimits(std::string_view text, LogLimits& limits) {
  pugi::xml_document doc;
  try {
    LoadXml(doc, text);
  } catch (const XmlFormatError&) {
    return false;
  }
  pugi::xml_node element = doc.document_element();
  if (!element) return false;
  const LogLimits builtIn;
  // Collected apart from `limits`, so the early returns above leave the caller's values as they
  // were.
  LogLimits read;
  read.MaxFiles = TextToIntDef(GetAttributeDef(element, "MaxFiles", ""), builtIn.MaxFiles);
  // Each value falls back alone: MaxFiles="0" MaxSize="60" gives 100 and 60.
  if (read.MaxFiles < 1) read.MaxFiles = builtIn.MaxFiles;
  read.MaxSize = TextToIntDef(GetAttributeDef(element, "MaxSize", ""), builtIn.MaxSize);
  // Zero is kept here, unlike for MaxFiles.
  if (read.MaxSize < 0) read.MaxSize = builtIn.MaxSize;
  read.StopLogging = GetAttributeBool(element, "StopLogging", false);
  limits = read;
  return true;
}

std::string LogLimitsText(const LogLimits& limits) {
  pugi::xml_document doc;
  // Without a declaration node of its own, save() would write a default one that lacks the
  // encoding.
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node element = doc.append_child("Document");
  // pugixml copies the text, so the temporary string may die after this statement.
  element.append_attribute("MaxFiles") = std::to_string(limits.MaxFiles).c_str();
  element.append_attribute("MaxSize") = std::to_string(limits.MaxSize).c_str();
  element.append_attribute("StopLogging") = limits.StopLogging ? "True" : "False";
  std::ostringstream out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

}  // namespace paymentcontrol
