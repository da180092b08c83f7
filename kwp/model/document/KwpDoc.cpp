/*
 * Holds the open document: its page sets, frame lists, formatting stores, view, caret and
 * importers. Construction makes the object current in the engine context and installs hooks
 * through which shared code reaches whatever document is current at the time of the call. clear
 * leaves one blank page in each of the three page sets, and init, through setUpDefaultPages, gives
 * those pages sizes, margins and body frames. Most page queries go through getPageSet, so their
 * answers depend on the flags that select the set. Edits report changed areas to requestRedraw,
 * which gathers them in one dirty rectangle that isInRedraw and isPartialRedraw later consult.
 */
#include "kwp/model/document/KwpDoc.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <initializer_list>

#include "common/context/KrEngineContext.h"
#include "common/context/KrSetErrorCode.h"
#include "common/services/KrSummaryInfo.h"
#include "kwp/base/KwpEngineLinks.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/base/KwpFontList.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpObject.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/base/KwpReaderHooks.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/document/KwpTextLayoutDefaults.h"
#include "graphics/shape/KrShapeFrameView.h"

namespace {

bool isPresentationType(int32_t type) { return type == kKwpDocPpt || type == kKwpDocPptx; }

// Types whose importer sets up the pages itself.
bool isImportedLayoutType(int32_t type) {
  return type == 20 || type == 11 || type == 3 || type == 15 || type == 2 || type == 5;
}

}  // namespace

// Null without an engine context or before setCurrent; setUpDefaultPages then falls back to
// built-in values.
KwpTextLayoutDefaults* KwpTextLayoutDefaults::current() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_pLayoutState : nullptr;
}

void KwpTextLayoutDefaults::setCurrent(KwpTextLayoutDefaults* defaults) {
  if (KrEngineContext* ctx = KrGetContext()) ctx->m_pLayoutState = defaults;
}

namespace {
// The current document's load status is the result word failures reach
// through KrSetErrorCode.
int32_t* currentResultWord() {
  // The document is looked up at each call, so the hook stays right when another document becomes
  // current. The result points into the document and must not outlive it.
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? &doc->m_nLoadStatus : nullptr;
}

// The readers of document properties fill the current document's record.
KrDocProperties* currentProperties() {
  KwpDoc* doc = KwpDoc::current();
  // Asking creates the record when the document has none yet.
  return doc != nullptr ? doc->summaryProperties() : nullptr;
}

// The summary takes slide counts only while a presentation is current.
int32_t currentTypeCode() {
  KwpDoc* doc = KwpDoc::current();
  return doc != nullptr ? doc->m_nDocType : -1;
}

// A frame's hit test measures on the current document's view: its
// resolutions, zoom and scroll position.
bool currentFrameView(KrShapeFrameView* out) {
  KwpDoc* doc = KwpDoc::current();
  // On false the output is left untouched; without positive resolutions there is no scale to
  // measure with.
  if (doc == nullptr || doc->m_view.resX <= 0 || doc->m_view.resY <= 0) return false;
  const KwpView& v = doc->m_view;
  out->resX = v.resX;
  out->resY = v.resY;
  out->zoom = v.zoom;
  // The scroll position is clamped into 32 bits rather than cut: 3,000,000,000 would come out as
  // 2,147,483,647, where a plain cast would turn it negative.
  out->scrollX = static_cast<int32_t>(std::clamp<int64_t>(v.scrollX, INT32_MIN, INT32_MAX));
  out->scrollY = static_cast<int32_t>(std::clamp<int64_t>(v.scrollY, INT32_MIN, INT32_MAX));
  return true;
}
}  // namespace

// A new object is current at once but has no usable pages set up; init does that, and it expects
// page 1 to exist in each page set.
KwpDoc::KwpDoc()
    : m_pPackage(nullptr),
      m_printPages(this),
      m_pages(this),
      m_flowPages(this),
      m_nBackgroundPicture(0),
      m_nZoom(100),
      m_nBackgroundColour(0xFFFFFFFFu),
      m_frameMargins(0, 0, 0, 0),
      m_nLayoutCursor(0),
      m_nLastFrameId(0),
      m_bShowMemos(0),
      m_nMemoId(-1),
      m_nOpenMemos(0),
      m_bInMemo(0),
      m_nSerial(0),
      m_nDocType(0),
      m_nLoadedPages(0),
      m_pHwpImporter(nullptr),
      m_pDocImporter(nullptr),
      m_pTextLoader(nullptr),
      m_pRtfImporter(nullptr),
      m_pDocxLoader(nullptr),
      m_pHtmlLoader(nullptr),
      m_pHtmlSource(nullptr),
      m_nViewKind(0),
      m_docOptions(0),
      m_nPageSizeCode(-1),
      m_nLoadStatus(1),
      m_nSlideW(0),
      m_nSlideH(0),
      m_pCopiedSlide(nullptr),
      m_bAutoAdvance(1),
      m_bPenEdit(0),
      m_pExtra(nullptr),
      m_nTextViewWidth(0),
      m_nTextViewHeight(0),
      m_nTextViewBaseWidth(0),
      m_pImportFrame(nullptr),
      m_nImportLimit(0),
      m_nTextViewStep(1),
      m_bRedrawOff(0),
      m_hSaveFile(nullptr),
      m_nFlowViewWord(0),
      m_nWordCount(0),
      m_pClipRegion(nullptr),
      m_bInkVisible(0),
      m_nPenDrawMode(0),
      m_pDrawingFormats(nullptr),
      m_nCompatLevel(0),
      m_pProps(nullptr),
      m_origin(0, 0) {
  std::memset(m_flags, 0, sizeof(m_flags));
  std::memset(m_state, 0, sizeof(m_state));
  m_viewerPaintBytes[0] = 0;
  m_viewerPaintBytes[1] = 0;
  m_scratchChar.clear();
  std::memset(&m_pen, 0, sizeof(m_pen));
  KrEngineContext* ctx = KrGetContext();
  // An earlier current document is replaced here, not deleted.
  if (ctx != nullptr) ctx->m_pKwpDocument = this;
  KrSetDocumentResultWordHook(currentResultWord);
  KrSetCurrentDocPropertiesHook(currentProperties);
  KrSetCurrentDocTypeHook(currentTypeCode);
  KrSetShapeFrameViewSource(currentFrameView);
  m_view.attach(this);
  m_caret.attach(this, &m_view);
}

KwpDoc::~KwpDoc() {
  KrEngineContext* ctx = KrGetContext();
  // Another document may have become current since, and its entry must stay.
  if (ctx != nullptr && ctx->m_pKwpDocument == this) ctx->m_pKwpDocument = nullptr;
  // The caret and the selection point into the frames: drop them first.
  m_caret.reset();
  m_selFrames.clear(false);
  delete m_pHtmlSource;
  delete m_pHwpImporter;
  delete m_pDocImporter;
  delete m_pTextLoader;
  delete m_pRtfImporter;
  delete m_pDocxLoader;
  delete m_pPresentationLoader;
  delete m_pCopiedSlide;
  delete m_pExtra;
  delete m_pPackage;
  delete m_pProps;
  delete m_pDrawingFormats;
  // Pages hold frames that name the floating lists: the page sets go first.
  m_flowPages.clear();
  m_pages.clear();
  m_printPages.clear();
  m_floatFrames.clear();
  m_extraFrames.clear();
  m_masterFrames.clear();
}

KwpDoc* KwpDoc::current() {
  KrEngineContext* ctx = KrGetContext();
  return ctx != nullptr ? ctx->m_pKwpDocument : nullptr;
}

// Leaves exactly one blank page, found as page 1 by getAt. setUpDefaultPages gives up at once if
// one of the three sets lacks it.
void KwpDoc::resetPageSet(KwpPageArray* pages) {
  pages->clear();
  KwpPage* page = new KwpPage(pages);
  pages->insertAt(0, page);
}

void KwpDoc::dropCopiedSlide() {
  if (m_pCopiedSlide == nullptr) return;
  for (KwpFrameList* list : {&m_floatFrames, &m_masterFrames}) {
    KwpFrame* f = list->first();
    while (f != nullptr) {
      // The successor is fetched before the removal, after which f can no longer be used to walk
      // on.
      KwpFrame* next = list->next(f);
      if (f->storedPage() == m_pCopiedSlide) list->remove(f);
      f = next;
    }
  }
  // The page goes after its frames, because the loop recognises them by comparing their page
  // pointer with it.
  delete m_pCopiedSlide;
  m_pCopiedSlide = nullptr;
}

// Empties the content but keeps the document object, its view and its place as the current
// document. With full false the picture store survives.
void KwpDoc::clear(bool full) {
  m_caret.reset();
  // The copied slot is the document's: a cleared document has nothing to paste.
  dropCopiedSlide();
  resetPageSet(&m_printPages);
  resetPageSet(&m_pages);
  resetPageSet(&m_flowPages);
  m_sections.reset();
  m_linkStore.clear();
  m_extras.reset();
  m_fonts.reset();
  m_paraProps.reset();
  m_charProps.reset();
  m_styles.reset();
  m_fields.clear();
  m_drawDefaults.reset();
  // The selection points at frames about to go: empty it first.
  m_selFrames.clear(false);
  m_floatFrames.clear();
  m_extraFrames.clear();
  m_masterFrames.clear();
  m_numbering.clear();
  m_tableSel.clear();
  m_sectionLines.clear();
  m_undo.resetUndoData();
  if (full) m_pictures.clear();
}

// Resets the per-document state, and is also run on a document that is loaded again. Pages must
// already exist, as clear leaves them. The order matters around setUpDefaultPages: the flags and
// the locale bit it reads are set before it, and the values that depend on its results come after.
void KwpDoc::init(int32_t type, int32_t pageSizeCode, int32_t newDocument, int32_t viewOption,
                  int32_t wantPackage) {
  m_nPageSizeCode = static_cast<int16_t>(pageSizeCode);
  m_bShowMemos = 0;
  m_printPages.setDoc(this);
  m_pages.setDoc(this);
  m_flowPages.setDoc(this);
  m_printPages.clearMasterRefs();

  m_nBackgroundColour = 0xFFFFFFFFu;
  m_frameMargins.setCoords(0, 0, 0, 0);
  m_nLayoutCursor = 0;
  KwpEnvState* env = KwpEnvState::current();
  if (env != nullptr) {
    // Each init takes a fresh serial, so a reload into the same object can be told from the
    // document before it.
    m_nSerial = ++env->m_nDocSerial;
  }
  std::memset(m_flags, 0, sizeof(m_flags));
  m_nBackgroundPicture = 0;
  m_nLastFrameId = 0;
  m_nZoom = 100;
  m_nLoadStatus = 1;

  bool presentation = isPresentationType(type);
  if (presentation) {
    m_flags[2] |= 0x08;
    // For other types m_nDocType keeps the value it had, and setUpDefaultPages tests that member
    // rather than the type argument. It therefore has to be set before init is called.
    m_nDocType = type;
    m_nViewKind = 3;
  } else {
    m_nViewKind = 1;
  }
  int32_t locale = KwpSystemLocale();
  // This bit makes setUpDefaultPages change the default paragraph's alignment, so it has to be
  // known before that call.
  if (locale == 26 || locale == 27 || locale == 54 || locale == 57) m_state[0] |= 0x08;

  setUpDefaultPages(presentation, newDocument, viewOption);

  m_nLoadedPages = 0;
  // The two top bits survive and the lower six become 0x06: 0xC1 turns into 0xC6.
  m_state[1] = static_cast<uint8_t>((m_state[1] & 0xC0) | 0x06);
  delete m_pHtmlSource;
  m_pHtmlSource = nullptr;
  m_pHtmlLoader = nullptr;

  m_pImportFrame = nullptr;
  m_nImportLimit = 0;
  m_state[0] &= static_cast<uint8_t>(~0x04);
  m_urlBuffer = KrString();
  // Clears the bit requestRedraw sets with a pending area (0x02) and the one setModified sets
  // (0x04), so the document starts unmodified and with no redraw pending.
  m_state[2] &= static_cast<uint8_t>(~0x06);

  m_nFlowViewWord = 0;
  m_dirty.setCoords(0, 0, KwpScreenWidth(), KwpScreenHeight());
  m_nTextViewStep = 1;
  m_state[0] &= static_cast<uint8_t>(~0x01);

  // A presentation keeps its slide size, which setUpDefaultPages may have stored just before.
  if (!presentation) {
    m_nSlideW = 0;
    m_nSlideH = 0;
  }
  m_slideOrder.resize(0);
  // The copied slide and the extra object are owned: a new document drops
  // them instead of forgetting them.
  dropCopiedSlide();
  m_bPenEdit = 0;
  m_viewerPaintBytes[0] = 0;
  m_viewerPaintBytes[1] = 0;
  delete m_pExtra;
  m_pExtra = nullptr;

  m_pen.mode = 0;
  m_pen.colour = 255;
  m_pen.width = 40;
  m_pen.alpha = 255;
  m_pen.kind = 2;
  m_pen.words[0] = 0;
  m_pen.words[1] = 0;
  m_pen.bytes[0] = m_pen.bytes[1] = m_pen.bytes[2] = 0;
  m_bShowMemos = 0;
  m_memoRect.setEmpty();
  m_nMemoId = -1;
  m_nOpenMemos = 0;
  m_bInMemo = 0;
  m_nPenDrawMode = 0;
  m_nPenState = 0;
  m_nPenDisplay = 0;
  m_nFreeDrawKind = 0;
  m_nPenPresetIndex = 0;
  m_nFreeDrawWord = 0;
  m_bStrokeInProgress = 0;
  // Bit 0x40 is set by setUpDefaultPages when it applies the default sections and page size, so
  // this line has to follow that call.
  m_nCompatLevel = (m_state[2] & 0x40) != 0 ? 14 : 0;
  // Without the DOCX reader, or without memory, the document stays without
  // one.
  if (wantPackage != 0 && m_pPackage == nullptr && KwpGetReaderHooks().docxNewPackage != nullptr) {
    m_pPackage = KwpGetReaderHooks().docxNewPackage();
  }
}

// Works on page 1 of each set: sizes and margins first, then the default character and paragraph
// records, then the body frames built on them. Documents whose importer lays out its own pages
// skip parts of this.
void KwpDoc::setUpDefaultPages(bool presentation, int32_t newDocument, int32_t viewOption) {
  KwpPage* page = m_pages.getAt(1);
  KwpPage* master = m_printPages.getAt(1);
  KwpPage* flow = m_flowPages.getAt(1);
  if (page == nullptr || master == nullptr || flow == nullptr) return;

  m_view.setViewOption(viewOption);
  // A document initialised again (a reload into the same document) starts
  // from a fresh view: the old one's gestures point into freed lines.
  m_view.reset(viewOption != 0);
  // The view was reset just above, so it is tied to this document again before anything below uses
  // it.
  m_view.attach(this);

  // Stands in when no shared defaults exist. It lives on the stack, so what is needed from it is
  // copied into the document and no pointer to it is kept.
  KwpTextLayoutDefaults builtIn;
  KwpTextLayoutDefaults* defaults = KwpTextLayoutDefaults::current();
  if (defaults == nullptr) defaults = &builtIn;

  // When an existing file of such a type is opened, sections, sizes and margins are left for its
  // importer to set.
  if (!(newDocument == 0 && isImportedLayoutType(m_nDocType))) {
    m_sections.assign(defaults->sections);
    page->m_size = defaults->pageSize;
    m_state[2] |= 0x40;
    m_view.setDefaultPageSize(11906, 16838);
    if (presentation) {
      // The slide size replaces the default page size taken above; it is kept in the page, the
      // document and the view, which must agree.
      page->m_size.width = 14425;
      page->m_size.height = 10819;
      m_nSlideW = 14425;
      m_nSlideH = 10819;
      m_view.setDefaultPageSize(14425, 10819);
    }
    int32_t chosen = m_sections.m_bOddFirst == 1 ? 1 : 0;
    // With parity mode on, two master pages are made with opposite formats. If m_bOddFirst is 1,
    // the page and the first master take format 1 and the second master takes format 1 - 1 = 0.
    KwpPageProps::copy(&page->m_props, &defaults->pageFormats[chosen]);
    if (m_sections.m_bParityMode != 0) {
      KwpPage* second = new KwpPage(&m_printPages);
      // A page that was not inserted still belongs to this code and is deleted. Setup then goes on
      // with a single master page.
      if (!m_printPages.insertAfter(1, second, true)) {
        delete second;
        second = nullptr;
      }
      master->m_size = defaults->pageSize;
      KwpPageProps::copy(&master->m_props, &defaults->pageFormats[chosen]);
      if (second != nullptr) {
        second->m_size = defaults->pageSize;
        KwpPageProps::copy(&second->m_props, &defaults->pageFormats[1 - chosen]);
      }
    } else {
      master->m_size = defaults->pageSize;
      KwpPageProps::copy(&master->m_props, &defaults->pageFormats[0]);
    }
  }

  if (presentation) {
    m_charProps.defaultRecord() = defaults->defaultChar;
    m_paraProps.defaultRecord() = defaults->defaultPara;
    // Written after the whole record was copied, which would otherwise overwrite both sizes.
    m_charProps.defaultRecord().size = 360;
    m_charProps.defaultRecord().altSize = 360;
  } else {
    flow->m_size = defaults->pageSize;
    // This is ten thousand times the default height of 16838, so text flows on in one long page
    // instead of breaking at the paper's height. The value still fits a 32-bit integer.
    flow->m_size.height = 168380000;
    KwpPageProps::copy(&flow->m_props, &defaults->pageFormats[0]);
    flow->m_props.setMargins(&flow->m_size, 113, 113, 113, 113);
    m_charProps.defaultRecord() = defaults->defaultChar;
    m_paraProps.defaultRecord() = defaults->defaultPara;
  }

  if ((m_state[0] & 0x08) != 0) {
    KwpParaProps& para = m_paraProps.defaultRecord();
    // Only the low four bits change: 0x23 becomes 0x21. This has to follow the copy of the default
    // paragraph record, which would undo it.
    para.align = static_cast<uint8_t>((para.align & 0xF0) | 0x01);
    para.paraFlags |= 0x01;
  }

  if (!defaults->defaultFontName.isNull() && !defaults->defaultFontName.isEmpty()) {
    // The buffer is zeroed, so a shorter name ends in a zero unit; a longer one is cut to the
    // record's limit.
    uint16_t name[32] = {};
    int32_t n = defaults->defaultFontName.length();
    if (n > KwpFontRecord::kMaxNameUnits) n = KwpFontRecord::kMaxNameUnits;
    for (int32_t i = 0; i < n; ++i) name[i] = defaults->defaultFontName.at(i).unicode();
    KwpFontList* list = KwpFontList::current();
    KwpFontRecord* entry = list != nullptr ? list->findOrAddName(name) : nullptr;
    // With a font list the document takes over the list's full record, without one it registers
    // the bare name. A negative index leaves the fonts of the default record as they were.
    int32_t index = entry != nullptr ? m_fonts.findOrAdd(*entry) : m_fonts.addFontName(name);
    if (index >= 0) {
      m_charProps.defaultRecord().eastAsianFont = static_cast<uint16_t>(index);
      m_charProps.defaultRecord().latinFont = static_cast<uint16_t>(index);
    }
  }

  KwpEnvState* env = KwpEnvState::current();
  if (env != nullptr && (env->m_options[8] & 0x01) != 0) m_flags[2] |= 0x80;

  // A presentation of an imported type goes without these body frames even when new, while other
  // types do so only with newDocument 0. Type 7 differs from the imported types: it received the
  // default sections and sizes above, but its body frames are left out here.
  bool importerPages =
      (presentation || newDocument == 0) && (isImportedLayoutType(m_nDocType) || m_nDocType == 7);
  if (!importerPages) {
    KwpFrame* first = page->createBodyFrames(this);
    if (first != nullptr) {
      m_view.setHasContent(true);
      m_caret.placeAt(KwpFrame::firstLine(first), 0);
    }
    // Two is the most this setup makes, one per parity, and a single master is handled by the
    // count test.
    for (int32_t p = 1; p <= m_printPages.getCount() && p <= 2; ++p) {
      m_printPages.getAt(p)->createBodyFrames(this);
    }
  }
  // The flow page gets its body frames even when the other pages wait for an importer.
  flow->createBodyFrames(this);

  if (newDocument != 0 && (m_nDocType == 15 || m_nDocType == 3 || m_nDocType == 2)) {
    KwpLine* line = getFirstBodyLine();
    // A line that already has a section record keeps it; a second one would replace settings that
    // are in use.
    if (line != nullptr && line->getSection() == nullptr) {
      KwpSection* section = new KwpSection();
      section->setDefaults();
      line->setSectionRecord(section);
      // The line must carry its record and also be listed among the section lines, so that both
      // ways of finding a section agree.
      addSectionLine(line);
      line->setSectionBreak(true);
      line->setState0(true);
    }
  }

  m_view.setPageExtent(page->getWidth() + 240, page->getHeight() + 240);
  m_tableSel.setView(&m_view);
  // Properties of a previous load are dropped, and summaryProperties makes a new record when next
  // asked. Pointers it returned earlier end here.
  delete m_pProps;
  m_pProps = nullptr;
}

// The caller owns the returned frame. Null means that memory ran out or that the frame got no
// table content; in both cases the half-made frame is deleted.
KwpFrame* KwpDoc::createTableFrame() {
  KwpFrame* f = nullptr;
  try {
    f = createFrame(kKwpFrameTable);
    f->setContent(f->createContent(kKwpFrameTable));
  } catch (const std::bad_alloc&) {
    delete f;
    return nullptr;
  }
  if (f->table() == nullptr) {
    delete f;
    return nullptr;
  }
  return f;
}

KrDocProperties* KwpDoc::summaryProperties() {
  if (m_pProps == nullptr) m_pProps = new KrDocProperties();
  return m_pProps;
}

void KwpDoc::closeSourceStorage() {
  // The Word 97 importer keeps the compound file open while it converts;
  // the other importers read their sources whole or close them themselves.
  const KwpReaderHooks& readers = KwpGetReaderHooks();
  if (m_pDocImporter != nullptr && readers.docCloseStorage != nullptr) readers.docCloseStorage(m_pDocImporter);
}

// The flow set wins when both flags are on, and the normal pages are the answer when neither is.
// Page numbers are therefore valid only for the set selected at that moment.
KwpPageArray* KwpDoc::getPageSet() {
  if ((m_flags[3] & 0x40) != 0) return &m_flowPages;
  if ((m_flags[0] & 0x02) != 0) return &m_printPages;
  return &m_pages;
}

// The cast is sound because the other overload merely picks a member and changes nothing.
const KwpPageArray* KwpDoc::getPageSet() const { return const_cast<KwpDoc*>(this)->getPageSet(); }

KwpPage* KwpDoc::getPageAt(int32_t index) const { return getPageSet()->getAt(index); }

int32_t KwpDoc::getPageCount() const { return getPageSet()->getCount(); }

KwpLine* KwpDoc::getFirstBodyLine() const {
  const KwpPageArray* set = getPageSet();
  for (int32_t p = 1; p <= set->getCount(); ++p) {
    KwpPage* page = set->getAt(p);
    KwpLine* line = page != nullptr ? page->getFirstTextLine() : nullptr;
    if (line != nullptr) return line;
  }
  return nullptr;
}

// Text goes where the last body line lives. A document with no text line yet falls back to the
// first frame of page 1, and null means there is no frame to write into.
KwpLinkedText* KwpDoc::insertionText() {
  KwpLine* last = getLastBodyLine();
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  if (frame == nullptr) {
    KwpPage* page = getPageAt(1);
    frame = page != nullptr ? page->getFirstFrame() : nullptr;
  }
  return frame != nullptr ? frame->linkedText() : nullptr;
}

KwpLine* KwpDoc::getLastBodyLine() const {
  const KwpPageArray* set = getPageSet();
  // Pages without text may stand at the end (pages that only a tall object
  // or a table part reaches into, or pages layout has not filled yet): the
  // walk goes back past all of them. Looking at the last two pages only
  // answered none behind two such pages, and a reader then appended the
  // next paragraph to the first page's text.
  for (int32_t n = set->getCount(); n >= 1; --n) {
    KwpPage* page = set->getAt(n);
    KwpLine* line = page != nullptr ? page->getLastTextLine() : nullptr;
    if (line != nullptr) return line;
  }
  return nullptr;
}

// Searches the normal pages whatever set is selected, unlike getFirstBodyLine.
KwpLine* KwpDoc::getFirstNormalLine() const {
  for (int32_t p = 1; p <= m_pages.getCount(); ++p) {
    KwpLine* line = m_pages.getAt(p)->getFirstTextLine();
    if (line != nullptr) return line;
  }
  return nullptr;
}

// Page counts say nothing here, since a cleared document still has a blank page in each set; the
// pages themselves are asked. A stored picture alone makes the document count as not empty.
bool KwpDoc::isEmpty() const {
  for (const KwpPageArray* set : {&m_printPages, &m_pages, &m_flowPages}) {
    for (int32_t p = 1; p <= set->getCount(); ++p) {
      if (!set->getAt(p)->isEmpty(true)) return false;
    }
  }
  return m_floatFrames.first() == nullptr && m_extraFrames.first() == nullptr &&
         m_masterFrames.first() == nullptr && m_pictures.count() == 0;
}

int32_t KwpDoc::getSectionPageNumber(int32_t page) const {
  // Print pages go by their own index, returned without a range check. For the other sets 0 means
  // that there is no such page.
  if (getPageSet() == &m_printPages) return page;
  int32_t count = getPageCount();
  if (page < 1 || page > count) return 0;
  return m_sections.pageNumberFor(page, count);
}

int32_t KwpDoc::formatPageNumber(int32_t page, uint16_t* buffer, int32_t capacity, int32_t kind,
                                 bool withDashes) const {
  if (buffer == nullptr) return 0;
  int32_t number = getSectionPageNumber(page);
  if (number <= 0) return 0;
  // A positive number does not guarantee a record, because print pages are numbered without
  // consulting the sections.
  const KwpRangeRecord* record = m_sections.findContaining(page);
  if (record == nullptr) return 0;
  return record->formatNumber(buffer, capacity, number, withDashes, withDashes);
}

void KwpDoc::releaseCaches(int32_t a, int32_t b) {
  m_floatFrames.releaseCaches(a, b);
  m_extraFrames.releaseCaches(a, b);
  m_masterFrames.releaseCaches(a, b);
  m_printPages.releaseCaches(a, b);
  m_pages.releaseCaches(a, b);
  m_flowPages.releaseCaches(a, b);
}

// Floating frames are searched before the extra ones, so they win if an id occurs in both. Master
// frames are not searched.
KwpFrame* KwpDoc::findFrameById(int32_t id) const {
  KwpFrame* f = m_floatFrames.findById(id);
  return f != nullptr ? f : m_extraFrames.findById(id);
}

// Keeps the path up to and including its last separator: "C:\docs\a.html" gives "C:/docs/", and a
// bare "a.html" gives an empty folder. A null path leaves the earlier folder in place.
void KwpDoc::setBasePath(const char* path) {
  if (path == nullptr) return;
  size_t n = std::strlen(path);
  int32_t cut = -1;
  for (size_t i = 0; i < n; ++i) {
    if (path[i] == '/' || path[i] == '\\') cut = static_cast<int32_t>(i);
  }
  KrString folder;
  for (int32_t i = 0; i <= cut; ++i) {
    // Going through uint8_t avoids sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9, where
    // char is signed.
    folder += KrChar(static_cast<uint16_t>(path[i] == '\\' ? '/' : static_cast<uint8_t>(path[i])));
  }
  m_basePath = folder;
}

// A picture id takes precedence over the other arguments. A URL without a picture id changes
// nothing and answers 0, and with neither the plain colour is set and the old picture released.
int32_t KwpDoc::setBackground(const char* url, uint32_t colour, int32_t pictureId) {
  if (pictureId != 0) {
    m_nBackgroundPicture = pictureId;
    m_flags[2] = static_cast<uint8_t>((m_flags[2] & ~0x30) | 0x10);
    return 1;
  }
  if (url != nullptr) return 0;
  m_nBackgroundColour = colour;
  m_flags[2] &= static_cast<uint8_t>(~0x30);
  if (m_nBackgroundPicture != 0) m_pictures.release(m_nBackgroundPicture);
  m_nBackgroundPicture = 0;
  return 1;
}

void KwpDoc::setModified(bool on) {
  if (!on) {
    // The bit in m_flags[3] stays on, so it still tells that the document was modified at some
    // time since init.
    m_state[2] &= static_cast<uint8_t>(~0x04);
    return;
  }
  // With this flag on, documents of these two types ignore the request and neither bit is set.
  if ((m_flags[1] & 0x08) != 0 && (m_nDocType == kKwpDocDoc || m_nDocType == kKwpDocPpt)) return;
  m_flags[3] |= 0x02;
  m_state[2] |= 0x04;
}

// Takes the first size available: the view's surface, the environment's, then the screen. In the
// environment -1 marks a dimension that is not set.
KrRect KwpDoc::getVisibleRect() const {
  int32_t w = 0;
  int32_t h = 0;
  if (m_view.surfaceSize(&w, &h)) return KrRect(0, 0, w, h);
  KwpEnvState* env = KwpEnvState::current();
  if (env != nullptr && env->m_bHasSurfaceSize != 0 && env->m_nSurfaceW != -1 &&
      env->m_nSurfaceH != -1) {
    return KrRect(0, 0, env->m_nSurfaceW, env->m_nSurfaceH);
  }
  // Without a surface of the view or the environment: the screen.
  return KrRect(0, 0, KwpScreenWidth(), KwpScreenHeight());
}

void KwpDoc::requestRedraw(const KrRect* rect, bool clipToVisible) {
  // Counted before the tests below, so requests that are then dropped are included.
  ++m_nRedrawRequests;
  KwpEnvState* env = KwpEnvState::current();
  if ((env != nullptr && env->m_bBusy != 0) || (m_nViewKind != 1 && m_nViewKind != 3) ||
      m_bRedrawOff != 0) {
    return;
  }
  if (rect != nullptr) {
    // Without a pending area m_dirty holds an old rectangle, so the first request replaces it and
    // later ones extend it. Requests for (0, 0, 10, 10) and (50, 50, 60, 60) leave (0, 0, 60, 60),
    // including the space between them.
    if (isDirtyValid()) {
      m_dirty.extend(*rect);
    } else {
      m_dirty = *rect;
      m_state[2] |= 0x02;
    }
    // The clip applies to the whole gathered area, not just to the rectangle added now.
    if (clipToVisible) m_dirty.intersectWith(getVisibleRect());
  } else {
    m_dirty = getVisibleRect();
    m_state[2] |= 0x02;
  }
}

void KwpDoc::redrawFrame(KwpFrame* frame) {
  if (m_nViewKind != 1 && m_nViewKind != 3) return;
  if (frame == nullptr) {
    requestRedraw(nullptr, true);
    return;
  }
  KwpPage* page = frame->storedPage();
  if (page == nullptr) return;
  // A copy is normalised and converted, so the frame's stored rectangle keeps its page
  // coordinates.
  KrRect r = frame->m_rect;
  r.normalize();
  m_view.docToScreenRect(page, &r);
  // What the frame paints beyond its rectangle (turned, its shape's
  // outline and effects) is repainted too.
  KrRect drawn;
  frame->getScreenBounds(&m_view, &drawn);
  // An empty result is left out, as extending by it could stretch the area towards a meaningless
  // position.
  if (drawn.right > drawn.left && drawn.bottom > drawn.top) r.extend(drawn);
  // Added after the conversion, so the margin is the same on the screen at each zoom.
  r.inflate(3, 3);
  requestRedraw(&r, true);
}

void KwpDoc::redrawPageRect(KwpPage* page, const KrRect* rect) {
  if (m_nViewKind != 1 && m_nViewKind != 3) return;
  if (page == nullptr || rect == nullptr) {
    requestRedraw(nullptr, true);
    return;
  }
  KrRect r = *rect;
  m_view.docToScreenRect(page, &r);
  requestRedraw(&r, true);
}

// With useVisible the rectangle must meet the visible part of the dirty area in both directions.
// Without it the test is vertical only, against the dirty area or, if none is pending, the visible
// one. Mode 15 counts everything as inside.
bool KwpDoc::isInRedraw(const KrRect& rect, bool* outBelow, bool useVisible) const {
  if (outBelow != nullptr) *outBelow = false;
  if (m_view.mode() == 15) return true;
  bool dirty = isDirtyValid() && !m_dirty.isEmpty();
  KrRect area = getVisibleRect();
  if (useVisible) {
    if (dirty) {
      KrRect cut;
      // Nothing visible is dirty, so the answer is no, and outBelow stays false even for a
      // rectangle further down.
      if (!cut.intersect(area, m_dirty)) return false;
      area = cut;
    }
    if (outBelow != nullptr && rect.top > area.bottom) *outBelow = true;
    return rect.intersects(area);
  }
  if (dirty) area = m_dirty;
  if (outBelow != nullptr && rect.top > area.bottom) *outBelow = true;
  // Touching edges count: for an area from 100 to 200, a rectangle whose top is 200 is inside,
  // whatever its horizontal position.
  return rect.top <= area.bottom && rect.bottom >= area.top;
}

bool KwpDoc::isPartialRedraw() const {
  if (!isDirtyValid() || m_dirty.isEmpty()) return false;
  KwpPage* first = getPageAt(1);
  if (first == nullptr) return true;
  KrRect pageRect(0, 0, first->getWidth(), first->getHeight());
  m_view.docToScreenRect(first, &pageRect);
  // Page 1 is the measure: a pending area that covers it whole counts as a full redraw, even if
  // other pages lie outside it.
  return !m_dirty.contains(pageRect);
}

void KwpDoc::getViewScale(int32_t* outA, int32_t* outB) const { m_view.getScale(outA, outB); }

void KwpDoc::setExtra(KwpObject* object) {
  // Setting the same object again must not delete it, as the document would be left holding a
  // freed pointer. The document owns the object from here on.
  if (object == m_pExtra) return;
  delete m_pExtra;
  m_pExtra = object;
}

void KwpDoc::freeRecordArray(KrVector* array) {
  if (array == nullptr) return;
  // Records are released with KrFree, so they must come from the matching allocator. The loop
  // relies on takeAt leaving size() unchanged.
  for (uint32_t i = 0; i < array->size(); ++i) KrFree(array->takeAt(i));
  delete array;
}

void KwpDoc::freeRecordArrays(KrVector* array) {
  if (array == nullptr) return;
  for (uint32_t i = 0; i < array->size(); ++i) {
    // Each element begins with its own record array.
    KrVector** inner = static_cast<KrVector**>(array->takeAt(i));
    if (inner != nullptr) {
      // The inner array is freed before the element that holds its pointer, which cannot be read
      // after KrFree.
      freeRecordArray(*inner);
      KrFree(inner);
    }
  }
  delete array;
}
