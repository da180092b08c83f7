/*
 * Turns the payload of a preview command into a request and paints that request into one of two
 * images held by the view. KrFrameOperation is the entry: it takes the current document, works out
 * the payload size and picks the reader and drawing function by code. Codes 290 and 359 share a
 * reader, a drawing routine and the image slot m_pTextPreview, so either one replaces the other's
 * picture; 291 has its own slot. A finished image stays in its slot until it is released or the
 * next request for that slot deletes it.
 */
#include "viewer/views/ViewerFormatPreview.h"

#include <cmath>
#include <cstring>

#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "font/KrFontContext.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/painter/KrPen.h"
#include "graphics/painter/KrStyledLine.h"
#include "image/KrDib.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"

namespace {

// Larger samples are no dialog picture.
constexpr int32_t kMaxSide = 4096;

uint32_t U32(const uint8_t* p, size_t at) {
  uint32_t v;
  // Copied bytewise because the offset need not be aligned for a 32-bit load.
  std::memcpy(&v, p + at, 4);
  return v;
}

// A new 16-bit image of the size in the slot (the old one freed), or null.
KrDib* NewPreview(KrDib** slot, int32_t w, int32_t h) {
  // The old image goes before the size is checked, so a refused request leaves the slot null and
  // not a stale picture.
  delete *slot;
  *slot = nullptr;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return nullptr;
  KrDib* image = KrDibNew();
  if (image == nullptr) return nullptr;
  // The slot gets the image only once its pixels exist; until then this function owns it and must
  // delete it on failure.
  if (image->create(w, h, 16) != 1) {
    delete image;
    return nullptr;
  }
  *slot = image;
  return image;
}

// The sample's font, set up from the request.
void SetUpFont(KrFontContext* font, const KrTextPreviewRequest& r) {
  uint16_t face[33];
  // strnlen stops at 32 bytes, so a name without a terminator is not read past its field.
  const int32_t n =
      KrUtf8ToWide(reinterpret_cast<const uint8_t*>(r.face), int32_t(strnlen(r.face, 32)), face, 32);
  // An empty name leaves the face the font context started with.
  if (n > 0) font->setFaceName(face, n);
  int32_t size = r.fontSize > 0 ? r.fontSize : 12;
  if (size > 1638) size = 1638;
  // Halving rounds up, so 13 becomes 7 and 1 stays 1. Only the size changes: the text is neither
  // raised nor lowered.
  if (r.effects & (kPreviewSuperscript | kPreviewSubscript)) size = (size + 1) / 2;
  font->setSize(size, 1000);
  if (r.effects & kPreviewBold) font->setBold(1);
  if (r.effects & kPreviewItalic) font->setItalic(1);
  if (r.effects & kPreviewRenderFlag) font->setRenderFlag(1);
  if (r.effects & kPreviewEmboss) font->setEmboss(1);
  if (r.effects & kPreviewEngrave) font->setEngrave(1);
  font->setScale(100);
  font->setRotation(0);
  font->setColor(r.textColor & 0xFFFFFF);
  // Comes after all the setters; the caller selects and measures the font only after this.
  font->realize();
}

// One device line of width 1 in the colour.
void Line(KrPainter* p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color,
          uint32_t style = 1) {
  drawLineWithPen(p, x1, y1, x2, y2, 1, color & 0xFFFFFF, 1, style);
}

// Underline and strike-out lines of a text drawn at (x, y), tw wide and th
// high, to `right`.
void Decorations(KrPainter* p, const KrTextPreviewRequest& r, int32_t width, int32_t x, int32_t y,
                 int32_t right, int32_t th) {
  const uint32_t c = r.lineColor;
  // The underline spans the whole image width, while the strike-out below covers only the text. In
  // both pairs the double flag wins when the single one is set too.
  if (r.effects & kPreviewDoubleUnderline) {
    Line(p, 0, y + th + 2, width, y + th + 2, c);
    Line(p, 0, y + th + 4, width, y + th + 4, c);
  } else if (r.effects & kPreviewUnderline) {
    Line(p, 0, y + th + 2, width, y + th + 2, c);
  }
  if (r.effects & kPreviewDoubleStrikeout) {
    Line(p, x, y + th / 2, right, y + th / 2, c);
    // The second line lies a seventh of the text height lower: with y 10 and th 28 the two are at
    // 24 and 28.
    Line(p, x, y + th / 2 + th / 7, right, y + th / 2 + th / 7, c);
  } else if (r.effects & kPreviewStrikeout) {
    Line(p, x, y + th / 2, right, y + th / 2, c);
  }
}

// The emphasis line under the text: dotted for style 1, wavy otherwise.
void Emphasis(KrPainter* p, const KrTextPreviewRequest& r, int32_t x, int32_t right, int32_t y) {
  if ((r.effects & kPreviewEmphasis) == 0) return;
  drawStyledLine(p, x, y, right, y, 1, r.lineColor & 0xFFFFFF, r.emphasisStyle == 1 ? 4 : 9,
                 false);
}

// Draws `sample` as the character or cell sample; `cell` adds the grid and
// the alignments.
int32_t DrawTextSample(KrDocView* view, const KrTextPreviewRequest& r, const KrString& sample,
                       bool cell) {
  if (view == nullptr) return 0;
  KrDib* image = NewPreview(&view->m_pTextPreview, r.width, r.height);
  if (image == nullptr) return 0;
  KrPainter painter;
  if (!painter.begin(image)) return 0;
  KrFontContext font;
  SetUpFont(&font, r);
  KrFontContext* previous = painter.selectFont(&font);
  // Measured after the font is selected, since the position of everything below depends on these
  // two values.
  const int32_t tw = font.textWidth(&sample), th = font.cellHeight();
  image->fill(r.backgroundColor & 0xFFFFFF, 255);
  const int32_t w = r.width, h = r.height;
  // Text wider than the image gets a negative x and loses the same amount at both ends: w 100 and
  // tw 160 give -30.
  int32_t x = (w - tw) / 2, y = (h - th) / 2;
  if (cell) {
    // Edge alignments keep 5 pixels free: right-aligned with w 200 and tw 60 starts at 135.
    x = r.horizontal == 0 ? 5 : r.horizontal == 1 ? w - tw - 5 : (w - tw) / 2;
    y = r.vertical == 4 ? 5 : r.vertical == 6 ? h - th - 5 : (h - th) / 2;
  }
  painter.drawText(&sample, x, y, 0);
  // Bold lengthens the strike-out and emphasis lines by 5 pixels; the underline ignores this
  // value.
  const int32_t right = x + tw + ((r.effects & kPreviewBold) ? 5 : 0);
  Decorations(&painter, r, w, x, y, right, th);
  if (cell) {
    // The 3 x 3 grid.
    const uint32_t grey = 0xC8C8C8;
    // Rounded thirds: a height of 100 puts the lines at 33 and 67.
    const int32_t h1 = int32_t(std::lround(h / 3.0)), h2 = int32_t(std::lround(2 * h / 3.0));
    const int32_t w1 = int32_t(std::lround(w / 3.0)), w2 = int32_t(std::lround(2 * w / 3.0));
    Line(&painter, 0, h1, w, h1, grey);
    Line(&painter, 0, h2, w, h2, grey);
    Line(&painter, w1, 0, w1, h, grey);
    Line(&painter, w2, 0, w2, h, grey);
  }
  // Same row as the first underline, and drawn over it.
  Emphasis(&painter, r, x, right, y + th + 2);
  // The font is a local destroyed before the painter, so the painter must let go of it first.
  painter.selectFont(previous);
  return 1;
}

}  // namespace

bool KrReadTextPreviewRequest(const uint8_t* p, size_t size, bool cell, KrTextPreviewRequest* out) {
  // 60 is the end of the face name (28 + 32), and the cell fields add four bytes. Longer payloads
  // pass, and on failure the output is left untouched.
  if (p == nullptr || out == nullptr || size < (cell ? 64u : 60u)) return false;
  KrTextPreviewRequest r;
  r.width = KrGetU16(p, 0);
  r.height = KrGetU16(p, 2);
  r.fontSize = KrGetI32(p, 4);
  r.effects = U32(p, 8);
  r.textColor = U32(p, 12);
  r.backgroundColor = U32(p, 16);
  r.lineColor = U32(p, 20);
  r.emphasisStyle = KrGetI32(p, 24);
  std::memcpy(r.face, p + 28, 32);
  // The last byte is overwritten, so at most 31 bytes of the name count.
  r.face[31] = 0;
  if (cell) {
    r.horizontal = p[60];
    r.vertical = p[61];
    r.numberKind = p[62];
    r.percent = p[63] & 1;
    r.thousands = (p[63] >> 1) & 1;
  }
  *out = r;
  return true;
}

bool KrReadBorderPreviewRequest(const uint8_t* p, size_t size, KrBorderPreviewRequest* out) {
  if (p == nullptr || out == nullptr || size < 24) return false;
  KrBorderPreviewRequest r;
  r.width = KrGetU16(p, 0);
  r.height = KrGetU16(p, 2);
  r.options = U32(p, 4);
  r.fillColor = U32(p, 8);
  r.edges = U32(p, 12);
  r.lineWeight = KrGetI32(p, 16);
  r.lineStyle = KrGetI32(p, 20);
  *out = r;
  return true;
}

uint32_t KrBorderPenStyle(int32_t lineStyle, bool given) {
  static const uint8_t kStyles[9] = {5, 2, 1, 1, 1, 1, 6, 1, 11};  // indexes 3 .. 11
  // Keeps the table index within 0 to 8; style 9, for example, reads entry 6 and gives 6.
  if (!given || lineStyle < 3 || lineStyle > 11) return 1;
  return kStyles[lineStyle - 3];
}

int32_t ViewerDrawTextPreview(KrDocView* view, const KrTextPreviewRequest& request) {
  return DrawTextSample(view, request, KrString("PreView Text Context"), false);
}

KrString KrCellPreviewText(uint8_t numberKind, bool percent, bool thousands) {
  static const uint16_t kCurrency[7] = {0, 0x20A9, '$', 0x00A3, 0x20AC, 0x00A5, 0x00A5};
  // A currency kind takes precedence over both flags, and percent over thousands. Entry 0 of the
  // table is never read.
  if (numberKind >= 1 && numberKind <= 6) {
    KrString text = KrString(KrChar(kCurrency[numberKind]));
    text += KrString("123");
    return text;
  }
  if (percent) return KrString("123%");
  if (thousands) return KrString("1,234");
  const KrChar units[3] = {KrChar(uint16_t(0xAC00)), KrChar(uint16_t(0xB098)),
                           KrChar(uint16_t(0xB2E4))};
  return KrString(units, 3);
}

int32_t ViewerDrawCellFormatPreview(KrDocView* view, const KrTextPreviewRequest& r) {
  return DrawTextSample(view, r, KrCellPreviewText(r.numberKind, r.percent, r.thousands), true);
}

int32_t ViewerDrawBorderPreview(KrDocView* view, const KrBorderPreviewRequest& r) {
  if (view == nullptr) return 0;
  KrDib* image = NewPreview(&view->m_pBorderPreview, r.width, r.height);
  if (image == nullptr) return 0;
  KrPainter painter;
  if (!painter.begin(image)) return 0;
  const int32_t w = r.width, h = r.height;
  image->fill(0xFFFFFF, 255);
  // Without the fill option the block is white like the rest of the image.
  const uint32_t fill = (r.options & 0x100) ? r.fillColor & 0xFFFFFF : 0xFFFFFF;
  painter.fillSolidRect(20, 5, w - 20, h - 5, fill);
  const double l = 20, t = 5, rr = w - 20, b = h - 5, mx = w / 2, my = h / 2;
  // Draws with whichever pen is selected at the time of the call.
  auto segment = [&](double x1, double y1, double x2, double y2) {
    painter.moveTo(x1, y1);
    painter.lineTo(x2, y2);
  };
  {
    KrPen guide(2, 1, 0xDDDDDDu);
    KrPen* previous = painter.selectPen(&guide);
    // All six guide lines are drawn whatever the request, so edges not asked for still show in
    // light grey.
    for (double y : {t, my, b}) segment(l, y, rr, y);
    for (double x : {l, mx, rr}) segment(x, t, x, b);
    painter.selectPen(previous);
  }
  // Without this option the edge bits have no effect. With it, edges 15 draws the outline, 48 the
  // inner cross and 63 both.
  if (r.options & 0x800) {
    KrPen border(KrBorderPenStyle(r.lineStyle, (r.options & 0x400) != 0), r.lineWeight == 2 ? 3 : 1,
                 0x000000u);
    KrPen* previous = painter.selectPen(&border);
    if (r.edges & 1) segment(l, t, l, b);
    if (r.edges & 2) segment(l, t, rr, t);
    if (r.edges & 4) segment(rr, t, rr, b);
    if (r.edges & 8) segment(l, b, rr, b);
    if (r.edges & 16) segment(mx, t, mx, b);
    if (r.edges & 32) segment(l, my, rr, my);
    painter.selectPen(previous);
  }
  return 1;
}

KrDib* ViewerPreviewImage(KrDocView* view, int32_t code) {
  if (view == nullptr) return nullptr;
  return code == 291 ? view->m_pBorderPreview : view->m_pTextPreview;
}

void ViewerReleasePreviewImage(KrDocView* view, int32_t code) {
  if (view == nullptr) return;
  KrDib** slot = code == 291 ? &view->m_pBorderPreview : &view->m_pTextPreview;
  // Pointers obtained from ViewerPreviewImage for this slot end here. Nulling the slot makes a
  // second release a delete of null, which does nothing.
  delete *slot;
  *slot = nullptr;
}

// The frame operation of the preview codes; other codes are not served here.
int32_t KrFrameOperation(int32_t code, KrEngineCommand* command) {
  KrDocView* view = KrGetDocument();
  if (view == nullptr || view->m_nViewKind == 0 || command == nullptr) return 0;
  const uint8_t* payload = KrPayload(command);
  // Comparing first keeps the unsigned subtraction from wrapping; a command with no payload gets
  // size 0, which both readers refuse.
  const size_t size =
      command->nLength > kKrCommandPayloadOffset ? command->nLength - kKrCommandPayloadOffset : 0;
  switch (code) {
    case 290:
    case 359: {
      KrTextPreviewRequest r;
      if (!KrReadTextPreviewRequest(payload, size, code == 359, &r)) return 0;
      return code == 290 ? ViewerDrawTextPreview(view, r) : ViewerDrawCellFormatPreview(view, r);
    }
    case 291: {
      KrBorderPreviewRequest r;
      if (!KrReadBorderPreviewRequest(payload, size, &r)) return 0;
      return ViewerDrawBorderPreview(view, r);
    }
    default:
      return 0;
  }
}
