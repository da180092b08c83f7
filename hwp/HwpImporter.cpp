#include "hwp/HwpImporter.h"

#include "kwp/KwpReaderHooks.h"

HwpImporter* HwpImporter::Create(const char* path, int32_t flag) { return nullptr; }

namespace {

KwpObject* Create(const char* path, int32_t flag) { return HwpImporter::Create(path, flag); }
bool LoadUpToPage(KwpObject* importer, int32_t pageLimit) {
  return static_cast<HwpImporter*>(importer)->loadUpToPage(pageLimit);
}
bool IsLoading(const KwpObject* importer) {
  return static_cast<const HwpImporter*>(importer)->isLoading();
}

}  // namespace

void HwpInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.hwpCreate = Create;
  hooks.hwpLoadUpToPage = LoadUpToPage;
  hooks.hwpIsLoading = IsLoading;
}
