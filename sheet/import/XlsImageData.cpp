#include "sheet/import/XlsImageData.h"

#include <algorithm>
#include <cstring>

#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/PictureCache.h"
#include "sheet/book/xlsBook.h"
#include "sheet/base/xlsPalette.h"
#include "sheet/book/xlsSheet.h"

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A bitmap of the old (core) or the Windows header, without its file
// header: a BMP file with a Windows header (core palettes widened to four
// bytes an entry). Sizes are checked against the data before copying.
bool BitmapFile(const uint8_t* d, size_t n, std::vector<uint8_t>* file) {
  if (n < 12) return false;
  const uint32_t headerSize = U32(d);
  uint32_t width = 0, height = 0, bits = 0, colours = 0;
  size_t paletteBytes = 0;
  if (headerSize == 12) {
    width = U16(d + 4);
    height = U16(d + 6);
    if (U16(d + 8) != 1) return false;
    bits = U16(d + 10);
    colours = bits <= 8 ? 1u << bits : 0;
    paletteBytes = size_t{colours} * 3;
  } else if (headerSize >= 40 && headerSize <= 124 && n >= headerSize) {
    const int32_t w = static_cast<int32_t>(U32(d + 4)), h = static_cast<int32_t>(U32(d + 8));
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h < 0 ? -h : h);
    bits = U16(d + 14);
    if (U32(d + 16) != 0) return false;  // compressed bitmaps are not taken
    colours = U32(d + 32);
    if (colours == 0 && bits <= 8) colours = 1u << bits;
    if (colours > 256) return false;
    paletteBytes = size_t{colours} * 4;
  } else {
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (width == 0 || height == 0 || width > 32767 || height > 32767) return false;
  const uint64_t stride = (uint64_t{width} * bits + 31) / 32 * 4;
  const uint64_t pixels = stride * height;
  if (headerSize + paletteBytes > n || pixels > n - headerSize - paletteBytes) return false;
  const uint8_t* palette = d + headerSize;
  const uint8_t* image = palette + paletteBytes;
  const uint32_t infoBytes = headerSize == 12 ? 40 : headerSize;
  const uint32_t outPalette = colours * 4;
  const uint64_t total = 14 + uint64_t{infoBytes} + outPalette + pixels;
  if (total > XlsImageDataReader::kMaxBytes) return false;
  file->clear();
  file->reserve(static_cast<size_t>(total));
  file->push_back('B');
  file->push_back('M');
  Put32(file, static_cast<uint32_t>(total));
  Put32(file, 0);
  Put32(file, 14 + infoBytes + outPalette);
  if (headerSize == 12) {
    Put32(file, 40);
    Put32(file, width);
    Put32(file, height);
    Put16(file, 1);
    Put16(file, bits);
    for (int i = 0; i < 6; ++i) Put32(file, i == 4 ? colours : 0);
    for (uint32_t i = 0; i < colours; ++i) {
      file->insert(file->end(), palette + 3 * i, palette + 3 * i + 3);
      file->push_back(0);
    }
  } else {
    file->insert(file->end(), d, d + headerSize);
    file->insert(file->end(), palette, palette + paletteBytes);
  }
  file->insert(file->end(), image, image + pixels);
  return true;
}

// A Windows metafile: kept as it is with its placeable header, else given
// one whose box is the metafile's own window (the last window origin and
// extent it sets), 1,440 units an inch.
bool MetafileFile(const uint8_t* d, size_t n, std::vector<uint8_t>* file) {
  if (n >= 22 && U32(d) == 0x9AC6CDD7u) {
    file->assign(d, d + n);
    return true;
  }
  if (n < 18) return false;
  const uint16_t type = U16(d), words = U16(d + 2);
  if ((type != 1 && type != 2) || words != 9) return false;
  int32_t orgX = 0, orgY = 0, extX = 0, extY = 0;
  // Records: size in words (4), function (2), parameters. At most 100,000 are looked at.
  size_t pos = 18;
  for (int32_t count = 0; pos + 6 <= n && count < 100000; ++count) {
    const uint32_t size = U32(d + pos);
    const uint16_t function = U16(d + pos + 4);
    if (size < 3 || size > (n - pos) / 2) break;
    if (function == 0x0000) break;
    if ((function == 0x020B || function == 0x020C) && size >= 5) {
      const int16_t y = static_cast<int16_t>(U16(d + pos + 6)), x = static_cast<int16_t>(U16(d + pos + 8));
      if (function == 0x020B) {
        orgX = x;
        orgY = y;
      } else {
        extX = x;
        extY = y;
      }
    }
    pos += size_t{size} * 2;
  }
  if (extX == 0 || extY == 0) {
    orgX = orgY = 0;
    extX = extY = 1000;
  }
  const int32_t l = std::min(orgX, orgX + extX), r = std::max(orgX, orgX + extX);
  const int32_t t = std::min(orgY, orgY + extY), b = std::max(orgY, orgY + extY);
  const int16_t box[4] = {static_cast<int16_t>(std::max(-32768, std::min(l, 32767))),
                          static_cast<int16_t>(std::max(-32768, std::min(t, 32767))),
                          static_cast<int16_t>(std::max(-32768, std::min(r, 32767))),
                          static_cast<int16_t>(std::max(-32768, std::min(b, 32767)))};
  std::vector<uint8_t> head;
  Put32(&head, 0x9AC6CDD7u);
  Put16(&head, 0);
  for (int16_t v : box) Put16(&head, static_cast<uint16_t>(v));
  Put16(&head, 1440);
  Put32(&head, 0);
  uint16_t sum = 0;
  for (size_t i = 0; i < 20; i += 2) sum = static_cast<uint16_t>(sum ^ U16(head.data() + i));
  Put16(&head, sum);
  file->assign(head.begin(), head.end());
  file->insert(file->end(), d, d + n);
  return true;
}

}  // namespace

int32_t Biff5LineStyle(uint8_t style) {
  static const int8_t kStyles[9] = {1, 5, 3, 6, 11, 0, 8, 9, 10};
  if (style == 255) return 0;
  return style < 9 ? kStyles[style] : 1;
}

int32_t Biff5LineWeight(uint8_t weight) { return weight <= 3 ? 20 * weight : 60; }

bool XlsReadBiff5Object(const uint8_t* d, size_t n, XlsBiff5Object* out) {
  if (d == nullptr || out == nullptr || n < 4) return false;
  xlsObjectRecordReader reader(d + 4, n - 4, false);
  if (!xlsReadObjectCommonData(reader, &out->common)) return false;
  const uint16_t kind = out->common.kind;
  if (kind == 1 && n >= 41) {
    out->lineColour = d[34];
    out->lineStyle = d[35];
    out->lineWeight = d[36];
    out->autoLine = (d[37] & 1) != 0;
    out->direction = static_cast<uint8_t>(d[40] & 3);
  }
  if ((kind == 2 || kind == 3) && n >= 42) {
    out->fillColour = d[34];
    out->foreColour = d[35];
    out->pattern = d[36];
    out->autoFill = (d[37] & 1) != 0;
    out->lineColour = d[38];
    out->lineStyle = d[39];
    out->lineWeight = d[40];
    out->autoLine = (d[41] & 1) != 0;
  }
  return true;
}

bool XlsImageDataToFile(uint16_t format, uint16_t environment, const uint8_t* data, size_t size,
                        std::vector<uint8_t>* file) {
  if (data == nullptr || file == nullptr || size == 0) return false;
  if (format == 0x09) return BitmapFile(data, size, file);
  if (format == 0x02 && environment == 1) return MetafileFile(data, size, file);
  // Macintosh pictures and the producers' native formats are not drawn.
  return false;
}

bool XlsImageDataReader::begin(const uint8_t* data, size_t size) {
  reset();
  if (data == nullptr || size < 8) return false;
  format_ = U16(data);
  environment_ = U16(data + 2);
  want_ = std::min(U32(data + 4), kMaxBytes);
  active_ = true;
  addContinue(data + 8, size - 8);
  return true;
}

void XlsImageDataReader::addContinue(const uint8_t* data, size_t size) {
  if (!active_ || data == nullptr || bytes_.size() >= want_) return;
  const size_t take = std::min(size, static_cast<size_t>(want_) - bytes_.size());
  bytes_.insert(bytes_.end(), data, data + take);
}

bool XlsImageDataReader::finish(std::vector<uint8_t>* file) {
  const bool ok = complete() && want_ > 0 && XlsImageDataToFile(format_, environment_, bytes_.data(), bytes_.size(), file);
  reset();
  return ok;
}

void XlsImageDataReader::reset() {
  active_ = false;
  format_ = environment_ = 0;
  want_ = 0;
  bytes_.clear();
  bytes_.shrink_to_fit();
}

xlsSheetObj* XlsMakeBiff5Object(const XlsBiff5Object& r, xlsSheet* sheet, uint32_t pictureId) {
  if (sheet == nullptr || sheet->getBook() == nullptr) return nullptr;
  const bool picture = r.kind() == 8;
  if (!picture && r.kind() != 1 && r.kind() != 2 && r.kind() != 3) return nullptr;
  if (picture && pictureId == 0) return nullptr;
  KrShape* shape = KrShape::create(r.kind() == 3 ? 3 : r.kind() == 1 ? 20 : 1, KrRect(0, 0, 0, 0));
  if (shape == nullptr) return nullptr;
  shape->m_bOoxmlSource = 0;
  auto* o = new xlsSheetObj(sheet);
  o->applyObjectCommonData(r.common);
  o->setShape(shape);
  const xlsPalette* palette = sheet->getBook()->getPalette();
  // 0x00RRGGBB palette entries to the painter's 0x00BBGGRR.
  // Only the user slots 8 to 63 are taken; the back and line colours fall
  // back to slot 0 for any other index.
  auto colour = [palette](uint8_t index) {
    if (index < 8 || index > 63) index = 0;
    const uint32_t rgb = palette != nullptr ? palette->getColor(index) : 0;
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  };
  if (picture) {
    o->setShapeType(xlsSheetObj::kPictureFrame);
    o->pictureFlag = 1;
    o->pictureId = pictureId;
    shape->m_fill.reset(kFillNone);
    shape->m_line.m_nStyle = 0;
    shape->picture()->m_nPictureId = pictureId;
    shape->picture()->m_nMode = 0;
    shape->preparePictures(sheet->getBook()->getPictures());
    return o;
  }
  if (r.kind() == 1) {
    // A line runs between two corners of its box: the direction flips it.
    o->setShapeType(xlsSheetObj::kLine);
    const bool h = r.direction == 1 || r.direction == 2, v = r.direction == 2 || r.direction == 3;
    o->setFlips(h, v);
    shape->m_bFlipH = h ? 1 : 0;
    shape->m_bFlipV = v ? 1 : 0;
    shape->m_fill.reset(kFillNone);
  } else {
    o->setShapeType(r.kind() == 3 ? xlsSheetObj::kEllipse : xlsSheetObj::kRect);
  }
  // The object's own formats keep the record's palette references: slots
  // 8 to 63, the back and line colours otherwise slot 0, the fore colour
  // slot 1; line styles 5 and 255 are none (255).
  auto slot = [](uint8_t index, int32_t fallback) { return index >= 8 && index <= 63 ? index : fallback; };
  if (r.kind() != 1) {
    xlsFillFormat* fill = o->getFill();
    fill->set(r.pattern, slot(r.foreColour, 1), slot(r.fillColour, 0), r.autoFill ? 1 : 0);
    // The automatic colours are worked out here unless the version's
    // objects take the drawing layer's way.
    xlsObjectRecordReader versioned(nullptr, 0, false);
    versioned.version = r.version;
    if (r.autoFill && !xlsSheetObj::usesEscherProperties(versioned)) fill->setAutomatic(1);
  }
  const int32_t lineStyle = Biff5LineStyle(r.lineStyle);
  o->getLine()->set(static_cast<int16_t>(lineStyle == 0 ? 255 : lineStyle), slot(r.lineColour, 0),
                    Biff5LineWeight(r.lineWeight), r.autoLine ? 1 : 0);
  // Automatic fill: the window colour; pattern 0: none.
  if (r.kind() == 1) {
  } else if (r.autoFill) {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(0xFFFFFF);
  } else if (r.pattern != 0) {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(colour(r.fillColour));
  } else {
    shape->m_fill.reset(kFillNone);
  }
  // Line styles 0-8: solid, dash, dot, dash dot, dash dot dot, none, then
  // the three greys, drawn as the long dashes; 255 is none as well. Weights
  // 0-3: hairline, single, double, thick (twips). An automatic line is the
  // plain solid black one.
  const int32_t style = r.autoLine ? 1 : Biff5LineStyle(r.lineStyle);
  if (style != 0) {
    shape->m_line.m_nStyle = static_cast<uint8_t>(style);
    shape->m_line.m_crColor = r.autoLine ? 0 : colour(r.lineColour);
    shape->m_line.m_nWidth = Biff5LineWeight(r.lineWeight);
    shape->m_line.m_bHasWidth = 1;
  } else {
    shape->m_line.m_nStyle = 0;
  }
  return o;
}
