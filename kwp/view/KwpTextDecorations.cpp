// Underline runs, strike-through and marker lines of painted lines.
// Lengths are device pixels; the font extent argument is the line's largest
// font descent, and each character's own descent comes from its font.
#include "kwp/view/KwpTextDecorations.h"

#include <algorithm>
#include <memory>
#include <string>

#include "graphics/painter/KrPainter.h"
#include "image/KrDib.h"
#include "graphics/painter/KrPen.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpFontExtents.h"
#include "kwp/model/document/KwpLayoutDocState.h"
#include "kwp/model/text/KwpLineState.h"
#include "kwp/layout/KwpText.h"
#include "kwp/view/KwpTextFramePainter.h"
#include "kwp/view/KwpTextFramePainter_p.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/layout/KwpLayoutEnv.h"
#include "kwp/model/caret/KwpViewEnv.h"

namespace {

constexpr uint16_t kUnderline = 0x2000;
constexpr uint16_t kStrike = 0x1000;
constexpr uint16_t kSecondColour = 0x0040;

bool isSuper(const KwpCharProps& p) { return (p.style & 0x0001) != 0; }
bool isSub(const KwpCharProps& p) { return (p.style & 0x0002) != 0; }

// A marker line takes its text's colour; blue for text without one of its own.
uint32_t markerColour(const KwpCharProps& p, uint32_t colour) {
  return colour == 0 && (p.extFlags & kKwpExtColourGiven) == 0 ? 0xFF0000 : colour;
}

bool lookedAt(const KwpChar* c, const KwpCharProps& p) {
  bool text = p.kind == 0 || (p.kind == 4 && (p.kindFlags & 0x04) != 0);
  if (text) return c->code != 10 && c->code != 11;
  return p.kind == 2 && p.kindFlags != 0;
}

bool isRtlLetter(uint16_t c) {
  return (c >= 0x0590 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0xFB00 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

// A straight solid line of the thickness.
void straight(KrPainter* painter, int32_t x1, int32_t y, int32_t x2, int32_t thickness,
              uint32_t colour) {
  KrPen pen(0, thickness < 1 ? 1 : thickness, colour);
  KrPen* old = painter->selectPen(&pen);
  painter->drawLine(x1, y, x2, y);
  painter->selectPen(old);
}

void straightVertical(KrPainter* painter, int32_t x, int32_t y1, int32_t y2, int32_t thickness,
                      uint32_t colour) {
  KrPen pen(0, thickness < 1 ? 1 : thickness, colour);
  KrPen* old = painter->selectPen(&pen);
  painter->drawLine(x, y1, x, y2);
  painter->selectPen(old);
}

struct Run {
  bool open = false;
  int32_t x0 = 0, x1 = 0, y = 0, thickness = 1;
  uint16_t style = 0;
  uint32_t colour = 0;
  const KwpCharProps* props = nullptr;
};

void closeRun(KrPainter* painter, Run* run) {
  if (!run->open) return;
  KwpLayout::drawDecorationLine(painter, run->x0, run->y, run->x1, run->y, run->thickness,
                                run->colour, run->props);
  run->open = false;
}

bool isCommentEnd(const KwpChar* c) { return c->getKind() == kKwpCharMemo && (c->getFlags() & 0x02) != 0; }

// The marker icons of the line's commented text: the icon beside the end
// of each comment, at the icon scale, above the line's top.
void paintMarkerIcons(KwpView* view, KrPainter* painter, const KrViewport* viewport, KwpLine* line, int32_t x,
                      int32_t top) {
  if (view == nullptr || view->dualView != 0 || KwpLayoutEnv::current().singleView != 0) return;
  KrDib* icon = view->markerIcon();
  if (icon == nullptr || icon->dib() == nullptr) return;
  int32_t w = 0, h = 0;
  icon->size(&w, &h);
  if (w <= 0 || h <= 0) return;
  const double s = std::max(1.0, (view->iconScale != 0 ? view->iconScale : 1.0) / 2);
  // The icon's size: 18 pixels, scaled with the page while a page is drawn
  // into a picture.
  const int32_t size = view->pointerState == 15 ? view->scaleLength(18) : 18;
  const int32_t n = line->getCount();
  for (int32_t i = 0; i < n; ++i) {
    if (!isCommentEnd(line->getAt(i))) continue;
    const int32_t cx =
        x + KwpLayout::toDevicePixels(viewport, line->m_cellX.at(static_cast<uint32_t>(i)), true);
    const int32_t left = cx - static_cast<int32_t>(8 * s * size / 18);
    const int32_t upper = top - static_cast<int32_t>(10 * s * size / 18);
    painter->stretchImage(left, upper, static_cast<int32_t>(w * s), static_cast<int32_t>(h * s), icon, 0, 0, w, h,
                          0x00CC0020, nullptr);
  }
}

}  // namespace

// The icon file is read again only when the path changes.
KrDib* KwpView::markerIcon() {
  const std::string& path = KwpViewEnv::current().iconPath;
  if (path.empty()) return nullptr;
  if (markerIconPath != path) {
    markerIconPath = path;
    markerIconImage = std::make_unique<KrDib>();
    if (markerIconImage->decodeFile(path.c_str(), 0, 0, 0, 100, nullptr, nullptr) != 1 ||
        markerIconImage->dib() == nullptr)
      markerIconImage.reset();
  }
  return markerIconImage.get();
}

namespace KwpLayout {

bool showsMarkerIcons(const KwpDoc* doc, const KwpLine* line) {
  if (doc == nullptr || line == nullptr || doc->m_bMarkerIcons == 0 || doc->m_nViewKind != 1) return false;
  for (int32_t i = 0; i < line->getCount(); ++i)
    if (isCommentEnd(line->getAt(i))) return true;
  return false;
}

void paintLineDecorations(KwpView* view, KrPainter* painter, const KrViewport* viewport, KwpFrame* frame,
                          KwpLine* line, int32_t x, int32_t y, int32_t, int32_t fontExtent) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || line == nullptr || doc == nullptr || frame == nullptr) return;
  int32_t n = line->getCount();
  if (n <= 0 || line->m_cellX.count() <= static_cast<uint32_t>(n)) return;
  if (showsMarkerIcons(doc, line)) {
    const int32_t ascent = toDevicePixels(viewport, line->m_nExtentA, false);
    paintMarkerIcons(view != nullptr ? view : &doc->m_view, painter, viewport, line, x, y - ascent);
  }
  auto pos = [&](int32_t i) { return line->m_cellX.at(static_cast<uint32_t>(i)); };
  auto props = [&](int32_t i) -> const KwpCharProps& {
    return KwpChar::recordIn(&doc->m_charProps, line->getAt(i)->propIndex);
  };
  // One column: the line's own extent bounds it.
  int32_t bound = pos(n);
  for (int32_t i = 0; i < n; ++i) {
    if (pos(i) > bound) bound = pos(i);
  }
  const int32_t B = y;
  const int32_t D = fontExtent;
  // Word's documents, its RTF and the pages of the HTML family (which Word
  // and the browsers underline the same way) put their lines below the feet.
  const bool wordLines = KwpLayoutDocState::wordLayout(doc) || doc->m_nDocType == kKwpDocRtf ||
                         KwpLayoutDocState::htmlFamily(doc);
  const int32_t A = toDevicePixels(
      viewport, KwpLineState::holdsAnchor(line) ? line->getHeight() : line->m_nExtentA, false);
  Run run;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    const KwpCharProps& p = props(i);
    const bool marker = p.drawsMarkerLine();
    if (!lookedAt(c, p) || ((p.style & (kUnderline | kStrike)) == 0 && !marker)) {
      closeRun(painter, &run);
      continue;
    }
    // Extent along the line.
    int32_t start = pos(i);
    int32_t end = pos(i + 1);
    if (isRtlLetter(c->code)) {
      if (i > 0 && isRtlLetter(line->getAt(i - 1)->code)) {
        end = pos(i - 1);
      } else {
        end = bound;
        for (int32_t k = 0; k <= n; ++k) {
          if (pos(k) > start && pos(k) < end) end = pos(k);
        }
      }
    }
    if (c->code == 32 && end > bound) end = bound;
    if (end <= start) continue;
    const int32_t x0 = x + toDevicePixels(viewport, start, true);
    const int32_t w = toDevicePixels(viewport, end - start, true) + 1;
    const int32_t S = toDevicePixels(viewport, c->code < 255 ? p.altSize : p.size, false);
    const int32_t s = (isSuper(p) || isSub(p)) ? static_cast<int32_t>(S * 0.65) : S;
    int32_t T = toDevicePixels(viewport, p.size, false) / 20;
    if (T < 1) T = 1;
    const uint32_t C = (p.style & kSecondColour) != 0 ? p.backColour : p.textColour;
    const int32_t own = getCharDescentAt(doc, line, i, viewport);
    int32_t underY = B, markY = B - D / 3, strikeY = B - S / 2 + (own - D);
    // B is the baseline the glyph cells are placed from, but the cells hang
    // the line's descent below it and the font engine sets the letters'
    // baseline about a twelfth of the size below a cell's bottom: every
    // decoration moves down by that much, and underlines and marker lines
    // keep another twelfth below the letters' feet instead of crossing them.
    const int32_t toLetters = D + S / 12;
    const int32_t gap = S / 12;
    if (isSuper(p)) {
      bool continues = false;
      if (i + 1 < n) {
        const KwpCharProps& q = props(i + 1);
        continues =
            (run.open || (q.style & kUnderline) != 0) && q.underlineStyle == p.underlineStyle;
      } else {
        continues = run.open;
      }
      underY = continues ? B : B - A + s;
      markY = B - S + s;
      strikeY = B - S + s - s / 2 - own / 2;
    } else if (isSub(p)) {
      underY = B - A / 4 + s / 2;
      markY = B - A / 4 + s / 2 - D / 3;
      strikeY = B - A / 4 - D / 3;
    }
    underY += toLetters + gap;
    markY += toLetters + gap;
    strikeY += toLetters;
    if (wordLines && !isSuper(p) && !isSub(p)) {
      // Word's faces put the underline (a hyperlink's too) about an eighth
      // of the size below the letters' feet and the strike-through about a
      // quarter above them (on the feet and near the tops of capitals
      // before).
      const int32_t feet = B + toLetters + gap;
      underY = markY = feet + (S * 13 + 50) / 100;
      strikeY = feet - (S * 27 + 50) / 100;
    }
    if (marker) {
      straight(painter, x0, markY, x0 + w, T, markerColour(p, C));
      continue;
    }
    if ((p.style & kUnderline) == 0) {
      closeRun(painter, &run);
    } else if (run.open && (c->code == 9 || c->code == 32) && p.underlineStyle == 2) {
      // Words only: the gap between words stays bare.
      closeRun(painter, &run);
      continue;
    } else {
      uint32_t colour = p.underlineColour == 0xFFFFFFFFu ? C : p.underlineColour;
      if (run.open && run.y == underY && run.style == p.underlineStyle && run.colour == colour) {
        // Right-to-left letters stand leftwards of the ones before them:
        // the run grows to whichever side the character lies.
        run.x0 = std::min(run.x0, x0);
        run.x1 = std::max(run.x1, x0 + w);
      } else {
        closeRun(painter, &run);
        run.open = true;
        run.x0 = x0;
        run.x1 = x0 + w;
        run.y = underY;
        run.style = p.underlineStyle;
        run.colour = colour;
        run.thickness = S / 20;
        run.props = &p;
      }
    }
    if ((p.style & kStrike) != 0) {
      int32_t apart = s / 7 > 2 ? s / 7 : 2;
      // Word's double line straddles the single line's place.
      const int32_t first = p.strikeKind == 1 && wordLines ? strikeY - apart / 2 : strikeY;
      if (p.strikeKind == 0 || p.strikeKind == 1) straight(painter, x0, first, x0 + w, T, C);
      if (p.strikeKind == 1) straight(painter, x0, first + apart, x0 + w, T, C);
    }
  }
  closeRun(painter, &run);
}

void paintLineDecorationsVertical(KwpView*, KrPainter* painter, const KrViewport* viewport,
                                  KwpFrame* frame, KwpLine* line, int32_t x, int32_t y, int32_t,
                                  int32_t) {
  KwpDoc* doc = KwpDoc::current();
  if (painter == nullptr || line == nullptr || doc == nullptr || frame == nullptr) return;
  int32_t n = line->getCount();
  if (n <= 0 || line->m_cellX.count() <= static_cast<uint32_t>(n)) return;
  const int32_t direction = KwpPaintDetail::directionOf(frame);
  auto pos = [&](int32_t i) { return line->m_cellX.at(static_cast<uint32_t>(i)); };
  int32_t bound = pos(n);
  for (int32_t i = 0; i < n; ++i) {
    if (pos(i) > bound) bound = pos(i);
  }
  const int32_t ascent = toDevicePixels(viewport, line->m_nExtentA, true);
  // Runs are vertical here: x0 / x1 of the run hold its along-the-line span.
  Run run;
  int32_t runX = 0;
  auto close = [&]() {
    if (!run.open) return;
    KwpLayout::drawDecorationLine(painter, runX, run.x0, runX, run.x1, run.thickness, run.colour,
                                  run.props);
    run.open = false;
  };
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* c = line->getAt(i);
    const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
    const bool marker = p.drawsMarkerLine();
    if (!lookedAt(c, p) || ((p.style & (kUnderline | kStrike)) == 0 && !marker)) {
      close();
      continue;
    }
    int32_t start = pos(i);
    int32_t end = pos(i + 1) < bound ? pos(i + 1) : bound;
    if (end <= start) continue;
    const int32_t length = toDevicePixels(viewport, end - start, false) + 1;
    const int32_t a0 = direction == 4 ? y - toDevicePixels(viewport, end, false)
                                      : y + toDevicePixels(viewport, start, false);
    int32_t size = toDevicePixels(viewport, c->code < 255 ? p.altSize : p.size, true);
    if (KwpText::isUprightByDirection(direction, c->code) != 0) {
      int32_t advance = KwpLayout::measureCharIfAny(doc, &p, c->code, line->cells(), i, 0);
      size = toDevicePixels(viewport, advance, true);
    }
    uint32_t flags = p.style;
    int32_t cx = KwpText::verticalGlyphOffset(direction, &flags, x, ascent, size, false);
    if (isSuper(p) || isSub(p)) size = static_cast<int32_t>(size * 0.65);
    if (direction != 3) cx += size;
    int32_t T = toDevicePixels(viewport, p.size, false) / 20;
    if (T < 1) T = 1;
    const uint32_t C = (p.style & kSecondColour) != 0 ? p.backColour : p.textColour;
    if (marker) {
      straightVertical(painter, cx, a0, a0 + length, T, markerColour(p, C));
      continue;
    }
    if ((p.style & kUnderline) == 0) {
      close();
    } else if (run.open && (c->code == 9 || c->code == 32) && p.underlineStyle == 2) {
      close();
      continue;
    } else {
      uint32_t colour = p.underlineColour == 0xFFFFFFFFu ? C : p.underlineColour;
      if (run.open && runX == cx && run.colour == colour) {
        if (a0 < run.x0) run.x0 = a0;
        if (a0 + length > run.x1) run.x1 = a0 + length;
      } else {
        close();
        run.open = true;
        run.x0 = a0;
        run.x1 = a0 + length;
        runX = cx;
        run.style = p.underlineStyle;
        run.colour = colour;
        run.thickness = length / 20;
        run.props = &p;
      }
    }
    if ((p.style & kStrike) != 0 && (p.strikeKind == 0 || p.strikeKind == 1)) {
      if (direction == 5 || direction == 6) {
        // Across the character, at half its length.
        int32_t mid = a0 + length / 2;
        straight(painter, cx - size, mid, cx, T, C);
        if (p.strikeKind == 1) {
          int32_t gap = length / 7 > 2 ? length / 7 : 2;
          straight(painter, cx - size, mid + gap, cx, T, C);
        }
      } else {
        const int32_t own = getCharDescentAt(doc, line, i, viewport);
        int32_t sx = direction == 3 ? cx - own + size / 2 : cx - own - size / 2;
        straightVertical(painter, sx, a0, a0 + length, T, C);
        if (p.strikeKind == 1) {
          int32_t gap = size / 7 > 2 ? size / 7 : 2;
          straightVertical(painter, sx + gap, a0, a0 + length, T, C);
        }
      }
    }
  }
  close();
}

}  // namespace KwpLayout
