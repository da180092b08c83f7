// The document properties of a package: the core properties part and the
// extended (application) properties part, each reached by its package-level
// relationship, read into flat records and merged into the properties of
// the document being opened. Nothing here writes a properties part.
#pragma once

#include "common/services/KrSummaryInfo.h"
#include "xml_parser/XmlReader.h"

class OoxmlPackage;

class DocCoreReader : public XmlHandler {
 public:
  // The values are the elements' texts: nothing happens at a start.
  int32_t CallbackStartElement(XmlCallbackFrame*) override { return 1; }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  // Reads the core properties part; false without one or when it fails.
  bool read(OoxmlPackage* package);
  const DocCoreProps& props() const { return m_props; }

 private:
  DocCoreProps m_props;
};

class DocAppReader : public XmlHandler {
 public:
  // The values are the elements' texts: nothing happens at a start.
  int32_t CallbackStartElement(XmlCallbackFrame*) override { return 1; }
  int32_t CallbackEndElement(XmlCallbackFrame* frame) override;
  // Reads the extended and then the core properties and merges what was
  // read into the current document's properties; false (nothing merged)
  // when both parts are missing or fail to read, or there is no document.
  bool read(OoxmlPackage* package);
  const DocAppProps& props() const { return m_props; }

 private:
  DocAppProps m_props;
};
