/*
 * Finds where text may stand beside floating objects: rectangles that keep text off a band are
 * gathered in the layout environment's workspace and then cut out of it. computeWrapSegments
 * drives this: collectPage reads the page's wrap list for body frames, collectWrapRects appends
 * objects anchored in text, and freeSegments leaves the free pieces. These steps share the arrays
 * of the current KwpLayoutEnv, so the count passed along must match what the workspace holds, and
 * the next band overwrites the result. A top-and-bottom object that meets the band replaces all
 * that was gathered with one rectangle in slot 0.
 */
#include "kwp/layout/KwpWrap.h"

#include <algorithm>
#include <cmath>

#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjNode.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpWrapRectList.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/model/text/KwpLineState.h"

namespace KwpLayout {

// Edges that only touch do not count: a rectangle ending at 500 does not meet a band starting at
// 500. clearOfEarlierObjects relies on this, since an object moved to exactly another's bottom
// must no longer seem to cover it.
bool rectMeetsBand(const KrRect& rect, const KrRect& band) {
  return rect.left < band.right && rect.right > band.left && rect.top < band.bottom &&
         rect.bottom > band.top;
}

int32_t frameWrapMode(const KwpFrame* frame) {
  // The mode sits in bits 4 and 5, below the side bits: a flags byte of 0x60 gives mode 2 here and
  // side 1 in frameWrapSide. A null frame reads as mode 0, no wrap.
  return frame != nullptr ? (frame->m_nFlags0 >> 4) & 0x03 : 0;
}

// The sides an object keeps text from (bits 6 and 7 of its flags byte).
static int32_t frameWrapSide(const KwpFrame* frame) {
  return frame != nullptr ? (frame->m_nFlags0 >> 6) & 0x03 : 0;
}

bool addWrapRecord(KwpPage* page, KwpFrame* frame) {
  if (page == nullptr || frame == nullptr) return false;
  KwpWrapRectList* list = page->ensureWrapRects();
  return list != nullptr && list->addOrUpdate(frame);
}

// The list is emptied first, so records of frames that have left the ring or no longer wrap
// disappear; without a ring it stays empty. Mode 3 frames get a record as well, which collectPage
// then passes over.
void rebuildWrapList(KwpPage* page) {
  if (page == nullptr) return;
  KwpWrapRectList* list = page->ensureWrapRects();
  if (list == nullptr) return;
  list->resize(0);
  KwpFrameList* ring = page->secondRing();
  if (ring == nullptr) return;
  for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
    if (frameWrapMode(f) != 0) addWrapRecord(page, f);
  }
}

bool outlineWrapRect(const KwpFrame* frame, const KrRect& rect, const KrRect& band, KrRect* out) {
  *out = rect;
  const std::vector<KrPoint>* outline = frame != nullptr ? frame->m_wrapOutline.get() : nullptr;
  // The outline's points are relative to the unturned frame, so with a turned frame, or with fewer
  // than two points to make an edge, the whole rectangle stands.
  if (outline == nullptr || outline->size() < 2 || NormalizeAngle360(frame) != 0) return true;
  const double left = frame->m_rect.left, top = frame->m_rect.top;
  const double w = static_cast<double>(frame->m_rect.right) - frame->m_rect.left;
  const double h = static_cast<double>(frame->m_rect.bottom) - frame->m_rect.top;
  if (w <= 0 || h <= 0) return true;
  const double y0 = band.top, y1 = band.bottom;
  double minX = 0, maxX = 0;
  bool any = false;
  auto take = [&](double x) {
    if (!any || x < minX) minX = x;
    if (!any || x > maxX) maxX = x;
    any = true;
  };
  // Each edge of the closed outline, cut to the band's height.
  const size_t n = outline->size();
  for (size_t i = 0; i < n; ++i) {
    const KrPoint& a = (*outline)[i];
    const KrPoint& b = (*outline)[(i + 1) % n];
    // Outline points run from 0 to 21600 across the frame whatever its size: in a frame from 1000
    // to 3000, an x of 10800 lands at 2000.
    const double ax = left + a.x * w / 21600.0, ay = top + a.y * h / 21600.0;
    const double bx = left + b.x * w / 21600.0, by = top + b.y * h / 21600.0;
    const double lo = ay < by ? ay : by, hi = ay < by ? by : ay;
    // An edge that just touches the band still counts, unlike in rectMeetsBand.
    if (hi < y0 || lo > y1) continue;
    // A level edge counts with both its ends; it must leave here because the divisions below would
    // be by zero.
    if (ay == by) {
      take(ax);
      take(bx);
      continue;
    }
    // t0 and t1 tell how far along the edge the band's limits are crossed, swapped for an edge
    // that runs upwards. An edge from (0, 100) to (400, 300) with a band from 150 to 200 gives
    // 0.25 and 0.5, so x 100 and 200 are taken. Values outside 0 to 1 are held at the edge's own
    // end.
    const double t0 = ((ay < by ? y0 : y1) - ay) / (by - ay);
    const double t1 = ((ay < by ? y1 : y0) - ay) / (by - ay);
    const double s0 = t0 < 0 ? 0 : t0 > 1 ? 1 : t0;
    const double s1 = t1 < 0 ? 0 : t1 > 1 ? 1 : t1;
    take(ax + (bx - ax) * s0);
    take(ax + (bx - ax) * s1);
  }
  if (!any) return false;
  const double l = minX - frame->m_outerMargins[0];
  const double r = maxX + frame->m_outerMargins[2];
  // Rounding outwards keeps text off a partly covered unit, and the result never grows past the
  // given rectangle. Each side is read from `rect` before the same side of `out` is written, so
  // both may be one object, as in collectFromLine's call.
  out->left = static_cast<int32_t>(std::max(static_cast<double>(rect.left), std::floor(l)));
  out->right = static_cast<int32_t>(std::min(static_cast<double>(rect.right), std::ceil(r)));
  return out->right > out->left;
}

// The page's wrap-list rectangles that meet the band; `blocked` tells that a
// top-and-bottom record took the whole band.
static int32_t collectPage(KwpPage* page, const KrRect& band, bool* blocked) {
  *blocked = false;
  KwpWrapRectList* list = page != nullptr ? page->wrapRects() : nullptr;
  if (list == nullptr) return 0;
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  KwpDoc* doc = page->getDoc();
  int32_t count = 0;
  for (uint32_t i = 0; i < list->count(); ++i) {
    const KwpWrapRecord* r = list->elementAt(i);
    if (!rectMeetsBand(r->rect, band)) continue;
    // One such record is enough: the band itself overwrites slot 0, and the count of 1 drops
    // whatever was gathered before it.
    if (r->mode == 2) {
      env.wrapRects[0] = band;
      *blocked = true;
      return 1;
    }
    if (r->mode != 1) continue;
    if (count >= KwpLayoutEnv::kMaxWrapRects) break;
    KrRect rect = r->rect;
    // The frame is looked up only for its outline. When it cannot be found, the rectangle stored
    // in the record is used as it is.
    const KwpFrame* f = doc != nullptr ? doc->findFrameById(r->frameId) : nullptr;
    if (f != nullptr && f->m_wrapOutline != nullptr && !outlineWrapRect(f, r->rect, band, &rect))
      continue;
    env.wrapRects[count++] = rect;
  }
  return count;
}

int32_t collectPageWrapRects(KwpPage* page, const KrRect& band) {
  bool blocked = false;
  return collectPage(page, band, &blocked);
}

// The frame's rectangle turned by its rotation (bounding box), widened by
// its outer insets.
static KrRect wrapRectOf(const KwpFrame* f) {
  KrRect r = f->m_rect;
  int32_t angle = NormalizeAngle360(f);
  // A half turn leaves the bounding box where it was, so it needs no work, like no turn at all.
  if (angle != 0 && angle != 180) {
    double rad = angle * 3.14159265358979323846 / 180.0;
    double c = std::fabs(std::cos(rad));
    double s = std::fabs(std::sin(rad));
    double w = static_cast<double>(r.right) - r.left;
    double h = static_cast<double>(r.bottom) - r.top;
    double cx = (static_cast<double>(r.left) + r.right) / 2.0;
    double cy = (static_cast<double>(r.top) + r.bottom) / 2.0;
    // Half the width and height of the box around the turned rectangle, about the same centre. A
    // 400 by 200 frame turned by 90 degrees gives 100 and 200, so a box 200 wide and 400 high.
    double bw = (w * c + h * s) / 2.0;
    double bh = (w * s + h * c) / 2.0;
    r = KrRect(
        static_cast<int32_t>(std::lround(cx - bw)), static_cast<int32_t>(std::lround(cy - bh)),
        static_cast<int32_t>(std::lround(cx + bw)), static_cast<int32_t>(std::lround(cy + bh)));
  }
  r.left -= f->m_outerMargins[0];
  r.top -= f->m_outerMargins[1];
  r.right += f->m_outerMargins[2];
  r.bottom += f->m_outerMargins[3];
  return r;
}

// Works on the wrap rectangle and carries only its shift back to `top`. An object whose rectangle
// spans 1000 to 3000 and meets one ending at 1400 moves to 1400 to 3400, so the result is `top` +
// 400. Objects that are not of mode 1 keep `top`.
int32_t clearOfEarlierObjects(KwpDoc* doc, KwpLinkedText* text, const KwpLine* first,
                              const KwpFrame* frame, const KwpPage* page, int32_t top) {
  if (doc == nullptr || text == nullptr || first == nullptr || frame == nullptr ||
      frameWrapMode(frame) != 1) {
    return top;
  }
  KrRect own = wrapRectOf(frame);
  // The frame still has its old position, so its rectangle is first shifted to where the object
  // would stand with its top at `top`.
  own.offset(0, top - frame->m_rect.top);
  const int32_t start = own.top;
  // Each move may bring the object onto one it passed before: a few rounds
  // settle it (an object is passed once per round at most).
  for (int32_t round = 0; round < 8; ++round) {
    bool moved = false;
    for (KwpLine* l = text->first(); l != nullptr && l != first; l = text->nextInList(l)) {
      if (!KwpLineState::holdsAnchor(l)) continue;
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
        const KwpFrame* g = doc->findFrameById(c->code);
        // Inline objects move with their text and objects on other pages cannot be covered here,
        // so neither pushes this one down.
        if (g == nullptr || g == frame || g->isInline() || g->storedPage() != page) continue;
        const int32_t wrap = frameWrapMode(g);
        if (wrap != 1 && wrap != 2) continue;
        const KrRect r = wrapRectOf(g);
        if (!rectMeetsBand(r, own)) continue;
        own.offset(0, r.bottom - own.top);
        moved = true;
      }
    }
    if (!moved) break;
  }
  // Only the moves count: the wrap rectangle of a turned picture starts above
  // its frame, and its margins lie outside it.
  return top + (own.top - start);
}

// The wrap rectangles of the objects anchored in one line: the new count,
// or -1 when a top-and-bottom object took the band (rectangle 0).
static int32_t collectFromLine(KwpDoc* doc, KwpFrame* frame, KwpLine* l, const KrRect& band,
                               int32_t count, int32_t mode, bool after) {
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  int32_t n = l->getCount();
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = l->getAt(i);
    if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
    KwpFrame* f = doc->findFrameById(c->code);
    if (f == nullptr || f == frame || f->isInline()) continue;
    // Past the current line, only objects flagged to wrap from the frame's top matter; others
    // anchored further down have no say over this band.
    if (after && f->m_bWrapsFromFrameTop == 0) continue;
    int32_t wrap = frameWrapMode(f);
    if (wrap == 0) continue;
    // `mode` decides what a wrapped-around object does: 0 lets text run beside it, 1 makes it
    // block the band like a top-and-bottom one, and with other values it is passed over.
    bool topBottom = wrap == 2 || (wrap == 1 && mode == 1);
    if (wrap == 1 && mode != 0 && mode != 1) continue;
    if (wrap == 3) continue;
    KrRect r = wrapRectOf(f);
    // HWP keeps a line above an object placed against its paragraph
    // where it is when the object itself begins below it: the object's
    // top margin does not push it down.
    if ((f->m_nFlags3 & 0x60) == 0x60 && KwpLayoutDocState::hwpLayout(doc))
      r.top += f->m_outerMargins[1];
    if (topBottom) {
      // Widened to the band only when it overlaps it sideways, so an object standing wholly beside
      // the column blocks nothing. The top and bottom remain the object's own.
      if (r.left < band.right && r.right > band.left) {
        r.left = band.left;
        r.right = band.right;
      }
      if (rectMeetsBand(r, band)) {
        env.wrapRects[0] = r;
        return -1;
      }
      continue;
    }
    if (!rectMeetsBand(r, band)) continue;
    if (count >= KwpLayoutEnv::kMaxWrapRects) return count;
    if (f->m_wrapOutline != nullptr && !outlineWrapRect(f, r, band, &r)) continue;
    env.wrapRects[count++] = r;
  }
  return count;
}

int32_t collectWrapRects(KwpDoc* doc, KwpFrame* frame, KwpLine* line, const KrRect& band,
                         int32_t count, int32_t mode) {
  KwpLinkedText* list = frame != nullptr ? frame->linkedText() : nullptr;
  // Without text to look through, the count comes back unchanged, so rectangles already taken from
  // the page's list still hold.
  if (doc == nullptr || list == nullptr || line == nullptr) return count;
  // Word flows the body around the objects anchored in the page's header
  // too: its lines are looked at first.
  KwpPage* page = frame->getPage();
  KwpFrame* header = frame->m_nType == kKwpFrameBody && page != nullptr &&
                             KwpLayoutDocState::wordLayout(doc)
                         ? page->getHeaderFrame()
                         : nullptr;
  if (KwpLinkedText* lines = header != nullptr ? header->linkedText() : nullptr) {
    for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
      if (!KwpLineState::holdsAnchor(l)) continue;
      count = collectFromLine(doc, frame, l, band, count, mode, false);
      // The -1 of collectFromLine becomes a count of 1, because the blocking rectangle now stands
      // alone in slot 0 and later objects could add nothing.
      if (count < 0) return 1;
    }
  }
  // A body column's lines go round what the columns before it on the page
  // anchor as well: an object of the first column may reach into the next.
  if (frame->m_nType == kKwpFrameBody && page != nullptr && page->bodyRing() != nullptr) {
    const KwpFrameList* ring = page->bodyRing();
    for (KwpFrame* g = ring->first(); g != nullptr && g != frame; g = ring->next(g)) {
      KwpLinkedText* lines = g->m_nType == kKwpFrameBody ? g->linkedText() : nullptr;
      // Columns may share one linked text; that list is read below, and reading it here too would
      // add its objects twice.
      if (lines == nullptr || lines == list) continue;
      for (KwpLine* l = lines->first(); l != nullptr; l = lines->nextInList(l)) {
        if (!KwpLineState::holdsAnchor(l)) continue;
        count = collectFromLine(doc, frame, l, band, count, mode, false);
        if (count < 0) return 1;
      }
    }
  }
  // Objects anchored up to the line, and those below it that wrap from the
  // frame's first line.
  bool after = false;
  const KwpLayoutDocState* st = KwpLayoutDocState::of(doc);
  const uint8_t aboveAnchors = st != nullptr ? st->wrapsFromFrameTop : 0;
  for (KwpLine* l = list->first(); l != nullptr; l = list->nextInList(l)) {
    // The band's own line is read even when it is not marked as holding an anchor; other lines are
    // skipped without the mark.
    if (l == line || KwpLineState::holdsAnchor(l)) {
      count = collectFromLine(doc, frame, l, band, count, mode, after);
      if (count < 0) return 1;
    }
    if (l == line) {
      // Lines after this one are walked only when the document's state says that some object wraps
      // from its frame's top; otherwise the walk ends here.
      if (aboveAnchors == 0) break;
      after = true;
    }
  }
  // An inline object of an earlier line that reaches down past its line and
  // keeps text from one of its sides holds this band's text off that side.
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  for (KwpLine* l = list->first(); l != nullptr && l != line; l = list->nextInList(l)) {
    if (!KwpLineState::holdsAnchor(l)) continue;
    // Line tops are relative to the frame, so the frame's top is added before comparing with the
    // band, which is in page terms. The sum is made in 64 bits so that it cannot overflow.
    const int64_t bottom = static_cast<int64_t>(l->m_nTop) + l->m_nExtentB + frame->m_rect.top;
    if (bottom <= band.top) continue;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      if (KwpChar::recordIn(&doc->m_charProps, c->propIndex).kind != kKwpCharObject) continue;
      const KwpFrame* f = doc->findFrameById(c->code);
      if (f == nullptr || f == frame || !f->isInline() || frameWrapSide(f) == 0) continue;
      KrRect r = f->m_rect;
      r.left -= f->m_outerMargins[0];
      r.right += f->m_outerMargins[2];
      if (!rectMeetsBand(r, band)) continue;
      if (count >= KwpLayoutEnv::kMaxWrapRects) return count;
      env.wrapRects[count++] = r;
    }
  }
  return count;
}

// Cuts each rectangle in turn out of an ordered list of segments that starts as the whole band. A
// band from 0 to 10000 with a rectangle from 3000 to 5000 leaves 0 to 3000 and 5000 to 10000; a
// second one from 5200 to 7000 splits the latter, and the strip of 200 it leaves in front is
// dropped at the end.
int32_t freeSegments(int32_t rectCount, int32_t bandStart, int32_t bandEnd) {
  KwpLayoutEnv& env = KwpLayoutEnv::current();
  if (rectCount < 0) rectCount = 0;
  if (rectCount > KwpLayoutEnv::kMaxWrapRects) rectCount = KwpLayoutEnv::kMaxWrapRects;
  int32_t* s = env.segStart;
  int32_t* e = env.segEnd;
  s[0] = bandStart;
  e[0] = bandEnd;
  int32_t n = 1;
  for (int32_t r = 0; r < rectCount; ++r) {
    const KrRect& rect = env.wrapRects[r];
    for (int32_t i = 0; i < n; ++i) {
      // A start and end of 0 mark a segment that is wholly covered. It keeps its slot until the
      // compaction below, so the order of the others is not disturbed.
      if (s[i] == 0 && e[i] == 0) continue;
      if (s[i] >= rect.left) {
        // The rectangle ends inside or before this segment. Segments are in ascending order, so
        // those after it lie beyond the rectangle and the walk can stop.
        if (rect.right < e[i]) {
          if (rect.right > s[i]) s[i] = rect.right;
          break;
        }
        s[i] = 0;
        e[i] = 0;
        continue;
      }
      if (e[i] <= rect.left) continue;
      if (rect.right >= e[i]) {
        e[i] = rect.left;
        continue;
      }
      // Strictly inside: split. Each rectangle adds at most one segment, so
      // 50 rectangles never outgrow the 51 slots; the guard keeps it so.
      if (n >= KwpLayoutEnv::kMaxSegments) {
        e[i] = rect.left;
        break;
      }
      // Copied from the back so that no segment is overwritten before it has moved up; this opens
      // slot i + 1 for the right-hand piece.
      for (int32_t j = n; j > i + 1; --j) {
        s[j] = s[j - 1];
        e[j] = e[j - 1];
      }
      s[i + 1] = rect.right;
      e[i + 1] = e[i];
      e[i] = rect.left;
      ++n;
      break;
    }
  }
  // Survivors move to the front of the arrays, so callers can read the first segCount entries; the
  // slots behind them are zeroed.
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (s[i] == 0 && e[i] == 0) continue;
    if (e[i] - s[i] <= kMinSegmentWidth) continue;
    s[kept] = s[i];
    e[kept] = e[i];
    ++kept;
  }
  for (int32_t i = kept; i < n; ++i) {
    s[i] = 0;
    e[i] = 0;
  }
  env.segCount = kept;
  return kept;
}

void markAnchorTextPending(KwpDoc* doc, KwpObjRing* objects) {
  if (doc == nullptr || objects == nullptr) return;
  const KwpObjNode* last = objects->lastNode();
  int32_t guard = 0;
  for (KwpObjNode* n = objects->firstNode(); n != nullptr && guard < (1 << 20);
       n = n == last ? nullptr : objects->nextNode(n), ++guard) {
    const KwpFrame* f = n->item;
    KwpLine* anchor = f != nullptr && frameWrapMode(f) != 0 ? f->m_pAnchorLine : nullptr;
    KwpFrame* holder = anchor != nullptr ? anchor->ownerFrame() : nullptr;
    KwpLinkedText* text = anchor != nullptr ? anchor->m_pOwner : nullptr;
    if (holder == nullptr || text == nullptr || !holder->isTextBearing()) continue;
    const bool band = holder->m_nType == kKwpFrameHeader || holder->m_nType == kKwpFrameFooter;
    for (KwpLine* l = text->first(); l != nullptr; l = text->nextInList(l)) {
      // A text list can run through several frames, so body lines are marked only where they stand
      // in the anchor's own frame.
      if (band || l->ownerFrame() == holder) KwpLineState::setPending(l, true);
    }
  }
}

// Keeps the width while moving: a rectangle from 1000 to 3000 that meets one ending at 1500
// becomes 1500 to 3500. Later rectangles are tested against the moved position, earlier ones are
// not tested again.
int32_t pushPastRects(KrRect* rect, int32_t rectCount) {
  if (rect == nullptr) return 0;
  const KwpLayoutEnv& env = KwpLayoutEnv::current();
  if (rectCount > KwpLayoutEnv::kMaxWrapRects) rectCount = KwpLayoutEnv::kMaxWrapRects;
  int32_t moved = 0;
  for (int32_t i = 0; i < rectCount; ++i) {
    const KrRect& c = env.wrapRects[i];
    bool vertical = c.top < rect->bottom && c.bottom > rect->top;
    if (!vertical || c.right <= rect->left || c.right >= rect->right) continue;
    int32_t width = rect->right - rect->left;
    rect->left = c.right;
    rect->right = c.right + width;
    moved = 1;
  }
  return moved;
}

// Only body frames consult the page's wrap list; other frames see just the objects anchored in
// text. With nothing in the way the band becomes a single segment. For vertical text the result is
// the number of rectangles left in the workspace, not of segments.
int32_t computeWrapSegments(KwpDoc* doc, KwpPage* page, KwpFrame* frame, KwpLine* line,
                            const KrRect& band, int32_t mode) {
  bool vertical = frame != nullptr && frame->m_nVertical != 0;
  int32_t count = 0;
  bool blocked = false;
  if (frame != nullptr && frame->m_nType == kKwpFrameBody) {
    count = collectPage(page, band, &blocked);
  }
  // A top-and-bottom frame already blocks the whole band.
  if (!blocked) count = collectWrapRects(doc, frame, line, band, count, mode);
  if (count <= 0) {
    if (vertical) {
      setBandSegment(band.top, band.bottom);
    } else {
      setBandSegment(band.left, band.right);
    }
    return 1;
  }
  if (vertical) return count;
  return freeSegments(count, band.left, band.right);
}

// The distance from `y`, measured from the frame's top, to the frame's bottom or to the nearest
// top-and-bottom record below. With a frame from 1000 to 9000, y 2000 and a record at 5000, the
// room is 2000 instead of 6000. Records are not compared sideways, and a `y` below the frame's
// bottom gives a negative room.
int32_t roomBeforeBlockingFrame(KwpDoc*, KwpPage* page, KwpFrame* frame, int32_t y) {
  if (frame == nullptr) return 0;
  int32_t from = frame->m_rect.top + y;
  int32_t room = frame->m_rect.bottom - from;
  KwpWrapRectList* list = page != nullptr ? page->wrapRects() : nullptr;
  if (list == nullptr) return room;
  for (uint32_t i = 0; i < list->count(); ++i) {
    const KwpWrapRecord* r = list->elementAt(i);
    if (r->mode != 2 || r->rect.top <= from) continue;
    int32_t d = r->rect.top - from;
    if (d > 0 && d < room) room = d;
  }
  return room;
}

}  // namespace KwpLayout
