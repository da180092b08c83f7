/*
 * Keeps the state of one layout frame: its geometry and flags, its place in a ring, its page, and
 * a content whose kind depends on the frame's type number. The content is an untyped pointer, so a
 * recorded content type decides how it is cast and deleted, and a borrowed flag decides whether
 * this frame may delete it at all. Copying shares content and shape format as borrowed, and
 * duplicate then replaces some of them with the copy's own. The query methods combine type, flag
 * bits and anchor links, and climb from an inline frame through its anchor line to the frame that
 * holds it.
 */
#include "kwp/model/frames/KwpFrame.h"

#include <cstring>

#include "common/context/KrHeap.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpNeighbours.h"

namespace {

// Type 23 holds linked text too, yet isTextBearing leaves it out, so firstLine and lastLine answer
// null for it while linkedText still finds its text.
bool isLinkedTextType(uint8_t t) {
  return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20 || t == 23;
}
bool isGroupType(uint8_t t) { return t == 1 || t == 25; }
bool isShapeType(uint8_t t) { return t == 4 || (t >= 6 && t <= 10); }
// Flow types are continued by a later frame of the same type; nextInFlow and prevInFlow answer
// null for all others, including the text types 3, 19 and 20.
bool isFlowType(uint8_t t) { return t == 2 || t == 16 || t == 18; }
bool isMainTextType(uint8_t t) { return t == 2 || t == 18 || t == 19 || t == 20; }

// Deletes a content by the type it was made for.
void deleteContent(uint8_t type, void* content) {
  // A void pointer carries no destructor, so the type must be the one recorded when the content
  // was set. A wrong type would run the wrong destructor.
  if (content == nullptr) return;
  if (isGroupType(type)) {
    delete static_cast<KwpFrameList*>(content);
  } else if (isLinkedTextType(type)) {
    delete static_cast<KwpLinkedText*>(content);
  } else if (type == kKwpFrameHtmlControl || type == kKwpFrameEmbedded) {
    delete static_cast<KwpObject*>(content);
  } else {
    KwpLinkDeleteContent(type, content);
  }
}

// Nested anchors are followed at most this deep (a corrupt anchor chain must
// not loop).
constexpr int kMaxAnchorDepth = 64;

}  // namespace

// init must come first: it sets the rectangle that m_origin is read from, and it would overwrite
// values set before it.
KwpFrame::KwpFrame() : m_connectors(), m_memberArray() {
  init();
  m_nVisible = 1;
  m_limits[0] = m_limits[1] = 0x7FFFFFFF;
  m_scales[0] = m_scales[1] = 1.0;
  m_unitsA[0] = m_unitsA[1] = 1440;
  m_unitsA[2] = 0;
  m_unitsB[0] = m_unitsB[1] = 1440;
  m_unitsB[2] = 0;
  m_origin = KrPoint(m_rect.left, m_rect.top);
  // The connector records are KrMalloc blocks owned by the list.
  m_connectors.setAutoDelete(true);
}

// Pointers are overwritten here, not freed, so this suits only a frame that owns nothing yet, as
// in the constructor.
void KwpFrame::init() {
  m_pAttachment = nullptr;
  m_nDrawMarker = 0;
  m_nAnchorLock = 0;
  m_nRenderByte = 0;
  m_nVisible = 1;
  m_pOwner = nullptr;
  // An unlinked frame is a ring of one: both links point to itself, never to null.
  m_pNext = m_pPrev = this;
  m_pOwnedBlock = nullptr;
  m_nCreationPage = 0;
  m_nId = 0;
  m_nPieceLink = 0;
  m_nWordA = 0;
  m_nType = 0;
  m_nSubKind = 0;
  m_nVertical = 0;
  m_nDirection2 = 0;
  m_nHAnchor = 0;
  m_nVAnchor = 0;
  m_nTextLike = 0;
  m_nFlags0 = 0;
  m_nFlags1 = 0;
  m_nFlags2 = 0;
  m_nFlags3 = 0;
  m_nFlags4 = 16;
  m_nViewState = 0;
  // 48 is 0x30, so the bits tested elsewhere, 0x08 in acceptsPicture and 0x80 in wrapsText, are
  // clear in a new frame.
  m_nFlags5 = 48;
  m_nFlags6 = 0;
  m_nPlaceholderKind = 0;
  m_nVideoCover = 0;
  m_pContent = nullptr;
  m_pPage = nullptr;
  m_pShapeFormat = nullptr;
  m_nAnchorOffsetX = m_nAnchorOffsetY = 0;
  m_rect = KrRect(0, 0, 0, 0);
  std::memset(m_outerMargins, 0, sizeof(m_outerMargins));
  std::memset(m_textInsets, 0, sizeof(m_textInsets));
  m_pCell = nullptr;
  m_pAnchorLine = nullptr;
  m_nAnchorIndex = 0;
  m_nOrderKey = kKwpOrderAppend;
  m_nWordB = 0;
  m_nRelHeight = 0;
  m_memberBlocks.resize(0);
  m_nWrapWord = 0;
  m_fRenderScale = 1.0f;
  std::memset(m_threeBytes, 0, sizeof(m_threeBytes));
  m_pScratch = nullptr;
  m_nByteB = 0;
  m_nStamp = 0;
  std::memset(m_fourWords, 0, sizeof(m_fourWords));
  m_rect2 = KrRect();
  m_pRenderCache = nullptr;
  for (int32_t& c : m_savedColours) c = -1;
  // The last value tells the two ends apart: 0 for the start and 1 for the end. The null pointer
  // and the -1 values mean that nothing is connected yet.
  m_connectorStart = {nullptr, -1, -1, 0};
  m_connectorEnd = {nullptr, -1, -1, 1};
  m_cropState.flag = 0;
  m_cropState.rectA = KrRect();
  m_cropState.rectB = KrRect();
  m_cropState.pointA = KrPoint(0, 0);
  m_cropState.pointB = KrPoint(0, 0);
  m_layoutFlags[0] = 0;
  m_layoutFlags[1] = 0;
  m_layoutFlags[2] = 1;
  m_nWordC = 0;
  m_twoWords[0] = m_twoWords[1] = 0;
  m_nGroupMarker = 0;
  m_nLastHandle = 0;
  m_point = KrPoint(0, 0);
  m_extents = KrRect(0, 0, 0, 0);
  m_nAutoSize = 0;
  m_bGrown = 0;
  m_nPenFlags = 0;
  m_bContentBorrowed = 0;
  m_bFormatBorrowed = 0;
  m_nContentType = 0;
}

// The document is told to forget the frame first, while its fields and content are still intact;
// only then are the cache and the owned parts released.
KwpFrame::~KwpFrame() {
  KwpLinkForgetFrame(KwpLinkCurrentDoc(), this);
  releaseCache(1, 1);
  destroyOwned();
}

// Frees what the frame owns and nulls each pointer afterwards, so a second call finds nothing to
// free. Borrowed content and format are only dropped, because another frame still holds them.
void KwpFrame::destroyOwned() {
  if (m_pShapeFormat != nullptr && !m_bFormatBorrowed) KwpLinkDeleteShapeFormat(m_pShapeFormat);
  m_pShapeFormat = nullptr;
  if (!m_bContentBorrowed) deleteContent(m_nContentType, m_pContent);
  m_pContent = nullptr;
  if (m_pScratch != nullptr) KrFree(m_pScratch);
  m_pScratch = nullptr;
  m_connectors.clear();
  if (m_pRenderCache != nullptr) KwpLinkDeleteRenderCache(m_pRenderCache, 1, 1);
  m_pRenderCache = nullptr;
  delete m_pAttachment;
  m_pAttachment = nullptr;
  // The buffer is a packed array of pointers kept as raw bytes: with 8-byte pointers, a size of 24
  // gives 3 blocks. Each pointer is copied out with memcpy, so the bytes need no alignment.
  uint32_t blocks = m_memberBlocks.size() / sizeof(void*);
  for (uint32_t i = 0; i < blocks; ++i) {
    void* block = nullptr;
    std::memcpy(&block, m_memberBlocks.at(i * sizeof(void*)), sizeof(block));
    if (block != nullptr) KrFree(block);
  }
  m_memberBlocks.resize(0);
  if (m_pOwnedBlock != nullptr) KrFree(m_pOwnedBlock);
  m_pOwnedBlock = nullptr;
}

// Connectors, attachment, member blocks, scratch memory and render cache are not copied. Each
// frame frees its own in destroyOwned, so a pointer held by two frames would be freed twice. The
// id is copied as it is, so source and copy share it until setId is called.
void KwpFrame::copyFrom(const KwpFrame& s) {
  if (&s == this) return;
  m_nCreationPage = s.m_nCreationPage;
  m_nId = s.m_nId;
  m_nPieceLink = s.m_nPieceLink;
  m_nWordA = s.m_nWordA;
  m_nType = s.m_nType;
  m_nVertical = s.m_nVertical;
  m_nDirection2 = s.m_nDirection2;
  m_nHAnchor = s.m_nHAnchor;
  m_nVAnchor = s.m_nVAnchor;
  m_nFlags0 = s.m_nFlags0;
  // Bit 0x40 here and bit 0x80 of m_nFlags3 below do not pass to the copy: a source value of 0xC0
  // arrives as 0x80.
  m_nFlags1 = static_cast<uint8_t>(s.m_nFlags1 & ~0x40);
  m_nFlags2 = s.m_nFlags2;
  m_nFlags3 = static_cast<uint8_t>(s.m_nFlags3 & ~0x80);
  m_nFlags4 = s.m_nFlags4;
  m_nViewState = s.m_nViewState;
  m_nFlags5 = s.m_nFlags5;
  m_nFlags6 = s.m_nFlags6;
  // The ring links and the owner stay this frame's own: a copy that took the
  // source's neighbours would unlink the source (or corrupt its ring) the
  // first time it is unlinked or removed itself.
  // Content and shape format are shared, and only borrowed by the copy.
  if (m_pContent != s.m_pContent) {
    // m_nType already holds the source's type at this point, so the old content has to be deleted
    // by m_nContentType, which still describes it.
    if (!m_bContentBorrowed) deleteContent(m_nContentType, m_pContent);
    m_pContent = s.m_pContent;
    m_nContentType = s.m_nContentType;
  }
  // From here the copy must not outlive the source's content unless it is given its own, as
  // duplicate does for some types.
  m_bContentBorrowed = m_pContent != nullptr ? 1 : 0;
  if (m_pShapeFormat != s.m_pShapeFormat) {
    if (m_pShapeFormat != nullptr && !m_bFormatBorrowed) KwpLinkDeleteShapeFormat(m_pShapeFormat);
    m_pShapeFormat = s.m_pShapeFormat;
  }
  m_bFormatBorrowed = m_pShapeFormat != nullptr ? 1 : 0;
  m_pPage = s.m_pPage;
  m_nAnchorOffsetX = s.m_nAnchorOffsetX;
  m_nAnchorOffsetY = s.m_nAnchorOffsetY;
  m_nParagraphOffsetY = s.m_nParagraphOffsetY;
  m_bParagraphOffsetFromRect = s.m_bParagraphOffsetFromRect;
  m_nColumnAlign = s.m_nColumnAlign;
  m_nColumnOffsetX = s.m_nColumnOffsetX;
  m_rect = s.m_rect;
  std::memcpy(m_outerMargins, s.m_outerMargins, sizeof(m_outerMargins));
  m_wrapOutline = s.m_wrapOutline;
  std::memcpy(m_textInsets, s.m_textInsets, sizeof(m_textInsets));
  m_pCell = s.m_pCell;
  m_pAnchorLine = s.m_pAnchorLine;
  m_nAnchorIndex = s.m_nAnchorIndex;
  m_nOrderKey = s.m_nOrderKey;
  m_nWordB = s.m_nWordB;
  m_nRelHeight = s.m_nRelHeight;
  m_nPlaceholderKind = s.m_nPlaceholderKind;
  m_nVideoCover = s.m_nVideoCover;
  m_nAutoSize = s.m_nAutoSize;
  m_bClipsText = s.m_bClipsText;
  m_bWrapsFromFrameTop = s.m_bWrapsFromFrameTop;
  m_bGrown = s.m_bGrown;
  m_nPenFlags = s.m_nPenFlags;
  m_name = s.m_name;
  m_nWrapWord = s.m_nWrapWord;
  m_altText = s.m_altText;
  m_nStamp = s.m_nStamp;
  m_nAnchorLock = s.m_nAnchorLock;
  m_nGroupMarker = s.m_nGroupMarker;
}

// With a target, its fields are overwritten and it is returned; without one, a new frame is made
// that the caller owns. The stamp is cleared so that ensureStamp later draws a new one for the
// copy.
KwpFrame* KwpFrame::clone(KwpFrame* target) {
  KwpFrame* copy = target != nullptr ? target : new KwpFrame();
  copy->copyFrom(*this);
  copy->m_nStamp = 0;
  return copy;
}

// Drawing shapes, tables and equations get a content of their own. Other contents, such as linked
// text and group member lists, stay borrowed from this frame. The virtual clone is called with
// null so that a derived frame makes a copy of its own class.
KwpFrame* KwpFrame::duplicate() {
  KwpFrame* copy = clone(nullptr);
  if ((isShapeType(m_nType) || m_nType == kKwpFrameTable || m_nType == kKwpFrameEquation) &&
      m_pContent != nullptr) {
    void* own = KwpLinkCloneContent(m_nType, m_pContent);
    copy->m_pContent = nullptr;  // borrowed: dropped, not deleted
    copy->m_bContentBorrowed = 0;
    copy->m_nContentType = m_nType;
    copy->m_pContent = own;
    // The table points back to its frame, so a cloned table must be turned to the copy.
    if (m_nType == kKwpFrameTable && copy->table() != nullptr) copy->table()->m_pFrame = copy;
  }
  if (m_pShapeFormat != nullptr) {
    // The pointer replaced here was only borrowed by the copy, so it is overwritten without being
    // deleted. Clearing the flag then makes the copy delete its own format.
    copy->m_pShapeFormat = KwpLinkCopyShapeFormat(m_pShapeFormat, &m_rect);
    copy->m_bFormatBorrowed = 0;
  }
  copy->ensureStamp();
  return copy;
}

// Only makes the content; it does not store it. The caller passes the result to setContent or has
// to delete it. Null means that the type has no content made here.
void* KwpFrame::createContent(uint8_t type) {
  if (isGroupType(type)) return new KwpFrameList();
  if (isLinkedTextType(type)) {
    KwpLinkedText* text = new KwpLinkedText();
    text->setOwnerFrame(this);
    return text;
  }
  if (isShapeType(type) || type == kKwpFrameTable || type == kKwpFrameInk ||
      type == kKwpFrameEquation) {
    return KwpLinkCreateContent(this, type);
  }
  return nullptr;
}

// Takes ownership of the content and deletes the old one if it was owned. The content type is
// taken from m_nType, so the frame's type must be set before this call.
void KwpFrame::setContent(void* content) {
  // Setting the pointer already held deletes nothing, but turns a borrowed content into an owned
  // one.
  if (content == m_pContent) {
    m_bContentBorrowed = 0;
    m_nContentType = m_nType;
    return;
  }
  if (!m_bContentBorrowed) deleteContent(m_nContentType, m_pContent);
  m_pContent = content;
  m_bContentBorrowed = 0;
  m_nContentType = m_nType;
}

// Hands the content to the caller, and this frame will no longer delete it. The borrowed flag is
// cleared as well, so a caller who needs to know whether it was owned must read it first. The
// content type stays behind; the accessors test the pointer before they look at it.
void* KwpFrame::releaseContent() {
  void* c = m_pContent;
  m_pContent = nullptr;
  m_bContentBorrowed = 0;
  return c;
}

// Takes ownership, as setContent does: the old format is deleted only if it was owned and differs
// from the new one.
void KwpFrame::setShapeFormat(KrShapeFormat* format) {
  if (format != m_pShapeFormat && m_pShapeFormat != nullptr && !m_bFormatBorrowed) {
    KwpLinkDeleteShapeFormat(m_pShapeFormat);
  }
  m_pShapeFormat = format;
  m_bFormatBorrowed = 0;
}

void KwpFrame::takeContent(KwpFrame* other) {
  if (other == nullptr || other == this || other->m_pContent == nullptr) return;
  if (m_pContent == nullptr) {
    // The borrowed flag moves along with the pointer, so the duty to delete passes over unchanged
    // and the other frame is left empty.
    m_pContent = other->m_pContent;
    m_bContentBorrowed = other->m_bContentBorrowed;
    m_nContentType = other->m_nContentType;
    other->m_pContent = nullptr;
    other->m_bContentBorrowed = 0;
    if (isLinkedTextType(m_nContentType))
      static_cast<KwpLinkedText*>(m_pContent)->setOwnerFrame(this);
    return;
  }
  KwpLinkedText* mine = linkedText();
  KwpLinkedText* theirs = other->linkedText();
  // Both frames keep their text objects; only the lines move, to the end of this one. Frames may
  // share one borrowed text, and a list must not be moved into itself. If either content is not
  // linked text, nothing happens.
  if (mine != nullptr && theirs != nullptr && mine != theirs) mine->moveAllToEnd(theirs);
}

// This and the two accessors below test m_nContentType, not m_nType, because the frame's type can
// be changed while the old content is still held.
KwpLinkedText* KwpFrame::linkedText() const {
  return m_pContent != nullptr && isLinkedTextType(m_nContentType)
             ? static_cast<KwpLinkedText*>(m_pContent)
             : nullptr;
}

KwpFrameList* KwpFrame::memberList() const {
  return m_pContent != nullptr && isGroupType(m_nContentType)
             ? static_cast<KwpFrameList*>(m_pContent)
             : nullptr;
}

KwpTable* KwpFrame::table() const {
  return m_pContent != nullptr && m_nContentType == kKwpFrameTable
             ? static_cast<KwpTable*>(m_pContent)
             : nullptr;
}

bool KwpFrame::isTextBearing() const {
  uint8_t t = m_nType;
  return t == 2 || t == 3 || t == 16 || t == 18 || t == 19 || t == 20;
}

// Mode bit 4 gives the members of a group new ids from the current document. The bit is passed on,
// so nested groups are renumbered too; without it only this frame's id changes.
void KwpFrame::setId(int32_t id, int32_t mode) {
  m_nId = id;
  if (!isGroup() || (mode & 4) == 0) return;
  KwpDoc* doc = KwpLinkCurrentDoc();
  KwpFrameList* members = memberList();
  if (doc == nullptr || members == nullptr) return;
  for (KwpFrame* f = members->first(); f != nullptr; f = members->next(f)) {
    f->setId(KwpLinkIssueFrameId(doc), 4);
  }
}

namespace {

// Every frame named by an object cell of the text, found in the document's
// floating and extra frame lists.
template <typename Fn>
void forEachAnchoredFrame(const KwpFrame* frame, KwpDoc* doc, Fn fn) {
  // The callback runs once for each object cell, so a frame named by two cells is visited twice.
  // The frame itself is skipped, so that a text naming its own frame does not lead back to it.
  KwpLinkedText* text = frame->linkedText();
  if (text == nullptr || doc == nullptr) return;
  KwpCharPropsPool* pool = KwpLinkCharPool(doc);
  for (KwpLine* line = text->first(); line != nullptr; line = text->nextInList(line)) {
    KwpItemList* cells = line->cells();
    if (cells == nullptr) continue;
    for (uint32_t i = 0; i < cells->count(); ++i) {
      const KwpChar* c = cells->elementAt(i);
      if (KwpChar::recordIn(pool, c->propIndex).kind != kKwpCharObject) continue;
      if (KwpFrame* anchored = KwpFindFrameById(c, doc)) {
        if (anchored != frame) fn(anchored);
      }
    }
  }
}

}  // namespace

// The mode bits choose which contents follow to the new page: 1 for a table, 2 for frames anchored
// in the text, 4 for group members.
void KwpFrame::setPage(KwpPage* page, int32_t mode) {
  if (page == m_pPage) return;
  // The page is stored before going deeper. A frame reached again through its anchors then returns
  // at the first test, which ends the recursion. It also means that contents are not visited when
  // the page is already the same.
  m_pPage = page;
  if (mode == 0 || m_pContent == nullptr) return;
  if (m_nType == kKwpFrameTable) {
    if ((mode & 1) && table() != nullptr) KwpLinkTableSetPage(table(), page, mode);
  } else if (isGroup()) {
    if ((mode & 4) && memberList() != nullptr) memberList()->setPage(page, this, mode);
  } else if (isTextBearing()) {
    // The document is looked up through the page, so a null page cannot reach the anchored frames
    // and only this frame is detached.
    if ((mode & 2) == 0 || page == nullptr) return;
    KwpDoc* doc = KwpLinkPageDoc(page);
    forEachAnchoredFrame(this, doc, [page, mode](KwpFrame* f) { f->setPage(page, mode); });
  }
}

KwpPage* KwpFrame::getPage() {
  KwpDoc* doc = KwpLinkCurrentDoc();
  if (doc == nullptr) return nullptr;
  // A header or footer can serve several pages, so outside view kind 3 its stored page follows the
  // page being viewed. It moves only if it has no page yet or the viewed page names this very
  // frame as its header or footer.
  if (KwpLinkViewKind(doc) != 3 && (m_nType == kKwpFrameHeader || m_nType == kKwpFrameFooter)) {
    KwpPage* candidate = KwpLinkViewPage(doc);
    if (candidate == nullptr || candidate == m_pPage) return m_pPage;
    if (m_pPage == nullptr) {
      m_pPage = candidate;
    } else if (m_nType == kKwpFrameHeader ? KwpLinkPageHeader(candidate) == this
                                          : KwpLinkPageFooter(candidate) == this) {
      m_pPage = candidate;
    }
  }
  return m_pPage;
}

// The stamp is drawn from the page on first use and then kept; 0 stands for none yet. A frame
// without a page gets 0 and can be asked again later.
int32_t KwpFrame::ensureStamp() {
  if (m_pPage == nullptr) return 0;
  if (m_nStamp == 0) m_nStamp = KwpLinkPageNextOrderKey(m_pPage);
  return m_nStamp;
}

KwpDoc* KwpFrame::getDoc() const { return m_pPage != nullptr ? KwpLinkPageDoc(m_pPage) : nullptr; }

KwpPage* KwpFrame::attachAnchoredFrames(KwpPage* page) {
  KwpPage* lastPage = nullptr;
  // Mode 7 is 1 + 2 + 4, so tables, text anchors and groups inside the anchored frames all follow.
  forEachAnchoredFrame(this, KwpLinkCurrentDoc(), [&lastPage, page](KwpFrame* f) {
    // The old page has to be read before setPage overwrites it. The result is the old page of the
    // last anchored frame that had one, or null.
    if (f->storedPage() != nullptr) lastPage = f->storedPage();
    f->setPage(page, 7);
  });
  return lastPage;
}

// The type decides where the format is kept: a field of the frame for groups and text frames, the
// content itself for drawing shapes. Other types answer null, and the field may also still be
// null.
KrShapeFormat* KwpFrame::getShapeFormat() {
  switch (m_nType) {
    case 1:
    case 25:
      if (m_pShapeFormat == nullptr) {
        // The first request makes the format and still answers null.
        m_pShapeFormat = KwpLinkCreateShapeFormat(&m_rect);
        m_bFormatBorrowed = 0;
        return nullptr;
      }
      return m_pShapeFormat;
    case 2:
    case 3:
    case 15:
    case 16:
    case 18:
    case 19:
    case 20:
    case 26:
    case 28:
      return m_pShapeFormat;
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
      // The content of a drawing frame is itself the shape.
      return static_cast<KrShapeFormat*>(m_pContent);
    default:
      return nullptr;
  }
}

// No content counts as blank, and type 6 is blank even with content. Text frames are blank when
// all their lines are; any other frame with content is not.
bool KwpFrame::isBlank() const {
  if (m_pContent == nullptr) return true;
  if (m_nType > 20) return false;
  if (m_nType == 6) return true;
  if (m_nType == 2 || m_nType == 16 || m_nType == 18 || m_nType == 19 || m_nType == 20) {
    KwpLinkedText* text = linkedText();
    if (text == nullptr) return true;
    for (KwpLine* l = firstLine(this); l != nullptr; l = l->nextInFlow()) {
      if (!l->isBlank()) return false;
    }
    // A flow whose first frame is empty continues in the next frames.
    if (text->first() == nullptr && isFlowType(m_nType)) {
      for (KwpFrame* f = nextInFlow(this); f != nullptr; f = nextInFlow(f)) {
        if (KwpLine* l = firstLine(f)) {
          for (; l != nullptr; l = l->nextInFlow()) {
            if (!l->isBlank()) return false;
          }
          // Only the first following frame that has lines is used as a starting point, since
          // nextInFlow on the lines carries the walk on from there.
          break;
        }
      }
    }
    return true;
  }
  return false;
}

// An unlocked frame can move unless it is a table; a locked one only with wrap word 3.
// Placeholders and inline frames stay put in either case.
bool KwpFrame::isMovable() const {
  bool movable = m_nAnchorLock == 0 ? m_nType != kKwpFrameTable : m_nWrapWord == 3;
  if (m_nPlaceholderKind != 0 || isInline()) return false;
  return movable;
}

bool KwpFrame::isRotatable() const {
  uint8_t t = m_nType;
  if (t == 2 || t == 15 || t == 16 || t == 24) return false;
  // Text effects (presets 136 to 175) stand upright.
  KwpNeighbours& nb = KwpNeighbours::current();
  if (nb.hasShapeFormat(this)) {
    const int32_t preset = nb.shapePresetKind(this);
    if (preset >= 136 && preset <= 175) return false;
  }
  if (t == 27 || (t >= 18 && t <= 20) || m_nAnchorLock != 0 || m_nWrapWord == 3) return false;
  if (t == 25) return false;
  // Nothing turns while the view shows the slide show.
  KwpDoc* doc = KwpLinkCurrentDoc();
  if (doc != nullptr && nb.viewStateByte(&doc->m_view) != 0) return false;
  // A group turns only if every member does, nested groups included: one chart (type 24) inside is
  // enough to refuse. A group without members can turn.
  if (t == 1) {
    KwpFrameList* members = memberList();
    if (members != nullptr) {
      for (KwpFrame* f = members->first(); f != nullptr; f = members->next(f)) {
        if (!f->isRotatable()) return false;
      }
    }
  }
  return true;
}

bool KwpFrame::acceptsPicture() const {
  // Bit 0x80 is enough without any placeholder. Otherwise the placeholder kind must be 6 or 14 and
  // bit 0x08 of m_nFlags5 must be set. An anchor lock refuses in both cases.
  if (m_nFlags1 & 0x80) return m_nAnchorLock == 0;
  return (m_nPlaceholderKind == 6 || m_nPlaceholderKind == 14) && (m_nFlags5 & 0x08) != 0 &&
         m_nAnchorLock == 0;
}

int32_t KwpFrame::getTableId() const {
  if (m_nType != kKwpFrameTable || table() == nullptr) return -1;
  return KwpLinkTableId(table());
}

// The flag bit is tested first, so the document is searched only for frames marked as having a
// link; 0 means none.
int32_t KwpFrame::getHyperlink() const {
  if ((m_nFlags3 & 0x01) == 0) return 0;
  return KwpLinkHyperlinkOf(getDoc(), m_nId);
}

// Frames behind the text count down from -1, starting at the end of the list; the others count up
// from 0, starting at its beginning. With A and B behind and C and D in front, in list order, A is
// -2, B is -1, C is 0 and D is 1.
int32_t KwpFrame::getZIndex() const {
  if (m_pOwner == nullptr) return 0;
  bool behind = (m_nFlags0 & 0x02) != 0;
  int32_t index = behind ? -1 : 0;
  for (KwpFrame* f = behind ? m_pOwner->last() : m_pOwner->first(); f != nullptr;
       f = behind ? m_pOwner->prev(f) : m_pOwner->next(f)) {
    if (((f->m_nFlags0 & 0x02) != 0) != behind) continue;
    if (f == this) return index;
    index += behind ? -1 : 1;
  }
  return 0;
}

namespace {

// One step outward from an inline frame: the frame that holds its anchor
// line, or, for a cell frame, its table's frame. Null when a link is missing.
const KwpFrame* anchorOwner(const KwpFrame* f) {
  if (f->m_pAnchorLine == nullptr || !f->isInline()) return nullptr;
  return f->m_pAnchorLine->ownerFrame();
}

}  // namespace

bool KwpFrame::isInlineInMainText() const {
  const KwpFrame* cur = this;
  for (int depth = 0; depth < kMaxAnchorDepth; ++depth) {
    const KwpFrame* owner = anchorOwner(cur);
    if (owner == nullptr) return false;
    if (isMainTextType(owner->m_nType)) return true;
    // A cell frame is exchanged for its table's frame, because the next step needs an anchor line
    // and it is the table that is anchored in the outer text.
    if (owner->m_nType == kKwpFrameCell) {
      owner = KwpLinkCellTableFrame(const_cast<KwpFrame*>(owner));
      if (owner == nullptr) return false;
    }
    cur = owner;
  }
  return false;
}

// Climbs as isInlineInMainText does, but looks for one given frame. Both the cell and its table's
// frame are compared, so either counts as a container at any nesting depth up to the limit.
bool KwpFrame::isInlineWithin(const KwpFrame* frame) const {
  const KwpFrame* cur = this;
  for (int depth = 0; depth < kMaxAnchorDepth; ++depth) {
    const KwpFrame* owner = anchorOwner(cur);
    if (owner == nullptr) return false;
    if (owner == frame) return true;
    if (owner->m_nType == kKwpFrameCell) {
      owner = KwpLinkCellTableFrame(const_cast<KwpFrame*>(owner));
      if (owner == nullptr) return false;
      if (owner == frame) return true;
    }
    cur = owner;
  }
  return false;
}

bool KwpFrame::isCellOfInlineTable() const {
  if (m_nType != kKwpFrameCell) return false;
  const KwpFrame* tableFrame = KwpLinkCellTableFrame(const_cast<KwpFrame*>(this));
  if (tableFrame == nullptr) return false;
  const KwpFrame* owner = anchorOwner(tableFrame);
  // Only one step outward is taken, so a table anchored in some other inline frame does not count,
  // even if that frame stands in the main text.
  return owner != nullptr && isMainTextType(owner->m_nType);
}

// The no-wrap bit alone does not stop wrapping: it takes effect only if the shape is fitted to its
// text or bit 0x80 of m_nFlags5 is set.
bool KwpFrame::wrapsText() const {
  if (!hasNoWrapBit()) return true;
  if (m_nFlags1 & kFitsShapeToText) return false;
  return (m_nFlags5 & 0x80) == 0;
}

void KwpFrame::renumberCellMarks(KwpDoc* doc, int32_t kind, int32_t* counter) {
  // A split table is renumbered once, from its first part.
  if (m_nType != kKwpFrameTable || table() == nullptr || table()->firstPart() != table()) return;
  KwpLinkTableRenumberMarks(table(), doc, kind, counter);
}

KwpLine* KwpFrame::firstLine(const KwpFrame* frame) {
  if (frame == nullptr || !frame->isTextBearing()) return nullptr;
  KwpLinkedText* text = frame->linkedText();
  return text != nullptr ? text->first() : nullptr;
}

KwpLine* KwpFrame::lastLine(const KwpFrame* frame) {
  if (frame == nullptr || !frame->isTextBearing()) return nullptr;
  KwpLinkedText* text = frame->linkedText();
  return text != nullptr ? text->last() : nullptr;
}

// A later frame of the same type in the same list comes first: after a frame of type 2, a type 4
// is skipped and the next type 2 is returned. Only when the list has none is the page asked for
// the frame that follows on another page.
KwpFrame* KwpFrame::nextInFlow(const KwpFrame* frame) {
  if (frame == nullptr || !isFlowType(frame->m_nType)) return nullptr;
  if (KwpFrameList* list = frame->m_pOwner) {
    for (KwpFrame* f = list->next(frame); f != nullptr; f = list->next(f)) {
      if (f->m_nType == frame->m_nType) return f;
    }
  }
  return frame->m_pPage != nullptr && frame->m_pCell == nullptr
             ? KwpLinkNextPageFlowFrame(frame->m_pPage, frame->m_nType)
             : nullptr;
}

KwpFrame* KwpFrame::prevInFlow(const KwpFrame* frame) {
  if (frame == nullptr || !isFlowType(frame->m_nType)) return nullptr;
  if (KwpFrameList* list = frame->m_pOwner) {
    for (KwpFrame* f = list->prev(frame); f != nullptr; f = list->prev(f)) {
      if (f->m_nType == frame->m_nType) return f;
    }
  }
  // A table cell's frame lives in its cell, never in a page's rings: no
  // page holds a frame it flows from.
  return frame->m_pPage != nullptr && frame->m_pCell == nullptr
             ? KwpLinkPrevPageFlowFrame(frame->m_pPage, frame->m_nType)
             : nullptr;
}
