// Opens a PDF file for the PDF benchmarks as the viewer does (file stream,
// header, table, decryption without password, catalog).
#pragma once

#include <string>

#include "common/context/KrFile.h"
#include "pdf/base/PdfObject.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfFileStream.h"

// The document, or null when the file cannot be opened.
inline PdfDocument* PdfBenchOpen(const std::string& path) {
  KrFile* file = KrFileOpen(path.c_str(), "rb", 0, 1, 0);
  if (file == nullptr) return nullptr;
  PdfDocument* doc = new PdfDocument();
  doc->setFile(file);
  PdfObject none;
  doc->setBaseStream(new PdfFileStream(file, 0, false, 0, &none));
  if (!doc->checkHeader()) return doc;
  doc->setXRef(new PdfXRef(doc->getBaseStream()));
  if (doc->getXRef()->isOk()) doc->setupDecryption(nullptr, nullptr);
  doc->loadCatalog();
  return doc;
}
