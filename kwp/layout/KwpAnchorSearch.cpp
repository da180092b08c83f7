/*
 * Walks the tree of frames to answer where a frame is anchored, which frame has an id or lies
 * under a point, and where a link's two marks stand. The walk follows object characters: a text's
 * lines name frames by id, and those frames may be groups, tables or texts that are entered in
 * turn. Small search structs carry the document, the id and the output through this recursion, and
 * the public functions choose the page arrays and their order. Anchors that are found can be
 * stored in the frame, and the upward walks from a nested frame to its page or body text reuse
 * them.
 */
#include "kwp/layout/KwpAnchorSearch.h"

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/base/KwpTextPos.h"
#include "kwp/layout/KwpFrameRings_p.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpTableCode.h"

namespace KwpLayout {

namespace {

using KwpFrameRings::kMaxNesting;

// Applied outwards on each of the four edges, so a point slightly beside a thin frame still hits
// it.
constexpr int32_t kPointTolerance = 60;

// A character holds only an index; its kind stands in the document's property records, so the same
// code means a frame or a link depending on this lookup.
uint8_t kindOf(KwpDoc* doc, const KwpChar* c) {
  return KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind;
}

uint8_t flagsOf(KwpDoc* doc, const KwpChar* c) {
  return KwpChar::recordIn(&doc->m_charProps, c->propIndex).kindFlags;
}

// View kind 3 makes the page searches include floating objects, lets the id search load pages and
// switches the point search off.
bool isSlideDoc(const KwpDoc* doc) { return doc->m_nViewKind == 3; }

bool isTextFrame(const KwpFrame* f) { return f->isTextBearing(); }

// ---- anchor search ----

// Results: 0 not found, 1 found with the position written, 2 the frame with
// the id itself was met (scope 0x1) and the caller writes its anchor.
struct AnchorSearch {
  KwpDoc* doc;
  int32_t id;
  int32_t scope;
  // Must not be null: the entry functions pass a scratch position when their caller wants none.
  KwpTextPos* out;

  // Reads one text cell by cell. The depth limit ends the recursion even if frames anchor each
  // other in a circle, because each step into a frame passes a larger depth.
  int32_t inText(KwpFrame* frame, int32_t depth) {
    KwpLinkedText* list = frame->linkedText();
    if (list == nullptr || depth > kMaxNesting) return 0;
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      // The anchor flag spares reading lines without objects, but a pending line is read whatever
      // its flag says.
      if (!KwpLineState::holdsAnchor(l) && !KwpLineState::pending(l)) continue;
      int32_t n = l->getCount();
      for (int32_t i = 0; i < n; ++i) {
        const KwpChar* c = l->getAt(i);
        if (kindOf(doc, c) != kKwpCharObject) continue;
        KwpFrame* f = doc->findFrameById(c->code);
        // An anchor whose id leads to no frame is passed over, even when it is the id searched
        // for.
        if (f == nullptr) continue;
        if (c->code == id) {
          out->set(l, i);
          return 1;
        }
        // A frame whose own text names it would be entered again at each level until the depth
        // limit.
        if (f == frame) continue;
        // Another frame's anchor, so look inside that frame. A result of 2 means that a group
        // member has the id; members have no anchor character of their own, so the group's
        // character at this line and index becomes the answer. With a plain 1 the deeper position
        // already in out is kept.
        int32_t r = inFrame(f, depth + 1);
        if (r == 0) continue;
        // A hit inside a group answers with the group's own anchor when asked.
        if (r == 2 || ((scope & kScopeGroupAnchor) != 0 && f->isGroup())) out->set(l, i);
        return 1;
      }
    }
    return 0;
  }

  int32_t inList(KwpFrameList* list, int32_t depth) {
    if (list == nullptr || depth > kMaxNesting) return 0;
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      // A member can match by itself only in this scope. For a list that is a page ring there is
      // no anchor character above it to write, so onPage, which tests for 1, takes the 2 as not
      // found.
      if ((scope & kScopeGroupAnchor) != 0 && f->m_nId == id) return 2;
      if (int32_t r = inFrame(f, depth + 1)) return r;
    }
    return 0;
  }

  // Depth counts calls, not visible nesting: a body frame from a page ring is entered at 1, a
  // table anchored in it at 2, the text of its cell at 3 and a text box in that cell at 4.
  int32_t inFrame(KwpFrame* f, int32_t depth) {
    if (f == nullptr || depth > kMaxNesting) return 0;
    if (f->isGroup()) return inList(f->memberList(), depth + 1);
    if (f->m_nType == kKwpFrameTable) {
      KwpTableCode& tables = KwpTableCode::current();
      // The walk over the cells ends after 1 << 20 (1048576) of them, so a cell chain that leads
      // back to itself cannot hang the search.
      int32_t guard = 0;
      for (KwpFrame* cell = tables.firstCellFrame(f); cell != nullptr && guard < (1 << 20);
           cell = tables.nextCellFrame(cell), ++guard) {
        if (int32_t r = inText(cell, depth + 1)) return r;
      }
      return 0;
    }
    return isTextFrame(f) ? inText(f, depth) : 0;
  }

  int32_t onPage(KwpPage* page) {
    if (page == nullptr) return 0;
    if ((scope & kScopeFirstRing) != 0 && inList(page->bodyRing(), 0) == 1) return 1;
    // The scope is a mask of three bits, and one of them set is enough to search the whole ring.
    if ((scope & kScopeSecondRing) != 0 && inList(page->secondRing(), 0) == 1) return 1;
    // The page's header and footer are searched in every scope: the page
    // shows their anchors even when they sit in an earlier page's ring.
    KwpFrame* header = page->getHeaderFrame();
    if (header != nullptr && inText(header, 0) == 1) return 1;
    KwpFrame* footer = page->getFooterFrame();
    // One frame serving as both header and footer is searched once.
    if (footer != nullptr && footer != header && inText(footer, 0) == 1) return 1;
    if ((scope & kScopeSlideObjects) != 0 && isSlideDoc(doc)) {
      for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
        if (f->storedPage() != page) continue;
        if (f->m_nId == id) {
          // A floating slide object is anchored nowhere: an empty position.
          out->clear();
          // This is a hit without a line, so callers must check the line for null before they use
          // the position, as recordInlineAnchor does.
          return 1;
        }
        if (inFrame(f, 0) == 1) return 1;
      }
    }
    return 0;
  }

  // Page numbers start at 1. A null entry is skipped and the pages after it are still searched,
  // unlike in IdSearch.
  int32_t inArray(KwpPageArray* pages) {
    for (int32_t n = 1; pages != nullptr && n <= pages->getCount(); ++n) {
      if (onPage(pages->getAt(n)) == 1) return 1;
    }
    return 0;
  }
};

// ---- frame by id ----

struct IdSearch {
  KwpDoc* doc;
  int32_t id;

  // Compares no ids itself: each anchored frame goes to inFrame, which tests the frame before what
  // it holds.
  KwpFrame* inText(KwpFrame* frame, int32_t depth) {
    KwpLinkedText* list = frame->linkedText();
    if (list == nullptr || depth > kMaxNesting) return nullptr;
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      if (!KwpLineState::holdsAnchor(l) && !KwpLineState::pending(l)) continue;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (kindOf(doc, c) != kKwpCharObject) continue;
        KwpFrame* f = doc->findFrameById(c->code);
        if (f == nullptr || f == frame) continue;
        if (KwpFrame* hit = inFrame(f, depth + 1)) return hit;
      }
    }
    return nullptr;
  }

  KwpFrame* inList(KwpFrameList* list, int32_t depth) {
    if (list == nullptr || depth > kMaxNesting) return nullptr;
    for (KwpFrame* f = list->first(); f != nullptr; f = list->next(f)) {
      if (KwpFrame* hit = inFrame(f, depth + 1)) return hit;
    }
    return nullptr;
  }

  KwpFrame* inFrame(KwpFrame* f, int32_t depth) {
    if (f == nullptr || depth > kMaxNesting) return nullptr;
    // Tested before the type is looked at, so a group, table or text frame can be the answer
    // itself and not only a way to its content.
    if (f->m_nId == id) return f;
    if (f->isGroup()) return inList(f->memberList(), depth + 1);
    if (f->m_nType == kKwpFrameTable) {
      KwpTableCode& tables = KwpTableCode::current();
      int32_t guard = 0;
      for (KwpFrame* cell = tables.firstCellFrame(f); cell != nullptr && guard < (1 << 20);
           cell = tables.nextCellFrame(cell), ++guard) {
        // Cells go straight to inText and bypass the test in inFrame, so their own id has to be
        // compared here.
        if (cell->m_nId == id) return cell;
        if (KwpFrame* hit = inText(cell, depth + 1)) return hit;
      }
      return nullptr;
    }
    return isTextFrame(f) ? inText(f, depth) : nullptr;
  }

  // The page's rings and bands unless only its slide objects are asked for;
  // in slide documents then the floating objects placed on the page, with
  // what their cells and texts hold.
  KwpFrame* onPage(KwpPage* page, bool slideObjectsOnly) {
    if (!slideObjectsOnly) {
      if (KwpFrame* hit = inList(page->bodyRing(), 0)) return hit;
      if (KwpFrame* hit = inList(page->secondRing(), 0)) return hit;
      // The bands go through inFrame, not inText, so that the header or footer frame itself can be
      // found by its id.
      for (KwpFrame* band : {page->getHeaderFrame(), page->getFooterFrame()}) {
        if (band == nullptr) continue;
        if (KwpFrame* hit = inFrame(band, 0)) return hit;
      }
    }
    if (!isSlideDoc(doc)) return nullptr;
    for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
      if (f->storedPage() != page) continue;
      if (KwpFrame* hit = inFrame(f, 0)) return hit;
    }
    return nullptr;
  }

  // Ends at the first page it cannot get. Without loadMissing that is the end of the array or a
  // null entry; with it, pageOrLoad is asked for each such number and the search runs on until
  // that returns null. A null array finds nothing in either case.
  KwpFrame* inArray(KwpPageArray* pages, bool loadMissing, bool slideObjectsOnly = false) {
    for (int32_t n = 1; pages != nullptr; ++n) {
      KwpPage* page = n <= pages->getCount() ? pages->getAt(n) : nullptr;
      if (page == nullptr && loadMissing) page = KwpFrameRings::pageOrLoad(doc, n);
      if (page == nullptr) break;
      if (KwpFrame* hit = onPage(page, slideObjectsOnly)) return hit;
    }
    return nullptr;
  }
};

// Edges count as inside: a frame with left 1000 and right 2000 is hit for x from 940 to 2060.
bool frameContains(const KwpFrame* f, int32_t x, int32_t y) {
  const KrRect& r = f->m_rect;
  return x >= r.left - kPointTolerance && x <= r.right + kPointTolerance &&
         y >= r.top - kPointTolerance && y <= r.bottom + kPointTolerance;
}

// The point is passed down unchanged, so the rectangles at all depths are compared in the same
// coordinates. Where frames overlap, the one anchored first in the text wins, and the search then
// goes only into that one.
KwpFrame* innerAt(KwpDoc* doc, KwpFrame* frame, int32_t x, int32_t y, int32_t depth) {
  KwpLinkedText* list = frame->linkedText();
  if (list == nullptr || depth > kMaxNesting) return nullptr;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    // An unplaced line ends the walk; neither it nor the lines after it are looked at.
    if (KwpLineState::unplaced(l)) break;
    if (!KwpLineState::holdsAnchor(l)) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (kindOf(doc, c) != kKwpCharObject) continue;
      KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr || f == frame || !frameContains(f, x, y)) continue;
      if (f->m_nType == kKwpFrameTable) {
        KwpTableCode& tables = KwpTableCode::current();
        int32_t guard = 0;
        for (KwpFrame* cell = tables.firstCellFrame(f); cell != nullptr && guard < (1 << 20);
             cell = tables.nextCellFrame(cell), ++guard) {
          // The cell's own rectangle is not tested. Each cell's text is searched for a frame under
          // the point, and when none has one the table itself is the answer.
          if (KwpFrame* hit = innerAt(doc, cell, x, y, depth + 1)) return hit;
        }
        return f;
      }
      if (isTextFrame(f)) {
        KwpFrame* hit = innerAt(doc, f, x, y, depth + 1);
        return hit != nullptr ? hit : f;
      }
      // Other kinds, groups among them, are answered whole; their members are not searched.
      return f;
    }
  }
  return nullptr;
}

// ---- link marks ----

struct LinkSearch {
  KwpDoc* doc;
  int32_t id;
  KwpTextPos* start;
  KwpTextPos* end;
  // Carried from line to line and frame to frame, so the two marks may stand in different lines.
  // It is not reset, so each search needs a new struct.
  int32_t found = 0;

  // True once both marks are found.
  bool scanLine(KwpLine* l) {
    if (l->getFlag(kKwpLineHasLinks) == 0 && !KwpLineState::pending(l)) return false;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      // The same number may be a frame id or other code in a character of another kind, so the
      // kind is checked as well; link characters with flags 0 are no marks.
      if (c->code != id || kindOf(doc, c) != kKwpCharHyperlink || flagsOf(doc, c) == 0) continue;
      // Order alone decides: the first mark met is the start and the second the end, whatever
      // their flags say.
      if (found == 0) {
        if (start != nullptr) start->set(l, i);
        found = 1;
      } else {
        if (end != nullptr) end->set(l, i);
        found = 2;
        return true;
      }
    }
    return false;
  }

  // Reads the lines of this text only; frames anchored in it are not entered.
  bool inText(KwpFrame* frame) {
    KwpLinkedText* list = frame->linkedText();
    if (list == nullptr) return false;
    for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
      if (scanLine(l)) return true;
    }
    return false;
  }

  bool inFrame(KwpFrame* f, int32_t depth) {
    if (f == nullptr || depth > kMaxNesting) return false;
    if (f->isGroup()) {
      KwpFrameList* members = f->memberList();
      for (KwpFrame* m = members != nullptr ? members->first() : nullptr; m != nullptr;
           m = members->next(m)) {
        if (inFrame(m, depth + 1)) return true;
      }
      return false;
    }
    if (f->m_nType == kKwpFrameTable) {
      KwpTableCode& tables = KwpTableCode::current();
      int32_t guard = 0;
      for (KwpFrame* cell = tables.firstCellFrame(f); cell != nullptr && guard < (1 << 20);
           cell = tables.nextCellFrame(cell), ++guard) {
        if (inText(cell)) return true;
      }
      return false;
    }
    return isTextFrame(f) && inText(f);
  }
};

}  // namespace

int32_t findFrameAnchorOnPage(KwpDoc* doc, KwpPage* page, int32_t frameId, KwpTextPos* out,
                              int32_t scope) {
  KwpTextPos scratch;
  KwpTextPos* pos = out != nullptr ? out : &scratch;
  // Cleared before the arguments are checked, so a failed call leaves no old position behind.
  pos->clear();
  if (doc == nullptr || page == nullptr) return 0;
  AnchorSearch s{doc, frameId, scope, pos};
  return s.onPage(page);
}

int32_t findFrameAnchor(KwpDoc* doc, int32_t frameId, KwpTextPos* out, int32_t scope) {
  KwpTextPos scratch;
  KwpTextPos* pos = out != nullptr ? out : &scratch;
  pos->clear();
  if (doc == nullptr) return 0;
  const bool alternate = KwpLayoutDocState::alternatePages(doc);
  const bool reflow = KwpLayoutDocState::reflow(doc);
  // The alternate pages hold the floating objects of their slides.
  AnchorSearch alt{doc, frameId, (scope & ~0xFF) | kScopeSlideObjects, pos};
  // Scope 0x800 decides alone only while the document is on its alternate pages; otherwise the
  // search goes on as if the bit were not set.
  if ((scope & kScopeAlternateOnly) != 0 && alternate) return alt.inArray(&doc->m_printPages);
  // kScopeAll (0x7FF) has this bit, so the alternate pages come first, with scope 0x704: headers,
  // footers and slide objects, but neither ring. Its bit 0x200 then lets the search go on; a scope
  // without that bit ends here.
  if ((scope & kScopeAlternateFirst) != 0) {
    if (alt.inArray(&doc->m_printPages) == 1) return 1;
    if ((scope & kScopeCurrentArray) == 0) return 0;
  }
  AnchorSearch s{doc, frameId, scope, pos};
  // Now with the caller's own scope, so the rings of the alternate pages are searched too where it
  // asks for them.
  if (!reflow && alternate && s.inArray(&doc->m_printPages) == 1) return 1;
  if (s.inArray(reflow ? &doc->m_flowPages : &doc->m_pages) == 1) return 1;
  pos->clear();
  return 0;
}

KwpFrame* findFrameById(KwpDoc* doc, int32_t frameId) {
  if (doc == nullptr) return nullptr;
  IdSearch s{doc, frameId};
  const bool alternate = KwpLayoutDocState::alternatePages(doc);
  const bool reflow = KwpLayoutDocState::reflow(doc);
  // A slide document loads missing pages unless its no-load bit is set.
  const bool load = isSlideDoc(doc);
  // On alternate pages this result is final: neither the normal pages nor the document's own lists
  // are asked.
  if (alternate) return s.inArray(&doc->m_printPages, false);
  // Every scope: the alternate pages' slide objects first, then the pages.
  if (KwpFrame* hit = s.inArray(&doc->m_printPages, false, true)) return hit;
  if (KwpFrame* hit = s.inArray(reflow ? &doc->m_flowPages : &doc->m_pages, load)) return hit;
  // Frames that are in the object lists but anchored nowhere.
  return doc->findFrameById(frameId);
}

int32_t recordInlineAnchor(KwpDoc* doc, KwpFrame* frame) {
  if (doc == nullptr || frame == nullptr) return 0;
  KwpTextPos pos;
  // A floating slide object is reported as found but has no line, and counts as not anchored here.
  if (findFrameAnchor(doc, frame->m_nId, &pos, kScopeAll) == 0 || pos.line == nullptr) return 0;
  frame->m_pAnchorLine = pos.line;
  frame->m_nAnchorIndex = static_cast<uint16_t>(pos.offset);
  return 1;
}

// A stored anchor line is used without a new search, so it must be valid as long as it is set.
// Only a null line starts the search, which then stores what it finds.
KwpFrame* anchorFrameOf(KwpDoc* doc, KwpFrame* frame) {
  if (frame == nullptr) return nullptr;
  if (frame->m_pAnchorLine == nullptr && recordInlineAnchor(doc, frame) == 0) return nullptr;
  return frame->m_pAnchorLine->ownerFrame();
}

// For an inline text box in a cell of a floating table the walk goes from box to cell to table,
// and the box gets the table's page.
KwpPage* assignFramePage(KwpDoc* doc, KwpFrame* frame) {
  if (frame == nullptr) return nullptr;
  KwpFrame* f = frame;
  KwpPage* page = nullptr;
  bool found = false;
  // Up the nesting until a frame that has its own page.
  for (int32_t depth = 0; f != nullptr && depth <= kMaxNesting; ++depth) {
    KwpFrame* up = nullptr;
    if (f->m_nType == kKwpFrameCell) {
      up = KwpTableCode::current().tableFrameOf(f);
    } else if (f->isInline()) {
      up = anchorFrameOf(doc, f);
    }
    // Nothing further up: a floating frame, or an inline frame or cell whose holder was not found.
    // Its page counts as found only when at least one step was climbed, so a frame that starts
    // here keeps the page it has.
    if (up == nullptr) {
      page = f->storedPage();
      found = f != frame;
      break;
    }
    f = up;
  }
  if (found && page != nullptr) frame->setPage(page, 0);
  return found ? page : frame->storedPage();
}

// Climbs from holder to holder until the holder is a body frame. The line and index returned
// belong to the last frame climbed: for a text box in a cell of a table anchored at index 5 of a
// body line, they are that line and 5. Each null return leaves the outputs at null and 0.
KwpFrame* bodyAnchorOf(KwpFrame* frame, KwpLine** outLine, int32_t* outIndex) {
  if (outLine != nullptr) *outLine = nullptr;
  if (outIndex != nullptr) *outIndex = 0;
  KwpDoc* doc = KwpFrameRings::docOf(frame);
  KwpFrame* f = frame;
  for (int32_t depth = 0; f != nullptr && depth <= kMaxNesting; ++depth) {
    // A cell has no anchor character, so the climb goes on from its table.
    if (f->m_nType == kKwpFrameCell) {
      f = KwpTableCode::current().tableFrameOf(f);
      continue;
    }
    if (f->m_pAnchorLine == nullptr && recordInlineAnchor(doc, f) == 0) {
      // A group member is anchored where its group is.
      KwpFrame* group = KwpFrameRings::groupOfRing(doc, f->m_pOwner);
      if (group == nullptr) return nullptr;
      f = group;
      continue;
    }
    KwpLine* line = f->m_pAnchorLine;
    KwpFrame* holder = line->ownerFrame();
    if (holder == nullptr) return nullptr;
    if (holder->m_nType == kKwpFrameBody) {
      if (outLine != nullptr) *outLine = line;
      if (outIndex != nullptr) *outIndex = f->m_nAnchorIndex;
      return holder;
    }
    // The holder is itself nested, as a cell or text box is, so its own anchor is looked up next.
    f = holder;
  }
  return nullptr;
}

int32_t splitTableAnchorStart(KwpDoc* doc, KwpPage* page, KwpFrame* frame, int32_t tableId,
                              KwpTextPos* out) {
  if (doc == nullptr || frame == nullptr || out == nullptr) return 0;
  // The given page is tried first, which is cheaper and prefers its anchor; the whole document is
  // searched only after that fails, as it does for a null page.
  if (findFrameAnchorOnPage(doc, page, frame->m_nId, out, kScopeInPage) == 0 &&
      findFrameAnchor(doc, frame->m_nId, out, kScopeAll) == 0) {
    return 0;
  }
  KwpFrame* holder = out->line != nullptr ? out->line->ownerFrame() : nullptr;
  // Only anchors in body text are stepped back. Elsewhere, or with an empty position, the anchor
  // found is returned as it is.
  if (holder == nullptr || holder->m_nType != kKwpFrameBody) return 1;
  // The parts of one table are anchored one after another, each in a line
  // of its own: step back while the anchor before belongs to the same table.
  KwpLine* line = out->line;
  int32_t index = out->offset;
  for (int32_t guard = 0; guard < (1 << 20); ++guard) {
    KwpLine* l = line;
    int32_t i = index - 1;
    // At the start of a line the last cell of the line before is tried. With parts anchored at
    // index 0 of lines A, B and C, each one cell long, a start in C steps to B and then to A.
    if (i < 0) {
      l = line->prevInFlow();
      if (l == nullptr || l->getCount() == 0) break;
      i = l->getCount() - 1;
    }
    const KwpChar* c = l->getAt(i);
    if (kindOf(doc, c) != kKwpCharObject) break;
    KwpFrame* f = doc->findFrameById(c->code);
    if (f == nullptr || f->m_nType != kKwpFrameTable ||
        KwpTableCode::current().tableId(f) != tableId) {
      break;
    }
    // Moved only after the cell has proved to be a part of the same table, so line and index name
    // the earliest part confirmed so far when the loop breaks.
    line = l;
    index = i;
  }
  out->set(line, index);
  return 1;
}

// Slide documents get the frame back without a search, and a null frame comes back as null.
KwpFrame* frameAtPointInText(KwpDoc* doc, KwpFrame* frame, int32_t x, int32_t y) {
  if (doc == nullptr || frame == nullptr) return frame;
  if (isSlideDoc(doc)) return frame;
  KwpFrame* hit = innerAt(doc, frame, x, y, 0);
  return hit != nullptr ? hit : frame;
}

int32_t linkMarkRange(KwpDoc* doc, int32_t linkId, KwpTextPos* outStart, KwpTextPos* outEnd) {
  if (outStart != nullptr) outStart->clear();
  if (outEnd != nullptr) outEnd->clear();
  if (doc == nullptr) return 0;
  LinkSearch s{doc, linkId, outStart, outEnd};
  int32_t guard = 0;
  // The flow of body lines comes first, across pages; only then are the floating frames read.
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr && guard < (1 << 24);
       l = l->nextInFlow(), ++guard) {
    if (s.scanLine(l)) return 1;
  }
  for (KwpFrame* f = doc->m_floatFrames.first(); f != nullptr; f = doc->m_floatFrames.next(f)) {
    if (s.inFrame(f, 0)) return 1;
  }
  // A single mark may already have written the start, and one mark is no range.
  if (outStart != nullptr) outStart->clear();
  if (outEnd != nullptr) outEnd->clear();
  return 0;
}

}  // namespace KwpLayout
