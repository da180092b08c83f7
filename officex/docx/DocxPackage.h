// DocxPackage: the OOXML package of an open DOCX document, in the form the
// word-processor document keeps it (the document owns it for as long as it
// shows the file).
#pragma once

#include "kwp/base/KwpObject.h"
#include "storage/KrDecryptContext.h"
#include "xml_parser/OoxmlPackage.h"

class DocxPackage : public KwpObject {
 public:
  DocxPackage() = default;
  // A decrypted package's temporary file goes with it.
  ~DocxPackage() override {
    if (decrypted) {
      package.close();
      KrDestroyDecryptContext();
    }
  }
  DocxPackage(const DocxPackage&) = delete;
  DocxPackage& operator=(const DocxPackage&) = delete;

  OoxmlPackage package;
  bool decrypted = false;  // opened from a decrypted temporary package
};
