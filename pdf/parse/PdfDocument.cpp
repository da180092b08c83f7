/*
 * Owns the pieces of an opened PDF and takes them through the opening steps. checkHeader needs the
 * base stream, and setupDecryption and loadCatalog need the cross-reference table, so the setters
 * must run before them. Page drawing, links and the outline then go through the catalog, and they
 * accept a null one because a failed load can leave the record without it.
 */
#include "pdf/parse/PdfDocument.h"

#include <cstdlib>
#include <cstring>

#include "common/context/KrFile.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfOutline.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/parse/PdfSecurityHandler.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfStream.h"

// Overwrites the pointers without freeing anything, so it belongs on a record that owns nothing
// yet.
void PdfDocument::init() {
  ok = false;
  errCode = pdfErrNone;
  openErrno = 0;
  guiData = nullptr;
  fileName = nullptr;
  file = nullptr;
  str = nullptr;
  str2 = nullptr;
  pdfVersion = 0;
  xref = nullptr;
  catalog = nullptr;
  outline = nullptr;
  selected = nullptr;
  selectedCount = 0;
}

PdfDocument::~PdfDocument() {
  // Users go before what they use: the outline and catalog were built over the table. Fields never
  // filled are null, which delete accepts; only the file handle needs its own test.
  delete outline;
  delete catalog;
  delete xref;
  delete str;
  delete str2;
  if (file != nullptr) KrFileClose(file);
  delete fileName;
}

bool PdfDocument::checkHeader() {
  char buf[1025];
  str->reset();
  int n = str->getBlock(buf, 1024);
  str->close();
  if (n < 5) return false;
  // The closing zero stops the scans below at the end of what was read; buf is one byte longer
  // than the block to hold it.
  buf[n] = 0;
  int i;
  for (i = 0; i <= n - 5 && i <= 1018; ++i) {
    if (!std::strncmp(&buf[i], "%PDF-", 5)) break;
  }
  if (i > n - 5 || i > 1018) return false;
  str->moveStart(i);
  // The first piece after the header, as strtok with blank, tab, LF and CR.
  char* p = &buf[i + 5];
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  if (*p == 0) return false;
  char* end = p;
  while (*end != 0 && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r') ++end;
  *end = 0;
  // For "%PDF-1.7" and a line end, p has been cut to "1.7", which gives 1.7.
  pdfVersion = std::strtod(p, nullptr);
  return true;
}

bool PdfDocument::setupDecryption(const PdfString* ownerPassword, const PdfString* userPassword) {
  PdfObject encrypt;
  PdfObject* trailer = xref->getTrailerDict();
  if (trailer->isDict()) {
    trailer->dict->lookup("Encrypt", &encrypt);
  } else {
    encrypt.initNull();
  }
  if (!encrypt.isDict()) {
    encrypt.free();
    return true;
  }
  PdfSecurityHandler* handler = PdfSecurityHandler::make(this, &encrypt);
  bool result = false;
  if (handler != nullptr) {
    if (handler->checkEncryption(ownerPassword, userPassword)) {
      xref->setEncryption(handler->getPermissionFlags(), handler->getOwnerPasswordOk(),
                          handler->getFileKey(), handler->getFileKeyLength(),
                          handler->getEncVersion(), handler->getEncRevision(),
                          handler->getEncAlgorithm());
      if (handler->hasIdentityFilters()) xref->setPlainObjects();
      result = true;
    }
    delete handler;
  }
  encrypt.free();
  return result;
}

PdfOutline* PdfDocument::getOutline() {
  if (outline == nullptr && catalog != nullptr && catalog->isOk() && xref != nullptr) {
    outline = new PdfOutline(catalog->getOutline(), xref);
    if (outline == nullptr) PdfSetError(-1);
  }
  return outline;
}

bool PdfDocument::loadCatalog() {
  // The outline was made from the old catalog, so it goes first and is built anew on the next
  // getOutline.
  delete outline;
  outline = nullptr;
  delete catalog;
  catalog = new PdfCatalog();
  if (catalog == nullptr) {
    errCode = pdfErrBadCatalog;
    return false;
  }
  try {
    catalog->load(xref);
  } catch (...) {
    // Both pointers are cleared before the exception goes on, so the destructor does not free them
    // again.
    delete catalog;
    catalog = nullptr;
    delete xref;
    xref = nullptr;
    throw;
  }
  // An unusable catalog stays in the record until the next load or the destructor, which is why
  // getOutline also asks isOk.
  if (!catalog->isOk()) {
    errCode = pdfErrBadCatalog;
    return false;
  }
  return true;
}

void PdfDocument::displayPage(PdfOutputDevice* out, int32_t pageNum, float hDPI, float vDPI,
                              int32_t rotate, bool useMediaBox, bool crop, bool printing,
                              bool skipAnnots, bool annotsOnly, bool markupFirst,
                              bool (*abortCheck)(void*), void* abortData,
                              bool (*annotFilter)(void*, void*), void* filterData) {
  PdfPage* page = catalog != nullptr ? catalog->getPage(pageNum) : nullptr;
  if (page == nullptr) {
    PdfSetPageMissing();
    return;
  }
  page->display(out, hDPI, vDPI, rotate, useMediaBox, crop, printing, skipAnnots, annotsOnly,
                markupFirst, catalog, abortCheck, abortData, annotFilter, filterData);
}

PdfLinks* PdfDocument::getLinks(int32_t pageNum) {
  PdfPage* page = catalog != nullptr ? catalog->getPage(pageNum) : nullptr;
  return page != nullptr ? page->getLinks(catalog) : nullptr;
}
