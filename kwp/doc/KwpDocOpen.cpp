// KwpDoc: opening word-processor files. The extension gives the document
// type; the open switch runs that type's importer, or the plain-text loader,
// in steps of pages, and the continuation calls load further pages.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "common/context/KrEngineContext.h"
#include "common/context/KrFile.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/base/KwpLineWatch.h"
#include "kwp/base/KwpReaderHooks.h"
#include "kwp/base/KwpTimeSlice.h"
#include "kwp/doc/TextLoader.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/layout/KwpPageCleanup.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpItemList.h"

namespace {

constexpr int32_t kNoPageLimit = 2147483647;

void setEngineStatus(int32_t status) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx != nullptr) ctx->m_status.nStatus = status;
}

int32_t engineStatus() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_status.nStatus : 1;
}

const KwpReaderHooks& Readers() { return KwpGetReaderHooks(); }

int32_t limitAfter(int32_t page, int32_t extra) {
  return page >= kNoPageLimit - extra ? kNoPageLimit : page + extra;
}

// The table anchored at the cell, or null.
KwpTable* anchoredTableAt(KwpDoc* doc, const KwpChar* c) {
  if (c == nullptr || c->getKind() != kKwpCharObject) return nullptr;
  KwpFrame* f = doc->findFrameById(c->code);
  return f != nullptr && f->m_nType == kKwpFrameTable ? f->table() : nullptr;
}

// Whether a later part of the chain starts with a row's lower piece: parts
// cut between rows take the same rows again whatever pass cut them.
bool cutInsideARow(KwpTable* first) {
  for (KwpTable* part = first->m_pNextPart; part != nullptr; part = part->m_pNextPart) {
    const KwpRow* row = part->m_pFirstRow;
    for (const KwpCell* c = row != nullptr ? row->m_pFirstCell : nullptr; c != nullptr; c = c->m_pNext) {
      if (c->m_nPieceState == 2 || c->m_nPieceState == 3) return true;
    }
  }
  return false;
}

// The last part of a split table carried the rest of its anchor's line
// (the paragraph's mark); joined, the part leaves that rest as a line of
// its own, which the next split would lay out before the parts are placed
// (a page of its own behind the table). It goes back into the line of the
// first part's anchor, as the table stood before it was split.
void takeBackLineTail(KwpDoc* doc, KwpLine* anchorLine) {
  KwpLine* tail = anchorLine->nextInFlow();
  if (tail == nullptr || anchorLine->isParaEnd() || tail->isParaStart() || anchorLine->cells() == nullptr ||
      tail->cells() == nullptr) {
    return;
  }
  // A line the caret or a selection stands in, or that carries a section,
  // stays.
  if (doc->m_caret.caretLine == tail || doc->m_caret.anchorLine == tail || tail->getSection() != nullptr) {
    return;
  }
  // Only a rest of text: a line that anchors objects stays as it is.
  for (int32_t i = 0; i < tail->getCount(); ++i) {
    if (tail->getAt(i)->getKind() == kKwpCharObject) return;
  }
  anchorLine->cells()->copyRange(tail->cells(), 0, tail->getCount(), true);
  anchorLine->m_nFlags0 = static_cast<uint8_t>(anchorLine->m_nFlags0 | (tail->m_nFlags0 & 0x80));
  anchorLine->setFlag(kKwpLineNeedsLayout, 1);
  tail->destroy();
}

// A new pagination run starts from whole tables: the parts an earlier pass
// cut keep that pass's pieces (a row's lower piece as tall as the whole row
// was, lines pulled back under its empty foot), so the pages the run makes
// would depend on where the earlier pass stopped. The split tables from
// `from` on are joined (their rows fitted to their text) before the run
// splits them again; the run's start moves back to the first part of a
// table that `from` continues. The line the run starts from.
KwpLine* joinTablesFrom(KwpDoc* doc, KwpLine* from) {
  for (int32_t i = 0; i < from->getCount(); ++i) {
    KwpTable* t = anchoredTableAt(doc, from->getAt(i));
    if (t == nullptr || t->m_pPrevPart == nullptr) continue;
    KwpTable* first = t->firstPart();
    KwpLine* anchor =
        first != nullptr && first->m_pFrame != nullptr ? first->m_pFrame->m_pAnchorLine : nullptr;
    KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
    if (holder != nullptr && holder->m_nType == kKwpFrameBody) from = anchor;
    break;
  }
  for (KwpLine* l = from; l != nullptr; l = l->nextInFlow()) {
    if (l->getFlag(kKwpLineHasObjects) == 0) continue;
    // A join takes the later parts' anchors out of the lines after this
    // one, never this line itself.
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpTable* t = anchoredTableAt(doc, l->getAt(i));
      if (t != nullptr && t->m_pPrevPart == nullptr && t->m_pNextPart != nullptr && cutInsideARow(t)) {
        KwpTable::joinForEdit(&doc->m_tableSel, doc, t, nullptr);
        takeBackLineTail(doc, l);
      }
    }
  }
  return from;
}

// Imported tables get their cells laid out and their rows fitted. Pages
// laid out before were placed with the rows' heights as read: where a
// refit changed them, the text is paginated again from the first such
// table (as far as the page limit, 0 for all), so a document opened in one
// call and one loaded in steps get the same pages.
void prepareImportedTableRows(KwpDoc* doc, int32_t pageLimit) {
  const int32_t type = doc->m_nDocType;
  if (type != kKwpDocHwp && type != kKwpDocDoc && type != kKwpDocDocx && type != kKwpDocRtf &&
      type != kKwpDocHtml && type != kKwpDocMht) {
    return;
  }
  KwpLine* changed = nullptr;
  doc->m_tableSel.prepareTablesAfterLoad(doc, &changed);
  if (changed == nullptr) return;
  KwpTimeSliceSuspend keep;
  changed = joinTablesFrom(doc, changed);
  KwpLayoutCalls::layoutText(doc, changed, nullptr, 0, pageLimit);
  if (pageLimit != 0) return;
  // Laid out to the end: pages the shorter tables left empty behind the
  // last line go.
  KwpLine* last = changed;
  while (KwpLine* next = last->nextInFlow()) last = next;
  KwpPage* page = last->getPage();
  if (page != nullptr) KwpLayout::removeEmptyTrailingPages(doc, page->m_nPageNumber + 1);
}

void prepareImportedTables(KwpDoc* doc, int32_t pageLimit) {
  prepareImportedTableRows(doc, pageLimit);
  // Auto-size text boxes are fitted on the pages laid out so far, so that
  // the page count the host hears stays when the pages are drawn.
  KwpTimeSliceSuspend keep;
  KwpLayout::fitPendingTextBoxes(doc, pageLimit);
}

// Sets the environment's busy byte for the scope and restores it, also when
// a time-slice check unwinds through the scope.
class BusyScope {
 public:
  BusyScope() : m_pEnv(KwpEnvState::current()), m_nSaved(0) {
    if (m_pEnv != nullptr) {
      m_nSaved = m_pEnv->m_bBusy;
      m_pEnv->m_bBusy = 1;
    }
  }
  ~BusyScope() {
    if (m_pEnv != nullptr) m_pEnv->m_bBusy = m_nSaved;
  }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  KwpEnvState* m_pEnv;
  uint8_t m_nSaved;
};

std::string lowerCopy(const char* s) {
  std::string out;
  for (; *s != 0; ++s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
  return out;
}

}  // namespace

int32_t KwpDoc::getTypeFromExtension(const char* path) {
  if (path == nullptr) return kKwpDocText;
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) {
    int32_t code = KrGetHostFormatCode();
    if (code == 1) return kKwpDocPpt;
    if (code == 2) return kKwpDocDoc;
    if (code == 18) return kKwpDocDocx;
    if (code == 19) return kKwpDocPptx;
    return kKwpDocText;
  }
  std::string lower = lowerCopy(dot);
  struct Row {
    const char* ext;
    bool exact;
    int32_t type;
  };
  static const Row kRows[] = {
      {".kwp", false, 0},   {".hwp", false, 2},  {".doc", false, 3},  {".dot", true, 3},
      {".docx", false, 15}, {".dotx", true, 15}, {".ppt", false, 11}, {".pptx", false, 20},
      {".pps", true, 11},   {".ppsx", true, 20}, {".pot", true, 11},  {".potx", true, 20},
      {".txt", false, 4},
  };
  for (const Row& row : kRows) {
    if (row.exact ? std::strcmp(dot, row.ext) == 0 : lower == row.ext) return row.type;
  }
  if (lower == ".htm" || lower == ".html" || std::strstr(path, "http://") != nullptr ||
      std::strstr(path, "www.") != nullptr) {
    m_state[0] &= static_cast<uint8_t>(~0x04);
    return kKwpDocHtml;
  }
  if (lower == ".sms") {
    m_state[0] |= 0x04;
    return kKwpDocHtml;
  }
  if (lower == ".mht" || lower == ".mhtml") return kKwpDocMht;
  if (lower == ".rtf") return kKwpDocRtf;
  return kKwpDocText;
}

bool KwpDoc::openFile(const char* path, uint16_t* outValue, int32_t option) {
  if (outValue != nullptr) *outValue = 0;
  return openFile(nullptr, path, 7, 1) == 1;
}

int32_t KwpDoc::openFile(void* job, const char* path, int32_t pageSizeCode, int32_t page) {
  m_nDocType = getTypeFromExtension(path);
  KwpLayoutCalls::resetState(this);
  clear(true);
  init(0, pageSizeCode, 0, m_nDocType == kKwpDocHtmlFamily ? 1 : 0, 1);
  switch (m_nDocType) {
    case 3:
    case 15:
    case 4:
    case 2:
    case 5:
    case 1:
    case 14:
    case 17:
    case 7:
    case 11:
    case 20:
      break;
    default:
      m_nDocType = kKwpDocText;  // read as plain text
  }
  m_path = path != nullptr ? path : "";
  int32_t result = openByType(path, m_nDocType, page);
  KwpLine* first = getFirstBodyLine();
  if (first != nullptr) m_caret.setLine(first, 0, kKwpCaretInsert, false, false);
  if (result == 1) {
    prepareImportedTables(this, isLoaded() ? 0 : limitAfter(page, 5));
    m_view.growPageTable(getPageSet());
    m_view.updateDocExtent();
    return 1;
  }
  m_nPageSizeCode = -1;
  return 0;
}

int32_t KwpDoc::openByType(const char* path, int32_t type, int32_t page) {
  m_caret.reset();
  if (type == kKwpDocPpt || type == kKwpDocPptx) return openPresentation(path, page);
  if (type < 1 || type > 15) return 0;
  int32_t limit = limitAfter(page, 5);
  auto handleStatus = [this]() {
    if (m_nLoadStatus != 1) setEngineStatus(m_nLoadStatus);
    m_nLoadStatus = 1;
  };
  auto commonTail = [this]() {
    if ((m_flags[3] & 0x40) == 0) {
      m_view.growPageTable(getPageSet());
      m_view.updateDocExtent();
    }
  };
  switch (type) {
    case kKwpDocHtml:
    case kKwpDocMht: {
      if (openHtml(path) != 1) return 0;
      handleStatus();
      commonTail();
      return 1;
    }
    case kKwpDocHwp: {
      m_flags[3] |= 0x08;
      delete m_pHwpImporter;
      KwpObject* importer = Readers().hwpCreate ? Readers().hwpCreate(path, 1) : nullptr;
      m_pHwpImporter = importer;
      if (importer == nullptr || !Readers().hwpLoadUpToPage(importer, limit)) {
        setEngineStatus(m_nLoadStatus != 1 ? m_nLoadStatus : -4);
        return 0;
      }
      handleStatus();
      m_nLoadedPages = 1;
      if (isLoaded() && !Readers().hwpIsLoading(importer)) {
        delete m_pHwpImporter;
        m_pHwpImporter = nullptr;
      }
      commonTail();
      return 1;
    }
    case kKwpDocDoc: {
      KrFile* file = KrFileOpen(path, "rb", 0, 0, 0);
      int32_t size = -1;
      if (file != nullptr) {
        if (KrFileSeek(file, 0, 2) == 0) size = KrFileTell(file);
        KrFileClose(file);
      }
      if (size == 0) {
        newDocument(nullptr, kKwpDocDoc, 7);
        m_state[1] |= 0x01;
        commonTail();
        return 1;
      }
      delete m_pDocImporter;
      KwpObject* importer = Readers().docNew ? Readers().docNew() : nullptr;
      m_pDocImporter = importer;
      // Laid out by Word's rules from the first page the importer builds.
      m_flags[2] |= 0x40;
      if (importer != nullptr && Readers().docLoad(importer, path, m_nPageSizeCode, limit)) {
        m_flags[2] |= 0x40;
        m_flags[3] |= 0x20;
        handleStatus();
        m_nLoadedPages = 1;
        if (isLoaded() && Readers().docIsIdle(importer)) {
          Readers().docCloseStorage(importer);
          delete m_pDocImporter;
          m_pDocImporter = nullptr;
        }
        commonTail();
        return 1;
      }
      delete m_pDocImporter;
      m_pDocImporter = nullptr;
      // A Word file that wants a password or is of an older version keeps
      // the reader's answer; only a file that is not a Word 97 document at
      // all may still be a package named .doc.
      if (m_nLoadStatus == -5 || m_nLoadStatus == -22 || m_nLoadStatus == -2 || m_nLoadStatus == -3) return 0;
      m_nDocType = kKwpDocDocx;
      break;  // on to the DOCX road
    }
    case kKwpDocText: {
      BusyScope busy;
      delete m_pTextLoader;
      TextLoader* loader = new TextLoader();
      m_pTextLoader = loader;
      if (!loader->open(path)) {
        // The document records the failure as well as the engine.
        if (m_nLoadStatus == 1) m_nLoadStatus = engineStatus() < 0 ? engineStatus() : -4;
        return 0;
      }
      if (loader->pageCount() > 0) {
        if (loader->readSlice(this) < 0) return 0;
        setModified(false);
      } else {
        // Nothing but a byte-order mark, or no bytes at all.
        newDocument(nullptr, kKwpDocText, 7);
        m_state[1] |= 0x01;
      }
      handleStatus();
      if (isLoaded()) {
        delete m_pTextLoader;
        m_pTextLoader = nullptr;
      }
      // The first slice is laid out now, as far as the page limit: the page
      // count is real from the first call, and continuation resumes at the
      // first line left pending. One slice is short work; a time-slice cut
      // here would fail the open, so none is taken.
      {
        KwpTimeSliceSuspend keep;
        KwpLayoutCalls::layoutText(this, getFirstBodyLine(), nullptr, 0, isLoaded() ? 0 : limit);
      }
      m_nLoadedPages = 1;
      commonTail();
      return 1;
    }
    case kKwpDocRtf:
      break;
    case kKwpDocDocx:
      break;
    default:
      return 0;
  }

  if (m_nDocType == kKwpDocDocx) {
    KwpObject* package = Readers().docxOpenPackage ? Readers().docxOpenPackage(path) : nullptr;
    if (package == nullptr) {
      uint8_t head[256];
      int32_t got = -1;
      KrFile* file = KrFileOpen(path, "rb", 0, 0, 0);
      if (file != nullptr) {
        got = KrFileRead(file, head, sizeof(head));
        KrFileClose(file);
      }
      if (got == 0) {
        newDocument(nullptr, type, 7);
        m_state[1] |= 0x01;
        commonTail();
        return 1;
      }
      static const uint8_t kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
      if (got >= 8 && std::memcmp(head, kCompound, 8) == 0) {
        m_state[0] |= 0x50;
        // The ZIP probe's failure says nothing of a compound file: the
        // encrypted-package open records its own (-5, -22, -25, -4).
        m_nLoadStatus = 1;
        setEngineStatus(1);
        package = Readers().docxOpenEncryptedPackage
                      ? Readers().docxOpenEncryptedPackage(path)
                      : nullptr;
        if (package != nullptr) m_flags[1] |= 0x08;
        // The password failures reach the document's word too (the
        // package open records them in the engine's word).
        const int32_t code = engineStatus();
        if (package == nullptr && (code == -5 || code == -22) && m_nLoadStatus == 1) m_nLoadStatus = code;
      }
      if (package == nullptr) {
        if (m_nLoadStatus == -5 || m_nLoadStatus == -22) return 0;
        m_nDocType = kKwpDocRtf;
      }
    }
    if (package != nullptr) {
      delete m_pPackage;
      m_pPackage = package;
      delete m_pDocxLoader;
      KwpObject* loader = Readers().docxNewLoader ? Readers().docxNewLoader(m_pPackage) : nullptr;
      m_pDocxLoader = loader;
      // Laid out by Word's rules from the first frame the loader lays out:
      // the headers and footers it lays out while it reads are Word's too.
      const uint8_t wordBefore = static_cast<uint8_t>(m_flags[2] & 0x40);
      m_flags[2] |= 0x40;
      if (loader == nullptr || !Readers().docxLoad(loader, path, m_nPageSizeCode, limit)) {
        m_flags[2] = static_cast<uint8_t>((m_flags[2] & ~0x40) | wordBefore);
        setEngineStatus(m_nLoadStatus != 1 ? m_nLoadStatus : -4);
        return 0;
      }
      m_flags[2] |= 0x40;
      m_flags[3] |= 0x20;
      handleStatus();
      // The first portion is laid out now, as far as the page limit (all of
      // it once the body is in), as the text road does.
      {
        KwpTimeSliceSuspend keep;
        KwpLine* last = getLastBodyLine();
        KwpLine* from = last != nullptr ? last->firstPendingBefore() : nullptr;
        if (from != nullptr) {
          KwpLayoutCalls::layoutText(this, from, nullptr, 0, isLoaded() ? 0 : limit);
        }
        KwpLayout::fitPendingTextBoxes(this, isLoaded() ? 0 : limit);
      }
      m_nLoadedPages = 1;
      if (isLoaded()) {
        delete m_pDocxLoader;
        m_pDocxLoader = nullptr;
      }
      commonTail();
      return 1;
    }
  }

  // The RTF road.
  delete m_pRtfImporter;
  KwpObject* rtf = Readers().rtfNew ? Readers().rtfNew() : nullptr;
  m_pRtfImporter = rtf;
  if (rtf == nullptr || !Readers().rtfImportFile(rtf, path, limit)) {
    if (m_nLoadStatus == 1) m_nLoadStatus = -4;
    setEngineStatus(m_nLoadStatus);
    return 0;
  }
  {
    // The first portion is laid out as far as the page limit (all of it
    // once the file is read), as the DOCX road does.
    KwpTimeSliceSuspend keep;
    KwpLayoutCalls::layoutText(this, getFirstBodyLine(), nullptr, 0, isLoaded() ? 0 : limit);
    prepareImportedTables(this, isLoaded() ? 0 : limit);
  }
  // The host hears that the file's first pages are laid out.
  KwpPostCoreNotify(4);
  m_nLoadedPages = 1;
  m_nLoadStatus = 1;
  if (isLoaded() && !Readers().rtfHasMore(rtf)) {
    delete m_pRtfImporter;
    m_pRtfImporter = nullptr;
  }
  commonTail();
  return 1;
}

int32_t KwpDoc::openPresentation(const char* path, int32_t page) {
  const int32_t type = m_nDocType;
  newDocument(nullptr, type, 7);
  m_path = path != nullptr ? path : "";
  delete m_pPresentationLoader;
  m_pPresentationLoader = nullptr;
  int32_t status = -4;
  KwpObject* loader =
      Readers().presentationOpen != nullptr ? Readers().presentationOpen(path, &status) : nullptr;
  if (loader == nullptr) {
    // No PPT reader in this build: a .ppt name that is not a PPTX package
    // cannot be opened.
    m_nLoadStatus = status < 0 ? status : -4;
    setEngineStatus(m_nLoadStatus);
    return 0;
  }
  m_pPresentationLoader = loader;
  // The first call builds the requested slide; later calls go on from there.
  if (!Readers().presentationLoad(loader, this, page < 1 ? 1 : page)) {
    delete m_pPresentationLoader;
    m_pPresentationLoader = nullptr;
    if (m_nLoadStatus == 1) m_nLoadStatus = engineStatus() < 0 ? engineStatus() : -2;
    setEngineStatus(m_nLoadStatus);
    return 0;
  }
  m_nLoadStatus = 1;
  if (Readers().presentationIsComplete(loader)) {
    m_state[1] |= 0x01;
    delete m_pPresentationLoader;
    m_pPresentationLoader = nullptr;
  }
  m_nLoadedPages = getPageCount();
  m_view.growPageTable(getPageSet());
  m_view.updateDocExtent();
  return 1;
}

int32_t KwpDoc::openHtml(const char* path) {
  if (path == nullptr || *path == 0) return 0;
  delete m_pHtmlSource;
  KwpObject* source = Readers().htmlNewSource ? Readers().htmlNewSource() : nullptr;
  m_pHtmlSource = source;
  setBasePath(path);
  m_pHtmlLoader = source != nullptr ? Readers().htmlParse(source, this, path) : nullptr;
  if (m_pHtmlLoader == nullptr) {
    m_nLoadStatus = 0;
    return 0;
  }
  return Readers().htmlImport(m_pHtmlLoader, this) ? 1 : 0;
}

int32_t KwpDoc::continueHtml() {
  if (m_pHtmlLoader == nullptr) return 0;
  // The import is not cut by the time budget.
  KwpTimeSliceSuspend keep;
  return Readers().htmlImport(m_pHtmlLoader, this) ? 1 : 0;
}

int32_t KwpDoc::continueLoading(int32_t page) {
  if (isLoaded()) return 0;
  if ((m_flags[3] & 0x40) != 0) page = getPageCount() + 1;
  int32_t limit = limitAfter(page, 6);
  if (m_nDocType == kKwpDocPpt || m_nDocType == kKwpDocPptx) {
    // One more slide a call, or as far as the page asked for.
    KwpObject* loader = m_pPresentationLoader;
    const int32_t upTo = std::max(page, getPageCount() + 1);
    if (loader == nullptr || !Readers().presentationLoad(loader, this, upTo)) return 0;
    if (Readers().presentationIsComplete(loader)) {
      m_state[1] |= 0x01;
      delete m_pPresentationLoader;
      m_pPresentationLoader = nullptr;
    }
    const int32_t before = m_nLoadedPages;
    m_nLoadedPages = getPageCount();
    m_view.growPageTable(getPageSet(), std::max(before, 1));
    m_view.updateDocExtent();
    return 1;
  }
  KwpLine* remembered = getLastBodyLine();
  if (remembered != nullptr && m_nDocType == kKwpDocText) remembered = remembered->prevInFlow();
  // A reader lays out what it has read at a section's page break, and that
  // pass may join the remembered line into the one before it.
  KwpLineWatch rememberedWatch(remembered);
  const bool hadRemembered = remembered != nullptr;
  bool ok = false;
  switch (m_nDocType) {
    case 1:
    case 14:
    case 17:
      ok = continueHtml() == 1;
      break;
    case 2: {
      KwpObject* importer = m_pHwpImporter;
      ok = importer != nullptr && Readers().hwpLoadUpToPage(importer, limit);
      if (ok && isLoaded() && !Readers().hwpIsLoading(importer)) {
        delete m_pHwpImporter;
        m_pHwpImporter = nullptr;
      }
      break;
    }
    case 3: {
      KwpObject* importer = m_pDocImporter;
      ok = importer != nullptr && Readers().docLoad(importer, m_path.latin1(), m_nPageSizeCode, limit);
      // The last step lets go of the Word file and of the importer.
      if (ok && isLoaded() && Readers().docIsIdle(importer)) {
        Readers().docCloseStorage(importer);
        delete m_pDocImporter;
        m_pDocImporter = nullptr;
      }
      break;
    }
    case 4: {
      TextLoader* loader = static_cast<TextLoader*>(m_pTextLoader);
      if (loader == nullptr) return 0;
      BusyScope busy;
      KwpLine* caretLine = m_caret.caretLine;
      int32_t caretOffset = m_caret.caretOffset;
      uint8_t caretMode = m_caret.mode;
      ok = loader->readSlice(this) > 0;
      // The caret stays where the user left it.
      m_caret.caretLine = caretLine;
      m_caret.caretOffset = caretOffset;
      m_caret.mode = caretMode;
      if (ok && isLoaded()) {
        delete m_pTextLoader;
        m_pTextLoader = nullptr;
      }
      break;
    }
    case 7: {
      KwpObject* rtf = m_pRtfImporter;
      ok = rtf != nullptr && Readers().rtfImportFile(rtf, m_path.latin1(), limit);
      if (ok && isLoaded() && !Readers().rtfHasMore(rtf)) {
        delete m_pRtfImporter;
        m_pRtfImporter = nullptr;
      }
      break;
    }
    case 15: {
      KwpObject* loader = m_pDocxLoader;
      ok = loader != nullptr && Readers().docxLoad(loader, m_path.latin1(), m_nPageSizeCode, limit);
      if (ok && isLoaded()) {
        delete m_pDocxLoader;
        m_pDocxLoader = nullptr;
      }
      break;
    }
    default:
      return 0;
  }
  if (!ok) return 0;
  m_nLoadStatus = 1;
  if ((m_flags[3] & 0x40) != 0) moveLinesToFlowPage();
  remembered = rememberedWatch.line();
  KwpLine* from = remembered;
  if (from == nullptr && hadRemembered) {
    // The lines before the ones still pending were laid out by the reader.
    from = getLastBodyLine();
  }
  if (from == nullptr) from = getFirstBodyLine();
  // Text a previous step left pending (read but not laid out, or stopped at
  // that step's page limit) comes first; the walk back covers pending lines
  // only, never the pages laid out before.
  if (from != nullptr) from = from->firstPendingBefore();
  // Once the last slice of a text (or the end of a DOCX, RTF, Word 97 or
  // HWP body) is in, no later call lays out: the rest goes now. A Word 97
  // or HWP file read to its end in a step with a page limit kept the lines
  // past the limit pending for good.
  bool toEnd = (m_nDocType == kKwpDocText || m_nDocType == kKwpDocDocx || m_nDocType == kKwpDocRtf ||
                m_nDocType == kKwpDocDoc || m_nDocType == kKwpDocHwp) &&
               isLoaded();
  // A step adds pages behind the ones laid out before: only the last of
  // those and the new ones need placing.
  const int32_t pagesBefore = getPageCount();
  KwpLayoutCalls::layoutText(this, from, nullptr, 0, toEnd ? 0 : limit);
  // Tables this step brought in are prepared as the first step's were.
  prepareImportedTables(this, toEnd ? 0 : limit);
  int32_t count = getPageCount();
  m_nLoadedPages = limit < count ? limit : count;
  if ((m_state[1] & 0x08) != 0 && (m_flags[3] & 0x40) == 0) {
    m_nLayoutCursor = 1;
    m_state[1] &= static_cast<uint8_t>(~0x0A);
  }
  if ((m_flags[3] & 0x40) == 0) {
    m_view.growPageTable(getPageSet(), std::max(pagesBefore, 1));
    m_view.updateDocExtent();
  }
  return 1;
}

int32_t KwpDoc::newDocument(void* job, int32_t type, int32_t pageSizeCode) {
  m_nDocType = type;
  init(type, -1, 1, 0, 1);
  if (type == kKwpDocDocx || type == kKwpDocDoc) m_flags[2] |= 0x40;
  if (type == kKwpDocPptx || type == kKwpDocPpt) {
    m_flags[2] |= 0x08;
    applyPageSizeCode(pageSizeCode);
  }
  return 1;
}

void KwpDoc::applyPageSizeCode(int32_t code) {
  // Paper sizes come from layout's page-size table; code 7 is none.
  if (code == 7) return;
}
