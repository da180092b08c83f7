#include "hwp/Hwp50DocInfo.h"

#include <cstdio>
#include <new>

#include "common/text/KrUtf8.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50RecordReader.h"

namespace {

enum : uint32_t {
  kTagDocumentProperties = 16,
  kTagIdMappings = 17,
  kTagBinData = 18,
  kTagFaceName = 19,
  kTagBorderFill = 20,
  kTagCharShape = 21,
  kTagTabDef = 22,
  kTagNumbering = 23,
  kTagBullet = 24,
  kTagParaShape = 25,
  kTagStyle = 26,
};

// Reads `count` 16-bit units into `out`; false on a short record.
bool ReadUnits(Hwp50RecordReader* r, uint32_t count, std::u16string* out) {
  out->clear();
  if (count > r->remaining() / 2) return false;
  out->reserve(count);
  for (uint32_t i = 0; i < count; ++i) out->push_back(static_cast<char16_t>(r->readU16()));
  return true;
}

void ReadBorder(Hwp50RecordReader* r, Hwp50Border* b) {
  b->kind = static_cast<uint8_t>(r->readU8());
  b->width = static_cast<uint8_t>(r->readU8());
  b->colour = r->readU32();
}

int32_t ReadFaceName(Hwp50RecordReader* r, std::u16string* name) {
  uint32_t property = r->readU8();
  // Some writers put a further record header word in front of the fields.
  if (property == kTagFaceName) {
    if (!r->skipbytes(3)) return kHwpCorrupt;
    property = r->readU8();
  }
  const uint32_t length = r->readU16();
  if (length > kHwpFaceNameLimit) return kHwpCorrupt;
  if (!ReadUnits(r, length, name)) return kHwpCorrupt;
  // The substitute name (bit 7, after its kind byte), the font-type block
  // (bit 6) and the base name (bit 5) follow; the names are not kept, but
  // are bounded as the face's own.
  std::u16string other;
  if ((property & 0x80) != 0) {
    r->readU8();
    const uint32_t n = r->readU16();
    if (n > kHwpFaceNameLimit || !ReadUnits(r, n, &other)) return kHwpCorrupt;
  }
  if ((property & 0x40) != 0 && !r->skipbytes(10)) return kHwpCorrupt;
  if ((property & 0x20) != 0) {
    const uint32_t n = r->readU16();
    if (n > kHwpFaceNameLimit || !ReadUnits(r, n, &other)) return kHwpCorrupt;
  }
  return kHwpOk;
}

void ReadBorderFill(Hwp50RecordReader* r, Hwp50BorderFill* f) {
  f->property = static_cast<uint16_t>(r->readU16());
  for (Hwp50Border& side : f->sides) ReadBorder(r, &side);
  ReadBorder(r, &f->diagonal);
  f->fillKind = r->readU32();
  if (f->fillKind == 0xFFFFFFFFu) f->fillKind = 0;
  if ((f->fillKind & 1) != 0 && r->remaining() >= 12) {
    f->backColour = r->readU32();
    f->patternColour = r->readU32();
    f->patternKind = r->readU32();
    f->hasBackground = (f->backColour & 0x80000000u) == 0;
    if (f->patternKind != 0xFFFFFFFFu) f->hasBackground = (f->patternColour & 0x80000000u) == 0;
  }
  if ((f->fillKind & 4) != 0 && r->remaining() >= 29) Hwp50ReadGradient(r, &f->gradient);
  // Image fills are not applied to cells: the rest of the record is left.
}

}  // namespace

void Hwp50ReadGradient(Hwp50RecordReader* r, Hwp50Gradient* g) {
  g->kind = static_cast<uint8_t>(r->readU8());
  g->angle = r->readS32();
  g->centreX = r->readS32();
  g->centreY = r->readS32();
  r->readS32();  // blur
  r->readU32();  // colour count
  g->colour1 = r->readU32();
  g->colour2 = r->readU32();
}

namespace {

void ReadCharShape(Hwp50RecordReader* r, Hwp50CharShape* c) {
  // Each group is read only when the record still holds all of it.
  if (r->remaining() < 14) return;
  for (uint16_t& id : c->faceIds) id = static_cast<uint16_t>(r->readU16());
  if (r->remaining() < 7) return;
  for (uint8_t& v : c->ratios) v = static_cast<uint8_t>(r->readU8());
  if (r->remaining() < 7) return;
  for (int8_t& v : c->spacings) v = static_cast<int8_t>(r->readS8());
  if (r->remaining() < 7) return;
  for (uint8_t& v : c->relativeSizes) v = static_cast<uint8_t>(r->readU8());
  if (r->remaining() < 7) return;
  for (int8_t& v : c->offsets) v = static_cast<int8_t>(r->readS8());
  if (r->remaining() < 4) return;
  c->baseSize = r->readS32();
  if (r->remaining() < 4) return;
  c->property = r->readU32();
  if (r->remaining() < 1) return;
  c->shadowX = static_cast<int8_t>(r->readS8());
  if (r->remaining() < 1) return;
  c->shadowY = static_cast<int8_t>(r->readS8());
  uint32_t* colours[] = {&c->textColour, &c->underlineColour, &c->shadeColour, &c->shadowColour};
  for (uint32_t* colour : colours) {
    if (r->remaining() < 4) return;
    *colour = r->readU32();
  }
  if (r->remaining() < 2) return;
  c->borderFillId = static_cast<uint16_t>(r->readU16());
}

int32_t ReadTabDef(Hwp50RecordReader* r, Hwp50TabDef* t) {
  t->property = r->readU32();
  const uint32_t count = r->readU32();
  if (count == 0xFFFFFFFFu && r->remaining() == 0) return kHwpOk;
  if (count > kHwpNameLimit) return kHwpCorrupt;
  // Eight bytes a stop; a record that cannot hold them is cut where it ends.
  for (uint32_t i = 0; i < count && r->remaining() >= 6; ++i) {
    Hwp50TabStop stop;
    stop.position = r->readS32();
    stop.kind = static_cast<uint8_t>(r->readU8());
    stop.fill = static_cast<uint8_t>(r->readU8());
    if (r->remaining() >= 2) r->readU16();
    t->stops.push_back(stop);
  }
  return kHwpOk;
}

int32_t ReadNumbering(Hwp50RecordReader* r, Hwp50Numbering* n) {
  for (Hwp50NumberLevel& level : n->levels) {
    if (r->remaining() < 12) return kHwpOk;
    level.property = r->readU32();
    r->readU16();  // width adjustment
    level.distance = static_cast<uint16_t>(r->readU16());
    level.charShapeId = r->readU32();
    const uint32_t length = r->readU16();
    if (length == 65535 && r->remaining() == 0) return kHwpOk;
    if (length > kHwpNameLimit || !ReadUnits(r, length, &level.format)) return kHwpCorrupt;
  }
  if (r->remaining() >= 2) n->start = static_cast<uint16_t>(r->readU16());
  return kHwpOk;
}

void ReadBullet(Hwp50RecordReader* r, Hwp50Bullet* b) {
  if (r->remaining() < 14) return;
  b->property = r->readU32();
  r->readU16();  // width adjustment
  r->readU16();  // distance to text
  b->charShapeId = r->readU32();
  b->character = static_cast<uint16_t>(r->readU16());
}

void ReadParaShape(Hwp50RecordReader* r, uint32_t size, Hwp50ParaShape* p) {
  if (r->remaining() < 28) return;
  p->property1 = r->readU32();
  p->leftMargin = r->readS32() / 10;
  p->rightMargin = r->readS32() / 10;
  p->indent = r->readS32() / 10;
  p->spaceAbove = r->readS32() / 10;
  p->spaceBelow = r->readS32() / 10;
  p->lineSpacing = r->readS32();
  if (r->remaining() < 10) return;
  p->tabDefId = static_cast<uint16_t>(r->readU16());
  p->numberingId = static_cast<uint16_t>(r->readU16());
  p->borderFillId = static_cast<uint16_t>(r->readU16());
  p->borderSpacing[0] = static_cast<int16_t>(r->readS16());
  p->borderSpacing[1] = static_cast<int16_t>(r->readS16());
  if (r->remaining() < 4) return;
  p->borderSpacing[2] = static_cast<int16_t>(r->readS16());
  p->borderSpacing[3] = static_cast<int16_t>(r->readS16());
  if (size > 42 && r->remaining() >= 4) {
    p->property2 = r->readU32();
    if (r->remaining() == 8) {
      p->property3 = r->readU32();
      p->lineSpacing2 = r->readS32();
      p->hasSecondSpacing = true;
    }
  }
}

int32_t ReadStyle(Hwp50RecordReader* r, Hwp50Style* s) {
  const uint32_t local = r->readU16();
  if (local > kHwpNameLimit || !ReadUnits(r, local, &s->localName)) return kHwpCorrupt;
  const uint32_t english = r->readU16();
  if (english > kHwpNameLimit || !ReadUnits(r, english, &s->englishName)) return kHwpCorrupt;
  s->property = static_cast<uint8_t>(r->readU8());
  s->nextStyle = static_cast<uint8_t>(r->readU8());
  s->language = static_cast<uint16_t>(r->readU16());
  s->paraShapeId = static_cast<uint16_t>(r->readU16());
  s->charShapeId = static_cast<uint16_t>(r->readU16());
  return kHwpOk;
}

template <typename T>
T* Append(std::vector<T>* table) {
  if (table->size() >= kHwpTableLimit) return nullptr;
  table->emplace_back();
  return &table->back();
}

int32_t ReadAll(Hwp50RecordReader* reader, Hwp50DocInfo* info) {
  // Face names go to the slot whose count they fall in: slot 1 holds the
  // Hangul faces, slot 2 the Latin ones, later slots are read and dropped.
  uint32_t facesSeen = 0;
  Hwp50RecordHeader h;
  while (!reader->atEnd()) {
    if (!reader->readRecordHeader(&h)) return kHwpCorrupt;
    // The record's data as a window of its own.
    const uint32_t start = reader->position();
    if (!reader->skipRecordData(h.size)) return kHwpCorrupt;
    Hwp50RecordReader r(reader->windowAt(start), h.size);
    int32_t status = kHwpOk;
    switch (h.tag) {
      case kTagDocumentProperties:
        info->sectionCount = static_cast<uint16_t>(r.readU16());
        break;
      case kTagIdMappings:
        info->idCounts.clear();
        for (uint32_t i = 0; i < h.size / 4; ++i) info->idCounts.push_back(r.readU32());
        break;
      case kTagBinData:
        ++info->binDataCount;
        if (info->binItems.size() < kHwpTableLimit) {
          Hwp50BinItem item;
          item.property = static_cast<uint16_t>(r.readU16());
          if (item.kind() == 0) {
            uint32_t length = r.readU16();
            if (length <= kHwpNameLimit) ReadUnits(&r, length, &item.absolutePath);
          } else if (item.kind() <= 2) {
            item.number = static_cast<uint16_t>(r.readU16());
            const uint32_t length = r.readU16();
            if (length <= kHwpNameLimit) ReadUnits(&r, length, &item.extension);
          }
          info->binItems.push_back(std::move(item));
        }
        break;
      case kTagFaceName: {
        std::u16string name;
        status = ReadFaceName(&r, &name);
        if (status != kHwpOk) break;
        const uint32_t hangul = info->idCounts.size() > 1 ? info->idCounts[1] : 0;
        const uint32_t latin = info->idCounts.size() > 2 ? info->idCounts[2] : 0;
        if (facesSeen < hangul) {
          if (info->hangulFaces.size() < kHwpTableLimit) info->hangulFaces.push_back(name);
        } else if (facesSeen - hangul < latin) {
          if (info->latinFaces.size() < kHwpTableLimit) info->latinFaces.push_back(name);
        }
        ++facesSeen;
        break;
      }
      case kTagBorderFill:
        if (Hwp50BorderFill* f = Append(&info->borderFills)) ReadBorderFill(&r, f);
        break;
      case kTagCharShape:
        if (Hwp50CharShape* c = Append(&info->charShapes)) ReadCharShape(&r, c);
        break;
      case kTagTabDef:
        if (Hwp50TabDef* t = Append(&info->tabDefs)) status = ReadTabDef(&r, t);
        break;
      case kTagNumbering:
        if (Hwp50Numbering* n = Append(&info->numberings)) status = ReadNumbering(&r, n);
        break;
      case kTagBullet:
        if (Hwp50Bullet* b = Append(&info->bullets)) ReadBullet(&r, b);
        break;
      case kTagParaShape:
        if (Hwp50ParaShape* p = Append(&info->paraShapes)) ReadParaShape(&r, h.size, p);
        break;
      case kTagStyle:
        if (Hwp50Style* s = Append(&info->styles)) status = ReadStyle(&r, s);
        break;
      default:
        break;  // the import takes nothing from the other records
    }
    if (status != kHwpOk) return status;
  }
  return kHwpOk;
}

}  // namespace

std::string Hwp50BinDataStreamName(const Hwp50DocInfo& info, uint32_t id) {
  std::string name;
  if (id == 0 || id > info.binItems.size()) return name;
  const Hwp50BinItem& item = info.binItems[id - 1];
  if (item.kind() == 0) {
    KrAppendUtf16AsUtf8(&name, reinterpret_cast<const uint16_t*>(item.absolutePath.data()),
                        item.absolutePath.size());
    return name;
  }
  char head[16];
  std::snprintf(head, sizeof head, "BIN%04X.", static_cast<unsigned>(item.number));
  name = head;
  for (char16_t u : item.extension) name.push_back(static_cast<char>(u & 0xFF));
  return name;
}

int32_t Hwp50ReadDocInfo(const uint8_t* bytes, uint32_t size, uint32_t version,
                         Hwp50DocInfo* info) {
  *info = Hwp50DocInfo();
  info->version = version;
  if (bytes == nullptr || size == 0) return kHwpCorrupt;
  Hwp50RecordReader reader(bytes, size);
  try {
    return ReadAll(&reader, info);
  } catch (const std::bad_alloc&) {
    return kHwpNoMemory;
  }
}
