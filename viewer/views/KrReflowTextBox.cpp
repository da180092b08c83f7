// The text-box reflow: the records between a kind box 4 and a kind box 5
// laid out again at the reflow width. The text lines of a paragraph flow
// together (a line that does not end with U+00A0 goes on in the next text
// line record) and are broken into lines of the available width with the
// box's alignment, first-line indent, line spacing and paragraph spacing;
// justified boxes widen the inner spaces of every cut line. Pictures take a
// line of their own, fitted into the width; a horizontal line spans it.
//
// The output lines of a text line record are kept on the record as its
// pieces (KrRunList::pieces), the per-unit widths of a justified box in its
// runs (KrTextRun::widths); the other records get alternate rectangles.
#include <algorithm>
#include <vector>

#include "common/text/KrCharType.h"
#include "common/context/KrEngineContext.h"
#include "common/services/KrUnits.h"
#include "font/KrFontContext.h"
#include "font/KrThaiText.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "viewer/state/KrDocView.h"
#include "viewer/screen/extent/KrReflow.h"
#include "viewer/screen/records/RecordPainters.h"
#include "viewer/screen/extent/TextObjectsNeeds.h"

namespace {

constexpr uint16_t kNbsp = 0x00A0;

int32_t Sat(int64_t v) {
  return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, v)));
}

int32_t ToLog(const KrDocView* v, int32_t px) {
  return KrPixelToLog(px, v->m_nResX > 0 ? v->m_nResX : 96, v->m_nZoom > 0 ? v->m_nZoom : 10000);
}

bool IsSpace(uint16_t u) { return KrIsSpaceW(u); }

// One stretch of the output line being built: units [from, to) of a run of
// a text line record.
struct Segment {
  KrRunList* line;
  int32_t run;
  int32_t from;
  int32_t to;
  int32_t piece;  // the record's piece that draws it
  int32_t width;  // its units' advances as measured
};

struct Layout {
  KrDocView* view;
  KrTextBoxFormat format;
  bool hasFormat;
  bool justified;
  int32_t W;
  int32_t boxHeight = 0;
  int32_t lineIndex = 0;
  int32_t lineWidth = 0;
  int32_t lineHeight = 0;  // the largest unit height met so far in the box
  bool firstLine = true;   // the box's first output line
  bool firstRecordDone = false;
  std::vector<Segment> segments;  // the current output line
  // What each record of the box was given: its end y (box height).
  std::vector<int32_t> ends;
  int32_t spaceAdvance = 0;

  int32_t limit() const { return firstLine ? W - format.indent : W; }
  int32_t spaced(int32_t unitHeight) const {
    return hasFormat ? KrSpacedLineHeight(&format, unitHeight) : unitHeight;
  }
};

// The widths of a finished line of a justified box: leading spaces of later
// lines and trailing spaces of a cut line count 0, the other spaces take
// their advance plus the line's share of the slack.
void Justify(Layout& L, int32_t available, int32_t mode) {
  if (!L.justified || available == 0 || L.lineWidth == 0 || L.segments.empty()) return;
  int32_t units = 0, spaces = 0, leading = 0, trailing = 0;
  bool seenText = false;
  for (const Segment& s : L.segments) {
    const KrTextRun* run = s.line->runAt(s.run);
    for (int32_t i = s.from; i < s.to; ++i) {
      ++units;
      if (IsSpace(run->unitAt(i))) {
        ++spaces;
        if (!seenText) ++leading;
        ++trailing;
      } else {
        seenText = true;
        trailing = 0;
      }
    }
  }
  if (!seenText) trailing = 0;
  int64_t width = L.lineWidth - static_cast<int64_t>(trailing) * L.spaceAdvance;
  const int64_t slack = std::llabs(static_cast<int64_t>(available) - width);
  const int32_t inner = spaces - leading - trailing;
  int32_t share = 0;
  if (slack >= 2 && units >= 2 && spaces > 0 && mode != 2 && inner > 0) share = static_cast<int32_t>(slack / inner);
  if (share == 0 && leading == 0) return;
  int32_t index = 0;
  for (const Segment& s : L.segments) {
    KrTextRun* run = s.line->runAt(s.run);
    if (run->widths.count() < static_cast<uint32_t>(run->unitCount())) {
      const uint32_t had = run->widths.count();
      run->widths.resize(static_cast<uint32_t>(run->unitCount()) * sizeof(int32_t));
      for (uint32_t k = had; k < run->widths.count(); ++k) *run->widths.elementAt(k) = 0;
    }
    for (int32_t i = s.from; i < s.to; ++i, ++index) {
      if (!IsSpace(run->unitAt(i))) continue;
      int32_t w = L.spaceAdvance + share;
      if (index < leading) {
        w = L.firstLine ? L.spaceAdvance : 0;
      } else if (index >= units - trailing && mode == 1) {
        w = 0;
      }
      *run->widths.elementAt(static_cast<uint32_t>(i)) = w;
    }
  }
}

// Places the pieces of the finished line one after the other from the
// line's start (a justified line's segments take their widened widths),
// moved by the box's alignment.
void Place(Layout& L, int32_t lineStart) {
  int64_t width = 0;
  for (Segment& s : L.segments) {
    if (!L.justified) continue;
    const KrTextRun* run = s.line->runAt(s.run);
    int64_t w = 0;
    for (int32_t i = s.from; i < s.to && static_cast<uint32_t>(i) < run->widths.count(); ++i) {
      w += *run->widths.elementAt(static_cast<uint32_t>(i));
    }
    s.width = static_cast<int32_t>(w);
  }
  for (const Segment& s : L.segments) width += s.width;
  int32_t shift = 0;
  const int32_t free = static_cast<int32_t>(L.limit() - width);
  if (!L.justified && free > 0) {
    if (L.format.alignment == KrTextBoxFormat::kRight) shift = free;
    if (L.format.alignment == KrTextBoxFormat::kCentre) shift = free / 2;
  }
  int64_t x = int64_t{lineStart} + shift;
  for (const Segment& s : L.segments) {
    if (s.piece >= 0 && static_cast<uint32_t>(s.piece) < s.line->pieces.count()) {
      s.line->pieces.elementAt(static_cast<uint32_t>(s.piece))->x = Sat(x);
    }
    x += s.width;
  }
}

}  // namespace

int32_t KrSpacedLineHeight(const KrTextBoxFormat* format, int32_t unitHeight) {
  if (format == nullptr) return unitHeight;
  switch (format->spacingRule) {
    case 1:
      return static_cast<int32_t>(static_cast<double>(format->lineSpacing) * unitHeight / 100.0);
    case 0:
      return std::max(unitHeight, format->lineSpacing);
    case 2:
      return format->lineSpacing;
    default:
      return unitHeight;
  }
}

KrTextBoxFormat KrTextBoxLayoutFormat(const KrTextBoxFormat* format) {
  KrTextBoxFormat f = format != nullptr ? *format : KrTextBoxFormat();
  if (f.indent < 0) {
    if (f.leftInset <= 0) {
      f.leftInset = 2 * f.leftInset - f.indent;
      f.indent = -f.leftInset;
    } else {
      f.leftInset = f.leftInset - f.indent;
    }
  }
  return f;
}

void KrReflowTextBox(KrDocView* view, KrObjectList* list, const KrTextBoxFormat* format, int32_t* x, int32_t* y,
                     int32_t keepX, int32_t keepY, bool keep, int32_t first, int32_t last, const int32_t bounds[4],
                     int32_t largestFont) {
  if (view == nullptr || list == nullptr || x == nullptr || y == nullptr || first > last) return;
  if (keep && bounds != nullptr) {
    *x = std::max(*x, Sat(int64_t{keepX} + bounds[0] + (int64_t{bounds[2]} - bounds[0])));
    *y = std::max(*y, Sat(int64_t{keepY} + bounds[1] + (int64_t{bounds[3]} - bounds[1])));
  }
  Layout L;
  L.view = view;
  L.hasFormat = format != nullptr;
  L.format = KrTextBoxLayoutFormat(format);
  L.justified = L.format.alignment == KrTextBoxFormat::kJustify;
  const int32_t margin = ToLog(view, 3);
  const int32_t text = ToLog(view, KrGetRotatedScreenWidth(view->m_nRotation) - 6);
  L.W = text - (L.format.leftInset + L.format.rightInset);
  if (L.justified && L.format.indent != 0) L.W -= margin;
  const int32_t H = ToLog(view, KrGetRotatedScreenHeight(view->m_nRotation)) - 3 * margin;
  *y = Sat(int64_t{*y} + L.format.spaceBefore);
  const int32_t xOrigin = Sat(int64_t{*x} + L.format.leftInset);
  const int32_t yOrigin = *y;
  const KrRecordView* doc = ViewerGetRecordDocument(view);
  KrFontContext ctx;
  int32_t endY = 0;
  bool placed = false;
  int32_t override = 0;

  auto newPiece = [&](KrRunList* line, int32_t run, int32_t unit, int32_t xOffset) {
    line->pieces.append(KrReflowPiece{Sat(int64_t{xOrigin} + xOffset + (L.firstLine ? L.format.indent : 0)),
                                      Sat(int64_t{yOrigin} + L.boxHeight), 0, 0, static_cast<int16_t>(run),
                                      static_cast<int16_t>(unit)});
    return static_cast<int32_t>(line->pieces.count()) - 1;
  };
  // Finishes the output line: its pieces take the line's baseline and the
  // box height moves on by the spaced line height.
  auto finishLine = [&](int32_t mode) {
    Justify(L, L.limit(), mode);
    Place(L, Sat(int64_t{xOrigin} + (L.firstLine ? L.format.indent : 0)));
    const int32_t spacedHeight = L.spaced(L.lineHeight);
    for (const Segment& s : L.segments) {
      if (s.piece < 0 || static_cast<uint32_t>(s.piece) >= s.line->pieces.count()) continue;
      KrReflowPiece* p = s.line->pieces.elementAt(static_cast<uint32_t>(s.piece));
      p->y = Sat(int64_t{yOrigin} + L.boxHeight + L.lineHeight);
      p->lineHeight = spacedHeight;
    }
    L.boxHeight = Sat(int64_t{L.boxHeight} + spacedHeight);
    ++L.lineIndex;
    L.lineWidth = 0;
    L.firstLine = false;
    L.segments.clear();
  };

  for (int32_t i = first; i <= last; ++i) {
    KrDrawRecord* r = list->itemAt(i);
    if (r == nullptr) continue;
    const int32_t type = r->typeId();
    if (type == KrRunList::kType) {
      auto* line = static_cast<KrRunList*>(r);
      line->pieces.resize(0);
      line->wrapCount = 0;
      line->hidden = L.format.alignment;
      const KrDrawRecord* next = i < last ? list->itemAt(i + 1) : nullptr;
      const bool singleNbsp = line->runCount() == 1 && line->runAt(0)->unitCount() == 1 &&
                              line->runAt(0)->unitAt(0) == kNbsp;
      int32_t fontIndex = -1, fontHeight = 0;
      int32_t xOffset = L.lineWidth;
      for (int32_t rr = 0; rr < line->runCount(); ++rr) {
        KrTextRun* run = line->runAt(rr);
        if (run->fontIndex != fontIndex || fontIndex < 0) {
          fontIndex = run->fontIndex;
          const KrFontEntry* entry = doc != nullptr ? doc->fontAt(fontIndex) : nullptr;
          if (largestFont > 0 && override == 0 && next != nullptr && next->typeId() == KrRunList::kType &&
              !singleNbsp) {
            override = largestFont;
          }
          fontHeight = ViewerSelectEntryFont(view, &ctx, entry, 0);
          L.spaceAdvance = TextCharWidthThai(&ctx, 0, 0x20, 0);
        }
        const int32_t unitHeight = override > 0 ? override : fontHeight;
        L.lineHeight = std::max(L.lineHeight, unitHeight);
        if (L.justified) {
          run->widths.resize(static_cast<uint32_t>(run->unitCount()) * sizeof(int32_t));
          for (uint32_t k = 0; k < run->widths.count(); ++k) *run->widths.elementAt(k) = 0;
        }
        int32_t piece = newPiece(line, rr, 0, xOffset);
        Segment seg{line, rr, 0, 0, piece, 0};
        int32_t optPos = -1, optWidth = 0;
        bool leadingSpaces = L.lineWidth == 0;
        for (int32_t p = 0; p < run->unitCount(); ++p) {
          const uint16_t u = run->unitAt(p);
          const int32_t advance = TextCharWidthThai(&ctx, p > 0 ? run->unitAt(p - 1) : 0, u, 0);
          if (p == 0 || IsSpace(u) || u > 0xFF) {
            optPos = p;
            optWidth = L.lineWidth;
          }
          int32_t counted = advance;
          if (L.justified && IsSpace(u) && leadingSpaces) counted = 0;
          if (!IsSpace(u)) leadingSpaces = false;
          if (L.justified) *run->widths.elementAt(static_cast<uint32_t>(p)) = counted;
          const bool lineEmpty = L.lineWidth == 0 && L.segments.empty() && seg.to == seg.from;
          if (!lineEmpty && L.lineWidth + counted > L.limit()) {
            // A cut: with a usable opportunity the line goes back to it.
            int32_t startAt = p;
            if (optPos > 0 && optPos < p && optPos > seg.from) {
              seg.to = optPos;
              seg.width -= L.lineWidth - optWidth;
              L.lineWidth = optWidth;
              startAt = optPos;
            } else {
              seg.to = p;
            }
            if (seg.to > seg.from) L.segments.push_back(seg);
            ++line->wrapCount;
            finishLine(L.firstRecordDone ? 1 : 0);
            const uint16_t o = run->unitAt(startAt);
            const bool space = IsSpace(o);
            // The new line begins with the opportunity unit, measured with
            // its advance (a space there counts nothing in a justified box);
            // a space is not drawn.
            const int32_t begin = space ? startAt + 1 : startAt;
            piece = newPiece(line, rr, begin, 0);
            L.lineWidth = space && L.justified
                              ? 0
                              : TextCharWidthThai(&ctx, startAt > 0 ? run->unitAt(startAt - 1) : 0, o, 0);
            seg = Segment{line, rr, begin, begin, piece, L.lineWidth};
            if (L.justified && space) *run->widths.elementAt(static_cast<uint32_t>(startAt)) = 0;
            leadingSpaces = space;
            optPos = -1;
            p = startAt;  // measuring goes on after it
            seg.to = p + 1;
            continue;
          }
          L.lineWidth += counted;
          seg.width += counted;
          seg.to = p + 1;
        }
        if (seg.to > seg.from) L.segments.push_back(seg);
        xOffset = L.lineWidth;
      }
      L.firstRecordDone = true;
      // The record's end: its lines so far are placed; a paragraph ends
      // with U+00A0.
      if (line->endsWithNbsp()) {
        finishLine(2);
        override = 0;
      } else {
        Justify(L, L.lineWidth, 2);
      }
      endY = Sat(int64_t{yOrigin} + L.boxHeight);
      placed = true;
      continue;
    }
    if (type == KrStyledBox::kType) {
      if (r->index == 65535) continue;
      if (!L.segments.empty()) finishLine(2);
      int32_t w = r->width(false), h = r->height(false);
      if (w > L.W && w > 0) {
        h = static_cast<int32_t>(static_cast<double>(h) * L.W / w);
        w = L.W;
      }
      if (h > H && h > 0) {
        w = static_cast<int32_t>(static_cast<double>(w) * H / h);
        h = H;
      }
      int32_t px = 0;
      if (L.format.alignment == KrTextBoxFormat::kCentre) px = (L.W - w) / 2;
      if (L.format.alignment == KrTextBoxFormat::kRight) px = L.W - w;
      r->setAltRect(Sat(int64_t{xOrigin} + px), Sat(int64_t{yOrigin} + L.boxHeight), w, h);
      L.boxHeight = Sat(int64_t{L.boxHeight} + h);
      ++L.lineIndex;
      L.lineWidth = 0;
      endY = Sat(int64_t{yOrigin} + L.boxHeight);
      placed = true;
      continue;
    }
    if (type == KrBasicShape::kType && static_cast<KrBasicShape*>(r)->shapeKind == KrBasicShape::kLine) {
      if (!L.segments.empty()) finishLine(2);
      const int32_t lx = (text - L.W) / 2;
      const bool horizontal = r->top(false) == r->height(false);
      const int32_t ly = Sat(int64_t{yOrigin} + L.boxHeight);
      r->setAltRect(Sat(int64_t{*x} + lx), ly, Sat(int64_t{*x} + lx + L.W), ly);
      if (!horizontal) L.boxHeight = Sat(int64_t{L.boxHeight} + (std::abs(r->height(false) - r->top(false))));
      ++L.lineIndex;
      L.lineWidth = 0;
      endY = ly;
      placed = true;
      continue;
    }
    if (type == KrPointText::kType) {
      r->setAltRect(Sat(int64_t{xOrigin} + L.lineWidth), Sat(int64_t{yOrigin} + L.boxHeight), 0, 0);
      endY = Sat(int64_t{yOrigin} + L.boxHeight);
      placed = true;
      continue;
    }
    // Shape objects and records of other types are not laid out.
  }
  if (!L.segments.empty()) finishLine(2);
  endY = std::max(endY, Sat(int64_t{yOrigin} + L.boxHeight));
  *y = placed ? Sat(int64_t{endY} + L.format.spaceAfter) : *y;
}
