// Character backgrounds of painted lines: shaded and reversed characters,
// the shading of form fields (horizontal lines) and of comment ranges
// (vertical lines), filled run by run inside each wrap segment.
#include <algorithm>

#include "graphics/painter/KrBrush.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/base/KwpModelLinks_p.h"
#include "kwp/model/text/KwpParaProps.h"
#include "kwp/model/text/KwpParaPropsPool.h"
#include "kwp/layout/KwpLayoutSeams.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/view/KwpTextFramePainter.h"
#include "kwp/view/KwpTextFramePainterState.h"
#include "kwp/view/KwpTextFramePainter_p.h"

using namespace KwpPaintDetail;

namespace {

constexpr int64_t kNoShade = -1;
constexpr uint32_t kEditedFieldShade = 0x00A2FF;
constexpr uint32_t kFieldShade = 0x87E9FF;
constexpr uint32_t kCommentShade = 0xC0C0C0;

// Field shading shows in body text and in the cells of tables that stand in
// body text.
bool fieldShadingApplies(KwpFrame* frame) {
  if (frame == nullptr) return false;
  if (frame->m_nType == kKwpFrameBody) return true;
  if (frame->m_nType != kKwpFrameCell) return false;
  KwpFrame* table = KwpLinkCellTableFrame(frame);
  KwpLine* anchor = table != nullptr ? table->m_pAnchorLine : nullptr;
  KwpFrame* owner = anchor != nullptr ? anchor->ownerFrame() : nullptr;
  return owner != nullptr && owner->m_nType == kKwpFrameBody;
}

bool isInlineTableAnchor(KwpDoc* doc, const KwpChar* cell, const KwpCharProps& p) {
  if (p.kind != kKindAnchor) return false;
  KwpFrame* f = doc->findFrameById(cell->code);
  return f != nullptr && f->m_nType == kKwpFrameTable && f->isInline();
}

// The character's own shade: the text colour when reversed, else its
// background colour when shading is on; none for paragraph ends.
int64_t ownShade(const KwpChar* cell, const KwpCharProps& p) {
  bool paraEnd = isTextCell(p) && cell->code == 10;
  if (paraEnd) return kNoShade;
  if ((p.style & kReverse) != 0) return p.textColour;
  if (p.hasBackColour != 0) return p.backColour;
  return kNoShade;
}

// A comment's highlight bit: nothing sets it (no operation highlights a
// comment, and the document keeps no comment list to hold it; its memos
// carry no such bit), so a comment range is never shaded on a vertical line.
bool commentHighlighted(KwpDoc*, int32_t) { return false; }

struct Band {
  int32_t from, to;  // across the line, device pixels
};

// One direction-neutral pass: runs along the line between `along` offsets.
class RunFiller {
 public:
  RunFiller(KrPainter* painter, const Band& band, bool vertical)
      : m_pPainter(painter), m_band(band), m_bVertical(vertical) {}
  void fill(int64_t colour, int32_t a, int32_t b) {
    if (colour < 0 || a == b) return;
    if (a > b) std::swap(a, b);
    KrBrush brush(static_cast<uint32_t>(colour));
    KrBrush* old = m_pPainter->selectBrush(&brush);
    if (m_bVertical) {
      m_pPainter->fillRect(m_band.from, a, m_band.to, b);
    } else {
      m_pPainter->fillRect(a, m_band.from, b, m_band.to);
    }
    m_pPainter->selectBrush(old);
  }

 private:
  KrPainter* m_pPainter;
  Band m_band;
  bool m_bVertical;
};

// The segment (0-based) that holds a line position, among `count`
// segments of the workspace taken relative to `origin`; 0 when there is
// only one.
int32_t segmentOf(int32_t position, int32_t count, int32_t origin, int32_t* outEnd) {
  *outEnd = 0x3FFFFFFF;
  if (count <= 1) return 0;
  int32_t last = 0;
  for (int32_t k = 0; k < count && k < 50; ++k) {
    int32_t start = 0, width = 0;
    if (KwpLayout::getSegment(k, &start, &width) == 0 || width <= 0) continue;
    last = k;
    *outEnd = start - origin + width;
    if (position < start - origin + width) return k;
  }
  return last;
}

// The nearest line position greater than position i (right-to-left runs).
int32_t nextLarger(const KwpLine* line, int32_t n, int32_t i) {
  int32_t at = positionAt(line, i);
  int32_t best = 0x7FFFFFFF;
  for (int32_t k = 0; k <= n; ++k) {
    int32_t p = positionAt(line, k);
    if (p > at && p < best) best = p;
  }
  return best == 0x7FFFFFFF ? at : best;
}

struct Walk {
  KwpDoc* doc;
  KrPainter* painter;
  const KrViewport* viewport;
  KwpFrame* frame;
  KwpLine* line;
  int32_t origin;  // device point of the line's position 0 along the line
  int32_t sign;    // +1 along growing device coordinates, -1 against
  bool vertical;
  int32_t segments;
  int32_t segmentOrigin;  // twips subtracted from workspace segments
};

// Walks the characters with their shades and fills the runs.
template <typename ShadeOf>
void walkRuns(const Walk& w, const Band& band, ShadeOf shadeOf) {
  const int32_t n = w.line->getCount();
  const bool horizontal = !w.vertical;
  auto at = [&](int32_t pos) {
    return w.origin + w.sign * KwpLayout::toDevicePixels(w.viewport, pos, horizontal);
  };
  const KwpParaProps& para = w.doc->m_paraProps.getAt(w.line->m_nParaIndex);
  const bool rtl =
      (para.paraFlags & 0x01) != 0 || KwpLineState::test(w.line, KwpLineState::kRightToLeft);
  RunFiller filler(w.painter, band, w.vertical);
  int64_t run = kNoShade;
  int32_t runStart = 0;
  int32_t runSegment = -1;
  int32_t runLimit = 0;  // end of the run's segment, twips along the line
  int32_t lastEnd = 0;   // end of the last character seen, twips
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* cell = w.line->getAt(i);
    if (cell == nullptr) continue;
    const int32_t pos = positionAt(w.line, i);
    int32_t segEnd = 0;
    const int32_t seg = segmentOf(pos, w.segments, w.segmentOrigin, &segEnd);
    const int64_t shade = shadeOf(i, cell);
    if (rtl) {
      // Each character reaches to the nearest larger position: runs follow
      // the visual order.
      filler.fill(shade, at(pos), at(std::min(nextLarger(w.line, n, i), segEnd)));
      continue;
    }
    if (seg != runSegment) {
      // A run never crosses a segment break.
      filler.fill(run, runStart, at(std::min(lastEnd, runLimit)));
      run = shade;
      runStart = at(pos);
      runSegment = seg;
      runLimit = segEnd;
    } else if (shade != run) {
      filler.fill(run, runStart, at(pos));
      run = shade;
      runStart = at(pos);
    }
    lastEnd = positionAt(w.line, i + 1);
  }
  if (!rtl) filler.fill(run, runStart, at(std::min(lastEnd, runLimit)));
}

bool skipLine(KwpDoc* doc, KwpLine* line) {
  int32_t n = line->getCount();
  if (n <= 0 || line->m_cellX.count() <= static_cast<uint32_t>(n)) return true;
  if (n == 1) {
    const KwpChar* c = line->getAt(0);
    const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
    if (isTextCell(p) && c->code == 10) return true;
  }
  return false;
}

}  // namespace

namespace KwpLayout {

void paintCharBackgrounds(KwpView*, KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                          KwpLine* line, int32_t x, int32_t y, int32_t segmentCount) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || line == nullptr || doc == nullptr || skipLine(doc, line)) return;
  const int32_t spacing = getLineSpacing(doc, line, true, false);
  int32_t pad = toDevicePixels(viewport, spacing, false) / 2;
  if (pad < 1) pad = 1;
  Band band{y - toDevicePixels(viewport, line->m_nExtentA, false) - pad, y + pad};
  if (doc->isPresentation()) {
    // A slide line's text stands above its descent with the spacing over
    // it: the band covers the line, from its top to its bottom.
    const int32_t below = KwpPaintDetail::slideDescent(doc, line);
    band = Band{y - toDevicePixels(viewport, line->m_nExtentA + spacing - below, false),
                y + toDevicePixels(viewport, below, false)};
  }
  KwpFieldShading& fields = KwpTextFramePainterState::of(doc).fieldShading;
  const bool fieldsOn = fields.on != 0 && fields.suppressed == 0 && fieldShadingApplies(frame);
  // The model's depth at the painted place is not known here: a depth left
  // negative starts from the outside of every field.
  if (fields.depth < 0) fields.depth = 0;
  const KrRect area = drawnArea(painter);
  const int32_t origin = frame != nullptr ? frame->m_rect.left : 0;
  Walk w{doc, painter, viewport, frame, line, x, 1, false, segmentCount, origin};
  walkRuns(w, band, [&](int32_t i, const KwpChar* cell) -> int64_t {
    const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
    if (fieldsOn) {
      const int32_t cx = x + toDevicePixels(viewport, positionAt(line, i), true);
      const bool start = p.kind == kKindField && (p.kindFlags & 0x01) != 0;
      const bool end = p.kind == kKindField && (p.kindFlags & 0x02) != 0;
      if (start) {
        if (static_cast<int32_t>(cell->code) == fields.editedFieldId) {
          fields.insideEdited = 1;
          fields.editedRect = KrRect(cx, band.from, cx, band.to);
          fields.editedRectVisible = 0;
        }
        ++fields.depth;
      }
      int64_t shade = kNoShade;
      if (fields.depth > 0) shade = fields.insideEdited != 0 ? kEditedFieldShade : kFieldShade;
      if (end) {
        if (fields.insideEdited != 0) {
          const int32_t nx = x + toDevicePixels(viewport, positionAt(line, i + 1), true);
          if (nx > fields.editedRect.right) fields.editedRect.right = nx;
          if (overlaps(fields.editedRect, area)) fields.editedRectVisible = 1;
          fields.insideEdited = 0;
        }
        if (fields.depth > 0) --fields.depth;
      }
      if (shade != kNoShade) return shade;
    }
    if (isInlineTableAnchor(doc, cell, p)) return kNoShade;
    return ownShade(cell, p);
  });
}

void paintCharBackgroundsVertical(KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                                  KwpLine* line, int32_t x, int32_t y, int32_t segmentCount) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || line == nullptr || doc == nullptr || frame == nullptr ||
      skipLine(doc, line)) {
    return;
  }
  const int32_t pad = toDevicePixels(viewport, getLineSpacing(doc, line, true, false), true) / 2;
  const int32_t ascent = toDevicePixels(viewport, line->m_nExtentA, true);
  const Band band{x - ascent - pad, x + pad};
  const int32_t direction = KwpPaintDetail::directionOf(frame);
  int32_t& comment = KwpTextFramePainterState::of(doc).currentCommentId;
  Walk w{doc,  painter,      viewport,         frame, line, y, direction == 4 ? -1 : 1,
         true, segmentCount, frame->m_rect.top};
  walkRuns(w, band, [&](int32_t, const KwpChar* cell) -> int64_t {
    const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
    if (p.kind == kKindAnchor) return kNoShade;
    if (p.kind == kKindMarker && (p.kindFlags & 0x04) == 0) {
      // Comment markers: bit 0 opens the comment named by the code.
      if ((p.kindFlags & 0x01) != 0) comment = cell->code;
      const bool own = (p.style & kReverse) != 0 || p.hasBackColour != 0;
      if (own && !(isTextCell(p) && cell->code == 10)) return ownShade(cell, p);
      if ((p.kindFlags & 0x10) != 0) {
        return comment >= 0 && commentHighlighted(doc, comment) ? kCommentShade : kNoShade;
      }
      return kNoShade;
    }
    return ownShade(cell, p);
  });
}

}  // namespace KwpLayout
