// Drawings in the converter: an inline picture (a picture record in
// "Data") or a drawn object (an anchor of the drawings) becomes a frame
// named by an object cell of its line. Pictures draw through the
// document's picture cache; shapes through their shape format; a text
// box's story goes into the frame's text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

#include "common/context/KrHeap.h"
#include "graphics/shape/KrOfficeArtFreeForm.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeRecords.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "word/DocSprm.h"
#include "word/DocConverter.h"
#include "word/DocOleObject.h"
#include "word/DocPropConv.h"
#include "storage/KrStorage.h"
#include "word/officeart/OfficeArtReader.h"

namespace {

// A frame side is at least a twip and at most about 22 inches.
constexpr int32_t kMaxSide = 31680;
int32_t ClampSide(int64_t v) {
  if (v < 1) return 1;
  return v > kMaxSide ? kMaxSide : static_cast<int32_t>(v);
}

// Twips from EMU.
int32_t EmuToTwips(uint32_t emu) { return static_cast<int32_t>(static_cast<uint64_t>(emu) / 635); }

// A property of the shape's main table, else of its second one.
const OfficeArtProperty* FindProp(const OfficeArtShape* s, uint16_t number) {
  if (s == nullptr) return nullptr;
  const OfficeArtProperty* p = s->props != nullptr ? s->props->find(number) : nullptr;
  if (p == nullptr && s->props2 != nullptr) p = s->props2->find(number);
  return p;
}

uint32_t PropValue(const OfficeArtShape* s, uint16_t number, uint32_t fallback) {
  const OfficeArtProperty* p = FindProp(s, number);
  return p != nullptr ? p->value : fallback;
}

bool HasProp(const OfficeArtShape* s, uint16_t number) { return FindProp(s, number) != nullptr; }

// The complex data of a property of the shape's tables, or null.
const uint8_t* ComplexProp(const OfficeArtShape* s, uint16_t number, uint32_t* size = nullptr) {
  if (size != nullptr) *size = 0;
  if (s == nullptr) return nullptr;
  const uint8_t* data = s->props != nullptr ? s->props->complexData(number, size) : nullptr;
  if (data == nullptr && s->props2 != nullptr) data = s->props2->complexData(number, size);
  return data;
}

// A boolean of a property's flag word: `bit` the value, bit + 16 whether
// it is given.
bool PropBool(const OfficeArtShape* s, uint16_t number, uint32_t bit, bool fallback) {
  if (!HasProp(s, number)) return fallback;
  const uint32_t v = PropValue(s, number, 0);
  if ((v & (bit << 16)) == 0) return fallback;
  return (v & bit) != 0;
}

// Scheme and system colours have no table here: they read as the fallback.
uint32_t Colour(uint32_t v, uint32_t fallback) {
  if ((v & 0xFF000000u) != 0) return fallback;
  return v & 0xFFFFFF;
}

enum : uint16_t {
  kPropRotation = 0x0004,
  kPropTextLeft = 0x0081,
  kPropTextTop = 0x0082,
  kPropTextRight = 0x0083,
  kPropTextBottom = 0x0084,
  kPropCropTop = 0x0100,
  kPropCropBottom = 0x0101,
  kPropCropLeft = 0x0102,
  kPropCropRight = 0x0103,
  kPropPib = 0x0104,
  kPropPictureContrast = 0x0108,
  kPropPictureBrightness = 0x0109,
  kPropPictureBooleans = 0x013F,
  kPropTextEffectText = 0x00C0,
  kPropTextEffectAlign = 0x00C2,
  kPropTextEffectSize = 0x00C3,
  kPropTextEffectBooleans = 0x00FF,
  kPropFillType = 0x0180,
  kPropFillColour = 0x0181,
  kPropFillOpacity = 0x0182,
  kPropFillBackColour = 0x0183,
  kPropFillBlip = 0x0186,
  kPropFillBooleans = 0x01BF,
  kPropLineColour = 0x01C0,
  kPropLineWidth = 0x01CB,
  kPropLineDashing = 0x01CE,
  kPropLineBooleans = 0x01FF,
  kPropPosH = 0x038F,
  kPropPosRelH = 0x0390,
  kPropPosV = 0x0391,
  kPropPosRelV = 0x0392,
  kPropShapeBooleans = 0x03BF,
};

// The crop of a picture, fractions 16.16 of its sides.
void ApplyCrop(const OfficeArtShape* s, KrShape* shape) {
  const uint16_t ids[4] = {kPropCropLeft, kPropCropTop, kPropCropRight, kPropCropBottom};
  double v[4] = {};
  bool any = false;
  for (int k = 0; k < 4; ++k) {
    const int32_t raw = static_cast<int32_t>(PropValue(s, ids[k], 0));
    v[k] = raw / 65536.0;
    if (v[k] < -1 || v[k] > 1) v[k] = 0;
    any = any || v[k] != 0;
  }
  if (!any) return;
  KrCropRect crop{};
  crop.set = 1;
  crop.left = v[0];
  crop.top = v[1];
  crop.right = v[2];
  crop.bottom = v[3];
  shape->picture()->setCrop(&crop);
}

// A picture in its line drawn grey, black and white, brighter or with
// another contrast as its shape says.
void ApplyPictureColour(const OfficeArtShape* s, KrShape* shape) {
  if (s == nullptr) return;
  OfficeArtReader::setPictureColour(shape->picture(), PropValue(s, kPropPictureBooleans, 0),
                                    PropValue(s, kPropPictureBrightness, 0),
                                    HasProp(s, kPropPictureContrast),
                                    PropValue(s, kPropPictureContrast, 0));
}

// The shape's turn, flips, fill and line.
void ApplyLook(const OfficeArtShape* s, KrShape* shape, bool picture) {
  shape->m_nRotation = (static_cast<int32_t>(PropValue(s, kPropRotation, 0)) >> 16) % 360;
  if (shape->m_nRotation < 0) shape->m_nRotation += 360;
  shape->m_bFlipH = (s->flags & 0x40) != 0 ? 1 : 0;
  shape->m_bFlipV = (s->flags & 0x80) != 0 ? 1 : 0;
  // Fill: filled unless it says not (a text box too); line likewise.
  const bool filled = PropBool(s, kPropFillBooleans, 0x10, !picture);
  if (filled && PropValue(s, kPropFillType, 0) == 0) {
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(Colour(PropValue(s, kPropFillColour, 0xFFFFFF), 0xFFFFFF));
    const uint32_t opacity = PropValue(s, kPropFillOpacity, 0x10000);
    shape->m_fill.m_nAlpha =
        opacity >= 0x10000 ? 255 : static_cast<int32_t>(opacity * 255 / 0x10000);
  } else if (filled) {
    // Gradients and patterns: their first colour.
    shape->m_fill.reset(kFillSolid);
    shape->m_fill.setColor(Colour(PropValue(s, kPropFillColour, 0xFFFFFF), 0xFFFFFF));
  } else {
    shape->m_fill.reset(kFillNone);
  }
  const bool lined = PropBool(s, kPropLineBooleans, 0x8, !picture);
  if (lined) {
    const uint32_t dash = PropValue(s, kPropLineDashing, 0);
    shape->m_line.m_nStyle = static_cast<uint8_t>(dash == 0 ? 1 : 2);
    shape->m_line.m_crColor = Colour(PropValue(s, kPropLineColour, 0), 0);
    shape->m_line.m_nWidth = std::max(1, EmuToTwips(PropValue(s, kPropLineWidth, 9525)));
    shape->m_line.m_bHasWidth = 1;
  } else {
    shape->m_line.m_nStyle = 0;
  }
}

}  // namespace

ShapeTextPath* DocConverter::textEffectPath(const OfficeArtShape* s) {
  // The text: UTF-16 units up to the first 0 (or the data's end).
  uint32_t size = 0;
  const uint8_t* data = ComplexProp(s, kPropTextEffectText, &size);
  if (data == nullptr) return nullptr;
  std::vector<KrChar> units;
  for (uint32_t i = 0; i + 1 < size && units.size() < kMaxTextEffectUnits; i += 2) {
    const uint16_t u = static_cast<uint16_t>(data[i] | (data[i + 1] << 8));
    if (u == 0) break;
    KrChar c;
    c.ucs = u;
    units.push_back(c);
  }
  // Trailing paragraph marks and spaces show nothing.
  while (!units.empty() &&
         (units.back().ucs == 13 || units.back().ucs == 10 || units.back().ucs == 32)) {
    units.pop_back();
  }
  if (units.empty()) return nullptr;
  ShapeTextPath* path = new ShapeTextPath();
  path->m_strText = KrString(units.data(), static_cast<uint32_t>(units.size()));
  // Alignment: 1 centred, 2 left, 3 right; stretched and justified lines
  // are laid out as the measurer's own (0).
  switch (PropValue(s, kPropTextEffectAlign, 1)) {
    case 1:
      path->m_nAlign = 2;
      break;
    case 2:
      path->m_nAlign = 1;
      break;
    case 3:
      path->m_nAlign = 3;
      break;
    default:
      path->m_nAlign = 0;
      break;
  }
  // The size in points (16.16), within what a run record holds.
  const uint32_t points = PropValue(s, kPropTextEffectSize, 36u << 16) >> 16;
  path->m_nSize = static_cast<int32_t>(points < 1 ? 1 : points > 4000 ? 4000 : points);
  path->m_bBold = PropBool(s, kPropTextEffectBooleans, 0x20, false) ? 1 : 0;
  path->m_bItalic = PropBool(s, kPropTextEffectBooleans, 0x10, false) ? 1 : 0;
  path->m_bUnderline = PropBool(s, kPropTextEffectBooleans, 0x08, false) ? 1 : 0;
  path->m_bStrike = PropBool(s, kPropTextEffectBooleans, 0x01, false) ? 1 : 0;
  path->m_bVertical = PropBool(s, kPropTextEffectBooleans, 0x2000, false) ? 1 : 0;
  // WordArt turned by an odd multiple of 45 degrees (watermarks) is anchored
  // by the bounding box of the turned text, a square whatever the text.
  const int32_t turn = (static_cast<int32_t>(PropValue(s, kPropRotation, 0)) >> 16) % 90;
  path->m_bTurnedBounds = turn == 45 || turn == -45 ? 1 : 0;
  return path;
}

uint32_t DocConverter::pictureOf(int32_t kind, uint32_t offset,
                                 const std::function<uint8_t*(uint32_t*)>& read) {
  // Bytes met before are that picture again, one use more.
  for (const PictureSource& source : m_pictureSources) {
    if (source.kind == kind && source.offset == offset &&
        m_doc->m_pictures.find(source.pictureId) != nullptr) {
      m_doc->m_pictures.addUse(source.pictureId);
      return source.pictureId;
    }
  }
  uint32_t size = 0;
  uint8_t* file = read(&size);
  if (file == nullptr) return 0;
  // The cache owns the bytes from here on.
  const uint32_t id = m_doc->m_pictures.addPictureBytes(file, size);
  if (id == 0) return 0;
  m_pictureSources.push_back(PictureSource{kind, offset, id});
  return id;
}

uint32_t DocConverter::blipPicture(uint32_t number) {
  const uint32_t offset = m_importer->blipOffset(number);
  if (offset == 0xFFFFFFFFu) return 0;
  return pictureOf(kSourceWordDocument, offset, [&](uint32_t* size) {
    return m_importer->blipFile(number, size);
  });
}

uint32_t DocConverter::objectPoolPicture(uint32_t location, int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  KrStorage* storage = m_storage.get();
  if (storage == nullptr || location == 0) return 0;
  // "\003META": the metafile's mapping mode, its extent in hundredths of a
  // millimetre and a handle (8 bytes), then the Windows metafile.
  constexpr uint32_t kHead = 8;
  constexpr uint32_t kMostBytes = 64u << 20;
  char name[16];
  std::snprintf(name, sizeof name, "_%u", location);
  storage->closeSubStorage();
  std::vector<uint8_t> meta, shown;
  auto readStream = [&](const char* stream, uint32_t least, std::vector<uint8_t>* out) {
    KrStream* found = storage->findSubStream(stream);
    const uint32_t size = found != nullptr ? found->size() : 0;
    if (size < least || size > kMostBytes || size > storage->sourceSize() || found->seek(0) != 1) {
      return;
    }
    out->resize(size);
    if (found->read(out->data(), size) != size) out->clear();
  };
  if (storage->openSubStorage(name) == 1) {
    readStream("\003META", kHead + 18, &meta);
    // "\003PIC": the size the object is shown at (twips at 20 and 24, the
    // scales in thousandths at 44 and 48).
    readStream("\003PIC", 52, &shown);
  }
  storage->takeError();
  storage->closeSubStorage();
  if (meta.empty()) return 0;
  const uint16_t mode = DocSprm::U16(&meta[0]);
  const int16_t cx = DocSprm::S16(&meta[2]);
  const int16_t cy = DocSprm::S16(&meta[4]);
  // Only a scalable picture with its own size is placed.
  if ((mode != 7 && mode != 8) || cx <= 0 || cy <= 0) return 0;
  int64_t w = static_cast<int64_t>(cx) * 1440 / 2540, h = static_cast<int64_t>(cy) * 1440 / 2540;
  if (!shown.empty()) {
    const uint32_t gx = DocSprm::U32(&shown[20]), gy = DocSprm::U32(&shown[24]);
    const uint32_t mx = DocSprm::U32(&shown[44]), my = DocSprm::U32(&shown[48]);
    if (gx >= 1 && gy >= 1 && gx <= 0xFFFF && gy <= 0xFFFF && mx >= 1 && my >= 1 && mx <= 10000 &&
        my <= 10000) {
      w = static_cast<int64_t>(gx) * mx / 1000;
      h = static_cast<int64_t>(gy) * my / 1000;
    }
  }
  *width = ClampSide(w);
  *height = ClampSide(h);
  return pictureOf(kSourceObjectPool, location, [&](uint32_t* size) -> uint8_t* {
    const uint32_t n = static_cast<uint32_t>(meta.size()) - kHead;
    auto* out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(n)));
    if (out == nullptr) return nullptr;
    std::memcpy(out, meta.data() + kHead, n);
    *size = n;
    return out;
  });
}

bool DocConverter::attachPicture(KwpFrame* frame, KrShape* shape, uint32_t id) {
  if (id == 0) return false;
  shape->picture()->m_nPictureId = id;
  shape->picture()->m_nMode = 0;
  shape->preparePictures(&m_doc->m_pictures);
  frame->m_nFlags1 = static_cast<uint8_t>(frame->m_nFlags1 | 0x80);
  return true;
}

void DocConverter::convertProperties(KwpFrame* f, const OfficeArtShape* s, bool picture) {
  OfficeArtReader* art = m_importer->drawings();
  auto* shape = static_cast<KrShape*>(f->shapeFormat());
  if (art == nullptr || shape == nullptr) return;
  // The properties over the look set above: a picture keeps the picture
  // listed for it (the reader lists only the pictures of picture fills).
  const std::vector<uint8_t>& word = m_importer->wordStream();
  OfficeArtStream stream;
  stream.data = word.empty() ? nullptr : word.data();
  stream.size = static_cast<uint32_t>(word.size());
  stream.kind = 1;
  art->m_pPictures = picture ? nullptr : &m_doc->m_pictures;
  const uint32_t pictureId = shape->picture()->m_nPictureId;
  const KrCropRect crop = shape->picture()->cropRect();
  art->convertShape(f, s, &stream);
  if (picture) {
    shape->picture()->m_nPictureId = pictureId;
    shape->picture()->setCrop(crop.set ? &crop : nullptr);
  }
  art->m_pPictures = nullptr;
}

void DocConverter::registerFrame(KwpFrame* f, KwpPage* page, bool header) {
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
  f->ensureStamp();
  if (header) {
    m_doc->m_extraFrames.insertByOrder(f, kKwpOrderAppend);
  } else {
    m_doc->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
  }
}

uint16_t DocConverter::inlinePicture(const DocChp& chp, bool header, uint32_t objectLocation) {
  DocPic pic;
  std::unique_ptr<OfficeArtReader> art;
  const bool inData = m_importer->readPic(chp.fcPic, &pic);
  // An embedded object's picture location names the object; where "Data"
  // holds no picture there, the object's storage may keep one.
  if (!inData && objectLocation == 0) return 0;
  if (inData) art = m_importer->readPicShape(pic);
  const OfficeArtShape* s =
      art != nullptr && art->m_shapes.count() > 0 ? *art->m_shapes.elementAt(0) : nullptr;
  // A text effect (WordArt) in the text's line draws its letters.
  if (s != nullptr && s->shapeType >= 136 && s->shapeType <= 175 && objectLocation == 0) {
    return inlineTextEffect(s, pic, header);
  }
  // A drawn shape other than a picture (a horizontal rule is a filled
  // rectangle) stands in its line as the shape.
  if (s != nullptr && objectLocation == 0 && s->shapeType != 75 && s->shapeType > 0 &&
      s->shapeType <= 203 && !HasProp(s, kPropPib)) {
    return inlineShape(s, pic, header);
  }
  // Only pictures are drawn; a picture without its store entry makes
  // nothing, unless it stands for an embedded object (whose frame is the
  // object's, with or without its preview).
  const bool embedded = objectLocation != 0;
  int32_t width = 0, height = 0;
  uint32_t pictureId = 0;
  if (inData) {
    pictureId = pictureOf(kSourceData, pic.entriesAt, [&](uint32_t* size) {
      return m_importer->picFile(pic, size);
    });
    width = ClampSide(pic.width());
    height = ClampSide(pic.height());
  } else {
    pictureId = objectPoolPicture(objectLocation, &width, &height);
    if (pictureId == 0) return 0;
  }
  if (pictureId == 0 && !embedded) return 0;
  KwpPage* page = currentPage();
  KwpFrame* f = nullptr;
  KrShape* shape = nullptr;
  DocOleObject* object = nullptr;
  try {
    f = m_doc->createFrame(embedded ? kKwpFrameEmbedded : kKwpFramePicture);
    shape = KrShape::create(1, KrRect(0, 0, width, height));
    if (embedded) object = new DocOleObject(m_storage, objectLocation);
  } catch (const std::bad_alloc&) {
  }
  if (f == nullptr || shape == nullptr || page == nullptr || (embedded && object == nullptr) ||
      f->m_nId <= 0 || f->m_nId > 0xFFFF) {
    delete f;
    delete shape;
    delete object;
    return 0;
  }
  shape->m_fill.reset(kFillNone);
  shape->m_line.m_nStyle = 0;
  f->setShapeFormat(shape);
  if (embedded) f->setContent(object);
  if (pictureId != 0 && !attachPicture(f, shape, pictureId)) {
    delete f;
    return 0;
  }
  if (embedded) ++m_objectFrames;
  ApplyCrop(s, shape);
  ApplyPictureColour(s, shape);
  f->m_rect = KrRect(0, 0, width, height);
  // A picture that flows in its line.
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  registerFrame(f, page, header);
  return static_cast<uint16_t>(f->m_nId);
}

KwpFrame* DocConverter::newShapeFrame(int32_t preset, int32_t width, int32_t height,
                                      KrShape** shape) {
  KwpFrame* f = nullptr;
  *shape = nullptr;
  try {
    f = m_doc->createFrame(kKwpFrameTextBox);
    *shape = KrShape::create(preset, KrRect(0, 0, width, height));
  } catch (const std::bad_alloc&) {
  }
  if (f == nullptr || *shape == nullptr || f->m_nId <= 0 || f->m_nId > 0xFFFF) {
    delete f;
    delete *shape;
    *shape = nullptr;
    return nullptr;
  }
  f->setShapeFormat(*shape);
  f->m_rect = KrRect(0, 0, width, height);
  return f;
}

KwpLine* DocConverter::emptyParagraph() {
  KwpItemList* cells = new KwpItemList(1);
  cells->cellAt(0)->set(10, 0, kKwpCharText, 0);
  KwpLine* line = new KwpLine();
  line->setCells(cells);
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, 3);
  line->setFlag(kKwpLineNeedsLayout, 1);
  return line;
}

uint16_t DocConverter::inlineShape(const OfficeArtShape* s, const DocPic& pic, bool header) {
  KwpPage* page = currentPage();
  if (page == nullptr) return 0;
  const int32_t width = ClampSide(pic.width()), height = ClampSide(pic.height());
  const int32_t type = s->shapeType;
  const int32_t preset = type == 202 || !IsSupportedPresetNumber(type) ? 1 : type;
  KrShape* shape = nullptr;
  KwpFrame* f = newShapeFrame(preset, width, height, &shape);
  if (f == nullptr) return 0;
  ApplyLook(s, shape, false);
  f->setContent(f->createContent(kKwpFrameTextBox));
  if (KwpLinkedText* text = f->linkedText()) text->append(emptyParagraph());
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  registerFrame(f, page, header);
  return static_cast<uint16_t>(f->m_nId);
}

uint16_t DocConverter::inlineTextEffect(const OfficeArtShape* s, const DocPic& pic, bool header) {
  std::unique_ptr<ShapeTextPath> path(textEffectPath(s));
  KwpPage* page = currentPage();
  if (path == nullptr || page == nullptr) return 0;
  const int32_t width = ClampSide(pic.width()), height = ClampSide(pic.height());
  KrShape* shape = nullptr;
  KwpFrame* f = newShapeFrame(s->shapeType, width, height, &shape);
  if (f == nullptr) return 0;
  shape->m_pTextPath = path.release();
  ApplyLook(s, shape, false);
  // It flows in its line.
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  registerFrame(f, page, header);
  return static_cast<uint16_t>(f->m_nId);
}

void DocConverter::drawnObject(uint32_t index, bool header, std::vector<uint16_t>* ids) {
  // The anchors of the headers count from the start of their story.
  const uint64_t cp = static_cast<uint64_t>(m_storyCp) + index;
  const uint64_t headerBase =
      static_cast<uint64_t>(m_importer->fib().ccpText()) + m_importer->fib().ccpFtn();
  if (header && cp < headerBase) return;
  DocFspa fspa;
  const uint64_t at = header ? cp - headerBase : cp;
  if (at > 0xFFFFFFFFu || !m_importer->fspaAt(static_cast<uint32_t>(at), header, &fspa)) return;
  const uint32_t huge = 0x0FFFFFFF;
  if (static_cast<uint32_t>(fspa.xaLeft) > huge && static_cast<uint32_t>(fspa.yaTop) > huge &&
      static_cast<uint32_t>(fspa.xaRight) > huge && static_cast<uint32_t>(fspa.yaBottom) > huge) {
    return;
  }
  const OfficeArtShape* s = m_importer->shapeById(fspa.spid);
  if (s == nullptr) return;
  // The text before the anchor goes through layout first, so that the
  // page is the anchor's (or just before it). Not from inside a text box's
  // or a note's story: the box's frame and page, and the line a note goes
  // with, are held across that conversion (the body was laid out when the
  // object holding the story was met).
  if (!header && m_textboxDepth == 0 && !m_noteMark) layoutPending();
  KwpPage* page = currentPage();
  if (page == nullptr) return;
  const int32_t width = ClampSide(static_cast<int64_t>(fspa.xaRight) - fspa.xaLeft);
  const int32_t height = ClampSide(static_cast<int64_t>(fspa.yaBottom) - fspa.yaTop);
  // The place on the page: against the page, its margins or the anchor
  // paragraph (whose top is where the text before it ends). The shape's own
  // relations, where it has them, are the ones Word keeps; the anchor's are
  // older and may say otherwise.
  const uint32_t relH = PropValue(s, kPropPosRelH, fspa.bx());
  const uint32_t relV = PropValue(s, kPropPosRelV, fspa.by());
  // Against the anchor's line counts as against its paragraph.
  const bool againstText = relV == 2 || relV == 3;
  int64_t x = fspa.xaLeft, y = fspa.yaTop;
  if (relH != 1) x += page->getLeftMargin();
  const int64_t paragraph = againstText ? paragraphTop(page, header) : 0;
  if (relV == 0) {
    y += page->getTopMargin();
  } else if (againstText) {
    y += paragraph;
  }
  // The shape's own alignment (left, centre, right, inside, outside; top,
  // centre, bottom) against the page or the text area.
  const uint32_t posH = PropValue(s, kPropPosH, 0), posV = PropValue(s, kPropPosV, 0);
  if (posH >= 1 && posH <= 5) {
    const bool pageRef = relH == 1;
    const int64_t from = pageRef ? 0 : page->getLeftMargin();
    const int64_t span = pageRef ? page->getWidth()
                                 : static_cast<int64_t>(page->getWidth()) - page->getLeftMargin() -
                                       page->getRightMargin();
    const bool odd = oddPage(page);
    uint32_t align = posH;
    if (align == 4) align = odd ? 1 : 3;
    if (align == 5) align = odd ? 3 : 1;
    x = align == 1 ? from : align == 2 ? from + (span - width) / 2 : from + span - width;
  }
  if (posV >= 1 && posV <= 3) {
    if (relV == 0 || relV == 1) {
      const bool pageRef = relV == 1;
      const int64_t from = pageRef ? 0 : page->getTopMargin();
      const int64_t span = pageRef ? page->getHeight()
                                   : static_cast<int64_t>(page->getHeight()) -
                                         page->getTopMargin() - page->getBottomMargin();
      y = posV == 1 ? from : posV == 2 ? from + (span - height) / 2 : from + span - height;
    }
  }
  x = std::max<int64_t>(-0x1000000, std::min<int64_t>(x, 0x1000000));
  y = std::max<int64_t>(-0x1000000, std::min<int64_t>(y, 0x1000000));
  const KrRect rect(static_cast<int32_t>(x), static_cast<int32_t>(y),
                    static_cast<int32_t>(x) + width, static_cast<int32_t>(y) + height);
  const size_t before = ids->size();
  shapeFrames(s, rect, fspa, page, header, 0, ids);
  for (size_t i = before; i < ids->size(); ++i) m_drawnShapes.emplace_back((*ids)[i], fspa.spid);
  // Against its paragraph the object keeps its offset: layout puts it below
  // the paragraph's top where the paragraph lands (in a header, in the
  // header's text, not under the body's top margin).
  if (againstText && (posV < 1 || posV > 3)) {
    for (size_t i = before; i < ids->size(); ++i) {
      KwpFrame* f = m_doc->findFrameById((*ids)[i]);
      if (f == nullptr || f->isInline()) continue;
      f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x60);
      f->m_nParagraphOffsetY = static_cast<int32_t>(f->m_rect.top - paragraph);
    }
  }
}

void DocConverter::shapeFrames(const OfficeArtShape* s, const KrRect& rect, const DocFspa& fspa,
                               KwpPage* page, bool header, int32_t depth,
                               std::vector<uint16_t>* ids) {
  if (s == nullptr || PropBool(s, kPropShapeBooleans, 0x2, false)) return;
  if (s->isGroup()) {
    // The members, their anchors mapped from the group's own space onto
    // its rectangle.
    if (depth >= OfficeArtReader::kMaxGroupDepth) return;
    const KrRect& space = s->groupSpace;
    const int64_t sw = static_cast<int64_t>(space.right) - space.left;
    const int64_t sh = static_cast<int64_t>(space.bottom) - space.top;
    const int64_t w = static_cast<int64_t>(rect.right) - rect.left;
    const int64_t h = static_cast<int64_t>(rect.bottom) - rect.top;
    for (uint32_t i = 0; i < s->children.count(); ++i) {
      const OfficeArtShape* child = *s->children.elementAt(i);
      if (child == nullptr) continue;
      const KrRect& a = child->childAnchor;
      auto mapX = [&](int32_t v) {
        return static_cast<int32_t>(rect.left + (sw > 0 ? (v - space.left) * w / sw : 0));
      };
      auto mapY = [&](int32_t v) {
        return static_cast<int32_t>(rect.top + (sh > 0 ? (v - space.top) * h / sh : 0));
      };
      KrRect r(mapX(a.left), mapY(a.top), mapX(a.right), mapY(a.bottom));
      if (r.right - r.left < 1) r.right = r.left + 1;
      if (r.bottom - r.top < 1) r.bottom = r.top + 1;
      shapeFrames(child, r, fspa, page, header, depth + 1, ids);
    }
    return;
  }
  const int32_t width = ClampSide(static_cast<int64_t>(rect.right) - rect.left);
  const int32_t height = ClampSide(static_cast<int64_t>(rect.bottom) - rect.top);
  const int32_t type = s->shapeType;
  // Text effects (WordArt) draw their text along their warp with the
  // shape's fill and line; one without text makes nothing (its fill is the
  // letters', a box of it would hide the text under it).
  const bool textEffect = type >= 136 && type <= 175;
  std::unique_ptr<ShapeTextPath> textPath;
  if (textEffect) {
    textPath.reset(textEffectPath(s));
    if (textPath == nullptr) return;
  }
  const bool picture =
      !textEffect && (type == 75 || (HasProp(s, kPropPib) && type != 202 && type != 0));
  const uint32_t pictureId = picture ? blipPicture(PropValue(s, kPropPib, 0)) : 0;
  if (picture && pictureId == 0) return;
  KwpFrame* f = nullptr;
  KrShape* shape = nullptr;
  // A free form (no preset, or the free-form type) draws its own outline.
  const bool freeForm = !picture && (type == 0 || type == 100) && ComplexProp(s, 0x145) != nullptr;
  const int32_t preset = freeForm     ? 0
                         : textEffect ? type
                         : picture || type == 202 || type <= 0 || !IsSupportedPresetNumber(type)
                             ? 1
                             : type;
  try {
    f = m_doc->createFrame(picture ? kKwpFramePicture : kKwpFrameTextBox);
    shape = KrShape::create(preset, KrRect(0, 0, width, height));
  } catch (const std::bad_alloc&) {
  }
  if (f == nullptr || shape == nullptr || f->m_nId <= 0 || f->m_nId > 0xFFFF) {
    delete f;
    delete shape;
    return;
  }
  if (freeForm) {
    KrOfficeArtFreeFormData outline;
    uint32_t n = 0;
    outline.vertices = ComplexProp(s, 0x145, &n);
    outline.verticesSize = n;
    outline.segments = ComplexProp(s, 0x146, &n);
    outline.segmentsSize = n;
    outline.guides = ComplexProp(s, 0x156, &n);
    outline.guidesSize = n;
    static const int32_t kBox[4] = {0, 0, 21600, 21600};
    for (int k = 0; k < 4; ++k) {
      outline.geometry[k] = static_cast<int32_t>(
          PropValue(s, static_cast<uint16_t>(0x140 + k), static_cast<uint32_t>(kBox[k])));
    }
    if (!KrShapeSetOfficeArtFreeForm(shape, outline)) {
      // Vertices that are refused leave the free form a rectangle.
      shape->clearCustomProps();
      shape->m_nPreset = 1;
    }
  }
  f->m_rect = rect;
  f->setShapeFormat(shape);
  if (textEffect) shape->m_pTextPath = textPath.release();
  ApplyLook(s, shape, picture);
  if (picture) {
    if (!attachPicture(f, shape, pictureId)) {
      delete f;
      return;
    }
    ApplyCrop(s, shape);
  } else {
    f->setContent(f->createContent(kKwpFrameTextBox));
    f->m_textInsets[0] = EmuToTwips(PropValue(s, kPropTextLeft, 91440));
    f->m_textInsets[1] = EmuToTwips(PropValue(s, kPropTextTop, 45720));
    f->m_textInsets[2] = EmuToTwips(PropValue(s, kPropTextRight, 91440));
    f->m_textInsets[3] = EmuToTwips(PropValue(s, kPropTextBottom, 45720));
  }
  convertProperties(f, s, picture);
  // Placed against the page: the layout keeps the rectangle.
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  // Wrapping: 1 above and below, 2 and 4 around, 3 none (over or under
  // the text), 5 through.
  uint8_t wrap = 1;
  switch (fspa.wr()) {
    case 1:
      wrap = 2;
      break;
    case 3:
      wrap = 3;
      break;
    default:
      wrap = 1;
      break;
  }
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (wrap << 4));
  // Behind the text: the shape's own switch where it has one, else the anchor's.
  const bool below = PropBool(s, kPropShapeBooleans, 0x20, fspa.belowText());
  if (wrap == 3 && below) f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x02);
  registerFrame(f, page, header);
  // A text box's story fills the frame.
  if (!picture && !textEffect && s->clientTextbox != 0) {
    uint32_t tcp = 0, length = 0;
    KwpLinkedText* text = f->linkedText();
    if (text != nullptr && m_textboxDepth < 2 &&
        m_importer->textboxText(s->clientTextbox >> 16, header, &tcp, &length)) {
      // The box's table paragraphs make tables of the box, as a header's do.
      KwpLinkedText* tableStory = m_tableStory;
      const bool bodyBoxTables = m_bodyBoxTables;
      m_tableStory = text;
      m_bodyBoxTables = !header;
      // Automatic text on a box filled black is white.
      const bool onBlackFill = m_onBlackFill;
      m_onBlackFill = PropBool(s, kPropFillBooleans, 0x10, false) &&
                      HasProp(s, kPropFillColour) && PropValue(s, kPropFillColour, 0) == 0;
      m_cacheEnd = m_cacheFrom;  // the run's record was made for the other text
      ++m_textboxDepth;
      const bool ok = convertStory(tcp, length, text);
      --m_textboxDepth;
      m_onBlackFill = onBlackFill;
      m_cacheEnd = m_cacheFrom;
      m_tableStory = tableStory;
      m_bodyBoxTables = bodyBoxTables;
      if (!ok) text->clear();
    }
  }
  if (!picture && f->linkedText() != nullptr && f->linkedText()->first() == nullptr) {
    f->linkedText()->append(emptyParagraph());
  }
  ids->push_back(static_cast<uint16_t>(f->m_nId));
}

void DocConverter::orderByDrawing() {
  const OfficeArtReader* art = m_importer->drawings();
  if (art == nullptr || m_drawnShapes.empty()) return;
  // A drawn object's place in its drawing's shape list; the members of a
  // group share their group's and keep the order they were made in.
  // The reader lists the shapes read before a drawing's first loose shape
  // apart from those after it; both lists keep the file's order.
  std::unordered_map<uint32_t, uint32_t> rankOfShape;
  uint32_t rank = 0;
  for (const KrTypedArray<OfficeArtShape*>* list : {&art->m_shapes, &art->m_drawing}) {
    for (uint32_t i = 0; i < list->count(); ++i, ++rank) {
      const OfficeArtShape* s = *list->elementAt(i);
      if (s != nullptr) rankOfShape.emplace(s->spid, rank);
    }
  }
  std::unordered_map<int32_t, uint32_t> rankOfFrame;
  for (const auto& made : m_drawnShapes) {
    const auto found = rankOfShape.find(made.second);
    if (found != rankOfShape.end()) rankOfFrame.emplace(made.first, found->second);
  }
  for (KwpFrameList* ring : {&m_doc->m_floatFrames, &m_doc->m_extraFrames}) {
    std::vector<KwpFrame*> frames, drawn;
    std::vector<uint32_t> ranks;
    for (KwpFrame* f = ring->first(); f != nullptr; f = ring->next(f)) {
      frames.push_back(f);
      const auto found = rankOfFrame.find(f->m_nId & 0xFFFF);
      if (found == rankOfFrame.end()) continue;
      drawn.push_back(f);
      ranks.push_back(found->second);
    }
    if (drawn.size() < 2) continue;
    std::vector<size_t> order(drawn.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ranks[a] < ranks[b]; });
    bool moved = false;
    for (size_t i = 0; i < order.size(); ++i) moved = moved || order[i] != i;
    if (!moved) continue;
    // The other frames keep their places; the drawn ones fill theirs in
    // the drawing's order, which is the order they are painted in.
    size_t next = 0;
    for (KwpFrame*& f : frames) {
      if (rankOfFrame.count(f->m_nId & 0xFFFF) != 0) f = drawn[order[next++]];
    }
    for (KwpFrame* f : frames) ring->unlink(f);
    for (KwpFrame* f : frames) ring->insertByOrder(f, kKwpOrderAppend);
  }
}

int32_t DocConverter::paragraphTop(KwpPage* page, bool header) {
  if (header) return page->getTopMargin();
  // The text so far (laid out): the last line's bottom on its page.
  KwpLine* last = m_doc->getLastBodyLine();
  KwpFrame* frame = last != nullptr ? last->ownerFrame() : nullptr;
  if (frame == nullptr || frame->storedPage() != page) return page->getTopMargin();
  return frame->m_rect.top + last->m_nTop + last->getHeight();
}

void DocConverter::convertBackground() {
  const OfficeArtShape* s = m_importer->backgroundShape();
  if (s == nullptr) return;
  if (!PropBool(s, kPropFillBooleans, 0x10, true)) {
    m_doc->setBackground(nullptr, 0xFFFFFF, 0);
    return;
  }
  // Pictures, textures and patterns fill with their picture.
  const uint32_t type = PropValue(s, kPropFillType, 0);
  if ((type == 1 || type == 2 || type == 3) && HasProp(s, kPropFillBlip)) {
    const uint32_t id = blipPicture(PropValue(s, kPropFillBlip, 0));
    if (id != 0) {
      m_doc->setBackground(nullptr, 0, static_cast<int32_t>(id));
      return;
    }
  }
  m_doc->setBackground(nullptr, Colour(PropValue(s, kPropFillColour, 0xFFFFFF), 0xFFFFFF), 0);
}

int32_t DocConverter::pageBorderWidth(const DocBrc& brc) {
  // Eighths of a point as twips, at least the width the line kind needs.
  int32_t width = (static_cast<int32_t>(brc.dptLineWidth) * 20 + 4) / 8;
  if (width < 2) width = 2;
  int32_t least = 0;
  switch (brc.brcType) {
    case 2:
      least = 50;
      break;
    case 3:
    case 4:
      least = 90;
      break;
    case 5:
      least = 120;
      break;
    default:
      break;
  }
  return std::max(width, least);
}

void DocConverter::convertPageBorders() {
  if (m_importer->sectionCount() == 0) return;
  KwpPage* master = m_doc->m_printPages.getAt(1);
  if (master == nullptr) return;
  // The first section's borders, 400 twips in from the page's sides (500
  // from its top), drawn on the master page every page shows.
  const DocSep& sep = m_importer->section(0);
  const int32_t w = ClampSide(sep.xaPage), h = ClampSide(sep.yaPage);
  const DocBrc* sides[4] = {&sep.brcLeft, &sep.brcRight, &sep.brcTop, &sep.brcBottom};
  for (int32_t k = 0; k < 4; ++k) {
    const DocBrc& brc = *sides[k];
    if (brc.brcType == 0 || brc.brcType == 255) continue;
    const int32_t width = pageBorderWidth(brc);
    KrRect rect;
    switch (k) {
      case 0:
        rect = KrRect(400, 500, 400 + width, h - 400);
        break;
      case 1:
        rect = KrRect(w - 400, 500, w - 400 + width, h - 400);
        break;
      case 2:
        rect = KrRect(400, 500, w - 400, 500 + width);
        break;
      default:
        rect = KrRect(400, h - 400 - width, w - 400, h - 400);
        break;
    }
    // A page too small for its borders draws none.
    if (rect.right <= rect.left || rect.bottom <= rect.top) continue;
    // A double line: its outer and inner thirds, each a solid line; the
    // other kinds keep their dash.
    const uint8_t dash = static_cast<uint8_t>(DocPropConv::borderStyle(brc.brcType) & 0xFF);
    uint8_t style = dash != 0 ? dash : 1;
    std::vector<KrRect> bars;
    const bool across = k < 2;  // left and right: the width runs along x
    if (brc.brcType == 3 && width >= 3) {
      const int32_t third = width / 3;
      KrRect outer = rect, inner = rect;
      if (across) {
        outer.right = outer.left + third;
        inner.left = inner.right - third;
      } else {
        outer.bottom = outer.top + third;
        inner.top = inner.bottom - third;
      }
      bars = {outer, inner};
      style = 1;
    } else {
      bars = {rect};
    }
    for (const KrRect& bar : bars) {
      if (!addPageBorder(master, bar, brc.cv & 0xFFFFFF, style)) return;
    }
  }
}

bool DocConverter::addPageBorder(KwpPage* master, const KrRect& rect, uint32_t colour, uint8_t style) {
  KwpFrame* f = nullptr;
  KrShape* shape = nullptr;
  try {
    f = m_doc->createFrame(kKwpFrameTextBox);
    shape = KrShape::create(20, KrRect(0, 0, rect.right - rect.left, rect.bottom - rect.top));
  } catch (const std::bad_alloc&) {
  }
  if (f == nullptr || shape == nullptr) {
    delete f;
    delete shape;
    return false;
  }
  // A line drawn with a pen as wide as the border: a border thinner than a
  // pixel still shows, where a filled bar that thin came out blank.
  shape->m_fill.reset(kFillNone);
  shape->m_line.m_crColor = colour;
  shape->m_line.m_nWidth = std::min(rect.right - rect.left, rect.bottom - rect.top);
  shape->m_line.m_bHasWidth = 1;
  shape->m_line.m_nStyle = style;
  shape->m_line.m_nCompound = 1;
  f->setShapeFormat(shape);
  f->m_rect = rect;
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  // Over the text, which flows as if it were not there.
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (3 << 4));
  f->setPage(master, 0);
  f->m_nOrderKey = master->nextOrderKey();
  f->ensureStamp();
  m_doc->m_masterFrames.insertByOrder(f, kKwpOrderAppend);
  ++m_pageBorders;
  return true;
}

void DocConverter::openDropCap(const DocPap& pap, const DocParagraph& p) {
  DocPap frame = pap;
  // Without a frame position of its own it stands at the paragraph's top,
  // against the column.
  if (pap.fPcSet == 0) {
    frame.pcHorz = 0;
    frame.pcVert = 2;
  }
  if (pap.fDyaAbsSet == 0) frame.dyaAbs = 0;
  if (pap.fDxaAbsSet == 0) frame.dxaAbs = 0;
  // Width: the given one and half a centimetre, else the letters' (before
  // layout: their sizes, about 0.7 em each), at least 300; then the indent.
  int64_t width = 0;
  if (pap.fDxaWidthSet != 0 && pap.dxaWidth > 0) {
    width = static_cast<int64_t>(pap.dxaWidth) + 283;
  } else {
    for (uint32_t index : p.source) {
      const DocChp* chp = nullptr;
      charIndex(index, pap, &chp);
      width += static_cast<int64_t>(chp->hps) * 10 * 7 / 10;
    }
    if (width < 300) width = 300;
  }
  width += pap.dxaLeft > 0 ? pap.dxaLeft : 0;
  frame.dxaWidth = static_cast<int16_t>(ClampSide(width));
  // Height: the given one and half a centimetre (the text may make it
  // taller), else as tall as the text.
  frame.wHeightAbs = pap.wHeightAbs > 0 && pap.wHeightAbs < kMaxSide - 283
                         ? static_cast<uint16_t>(pap.wHeightAbs + 283)
                         : 0;
  frame.fMinHeight = 1;
  // The text flows round it.
  frame.wr = 2;
  openFrame(frame);
  KwpFrame* f = openedFrame();
  m_frameDropCap = f != nullptr;
  if (f == nullptr) return;
  // In the margin: to the left of the text.
  if ((pap.dcs & 7) == 2 && pap.fDxaAbsSet == 0) {
    const int32_t w = f->m_rect.right - f->m_rect.left;
    f->m_rect.left -= w;
    f->m_rect.right -= w;
  }
}

const DocSep& DocConverter::sectionOrDefault() const {
  static const DocSep kDefaults;
  return m_section < m_importer->sectionCount() ? m_importer->section(m_section) : kDefaults;
}

void DocConverter::framePosition(KwpPage* page, uint8_t pcHorz, uint8_t pcVert, int32_t dxaAbs,
                                 int32_t dyaAbs, int32_t width, int32_t height, int32_t* outX,
                                 int32_t* outY) {
  const int32_t textWidth = static_cast<int32_t>(static_cast<int64_t>(page->getWidth()) -
                                                 page->getLeftMargin() - page->getRightMargin());
  // Horizontal: 0 column, 1 margin, 2 page; vertical: 0 margin, 1 page,
  // 2 paragraph. Special positions: left 0, centre -4, right -8, inside
  // -12, outside -16; top -4, centre -8, bottom -12.
  const bool pageH = pcHorz == 2;
  const int64_t from = pageH ? 0 : page->getLeftMargin();
  const int64_t span = pageH ? page->getWidth() : textWidth;
  const bool odd = oddPage(page);
  int64_t x = from + dxaAbs;
  switch (dxaAbs) {
    case 0:
      x = from;
      break;
    case -4:
      x = from + (span - width) / 2;
      break;
    case -8:
      x = from + span - width;
      break;
    case -12:
      x = odd ? from : from + span - width;
      break;
    case -16:
      x = odd ? from + span - width : from;
      break;
    default:
      break;
  }
  const bool pageV = pcVert == 1;
  int64_t y;
  if (pcVert == 2) {
    y = paragraphTop(page, false) + dyaAbs;
  } else {
    const int64_t top = pageV ? 0 : page->getTopMargin();
    const int64_t body = pageV ? page->getHeight()
                               : static_cast<int64_t>(page->getHeight()) - page->getTopMargin() -
                                     page->getBottomMargin();
    y = top + dyaAbs;
    switch (dyaAbs) {
      case -4:
        y = top;
        break;
      case -8:
        y = top + (body - height) / 2;
        break;
      case -12:
        y = top + body - height;
        break;
      case -16:
        // Inside: against the page, half the header's distance down; against
        // the margins, at their top.
        y = pageV ? sectionOrDefault().dyaHdrTop / 2 : top;
        break;
      case -20: {
        // Outside: against the page, the footer's distance up from the
        // page's foot (the frame's height without one); against the
        // margins, at their foot.
        const int32_t footer = sectionOrDefault().dyaHdrBottom;
        y = pageV ? (footer != 0 ? body - footer : body - height) : top + body - height;
        break;
      }
      default:
        break;
    }
  }
  x = std::max<int64_t>(-0x1000000, std::min<int64_t>(x, 0x1000000));
  y = std::max<int64_t>(-0x1000000, std::min<int64_t>(y, 0x1000000));
  *outX = static_cast<int32_t>(x);
  *outY = static_cast<int32_t>(y);
}

KwpFrame* DocConverter::openedFrame() const {
  return m_frameId != 0 ? m_doc->findFrameById(m_frameId) : nullptr;
}

void DocConverter::openFrame(const DocPap& pap, bool header) {
  m_frameId = 0;
  m_frameDropCap = false;
  m_framePap = pap;
  KwpPage* page = currentPage();
  if (page == nullptr) return;
  const int32_t textWidth = static_cast<int32_t>(static_cast<int64_t>(page->getWidth()) -
                                                 page->getLeftMargin() - page->getRightMargin());
  int32_t width = pap.dxaWidth > 0 ? pap.dxaWidth : (textWidth > 300 ? textWidth : 300);
  width = ClampSide(width);
  const int32_t height = ClampSide(pap.wHeightAbs > 0 ? pap.wHeightAbs : 240);
  KwpFrame* f = positionedFrame(page, pap, width, height, header);
  if (f == nullptr) return;
  m_frameId = f->m_nId;
  m_frameCells.push_back(static_cast<uint16_t>(f->m_nId));
}

uint16_t DocConverter::pageCellFrame(const DocPap& pap, const KwpChar& cell, int32_t paraIndex,
                                     bool header) {
  KwpPage* page = currentPage();
  if (page == nullptr) return 0;
  const int32_t size = ClampSide(KwpChar::recordIn(&m_doc->m_charProps, cell.propIndex).size);
  KwpFrame* f = positionedFrame(page, pap, size, size, header);
  if (f == nullptr) return 0;
  KwpChar end;
  end.set(10, cell.propIndex, kKwpCharText, 0);
  std::vector<KwpLine*>* cellLines = m_cellLines;
  m_cellLines = nullptr;
  const bool placed =
      appendLine(std::vector<KwpChar>{cell, end}, 0, 2, 3, paraIndex, f->linkedText(), nullptr);
  m_cellLines = cellLines;
  // Without its line the number stays in its paragraph (the frame is left
  // empty).
  return placed ? static_cast<uint16_t>(f->m_nId) : 0;
}

KwpFrame* DocConverter::positionedFrame(KwpPage* page, const DocPap& pap, int32_t width,
                                        int32_t height, bool header) {
  int32_t x = 0, y = 0;
  framePosition(page, pap.pcHorz, pap.pcVert, pap.dxaAbs, pap.dyaAbs, width, height, &x, &y);
  KwpFrame* f = nullptr;
  try {
    f = m_doc->createFrame(kKwpFrameTextBox);
    f->setContent(f->createContent(kKwpFrameTextBox));
  } catch (const std::bad_alloc&) {
    delete f;
    return nullptr;
  }
  if (f == nullptr || f->linkedText() == nullptr || f->m_nId <= 0 || f->m_nId > 0xFFFF) {
    delete f;
    return nullptr;
  }
  f->m_rect = KrRect(static_cast<int32_t>(x), static_cast<int32_t>(y),
                     static_cast<int32_t>(x) + width, static_cast<int32_t>(y) + height);
  // The frame grows with its text unless its height is exact.
  if (pap.wHeightAbs == 0 || pap.fMinHeight != 0) {
    f->m_nAutoSize = 1;
    f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x10);
  }
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  // Text goes above and below it (1), or round it.
  const uint8_t wrap = pap.wr == 1 ? 2 : 1;
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (wrap << 4));
  for (int i = 0; i < 4; ++i) f->m_outerMargins[i] = i % 2 == 0 ? pap.dxaFromText : pap.dyaFromText;
  if (pap.pcVert == 2) {
    // Against its paragraph: layout puts it its offset below where the
    // paragraph it is anchored in lands (in a header, in the header's text).
    if (header) f->m_rect.offset(0, page->getTopMargin() + pap.dyaAbs - f->m_rect.top);
    f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x60);
    f->m_nParagraphOffsetY = pap.dyaAbs;
  }
  registerFrame(f, page, header);
  return f;
}
