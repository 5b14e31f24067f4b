#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/Xml.h"

namespace kmr {

// One XML document in memory, for one task on one thread.
class TkmrCustomXML {
 public:
  std::string FileName() const { return {}; }  // a document never comes from a file

  std::string Xml() const { return document_.Xml(); }

  // Replaces the document, and so ends the nodes taken from it. Throws platform::Exception on a text that is not XML,
  // leaving the document empty.
  void SetXml(std::string_view xml);

  // The prefixes for queries, as "xmlns:prefix='uri'" separated by blanks. Each call replaces them all.
  void AddNameSpace(std::string_view declarations);

  // Hands the document on, and leaves this one empty.
  platform::XmlDocument TakeDocument() { return std::move(document_); }

 protected:
  platform::XmlDocument document_;
  std::vector<platform::XmlNamespace> namespaces_;
};

// XPath queries whose context is the document node. A bad expression throws EXmlError.
class TkmrXPath : public TkmrCustomXML {
 public:
  platform::XmlNode SelectedNode;
  std::vector<platform::XmlNode> SelectedNodes;

  // Each keeps its result above and tells whether anything matched.
  bool SelectSingleNode(std::string_view xpath);
  bool SelectNodes(std::string_view xpath);

  // The document's last node, which is its element unless a comment follows that.
  platform::XmlNode GetRootNode() const { return document_.Node().LastChild(); }
};

// The text of the element of local name `tag` at the 0-based `index`; empty when there is none. The search keeps to
// the first `parent_tag` when there is one. Throws like SetXml.
std::string GetXPathTagValue(std::string_view tag, std::string_view xml, std::string_view parent_tag = {},
                             int index = 0);

}  // namespace kmr
