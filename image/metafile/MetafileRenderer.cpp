#include "image/metafile/MetafileRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/context/KrSetErrorCode.h"
#include "common/services/KrUnits.h"
#include "graphics/painter/KrPainter.h"
#include "graphics/fills/KrRegion.h"
#include "image/KrDib.h"
#include "image/metafile/MfPlayer_p.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kPlaceableSize = 22;
constexpr uint32_t kWmfHeaderSize = 18;
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kTimeCheckMaxStep = 4096;

uint32_t rd32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

// ---------------------------------------------------------------------------
// Headers and sizes.

int32_t WmfReadHeader(const uint8_t* data, uint32_t size, bool* placeable, int16_t box[4],
                      uint16_t* unitsPerInch) {
  uint32_t pos = 0;
  *placeable = false;
  if (data == nullptr) return -1;
  if (size >= kPlaceableSize && rd32(data) == kPlaceableKey) {
    *placeable = true;
    for (int i = 0; i < 4; ++i) box[i] = static_cast<int16_t>(rd16(data + 6 + 2 * i));
    *unitsPerInch = rd16(data + 14);
    pos = kPlaceableSize;
  }
  if (size - pos < kWmfHeaderSize) {
    *placeable = false;
    return -1;
  }
  const uint8_t* h = data + pos;
  const uint16_t type = rd16(h), headerSize = rd16(h + 2), version = rd16(h + 4);
  if ((type == 1 || type == 2) && headerSize == 9 && (version == 0x0100 || version == 0x0300)) {
    return static_cast<int32_t>(pos + kWmfHeaderSize);
  }
  *placeable = false;
  return -1;
}

int32_t EmfCheckHeader(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size < 108) return 0;
  return rd32(data + 40) == kEmfSignature ? 1 : 0;
}

int32_t WmfScanBounds(const uint8_t* data, uint32_t size, uint32_t start, KrRect* out) {
  int32_t mapMode = 8, sawMode = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  bool origin = false, extent = false;
  uint32_t pos = start;
  while (size - pos >= 6 && !(origin && extent)) {
    MfRecord rec{data + pos, size - pos};
    const uint64_t bytes = uint64_t{rec.u32(0)} * 2;
    if (bytes < 6 || bytes > size - pos) break;
    rec.size = static_cast<uint32_t>(bytes);
    const uint16_t fn = rec.u16(4);
    if (fn == 0 || fn >= 0x1000) break;
    if (fn == 0x0103) {
      mapMode = rec.u16(6);
      sawMode = 1;
    } else if (fn == 0x020B) {
      y = rec.s16(6), x = rec.s16(8), origin = true;
    } else if (fn == 0x020C) {
      cy = rec.s16(6), cx = rec.s16(8);
      if (int64_t{cx} * cy >= 2) extent = true;
    }
    pos += rec.size;
  }
  if (!(origin && extent)) {
    *out = KrRect(0, 0, 800, 800);
    return sawMode;
  }
  static const int32_t kNum[7] = {96, 96, 96, 96, 96, 1, 1};
  static const int32_t kDen[7] = {254, 2540, 100, 1000, 1440, 1, 1};
  int32_t num = 1, den = 1;
  if (mapMode >= 2 && mapMode <= 8) num = kNum[mapMode - 2], den = kDen[mapMode - 2];
  const int32_t left = KrMulDivF(x, num, den), top = KrMulDivF(y, num, den);
  *out = KrRect(left, top, MfClamp32(int64_t{left} + KrMulDivF(cx, num, den)),
                MfClamp32(int64_t{top} + KrMulDivF(cy, num, den)));
  out->normalize();
  return sawMode;
}

int8_t MetafileGetInfo(MetafileRenderer* renderer, const uint8_t* data, uint32_t size,
                       MetafileInfo* info, int32_t keepSize) {
  if (info == nullptr || data == nullptr) return 0;
  *info = MetafileInfo();
  bool placeable = false;
  int16_t box[4] = {0, 0, 0, 0};
  uint16_t upi = 0;
  const int32_t start = WmfReadHeader(data, size, &placeable, box, &upi);
  if (start < 0) {
    if (EmfCheckHeader(data, size) != 1) return 0;
    const int32_t l = static_cast<int32_t>(rd32(data + 24)), t = static_cast<int32_t>(rd32(data + 28));
    const int32_t r = static_cast<int32_t>(rd32(data + 32)), b = static_cast<int32_t>(rd32(data + 36));
    info->width = std::max(1, KrMulDiv(MfClamp32(int64_t{r} - l), 96, 2540));
    info->height = std::max(1, KrMulDiv(MfClamp32(int64_t{b} - t), 96, 2540));
    info->kind = 11;
    return 1;
  }
  int32_t w = 0, h = 0;
  if (placeable) {
    w = box[2] - box[0];
    h = box[3] - box[1];
    if (upi != 0 && w > 0 && h > 0) {
      w = std::max(1, KrMulDiv(w, 96, upi));
      h = std::max(1, KrMulDiv(h, 96, upi));
      if (int64_t{w} * h > 999999) {
        if (int64_t{w} * h > 1000000 && keepSize == 0) {
          while (int64_t{w} * h > 1000000) w >>= 1, h >>= 1;
        }
      } else if (keepSize == 0) {
        while (int64_t{w} * h <= 39999 && w > 0 && h > 0) w *= 2, h *= 2;
      }
    }
    info->sizeFromPicture = 1;
  }
  if (w < 1 || h < 1) {
    KrRect r;
    info->sizeFromPicture = static_cast<uint8_t>(
        WmfScanBounds(data, size, static_cast<uint32_t>(start), &r));
    w = MfClamp32(int64_t{r.right} - r.left);
    h = MfClamp32(int64_t{r.bottom} - r.top);
    if (w < 1 || h < 1) w = h = 800;
  }
  info->width = w;
  info->height = h;
  info->kind = 10;
  (void)renderer;
  return 1;
}

void MetafileRenderSize(int32_t naturalWidth, int32_t naturalHeight, int32_t* width,
                        int32_t* height) {
  const int32_t nw = std::max(1, naturalWidth), nh = std::max(1, naturalHeight);
  int32_t w = *width, h = *height;
  if (w <= 0 || h <= 0) w = nw, h = nh;
  if (w >= 500 && h >= 500) {
    if (nw > nh) {
      h = std::max(1, KrMulDiv(w, nh, nw));
    } else {
      w = std::max(1, KrMulDiv(h, nw, nh));
    }
  } else if (w <= 499 && h <= 499) {
    const int32_t big = std::max(w, h);
    const int32_t k = std::max(2, (500 + big - 1) / big);
    w *= k;
    h *= k;
  }
  // The rendered-size cap, keeping the aspect ratio.
  while (w > MetafileRenderer::kMaxRenderSide || h > MetafileRenderer::kMaxRenderSide ||
         int64_t{w} * h > MetafileRenderer::kMaxRenderPixels) {
    w = std::max(1, w - w / 5 - (w > 1 ? 0 : 0));
    h = std::max(1, h - h / 5);
    if (w <= 4 && h <= 4) break;
  }
  *width = w;
  *height = h;
}

KrDib* MetafileDraw(MetafileRenderer* renderer, const uint8_t* data, uint32_t size, int32_t width,
                    int32_t height) {
  MetafileInfo info;
  if (renderer == nullptr || MetafileGetInfo(renderer, data, size, &info, 0) == 0) return nullptr;
  int32_t w = width, h = height;
  MetafileRenderSize(info.width, info.height, &w, &h);
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    KrSetErrorCode(-1);
    return nullptr;
  }
  // Without the memory, a picture at least as large as the screen on one
  // side is made smaller by fifths; one smaller than the screen fails.
  while (image->createWithMask(w, h, 1, 0, 16) != 1) {
    const int32_t nw = std::max(10, w - w / 5), nh = std::max(10, h - h / 5);
    const bool screenSized = w >= KrGetScreenWidthPx() || h >= KrGetScreenHeightPx();
    if (!screenSized || (nw == w && nh == h)) {
      delete image;
      KrSetErrorCode(-1);
      return nullptr;
    }
    w = nw;
    h = nh;
  }
  // The picture plays on a transparent image whose mask records what it
  // covers (partly covered pixels partly): whatever colour it paints, the
  // rest stays transparent.
  {
    KrPainter painter;
    if (!painter.begin(image) || !painter.setAlphaMode(true, false)) {
      delete image;
      KrSetErrorCode(-1);
      return nullptr;
    }
    painter.clear();
    renderer->m_pData = data;
    renderer->m_nSize = size;
    try {
      renderer->play(&painter, KrRect(0, 0, w, h));
    } catch (...) {
      renderer->m_pData = nullptr;
      renderer->m_nSize = 0;
      painter.detachTarget();
      delete image;
      throw;
    }
    renderer->m_pData = nullptr;
    renderer->m_nSize = 0;
    painter.detachTarget();
  }
  return image;
}

int8_t MetafilePlay(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect,
                    const uint8_t* data, uint32_t size) {
  if (renderer == nullptr || painter == nullptr) return 0;
  renderer->m_pData = data;
  renderer->m_nSize = size;
  int8_t result = 0;
  try {
    result = renderer->play(painter, rect);
  } catch (...) {
    renderer->m_pData = nullptr;
    renderer->m_nSize = 0;
    throw;
  }
  renderer->m_pData = nullptr;
  renderer->m_nSize = 0;
  return result;
}

// ---------------------------------------------------------------------------
// The renderer.

MetafileRenderer::MetafileRenderer() = default;

MetafileRenderer::~MetafileRenderer() { reset(); }

void MetafileRenderer::freeMask() {
  KrFree(m_pMask);
  m_pMask = nullptr;
  m_nMaskWidth = m_nMaskHeight = 0;
}

void MetafileRenderer::reset() {
  m_objects.clear();
  m_savedStates.clear();
  m_savedStates.shrink_to_fit();
  freeMask();
}

int8_t MetafileRenderer::play(KrPainter* painter, const KrRect& rect) {
  if (painter == nullptr || m_pData == nullptr) return 0;
  m_nRecordsPlayed = 0;
  m_nTimeChecks = 0;
  KrPen pen(1, 1, 0u);
  KrBrush brush(0xFFFFFFu);
  KrPen* oldPen = painter->selectPen(&pen);
  KrBrush* oldBrush = painter->selectBrush(&brush);
  int8_t result = 0;
  bool placeable = false;
  int16_t box[4];
  uint16_t upi = 0;
  try {
    const int32_t start = WmfReadHeader(m_pData, m_nSize, &placeable, box, &upi);
    if (start >= 0) {
      result = WmfPlayRecords(this, painter, rect, static_cast<uint32_t>(start));
    } else if (EmfCheckHeader(m_pData, m_nSize) == 1) {
      result = EmfPlayRecords(this, painter, rect);
    }
  } catch (const std::bad_alloc&) {
    // Out of memory inside a record: what was drawn stays.
    KrSetErrorCode(-1);
    result = 1;
  } catch (...) {
    painter->selectPen(oldPen);
    painter->selectBrush(oldBrush);
    throw;
  }
  painter->selectPen(oldPen);
  painter->selectBrush(oldBrush);
  return result;
}

// ---------------------------------------------------------------------------
// Time slicing.

MfTimeSlicer::MfTimeSlicer(uint32_t total, bool byBytes) : m_bBytes(byBytes) {
  m_nStep = total < 10 ? 1 : total / 10;
  // A record count is the header's word: one that lies must not stop the
  // checks.
  if (!byBytes && m_nStep > kTimeCheckMaxStep) m_nStep = kTimeCheckMaxStep;
}

void MfTimeSlicer::beforeRecord(MetafileRenderer* renderer, uint32_t offset) {
  bool check;
  if (m_bBytes) {
    // Whenever the record lies in another tenth of the data than the one
    // before it (so also before the first).
    const uint32_t tenth = offset / m_nStep;
    check = m_nCount++ == 0 || tenth != m_nLast;
    m_nLast = tenth;
  } else {
    check = m_nCount++ % m_nStep == 0;
  }
  if (check) {
    ++renderer->m_nTimeChecks;
    KrContainerTimeCheck();
  }
}

// ---------------------------------------------------------------------------
// One playback.

MfPlayback::MfPlayback(MetafileRenderer* renderer, KrPainter* painter, const KrRect& rect, bool emf)
    : m_pRenderer(renderer), m_pPainter(painter), m_target(rect), m_bEmf(emf), m_pen(1, 1, 0u),
      m_brush(0xFFFFFFu) {
  if (emf) {
    m_state.initEmf(painter, rect);
  } else {
    m_state.initWmf(painter, rect);
  }
  m_pDefaultPen = new MfPen(0, 1, 1);
  try {
    m_pDefaultBrush = new MfBrush(0xFFFFFF, 1);
  } catch (...) {
    MfObject::release(m_pDefaultPen);
    throw;
  }
  m_state.pen.set(m_pDefaultPen);
  m_state.brush.set(m_pDefaultBrush);
  m_pOldPen = painter->selectPen(&m_pen);
  m_pOldBrush = painter->selectBrush(&m_brush);
  painter->clipRect(&m_savedClip);
  if (emf) {
    m_font.setColorRGB(0, 0, 0);
    // An empty region of the target's size: no clip until a region record.
    try {
      m_pClipRegion = new KrRegion(painter->m_nWidth, painter->m_nHeight);
      m_pOldRegion = painter->setClipRegion(m_pClipRegion);
    } catch (const std::bad_alloc&) {
      m_pClipRegion = nullptr;  // region records then do nothing
    }
  }
}

MfPlayback::~MfPlayback() {
  m_pRenderer->m_objects.removeAll();
  // Saved states keep references to objects; drop them with the playback.
  for (auto& s : m_pRenderer->m_savedStates) {
    s.pen.set(nullptr);
    s.brush.set(nullptr);
    s.font.set(nullptr);
  }
  m_state.pen.set(nullptr);
  m_state.brush.set(nullptr);
  m_state.font.set(nullptr);
  MfObject::release(m_pDefaultPen);
  MfObject::release(m_pDefaultBrush);
  if (m_bFontSelected) m_pPainter->selectFont(m_pOldFont);
  if (m_pOldFont == nullptr && m_bFontSelected) m_pPainter->m_pFont = nullptr;
  m_pPainter->selectPen(m_pOldPen);
  m_pPainter->selectBrush(m_pOldBrush);
  m_pPainter->abortPath();
  if (m_pClipRegion != nullptr) {
    m_pPainter->setClipRegion(m_pOldRegion);
    delete m_pClipRegion;
  }
  if (m_bEmf) m_pPainter->setClipRect(&m_savedClip);
}

void MfPlayback::saveDC() {
  auto& saved = m_pRenderer->m_savedStates;
  if (m_nDepth >= MetafileRenderer::kMaxSavedStates) return;  // deeper saves are ignored
  if (m_nDepth >= saved.size()) {
    saved.push_back(m_state);
  } else {
    saved[m_nDepth] = m_state;
  }
  ++m_nDepth;
}

void MfPlayback::restoreDC() {
  if (m_nDepth == 0) return;
  --m_nDepth;
  m_pPainter->setClipRect(nullptr);
  m_pPainter->resetClipRegion();
  m_pPainter->abortPath();
  m_state = m_pRenderer->m_savedStates[m_nDepth];
  if (m_state.clip.right != KrRect::kEmptyEdge) m_pPainter->setClipRect(&m_state.clip);
  setTextColor(m_state.textColor);
  m_pPainter->setMixMode(m_state.rasterMode);
}

void MfPlayback::setTextColor(uint32_t color) {
  m_state.textColor = color;
  m_font.setColorRGB(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

void MfPlayback::selectObject(MfObject* object) {
  if (object == nullptr) return;
  switch (object->m_nType) {
    case MfObject::kPen:
      selectPen(static_cast<MfPen*>(object));
      break;
    case MfObject::kBrush:
      selectBrush(static_cast<MfBrush*>(object));
      break;
    case MfObject::kFont:
      selectFont(static_cast<MfFont*>(object));
      break;
    default:
      break;
  }
}

void MfPlayback::selectPen(MfPen* pen) {
  static const uint32_t kStyles[6] = {255, 1, 5, 6, 6, 11};
  m_state.pen.set(pen);
  const uint32_t style = pen->m_nStyle >= 0 && pen->m_nStyle <= 5 ? kStyles[pen->m_nStyle] : 0;
  const int32_t width = std::max(1, pen->m_nWidth);
  m_pen.setPen(style, width, pen->m_nColor);
  m_pPainter->selectPen(&m_pen);
}

namespace {

// 8 x 8 hatch rows (bit 7 leftmost): vertical, forward diagonal, backward
// diagonal, cross, diagonal cross.
const uint8_t kHatch[5][8] = {
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08, 0x08},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

// No fill: a solid colour first, so that a pattern buffer is released.
void setNoFill(KrBrush* brush) {
  brush->setColorRef(0xFFFFFF);
  brush->m_nKind = KrBrush::kNone;
}

}  // namespace

void MfPlayback::setupBrush(KrBrush* target, const MfBrush* brush) {
  const uint32_t c = brush->m_nColor & 0xFFFFFF;
  switch (brush->m_nStyle) {
    case 0:
      setNoFill(target);
      break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
      if (!target->setPattern(kHatch[brush->m_nStyle - 2], c, m_state.bkColor & 0xFFFFFF, 8, 8)) {
        target->setColorRef(c);
      }
      break;
    case 7:
      if (!target->setPattern(brush->m_pattern, m_state.textColor & 0xFFFFFF,
                              m_state.bkColor & 0xFFFFFF, 8, 8)) {
        target->setColorRef(m_state.textColor & 0xFFFFFF);
      }
      break;
    case 8:
      if (brush->m_pImage == nullptr ||
          !target->setTiledImage(brush->m_pImage, 0xFFFFFFFFu, 100, 100, 0, 0, 0, 0)) {
        target->setColorRef(c);
      }
      break;
    default:
      target->setColorRef(c);
      break;
  }
}

void MfPlayback::selectBrush(MfBrush* brush) {
  m_state.brush.set(brush);
  setupBrush(&m_brush, brush);
  m_pPainter->selectBrush(&m_brush);
}

void MfPlayback::selectFont(MfFont* font) {
  if (m_bEmf) {
    const int32_t theta = MfFloatToInt(std::acos(std::max(-1.0f, std::min(1.0f, m_state.inner.m11))) *
                                       180.0 / 3.1415927);
    if (theta != 0 && m_state.inner.m12 != m_state.inner.m21) {
      font->m_nEscapement = m_state.inner.m21 > 0 ? 360 - theta : theta;
    }
  }
  m_state.font.set(font);
  m_font.setFaceName(font->m_face, 32);
  m_font.setFont(font->m_nHeight, font->m_nWeight > 500 ? 1 : 0, 0, 0, font->m_bItalic, -1,
                 font->m_nEscapement, 0);
  if (font->m_bCellHeight) {
    // A cell height holds the face's ascent and descent: the em is smaller
    // by their sum's share of it (a chart's legend lines ran into each
    // other and past their box at the larger size).
    int32_t ascent = 0, descent = 0;
    const int64_t cell = m_font.faceLine('H', &ascent, &descent, nullptr) ? int64_t{ascent} + descent : 0;
    if (cell > font->m_nHeight) {
      const int32_t em = static_cast<int32_t>(std::max<int64_t>(1, (int64_t{font->m_nHeight} * font->m_nHeight + cell / 2) / cell));
      m_font.setFont(em, font->m_nWeight > 500 ? 1 : 0, 0, 0, font->m_bItalic, -1, font->m_nEscapement, 0);
    }
  }
  if (!m_bEmf) {
    setTextColor(m_state.textColor);
    if (font->m_nWidthPercent != 0) m_font.setScale(font->m_nWidthPercent);
  }
  KrFontContext* previous = m_pPainter->selectFont(&m_font);
  if (!m_bFontSelected) {
    m_pOldFont = previous;
    m_bFontSelected = true;
  }
}

void MfPlayback::selectStock(uint32_t index) {
  static const uint32_t kBrushColors[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0};
  const uint32_t n = index & 0x7FFFFFFF;
  if (n <= 4) {
    m_pDefaultBrush->m_nColor = kBrushColors[n];
    m_pDefaultBrush->m_nStyle = 1;
    m_state.brush.set(m_pDefaultBrush);
    m_brush.setColorRef(kBrushColors[n]);
    m_pPainter->selectBrush(&m_brush);
  } else if (n == 5) {
    m_state.brush.set(nullptr);
    setNoFill(&m_brush);
    m_pPainter->selectBrush(&m_brush);
  } else if (n == 6 || n == 7) {
    m_pDefaultPen->m_nColor = n == 6 ? 0xFFFFFF : 0;
    m_state.pen.set(m_pDefaultPen);
    m_pen.setPen(1, 1, m_pDefaultPen->m_nColor);
    m_pPainter->selectPen(&m_pen);
  } else if (n == 8) {
    m_state.pen.set(nullptr);
    m_pen.setPen(255, 1, 0);
    m_pPainter->selectPen(&m_pen);
  }
}

int32_t MfArcAngle(int32_t cx, int32_t cy, int32_t x, int32_t y) {
  const double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
  double a;
  if (dx == 0) {
    a = dy < 0 ? 90 : (dy > 0 ? 270 : 360);
  } else if (dy == 0) {
    a = dx > 0 ? 360 : 180;
  } else if (dx > 0) {
    const double t = std::atan(dy / dx) * 57.29577951308;
    a = dy < 0 ? -t : 360 - t;
  } else {
    a = 360 - (180 + std::atan(dy / dx) * 57.29577951308);
  }
  return static_cast<int32_t>(a);
}

void MfPlayback::arc(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x1, int32_t y1,
                     int32_t x2, int32_t y2, bool pie) {
  KrRect box(l, t, r, b);
  box.normalize();
  const int32_t cx = MfClamp32(int64_t{box.left} + (int64_t{box.right} - box.left) / 2);
  const int32_t cy = MfClamp32(int64_t{box.top} + (int64_t{box.bottom} - box.top) / 2);
  const float a1 = static_cast<float>(MfArcAngle(cx, cy, x1, y1));
  const float a2 = static_cast<float>(MfArcAngle(cx, cy, x2, y2));
  if (pie) {
    m_pPainter->pie(box.left, box.top, box.right, box.bottom, a1, a2);
  } else {
    m_pPainter->arc(box.left, box.top, box.right, box.bottom, a1, a2);
  }
}

void MfPlayback::patBlt(int32_t l, int32_t t, int32_t r, int32_t b, uint32_t rop) {
  if (rop != kMfPatCopy && rop != kMfPatInvert && rop != kMfPatAndDest) return;
  KrPen none(255, 1, 0u);
  KrPen* previousPen = m_pPainter->selectPen(&none);
  const uint32_t previousRop = m_pPainter->setRasterOp(rop);
  m_pPainter->rectangle(l, t, r, b);
  m_pPainter->setRasterOp(previousRop);
  m_pPainter->selectPen(previousPen);
}
