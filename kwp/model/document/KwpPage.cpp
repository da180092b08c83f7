/*
 * Implements a document page: its two frame rings, header and footer areas, cached images, change
 * marks and the building of its body columns. Floating frames do not belong to the page; they
 * stand in rings of the document and are matched by their stored page, so those queries go through
 * the owner array to the document and answer null or false without one. Setting a mark flags the
 * document as modified, and some marks also drop the cached images. Column changes make new body
 * frames in reading order and then move the old text into the first of them. The page number is
 * drawn last, from the section's range record, in a box measured in device units.
 */
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/tables/KwpTable.h"

#include <utility>
#include <vector>

#include "common/text/KrString.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/base/KwpHeaderFooterArea.h"
#include "kwp/base/KwpLayoutCalls_p.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/base/KwpPageImage_p.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/document/KwpWrapRectList.h"

namespace {

// Frame types whose lines count as page text for getFirstTextLine and getLastTextLine. Among them
// 18 is the footnote frame, 19 the header and 20 the footer.
bool isTextFrameType(uint8_t t) {
  return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20;
}

// The first match in ring order; a null ring simply has no match.
KwpFrame* firstOfType(const KwpFrameList* ring, uint8_t type) {
  if (ring == nullptr) return nullptr;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    if (f->m_nType == type) return f;
  }
  return nullptr;
}

}  // namespace

// The pointers are nulled in the initialiser list because initFields deletes the header and footer
// areas before making new ones. A null owner is allowed: duplicate makes such a page, and getDoc
// answers null for it.
KwpPage::KwpPage(KwpPageArray* owner)
    : m_pBody(nullptr),
      m_pSecond(nullptr),
      m_pHeaderArea(nullptr),
      m_pFooterArea(nullptr),
      m_pWrapRects(nullptr),
      m_pImage1(nullptr),
      m_pImage2(nullptr),
      m_pOwner(nullptr) {
  m_animMode[0] = 0;
  m_animMode[1] = 0;
  m_size.init();
  m_nMemoMarkerCount = 0;
  initFields();
  m_pOwner = owner;
  m_pBody = new KwpFrameList();
  m_pBody->setPage(this, this, 0);
  m_pSecond = new KwpFrameList();
  m_pSecond->setPage(this, this, 0);
  m_importWords[0] = 0;
  m_importWords[1] = 0;
  m_nSlidePosition = 0;
  m_twoBytes[0] = 0;
  m_twoBytes[1] = 0;
  m_nTransition = 0;
  m_nTransitionDuration = 0;
  m_bAdvanceOnClick = 1;
  m_nAdvanceTime = 0;
  m_bAdvanceAfterTime = 0;
}

// On entry the header and footer areas must be null or owned by the page, since they are deleted
// here. The other pointers are overwritten without a delete, so nothing may hang from them yet.
void KwpPage::initFields() {
  m_nPageFlags = 0;
  m_nPageFlags |= kMasterLink;
  m_nPageNumber = 1;
  m_nMasterIndex = 1;
  // -1 means no separate even master: getMasterPage then uses m_nMasterIndex for even pages too.
  m_nEvenMasterIndex = -1;
  m_changeMarks[0] = 0;
  m_changeMarks[1] = 0;
  m_bSetupDone = 0;
  delete m_pHeaderArea;
  delete m_pFooterArea;
  m_pHeaderArea = new KwpHeaderFooterArea();
  m_pHeaderArea->setDistance(m_props.topMargin);
  m_pFooterArea = new KwpHeaderFooterArea();
  m_pFooterArea->setDistance(m_props.bottomMargin);
  m_pWrapRects = nullptr;
  m_pImage1 = nullptr;
  m_pImage2 = nullptr;
  m_pAnimTiming = nullptr;
  m_pTimingExtra = nullptr;
  m_pAnimSteps = nullptr;
  m_nMasterId = -1;
  m_nSlideLayout = -1;
}

// Frees what the page itself owns. Floating frames stay in the document's rings and are not
// touched here.
KwpPage::~KwpPage() {
  delete m_pBody;
  delete m_pSecond;
  delete m_pHeaderArea;
  delete m_pFooterArea;
  delete m_pWrapRects;
  KwpPageDeleteImage(m_pImage1);
  KwpPageDeleteImage(m_pImage2);
  delete m_pAnimSteps;
  delete m_pAnimTiming;
  delete m_pTimingExtra;
}

// Null until the page has an owner array, so callers here test the answer before using it.
KwpDoc* KwpPage::getDoc() const { return m_pOwner != nullptr ? m_pOwner->getDoc() : nullptr; }

// Made on first use; the page keeps ownership and the destructor frees the list.
KwpWrapRectList* KwpPage::ensureWrapRects() {
  if (m_pWrapRects == nullptr) m_pWrapRects = new KwpWrapRectList();
  return m_pWrapRects;
}

KwpFrame* KwpPage::getFirstFrame() const { return m_pBody != nullptr ? m_pBody->first() : nullptr; }

KwpLinkedText* KwpPage::firstBodyText() const {
  KwpFrame* frame = getFirstFrame();
  return frame != nullptr ? frame->linkedText() : nullptr;
}

KwpFrame* KwpPage::getLastFrame() const { return m_pBody != nullptr ? m_pBody->last() : nullptr; }

KwpFrame* KwpPage::getFootnoteFrame() const { return firstOfType(m_pSecond, 18); }

// Walks the ring backwards, so with several footnote frames the one latest in ring order answers.
KwpFrame* KwpPage::getLastFootnoteFrame() const {
  if (m_pSecond == nullptr) return nullptr;
  for (KwpFrame* f = m_pSecond->last(); f != nullptr; f = m_pSecond->prev(f)) {
    if (f->m_nType == 18) return f;
  }
  return nullptr;
}

// Ids of zero or below are refused before the search, so a frame that still has such an id is
// never found by it.
KwpFrame* KwpPage::findFootnoteFrame(int32_t id) const {
  if (id <= 0 || m_pSecond == nullptr) return nullptr;
  for (KwpFrame* f = m_pSecond->first(); f != nullptr; f = m_pSecond->next(f)) {
    if (f->m_nType == 18 && f->m_nId == id) return f;
  }
  return nullptr;
}

KwpFrame* KwpPage::getNotesFrame() const { return firstOfType(m_pSecond, 23); }

// The body ring is asked first and wins if both rings hold the id. Floating frames are not
// searched; findFloatingFrame does that.
KwpFrame* KwpPage::findFrameById(int32_t id) const {
  KwpFrame* f = m_pBody != nullptr ? m_pBody->findById(id) : nullptr;
  if (f == nullptr && m_pSecond != nullptr) f = m_pSecond->findById(id);
  return f;
}

// Frames without text or with an empty line list are passed over, so the line may come from a
// later frame than getFirstFrame gives.
KwpLine* KwpPage::getFirstTextLine() const {
  if (m_pBody == nullptr) return nullptr;
  for (KwpFrame* f = m_pBody->first(); f != nullptr; f = m_pBody->next(f)) {
    if (!isTextFrameType(f->m_nType)) continue;
    KwpLinkedText* text = f->linkedText();
    if (text != nullptr && text->first() != nullptr) return text->first();
  }
  return nullptr;
}

KwpLine* KwpPage::getLastTextLine() const {
  if (m_pBody == nullptr) return nullptr;
  for (KwpFrame* f = m_pBody->last(); f != nullptr; f = m_pBody->prev(f)) {
    if (!isTextFrameType(f->m_nType)) continue;
    KwpLinkedText* text = f->linkedText();
    if (text != nullptr && text->last() != nullptr) return text->last();
  }
  return nullptr;
}

// Looser than getFirstTextLine: a frame of any type will do, and the list returned may hold no
// line yet.
KwpLinkedText* KwpPage::getFirstLineList() const {
  if (m_pBody == nullptr) return nullptr;
  for (KwpFrame* f = m_pBody->first(); f != nullptr; f = m_pBody->next(f)) {
    KwpLinkedText* text = f->linkedText();
    if (text != nullptr) return text;
  }
  return nullptr;
}

// The owner array is compared by address: pages in the document's m_printPages keep their floating
// frames in m_masterFrames, other pages in m_floatFrames.
KwpFrameList* KwpPage::getFloatingRing() const {
  KwpDoc* doc = getDoc();
  if (doc == nullptr) return nullptr;
  return m_pOwner == &doc->m_printPages ? &doc->m_masterFrames : &doc->m_floatFrames;
}

// A frame counts when it is stored on this page, is not inline and has no anchor line;
// lastFloatingFrame and findFloatingFrame apply the same three tests. A frame anchored to a text
// line is therefore never returned, even when it stands on this page.
KwpFrame* KwpPage::firstFloatingFrame() const {
  KwpDoc* doc = getDoc();
  if (doc == nullptr) return nullptr;
  KwpFrameList& ring = doc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
    if (f->storedPage() == this && !f->isInline() && f->m_pAnchorLine == nullptr) return f;
  }
  return nullptr;
}

KwpFrame* KwpPage::lastFloatingFrame() const {
  KwpDoc* doc = getDoc();
  if (doc == nullptr) return nullptr;
  KwpFrameList& ring = doc->m_floatFrames;
  for (KwpFrame* f = ring.last(); f != nullptr; f = ring.prev(f)) {
    if (f->storedPage() == this && !f->isInline() && f->m_pAnchorLine == nullptr) return f;
  }
  return nullptr;
}

KwpFrame* KwpPage::findFloatingFrame(int32_t shapeId) const {
  KwpDoc* doc = getDoc();
  if (doc == nullptr) return nullptr;
  KwpFrameList& ring = doc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
    if (f->storedPage() == this && !f->isInline() && f->m_pAnchorLine == nullptr &&
        f->m_nId == shapeId) {
      return f;
    }
  }
  return nullptr;
}

// Chooses by page number. With master index 1 and even index 3, page 4 takes entry 3 and page 5
// takes entry 1.
KwpPage* KwpPage::getMasterPage(KwpDoc* doc) const {
  if (m_pOwner == nullptr || m_pOwner->getDoc() == nullptr || doc == nullptr) return nullptr;
  // While the document works on m_printPages itself, no page has a master.
  if (doc->getPageSet() == &doc->m_printPages) return nullptr;
  const bool even = m_nEvenMasterIndex >= 0 && m_nPageNumber % 2 == 0;
  return doc->m_printPages.getAt(even ? m_nEvenMasterIndex : m_nMasterIndex);
}

namespace {

// The header (footer) slot chosen for a page by the section of its first
// text line, following link-to-previous back through the sections.
KwpFrame* headerFooterOf(const KwpPage* page, bool header) {
  // The page's own hide flag is tested before any section is looked up.
  if ((page->m_nPageFlags & (header ? KwpPage::kHidesHeader : KwpPage::kHidesFooter)) != 0) {
    return nullptr;
  }
  KwpDoc* doc = page->getDoc();
  KwpLine* first = page->getFirstTextLine();
  if (doc == nullptr || first == nullptr) return nullptr;
  // The section settings hang from a section line, which is looked up from the page's first text
  // line. A page without text lines therefore gets neither header nor footer.
  KwpLine* sectionLine = doc->findSectionLine(first);
  if (sectionLine == nullptr || sectionLine->getSection() == nullptr) return nullptr;
  KwpSection* section = sectionLine->getSection();
  int32_t slot;
  KwpFrame* lineFrame = sectionLine->ownerFrame();
  // The first-page slot applies where the section line itself stands on this page. If that line is
  // on page 3, page 3 uses the first-page slot and page 4 falls through to the ordinary or even
  // one.
  if (section->titlePage != 0 && lineFrame != nullptr && lineFrame->storedPage() == page) {
    slot = header ? KwpSection::kFirstHeader : KwpSection::kFirstFooter;
  } else if (section->oddEven == 0 || page->m_nPageNumber % 2 == 1) {
    // Taken when odd and even pages are not told apart, or when the page number is odd. With
    // oddEven set, page 5 comes here and page 6 takes the even slot.
    slot = header ? KwpSection::kHeader : KwpSection::kFooter;
  } else {
    slot = header ? KwpSection::kEvenHeader : KwpSection::kEvenFooter;
  }
  KwpFrame* chosen = section->frames[slot];
  // Bounded: every step moves to a section line earlier in the text.
  for (int32_t guard = 0; section->linkToPrevious[slot] != 0 && guard < 100000; ++guard) {
    // The slot stays the same through the walk: a page that chose the even header looks for the
    // even header in each earlier section. If no earlier section is found, the frame of the last
    // one reached stands, and it may be null.
    KwpLine* before = sectionLine->prevInFlow();
    KwpLine* previous = before != nullptr ? doc->findSectionLine(before) : nullptr;
    if (previous == nullptr || previous == sectionLine || previous->getSection() == nullptr) break;
    sectionLine = previous;
    section = previous->getSection();
    chosen = section->frames[slot];
  }
  return chosen;
}

}  // namespace

KwpFrame* KwpPage::getHeaderFrame() const { return headerFooterOf(this, true); }

KwpFrame* KwpPage::getFooterFrame() const { return headerFooterOf(this, false); }

// A frame not stored on this page still belongs to it when it is anchored in the header or footer
// this page shows. Such a frame can belong to many pages at once, because sections share headers
// across pages.
bool KwpPage::ownsFrame(const KwpFrame* frame) const {
  if (frame == nullptr) return false;
  if (frame->storedPage() == this) return true;
  KwpLine* anchor = frame->m_pAnchorLine;
  KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  if (holder == nullptr) return false;
  if (holder->m_nType == 19) return holder == getHeaderFrame();
  if (holder->m_nType == 20) return holder == getFooterFrame();
  return false;
}

// The page less its margins, in page coordinates. A width of 12000 with side margins of 1000 gives
// left 1000 and right 11000.
void KwpPage::getTextArea(KrRect* out) const {
  if (out == nullptr) return;
  out->setCoords(m_props.leftMargin, m_props.topMargin, m_size.width - m_props.rightMargin,
                 m_size.height - m_props.bottomMargin);
}

// Starts from the frame's own rectangle and cuts it back where header, footer or, on request,
// footnote frames reach into it. With top 1440, a header ending at 1600 and a gap of 100, the area
// starts at 1700; a header ending above 1440 changes nothing.
void KwpPage::getBodyArea(const KwpFrame* frame, bool withFootnotes, KrRect* out) const {
  if (frame == nullptr || out == nullptr) return;
  *out = frame->m_rect;
  // Frames outside this page's body ring are given their full rectangle, uncut.
  if (frame->m_pOwner != m_pBody || m_pSecond == nullptr) return;
  for (KwpFrame* f = m_pSecond->first(); f != nullptr; f = m_pSecond->next(f)) {
    if (f->m_nType == 19 && f->m_rect.bottom > out->top) {
      out->top = f->m_rect.bottom + (m_pHeaderArea != nullptr ? m_pHeaderArea->gap : 0);
    } else if (f->m_nType == 20 && f->m_rect.top < out->bottom) {
      out->bottom = f->m_rect.top - (m_pFooterArea != nullptr ? m_pFooterArea->gap : 0);
    } else if (withFootnotes && f->m_nType == 18 && f->m_rect.top < out->bottom) {
      // The document's footnote gap below the note area's top is named and
      // held by no record: the body ends at the note area.
      out->bottom = f->m_rect.top;
    }
  }
}

// The caller owns the string and must delete it. Null is returned outside view kind 3, without a
// matching placeholder, or when its text has no visible characters left.
KrString* KwpPage::getTitleText() const {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || doc->m_nViewKind != 3) return nullptr;
  KwpFrame* chosen = nullptr;
  KwpFrameList& ring = doc->m_floatFrames;
  for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
    if (f->storedPage() != this) continue;
    int32_t kind = f->m_nPlaceholderKind;
    // Kinds 4 and 2 end the search at once. Kinds 12 and 5 are a fallback: the search goes on, so
    // a later 4 or 2 replaces them, and among several fallbacks the last one stays.
    if (kind == 4 || kind == 2) {
      chosen = f;
      break;
    }
    if (kind == 12 || kind == 5) chosen = f;
  }
  KwpLinkedText* text = chosen != nullptr ? chosen->linkedText() : nullptr;
  if (text == nullptr || text->first() == nullptr) return nullptr;
  KrString* result = new KrString();
  for (KwpLine* line = text->first(); line != nullptr; line = text->next(line)) {
    for (int32_t i = 0; i < line->getCount(); ++i) {
      // Characters 10 and 13 are dropped with nothing put in their place, so the lines "Annual"
      // and "Report" come out as "AnnualReport".
      KwpChar* c = line->getAt(i);
      if (c != nullptr && c->isText() && c->code != 10 && c->code != 13) *result += KrChar(c->code);
    }
  }
  if (result->isEmpty()) {
    delete result;
    return nullptr;
  }
  return result;
}

// Asks the page's own two rings; floating frames in the document do not count here, though they do
// in isEmpty.
bool KwpPage::isBlank() const {
  return (m_pBody == nullptr || m_pBody->isBlank()) &&
         (m_pSecond == nullptr || m_pSecond->isBlank());
}

// Floating frames are looked at first: any that is stored on this page, anchored or not, makes it
// non-empty. After that, checkText decides whether a body holding a lone line end still counts as
// empty; without it, a single text line is enough to make the page non-empty.
bool KwpPage::isEmpty(bool checkText) const {
  KwpDoc* doc = getDoc();
  if (doc != nullptr) {
    KwpFrameList& ring = doc->m_floatFrames;
    for (KwpFrame* f = ring.first(); f != nullptr; f = ring.next(f)) {
      if (f->storedPage() == this) return false;
    }
  }
  KwpLine* first = getFirstTextLine();
  if (m_pBody != nullptr && first != nullptr) {
    if (!checkText) return false;
    KwpChar* c = first->getFirst();
    if (c == nullptr) return true;
    if (c->code != 10) return false;
    uint8_t kind = c->getKind();
    if (kind == 0 || (kind == 4 && (c->getFlags() & 0x04) != 0)) {
      // The line end must be the sole character of its line and that line the page's last, so two
      // empty paragraphs already make the page non-empty.
      return first->getCount() == 1 && first == getLastTextLine();
    }
    return false;
  }
  if (firstFloatingFrame() != nullptr) return false;
  // Reached when the page has no text line to judge by; a footnote frame then counts once it holds
  // a line.
  if (m_pSecond != nullptr) {
    for (KwpFrame* f = m_pSecond->first(); f != nullptr; f = m_pSecond->next(f)) {
      if (f->m_nType == 18 && KwpFrame::firstLine(f) != nullptr) return false;
    }
  }
  return true;
}

// One above the highest stamp found on the master, among the floating frames and in the page's own
// rings, so a new frame sorts after them all. Highest stamps of 3 on the master, 7 floating and 5
// in the body give 8; with no stamps at all the result is 1.
int32_t KwpPage::nextOrderKey() const {
  KwpDoc* doc = getDoc();
  KwpPage* master = doc != nullptr ? getMasterPage(doc) : nullptr;
  int32_t best = 0;
  if (master != nullptr && master->m_pSecond != nullptr) {
    best = master->m_pSecond->getMaxStamp(-1);
    if (best < 0) best = 0;
  }
  auto take = [&best](int32_t v) {
    if (v > best) best = v;
  };
  if (doc != nullptr) {
    // The master frames count when both the page and its master carry the follow flag.
    if (master != nullptr && (m_nPageFlags & kFollowsMaster) != 0 &&
        (master->m_nPageFlags & kFollowsMaster) != 0) {
      take(doc->m_masterFrames.getMaxStamp(-1));
    }
    take(doc->m_floatFrames.getMaxStamp(m_nPageNumber));
  }
  if (m_pBody != nullptr) take(m_pBody->getMaxStamp(-1));
  if (m_pSecond != nullptr) take(m_pSecond->getMaxStamp(-1));
  return best + 1;
}

// The mask 0xEC covers the content, setup, visibility, transition and animation marks. It leaves
// out 0x01, 0x02 and the layout mark 0x10, so a page that was merely duplicated or laid out again
// does not count as changed.
bool KwpPage::isChanged() const {
  return (m_changeMarks[0] & 0xEC) != 0 || (m_changeMarks[1] & 0x01) != 0;
}

// Each edge is clamped by itself. On a page 12000 wide, a rectangle from 12500 to 13000 collapses
// to zero width at 12000 rather than being moved inside.
void KwpPage::clampRect(KrRect* rect) const {
  if (rect == nullptr) return;
  auto clamp = [](int32_t v, int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
  rect->left = clamp(rect->left, m_size.width);
  rect->right = clamp(rect->right, m_size.width);
  rect->top = clamp(rect->top, m_size.height);
  rect->bottom = clamp(rect->bottom, m_size.height);
}

void KwpPage::clearMasterRef() {
  m_nMasterIndex = 0;
  m_nEvenMasterIndex = -1;
  m_nPageFlags &= static_cast<uint8_t>(~kMasterLink);
}

// `byte` must be 0 or 1, the index of the mark byte. Clearing a mark has the same side effects as
// setting it: the document becomes modified and, with `stale`, the cached images are dropped.
void KwpPage::setMark(int32_t byte, uint8_t bit, bool on, bool stale) {
  if (on) {
    m_changeMarks[byte] |= bit;
  } else {
    m_changeMarks[byte] &= static_cast<uint8_t>(~bit);
  }
  KwpDoc* doc = getDoc();
  if (doc != nullptr) doc->setModified(true);
  if (stale) setImagesStale(true);
}

void KwpPage::setChangeMark0(bool on) { setMark(0, 0x01, on, false); }
// Drives bits 0x01 and 0x02 together, on as well as off.
void KwpPage::setDuplicatedMark(bool on) {
  setMark(0, 0x02, on, false);
  setChangeMark0(on);
}
// Content, setup, layout and mark 8 pass `stale` and so drop the cached images; visibility,
// transition and animation leave them in place.
void KwpPage::setContentChanged(bool on) { setMark(0, 0x04, on, true); }
void KwpPage::setSetupChanged(bool on) { setMark(0, 0x08, on, true); }
void KwpPage::setLayoutChanged(bool on) { setMark(0, 0x10, on, true); }
void KwpPage::setVisibilityChanged(bool on) { setMark(0, 0x20, on, false); }
void KwpPage::setTransitionChanged(bool on) { setMark(0, 0x40, on, false); }
void KwpPage::setAnimationChanged(bool on) { setMark(0, 0x80, on, false); }
void KwpPage::setChangeMark8(bool on) { setMark(1, 0x01, on, true); }

// Switching on frees both images at once; the pointers are nulled because the destructor and the
// image setters would otherwise free them a second time. Switching off clears the flag and brings
// no image back.
void KwpPage::setImagesStale(bool on) {
  if (on) {
    m_nPageFlags |= kImagesStale;
    KwpPageDeleteImage(m_pImage1);
    KwpPageDeleteImage(m_pImage2);
    m_pImage1 = nullptr;
    m_pImage2 = nullptr;
  } else {
    m_nPageFlags &= static_cast<uint8_t>(~kImagesStale);
  }
}

// Takes ownership of the image and frees the previous one. Passing the image already held must do
// nothing, or it would be freed while still in use. The stale flag is left as it was.
void KwpPage::setCachedImage(KrDib* image) {
  if (image == m_pImage1) return;
  KwpPageDeleteImage(m_pImage1);
  m_pImage1 = image;
}

void KwpPage::setCachedImage2(KrDib* image) {
  if (image == m_pImage2) return;
  KwpPageDeleteImage(m_pImage2);
  m_pImage2 = image;
}

bool KwpPage::copyCachedImage(KrDib* dest) const {
  if (dest == nullptr || m_pImage1 == nullptr) return false;
  return KwpPageCopyImage(dest, m_pImage1);
}

// The copy is separate from the page's image and belongs to the caller.
KrDib* KwpPage::cloneCachedImage() const {
  return m_pImage1 != nullptr ? KwpPageCloneImage(m_pImage1) : nullptr;
}

// Reaches the frames of the page's own rings; floating frames keep their caches.
void KwpPage::releaseCaches(int32_t a, int32_t b) {
  if (m_pBody != nullptr) m_pBody->releaseCaches(a, b);
  if (m_pSecond != nullptr) m_pSecond->releaseCaches(a, b);
}

// Copies into `target`, or into a new page without an owner when that is null. It works on the
// current document, whose page set decides which floating ring is copied. The frames of the body
// ring are not copied here; the floating ones and the second ring are.
KwpPage* KwpPage::duplicate(KwpPage* source, KwpPage* target) {
  KwpDoc* doc = KwpDoc::current();
  if (doc == nullptr || source == nullptr) return nullptr;
  if (target == nullptr) target = new KwpPage(nullptr);
  target->m_size = source->m_size;
  KwpPageProps::copy(&target->m_props, &source->m_props);
  // The target gets a list object of its own, since both pages delete theirs in the destructor.
  if (source->m_pWrapRects != nullptr) {
    delete target->m_pWrapRects;
    target->m_pWrapRects = new KwpWrapRectList();
  }
  target->m_nMasterIndex = source->m_nMasterIndex;
  target->m_nEvenMasterIndex = source->m_nEvenMasterIndex;
  // The low four flag bits come from the source and the high four stay the target's: target 0x50
  // and source 0x23 give 0x53.
  target->m_nPageFlags =
      static_cast<uint8_t>((target->m_nPageFlags & ~0x0F) | (source->m_nPageFlags & 0x0F));
  target->setDuplicatedMark(true);
  // Runs after setDuplicatedMark: the mask spares bits 0x01 and 0x02, so the marks just set
  // survive while the source's change marks are taken over.
  target->m_changeMarks[0] =
      static_cast<uint8_t>((target->m_changeMarks[0] & ~0xEC) | (source->m_changeMarks[0] & 0xEC));
  target->m_changeMarks[1] =
      static_cast<uint8_t>((target->m_changeMarks[1] & ~0x01) | (source->m_changeMarks[1] & 0x01));
  // Must come before the source's image is cloned below, because it frees whatever images the
  // target holds.
  target->setImagesStale(true);
  target->m_nSlidePosition = source->m_nSlidePosition;
  target->m_twoBytes[1] = source->m_twoBytes[1];
  target->m_nTransition = source->getTransitionEffect();
  target->m_nTransitionDuration = source->m_nTransitionDuration;
  target->m_bAdvanceOnClick = source->m_bAdvanceOnClick;
  target->m_nAdvanceTime = source->m_nAdvanceTime;
  target->m_bAdvanceAfterTime = source->m_bAdvanceAfterTime;
  if (KwpPageImageHasPixels(source->m_pImage1)) {
    target->setCachedImage(KwpPageCloneImage(source->m_pImage1));
  }
  target->m_nSlideLayout = source->m_nSlideLayout;

  KwpFrameList* floating =
      doc->getPageSet() == &doc->m_printPages ? &doc->m_masterFrames : &doc->m_floatFrames;
  // Noted before the loop because the copies are appended to the ring being walked; without this
  // stop the walk would run on into them.
  KwpFrame* last = floating->last();
  // Old and new ids of the copied frames: the copy's animations name the copies.
  std::vector<std::pair<int32_t, int32_t>> ids;
  for (KwpFrame* f = floating->first(); f != nullptr; f = floating->next(f)) {
    // Frames anchored to a text line are left out.
    if (f->storedPage() == source && f->m_pAnchorLine == nullptr) {
      KwpFrame* copy = f->duplicate();
      if (copy != nullptr) {
        const int32_t oldId = f->m_nId;
        copy->setId(doc->issueFrameId(), 4);
        copy->setPage(target, 4);
        // The copy names the same picture as its original, so the picture's use has to be counted
        // once more.
        if ((copy->m_nFlags1 & 0x80) != 0) {
          doc->m_pictures.addUse(copy->m_nWordA);
        } else if (copy->m_nType == kKwpFrameTable && copy->table() != nullptr) {
          // The copied table is a table of its own: a new id (from the
          // document's id counter, as new tables take theirs, so that it
          // meets no imported table's).
          copy->table()->m_nTableId = doc->issueFrameId();
        }
        floating->insertByOrder(copy, kKwpOrderAppend);
        ids.emplace_back(oldId, copy->m_nId);
      }
    }
    if (f == last) break;
  }
  // The target's steps are dropped and not replaced from the source; the timing below is what gets
  // copied.
  delete target->m_pAnimSteps;
  target->m_pAnimSteps = nullptr;
  delete target->m_pAnimTiming;
  target->m_pAnimTiming = nullptr;
  if (source->m_pAnimTiming != nullptr) {
    // The callback translates the frame ids inside the timing. If frame 12 was copied as 40, 12
    // becomes 40; an id that was not copied, such as that of an anchored frame, becomes 0.
    target->m_pAnimTiming = source->m_pAnimTiming->duplicate(
        [](void* context, int32_t id) {
          for (const auto& p : *static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)) {
            if (p.first == id) return p.second;
          }
          return 0;
        },
        &ids);
  }
  target->m_animMode[0] = source->m_animMode[0];
  target->m_animMode[1] = source->m_animMode[1];

  // The new ring is filled before the target's old one is deleted. A source without a second ring
  // leaves the target's as it is.
  if (source->m_pSecond != nullptr) {
    KwpFrameList* ring = new KwpFrameList();
    for (KwpFrame* f = source->m_pSecond->first(); f != nullptr; f = source->m_pSecond->next(f)) {
      KwpFrame* copy = f->duplicate();
      if (copy != nullptr) ring->insertByOrder(copy, kKwpOrderAppend);
    }
    delete target->m_pSecond;
    target->m_pSecond = ring;
    ring->setPage(target, target, 0);
    for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
      f->setId(doc->issueFrameId(), 0);
    }
    ring->setPage(target, target, 5);
  }
  return target;
}

// `frames` is a grid with one row of kColumns slots per band, so band 1, column 2 stands at
// kColumns + 2. The answer can be null even for a known number if the caller has already cleared
// that slot.
KwpFrame* KwpPage::findColumnFrame(int32_t columnId, KwpFrame** frames) const {
  int32_t bands = m_props.bandCount();
  for (int32_t b = 0; b < bands; ++b) {
    for (int32_t c = 0; c < m_props.columnCount[b] && c < KwpPageProps::kColumns; ++c) {
      if (m_props.columnNumber(b, c) == columnId) return frames[KwpPageProps::kColumns * b + c];
    }
  }
  return nullptr;
}

// Works in two passes: frames are first made by position in the grid, then added to the body ring
// by reading number, because ring order is the order in which the page's text is searched. It
// appends, so the ring should be empty beforehand. A null document leaves the frames without
// issued ids, for rebuildBodyFrames to fill in.
KwpFrame* KwpPage::createBodyFrames(KwpDoc* doc) {
  int32_t bands = m_props.bandCount();
  // Without columns nothing is made and the frame already there, if any, is the answer.
  if (bands == 0 || m_props.columnCount[0] == 0) return getFirstFrame();
  KrRect rects[KwpPageProps::kBands * KwpPageProps::kColumns];
  KwpFrame* frames[KwpPageProps::kBands * KwpPageProps::kColumns] = {};
  m_props.columnRects(rects);
  int32_t total = 0;
  for (int32_t b = 0; b < bands; ++b) {
    for (int32_t c = 0; c < m_props.columnCount[b] && c < KwpPageProps::kColumns; ++c) {
      KwpFrame* f = new KwpFrame();
      f->m_nType = 2;
      f->setContent(f->createContent(2));
      f->setPage(this, 0);
      f->m_nVertical = m_props.direction;
      f->setDirection2(m_props.direction != 0 ? 2 : 0);
      f->m_rect = rects[KwpPageProps::kColumns * b + c];
      if (doc != nullptr) f->setId(doc->issueFrameId(), 0);
      frames[KwpPageProps::kColumns * b + c] = f;
      ++total;
    }
  }
  // Two columns numbered 2 and 1 enter the ring right one first. Numbers above `total` are never
  // asked for, so of columns numbered 1, 2 and 5 the third stays in the grid.
  for (int32_t id = 1; id <= total; ++id) {
    KwpFrame* f = findColumnFrame(id, frames);
    if (f == nullptr) continue;
    m_pBody->insertByOrder(f, kKwpOrderAppend);
    // Clearing the slot hands the frame over to the ring; otherwise the loop below would delete a
    // frame the ring still holds. Of two columns with the same number, the first in the grid is
    // kept and the other is deleted there.
    for (KwpFrame*& slot : frames) {
      if (slot == f) slot = nullptr;
    }
  }
  // Columns without a reading-order number are not kept.
  for (KwpFrame* f : frames) delete f;
  return getFirstFrame();
}

// Brings the body frames in line with the page properties. On m_printPages they are simply made
// anew, without columns they are cleared, and an empty ring is filled. Otherwise the text, ids and
// piece links of the old frames are carried over to the new ones.
void KwpPage::rebuildBodyFrames(KwpPage* page, KwpDoc* doc) {
  if (page == nullptr) return;
  if (doc == nullptr) doc = KwpDoc::current();
  if (doc != nullptr && doc->getPageSet() == &doc->m_printPages) {
    page->m_pBody->clear();
    page->createBodyFrames(doc);
    return;
  }
  if (page->m_pBody == nullptr) return;
  if (page->m_props.columnCount[0] == 0) {
    // The editing state is reset while the frames still exist, before they are cleared.
    if (doc != nullptr) doc->m_view.resetEditingState();
    page->m_pBody->clear();
    return;
  }
  if (page->m_pBody->first() == nullptr) {
    page->createBodyFrames(doc);
    return;
  }
  // Keep ids and piece links in ring order; new frames beyond them get
  // fresh ids.
  int32_t n = page->m_pBody->getCount();
  // Two numbers per frame, the id at 2 * i and the piece link after it. If the allocation fails,
  // the method returns before anything has been moved, so the page keeps its old frames.
  int32_t* saved = static_cast<int32_t*>(KrMalloc(n * 2 * static_cast<int32_t>(sizeof(int32_t))));
  if (saved == nullptr) return;
  int32_t i = 0;
  for (KwpFrame* f = page->m_pBody->first(); f != nullptr; f = page->m_pBody->next(f), ++i) {
    saved[2 * i] = f->m_nId;
    saved[2 * i + 1] = f->m_nPieceLink;
  }
  KwpFrameList old;
  // Empties the page's ring for createBodyFrames, while the old frames keep their text until it is
  // moved below.
  old.takeAll(page->m_pBody);
  // Null keeps ids from being issued for frames that are about to get their saved ones back.
  page->createBodyFrames(nullptr);
  i = 0;
  for (KwpFrame* f = page->m_pBody->first(); f != nullptr; f = page->m_pBody->next(f), ++i) {
    // Going from two columns to three, the first two frames take the saved ids and the third a
    // fresh one. Going from three to two, the last saved pair is unused.
    if (i < n) {
      f->setId(saved[2 * i], 0);
      f->m_nPieceLink = saved[2 * i + 1];
    } else if (doc != nullptr) {
      f->setId(doc->issueFrameId(), 0);
    }
  }
  // All old text is gathered in the first new frame, taken in old ring order so that it keeps its
  // sequence. This method itself asks for no layout, so spreading it over the columns is left to a
  // later one.
  KwpFrame* first = page->m_pBody->first();
  if (first != nullptr) {
    for (KwpFrame* f = old.first(); f != nullptr; f = old.next(f)) first->takeContent(f);
  }
  KrFree(saved);
}

// Hands over the content between the first body frames of the two pages and, unless keepLayout is
// set, lays the text out from the target's first line. Without a body frame on either page nothing
// moves.
void KwpPage::moveBodyText(KwpPage* from, KwpPage* to, bool keepLayout) {
  if (from == nullptr || to == nullptr || from == to) return;
  KwpFrame* source = from->getFirstFrame();
  KwpFrame* target = to->getFirstFrame();
  if (source == nullptr || target == nullptr) return;
  target->takeContent(source);
  KwpDoc* doc = to->getDoc();
  KwpLine* first = KwpFrame::firstLine(target);
  if (!keepLayout && doc != nullptr && first != nullptr) KwpLayoutCalls::layoutText(doc, first, nullptr, 0, 0);
}

void KwpPage::relayoutText() {
  KwpDoc* doc = getDoc();
  KwpLine* first = getFirstTextLine();
  if (doc == nullptr || first == nullptr) return;
  // From the line before, so that a line pulled up from this page is met.
  KwpLine* before = first->prevInFlow();
  KwpLayoutCalls::layoutText(doc, before != nullptr ? before : first, getLastTextLine(), 0, 0);
}

// Finds where the number goes, in device units; false means that none is shown. The caller
// measures the text first, since the box is exactly textWidth wide and is aligned by it.
bool KwpPage::pageNumberBox(const KrViewport* viewport, const KrRect& pageRect, int32_t textWidth,
                            KrRect* outBox) const {
  KwpDoc* doc = getDoc();
  if (doc == nullptr || viewport == nullptr || outBox == nullptr) return false;
  if ((doc->m_flags[3] & 0x40) != 0) return false;  // continuous layout
  int32_t number = doc->getSectionPageNumber(m_nPageNumber);
  if (number <= 0) return false;
  const KwpRangeRecord* r = doc->m_sections.findContaining(m_nPageNumber);
  if (r == nullptr || (r->flags & KwpRangeRecord::kPrintNumbers) == 0) return false;
  auto px = [viewport](int32_t twips, bool h) { return viewport->toDevice(twips, h); };
  // The height is the character size plus 40 twips, so size 200 gives 240, the same as a record
  // without a size. The floor of 4 keeps the box usable at small zooms.
  int32_t boxH = px(r->size > 0 ? r->size + 40 : 240, false);
  if (boxH < 4) boxH = 4;
  int32_t distance = px(r->distance, false);
  int32_t leftLine = pageRect.left + px(m_props.leftMargin, true);
  int32_t rightLine = pageRect.left + px(m_size.width - m_props.rightMargin, true);
  int32_t topLine = pageRect.top + px(m_props.topMargin, false);
  int32_t bottomLine = pageRect.top + px(m_size.height - m_props.bottomMargin, false);
  int32_t top =
      r->position == KwpRangeRecord::kBottom ? bottomLine + distance : topLine - distance - boxH;
  bool rightHand;
  // Decides the page side for outside and inside alignment from the section's page number, not the
  // page's place in the document. Normally odd numbers are right-hand pages; with parity mode on
  // and odd not first, the section list decides.
  if (doc->m_sections.m_bParityMode != 0 && doc->m_sections.m_bOddFirst == 0) {
    rightHand = doc->m_sections.isParityPage(number) == 1;
  } else {
    rightHand = number % 2 != 0;
  }
  int32_t left;
  switch (r->alignment) {
    case KwpRangeRecord::kCentre:
      // With margin lines at 100 and 500 and text 40 wide, the box starts at 280.
      left = (leftLine + rightLine) / 2 - textWidth / 2;
      break;
    case KwpRangeRecord::kRight:
      left = rightLine - textWidth;
      break;
    case KwpRangeRecord::kOutside:
      // Outside is the right margin on right-hand pages and the left margin on the others; inside
      // below is the mirror of this.
      left = rightHand ? rightLine - textWidth : leftLine;
      break;
    case KwpRangeRecord::kInside:
      left = rightHand ? leftLine : rightLine - textWidth;
      break;
    default:
      left = leftLine;
      break;
  }
  outBox->setCoords(left, top, left + textWidth, top + boxH);
  return true;
}

// Repeats the conditions of pageNumberBox so that no font is set up for a page without a number.
// The two sets of tests have to be kept in step.
void KwpPage::drawPageNumber(KrPainter* painter, const KrViewport* viewport,
                             const KrRect& pageRect) {
  KwpDoc* doc = getDoc();
  if (painter == nullptr || viewport == nullptr || doc == nullptr) return;
  if ((doc->m_flags[3] & 0x40) != 0) return;  // continuous layout
  if (doc->getSectionPageNumber(m_nPageNumber) <= 0) return;
  const KwpRangeRecord* r = doc->m_sections.findContaining(m_nPageNumber);
  if (r == nullptr || (r->flags & KwpRangeRecord::kPrintNumbers) == 0) return;

  uint16_t units[20] = {};
  int32_t length = doc->formatPageNumber(m_nPageNumber, units, 20, 0, r->decoration == '-');
  if (length <= 0) return;
  // Holds the length to the buffer, so the string built next cannot read past its 20 units.
  if (length > 20) length = 20;
  const KrString text(reinterpret_cast<const KrChar*>(units), static_cast<uint32_t>(length));

  // The default of 200 matches the box's 240: with or without a size, the box is 40 twips taller
  // than the characters.
  int32_t fontHeight = viewport->toDevice(r->size > 0 ? r->size : 200, false);
  if (fontHeight < 4) fontHeight = 4;
  const KwpCharProps& props = doc->m_charProps.recordAt(r->charProps);
  KrFontContext font;
  font.setSize(fontHeight, 1);
  font.setFont(fontHeight, (props.style & kKwpStyleBold) != 0 ? 1 : 0,
               (props.style & kKwpStyleUnderline) != 0 ? 1 : 0,
               (props.style & kKwpStyleStrike) != 0 ? 1 : 0,
               (props.style & kKwpStyleItalic) != 0 ? 1 : 0, -1, 0, 0);
  int32_t faceLength = 0;
  while (faceLength < 32 && r->faceName[faceLength] != 0) ++faceLength;
  // The name is read up to 32 units and needs no closing zero if it fills them. An empty name
  // leaves the font's face as setFont left it.
  if (faceLength > 0) font.setFaceName(r->faceName, faceLength);
  font.setColor(r->textColour & 0xFFFFFFu);
  // Measured once size, style and face are set, because right and centre alignment depend on this
  // width.
  int32_t width = font.textWidth(&text);
  if (width < 0) width = 0;

  KrRect box;
  if (!pageNumberBox(viewport, pageRect, width, &box)) return;
  // The font lives on this method's stack, so the painter must be given its previous font back
  // before returning.
  KrFontContext* previousFont = painter->m_pFont;
  painter->selectFont(&font);
  painter->drawText(&text, box.left, box.top, 0);
  painter->selectFont(previousFont);
}
