/*
 * Opens a PDF from a path or a copied buffer, turns its pages into display lists, text and scaled
 * bitmaps, and answers the host's questions about them. Requests are recorded and queued first;
 * runNextRequest then takes the oldest entry and runs its main render, text or scaled render step.
 * A main render leaves a display list in m_pageTable, which the scaled and text steps need before
 * they do any work. Long passes poll queryState for a stop, and progress goes to the sink through
 * notify. Opening closes the previous document first, along with its stores, text pages and page
 * table.
 */
#include "pdf/viewer/PdfDocBackend.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "common/geometry/KrMath.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfOutline.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/render/PdfBitmap.h"
#include "pdf/render/PdfDisplayList.h"
#include "pdf/render/PdfPageLayout.h"
#include "pdf/render/PdfRenderPage.h"
#include "pdf/render/PdfSkiaOutputDevice.h"
#include "pdf/stream/PdfFileStream.h"
#include "pdf/stream/PdfMemStream.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/viewer/PdfNoteIcon.h"
#include "pdf/viewer/PdfTextDevice.h"
#include "pdf/viewer/PdfTextPage.h"
#include "pdf/viewer/PdfViewerLock.h"
#include "platform/BFile.h"
#include "platform/BTrace.h"
#include "skia/SkiaBitmap.h"

namespace {

// The queue never grows past this: a host that floods page moves gets the
// latest requests served, not an allocation per tick for ever.
constexpr int32_t kMaxQueued = 1024;

// The drawing and text passes hand `data` back untyped, so a caller that passes one of these
// callbacks has to pass the backend itself with it.
bool StopRequested(void* data) { return static_cast<PdfDocBackend*>(data)->queryState(0) != 0; }
// The page text's passes ask with kind 2.
bool StopTextRequested(void* data) { return static_cast<PdfDocBackend*>(data)->queryState(2) != 0; }
// The background page render also ends when its work was stopped.
bool StopRenderRequested(void* data) {
  // Two sources end a render: the atomic flag set by stopBackgroundWork, and the abort flag or
  // sink answer read by queryState(0).
  auto* backend = static_cast<PdfDocBackend*>(data);
  return backend->isStopRequested() || backend->queryState(0) != 0;
}

PdfDocument* SetUpDocument(PdfDocument* doc, PdfBaseStream* stream, const char* password,
                           int32_t* errCode);

// Opens the engine document over `path`; null (with `errCode`) when unusable.
PdfDocument* OpenDocument(const char* path, const char* password, int32_t* errCode) {
  *errCode = pdfErrOpenFile;
  KrFile* file = KrFileOpen(path, "rb", 0, 1, 0);
  if (file == nullptr) return nullptr;
  PdfDocument* doc = new PdfDocument();
  if (doc == nullptr) {
    // No document exists yet to hold the file, so it is closed here; once setFile has run, the
    // failure paths delete the document and never close the file themselves.
    KrFileClose(file);
    *errCode = -1;
    return nullptr;
  }
  doc->setFile(file);
  // saveDocument and saveAsPages later read this name to find the default target and its folder.
  doc->setFileName(new PdfString(path));
  PdfObject none;
  PdfFileStream* stream = new PdfFileStream(file, 0, false, 0, &none);
  if (stream == nullptr) {
    delete doc;
    *errCode = -1;
    return nullptr;
  }
  return SetUpDocument(doc, stream, password, errCode);
}

// The engine document over its own copy of `length` bytes at `buffer`.
PdfDocument* OpenBuffer(const void* buffer, int64_t length, const char* password,
                        int32_t* errCode) {
  *errCode = pdfErrOpenFile;
  if (buffer == nullptr || length <= 0) return nullptr;
  char* copy = static_cast<char*>(PdfMem::alloc(length));
  // Both allocations are checked by one test: when the copy fails the document is not even tried,
  // and doc stays null.
  PdfDocument* doc = copy != nullptr ? new PdfDocument() : nullptr;
  if (doc == nullptr) {
    PdfMem::free(copy);
    *errCode = -1;
    return nullptr;
  }
  std::memcpy(copy, buffer, size_t(length));
  PdfObject none;
  PdfMemStream* stream = new PdfMemStream(copy, 0, length, &none);
  if (stream == nullptr) {
    PdfMem::free(copy);
    delete doc;
    *errCode = -1;
    return nullptr;
  }
  // From here on the stream frees the copy. Until this line the copy is freed by hand on failure;
  // doing so afterwards would free it twice.
  stream->setNeedFree(true);
  return SetUpDocument(doc, stream, password, errCode);
}

// Takes over `doc`: it comes back ready for use, or it is deleted and null is returned with
// `errCode` set. The order is fixed, since each stage reads through the one before: stream,
// header, cross-reference table, decryption, catalog.
PdfDocument* SetUpDocument(PdfDocument* doc, PdfBaseStream* stream, const char* password,
                           int32_t* errCode) {
  doc->setBaseStream(stream);
  if (!doc->checkHeader()) {
    // The host reads a file that is no PDF at all from the error word.
    PdfSetError(-4);
    *errCode = pdfErrDamaged;
    delete doc;
    return nullptr;
  }
  PdfXRef* xref = new PdfXRef(doc->getBaseStream());
  if (xref == nullptr) {
    delete doc;
    *errCode = -1;
    return nullptr;
  }
  doc->setXRef(xref);
  if (!xref->isOk()) {
    *errCode = xref->getErrorCode() != 0 ? xref->getErrorCode() : pdfErrDamaged;
    delete doc;
    return nullptr;
  }
  // The one password the host gives is tried as owner and as user password.
  PdfString* owner = password != nullptr ? new PdfString(password) : nullptr;
  PdfString* user = password != nullptr ? new PdfString(password) : nullptr;
  // Runs before the catalog is loaded, because strings and streams in an encrypted PDF cannot be
  // read until the key is set up. Both strings are deleted right after the call, whatever it
  // answers.
  const bool decrypted = doc->setupDecryption(owner, user);
  delete owner;
  delete user;
  // A non-empty password that fails gives pdfErrBadPassword, which finishOpen turns into error
  // word -22; with no password the code is pdfErrEncrypted and the word -5, so the host can tell
  // "ask for one" from "ask again".
  if (!decrypted) {
    *errCode = password != nullptr && *password ? pdfErrBadPassword : pdfErrEncrypted;
    delete doc;
    return nullptr;
  }
  if (!doc->loadCatalog()) {
    *errCode = pdfErrBadCatalog;
    delete doc;
    return nullptr;
  }
  *errCode = pdfErrNone;
  return doc;
}

}  // namespace

// A cache window outside 1 to 15 becomes 15, and limits below 1 take their defaults, so a limitA
// of 0 gives 500000. m_cachedPages is initialised from the member m_cacheWindow, which therefore
// has to be declared before it in the class.
PdfDocBackend::PdfDocBackend(int32_t parameters, int32_t cacheBudget, int32_t cacheWindow,
                             int32_t limitA, int32_t limitB, uint8_t optionFlag)
    : m_cacheBudget(cacheBudget),
      m_cacheWindow(cacheWindow >= 1 && cacheWindow <= 15 ? cacheWindow : 15),
      m_cachedPages(m_cacheWindow),
      m_limitA(limitA < 1 ? 500000 : limitA),
      m_limitB(limitB < 1 ? 2000000 : limitB),
      m_parameters(parameters),
      m_optionFlag(optionFlag) {
  m_renderTarget = new PdfRenderPage();
  // The device is made only when the render target exists, so a null m_device stands for either
  // failure. A constructor cannot report it: the error word is set, and openFile and openBuffer
  // refuse to open anything.
  if (m_renderTarget != nullptr) m_device = new PdfSkiaOutputDevice(this);
  if (m_device == nullptr) PdfSetError(-1);
}

PdfDocBackend::~PdfDocBackend() {
  // The annotation store was given this backend when it was made, so it goes first, while the
  // document and page table are still there.
  delete m_annotStore;
  delete m_flipInk;
  delete m_noteIcons;
  releaseTextPages();
  for (int32_t i = 0; i < m_imageCount; ++i) delete m_images[i].image;
  PdfMem::free(m_images);
  delete m_renderTarget;
  delete m_device;
  delete m_pageTable;
  PdfMem::free(m_queue);
  PdfMem::free(m_classes);
  delete m_document;
}

// The sink is stored before anything else because finishOpen already asks it for a stop and
// notifies it. `path` and `password` must not point into the document now open: close deletes that
// document before they are read.
bool PdfDocBackend::openFile(const char* path, const char* password, PdfBackendSink* sink) {
  m_sink = sink;
  close();
  m_openFailed = 0;
  if (m_device == nullptr || path == nullptr) {
    m_openFailed = 1;
    return false;
  }
  int32_t errCode = 0;
  m_document = OpenDocument(path, password, &errCode);
  return finishOpen(errCode);
}

bool PdfDocBackend::openBuffer(const void* buffer, int64_t length, const char* password,
                               PdfBackendSink* sink) {
  m_sink = sink;
  close();
  m_openFailed = 0;
  if (m_device == nullptr || buffer == nullptr || length <= 0) {
    m_openFailed = 1;
    return false;
  }
  int32_t errCode = 0;
  m_document = OpenBuffer(buffer, length, password, &errCode);
  return finishOpen(errCode);
}

// Common end of both ways to open. It maps the error code to the error word, or sizes the page
// table. Header failures have set their own word already, and codes not listed here leave the word
// alone.
bool PdfDocBackend::finishOpen(int32_t errCode) {
  if (m_document == nullptr) {
    if (errCode == pdfErrEncrypted) PdfSetError(-5);
    if (errCode == pdfErrBadPassword) PdfSetError(-22);
    if (errCode == -1) PdfSetError(-1);
    m_openFailed = 1;
    return false;
  }
  // When a stop is already asked for, the document stays open and the result is still true, but
  // there is no page table, the page count stays 0 and no notification is sent. The render and
  // text steps then return at once.
  if (queryState(0) == 0) {
    m_pageCount = m_document->getCatalog()->getNumPages();
    if (m_pageCount < 0) m_pageCount = 0;
    const int32_t entries = m_document->getXRef() != nullptr ? m_document->getXRef()->getSize() : 0;
    m_pageTable = new PdfPageTable(m_pageCount, entries);
    if (m_pageTable == nullptr || !m_pageTable->isOk()) {
      PdfSetError(-1);
      close();
      m_openFailed = 1;
      return false;
    }
    notify(kPdfNotifyOpened, 0);
  }
  return true;
}

// Edits held by the annotation store count first; after that every cross-reference entry is looked
// at until one is marked modified. An unchanged document therefore costs a full pass over the
// table.
int32_t PdfDocBackend::isModified() const {
  if (m_annotStore != nullptr && m_annotStore->isModified()) return 1;
  const PdfXRef* xref = m_document != nullptr ? m_document->getXRef() : nullptr;
  if (xref == nullptr) return 0;
  const int32_t n = xref->getSize();
  for (int32_t num = 0; num < n; ++num) {
    const PdfXRefEntry* e = xref->getEntry(num);
    if (e != nullptr && e->modified == 1) return 1;
  }
  return 0;
}

int32_t PdfDocBackend::canSaveChanges() const {
  PdfXRef* xref = m_document != nullptr ? m_document->getXRef() : nullptr;
  if (xref == nullptr) return 0;
  // The writer never writes an encrypted file.
  PdfObject* trailer = xref->getTrailerDict();
  if (trailer->isDict() && trailer->dict->hasKey("Encrypt")) return 0;
  return xref->okToChange() ? 1 : 0;
}

namespace {

bool RenameFile(const std::string& from, const std::string& to) {
  return BRename(from.c_str(), to.c_str()) == 0;
}

void RemoveFile(const std::string& path) { BRemove(path.c_str()); }

// Writes `path` through `write` (which writes the file it is given and
// answers 0 when it wrote it whole) beside the target, then gives it the
// target's name: a failed write leaves no file behind and the old target
// as it was. 1 when the target holds the new file.
template <typename Write>
int32_t WriteBesideAndRename(const std::string& path, Write write) {
  // Both side files lie in the target's own folder: saving "/a/x.pdf" writes "/a/x.pdf.qbk" and
  // parks the old file as "/a/x.pdf.tmp". The renames thus need not move data between folders.
  const std::string copy = path + ".qbk", backup = path + ".tmp";
  if (write(copy) != 0) {
    RemoveFile(copy);
    return 0;
  }
  // The old file waits beside until the new one has its name (this fails
  // when the target does not exist yet).
  const bool backedUp = RenameFile(path, backup);
  int32_t result = 0;
  KIB_TRY(KrGetContext()) {
    // The backup is removed only after the new file has the target's name. If that rename fails,
    // the backup gets its old name again.
    if (RenameFile(copy, path)) {
      if (backedUp) RemoveFile(backup);
      result = 1;
    } else {
      RemoveFile(copy);
      if (backedUp) RenameFile(backup, path);
    }
  }
  KIB_CATCH(failure) {
    RemoveFile(copy);
    // The failure may have come after the new file took its name, so the backup is put back only
    // when nothing stands at the target.
    if (backedUp && !BFileExist(path.c_str())) RenameFile(backup, path);
    failure.release();
  }
  return result;
}

}  // namespace

int32_t PdfDocBackend::saveDocument(const char* target) {
  if (m_document == nullptr) return 0;
  const PdfString* own = m_document->getFileName();
  // A document held in memory has no file of its own to write over.
  if (own == nullptr || own->getLength() == 0) return 0;
  // With no target, or an empty one, the document is written over the file it was opened from.
  const std::string path = target != nullptr && *target != 0 ? target : own->getCString();
  return WriteBesideAndRename(path, [&](const std::string& copy) { return m_document->saveAs(copy.c_str(), 1); });
}

// Saves the listed pages as a new file and returns 1 when it is in place. A bare name goes beside
// the document: for "/docs/a.pdf", "part" becomes "/docs/part.pdf". A name with a slash or
// backslash is taken as a path. With no name the result is "/docs/a_copy.pdf", which needs a
// document that has a file name.
int32_t PdfDocBackend::saveAsPages(const char* name, int32_t count, const int32_t* pages) {
  if (m_document == nullptr || pages == nullptr || count < 1) {
    BTrace("%s(%d) ret code = %d", "saveAsPages", __LINE__, 1);
    return 0;
  }
  const PdfString* own = m_document->getFileName();
  const std::string docPath = own != nullptr ? own->getCString() : "";
  std::string target;
  if (name != nullptr && *name != 0) {
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr) {
      target = name;
    } else {
      const size_t slash = docPath.rfind('/');
      target = (slash == std::string::npos ? std::string() : docPath.substr(0, slash + 1)) + name;
    }
    if (target.find(".pdf") == std::string::npos) target += ".pdf";
  } else {
    if (docPath.empty()) return 0;
    target = docPath.substr(0, docPath.find(".pdf")) + "_copy.pdf";
  }
  int32_t code = 0;
  const int32_t saved = WriteBesideAndRename(target, [&](const std::string& copy) {
    // The raw code is kept outside the lambda because WriteBesideAndRename reduces it to 1 or 0,
    // and the trace below reports the code itself.
    code = m_document->savePagesAs(copy.c_str(), pages, count);
    return code;
  });
  BTrace("%s(%d) ret code = %d", "saveAsPages", __LINE__, code);
  return saved;
}

void PdfDocBackend::releaseTextPages() {
  PdfViewerLock lock;
  for (PdfTextPage*& t : m_textPages) {
    delete t;
    t = nullptr;
  }
}

PdfOutline* PdfDocBackend::getOutline() const {
  // An outline without an item list is reported as no outline, so callers need a single null test.
  PdfOutline* outline = m_document != nullptr ? m_document->getOutline() : nullptr;
  return outline != nullptr && outline->items() != nullptr ? outline : nullptr;
}

// Looks among the held pages only: it neither builds a page nor changes the order in which pages
// are dropped. textPage does both.
const PdfTextPage* PdfDocBackend::heldTextPage(int32_t page) const {
  PdfViewerLock lock;
  for (int32_t i = 0; i < kTextPages; ++i) {
    if (m_textPages[i] != nullptr && m_textPages[i]->page() == page) return m_textPages[i];
  }
  return nullptr;
}

// Returns the text of a page, building it when it is not held. m_textPages is ordered by last use,
// front first, and the page in the last slot is deleted to make room. A returned pointer is
// therefore good only until enough other pages have been built, or until releaseTextPages runs.
const PdfTextPage* PdfDocBackend::textPage(int32_t page) {
  PdfViewerLock lock;
  if (m_document == nullptr || page < 1 || page > m_pageCount) return nullptr;
  for (int32_t i = 0; i < kTextPages; ++i) {
    PdfTextPage* t = m_textPages[i];
    if (t == nullptr || t->page() != page) continue;
    // To the front.
    for (int32_t k = i; k > 0; --k) m_textPages[k] = m_textPages[k - 1];
    m_textPages[0] = t;
    return t;
  }
  int32_t w = 0, h = 0;
  // The size must match the 300 dpi used by displayPage below, so that text positions fall inside
  // the page. A 612 by 792 point page gives 2550 by 3300.
  getPageSizeAt(page, 300, 300, &w, &h);
  PdfTextPage* t = new PdfTextPage(page, w, h);
  if (t == nullptr) return nullptr;
  // Deletes the unfinished page if drawing or finish leaves this function by an exception.
  // Clearing hold.p further down hands the page over to m_textPages.
  struct Hold {
    PdfTextPage* p;
    ~Hold() { delete p; }
  } hold{t};
  {
    // The inner block ends the device's life before finish works on the collected text.
    PdfTextDevice device(t);
    m_document->displayPage(&device, page, 300, 300, 0, false, true, false, false, false, false,
                            StopRequested, this, nullptr, nullptr);
  }
  t->finish(StopTextRequested, this);
  hold.p = nullptr;
  delete m_textPages[kTextPages - 1];
  for (int32_t k = kTextPages - 1; k > 0; --k) m_textPages[k] = m_textPages[k - 1];
  m_textPages[0] = t;
  classifyPage(page, t);
  return t;
}

// Gives a page class 1 when its text has a character from U+0590 to U+06FF, the Hebrew and Arabic
// blocks, and class 2 otherwise, which includes a page without text. Class 0 means not yet
// classified, which is why the array is zeroed when it is made on first use.
void PdfDocBackend::classifyPage(int32_t page, const PdfTextPage* text) {
  if (page < 1 || page > m_pageCount || text == nullptr) return;
  if (m_classes == nullptr) {
    m_classes = static_cast<uint8_t*>(PdfMem::alloc(m_pageCount));
    if (m_classes == nullptr) {
      PdfSetError(-1);
      return;
    }
    std::memset(m_classes, 0, size_t(m_pageCount));
  }
  uint8_t kind = 2;
  const KrString& units = text->text();
  for (int32_t i = 0; i < units.length() && kind == 2; ++i) {
    const uint32_t c = units.unicode()[i].ucs;
    if (c >= 0x0590 && c <= 0x06FF) kind = 1;
  }
  m_classes[page - 1] = kind;
}

uint8_t PdfDocBackend::pageClass(int32_t page) const {
  return m_classes != nullptr && page >= 1 && page <= m_pageCount ? m_classes[page - 1] : 0;
}

// Answers 1 whenever it cannot judge: classification off, page not recorded, or text incomplete.
// Otherwise bit 2 of the class decides, so class 2 gives 1 and class 1 gives 0. An unclassified
// page is classified as a side effect of textPage.
int32_t PdfDocBackend::isReflowable(int32_t page) {
  if (m_classifyEnabled == 0 || m_pageTable == nullptr || !m_pageTable->isReady(page, 1) ||
      !hasCompleteText(page)) {
    return 1;
  }
  if (pageClass(page) == 0) textPage(page);
  return (pageClass(page) & 2) != 0 ? 1 : 0;
}

// Runs once per open document: the flag is set before the work and cleared by close, so a second
// call returns 0. Pages with at least one annotation of a listed kind are rendered, given text and
// loaded into the annotation store. The result tells whether there was such a page.
int32_t PdfDocBackend::prepareAnnotatedPages() {
  if (m_document == nullptr || m_annotsPrepared != 0) return 0;
  m_annotsPrepared = 1;
  static const int32_t kKinds[] = {kPdfAnnotHighlight, kPdfAnnotUnderline, kPdfAnnotPolygon,
                                   kPdfAnnotPolyLine,  kPdfAnnotLink,      kPdfAnnotStrikeOut,
                                   kPdfAnnotInk,       kPdfAnnotScreen,    kPdfAnnotText,
                                   kPdfAnnotLine,      kPdfAnnotSquare,    kPdfAnnotCircle};
  int32_t prepared = 0;
  int32_t every = 6, sinceCheck = 0;
  for (int32_t page = 1; page <= m_pageCount; ++page) {
    // The time budget is checked every 6 pages at first and more often as pages go by: every 5
    // from page 60, every 4 from page 120, and at every page from page 300 on.
    if (page % 60 == 0 && every > 1) --every;
    if (++sinceCheck >= every) {
      sinceCheck = 0;
      PdfCheckTimeBudget();
    }
    PdfPage* p = getPage(page);
    if (p == nullptr) continue;
    PdfObject annots;
    // The annotation array may be an indirect reference, so it is fetched through the
    // cross-reference table. A result that is not an array skips the loop and leaves the page
    // unwanted.
    p->getAnnotsNF()->fetch(m_document->getXRef(), &annots);
    bool wanted = false;
    for (int32_t i = 0; annots.isArray() && i < annots.array->getLength() && !wanted; ++i) {
      PdfObject dict, subtype;
      annots.array->get(i, &dict);
      if (dict.isDict() && dict.dict->lookup("Subtype", &subtype)->isName()) {
        const int32_t kind = PdfAnnotKindOf(subtype.name);
        for (int32_t k : kKinds) wanted = wanted || kind == k;
      }
      subtype.free();
      dict.free();
    }
    annots.free();
    if (!wanted) continue;
    // The order matters: the text pass and the annotation load come after the page has been
    // recorded.
    renderPage(page, 300, 300, 0, true);
    textPage(page);
    if (PdfAnnotStore* store = annotStore()) store->loadPage(page);
    ++prepared;
  }
  return prepared > 0 ? 1 : 0;
}

// Made on first use and kept across close, unlike the two annotation stores; the destructor
// deletes it.
PdfNoteIcons* PdfDocBackend::noteIcons() {
  if (m_noteIcons == nullptr) {
    m_noteIcons = new PdfNoteIcons();
    if (m_noteIcons == nullptr) PdfSetError(-1);
  }
  return m_noteIcons;
}

// This store is made without a backend, while annotStore passes itself. Both are made on first
// use, need an open document, and are deleted by close.
PdfAnnotStore* PdfDocBackend::flipInkStore() {
  if (m_flipInk == nullptr && m_document != nullptr) {
    m_flipInk = new PdfAnnotStore(nullptr);
    if (m_flipInk == nullptr) PdfSetError(-1);
  }
  return m_flipInk;
}

PdfAnnotStore* PdfDocBackend::annotStore() {
  if (m_annotStore == nullptr && m_document != nullptr) {
    m_annotStore = new PdfAnnotStore(this);
    if (m_annotStore == nullptr) PdfSetError(-1);
  }
  return m_annotStore;
}

// Returns the backend to its state before opening and may be called with nothing open. Objects
// built on the document go before the document does. Pointers handed out earlier, such as text
// pages, display lists and page boxes, must not be used afterwards.
void PdfDocBackend::close() {
  delete m_annotStore;
  m_annotStore = nullptr;
  delete m_flipInk;
  m_flipInk = nullptr;
  releaseTextPages();
  delete m_document;
  m_document = nullptr;
  if (m_device != nullptr) m_device->releaseLists();
  if (m_renderTarget != nullptr) m_renderTarget->release();
  delete m_pageTable;
  m_pageTable = nullptr;
  m_pageCount = 0;
  m_queueCount = 0;
  m_stopRequested.store(0, std::memory_order_relaxed);
  m_reflowWord = 0;
  m_currentPage = m_workPage = 1;
  PdfMem::free(m_classes);
  m_classes = nullptr;
  m_classifyEnabled = 0;
  m_annotsPrepared = 0;
  m_annotChanged = 0;
  m_buildingText = 0;
  m_mainRequest = PdfMainRequest();
  m_textRequest = PdfTextRequest();
}

// Asks for scaled bitmaps of the recorded pages in a range. Value 0 does nothing when the previous
// value was 0 too, but the first 0 after another value still runs. Pages without a display list
// are passed over.
void PdfDocBackend::prepareReflowPages(int32_t value, int32_t first, int32_t last,
                                       PdfPageLayout* layout, uint8_t reflow) {
  if (value == 0 && m_reflowWord == 0) return;
  m_reflowWord = static_cast<int16_t>(value);
  if (m_pageTable == nullptr || layout == nullptr || first < 1 || last < first) return;
  if (last > m_pageCount) last = m_pageCount;
  m_pageTable->dropPagesOutside(first, last);
  // Display lists are taken as recorded at 300 dpi, so a layout at 150 dpi gives a scale of 0.5.
  const float s = float(layout->resolution() / 300.0);
  for (int32_t p = first; p <= last; ++p) {
    if (m_pageTable->getDisplayList(p) == nullptr) continue;
    // The old bitmap is dropped first; requestScaledRender would otherwise see one of the same
    // size and queue nothing.
    m_pageTable->setBitmap(p, nullptr);
    const PdfLayoutRect r = layout->pageRect(p, true);
    requestScaledRender(3, p, r.right - r.left, r.bottom - r.top, s, s, reflow, 0);
  }
}

// Empties the queue and lets a running background render end at its next poll. The stop lasts
// until append takes a new request, which clears the flag.
void PdfDocBackend::stopBackgroundWork() {
  m_stopRequested.store(1, std::memory_order_relaxed);
  m_queueCount = 0;
  m_mainRequest.pending = 0;
}

// Nonzero means stop. An abort flag of the asked kind wins over the sink; kinds outside 0 to 2
// have no flag. The sink is always asked with 0, whatever the kind, and its answer is cut to a
// signed byte. Without a sink there is no stop.
int32_t PdfDocBackend::queryState(int32_t kind) {
  if (kind >= 0 && kind < 3 && m_abortFlags[kind] != 0) return m_abortFlags[kind];
  if (m_sink == nullptr) return 0;
  return static_cast<int8_t>(m_sink->query(0));
}

// Codes 9, 10 and 14 to 18 always reach the sink. Others are sent only while the page being worked
// on is the current one, so work on neighbouring pages stays silent. After a main render step
// m_workPage is 0, which matches no page.
void PdfDocBackend::notify(int32_t code, int32_t argument) {
  if (m_sink == nullptr) return;
  const bool always = code == 9 || code == 10 || (code >= 14 && code <= 18);
  if (always || m_workPage == m_currentPage) m_sink->notify(code, argument);
}

PdfPage* PdfDocBackend::getPage(int32_t n) const {
  if (m_document == nullptr || m_document->getCatalog() == nullptr) return nullptr;
  return m_document->getCatalog()->getPage(n);
}

namespace {

// Page numbers start at 1. One out of range falls back to page 1, so asking the size of page 0
// gives that of the first page; getPage and getPageBox have no such fallback.
const PdfPage* PageOrFirst(const PdfDocBackend* b, int32_t n) {
  if (n < 1 || n > b->getPageCount()) n = 1;
  return b->getPage(n);
}

}  // namespace

int32_t PdfDocBackend::getPageWidth(int32_t n) const {
  const PdfPage* page = PageOrFirst(this, n);
  if (page == nullptr) return 0;
  const PdfBox* box = page->getCropBox();
  const float w = box->x2 - box->x1;
  // The absolute value serves boxes whose corners are given in reverse order: x1 = 612 and x2 = 0
  // still give 612. The clamp keeps the conversion to an integer defined.
  return KrClampToInt32(std::fabs(static_cast<double>(w)));  // a box of any size, or none
}

int32_t PdfDocBackend::getPageHeight(int32_t n) const {
  const PdfPage* page = PageOrFirst(this, n);
  if (page == nullptr) return 0;
  const PdfBox* box = page->getCropBox();
  const float h = box->y2 - box->y1;
  return KrClampToInt32(std::fabs(static_cast<double>(h)));  // a box of any size, or none
}

int32_t PdfDocBackend::getPageRotation(int32_t n) const {
  const PdfPage* page = PageOrFirst(this, n);
  return page != nullptr ? page->getRotate() : 0;
}

const PdfBox* PdfDocBackend::getPageBox(int32_t n, const char* name) const {
  PdfPage* page = getPage(n);
  if (page == nullptr || name == nullptr) return nullptr;
  PdfPageAttrs* a = page->getAttrs();
  if (std::strcmp(name, "media") == 0) return a->getMediaBox();
  if (std::strcmp(name, "crop") == 0) return a->getCropBox();
  if (std::strcmp(name, "bleed") == 0) return a->getBleedBox();
  if (std::strcmp(name, "trim") == 0) return a->getTrimBox();
  if (std::strcmp(name, "art") == 0) return a->getArtBox();
  return nullptr;
}

// Converts points, 72 to the inch, to pixels and swaps the sides for a quarter turn. A 612 by 792
// page at 300 dpi is 2550 by 3300, or 3300 by 2550 when rotated by 90 or 270. Either output may be
// null.
void PdfDocBackend::getPageSizeAt(int32_t n, int32_t dpiX, int32_t dpiY, int32_t* width,
                                  int32_t* height) const {
  const int64_t w = int64_t(dpiX) * getPageWidth(n) / 72;
  const int64_t h = int64_t(dpiY) * getPageHeight(n) / 72;
  const int32_t r = getPageRotation(n);
  const bool swap = r == 90 || r == 270;
  // Huge boxes at high resolutions pass 32 bits: kept at the largest size.
  auto fit = [](int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v; };
  if (width != nullptr) *width = static_cast<int32_t>(fit(swap ? h : w));
  if (height != nullptr) *height = static_cast<int32_t>(fit(swap ? w : h));
}

KrString PdfDocBackend::getDocInfo(const char* key) const {
  if (m_document == nullptr || m_document->getXRef() == nullptr || key == nullptr)
    return KrString();
  PdfObject info;
  m_document->getXRef()->getDocInfo(&info);
  KrString result;
  if (info.isDict()) {
    PdfObject value;
    info.dict->lookup(key, &value);
    if (value.isString()) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(value.string->getCString());
      const int32_t n = value.string->getLength();
      // The whole value, however long: a title cut short is a wrong title.
      agg::pod_array<KrChar> units(n > 0 ? unsigned(n) : 1u);
      uint32_t count = 0;
      // A string starting with FE FF is big-endian UTF-16: FE FF 00 41 gives the single unit 0x41,
      // and an odd last byte is dropped. Any other string gives one unit per byte, unchanged.
      if (n >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        for (int32_t i = 2; i + 1 < n; i += 2)
          units[count++] = static_cast<KrChar>((bytes[i] << 8) | bytes[i + 1]);
      } else {
        for (int32_t i = 0; i < n; ++i) units[count++] = bytes[i];
      }
      if (count > 0) result = KrString(&units[0], count);
    }
    value.free();
  }
  info.free();
  return result;
}

// A new request ends a stop asked for earlier. At the limit the oldest entry is dropped before the
// capacity test, so the array grows 8, 16, 32 up to 1024 and no further. False means the array
// could not grow and the request was not queued.
bool PdfDocBackend::append(const PdfQueuedRequest& request) {
  m_stopRequested.store(0, std::memory_order_relaxed);
  if (m_queueCount >= kMaxQueued) removeFirst();
  if (m_queueCount == m_queueCapacity) {
    const int32_t capacity = m_queueCapacity == 0 ? 8 : m_queueCapacity * 2;
    void* grown = PdfMem::reallocArray(m_queue, capacity, sizeof(PdfQueuedRequest));
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    // The members change only after the new array is known to exist.
    m_queue = static_cast<PdfQueuedRequest*>(grown);
    m_queueCapacity = capacity;
  }
  m_queue[m_queueCount++] = request;
  return true;
}

void PdfDocBackend::removeFirst() {
  if (m_queueCount == 0) return;
  std::memmove(m_queue, m_queue + 1, size_t(m_queueCount - 1) * sizeof(PdfQueuedRequest));
  --m_queueCount;
}

// The pointer leads into the queue itself: append may move the array and removeFirst shifts the
// entries, so it must not be kept across either.
const PdfQueuedRequest* PdfDocBackend::queuedRequest(int32_t i) const {
  return i >= 0 && i < m_queueCount ? &m_queue[i] : nullptr;
}

// Records the request in full and queues a short entry with page, kind and flags. Sizes and
// resolutions are not queued; the step reads them from m_mainRequest. Resolutions lose their
// fraction, so 150.7 becomes 150.
void PdfDocBackend::requestMainRender(int32_t kind, int32_t page, int32_t sizeX, int32_t sizeY,
                                      float resX, float resY, int32_t offsetX, int32_t offsetY,
                                      uint8_t b0, uint8_t b1, uint8_t b2) {
  m_mainRequest.pending = 1;
  m_mainRequest.kind = kind;
  m_mainRequest.page = page;
  m_mainRequest.sizeX = sizeX;
  m_mainRequest.sizeY = sizeY;
  m_mainRequest.resX = static_cast<int32_t>(resX);
  m_mainRequest.resY = static_cast<int32_t>(resY);
  m_mainRequest.b0 = b0;
  m_mainRequest.b1 = b1;
  m_mainRequest.b2 = b2;
  // Takes effect at once, before the queue is served: the cache window and the filter in notify
  // follow the newest request, even while older ones wait.
  m_currentPage = page;
  // Offsets are taken only when both are positive; otherwise the previous pair stays and is given
  // to the next page rendered.
  if (kind != 1 && offsetX > 0 && offsetY > 0) {
    m_requestOffsetX = offsetX;
    m_requestOffsetY = offsetY;
  }
  append({1, static_cast<uint16_t>(page), static_cast<uint16_t>(kind), b0, b1, b2});
}

void PdfDocBackend::requestText(int32_t kind, int32_t page, uint8_t b0, uint8_t b1) {
  m_textRequest.pending = 1;
  m_textRequest.kind = kind;
  m_textRequest.page = page;
  m_textRequest.b0 = b0;
  m_textRequest.b1 = b1;
  // Other kinds are only recorded as pending, as resetRequests does with kind 2. Kind 3 is what
  // textStep acts on.
  if (kind == 3) append({2, static_cast<uint16_t>(page), 3, b0, b1, 0});
}

void PdfDocBackend::requestScaledRender(int32_t kind, int32_t page, int32_t width, int32_t height,
                                        float scaleX, float scaleY, uint8_t b0, uint8_t b1) {
  m_scaledRequest.pending = 1;
  m_scaledRequest.kind = kind;
  m_scaledRequest.page = page;
  m_scaledRequest.width = width;
  m_scaledRequest.height = height;
  m_scaledRequest.scaleX = scaleX;
  m_scaledRequest.scaleY = scaleY;
  m_scaledRequest.b0 = b0;
  m_scaledRequest.b1 = b1;
  if (kind != 3) return;
  // Already made at that size, or already asked for: nothing to queue.
  if (m_pageTable != nullptr) {
    const PdfPageRecord* r = m_pageTable->getRecord(page, false);
    if (r != nullptr && r->bitmap != nullptr && r->bitmap->width() == width &&
        r->bitmap->height() == height) {
      return;
    }
  }
  for (int32_t i = 0; i < m_queueCount; ++i) {
    // One waiting entry per page is enough, except for the page being drawn right now: its result
    // may already be out of date, so it is queued again.
    if (m_queue[i].kind == 3 && m_queue[i].page == page && page != m_scaledPage) return;
  }
  append({3, static_cast<uint16_t>(page), 3, b0, b1, 0});
}

// Starts over at a page: waiting entries are dropped first, so the new main render is the next
// request served.
void PdfDocBackend::resetRequests(int32_t page, int32_t sizeX, int32_t sizeY, float resX,
                                  float resY, int32_t offsetX, int32_t offsetY, uint8_t b0,
                                  uint8_t b1, uint8_t b2) {
  m_cachedPages = m_cacheWindow;
  m_queueCount = 0;
  requestMainRender(2, page, sizeX, sizeY, resX, resY, offsetX, offsetY, b0, b1, b2);
  requestText(2, page, b0, b1);
}

bool PdfDocBackend::runNextRequest() {
  if (m_queueCount == 0) return false;
  // Copied before removeFirst, which moves the following entries over this slot.
  const PdfQueuedRequest r = m_queue[0];
  removeFirst();
  if (r.kind == 1) {
    m_mainRequest.page = r.page;
    m_mainRequest.kind = r.mode;
    m_mainRequest.b0 = r.b0;
    m_mainRequest.b1 = r.b1;
    m_mainRequest.b2 = r.b2;
    mainRenderStep();
  } else if (r.kind == 2) {
    m_textRequest.page = r.page;
    m_textRequest.kind = r.mode;
    m_textRequest.b0 = r.b0;
    m_textRequest.b1 = r.b1;
    // Cleared before the step runs, because textStep sets it again when it fails; the other order
    // would lose that mark.
    m_textRequest.pending = 0;
    textStep();
  } else if (r.kind == 3) {
    m_scaledRequest.page = r.page;
    m_scaledRequest.kind = r.mode;
    m_scaledRequest.b0 = r.b0;
    m_scaledRequest.b1 = r.b1;
    scaledRenderStep();
  }
  return true;
}

const PdfDisplayList* PdfDocBackend::getDisplayList(int32_t page) const {
  return m_pageTable != nullptr ? m_pageTable->getDisplayList(page) : nullptr;
}

// Records one page and takes care of its text, links and offsets. The page may be skipped for lack
// of memory, found recorded already, or rendered now. Every way out sets m_workPage to 0, so that
// notify stops treating the page as being worked on.
void PdfDocBackend::mainRenderStep() {
  if (m_pageTable == nullptr || m_document == nullptr) return;
  const int32_t page = m_mainRequest.page;
  if (page < 1 || page > m_pageCount) return;
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) {
    // The window is centred on the current page. With 15 pages h is 7: page 10 keeps 3 to 17,
    // while page 3 of a long document keeps 1 to 10.
    const int32_t h = (m_cacheWindow - 1) / 2;
    const int32_t first = m_currentPage - h < 1 ? 1 : m_currentPage - h;
    const int32_t last = m_currentPage + h > m_pageCount ? m_pageCount : m_currentPage + h;
    m_pageTable->keepWindow(m_currentPage, first, last, 0);
    m_workPage = page;
    // A changed b0 means the recorded page was made under the other setting, so it is dropped and
    // rendered anew.
    if (m_mainRequest.b0 != m_lastFreshFlag) {
      m_pageTable->dropPage(page);
      m_lastFreshFlag = m_mainRequest.b0;
    }
    const int64_t freeBytes = int64_t(m_cacheBudget) - m_pageTable->memoryInUse();
    const int32_t distance = page > m_currentPage ? page - m_currentPage : m_currentPage - page;
    // With 500000 bytes or less left, only the current page and its direct neighbours are still
    // rendered. A farther page is given up, usually after trimming the cache to 200000 bytes below
    // the budget.
    if (freeBytes < 500001 && distance > 1) {
      if (freeBytes != 500000 && m_cachedPages >= 4) {
        m_pageTable->trimToBudget(m_currentPage, int64_t(m_cacheBudget) - 200000, &m_cachedPages);
        notify(kPdfNotifyCacheTrimmed, page);
      }
      m_workPage = 0;
      return;
    }
    bool cached = false, textAsked = false;
    if (m_pageTable->isReady(page, 1) && m_forcedRender == 0) {
      // Recorded already: its text is asked for when it is missing.
      if (hasCompleteText(page) || m_mainRequest.b2 != 0) {
        cached = true;
      } else {
        // Only queues the text, so that it is built by a later runNextRequest and this step stays
        // short.
        requestText(3, page, 0, m_mainRequest.b1);
        textAsked = true;
      }
    } else {
      m_renderPhase = 1;
      renderPage(page, m_mainRequest.sizeX, m_mainRequest.sizeY, m_mainRequest.b0, false);
      if (m_pageTable->isReady(page, 1)) notify(kPdfNotifyRenderedCached, page);
    }
    if (!textAsked) {
      if (m_mainRequest.b2 != 0 && page == m_currentPage && m_mainRequest.b0 == 0) {
        // The page in view wants its text at once.
        m_renderPhase = 2;
        textPage(page);
        if (hasCompleteText(page)) notify(kPdfNotifyTextReady, page);
      } else if (cached) {
        notify(kPdfNotifyNotRendered, page);
      }
    }
    if (PdfPageRecord* r = m_pageTable->getRecord(page, false)) {
      r->offsetX = m_requestOffsetX;
      r->offsetY = m_requestOffsetY;
    }
    m_renderPhase = 0;
    // The link list is left out after an abort, since the page may not be fully recorded.
    if (m_mainRequest.b0 == 0 && m_abortFlags[0] == 0) buildLinkList(page);
    m_workPage = 0;
  }
  KIB_CATCH(failure) {
    m_renderPhase = 0;
    m_workPage = 0;
    failure.release();
  }
}

void PdfDocBackend::textStep() {
  const int32_t page = m_textRequest.page;
  if (m_pageTable == nullptr || m_document == nullptr || page < 1 || page > m_pageCount) return;
  if (hasCompleteText(page)) return;
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) {
    m_textRequestPage = page;
    // A leftover abort flag would stop the text pass through queryState(2), and renderPage also
    // refuses to draw while it is set.
    m_abortFlags[2] = 0;
    // Text is built only for a page already recorded; otherwise the request ends here without
    // effect.
    if (m_textRequest.kind == 3 && m_pageTable->isReady(page, 1)) {
      m_buildingText = 1;
      textPage(page);
      m_buildingText = 0;
      if (hasCompleteText(page)) {
        notify(kPdfNotifyTextReady, page);
        if (m_textRequest.b0 == 0) buildLinkList(page);
        // Annotations of this page were loaded before its text was complete, so they are marked as
        // changed.
        if (m_annotStore != nullptr && m_annotStore->hasPage(page)) m_annotChanged = 1;
      }
    }
  }
  KIB_CATCH(failure) {
    // The request stays to be taken up again.
    m_textRequestPage = 0;
    m_buildingText = 0;
    m_textRequest.pending = 1;
    failure.release();
  }
}

// Draws a page into a display list and stores it with its matrix and annotations. A page already
// recorded is left alone unless m_forcedRender is set.
void PdfDocBackend::renderPage(int32_t page, int32_t resX, int32_t resY, uint8_t b0, bool forText) {
  (void)b0;
  (void)forText;
  if (m_pageTable == nullptr || m_document == nullptr || m_device == nullptr) return;
  if (m_forcedRender == 0 && (m_pageTable->isReady(page, 1) || m_abortFlags[2] != 0)) return;
  notify(kPdfNotifyRenderStarted, page);
  KrEngineContext* ctx = KrGetContext();
  // Called for its effect alone: it takes away a mark left by an earlier page, so that the test
  // after drawing speaks of this one.
  PdfTakePageMissing();
  KIB_TRY(ctx) {
    // Cleared before drawing, so a page whose drawing is stopped does not pass for recorded.
    m_pageTable->setReady(page, 1, false);
    // Every annotation over the page's contents; highlights multiply into
    // them through the blend mode of their appearances.
    m_document->displayPage(m_device, page, static_cast<float>(resX), static_cast<float>(resY), 0,
                            false, true, false, false, false, false, StopRenderRequested, this,
                            nullptr, nullptr);
  }
  KIB_CATCH(failure) {
    m_device->releaseLists();
    failure.release();
  }
  // A stopped drawing may be partial, so its lists are thrown away and nothing is stored or
  // announced as finished.
  if (m_abortFlags[0] != 0 || isStopRequested()) {
    m_device->releaseLists();
    return;
  }
  PdfDisplayList* list = nullptr;
  if (PdfTakePageMissing()) {
    // A page the page tree does not hold (its count says more): an empty
    // page of the size the layout gives it, not the last page's drawing size.
    m_device->releaseLists();
    int32_t w = 0, h = 0;
    getPageSizeAt(page, resX, resY, &w, &h);
    list = new PdfDisplayList(w, h);
    if (list == nullptr) PdfSetError(-1);
  } else {
    list = m_device->takeDisplayList();
  }
  if (list == nullptr) return;
  m_pageTable->setDisplayList(page, list, list->byteSize(), list->width(), list->height());
  m_pageTable->setMatrix(page, m_device->pageMatrix());
  // The page's annotations are read with its drawing.
  if (PdfAnnotStore* store = annotStore()) store->loadPage(page);
  notify(kPdfNotifyRenderFinished, page);
}

// Draws a recorded display list into the shared render target at the asked size and stores a copy
// in the page table. Without a list, or with a size of 0 or less, only the busy marks are set and
// cleared.
void PdfDocBackend::scaledRenderStep() {
  if (m_pageTable == nullptr || m_renderTarget == nullptr) return;
  const int32_t page = m_scaledRequest.page;
  KrEngineContext* ctx = KrGetContext();
  KIB_TRY(ctx) {
    m_scaledPage = page;
    PdfPageRecord* r = m_pageTable->getRecord(page, false);
    const PdfDisplayList* list = r != nullptr ? r->displayList : nullptr;
    if (list != nullptr && m_scaledRequest.kind == 3 && m_scaledRequest.width > 0 &&
        m_scaledRequest.height > 0) {
      m_abortFlags[1] = 0;
      m_scaledBusy = 1;
      m_renderTarget->setBackground(m_paper[0]);
      if (m_renderTarget->prepare(page, m_scaledRequest.scaleX, list->width(), list->height(),
                                  m_scaledRequest.width, m_scaledRequest.height)) {
        m_renderTarget->drawAll(list, nullptr);
        // A copy is needed because the render target is used again for the next page. After
        // setBitmap the copy is no longer deleted here.
        auto* copy = new (std::nothrow) krskia::SkiaBitmap();
        const krskia::SkiaBitmap& from = m_renderTarget->bitmap()->bitmap();
        if (copy != nullptr && copy->allocPixels(krskia::SkiaConfig::rgb565, from.width(),
                                                 from.height(), PdfBitmap::maxBytes())) {
          // rgb565 takes two bytes a pixel, so a row of 100 pixels is 200 bytes. Copying by row
          // leaves out any padding between rows.
          for (int32_t y = 0; y < from.height(); ++y)
            std::memcpy(copy->row(y), from.row(y), size_t(from.width()) * 2);
          m_pageTable->setBitmap(page, copy);
          r->scaledDone = 1;
          notify(kPdfNotifyScaledReady, page);
        } else {
          delete copy;
          PdfSetError(-1);
        }
      }
    }
    m_scaledBusy = 0;
    m_scaledPage = 0;
  }
  KIB_CATCH(failure) {
    m_scaledBusy = 0;
    m_scaledPage = 0;
    failure.release();
  }
}

// Stores its own copy of the image, cropped to the part both sizes share: a 100 by 80 source asked
// for at 120 by 60 copies 100 by 60 pixels, without scaling. `source` stays the caller's.
bool PdfDocBackend::addImage(const PdfBitmap* source, int32_t width, int32_t height, int32_t page,
                             int32_t key1, int32_t key2) {
  if (source == nullptr || source->bitmap().isEmpty()) return false;
  PdfBitmap* image = PdfBitmap::create(width, height, krskia::SkiaConfig::argb8888);
  if (image == nullptr) return false;
  const int32_t w = width < source->width() ? width : source->width();
  const int32_t h = height < source->height() ? height : source->height();
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) image->setPixel(x, y, source->getPixel(x, y));
  if (m_imageCount == m_imageCapacity) {
    const int32_t capacity = m_imageCapacity == 0 ? 4 : m_imageCapacity * 2;
    void* grown = PdfMem::reallocArray(m_images, capacity, sizeof(PdfImageEntry));
    if (grown == nullptr) {
      // The image is not in the table yet, so the destructor would not find it.
      delete image;
      PdfSetError(-1);
      return false;
    }
    m_images = static_cast<PdfImageEntry*>(grown);
    m_imageCapacity = capacity;
  }
  m_images[m_imageCount++] = {page, key1, key2, image};
  return true;
}

// `key` is compared with key2, and with key1 as well when `exact` is set. For an entry with key1 5
// and key2 7, key 7 finds it only when not exact. Of several matches the one added first is
// returned, and it stays owned by the backend.
const PdfBitmap* PdfDocBackend::findImage(int32_t page, int32_t key, bool exact) const {
  for (int32_t i = 0; i < m_imageCount; ++i) {
    const PdfImageEntry& e = m_images[i];
    if (e.page != page || e.key2 != key) continue;
    if (!exact || e.key1 == key) return e.image;
  }
  return nullptr;
}

// Takes the first image added for the page, whatever its keys. Either output may be null, and both
// are left untouched when the page has no image.
bool PdfDocBackend::findImageSize(int32_t page, int32_t* width, int32_t* height) const {
  for (int32_t i = 0; i < m_imageCount; ++i) {
    if (m_images[i].page != page) continue;
    if (width != nullptr) *width = m_images[i].image->width();
    if (height != nullptr) *height = m_images[i].image->height();
    return true;
  }
  return false;
}

bool PdfDocBackend::hasImage(int32_t page, int32_t key1, int32_t key2) const {
  for (int32_t i = 0; i < m_imageCount; ++i) {
    const PdfImageEntry& e = m_images[i];
    if (e.page == page && e.key1 == key1 && e.key2 == key2) return true;
  }
  return false;
}

PdfDisplayList* PdfDocBackend::getSlotList(int32_t i) const {
  return i >= 0 && i < kSlotCount ? m_slotLists[i] : nullptr;
}

void PdfDocBackend::setSlotList(int32_t i, PdfDisplayList* list) {
  // A null or empty list is ignored and leaves the slot's earlier list in place.
  if (i >= 0 && i < kSlotCount && list != nullptr && list->count() > 0) m_slotLists[i] = list;
}

// Sets the host's requests, offsets and sink aside so that a render can report to another sink.
// There is one set of saved fields, so pairs must not nest: a second begin would save the private
// sink over the host's.
void PdfDocBackend::beginPrivateRender(PdfBackendSink* sink) {
  m_savedMain = m_mainRequest;
  m_savedText = m_textRequest;
  m_savedScaled = m_scaledRequest;
  m_savedSink = m_sink;
  m_savedOffsetX = m_requestOffsetX;
  m_savedOffsetY = m_requestOffsetY;
  m_saved = 1;
  m_sink = sink;
}

// Does nothing without a begin before it. The sink and offsets come back first; then requests that
// were pending are made again through the normal calls, which queues them afresh and makes the
// saved main request's page current again.
void PdfDocBackend::endPrivateRender() {
  if (m_saved == 0) return;
  m_saved = 0;
  m_requestOffsetX = m_savedOffsetX;
  m_requestOffsetY = m_savedOffsetY;
  m_sink = m_savedSink;
  const PdfMainRequest& m = m_savedMain;
  if (m.pending != 0) {
    requestMainRender(m.kind, m.page, m.sizeX, m.sizeY, float(m.resX), float(m.resY),
                      m_savedOffsetX, m_savedOffsetY, m.b0, m.b1, m.b2);
  }
  const PdfScaledRequest& sc = m_savedScaled;
  if (sc.pending != 0) {
    requestScaledRender(sc.kind, sc.page, sc.width, sc.height, sc.scaleX, sc.scaleY, sc.b0, sc.b1);
  }
  const PdfTextRequest& t = m_savedText;
  if (t.pending != 0) requestText(t.kind, t.page, t.b0, t.b1);
}
