#pragma once
// XmlElement: an element of a parsed reply or setup document handed across an
// interface (the receipt object's populate, the configuration objects'
// SetParams). It shares the document, so the element stays valid as long as
// anyone holds the object.
#include <memory>

#include "paymentcontrol/typelib/veltrix32.h"
#include "platform/com/object.h"

namespace paymentcontrol {

class XmlElement final : public platform::com::ComObject<XmlElement, IXmlElement> {
 public:
  XmlElement(std::shared_ptr<pugi::xml_document> document, pugi::xml_node node)
      : document_(std::move(document)), node_(node) {}
  pugi::xml_node Node() override { return node_; }

 private:
  std::shared_ptr<pugi::xml_document> document_;
  pugi::xml_node node_;
};

}  // namespace paymentcontrol
