/*
 * Connects the RTF reader to the word-processor open switch. RtfInstallReader() puts three plain
 * functions into the hooks; they create an RtfImporter or forward to it, and its importFile()
 * opens the file once and then reads on by one step a call until the reader is finished.
 */
#include "rtf/RtfImporter.h"

#include <new>

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpReaderHooks.h"
#include "rtf/RtfReader.h"

RtfImporter::RtfImporter() : m_pReader(new (std::nothrow) RtfReader()) {}

RtfImporter::~RtfImporter() { delete m_pReader; }

bool RtfImporter::importFile(const char* path, int32_t pageLimit) {
  if (m_pReader == nullptr || path == nullptr) return false;
  // Set only after a successful open, so a failed one is tried again on the next call.
  if (!m_bOpened) {
    if (!m_pReader->openDocument(path)) {
      // The document reports the reader's own failure (-1, -3) rather than
      // the open switch's general one.
      KwpDoc* doc = KwpDoc::current();
      const int32_t code = KrGetContext() != nullptr ? KrGetContext()->m_status.nStatus : 1;
      // Replaces only the general status 1, and only with a negative code; without an engine
      // context code is 1 and nothing changes.
      if (doc != nullptr && doc->m_nLoadStatus == 1 && code < 0) doc->m_nLoadStatus = code;
      return false;
    }
    m_bOpened = true;
  }
  if (m_pReader->isFinished()) return true;
  KwpDoc* doc = KwpDoc::current();
  if (m_pReader->importStep(doc, pageLimit)) return true;
  // The reader's own failure (-1: out of memory) rather than a general one.
  const int32_t code = KrGetContext() != nullptr ? KrGetContext()->m_status.nStatus : 1;
  if (doc != nullptr && doc->m_nLoadStatus == 1 && code < 0) doc->m_nLoadStatus = code;
  return false;
}

// Also false before the file has been opened.
bool RtfImporter::hasMore() const { return m_pReader != nullptr && m_bOpened && !m_pReader->isFinished(); }

namespace {

KwpObject* New() { return new RtfImporter(); }
bool ImportFile(KwpObject* importer, const char* path, int32_t pageLimit) {
  return static_cast<RtfImporter*>(importer)->importFile(path, pageLimit);
}
bool HasMore(const KwpObject* importer) { return static_cast<const RtfImporter*>(importer)->hasMore(); }

}  // namespace

void RtfInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.rtfNew = New;
  hooks.rtfImportFile = ImportFile;
  hooks.rtfHasMore = HasMore;
}
