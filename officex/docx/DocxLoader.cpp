#include "officex/docx/DocxLoader.h"

#include "kwp/KwpReaderHooks.h"

bool DocxLoader::load(const char* path, int32_t pageSizeCode, int32_t pageLimit) { return false; }

KwpObject* DocxLoader::openPackage(const char* path) { return nullptr; }

KwpObject* DocxLoader::openEncryptedPackage(const char* path) { return nullptr; }

namespace {

KwpObject* NewLoader(KwpObject* package) { return new DocxLoader(package); }
bool Load(KwpObject* loader, const char* path, int32_t pageSizeCode, int32_t pageLimit) {
  return static_cast<DocxLoader*>(loader)->load(path, pageSizeCode, pageLimit);
}

}  // namespace

void DocxInstallReader() {
  KwpReaderHooks& hooks = KwpGetReaderHooks();
  hooks.docxOpenPackage = DocxLoader::openPackage;
  hooks.docxOpenEncryptedPackage = DocxLoader::openEncryptedPackage;
  hooks.docxNewLoader = NewLoader;
  hooks.docxLoad = Load;
}
