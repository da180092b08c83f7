// Drawings in the converter: a run's w:drawing becomes a frame holding its
// picture (or a blank frame of its size when it holds nothing the engine
// draws yet), inline in the text or anchored in the paragraph.
#include <cstring>
#include <new>

#include "common/KrString.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "kwp/KwpChar.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpFrameList.h"
#include "kwp/KwpPage.h"
#include "officex/docx/DocxConv.h"
#include "officex/docx/DocxReader.h"
#include "officex/package/OoxmlPictureCache.h"
#include "platform/BTrace.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// A frame is at least a twip wide and high and at most about 22 inches.
int32_t clampExtent(int32_t v) {
  if (v < 1) return 1;
  return v > 31680 ? 31680 : v;
}

}  // namespace

uint32_t DocxConv::cachePicture(const std::string& relationshipId) {
  // Stories and notes name their pictures through their own parts.
  if (relationshipId.empty() || m_headerMode || m_noteKind != 0) return 0;
  OoxmlPackage* package = m_reader->package();
  if (package == nullptr) return 0;
  KrString path;
  package->getMainImagePath(&path, relationshipId.c_str());
  const char* name = path.latin1();
  if (name == nullptr || *name == '\0') return 0;
  return OoxmlCachePartPicture(&m_doc->m_pictures, package, name);
}

void DocxConv::placeDrawing(const DocxDrawingNode& drawing) {
  DocxDrawingInfo info;
  if (!DocxReadDrawing(drawing, &info) || info.hidden) return;
  if (m_runProps != nullptr && m_runProps->hidden()) return;
  // An object without an extent takes no room and shows nothing.
  if (info.width <= 0 || info.height <= 0) return;
  const int32_t width = clampExtent(info.width);
  const int32_t height = clampExtent(info.height);
  KwpPage* page = currentPage();
  if (page == nullptr) return;

  KwpFrame* f = m_doc->createFrame(kKwpFramePicture);
  KrRect rect(0, 0, width, height);
  if (!info.inlineObject) {
    // Against the page or its margins the place is known now; against the
    // column or the paragraph it is taken from the text estimated so far.
    int32_t left = page->getLeftMargin(), top = page->getTopMargin();
    const int32_t right = page->getWidth() - page->getRightMargin();
    const int32_t bottom = page->getHeight() - page->getBottomMargin();
    int32_t spanLeft = info.hRelative == 0 ? 0 : left;
    int32_t spanRight = info.hRelative == 0 ? page->getWidth() : right;
    int32_t spanTop = info.vRelative == 0 ? 0 : top;
    int32_t spanBottom = info.vRelative == 0 ? page->getHeight() : bottom;
    if (info.vRelative == 3) {
      int64_t y = static_cast<int64_t>(top) + m_filled;
      spanTop = static_cast<int32_t>(y < bottom ? y : bottom);
    }
    int64_t x = spanLeft + static_cast<int64_t>(info.x);
    switch (info.hAlign) {
      case 1: case 4: x = spanLeft; break;
      case 2: x = spanLeft + (static_cast<int64_t>(spanRight) - spanLeft - width) / 2; break;
      case 3: case 5: x = static_cast<int64_t>(spanRight) - width; break;
      default: break;
    }
    int64_t y = spanTop + static_cast<int64_t>(info.y);
    switch (info.vAlign) {
      case 1: case 4: y = spanTop; break;
      case 2: y = spanTop + (static_cast<int64_t>(spanBottom) - spanTop - height) / 2; break;
      case 3: case 5: y = static_cast<int64_t>(spanBottom) - height; break;
      default: break;
    }
    if (x < -0x1000000) x = -0x1000000;
    if (x > 0x1000000) x = 0x1000000;
    if (y < -0x1000000) y = -0x1000000;
    if (y > 0x1000000) y = 0x1000000;
    rect = KrRect(static_cast<int32_t>(x), static_cast<int32_t>(y),
                  static_cast<int32_t>(x) + width, static_cast<int32_t>(y) + height);
    // Placed against the page: the layout keeps the rectangle.
    f->m_nHAnchor = 0;
    f->m_nVAnchor = 0;
    // Text goes round (1), above and below (2), or over or under it (3).
    static const uint8_t kWrapModes[5] = {3, 1, 1, 2, 3};
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (kWrapModes[info.wrap] << 4));
    if (info.wrap == 4) f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x02);
    if (info.wrap == 1 || info.wrap == 2 || info.wrap == 3) {
      for (int i = 0; i < 4; ++i) f->m_outerMargins[i] = info.distance[i];
    }
  }
  f->m_rect = rect;
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x20);  // from a DOCX file

  KrShape* shape = KrShape::create(1, KrRect(0, 0, width, height));
  if (shape != nullptr) {
    shape->m_bOoxmlSource = 1;
    shape->m_fill.reset(kFillNone);
    shape->m_line.m_nStyle = 0;
    f->setShapeFormat(shape);
    const uint32_t id = cachePicture(info.pictureId);
    if (id != 0) {
      shape->picture()->m_nPictureId = id;
      shape->picture()->m_nMode = 0;
      if (info.crop[0] != 0 || info.crop[1] != 0 || info.crop[2] != 0 || info.crop[3] != 0) {
        KrCropRect crop{};
        crop.set = 1;
        crop.left = info.crop[0] / 100000.0;
        crop.top = info.crop[1] / 100000.0;
        crop.right = info.crop[2] / 100000.0;
        crop.bottom = info.crop[3] / 100000.0;
        shape->picture()->setCrop(&crop);
      }
      shape->preparePictures(&m_doc->m_pictures);
      f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
    } else if (!info.pictureId.empty()) {
      BTrace("docx: picture %s not shown", info.pictureId.c_str());
    }
  }
  if (info.inlineObject) f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  f->ensureStamp();
  if (m_headerMode && m_noteKind == 0) {
    m_doc->m_extraFrames.insertByOrder(f, kKwpOrderAppend);
  } else {
    m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  }
  if (f->m_nId <= 0 || f->m_nId > 0xFFFF) return;  // no cell can name it
  KwpChar anchor;
  anchor.set(static_cast<uint16_t>(f->m_nId), runIndex(), kKwpCharObject, 0);
  m_cells.push_back(anchor);
  if (info.inlineObject) m_filled += height;
}
