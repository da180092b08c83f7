// DocxLoader: the DOCX loader behind the word-processor open switch. The
// first step checks that the package holds a word-processing document,
// reads its auxiliary parts (DocxReader) and converts the body up to the
// page limit (DocxConv); later steps carry the conversion on.
#pragma once

#include <cstdint>
#include <memory>

#include "kwp/base/KwpObject.h"

class DocxSettings;

class DocxConv;
class DocxPackage;
class DocxReader;
class KwpDoc;

class DocxLoader : public KwpObject {
 public:
  // package: borrowed, a DocxPackage that the document keeps.
  explicit DocxLoader(KwpObject* package);
  ~DocxLoader() override;
  DocxLoader(const DocxLoader&) = delete;
  DocxLoader& operator=(const DocxLoader&) = delete;

  // One loading step up to the page limit; false when it failed (the
  // document's status holds why: -4 not a word-processing package or no
  // body, -1 out of memory or a part over the size limit).
  bool load(const char* path, int32_t pageSizeCode, int32_t pageLimit);

  // The OOXML package at the path (owned by the caller), or null.
  static KwpObject* openPackage(const char* path);
  // The package decrypted from a compound file's "EncryptedPackage" stream
  // (owned by the caller), or null with the engine status set.
  static KwpObject* openEncryptedPackage(const char* path);

 private:
  bool step(KwpDoc* doc, int32_t pageLimit);
  // The settings' protection and compatibility mode into the document.
  void applySettings(KwpDoc* doc, const DocxSettings& settings) const;

  DocxPackage* m_pPackage;  // borrowed
  std::unique_ptr<DocxReader> m_reader;
  std::unique_ptr<DocxConv> m_conv;
  uint8_t m_bFirstStep = 1;
};

// Fills the DOCX part of the word-processor open switch (kwp/base/KwpReaderHooks.h).
void DocxInstallReader();
