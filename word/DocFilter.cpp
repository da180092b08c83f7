#include "word/DocFilter.h"

#include <new>

#include "common/KrString.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpReaderHooks.h"
#include "storage/KrStorage.h"
#include "word/DocConverter.h"
#include "word/DocImporter.h"

DocFilter::DocFilter() = default;

DocFilter::~DocFilter() {
  // The converter holds lines of the importer's text: it goes first.
  m_converter.reset();
  closeStorage();
}

bool DocFilter::isIdle() const { return m_converter == nullptr || m_converter->done(); }

void DocFilter::closeStorage() {
  delete m_storage;
  m_storage = nullptr;
}

bool DocFilter::load(const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  (void)pageSizeCode;
  KwpDoc* doc = KwpDoc::current();
  // After a failed first call every later call fails at once; after a good
  // one each call converts the next pages.
  if (m_started) {
    if (m_status != 1) return false;
    if (doc != nullptr && m_converter != nullptr && !m_converter->done() &&
        !convert(doc, pageLimit) && doc->m_nLoadStatus == 1) {
      doc->m_nLoadStatus = m_status;
    }
    return m_status == 1;
  }
  m_started = true;
  if (path == nullptr || *path == 0) {
    m_status = DocImporter::kStatusBroken;
  } else {
    m_storage = KrStorage::openDocument(KrString(path));
    m_importer.reset(new DocImporter());
    if (m_storage == nullptr) {
      m_status = DocImporter::kStatusBroken;
    } else if (!m_importer->readStreams(m_storage)) {
      m_status = m_importer->status() < 0 ? m_importer->status() : DocImporter::kStatusBroken;
    }
  }
  if (m_status == 1 && doc != nullptr && !convert(doc, pageLimit) && m_status == 1) {
    m_status = DocImporter::kStatusBroken;
  }
  if (doc != nullptr && m_status != 1 && doc->m_nLoadStatus == 1) doc->m_nLoadStatus = m_status;
  closeStorage();
  return m_status == 1;
}

bool DocFilter::convert(KwpDoc* doc, int32_t pageLimit) {
  if (m_converter == nullptr) m_converter.reset(new DocConverter(m_importer.get(), doc));
  const int32_t status = m_converter->run(pageLimit);
  if (status == DocImporter::kStatusOk) return true;
  m_status = status;
  return false;
}

namespace {

KwpObject* New() { return new DocFilter(); }
bool Load(KwpObject* filter, const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  return static_cast<DocFilter*>(filter)->load(path, pageSizeCode, pageLimit);
}
bool IsIdle(const KwpObject* filter) { return static_cast<const DocFilter*>(filter)->isIdle(); }
void CloseStorage(KwpObject* filter) { static_cast<DocFilter*>(filter)->closeStorage(); }

}  // namespace

void DocInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.docNew = New;
  hooks.docLoad = Load;
  hooks.docIsIdle = IsIdle;
  hooks.docCloseStorage = CloseStorage;
}
