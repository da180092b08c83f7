// Pictures of the RTF reader: the hexadecimal (or \bin) data of a \pict
// group is decoded in memory into the document's picture cache and placed
// as an inline picture frame anchored in the current line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrOfficeArtFreeForm.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/KrDib.h"
#include "image/ImageDecoder.h"
#include "image/KrDibLoad.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/document/KwpPage.h"
#include "rtf/RtfKeywordTable.h"
#include "rtf/RtfReader.h"

namespace {

// Decoded pictures larger than this are not kept.
constexpr int64_t kMaxPictureBytes = 32 << 20;
// A picture frame wider or taller than this (about 22 inches) is cut to it.
constexpr int32_t kMaxPictureSide = 31680;

int32_t hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool RtfReader::appendPictureBytes(const uint8_t* bytes, int64_t count) {
  if (count <= 0) return true;
  if (m_picture.size + count > kMaxPictureBytes) {
    m_picture.tooLarge = true;
    return false;
  }
  if (m_picture.size + count > m_picture.capacity) {
    int64_t capacity = m_picture.capacity == 0 ? 4096 : m_picture.capacity;
    while (capacity < m_picture.size + count) capacity *= 2;
    if (capacity > kMaxPictureBytes) capacity = kMaxPictureBytes;
    uint8_t* grown = static_cast<uint8_t*>(KrMalloc(static_cast<size_t>(capacity)));
    if (grown == nullptr) {
      m_picture.tooLarge = true;
      return false;
    }
    if (m_picture.size > 0) std::memcpy(grown, m_picture.data, static_cast<size_t>(m_picture.size));
    KrFree(m_picture.data);
    m_picture.data = grown;
    m_picture.capacity = capacity;
  }
  std::memcpy(m_picture.data + m_picture.size, bytes, static_cast<size_t>(count));
  m_picture.size += count;
  return true;
}

void RtfReader::readPicture() {
  // Text read before the picture goes out first, in its place.
  flushText();
  KrFree(m_picture.data);
  m_picture = PictureState();
  const int32_t endDepth = m_nDepth - 1;
  int32_t nibble = -1;
  uint8_t block[1024];
  int32_t inBlock = 0;
  auto flushBlock = [&]() {
    if (inBlock > 0 && !m_picture.tooLarge) appendPictureBytes(block, inBlock);
    inBlock = 0;
  };
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (!m_bControl) {
      if (m_picture.tooLarge) continue;
      // Every pair of hexadecimal digits is one byte; anything else between
      // them is no data.
      for (int32_t i = 0; i < m_nTokenLength; ++i) {
        const int32_t v = hexValue(static_cast<uint8_t>(m_pToken[i]));
        if (v < 0) continue;
        if (nibble < 0) {
          nibble = v;
          continue;
        }
        block[inBlock++] = static_cast<uint8_t>(nibble * 16 + v);
        nibble = -1;
        if (inBlock == static_cast<int32_t>(sizeof(block))) flushBlock();
      }
      continue;
    }
    int32_t param = 0;
    bool hasParam = false;
    const int32_t id = lookupKeyword(&param, &hasParam);
    if (id == kRtfStar) {
      if (m_nDepth > endDepth + 1) skipGroup();
      continue;
    }
    if (id == kRtfGroupOpen || id == kRtfGroupClose) continue;
    const int32_t nameLength = static_cast<int32_t>(std::strcspn(m_pToken, "1234567890-"));
    if (nameLength >= 16) continue;
    char name[16];
    std::memcpy(name, m_pToken, nameLength);
    name[nameLength] = 0;
    const int32_t value = hasParam && param > 0 ? param : 0;
    if (std::strcmp(name, "\\bin") == 0) {
      // Raw bytes, as many as the word says and the file still holds.
      flushBlock();
      int64_t n = value;
      if (n > m_nLength - m_nPos) n = m_nLength - m_nPos;
      if (!m_picture.tooLarge) appendPictureBytes(m_pData + m_nPos, n);
      m_nPos += static_cast<int32_t>(n);
    } else if (std::strcmp(name, "\\picwgoal") == 0) {
      m_picture.goalWidth = value;
    } else if (std::strcmp(name, "\\pichgoal") == 0) {
      m_picture.goalHeight = value;
    } else if (std::strcmp(name, "\\picw") == 0) {
      m_picture.width = value;
    } else if (std::strcmp(name, "\\pich") == 0) {
      m_picture.height = value;
    } else if (std::strcmp(name, "\\picscalex") == 0) {
      m_picture.scaleX = value;
    } else if (std::strcmp(name, "\\picscaley") == 0) {
      m_picture.scaleY = value;
    } else if (std::strcmp(name, "\\wmetafile") == 0 || std::strcmp(name, "\\emfblip") == 0) {
      m_picture.metafile = true;
    }
  }
  flushBlock();
  placePicture();
  KrFree(m_picture.data);
  m_picture = PictureState();
}

void RtfReader::placePicture() {
  PictureState& p = m_picture;
  if (p.tooLarge || p.size <= 0 || m_pDoc == nullptr || group().chars.hidden != 0) return;
  // A shape's picture floats at the shape's box. A header's or footer's
  // picture flows in its line as in the body (a letterhead's logo); a text
  // box's lines take none.
  const ShapeState* shapeBox = m_story.kind == kHeaderFooter && !m_story.band ? nullptr : m_pPictureShape;
  if (m_story.kind == kHeaderFooter && !m_story.band && shapeBox == nullptr) return;
  const int32_t kind = KrDibDetectKind(p.data, static_cast<int32_t>(p.size), static_cast<int32_t>(p.size));
  // Data no decoder knows is not placed.
  if (kind <= 0) return;
  // The size: the goal size scaled, else the picture's own (pixels of a
  // bitmap, hundredths of a millimetre of a metafile). A bitmap's pixels are
  // those its data holds: writers put other units in \picw and \pich.
  KrImageInfo info;
  if (!p.metafile && (p.goalWidth <= 0 || p.goalHeight <= 0) &&
      KrImageInfoFromMemory(p.data, static_cast<int32_t>(p.size), &info) == 1 && info.width > 0 &&
      info.height > 0) {
    p.width = info.width;
    p.height = info.height;
  }
  auto side = [&](int32_t goal, int32_t own, int32_t scale) {
    int64_t v = goal > 0 ? goal : (p.metafile ? static_cast<int64_t>(own) * 1440 / 2540 : own * 15LL);
    if (scale > 0) v = v * scale / 100;
    if (v <= 0) v = 1440;
    return static_cast<int32_t>(v > kMaxPictureSide ? kMaxPictureSide : v);
  };
  int32_t width = side(p.goalWidth, p.width, p.scaleX);
  int32_t height = side(p.goalHeight, p.height, p.scaleY);
  // A shape's picture takes the shape's size.
  if (m_nShapeWidth > 0 && m_nShapeHeight > 0) {
    width = m_nShapeWidth < kMaxPictureSide ? m_nShapeWidth : kMaxPictureSide;
    height = m_nShapeHeight < kMaxPictureSide ? m_nShapeHeight : kMaxPictureSide;
  }
  // The cache owns the bytes from here on.
  uint8_t* bytes = p.data;
  const uint32_t size = static_cast<uint32_t>(p.size);
  p.data = nullptr;
  p.size = 0;
  p.capacity = 0;
  const uint32_t pictureId = m_pDoc->m_pictures.addPictureBytes(bytes, size);
  if (pictureId == 0) return;
  const KrRect rect(0, 0, width, height);
  KwpFrame* f = nullptr;
  KrShape* shape = nullptr;
  try {
    f = m_pDoc->createFrame(kKwpFramePicture);
    shape = KrShape::create(1, rect);
  } catch (const std::bad_alloc&) {
  }
  if (f == nullptr || shape == nullptr || f->m_nId > 0xFFFF) {
    delete f;
    delete shape;
    m_pDoc->m_pictures.release(pictureId, 1, 0);
    return;
  }
  shape->m_fill.reset(kFillNone);
  shape->m_line.m_nStyle = 0;
  shape->picture()->m_nPictureId = pictureId;
  shape->picture()->m_nMode = 0;
  shape->preparePictures(&m_pDoc->m_pictures);
  f->m_rect = rect;
  f->setShapeFormat(shape);
  KwpPage* page = m_pDoc->getPageAt(m_pDoc->getPageCount());
  const FrameFormat& ff = m_frameFormat;
  if (shapeBox != nullptr) {
    placeAtShape(f, *shapeBox, width, height);
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
  } else if (!ff.empty() && m_story.kind == kBody && m_pTable == nullptr && m_nShapeWidth == 0) {
    // The picture of a positioned paragraph: at the paragraph's frame, its
    // size unless the frame gives one; text goes round it.
    KwpSection* s = section();
    const int64_t marginLeft = s != nullptr ? s->marginLeft : 0;
    const int64_t marginTop = s != nullptr ? s->marginTop : 0;
    const int64_t left = ff.horizontal == 4 || ff.horizontal == 5 ? ff.x : marginLeft + ff.x;
    const int64_t top = ff.vertical == 1 || ff.vertical == 2 ? ff.y : marginTop + ff.y;
    const int32_t w = ff.width > 0 ? std::min(ff.width, kMaxPictureSide) : width;
    const int32_t h = ff.height > 0 ? std::min(ff.height, kMaxPictureSide) : height;
    auto clampSide = [](int64_t v) { return static_cast<int32_t>(v < -kMaxPictureSide * 4 ? -kMaxPictureSide * 4 : v > kMaxPictureSide * 4 ? kMaxPictureSide * 4 : v); };
    const int32_t x = clampSide(left), y = clampSide(top);
    f->m_rect = KrRect(x, y, x + w, y + h);
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
    f->m_nHAnchor = 0;
    f->m_nVAnchor = 0;
    f->m_nAnchorOffsetX = x;
    f->m_nAnchorOffsetY = y;
    if (ff.vertical == 2) {
      f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x40);
      f->m_nParagraphOffsetY = ff.y;
    }
    // Around the picture, or above and below it (\nowrap).
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | ((ff.wrap == 1 ? 2 : 1) << 4));
    f->m_outerMargins[0] = f->m_outerMargins[2] = ff.distanceX;
    f->m_outerMargins[1] = f->m_outerMargins[3] = ff.distanceY;
    if (page != nullptr) {
      f->setPage(page, 0);
      f->m_nCreationPage = page->m_nPageNumber;
      f->m_nOrderKey = page->nextOrderKey();
    }
  } else {
    // A picture that flows in its line.
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80 | 0x01);
    if (page != nullptr) f->setPage(page, 0);
  }
  anchorFloatingFrame(f);
}

void RtfReader::anchorFloatingFrame(KwpFrame* f) {
  (m_story.band ? m_pDoc->m_extraFrames : m_pDoc->m_floatFrames).insertByOrder(f, kKwpOrderAppend);
  writeCell(static_cast<uint16_t>(f->m_nId), kKwpCharObject, 0);
  KwpLine* line = m_story.line;
  if (line != nullptr) {
    line->setFlag(kKwpLineHasObjects, 1);
    f->m_pAnchorLine = line;
    f->m_nAnchorIndex = static_cast<uint16_t>(line->getCount() > 0 ? line->getCount() - 1 : 0);
  }
}

namespace {

bool tokenIs(const char* token, const char* word) {
  const size_t n = std::strlen(word);
  if (std::strncmp(token, word, n) != 0) return false;
  const char c = token[n];
  return c == 0 || c == '-' || (c >= '0' && c <= '9');
}

}  // namespace

void RtfReader::placeShapePicture(ShapeState* shape) {
  // The shape's picture, at the shape's size; one per shape.
  if (shape->picturePlaced) {
    skipGroup();
    return;
  }
  const int64_t w = static_cast<int64_t>(shape->rect[2]) - shape->rect[0];
  const int64_t h = static_cast<int64_t>(shape->rect[3]) - shape->rect[1];
  m_nShapeWidth = w > 0 && w < 0x7FFFFFFF ? static_cast<int32_t>(w) : 0;
  m_nShapeHeight = h > 0 && h < 0x7FFFFFFF ? static_cast<int32_t>(h) : 0;
  if (m_nShapeWidth > 0 && m_nShapeHeight > 0) m_pPictureShape = shape;
  readPicture();
  m_pPictureShape = nullptr;
  m_nShapeWidth = m_nShapeHeight = 0;
  shape->picturePlaced = true;
}

void RtfReader::shapeProperty(ShapeState* shape) {
  // {\sp{\sn name}{\sv value}}: the texts of the two groups.
  const int32_t endDepth = m_nDepth - 1;
  std::string name, value;
  std::string* target = nullptr;
  int32_t targetDepth = 0;
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (target != nullptr && m_nDepth < targetDepth) target = nullptr;
    if (!m_bControl) {
      if (target != nullptr && target->size() < 256) target->append(m_pToken, static_cast<size_t>(m_nTokenLength));
      continue;
    }
    if (tokenIs(m_pToken, "\\pict")) {
      placeShapePicture(shape);
    } else if (tokenIs(m_pToken, "\\sn")) {
      target = &name;
      targetDepth = m_nDepth;
    } else if (tokenIs(m_pToken, "\\sv")) {
      target = &value;
      targetDepth = m_nDepth;
    } else if (m_nTokenLength >= 2 && m_pToken[1] != '{' && m_pToken[1] != '}' && m_nDepth > endDepth + 1) {
      // Values held in groups of their own (pictures, vertices) are not kept.
      if (target == nullptr) skipGroup();
    }
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const char* v = value.c_str();
  while (*v == ' ') ++v;
  const long long n = std::strtoll(v, nullptr, 10);
  const int32_t number = n > 0x7FFFFFFF ? 0x7FFFFFFF : n < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int32_t>(n);
  if (name == "shapeType") {
    shape->shapeType = number;
  } else if (name == "fillColor") {
    shape->fillColour = number & 0xFFFFFF;
  } else if (name == "lineColor") {
    shape->lineColour = number & 0xFFFFFF;
  } else if (name == "lineWidth") {
    shape->lineWidth = number < 0 ? 0 : number;
  } else if (name == "fFilled") {
    shape->filled = number != 0;
  } else if (name == "fLine") {
    shape->line = number != 0;
  } else if (name == "rotation") {
    // 16.16 degrees.
    shape->rotation = ((number < 0 ? -(number / 65536) : number / 65536) % 360 + 360) % 360;
    if (number < 0) shape->rotation = (360 - shape->rotation) % 360;
  } else if (name == "fFlipH") {
    shape->flipH = number != 0;
  } else if (name == "fFlipV") {
    shape->flipV = number != 0;
  } else if (name == "lineStartArrowhead") {
    shape->startArrow = number;
  } else if (name == "lineEndArrowhead") {
    shape->endArrow = number;
  }
}

KwpFrame* RtfReader::makeShapeFrame(const ShapeState& shape) {
  if (m_pDoc == nullptr || (m_story.kind != kBody && m_story.kind != kCell && !m_story.band)) return nullptr;
  KwpPage* page = m_pDoc->getPageAt(m_pDoc->getPageCount());
  if (page == nullptr) return nullptr;
  const int64_t w = static_cast<int64_t>(shape.rect[2]) - shape.rect[0];
  const int64_t h = static_cast<int64_t>(shape.rect[3]) - shape.rect[1];
  // A shape without extent draws nothing.
  if (w <= 0 || h <= 0) return nullptr;
  const int32_t width = static_cast<int32_t>(w < 1 ? 1 : w > kMaxPictureSide ? kMaxPictureSide : w);
  const int32_t height = static_cast<int32_t>(h < 1 ? 1 : h > kMaxPictureSide ? kMaxPictureSide : h);
  KwpFrame* f = nullptr;
  KrShape* format = nullptr;
  try {
    f = m_pDoc->createFrame(kKwpFrameTextBox);
    // Lines, text boxes and unknown types draw as rectangles of their box.
    int32_t preset = shape.shapeType;
    if (preset == 202 || preset <= 0 || preset > 202) preset = 1;
    if (shape.points.size() >= 2) preset = 0;  // a free form through the points
    format = KrShape::create(preset, KrRect(0, 0, width, height));
    if (format == nullptr) format = KrShape::create(1, KrRect(0, 0, width, height));
  } catch (const std::bad_alloc&) {
  }
  if (f == nullptr || format == nullptr || f->m_nId <= 0 || f->m_nId > 0xFFFF) {
    delete f;
    delete format;
    return nullptr;
  }
  f->setShapeFormat(format);
  f->setContent(f->createContent(kKwpFrameTextBox));
  // The default text insets of shapes: a tenth of an inch across, half of
  // that up and down.
  static const int32_t kInsets[4] = {144, 72, 144, 72};
  for (int i = 0; i < 4; ++i) f->m_textInsets[i] = kInsets[i];
  placeAtShape(f, shape, width, height);
  return f;
}

void RtfReader::placeAtShape(KwpFrame* f, const ShapeState& shape, int32_t width, int32_t height) {
  KwpPage* page = m_pDoc->getPageAt(m_pDoc->getPageCount());
  // Against the page, the margins or the column (the margins here); the
  // vertical position against the page, the margins or the paragraph.
  KwpSection* s = section();
  const int32_t marginLeft = s != nullptr ? s->marginLeft : 0;
  const int32_t marginTop = s != nullptr ? s->marginTop : 0;
  // In a table cell the offsets count from the cell, which layout places.
  const bool inCell = m_story.kind == kCell;
  const int32_t x = shape.rect[0] + (shape.horizontal == 0 || inCell ? 0 : marginLeft);
  const int32_t y = shape.rect[1] + (shape.vertical == 0 || inCell ? 0 : marginTop);
  f->m_rect = KrRect(x, y, x + width, y + height);
  if (page != nullptr) {
    f->setPage(page, 0);
    f->m_nCreationPage = page->m_nPageNumber;
    f->m_nOrderKey = page->nextOrderKey();
  }
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  f->m_nAnchorOffsetX = f->m_rect.left;
  f->m_nAnchorOffsetY = f->m_rect.top;
  if (shape.vertical == 2) {
    // Below the start of its paragraph, wherever layout puts the
    // paragraph (Word's placement rule).
    f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x60);
    f->m_nParagraphOffsetY = shape.rect[1];
  }
  // \shpwr: 1 above and below, 2 around, 3 none, 4 tight, 5 through.
  static const uint8_t kWrapModes[6] = {3, 2, 1, 3, 1, 1};
  const int32_t wrap = shape.wrap >= 0 && shape.wrap <= 5 ? shape.wrap : 3;
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (kWrapModes[wrap] << 4));
  if (wrap == 3 && shape.behind) f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x02);
}

void RtfReader::readShapeText(KwpFrame* frame) {
  KwpLinkedText* text = frame != nullptr ? frame->linkedText() : nullptr;
  if (text == nullptr) {
    skipGroup();
    return;
  }
  text->clear();
  const Story saved = m_story;
  m_story = Story();
  m_story.kind = kHeaderFooter;
  m_story.text = text;
  readStoryGroup();
  if (m_story.line != nullptr) paragraphEnd(10);
  m_story = saved;
}

namespace {

void putLe16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

void putLe32(std::vector<uint8_t>* out, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(u >> (8 * k)));
}

}  // namespace

void RtfReader::setOutlinePoints(KrShape* format, const ShapeState& shape) {
  // The points as a free-form outline over the object's box: vertices of
  // 32-bit pairs, one move, lines through the rest, closed for a polygon.
  const size_t n = std::min<size_t>(shape.points.size(), kMaxOutlinePoints);
  std::vector<uint8_t> vertices, segments;
  try {
    putLe16(&vertices, static_cast<uint16_t>(n));
    putLe16(&vertices, static_cast<uint16_t>(n));
    putLe16(&vertices, 8);
    for (size_t i = 0; i < n; ++i) {
      putLe32(&vertices, shape.points[i].first);
      putLe32(&vertices, shape.points[i].second);
    }
    const bool closed = shape.closed && n >= 3;
    std::vector<uint16_t> words{0x4000};  // move to the first point
    for (size_t left = n - 1; left > 0;) {
      // Lines through the others, at most 4,095 a word.
      const uint16_t run = static_cast<uint16_t>(std::min<size_t>(left, 0xFFF));
      words.push_back(run);
      left -= run;
    }
    if (closed) words.push_back(0x6001);
    words.push_back(0x8000);
    putLe16(&segments, static_cast<uint16_t>(words.size()));
    putLe16(&segments, static_cast<uint16_t>(words.size()));
    putLe16(&segments, 2);
    for (uint16_t w : words) putLe16(&segments, w);
  } catch (const std::bad_alloc&) {
    return;
  }
  KrOfficeArtFreeFormData outline;
  outline.vertices = vertices.data();
  outline.verticesSize = vertices.size();
  outline.segments = segments.data();
  outline.segmentsSize = segments.size();
  outline.geometry[0] = 0;
  outline.geometry[1] = 0;
  outline.geometry[2] = std::max(1, shape.rect[2] - shape.rect[0]);
  outline.geometry[3] = std::max(1, shape.rect[3] - shape.rect[1]);
  if (!KrShapeSetOfficeArtFreeForm(format, outline)) {
    // Refused points leave the box's rectangle.
    format->clearCustomProps();
    format->m_nPreset = 1;
  }
}

void RtfReader::finishShapeFrame(KwpFrame* f, const ShapeState& shape) {
  auto* format = static_cast<KrShape*>(f->shapeFormat());
  if (format != nullptr) {
    if (shape.filled) {
      format->m_fill.reset(kFillSolid);
      format->m_fill.setColor(static_cast<uint32_t>(shape.fillColour));
    } else {
      format->m_fill.reset(kFillNone);
    }
    if (shape.line) {
      format->m_line.m_nStyle = shape.lineDash;
      format->m_line.m_crColor = static_cast<uint32_t>(shape.lineColour);
      const int64_t twips = static_cast<int64_t>(shape.lineWidth) / 635;
      format->m_line.m_nWidth = static_cast<int32_t>(twips < 1 ? 1 : twips > 1440 ? 1440 : twips);
      format->m_line.m_bHasWidth = 1;
    } else {
      format->m_line.m_nStyle = 0;
    }
    format->m_nRotation = shape.rotation;
    format->m_bFlipH = shape.flipH ? 1 : 0;
    format->m_bFlipV = shape.flipV ? 1 : 0;
    // Arrowheads: 1 a classic head, 2 a block; small either way.
    auto head = [](int32_t value) { return value == 1 ? 3 : value == 2 ? 1 : 0; };
    const int32_t start = head(shape.startArrow), end = head(shape.endArrow);
    if (start != 0 || end != 0) {
      format->m_line.setEndKinds(start, end);
      if (start != 0) format->m_line.setStartSize(1);
      if (end != 0) format->m_line.setEndSize(1);
    }
    if (shape.shadowX != 0 || shape.shadowY != 0) {
      KrShadowFormat shadow;
      shadow.m_nShadowType = 0;
      shadow.m_crColor = 0xC0C0C0;
      shadow.m_nOffsetX = shape.shadowX;  // twips
      shadow.m_nOffsetY = shape.shadowY;
      format->setShadow(shadow);
    }
    if (shape.points.size() >= 2) setOutlinePoints(format, shape);
  }
  KwpLinkedText* text = f->linkedText();
  if (text != nullptr && text->first() == nullptr) {
    // Every text box holds at least an empty paragraph.
    const Story saved = m_story;
    m_story = Story();
    m_story.kind = kHeaderFooter;
    m_story.text = text;
    paragraphEnd(10);
    m_story = saved;
  }
  f->ensureStamp();
  anchorFloatingFrame(f);
}

void RtfReader::readShape() {
  flushText();
  const int32_t endDepth = m_nDepth - 1;
  ShapeState shape;
  int32_t* rect = shape.rect;
  KwpFrame* frame = nullptr;  // the text box, once its text comes
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (!m_bControl) continue;
    int32_t param = 0;
    bool hasParam = false;
    const int32_t id = lookupKeyword(&param, &hasParam);
    if (id == kRtfGroupOpen) {
      openGroup();
    } else if (id >= kRtfShpLeft && id <= kRtfShpBottom) {
      // \shpleft, \shpright, \shptop, \shpbottom in table order.
      static const int32_t kSide[4] = {0, 2, 1, 3};
      rect[kSide[id - kRtfShpLeft]] = param;
    } else if (id == kRtfShpWr) {
      shape.wrap = param;
    } else if (id == kRtfShpFblwtxt) {
      shape.behind = param != 0;
    } else if (id == kRtfPict) {
      if (frame != nullptr) {
        skipGroup();
      } else {
        placeShapePicture(&shape);
      }
    } else if (id == kRtfShpRslt) {
      // What a reader without shapes shows instead.
      skipGroup();
    } else if (id == kRtfStar) {
      // The shape's instructions are read; other destinations are skipped.
      const int32_t pos = m_nPos;
      const int32_t depth = m_nDepth;
      int32_t p2 = 0;
      bool h2 = false;
      const int32_t next = nextToken() != 0 ? lookupKeyword(&p2, &h2) : -1;
      if (next != kRtfShpInst && next != kRtfShpPict) {
        m_nPos = pos;
        m_nDepth = depth;
        skipGroup();
      }
    } else if (id < 0) {
      if (tokenIs(m_pToken, "\\sp")) {
        shapeProperty(&shape);
      } else if (tokenIs(m_pToken, "\\shptxt")) {
        if (frame == nullptr && !shape.picturePlaced) frame = makeShapeFrame(shape);
        if (frame != nullptr) {
          readShapeText(frame);
        } else {
          skipGroup();
        }
      } else if (tokenIs(m_pToken, "\\shpbxpage")) {
        shape.horizontal = 0;
      } else if (tokenIs(m_pToken, "\\shpbxmargin")) {
        shape.horizontal = 1;
      } else if (tokenIs(m_pToken, "\\shpbxcolumn")) {
        shape.horizontal = 2;
      } else if (tokenIs(m_pToken, "\\shpbypage")) {
        shape.vertical = 0;
      } else if (tokenIs(m_pToken, "\\shpbymargin")) {
        shape.vertical = 1;
      } else if (tokenIs(m_pToken, "\\shpbypara")) {
        shape.vertical = 2;
      }
    }
  }
  // A shape without a picture is drawn from its properties; a picture frame
  // (type 75) whose picture is missing draws nothing.
  if (!shape.picturePlaced && frame == nullptr && shape.shapeType != 75) frame = makeShapeFrame(shape);
  if (frame != nullptr) finishShapeFrame(frame, shape);
}

void RtfReader::readDrawObject() {
  flushText();
  const int32_t endDepth = m_nDepth - 1;
  ShapeState shape;
  shape.wrap = 3;  // drawing objects lie over the text
  shape.horizontal = 2;
  shape.vertical = 2;
  int32_t kind = 8;  // a rectangle unless the object names its kind
  int32_t x = 0, y = 0, w = 0, h = 0;
  int32_t line[3] = {0, 0, 0}, back[3] = {255, 255, 255};
  int32_t pattern = 0, lineWidth = 15;
  bool hollow = false, flipX = false, flipY = false;
  int32_t pointX = 0;
  KwpFrame* frame = nullptr;
  auto box = [&]() {
    // Negative extents (lines drawn up or to the left) flip the shape.
    shape.rect[0] = w < 0 ? x + w : x;
    shape.rect[1] = h < 0 ? y + h : y;
    shape.rect[2] = shape.rect[0] + (w < 0 ? -w : w);
    shape.rect[3] = shape.rect[1] + (h < 0 ? -h : h);
  };
  struct Word {
    const char* name;
    int32_t code;
  };
  static const Word kWords[] = {
      {"\\dpx", 1},        {"\\dpy", 2},         {"\\dpxsize", 3},     {"\\dpysize", 4},
      {"\\dprect", 10},    {"\\dpellipse", 11},  {"\\dparc", 12},      {"\\dpline", 13},
      {"\\dptxbx", 14},    {"\\dppolygon", 15},  {"\\dppolyline", 17}, {"\\dpcallout", 16},
      {"\\dplinecor", 20}, {"\\dplinecog", 21},  {"\\dplinecob", 22},  {"\\dplinew", 23},
      {"\\dplinehollow", 24}, {"\\dpfillfgcr", 30}, {"\\dpfillfgcg", 31}, {"\\dpfillfgcb", 32},
      {"\\dpfillbgcr", 33}, {"\\dpfillbgcg", 34}, {"\\dpfillbgcb", 35}, {"\\dpfillpat", 36},
      {"\\dobxpage", 40},  {"\\dobxmargin", 41}, {"\\dobxcolumn", 42}, {"\\dobypage", 43},
      {"\\dobymargin", 44}, {"\\dobypara", 45},  {"\\dparcflipx", 50}, {"\\dparcflipy", 51},
      {"\\dptxbxtext", 60}, {"\\dpptx", 70},      {"\\dppty", 71},     {"\\dpshadx", 72},
      {"\\dpshady", 73},  {"\\dpgroup", 80},   {"\\dpendgroup", 81},
      {"\\dplinesolid", 90}, {"\\dplinedash", 91}, {"\\dplinedot", 92},
      {"\\dplinedado", 93},  {"\\dplinedadodo", 94},
  };
  while (m_nDepth > endDepth && nextToken() != 0) {
    if (!m_bControl) continue;
    int32_t param = 0;
    bool hasParam = false;
    const int32_t id = lookupKeyword(&param, &hasParam);
    if (id == kRtfGroupOpen) {
      openGroup();
      continue;
    }
    if (id == kRtfDo && m_nDrawObjectDepth < kMaxDrawObjectNesting) {
      // A member of a group: an object of its own, placed by its own words.
      ++m_nDrawObjectDepth;
      readDrawObject();
      --m_nDrawObjectDepth;
      continue;
    }
    if (id >= 0) continue;
    const int32_t nameLength = static_cast<int32_t>(std::strcspn(m_pToken, "1234567890-"));
    int32_t code = 0;
    for (const Word& word : kWords) {
      if (static_cast<int32_t>(std::strlen(word.name)) == nameLength &&
          std::strncmp(m_pToken, word.name, static_cast<size_t>(nameLength)) == 0) {
        code = word.code;
        break;
      }
    }
    const int32_t byte = param < 0 ? 0 : param > 255 ? 255 : param;
    switch (code) {
      case 1: x = param; break;
      case 2: y = param; break;
      case 3: w = param; break;
      case 4: h = param; break;
      case 10: kind = 8; break;
      case 11: kind = 2; break;
      case 12: kind = 0; break;
      case 13: kind = 5; break;
      case 14: kind = 9; break;
      case 15: kind = 6; break;
      case 16: kind = 1; break;
      case 17: kind = 7; break;
      case 20: case 21: case 22: line[code - 20] = byte; break;
      case 23: lineWidth = param < 0 ? 0 : param; break;
      case 24: hollow = true; break;
      // The outline's dashes: dashed, dotted, dash-dot and dash-dot-dot
      // (the pen's long-dash forms of the last two, as cell borders draw
      // them).
      case 90: hollow = false; shape.lineDash = 1; break;
      case 91: hollow = false; shape.lineDash = 5; break;
      case 92: hollow = false; shape.lineDash = 2; break;
      case 93: hollow = false; shape.lineDash = 9; break;
      case 94: hollow = false; shape.lineDash = 10; break;
      case 30: case 31: case 32: break;  // the pattern's ink: patterns fill plainly
      case 33: case 34: case 35: back[code - 33] = byte; break;
      case 36: pattern = param; break;
      case 40: case 41: case 42: shape.horizontal = code - 40; break;
      case 43: case 44: case 45: shape.vertical = code - 43; break;
      case 50: flipX = true; break;
      case 51: flipY = true; break;
      case 70: pointX = param; break;
      case 71:
        if (shape.points.size() < kMaxOutlinePoints) {
          try {
            shape.points.emplace_back(pointX, param);
          } catch (const std::bad_alloc&) {
          }
        }
        break;
      case 80: kind = 4; break;
      case 81: kind = 3; break;
      case 72: shape.shadowX = param; break;
      case 73: shape.shadowY = param; break;
      case 60:
        // The text box's text, in the box made from the words so far.
        box();
        shape.shapeType = 1;
        if (frame == nullptr) frame = makeShapeFrame(shape);
        if (frame != nullptr) {
          readShapeText(frame);
        } else {
          skipGroup();
        }
        break;
      default:
        break;
    }
  }
  box();
  // A group and its end mark only frame their members, which drew
  // themselves: they draw nothing of their own.
  if ((kind == 3 || kind == 4) && frame == nullptr) return;
  // Outline by kind: arcs, ellipses and lines have their own; polygons,
  // callouts and text boxes draw as their box.
  shape.shapeType = kind == 0 ? 19 : kind == 2 ? 3 : kind == 5 ? 20 : 1;
  // Polygons and polylines draw through their points; without points, as
  // their box.
  shape.closed = kind == 6;
  if (kind != 6 && kind != 7) shape.points.clear();
  shape.flipH = flipX || (kind == 5 && (w < 0) != (h < 0));
  shape.flipV = flipY;
  shape.lineColour = line[0] | line[1] << 8 | line[2] << 16;
  // Twips to EMU, held to 32 bits (the width is any parameter of the file).
  shape.lineWidth = static_cast<int32_t>(std::min<int64_t>(int64_t{lineWidth} * 635, INT32_MAX));
  shape.line = !hollow && lineWidth > 0;
  // Pattern 0 is no fill; the others fill with the background colour.
  shape.filled = pattern > 0 && pattern <= 25 && kind != 5 && kind != 0;
  shape.fillColour = back[0] | back[1] << 8 | back[2] << 16;
  // A line has no extent one way: it keeps a twip.
  if (kind == 5) {
    if (shape.rect[2] == shape.rect[0]) shape.rect[2] = shape.rect[0] + 1;
    if (shape.rect[3] == shape.rect[1]) shape.rect[3] = shape.rect[1] + 1;
  }
  if (frame == nullptr) frame = makeShapeFrame(shape);
  if (frame != nullptr) finishShapeFrame(frame, shape);
}
