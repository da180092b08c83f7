#include "word/DocImporter.h"

#include "kwp/KwpReaderHooks.h"

bool DocImporter::load(const char* path, int32_t pageSizeCode, int32_t pageLimit) { return false; }

namespace {

KwpObject* New() { return new DocImporter(); }
bool Load(KwpObject* importer, const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  return static_cast<DocImporter*>(importer)->load(path, pageSizeCode, pageLimit);
}
bool IsIdle(const KwpObject* importer) { return static_cast<const DocImporter*>(importer)->isIdle(); }
void CloseStorage(KwpObject* importer) { static_cast<DocImporter*>(importer)->closeStorage(); }

}  // namespace

void DocInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.docNew = New;
  hooks.docLoad = Load;
  hooks.docIsIdle = IsIdle;
  hooks.docCloseStorage = CloseStorage;
}
