// DocFilter: the Word 97 reader behind the word-processor open switch. The
// first load opens the compound file, parses it (DocImporter) and converts
// the first pages of the main text into the current document; every later
// load converts the next pages (DocConverter) until the document is whole.
// A failure leaves its status in the document's load status.
//
// The filter reads a private copy of the file, made in the engine's
// temporary folder under a unique name and deleted with the filter; when
// no copy can be made the file itself is read. The compound file stays open
// while the load goes on and, when the document holds embedded objects
// (which are taken out of it later), as long as the filter lives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kwp/base/KwpObject.h"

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
  // True when no further work is left and nothing needs the filter: the
  // text is whole and no embedded object holds the compound file.
  bool isIdle() const;
  // Closes the compound file the filter keeps open (embedded objects keep
  // their share of it).
  void closeStorage();

  // The parsed document; null before the first load.
  const DocImporter* importer() const { return m_importer.get(); }
  int32_t status() const { return m_status; }
  // The file read: the private copy, or the given path when none was made.
  const std::string& workPath() const { return m_workPath; }
  bool readsCopy() const { return m_ownsCopy; }
  // 1 when the copy was made, -17 when it could not be (the file itself
  // was read), 0 before the first load and for a read-only document (read
  // in place).
  int32_t copyStatus() const { return m_copyStatus; }

 private:
  bool convert(KwpDoc* doc, int32_t pageLimit);
  // Copies the file into the temporary folder; false (nothing left behind)
  // when it cannot.
  bool makePrivateCopy(const char* path);
  void removeCopy();
  // The file's protection flags into the document.
  void copyProtection(KwpDoc* doc) const;
  // Closes the compound file once nothing more needs it.
  void releaseIfUnneeded();

  std::shared_ptr<KrStorage> m_storage;
  std::string m_workPath;
  bool m_ownsCopy = false;
  int32_t m_copyStatus = 0;
  std::unique_ptr<DocImporter> m_importer;
  std::unique_ptr<DocConverter> m_converter;
  int32_t m_status = 1;
  bool m_started = false;
};

// Fills the Word 97 part of the word-processor open switch (kwp/base/KwpReaderHooks.h).
void DocInstallReader();
