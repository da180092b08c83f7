// DocxLoader: the DOCX loader behind the word-processor open switch, and the
// package opening it needs. Neither the OOXML package reader nor the DOCX
// reader is built yet: no package opens, no encrypted package decrypts and
// load answers failure, so the switch goes on to the RTF road.
#pragma once

#include <cstdint>

#include "kwp/KwpObject.h"

class DocxLoader : public KwpObject {
 public:
  // package: borrowed, the document keeps it.
  explicit DocxLoader(KwpObject* package) : m_pPackage(package) {}
  ~DocxLoader() override = default;

  bool load(const char* path, int32_t pageSizeCode, int32_t pageLimit);

  // The OOXML package at the path (owned by the caller), or null.
  static KwpObject* openPackage(const char* path);
  // The package decrypted from a compound file's "EncryptedPackage" stream
  // (owned by the caller), or null.
  static KwpObject* openEncryptedPackage(const char* path);

 private:
  KwpObject* m_pPackage;  // borrowed
};

// Fills the DOCX part of the word-processor open switch (kwp/KwpReaderHooks.h).
void DocxInstallReader();
