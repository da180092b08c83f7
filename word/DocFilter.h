// DocFilter: the Word 97 reader behind the word-processor open switch. The
// first load opens the compound file, parses it (DocImporter) and converts
// the first pages of the main text into the current document; every later
// load converts the next pages (DocConverter) until the document is whole.
// A failure leaves its status in the document's load status.
#pragma once

#include <cstdint>
#include <memory>

#include "kwp/KwpObject.h"

class DocConverter;
class DocImporter;
class KrStorage;
class KwpDoc;

class DocFilter : public KwpObject {
 public:
  DocFilter();
  ~DocFilter() override;
  DocFilter(const DocFilter&) = delete;
  DocFilter& operator=(const DocFilter&) = delete;

  bool load(const char* path, int32_t pageSizeCode, int32_t pageLimit);
  // True when no further work is left.
  bool isIdle() const;
  // Closes and frees the compound file the filter keeps open.
  void closeStorage();

  // The parsed document; null before the first load.
  const DocImporter* importer() const { return m_importer.get(); }
  int32_t status() const { return m_status; }

 private:
  bool convert(KwpDoc* doc, int32_t pageLimit);

  KrStorage* m_storage = nullptr;  // owned
  std::unique_ptr<DocImporter> m_importer;
  std::unique_ptr<DocConverter> m_converter;
  int32_t m_status = 1;
  bool m_started = false;
};

// Fills the Word 97 part of the word-processor open switch (kwp/KwpReaderHooks.h).
void DocInstallReader();
