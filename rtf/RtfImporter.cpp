#include "rtf/RtfImporter.h"

#include "kwp/KwpReaderHooks.h"

bool RtfImporter::importFile(const char* path, int32_t pageLimit) { return false; }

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
