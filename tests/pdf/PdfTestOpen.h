// Opens a PDF file in the tests as the viewer does.
#pragma once

#include <string>

#include "common/context/KrFile.h"
#include "pdf/base/PdfString.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfFileStream.h"

// Opens `path` as the viewer does (file stream, header, table, decryption);
// answers the document or null after recording why in *errCode.
inline PdfDocument* PdfTestOpen(const std::string& path, const char* owner, const char* user, int* errCode) {
  KrFile* file = KrFileOpen(path.c_str(), "rb", 0, 1, 0);
  if (file == nullptr) {
    *errCode = pdfErrOpenFile;
    return nullptr;
  }
  PdfDocument* doc = new PdfDocument();
  doc->setFile(file);
  PdfObject none;
  doc->setBaseStream(new PdfFileStream(file, 0, false, 0, &none));
  *errCode = 0;
  if (!doc->checkHeader()) {
    *errCode = -4;
    return doc;
  }
  doc->setXRef(new PdfXRef(doc->getBaseStream()));
  if (!doc->getXRef()->isOk()) {
    *errCode = doc->getXRef()->getErrorCode();
    return doc;
  }
  PdfString* o = owner != nullptr ? new PdfString(owner) : nullptr;
  PdfString* u = user != nullptr ? new PdfString(user) : nullptr;
  if (!doc->setupDecryption(o, u)) {
    bool both = o != nullptr && u != nullptr && o->getLength() > 0 && u->getLength() > 0;
    *errCode = both ? pdfErrBadPassword : pdfErrEncrypted;
  }
  delete o;
  delete u;
  return doc;
}
