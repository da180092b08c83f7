// Font extents through the selected character measurer (the font engine, or
// the cell stand-in without one), so layout and painting agree on them.
#include <algorithm>

#include "kwp/layout/KwpFontExtents.h"

#include <cmath>

#include "equation/OmmlEquation.h"
#include "kwp/model/frames/EquationFrameContent.h"
#include "kwp/records/KrViewport.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/base/KwpFontRecord.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/layout/KwpCharMeasurer.h"

namespace {

constexpr uint8_t kKindText = 0;
constexpr uint8_t kKindAnchor = 3;
constexpr uint8_t kKindMarker = 4;

// Marker cells count as text when flag 0x04 is set, so their font takes part in the extents like
// that of plain text.
bool isTextCell(const KwpCharProps& p) {
  return p.kind == kKindText || (p.kind == kKindMarker && (p.kindFlags & 0x04) != 0);
}

bool subSuper(const KwpCharProps& p) { return (p.style & 0x0003) != 0; }

const uint16_t* faceAt(KwpDoc* doc, int32_t index) {
  const KwpFontRecord* r = doc->m_fonts.getAt(index);
  return r != nullptr ? r->faceName : nullptr;
}

// Sizes in the answer's units: pixels in documents with a kind, else twips.
int32_t mapped(KwpDoc* doc, const KrViewport* viewport, int32_t twips, bool always) {
  // Twips pass through unchanged when the document has no view kind and the caller did not insist
  // on pixels; the *At calls insist, since their viewport may not be the document's own.
  if (!always && doc->m_nViewKind == 0) return twips;
  return KwpLayout::toDevicePixels(viewport, twips, false);
}

const KrViewport* viewOf(KwpDoc* doc) { return &doc->m_viewport; }

int32_t metric(KwpDoc* doc, const KwpCharProps& p, uint16_t code, int32_t size, bool wantAscent,
               const uint16_t* face) {
  if (size <= 0) return 0;
  KwpGlyphRequest r{};
  r.code = code;
  r.size = size;
  // A face given by the caller wins over the record's fonts. Otherwise the character's code picks
  // between the East Asian and the Latin font index, so one record can lead to two faces.
  r.face = face != nullptr
               ? face
               : faceAt(doc, KwpCharProps::usesEastAsianFont(code) ? p.eastAsianFont : p.latinFont);
  r.bold = (p.style & 0x8000) != 0 ? 1 : 0;
  r.italic = (p.style & 0x4000) != 0 ? 1 : 0;
  r.scale = 100;
  KwpCharMeasurer& m = KwpCharMeasurer::current();
  return wantAscent ? m.ascent(r) : m.descent(r);
}

// The equation object of an inline equation frame's content.
const KrTextBox* equationBox(const KwpFrame* f) {
  return EquationFrameContent::equationOf(f);
}

// Walks the cells and measures a font only when its size exceeds the largest measured so far. With
// sizes 200, 400 and 300 in separate records, the first two are measured and the third is skipped,
// so the result is the greatest extent among those measured, not a comparison of all fonts.
int32_t lineExtent(KwpDoc* doc, KwpLine* line, bool wantAscent, const KrViewport* viewport,
                   bool always) {
  if (doc == nullptr || line == nullptr) return 0;
  const int32_t n = line->getCount();
  int32_t result = 0;
  int32_t largest = 0;
  int32_t lastProp = -1;
  for (int32_t i = 0; i < n; ++i) {
    const KwpChar* cell = line->getAt(i);
    if (cell == nullptr) continue;
    const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
    if (isTextCell(p) && cell->code == 10) continue;
    if (cell->propIndex == lastProp) continue;
    int32_t size = 0;
    int32_t extent = -1;
    if (p.kind == kKindAnchor) {
      // An anchor cell's code is the id of its frame, which may be in either of two frame lists.
      // Frames other than equations add nothing to the line's font extent.
      KwpFrame* f = doc->m_floatFrames.findById(cell->code);
      if (f == nullptr) f = doc->m_extraFrames.findById(cell->code);
      if (f == nullptr || f->m_nType != kKwpFrameEquation) continue;
      const KrTextBox* box = equationBox(f);
      if (box == nullptr) continue;
      size = f->getHeight(false, false, false);
      if (size <= largest) continue;
      extent = mapped(doc, viewport, wantAscent ? box->fontAscent() : box->fontMetric(), always);
    } else if (isTextCell(p)) {
      size = p.size;
      if (size <= largest) continue;
      extent = mapped(doc, viewport, metric(doc, p, cell->code, size, wantAscent, nullptr), always);
    } else {
      continue;
    }
    lastProp = cell->propIndex;
    largest = size;
    if (extent > result) result = extent;
  }
  return result;
}

int32_t charDescent(KwpDoc* doc, KwpLine* line, int32_t index, const KrViewport* viewport,
                    bool always) {
  if (doc == nullptr || line == nullptr) return 0;
  const KwpChar* cell = line->getAt(index);
  if (cell == nullptr) return 0;
  const KwpCharProps& p = KwpChar::recordIn(&doc->m_charProps, cell->propIndex);
  if (!isTextCell(p) || cell->code == 10) return 0;
  int32_t size = p.size;
  // Subscript and superscript are measured at 65 percent, cut toward zero: size 210 gives 136.
  // lineExtent() takes the full size for such characters.
  if (subSuper(p)) size = static_cast<int32_t>(size * 0.65);
  return mapped(doc, viewport, metric(doc, p, cell->code, size, false, nullptr), always);
}

}  // namespace

namespace KwpLayout {

int32_t toDevicePixels(const KrViewport* viewport, int32_t twips, bool horizontal) {
  if (viewport == nullptr) return twips;
  double dpi = horizontal ? viewport->dpiX : viewport->dpiY;
  double v = static_cast<double>(twips) * dpi * viewport->zoom / 14400000.0;
  // Rounding works on the magnitude, so 13.5 gives 14 and -13.5 gives -14. For 200 twips at dpi 96
  // and zoom 10000, v is 13.33 and the answer 13. The bounds below keep the cast to int32_t in
  // range.
  v = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483647.0) return -2147483647;
  return static_cast<int32_t>(v);
}

int32_t getLineFontExtent(KwpDoc* doc, KwpLine* line, bool wantAscent) {
  if (doc == nullptr) return 0;
  return lineExtent(doc, line, wantAscent, viewOf(doc), false);
}

int32_t getLineFontExtentAt(KwpDoc* doc, KwpLine* line, bool wantAscent,
                            const KrViewport* viewport) {
  return lineExtent(doc, line, wantAscent, viewport, true);
}

int32_t getCharDescent(KwpDoc* doc, KwpLine* line, int32_t index) {
  if (doc == nullptr) return 0;
  return charDescent(doc, line, index, viewOf(doc), false);
}

int32_t getCharDescentAt(KwpDoc* doc, KwpLine* line, int32_t index, const KrViewport* viewport) {
  return charDescent(doc, line, index, viewport, true);
}

int32_t getDefaultFontDescent(KwpDoc* doc, KwpLine*, const KwpCharProps* props) {
  if (doc == nullptr || props == nullptr) return 0;
  int32_t size = props->size;
  if (subSuper(*props)) size = static_cast<int32_t>(size * 0.65);
  // Entry 1 holds the East Asian default face.
  const int32_t entry = KwpCharProps::usesEastAsianFont(props->eastAsianFont) ? 1 : 0;
  const uint16_t* face = faceAt(doc, entry);
  static const uint16_t kNoFace[] = {0};
  return mapped(doc, viewOf(doc),
                metric(doc, *props, 0x20, size, false, face != nullptr ? face : kNoFace), true);
}

bool inlineEquationSplit(const KwpFrame* frame, int32_t* above, int32_t* below,
                         int32_t* fontDescent) {
  const KrTextBox* box = equationBox(frame);
  const OmmlEquation* eq = static_cast<const OmmlEquation*>(box);
  const MathNode* root = eq != nullptr ? eq->root() : nullptr;
  if (root == nullptr) return false;
  const int32_t height = root->m_box.bottom - root->m_box.top;
  // The baseline must lie within the box. height is at least 1 past this check, which std::clamp
  // needs for its range of 1 to height. On false the outputs are left untouched.
  if (height <= 0 || root->m_baseline <= 0 || root->m_baseline > height) return false;
  // The tree's baseline is its middle line (the text runs' centre); the
  // text's own baseline lies the face's ascent less half an em below the
  // top of the root's first line.
  const int32_t baseline = std::clamp(eq->baselineOffset(), 1, height);
  // The two parts add up to the height: at height 300 an offset of 340 is clamped, giving 300
  // above and 0 below. Outputs the caller does not want may be null.
  if (above != nullptr) *above = baseline;
  if (below != nullptr) *below = height - baseline;
  if (fontDescent != nullptr) *fontDescent = box->fontMetric();
  return true;
}

}  // namespace KwpLayout
