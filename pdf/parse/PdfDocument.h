// The record of one opened PDF file: its stream, header version and
// cross-reference table, the header check and the decryption set-up. The
// viewer drives the opening; the catalog and outline join the record with
// the page layer.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfBaseStream;
class PdfString;
class PdfXRef;
struct KrFile;

// Why an opening failed (errCode).
enum PdfOpenError : int32_t {
  pdfErrNone = 0,
  pdfErrOpenFile = 1,
  pdfErrBadCatalog = 2,
  pdfErrDamaged = 3,
  pdfErrEncrypted = 4,
  pdfErrBadPassword = 16,
};

class PdfDocument : public PdfHeapObject {
 public:
  PdfDocument() { init(); }
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void init();
  // Finds "%PDF-" in the first 1,024 bytes, moves the stream's start there
  // and reads the version; false when there is no header.
  bool checkHeader();
  // True when the file is not encrypted or the passwords open it; the table
  // then holds the key and permissions.
  bool setupDecryption(const PdfString* ownerPassword, const PdfString* userPassword);

  // The record takes over what it is given.
  void setFile(KrFile* f) { file = f; }
  void setFileName(PdfString* name) { fileName = name; }
  void setBaseStream(PdfBaseStream* s) { str = s; }
  void setXRef(PdfXRef* x) { xref = x; }

  PdfBaseStream* getBaseStream() { return str; }
  PdfXRef* getXRef() { return xref; }
  double getPdfVersion() const { return pdfVersion; }

  bool ok;
  int32_t errCode;
  int32_t openErrno;
  void* guiData;

 private:
  PdfString* fileName;
  KrFile* file;
  PdfBaseStream* str;
  PdfBaseStream* str2;
  double pdfVersion;
  PdfXRef* xref;
};
