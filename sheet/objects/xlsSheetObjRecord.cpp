// Reading a sheet object from its BIFF OBJ record and, for BIFF8, from the
// drawing layer's properties of its shape.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrOfficeArtFreeForm.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShapeRecords.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "image/KrDibSource.h"
#include "image/KrPictureRecords.h"
#include "image/PictureCache.h"
#include "sheet/window/xlsEmbeddedView.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsObjectRecord.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheetObj.h"

namespace {
// A shadow offset of the drawing layer (EMU, kept within two inches) in twips.
int32_t EmuToShadowTwips(int32_t emu) {
  const int64_t v = std::max<int64_t>(-1828800, std::min<int64_t>(emu, 1828800));
  return static_cast<int32_t>(v >= 0 ? (v + 317) / 635 : -((-v + 317) / 635));
}
}  // namespace

// ---- the cursor -------------------------------------------------------------------------------

uint8_t xlsObjectRecordReader::u8() {
  if (failed_ || remaining() < 1) {
    failed_ = true;
    return 0;
  }
  return data_[pos_++];
}

uint16_t xlsObjectRecordReader::u16() {
  if (failed_ || remaining() < 2) {
    failed_ = true;
    return 0;
  }
  const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
  pos_ += 2;
  return v;
}

void xlsObjectRecordReader::skip(size_t n) {
  if (failed_ || remaining() < n) {
    failed_ = true;
    return;
  }
  pos_ += n;
}

KrString xlsObjectRecordReader::chars(uint32_t count) {
  if (failed_ || count == 0) return KrString();
  bool wide = false;
  if (unicode) wide = (u8() & 1) != 0;
  const size_t unit = wide ? 2 : 1;
  size_t n = count;
  if (failed_ || remaining() / unit < n) {
    n = failed_ ? 0 : remaining() / unit;
    failed_ = true;
  }
  std::u16string units;
  units.reserve(n);
  std::string bytes;
  bool ascii = true;
  for (size_t i = 0; i < n; ++i) {
    if (wide) {
      units.push_back(static_cast<char16_t>(data_[pos_] | (data_[pos_ + 1] << 8)));
    } else {
      const uint8_t b = data_[pos_];
      ascii = ascii && b < 0x80 && b != 0;
      bytes.push_back(static_cast<char>(b));
      units.push_back(b);
    }
    pos_ += unit;
  }
  if (!wide && !ascii && bytes.find('\0') == std::string::npos) {
    // Bytes beyond ASCII go through the file's code page (Latin-1 when no
    // converter takes it).
    KrString text = KrString::fromCodePage(codePage, bytes.c_str());
    if (text.length() > 0) return text;
  }
  return KrString(reinterpret_cast<const KrChar*>(units.data()), static_cast<uint32_t>(units.size()));
}

KrString xlsObjectRecordReader::prefixedText() {
  const uint32_t count = biff8_ ? u16() : u8();
  return failed_ ? KrString() : chars(count);
}

int32_t xlsDrawingProps::gradientStyle() const {
  int32_t k = gradientKind;
  if (k == 1 && fillAngle != 0) {
    const int32_t degrees = ((static_cast<int32_t>(static_cast<int16_t>(fillAngle >> 16)) % 360) + 360) % 360;
    if (degrees == 45 || degrees == 225) k = 3;
    else if (degrees == 135 || degrees == 315) k = 4;
    else if (degrees == 90 || degrees == 270) k = 2;
  }
  static const int8_t kStyles[6][4] = {{2, 3, 6, 7},     {0, 1, 4, 5},     {8, 9, 12, 13},
                                       {11, 10, 14, 15}, {20, 21, 22, 23}, {41, 40, 0, 0}};
  const int32_t v = gradientVariant;
  return k >= 1 && k <= 6 && v >= 1 && v <= 4 ? kStyles[k - 1][v - 1] : 0;
}

void xlsDrawingProps::resetTable() {
  xlsDrawingProps blank;
  blank.type = type;
  blank.id = id;
  blank.group = group;
  blank.flipH = flipH;
  blank.flipV = flipV;
  blank.anchored = anchored;
  blank.childAnchored = childAnchored;
  blank.groupBox = groupBox;
  blank.anchor = anchor;
  blank.child = child;
  blank.box = box;
  *this = std::move(blank);
}

bool xlsReadObjectCommonData(xlsObjectRecordReader& r, xlsObjectCommonData* out) {
  if (out == nullptr) return false;
  xlsObjectCommonData d;
  d.kind = r.u16();
  d.id = r.u16();
  d.options = r.u16();
  if (r.biff8()) {
    d.states[0] = d.options & 1;
    d.states[1] = (d.options >> 4) & 1;
    d.prints = d.states[1] != 0;
    r.skip(12);
  } else {
    static const int kBits[8] = {0, 1, 2, 4, 7, 8, 9, 10};
    for (int i = 0; i < 8; ++i) d.states[i] = static_cast<uint8_t>((d.options >> kBits[i]) & 1);
    // Offsets past the whole cell are read as the whole cell.
    auto offset = [](uint16_t v, int32_t most) { return static_cast<int16_t>(std::min<int32_t>(v, most)); };
    d.anchor.col1 = r.u16();
    d.anchor.dx1 = offset(r.u16(), 1024);
    d.anchor.row1 = r.u16();
    d.anchor.dy1 = offset(r.u16(), 256);
    d.anchor.col2 = r.u16();
    d.anchor.dx2 = offset(r.u16(), 1024);
    d.anchor.row2 = r.u16();
    d.anchor.dy2 = offset(r.u16(), 256);
    d.hasAnchor = true;
    d.macroLength = r.u16();
    r.skip(6);
  }
  if (r.failed()) return false;
  *out = d;
  return true;
}

// ---- the object's readers ---------------------------------------------------------------------

void xlsSheetObj::setEmbeddedView(xlsSheetView* view, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(v, INT32_MAX))); };
  const KrRect rect(x, y, clamp(int64_t{x} + w), clamp(int64_t{y} + h));
  if (m_pEmbedded == nullptr) {
    m_pEmbedded = new xlsEmbeddedView(view, this, rect);
    return;
  }
  m_pEmbedded->setRect(rect.left, rect.top, rect.right, rect.bottom);
}

bool xlsSheetObj::readObjectRecord(xlsObjectRecordReader& reader) {
  xlsObjectCommonData d;
  if (!xlsReadObjectCommonData(reader, &d)) return false;
  if (usesEscherProperties(reader) && reader.drawingProps != nullptr) {
    recordId = d.id;
    recordOptions = d.options;
    std::copy(d.states, d.states + 8, recordStates);
    printsWithSheet = d.prints ? 1 : 0;
    readDrawingProps(reader, d.kind);
  } else {
    applyObjectCommonData(d);
  }
  return true;
}

void xlsSheetObj::applyObjectCommonData(const xlsObjectCommonData& d) {
  setId(d.id);
  recordId = d.id;
  recordOptions = d.options;
  std::copy(d.states, d.states + 8, recordStates);
  printsWithSheet = d.prints ? 1 : 0;
  if (d.hasAnchor) {
    anchor = d.anchor;
    ooxmlOffsets = false;
    anchorKind = 2;
  }
}

void xlsSheetObj::readCommonDrawingProps(const xlsDrawingProps& p) {
  setId(p.id);
  if (p.anchored) anchor = p.anchor;
  ooxmlOffsets = false;
  if (p.childAnchored) logical = p.child;
  setRotation(p.rotation);
  setFlips(p.flipH, p.flipV);
  if (p.hidden) visible = 0;
  if (!p.name.empty()) {
    name = KrString(reinterpret_cast<const KrChar*>(p.name.data()), static_cast<uint32_t>(p.name.size()));
    recordName = name;
  }
  if (!p.description.empty()) {
    description =
        KrString(reinterpret_cast<const KrChar*>(p.description.data()), static_cast<uint32_t>(p.description.size()));
    // The object record's second text is the description too.
    text2 = description;
  }
}

void xlsGroupBase::readDrawingProps(const xlsObjectRecordReader& reader, uint16_t) {
  if (reader.drawingProps == nullptr) return;
  readCommonDrawingProps(*reader.drawingProps);
  if (reader.drawingProps->group) childBox = reader.drawingProps->box;
}

void xlsChartFrame::readDrawingProps(const xlsObjectRecordReader& reader, uint16_t kind) {
  xlsGroupBase::readDrawingProps(reader, kind);
  if (reader.drawingProps == nullptr) return;
  const xlsDrawingProps& p = *reader.drawingProps;
  hasShadow = p.shadow ? 1 : 0;
  if (!p.shadow) return;
  shadowColour = paletteColorToRgb(p.shadowColour, false);
  shadowDx = EmuToShadowTwips(p.shadowX);
  shadowDy = EmuToShadowTwips(p.shadowY);
}

bool xlsChartFrame::readObjectRecord(xlsObjectRecordReader& reader) {
  const bool ok = xlsGroup::readObjectRecord(reader);
  // The chart records belong to the frame whatever its record says.
  if (reader.chart != nullptr && *reader.chart) chartStream = std::move(*reader.chart);
  return ok;
}

void xlsSheetObj::readDrawingProps(const xlsObjectRecordReader& reader, uint16_t kind) {
  if (reader.drawingProps == nullptr) return;
  const xlsDrawingProps& p = *reader.drawingProps;
  readCommonDrawingProps(p);
  if (kind == kKindChart) return;
  const bool picture = p.type == kPictureFrame || kind == kKindPicture;
  const int32_t type = p.type;
  const bool freeForm = !picture && (type == 0 || type == 100) && !p.vertices.empty();
  // WordArt draws its text along its preset's path.
  const bool wordArt = !picture && type >= 136 && type <= 175 && !p.wordArtText.empty();
  const int32_t preset = freeForm ? 0
                         : wordArt ? type
                         : type > 0 && type != kTextBox && type != kPictureFrame && IsSupportedPresetNumber(type) ? type
                                                                                                                  : 1;
  KrShape* shape = KrShape::create(preset, KrRect(0, 0, 0, 0));
  if (shape == nullptr) return;
  shape->m_bOoxmlSource = 0;
  setShape(shape);
  if (wordArt) readWordArtProps(p);
  if (freeForm && !readGeometryProps(p)) {
    // Vertices that are refused leave the free form a rectangle.
    shape->clearCustomProps();
    shape->m_nPreset = 1;
  } else if (freeForm) {
    auto geometry = std::make_shared<xlsFreeFormGeometry>();
    geometry->vertices = p.vertices;
    geometry->segments = p.segments;
    geometry->guides = p.guides;
    for (int k = 0; k < 4; ++k) geometry->box[k] = p.geometry[k];
    this->freeForm = std::move(geometry);
  }
  for (int32_t i = 0; i < 8; ++i) {
    if (p.adjustGiven[i] != 0) shape->setAdjustValue(i, p.adjust[i]);
  }
  shape->m_nRotation = getRotation();
  shape->m_bFlipH = p.flipH ? 1 : 0;
  shape->m_bFlipV = p.flipV ? 1 : 0;
  setShapeType(freeForm ? kFreeform : type == 0 ? kRect : type);
  if (picture) {
    pictureFlag = 1;
    shape->m_fill.reset(kFillNone);
    readPictureRef(p, reader.blips);
    if (p.contrast != 0) shape->picture()->setContrast(p.contrast, 1);
    if (p.brightness != 0) shape->picture()->setBrightness(p.brightness, 1);
    if (p.transparentGiven) shape->picture()->setTransparentColor(paletteColorToRgb(p.transparentColour, true));
  } else {
    readFillPropsEx(p, reader.blips);
  }
  // A picture is outlined only when its properties say so.
  if (picture && !p.lineSet) shape->m_line.m_nStyle = 0;
  else readLinePropsEx(p);
  readShadowProps(p);
  readThreeDProps(p);
  // The object's own formats take the palette slots nearest to the colours
  // the properties give (the painter's colours are 0x00BBGGRR).
  auto rgb = [](uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
  const bool filled = p.filled && !picture;
  m_fill.set(filled ? 1 : 0, nearestPaletteSlot(rgb(paletteColorToRgb(p.fillColour, true)), 1),
             nearestPaletteSlot(rgb(paletteColorToRgb(p.fillBackColour, true)), 0), 0);
  const bool lined = p.lined && (!picture || p.lineSet);
  const int64_t weight = std::max<int64_t>(0, std::min<int64_t>(p.lineWidth / 635, 32767));
  m_line.set(lined ? 1 : 255, nearestPaletteSlot(rgb(paletteColorToRgb(p.lineColour, false)), 0),
             static_cast<int32_t>(weight), 0);
  if (p.hyperlinkGiven && (!p.hyperlinkTarget.empty() || !p.hyperlinkLocation.empty())) {
    auto* link = new xlsObjHyperlink();
    link->kind = p.hyperlinkKind;
    link->address = KrString(reinterpret_cast<const KrChar*>(p.hyperlinkTarget.data()),
                             static_cast<uint32_t>(p.hyperlinkTarget.size()));
    link->location = KrString(reinterpret_cast<const KrChar*>(p.hyperlinkLocation.data()),
                              static_cast<uint32_t>(p.hyperlinkLocation.size()));
    setHyperlink(link);
  }
}

namespace {

double HighHalfOf(uint32_t v) { return static_cast<double>(static_cast<int32_t>(v) >> 16); }

// The body's fields from its 3-D properties.
void ApplyBodyProp(ShapeExtrusion* e, uint16_t id, uint32_t v) {
  const int32_t value = static_cast<int32_t>(v);
  switch (id) {
    case 0x280: e->m_dSpecularity = HighHalfOf(v); break;
    case 0x281: e->m_dDiffusity = HighHalfOf(v); break;
    case 0x282: e->m_nShininess = value; break;
    case 0x283: e->m_nEdgeThickness = value; break;
    case 0x284: e->m_nForeDepth = value; break;
    case 0x285: e->m_nBackDepth = value; break;
    case 0x286: e->m_nExtrudePlane = value; break;
    case 0x287: e->m_nColor = value; break;
    case 0x288: e->m_nColorMode = value; break;
    case 0x2BC: e->m_bFlag1 = static_cast<uint8_t>(v); break;
    case 0x2BD: e->m_bMetal = static_cast<uint8_t>(v); break;
    case 0x2BE: e->m_bFlag3 = static_cast<uint8_t>(v); break;
    case 0x2BF: e->m_nFlags = v; break;
    default: break;
  }
}

// How the body is seen, from its 3-D style properties.
void ApplyViewProp(ShapeExtrusionView* w, uint16_t id, uint32_t v) {
  const int32_t value = static_cast<int32_t>(v);
  switch (id) {
    case 0x2C0: w->m_dRotationY = HighHalfOf(v); break;
    case 0x2C1: w->m_dRotationX = HighHalfOf(v); break;
    case 0x2C2: w->m_nRotationAxisX = value; break;
    case 0x2C3: w->m_nRotationAxisY = value; break;
    case 0x2C4: w->m_nRotationAxisZ = value; break;
    case 0x2C5: w->m_dRotationAngle = HighHalfOf(v); break;
    case 0x2C6: w->m_dRotationCenterX = value; break;
    case 0x2C7: w->m_dRotationCenterY = value; break;
    case 0x2C8: w->m_nRotationCenterZ = value; break;
    case 0x2C9: w->m_nRenderMode = value; break;
    case 0x2CA: w->m_dTolerance = value; break;
    case 0x2CB: w->m_nViewpointX = value; break;
    case 0x2CC: w->m_nViewpointY = value; break;
    case 0x2CD: w->m_nViewpointZ = value; break;
    case 0x2CE: w->m_dOriginX = value; break;
    case 0x2CF: w->m_dOriginY = value; break;
    case 0x2D0: w->m_dSkewAngle = HighHalfOf(v); break;
    case 0x2D1: w->m_nSkewAmount = value; break;
    case 0x2D2: w->m_dAmbient = value / 65536.0; break;
    case 0x2D3: w->m_nKeyLightX = value; break;
    case 0x2D4: w->m_nKeyLightY = value; break;
    case 0x2D5: w->m_nKeyLightZ = value; break;
    case 0x2D6: w->m_dKeyLightLevel = value; break;
    case 0x2D7: w->m_nFillLightX = value; break;
    case 0x2D8: w->m_nFillLightY = value; break;
    case 0x2D9: w->m_nFillLightZ = value; break;
    case 0x2DA: w->m_dFillLightLevel = value; break;
    case 0x2FB: w->m_bConstrainRotation = static_cast<uint8_t>(v); break;
    case 0x2FC: w->m_bRotationCenterAuto = static_cast<uint8_t>(v); break;
    case 0x2FD: w->m_bParallel = static_cast<uint8_t>(v); break;
    case 0x2FE: w->m_bKeyHarsh = static_cast<uint8_t>(v); break;
    case 0x2FF: w->m_nStyleFlags = v; break;
    default: break;
  }
}

}  // namespace

void xlsSheetObj::readThreeDProps(const xlsDrawingProps& p) {
  if (m_pShape == nullptr || p.threeD.empty()) return;
  // The body exists when its booleans say so; the view when its own do.
  bool body = false, view = false;
  for (const auto& e : p.threeD) {
    if (e.first == 0x2BF && (e.second & 0x8008) != 0) body = true;
    if (e.first == 0x2FF) view = true;
  }
  if (!body && !view) return;
  try {
    for (const auto& e : p.threeD) {
      if (body && e.first < 0x2C0) {
        if (m_pShape->m_pExtrusion == nullptr) m_pShape->m_pExtrusion = new ShapeExtrusion;
        ApplyBodyProp(m_pShape->m_pExtrusion, e.first, e.second);
      } else if (view && e.first >= 0x2C0) {
        if (m_pShape->m_pExtrusionView == nullptr) m_pShape->m_pExtrusionView = new ShapeExtrusionView;
        ApplyViewProp(m_pShape->m_pExtrusionView, e.first, e.second);
      }
    }
    // A body switched on draws in 3-D.
    if (m_pShape->m_pExtrusion != nullptr && (m_pShape->m_pExtrusion->m_nFlags & kExtrusionOn) == kExtrusionOn)
      m_pShape->ensureExtrusion();
  } catch (const std::bad_alloc&) {
    m_pShape->removeExtrusion();
  }
}

void xlsSheetObj::readWordArtProps(const xlsDrawingProps& p) {
  if (m_pShape == nullptr) return;
  auto* path = new ShapeTextPath();
  path->m_strText = KrString(reinterpret_cast<const KrChar*>(p.wordArtText.data()),
                             static_cast<uint32_t>(p.wordArtText.size()));
  // Centred, left, right; stretched and justified lines are the text
  // layout's own.
  path->m_nAlign = p.wordArtAlign == 1 ? 2 : p.wordArtAlign == 2 ? 1 : p.wordArtAlign == 3 ? 3 : 0;
  path->m_nSize = std::max(1, std::min(p.wordArtSize, 4000));
  path->m_bBold = p.wordArtBold;
  path->m_bItalic = p.wordArtItalic;
  path->m_bUnderline = p.wordArtUnderline;
  path->m_bStrike = p.wordArtStrike;
  path->m_bVertical = p.wordArtVertical;
  delete m_pShape->m_pTextPath;
  m_pShape->m_pTextPath = path;
}

uint32_t xlsSheetObj::paletteColorToRgb(uint32_t v, bool fill) const {
  const uint8_t flags = static_cast<uint8_t>(v >> 24);
  if ((flags & 0x08) != 0 || (flags & 0x01) != 0) {
    const int32_t index = static_cast<int32_t>(v & 0xFF);
    const xlsPalette* palette = m_pBook != nullptr ? m_pBook->getPalette() : nullptr;
    if (index == 0x40 || index == 0x51) return 0x000000;  // window text, tooltip text
    if (index == 0x41) return 0xFFFFFF;                   // window background
    if (index == 0x50) return 0xE1FFFF;                   // tooltip background
    // The palette keeps 0x00RRGGBB; the painter takes 0x00BBGGRR.
    if (palette != nullptr && index < palette->getCount())
      return palette->getColorRef(static_cast<uint32_t>(index)) & 0xFFFFFF;
    return fill ? 0xFFFFFF : 0x000000;
  }
  if ((flags & 0x10) != 0) return fill ? 0xFFFFFF : 0x000000;  // a system colour
  return v & 0xFFFFFF;
}

namespace {

// The hatch that a picture file of 8 x 8 one-bit pixels shows (its set
// bits, else their inverse) as a pattern number from 1; 0 when the file is
// no such bitmap or its rows are no hatch.
int32_t HatchOfBitmapFile(const uint8_t* file, uint32_t size) {
  auto u16 = [file](uint32_t at) { return static_cast<uint32_t>(file[at] | (file[at + 1] << 8)); };
  auto u32 = [&](uint32_t at) { return u16(at) | (u16(at + 2) << 16); };
  if (file == nullptr || size < 14 + 40 + 8 + 32 || file[0] != 'B' || file[1] != 'M') return 0;
  const int32_t width = static_cast<int32_t>(u32(18)), height = static_cast<int32_t>(u32(22));
  const uint32_t pixels = u32(10);
  if (u16(28) != 1 || width != 8 || (height != 8 && height != -8) || pixels > size || size - pixels < 32) return 0;
  // Rows of four bytes, the last first unless the height is negative.
  uint8_t rows[8];
  for (int32_t r = 0; r < 8; ++r) rows[r] = file[pixels + 4 * static_cast<uint32_t>(height > 0 ? 7 - r : r)];
  int32_t n = KrPatternFromRows(rows);
  if (n < 0) {
    for (uint8_t& b : rows) b = static_cast<uint8_t>(~b);
    n = KrPatternFromRows(rows);
  }
  return n < 0 ? 0 : n + 1;
}

// A colour that names one of the shape's own colours (a system colour of
// low byte 0xF0 to 0xF7 or 0xFF), in the painter's order, made darker (1)
// or lighter (2) in bits 8..11 by the parameter in bits 16..23: a
// one-colour shade's second colour is the fill colour made darker, which
// drew as white. Other colours go through toRgb as they are.
template <typename ToRgb>
uint32_t ShapeColourToRgb(const xlsDrawingProps& p, uint32_t v, bool fill, ToRgb toRgb) {
  if ((v >> 24) != 0x10) return toRgb(v, fill);
  uint32_t base;
  switch (v & 0xFF) {
    case 0xF0: case 0xF4: case 0xFF: base = p.fillColour; break;
    case 0xF1: base = p.lineSet ? p.lineColour : p.fillColour; break;
    case 0xF2: case 0xF6: base = p.lineColour; break;
    case 0xF3: base = p.shadowColour; break;
    case 0xF5: base = p.fillBackColour; break;
    case 0xF7: base = p.fillSet ? p.fillColour : p.lineColour; break;
    default: return toRgb(v, fill);
  }
  // The named colour itself may be a system colour: not followed again.
  const uint32_t rgb = toRgb((base >> 24) == 0x10 ? 0x10000000u : base, fill) & 0xFFFFFF;
  const uint32_t change = (v >> 8) & 0x0F;
  if (change != 1 && change != 2) return rgb;
  const int32_t percent = static_cast<int32_t>(((v >> 16) & 0xFF) / 255.0 * 100.0);
  return ScaleColorBrightness(rgb, change == 1 ? percent : 200 - percent) & 0xFFFFFF;
}

// The bytes of a picture of the workbook's store, or null.
const uint8_t* PictureBytes(xlsBook* book, uint32_t id, uint32_t* size) {
  PictureCache* cache = book != nullptr ? book->peekPictures() : nullptr;
  const PictureCacheEntry* entry = cache != nullptr ? cache->find(id) : nullptr;
  const KrDibSource* source = entry != nullptr && entry->m_pImage != nullptr ? entry->m_pImage->source() : nullptr;
  if (source == nullptr || source->m_pData == nullptr) return nullptr;
  *size = source->m_nSize;
  return source->m_pData;
}

}  // namespace

void xlsSheetObj::readFillPropsEx(const xlsDrawingProps& p, const std::vector<uint32_t>* blips) {
  KrShape* shape = m_pShape;
  if (shape == nullptr) return;
  const auto colour = [this, &p](uint32_t v) {
    return ShapeColourToRgb(p, v, true, [this](uint32_t c, bool f) { return paletteColorToRgb(c, f); });
  };
  // The fill's picture: its own, or the drawing group's by number (the
  // picture property where the fill names none).
  const uint32_t number = p.fillBlip != 0 ? p.fillBlip : p.blip;
  const uint32_t blip = p.fillPicture != 0 ? p.fillPicture
                        : blips != nullptr && number >= 1 && number <= blips->size() ? (*blips)[number - 1]
                                                                                     : 0;
  if (p.filled && p.fillType >= 4 && p.fillType <= 8) {
    // A shade from the fill colour to the second one.
    shape->m_fill.reset(kFillGradient);
    shape->m_fill.setColor(colour(p.fillColour));
    shape->m_fill.setBackColor(colour(p.fillBackColour));
    shape->m_fill.m_nGradientStyle = p.gradientStyle();
    shape->m_fill.m_nAlpha = p.fillAlpha;
    // A shade of several colours goes through each at its place (in
    // percent of the way).
    for (const auto& stop : p.shadeColours) {
      const int64_t place = std::max<int64_t>(0, std::min<int64_t>(stop.second, 65536));
      shape->m_fill.addGradientStop(static_cast<uint8_t>((place * 100 + 32768) / 65536),
                                    colour(stop.first), 0, 0);
    }
  } else if (p.filled && (p.fillType == 3 || p.fillType == 2) && blip != 0 && m_pBook != nullptr) {
    // A picture, or a texture: the picture repeated at its own size.
    shape->m_fill.reset(kFillPicture);
    shape->m_fill.picture()->m_nPictureId = blip;
    if (p.fillType == 2) {
      shape->m_fill.m_bTile = 1;
      shape->m_fill.picture()->m_bTiled = 1;
    }
    shape->preparePictures(m_pBook->getPictures());
  } else if (p.filled && p.fillType == 1 && blip != 0 && m_pBook != nullptr) {
    // A pattern: its 8 x 8 bitmap names the hatch, drawn in the fill colour
    // on the second one; a bitmap that is no hatch fills solid.
    uint32_t size = 0;
    const uint8_t* file = PictureBytes(m_pBook, blip, &size);
    const int32_t hatch = file != nullptr ? HatchOfBitmapFile(file, size) : 0;
    shape->m_fill.reset(hatch > 0 ? kFillPattern : kFillSolid);
    if (hatch > 0) shape->m_fill.setPattern(hatch);
    shape->m_fill.setColor(colour(p.fillColour));
    shape->m_fill.setBackColor(colour(p.fillBackColour));
    shape->m_fill.m_nAlpha = p.fillAlpha;
  } else if (p.filled && (p.fillType == 0 || !p.fillSet || p.fillType != 3)) {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(colour(p.fillColour));
    shape->m_fill.m_nAlpha = p.fillAlpha;
  } else {
    shape->m_fill.reset(kFillNone);
  }
}

void xlsSheetObj::readLinePropsEx(const xlsDrawingProps& p) {
  KrShape* shape = m_pShape;
  if (shape == nullptr) return;
  if (!p.lined) {
    shape->m_line.m_nStyle = 0;
    return;
  }
  // Solid; the system dash, dot, dash dot and dash dot dot; then the
  // dot, dash, long dash, dash dot, long dash dot and long dash dot dot.
  static const int32_t kStyles[] = {1, 4, 2, 6, 11, 3, 5, 8, 6, 9, 10};
  shape->m_line.m_nStyle = static_cast<uint8_t>(p.dash >= 0 && p.dash < 11 ? kStyles[p.dash] : 1);
  shape->m_line.m_crColor =
      ShapeColourToRgb(p, p.lineColour, false, [this](uint32_t c, bool f) { return paletteColorToRgb(c, f); });
  // Whole twips, cut toward zero; a line is at least one twip wide.
  shape->m_line.m_nWidth = std::max<int32_t>(1, static_cast<int32_t>(p.lineWidth / 635));
  shape->m_line.m_bHasWidth = 1;
  // Single, double, thick-thin, thin-thick, triple.
  shape->m_line.m_nCompound = static_cast<uint8_t>(p.lineStyle + 1);
  shape->m_line.m_nAlpha = p.lineAlpha;
  // Arrowheads: the drawing layer's triangle, stealth, diamond, oval and
  // open kinds in the line format's order (triangle, open, stealth, diamond,
  // oval); size classes as 1 + 3 x width + length, medium where a class is
  // outside 0..2.
  static const int32_t kEndKinds[6] = {0, 1, 3, 4, 5, 2};
  const auto kind = [](int32_t k) { return k >= 0 && k <= 5 ? kEndKinds[k] : 0; };
  const auto size = [](int32_t width, int32_t length) {
    return width >= 0 && width <= 2 && length >= 0 && length <= 2 ? 1 + 3 * width + length : 5;
  };
  if (kind(p.startArrow) != 0 || kind(p.endArrow) != 0) {
    shape->m_line.setEndKinds(kind(p.startArrow), kind(p.endArrow));
    shape->m_line.setStartSize(size(p.startArrowWidth, p.startArrowLength));
    shape->m_line.setEndSize(size(p.endArrowWidth, p.endArrowLength));
  }
}

void xlsSheetObj::readShadowProps(const xlsDrawingProps& p) {
  if (m_pShape == nullptr || !p.shadow) return;
  KrShadowFormat shadow;
  shadow.reset(kFillSolid);
  shadow.setColor(
      ShapeColourToRgb(p, p.shadowColour, false, [this](uint32_t c, bool f) { return paletteColorToRgb(c, f); }));
  shadow.m_nShadowType = 0;
  shadow.m_nOffsetX = EmuToShadowTwips(p.shadowX);
  shadow.m_nOffsetY = EmuToShadowTwips(p.shadowY);
  if (p.shadowExtras) {
    shadow.m_nShadowType = p.shadowType;
    shadow.m_crBackColor =
        ShapeColourToRgb(p, p.shadowHighlight, false, [this](uint32_t c, bool f) { return paletteColorToRgb(c, f); });
    shadow.m_nAlpha = p.shadowAlpha;
    shadow.m_nSecondOffsetX = EmuToShadowTwips(p.shadowSecondX);
    shadow.m_nSecondOffsetY = EmuToShadowTwips(p.shadowSecondY);
    shadow.m_nScaleXToX = p.shadowScale[0];
    shadow.m_nScaleYToX = p.shadowScale[1];
    shadow.m_nScaleXToY = p.shadowScale[2];
    shadow.m_nScaleYToY = p.shadowScale[3];
    shadow.m_nPerspectiveX = p.shadowPerspective[0];
    shadow.m_nPerspectiveY = p.shadowPerspective[1];
    shadow.m_nOriginX = p.shadowOrigin[0];
    shadow.m_nOriginY = p.shadowOrigin[1];
  }
  m_pShape->setShadow(shadow);
}

bool xlsSheetObj::readGeometryProps(const xlsDrawingProps& p) {
  if (m_pShape == nullptr) return false;
  KrOfficeArtFreeFormData d;
  d.vertices = p.vertices.data();
  d.verticesSize = p.vertices.size();
  d.segments = p.segments.data();
  d.segmentsSize = p.segments.size();
  d.guides = p.guides.data();
  d.guidesSize = p.guides.size();
  for (int k = 0; k < 4; ++k) d.geometry[k] = p.geometry[k];
  return KrShapeSetOfficeArtFreeForm(m_pShape, d);
}

void xlsSheetObj::readPictureRef(const xlsDrawingProps& p, const std::vector<uint32_t>* blips) {
  KrShape* shape = m_pShape;
  const uint32_t id = blips != nullptr && p.blip >= 1 && p.blip <= blips->size() ? (*blips)[p.blip - 1] : 0;
  if (shape == nullptr || id == 0 || m_pBook == nullptr) return;
  pictureId = id;
  shape->picture()->m_nPictureId = id;
  shape->picture()->m_nMode = 0;
  if (p.crop[0] != 0 || p.crop[1] != 0 || p.crop[2] != 0 || p.crop[3] != 0) {
    // Fractions past the picture are left out.
    auto fraction = [](int32_t v) { return std::max(-1.0, std::min(1.0, v / 65536.0)); };
    KrCropRect crop{};
    crop.set = 1;
    crop.top = fraction(p.crop[0]);
    crop.bottom = fraction(p.crop[1]);
    crop.left = fraction(p.crop[2]);
    crop.right = fraction(p.crop[3]);
    shape->picture()->setCrop(&crop);
  }
  shape->preparePictures(m_pBook->getPictures());
}
