// The record of one opened PDF file: its stream, header version and
// cross-reference table, the header check and the decryption set-up. The
// viewer drives the opening; the catalog and outline join the record with
// the page layer.
#pragma once

#include <cstdint>

#include "pdf/base/PdfMem.h"

class PdfBaseStream;
class PdfCatalog;
class PdfLinks;
class PdfOutStream;
class PdfOutline;
class PdfOutputDevice;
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
  // Makes and loads the catalog over the table; false (errCode 2) when it is
  // not usable. An engine exception destroys catalog and table and goes on.
  bool loadCatalog();
  // Draws page pageNum (1-based) through the page's display; a page the
  // catalog lacks raises the page-missing flag and draws nothing.
  void displayPage(PdfOutputDevice* out, int32_t pageNum, float hDPI, float vDPI, int32_t rotate,
                   bool useMediaBox, bool crop, bool printing, bool skipAnnots, bool annotsOnly,
                   bool markupFirst, bool (*abortCheck)(void*), void* abortData,
                   bool (*annotFilter)(void*, void*), void* filterData);

  // The link annotations of page pageNum (1-based) in a new list the
  // caller owns; null when the catalog lacks the page.
  PdfLinks* getLinks(int32_t pageNum);

  // The record takes over what it is given.
  void setFile(KrFile* f) { file = f; }
  void setFileName(PdfString* name) { fileName = name; }
  void setBaseStream(PdfBaseStream* s) { str = s; }
  void setXRef(PdfXRef* x) { xref = x; }

  PdfBaseStream* getBaseStream() { return str; }
  PdfXRef* getXRef() { return xref; }
  PdfCatalog* getCatalog() { return catalog; }
  // The outline, read on first ask after the catalog is loaded (its top
  // level; items read their children when opened); null without a catalog
  // or memory. Owned by the record.
  PdfOutline* getOutline();
  double getPdfVersion() const { return pdfVersion; }
  // The path the document was opened from, or null (opened from memory).
  const PdfString* getFileName() const { return fileName; }

  // Saving (pdf/writer/PdfDocSave.cpp). Status codes of the writer: 0, 1
  // the file cannot be opened, 4 an encrypted document (never saved), 10 a
  // write failed, 11 no memory. Mode 1 rewrites the whole document, 2
  // appends the changed objects to a copy of the file, any other mode
  // appends when something changed and copies the file otherwise.
  int32_t saveAs(const char* path, int32_t mode);
  // A whole rewrite in which the page tree holds the listed pages (from 1)
  // in list order.
  int32_t savePagesAs(const char* path, const int32_t* pages, int32_t count);
  int32_t save(PdfOutStream* out, int32_t mode);
  // The pages listed for a save (null outside savePagesAs).
  const int32_t* selectedPages(int32_t* count) const {
    *count = selectedCount;
    return selected;
  }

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
  PdfCatalog* catalog;
  PdfOutline* outline;
  const int32_t* selected;  // borrowed while savePagesAs runs
  int32_t selectedCount;
};
