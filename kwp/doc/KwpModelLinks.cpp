// The document, page and layout calls of the cells, pools, frames, rings and
// lines, answered by the document, its pages, layout and the frame contents
// (shapes, tables, ink, equations, cached renderings).
#include <new>

#include "graphics/shape/KrShape.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/frame/KwpArcShape.h"
#include "kwp/frame/KwpEllipseShape.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/frames/EquationFrameContent.h"
#include "kwp/model/frames/KrDrawShape.h"
#include "kwp/model/frames/KwpAngleArcShape.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpLineShape.h"
#include "kwp/model/frames/KwpPolyShape.h"
#include "kwp/model/frames/KwpRectShape.h"
#include "kwp/model/tables/KwpTable.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/view/KwpInkContent.h"

// The calls below with a null document fall into two groups: the getters of pools, lists and flags
// answer null or 0, while some others, such as KwpLinkViewPage and KwpLinkHyperlinkOf, turn to
// this current document instead.
KwpDoc* KwpLinkCurrentDoc() { return KwpDoc::current(); }

KwpCharPropsPool* KwpLinkCharPool(KwpDoc* doc) {
  return doc != nullptr ? &doc->m_charProps : nullptr;
}

KwpParaPropsPool* KwpLinkParaPool(KwpDoc* doc) {
  return doc != nullptr ? &doc->m_paraProps : nullptr;
}

int32_t KwpLinkLastFrameId(KwpDoc* doc) { return doc != nullptr ? doc->lastFrameId() : 0; }

int32_t KwpLinkIssueFrameId(KwpDoc* doc) { return doc != nullptr ? doc->issueFrameId() : 0; }

KwpFrameList* KwpLinkFloatFrames(KwpDoc* doc) {
  return doc != nullptr ? &doc->m_floatFrames : nullptr;
}

KwpFrameList* KwpLinkExtraFrames(KwpDoc* doc) {
  return doc != nullptr ? &doc->m_extraFrames : nullptr;
}

uint8_t KwpLinkDocFlag(KwpDoc* doc, int n) {
  // An index outside 0 to 3 reads as a flag that is not set, so the array is not read past its
  // ends.
  return doc != nullptr && n >= 0 && n < 4 ? doc->m_flags[n] : 0;
}

uint8_t KwpLinkViewKind(KwpDoc* doc) { return doc != nullptr ? doc->m_nViewKind : 0; }

int32_t KwpLinkCompatLevel(KwpDoc* doc) { return doc != nullptr ? doc->m_nCompatLevel : 0; }

int32_t KwpLinkDocType(KwpDoc* doc) { return doc != nullptr ? doc->m_nDocType : 0; }

void KwpLinkForgetFrame(KwpDoc* doc, KwpFrame* frame) {
  // Null stands for the current document; when there is none either, nothing is done.
  if (doc == nullptr) doc = KwpLinkCurrentDoc();
  if (doc != nullptr) doc->m_caret.forgetFrame(frame);
}

KwpPage* KwpLinkViewPage(KwpDoc* doc) {
  if (doc == nullptr) doc = KwpLinkCurrentDoc();
  return doc != nullptr ? doc->getPageAt(doc->m_view.currentPage) : nullptr;
}

int32_t KwpLinkHyperlinkOf(KwpDoc* doc, int32_t frameId) {
  if (doc == nullptr) doc = KwpLinkCurrentDoc();
  if (doc == nullptr) return 0;
  const KwpFieldList& fields = doc->m_fields;
  for (uint32_t i = 0; i < fields.size(); ++i) {
    KwpFieldBase* base = fields.getAt(i);
    // The kind is tested before the cast, because linkWord is read through KwpField and other
    // kinds of field need not be of that class.
    if (base == nullptr || base->fieldKind != 43) continue;
    // The first matching field in list order wins; 0 below means that no field links to the frame.
    if (static_cast<KwpField*>(base)->linkWord == frameId) return base->fieldId;
  }
  return 0;
}

KwpDoc* KwpLinkPageDoc(KwpPage* page) { return page != nullptr ? page->getDoc() : nullptr; }

int32_t KwpLinkPageNumber(KwpPage* page) { return page != nullptr ? page->m_nPageNumber : 0; }

int32_t KwpLinkPageNextOrderKey(KwpPage* page) {
  return page != nullptr ? page->nextOrderKey() : 0;
}

KwpFrame* KwpLinkPageHeader(KwpPage* page) {
  return page != nullptr ? page->getHeaderFrame() : nullptr;
}

KwpFrame* KwpLinkPageFooter(KwpPage* page) {
  return page != nullptr ? page->getFooterFrame() : nullptr;
}

namespace {

// Walks the list forwards from its first frame or backwards from its last, so the result is the
// match nearest to the end the walk starts from. A null list gives null.
KwpFrame* firstOfType(const KwpFrameList* list, uint8_t type, bool fromEnd) {
  if (list == nullptr) return nullptr;
  for (KwpFrame* f = fromEnd ? list->last() : list->first(); f != nullptr;
       f = fromEnd ? list->prev(f) : list->next(f)) {
    if (f->m_nType == type) return f;
  }
  return nullptr;
}

// The page must not be null; both callers test it. The step is 1 or -1 and also sets the direction
// within each page, so going back finds the last matching frame of an earlier page.
KwpFrame* flowFrameOnPages(KwpPage* page, uint8_t type, int32_t step) {
  KwpPageArray* pages = page->getOwner();
  if (pages == nullptr) return nullptr;
  bool fromEnd = step < 0;
  // Page numbers count from 1, and the search starts beside the given page, not on it. From page 3
  // of 5, a step of -1 looks at pages 2 and 1, a step of 1 at pages 4 and 5. An empty page slot is
  // passed over and does not end the search.
  for (int32_t n = page->m_nPageNumber + step; n >= 1 && n <= pages->getCount(); n += step) {
    KwpPage* p = pages->getAt(n);
    if (p == nullptr) continue;
    KwpFrame* f = firstOfType(p->bodyRing(), type, fromEnd);
    // The second ring is asked only when the body ring has no match, so a body frame goes first in
    // both directions, wherever the two stand on the page.
    if (f == nullptr) f = firstOfType(p->secondRing(), type, fromEnd);
    if (f != nullptr) return f;
  }
  return nullptr;
}

}  // namespace

KwpFrame* KwpLinkNextPageFlowFrame(KwpPage* page, uint8_t type) {
  return page != nullptr ? flowFrameOnPages(page, type, 1) : nullptr;
}

KwpFrame* KwpLinkPrevPageFlowFrame(KwpPage* page, uint8_t type) {
  return page != nullptr ? flowFrameOnPages(page, type, -1) : nullptr;
}

void KwpLinkRelayoutLine(KwpDoc* doc, KwpLine* line, int a, int b, int c) {
  if (doc == nullptr) doc = KwpLinkCurrentDoc();
  if (doc != nullptr && line != nullptr) KwpLayout::formatLine(doc, line, a != 0, b != 0, c != 0);
}

void KwpLinkRemoveSectionLine(KwpDoc* doc, KwpLine* line) {
  if (doc != nullptr) doc->removeSectionLine(line);
}

// Hands the section record of one line over to another. The record has one owner at a time: it is
// taken off the first line, then either given to the second or deleted here, so it is neither
// leaked nor held twice.
void KwpLinkMoveSection(KwpDoc* doc, KwpLine* from, KwpLine* to) {
  if (from == nullptr) return;
  KwpSection* section = from->takeSectionRecord();
  // A line without a section changes nothing, and the target keeps what it has.
  if (section == nullptr) return;
  // The old line leaves the document's section lines even when the target turns out unable to take
  // the record, because it has lost its section by now.
  if (doc != nullptr) doc->removeSectionLine(from);
  // A target with a section of its own keeps it, and the record being moved is deleted.
  if (to == nullptr || to->getSection() != nullptr) {
    KwpLinkDeleteSection(section);
    return;
  }
  to->setSectionRecord(section);
  // Entered after the record is set, so the line already has its section when the document takes
  // it up.
  if (doc != nullptr) doc->addSectionLine(to);
}

void KwpLinkDeleteSection(KwpSection* section) { delete section; }

KwpFrame* KwpLinkCopyFrame(KwpDoc* doc, KwpFrame* frame, int32_t /*context*/) {
  if (frame == nullptr) return nullptr;
  KwpFrame* copy = frame->clone(nullptr);
  // The copy needs an id of its own, since frames are looked up by id; without a document no new
  // one is issued.
  if (doc != nullptr) copy->setId(doc->issueFrameId(), 0);
  copy->ensureStamp();
  return copy;
}

bool KwpLinkLineHasInlineTable(KwpLine* line) { return line != nullptr && line->hasInlineTable(); }
bool KwpLinkLineHasSingleInlineObject(KwpLine* line) {
  // The call wants a place for the object's index, which is not used here.
  int32_t index = -1;
  return line != nullptr && line->findSingleInlineObject(&index, 0);
}
void KwpLinkReleaseAnchor(KwpFrame* frame) {
  if (frame != nullptr) frame->releaseAnchor();
}

// Tables, ink strokes and drawing shapes are made here.
// An equation frame's content holds the equation object its reader gives
// it (none at first); a deep copy of the frame gets a copy of it.
// A drawing frame's content is its shape, stored as its format pointer.
void* KwpLinkCreateContent(KwpFrame* frame, uint8_t type) {
  KrDrawShape* shape = nullptr;
  switch (type) {
    case kKwpFrameTable: {
      KwpTable* table = new KwpTable();
      // The table points back to the frame it was made for.
      table->m_pFrame = frame;
      return table;
    }
    case kKwpFrameInk:
      return new KwpInkContent();
    case kKwpFrameEquation:
      return new EquationFrameContent();
    case 4:
      shape = new KwpLineShape();
      break;
    case 6:
      shape = new KwpRectShape();
      break;
    case 7:
      shape = new KwpEllipseShape();
      break;
    case 8:
      shape = new KwpPolyShape();
      break;
    case 9:
      shape = new KwpArcShape();
      break;
    case 10:
      shape = new KwpAngleArcShape();
      break;
    default:
      return nullptr;
  }
  // The cast comes before the pointer loses its type. A base class pointer may differ from the
  // object's own address, so code that reads the content as a KrShapeFormat needs exactly this
  // pointer.
  return static_cast<KrShapeFormat*>(shape);
}

// Deleting through a void pointer would run no destructor, so the content is cast back to its
// class first. The type must be the one the content was created with. A shape is deleted only when
// fromContent finds one.
void KwpLinkDeleteContent(uint8_t type, void* content) {
  if (type == kKwpFrameEquation) {
    delete static_cast<EquationFrameContent*>(content);
  } else if (type == kKwpFrameTable) {
    delete static_cast<KwpTable*>(content);
  } else if (type == kKwpFrameInk) {
    delete static_cast<KwpInkContent*>(content);
  } else if (KrDrawShape* shape = KrDrawShape::fromContent(type, content)) {
    delete shape;
  }
}

void* KwpLinkCloneContent(uint8_t type, void* content) {
  if (content == nullptr) return nullptr;
  // The call has no document parameter, so the table is cloned for the current document.
  if (type == kKwpFrameTable) return static_cast<KwpTable*>(content)->clone(KwpLinkCurrentDoc());
  if (type == kKwpFrameEquation) return static_cast<const EquationFrameContent*>(content)->clone();
  if (type == kKwpFrameInk) return static_cast<const KwpInkContent*>(content)->clone();
  KrDrawShape* shape = KrDrawShape::fromContent(type, content);
  if (shape == nullptr) return nullptr;
  KrShape* copy = shape->clone();
  // Returned as a format pointer, the same form KwpLinkCreateContent stores.
  return copy != nullptr ? static_cast<KrShapeFormat*>(copy) : nullptr;
}
void KwpLinkDeleteShapeFormat(KrShapeFormat* format) { delete format; }

// A frame's drawing format is a rectangle shape; null when the heap refuses.
KrShapeFormat* KwpLinkCreateShapeFormat(const void* rect) {
  return KwpLinkCreateShapeFormatOfKind(rect, 1);
}

KrShapeFormat* KwpLinkCreateShapeFormatOfKind(const void* rect, int32_t preset) {
  // The untyped pointer must point to a KrRect; null gives a default rectangle.
  KrRect box = rect != nullptr ? *static_cast<const KrRect*>(rect) : KrRect();
  return KrShape::create(preset, box);
}

KrShapeFormat* KwpLinkCopyShapeFormat(KrShapeFormat* format, const void* /*rect*/) {
  if (format == nullptr) return nullptr;
  // A full shape clones itself, so that its own part is kept; assigning it to a plain format would
  // copy the format part at most. The plain path below is for formats that are not shapes.
  if (auto* shape = dynamic_cast<KrShape*>(format)) return shape->clone();
  KrShapeFormat* copy = new (std::nothrow) KrShapeFormat();
  if (copy == nullptr) return nullptr;
  try {
    copy->assign(*format);
  } catch (const std::bad_alloc&) {
    // The copy is not yet anyone else's when assign runs out of memory, so it is deleted here and
    // the caller gets null, as when the first allocation fails.
    delete copy;
    return nullptr;
  }
  return copy;
}
// No table gives -1, not the 0 that the frame id calls above use.
int32_t KwpLinkTableId(KwpTable* table) { return table != nullptr ? table->m_nTableId : -1; }
// The cell frames follow their table frame to its page.
void KwpLinkTableSetPage(KwpTable* table, KwpPage* page, int32_t mode) {
  if (table == nullptr) return;
  const bool anchors = table->cellsAnchorObjects();
  for (KwpRow* r = table->m_pFirstRow; r != nullptr; r = r->m_pNext) {
    for (KwpCell* c = r->m_pFirstCell; c != nullptr; c = c->m_pNext) {
      KwpFrame* f = c->m_pFrame;
      if (f == nullptr) continue;
      // Has to be read before setPage, which may replace the stored page; compared afterwards, a
      // move could look like no change.
      const bool changes = f->storedPage() != page;
      f->setPage(page, mode);
      // What the cell's text anchors (a nested table among it) follows.
      if (anchors && changes && page != nullptr) KwpTable::moveAnchoredObjects(f, page, 0, 0);
    }
  }
}
void KwpLinkTableRenumberMarks(KwpTable* table, KwpDoc* doc, int32_t kind, int32_t* counter) {
  if (table != nullptr) table->renumberMarks(doc, kind, counter);
}
// Leads from a frame inside a table to the frame of the table itself; a frame that belongs to no
// cell gives null.
KwpFrame* KwpLinkCellTableFrame(KwpFrame* cellFrame) {
  return cellFrame != nullptr && cellFrame->m_pCell != nullptr ? cellFrame->m_pCell->getTableFrame()
                                                               : nullptr;
}
