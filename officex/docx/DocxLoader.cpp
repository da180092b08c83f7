#include "officex/docx/DocxLoader.h"

bool DocxLoader::load(const char* path, int32_t pageSizeCode, int32_t pageLimit) { return false; }

KwpObject* DocxLoader::openPackage(const char* path) { return nullptr; }

KwpObject* DocxLoader::openEncryptedPackage(const char* path) { return nullptr; }
