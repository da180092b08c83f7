// The geometry and picture groups of an OfficeArt shape: custom outlines
// and adjust values onto the shape, crop and colour adjustments onto its
// picture target, and the pictures of the BLIP store listed in the
// document's picture cache. Store indices, delay offsets and record
// lengths all come from the file and are checked against the store and
// the stream before anything is read.
#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrOfficeArtFreeForm.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/ImageKind.h"
#include "image/KrDib.h"
#include "image/PictureCache.h"
#include "kwp/doc/KwpModelHelpers.h"
#include "storage/KrRecordHeader.h"
#include "word/officeart/OfficeArtBlip.h"
#include "word/officeart/OfficeArtReader.h"

namespace {

// Turns the property lists of one OfficeArt shape into settings on a KrShape. applyGeometry and
// applyBlip each walk one property group of m_pSet and draw complex data through takeComplex,
// whose cursor belongs to the whole set, so the groups must be taken in the order their data is
// stored. applyBlip leads on to registerPicture, which has loadBlip fetch a picture's file bytes
// and gives them to the cache. With no shape passed, loadBlip instead decodes at once through
// readBlipInto. Pointers into the set and the stream are borrowed, while bytes and images handed
// out belong to whoever receives them.
uint16_t U16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | (b[1] << 8)); }
// Each byte is widened to unsigned before its shift, since b[3] << 24 in plain int would reach the
// sign bit for bytes of 0x80 and up.
uint32_t U32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The picture target: the fill's picture for picture fills, the shape's
// own otherwise.
KrPictureFormat* TargetOf(KrShape* format, bool toFill) {
  if (toFill) return format->m_fill.picture();
  return format->picture();
}

}  // namespace

// Gives a 1-based pattern number. 1 also stands for a file that is refused or matches no pattern,
// so the result alone does not tell a miss from the first pattern.
int32_t OfficeArtPatternFromFile(const uint8_t* file, uint32_t size) {
  // A one-bit bitmap of 8 x 8 pixels (rows bottom-up, each padded to four
  // bytes); the set bits are the pattern's, else their inverse.
  if (file == nullptr || size < 14 + 40 + 8 + 32 || file[0] != 'B' || file[1] != 'M') return 1;
  const uint8_t* info = file + 14;
  const int32_t width = static_cast<int32_t>(U32(info + 4));
  const int32_t height = static_cast<int32_t>(U32(info + 8));
  const uint32_t pixels = U32(file + 10);
  // The pixel offset comes from the file, so it is compared with size before the subtraction,
  // which would otherwise wrap. Eight rows of 4 bytes make the 32 that must remain.
  if (U16(info + 14) != 1 || width != 8 || (height != 8 && height != -8) || pixels > size ||
      size - pixels < 32) {
    return 1;
  }
  uint8_t rows[8];
  for (int r = 0; r < 8; ++r) {
    // A positive height means the bottom row is stored first: r = 0 takes stored row 7, at pixels
    // + 28. A height of -8 is stored top-down and needs no turning.
    const int src = height > 0 ? 7 - r : r;
    rows[r] = file[pixels + 4 * src];
  }
  int32_t n = KrPatternFromRows(rows);
  if (n < 0) {
    for (uint8_t& b : rows) b = static_cast<uint8_t>(~b);
    n = KrPatternFromRows(rows);
  }
  return n < 0 ? 1 : n + 1;
}

// Counterpart of the new in loadBlip. Null is accepted, as delete ignores it.
void OfficeArtReleaseImage(KrDib* image) { delete image; }

// Makes two passes over group 5. The first gathers the outline, the limits and the mask of adjust
// values to rescale; the second writes the adjust values, because the handle array that fills the
// mask may come after them in the list. The outline goes on last, and only for preset 0 with
// vertices.
void OfficeArtReader::applyGeometry(KrShape* format) {
  OfficeArtPropertySet* set = m_pSet;
  if (set == nullptr || format == nullptr) return;
  const KrTypedArray<OfficeArtProperty>& list = set->group(5);
  if (list.count() == 0) return;
  int32_t box[4] = {0, 0, 21600, 21600};
  bool boxGiven = false;
  KrOfficeArtFreeFormData outline;
  bool vertices = false;
  uint32_t fixedMask = 0;
  bool white = false;
  int32_t limits[2] = {0, 0};
  bool limitGiven[2] = {false, false};
  for (uint32_t i = 0; i < list.count(); ++i) {
    const OfficeArtProperty& p = *list.elementAt(i);
    uint32_t size = 0;
    // Taken for each complex property, even one no branch below uses, because the call moves the
    // set's cursor; skipping one would give the next property the wrong bytes. The pointer leads
    // into the set's own buffer, so the set must outlive its use in outline.
    const uint8_t* data = p.isComplex() ? set->takeComplex(p, &size) : nullptr;
    const uint32_t v = p.value;
    const uint16_t id = p.number();
    if (id >= 320 && id <= 323) {
      box[id - 320] = static_cast<int32_t>(v);
      boxGiven = true;
    } else if (id == 325) {
      if (data != nullptr && size >= 6 && U16(data) != 0) {
        outline.vertices = data;
        outline.verticesSize = size;
        vertices = true;
      }
    } else if (id == 326) {
      // Commands count only after vertices.
      if (data != nullptr && vertices) {
        outline.segments = data;
        outline.segmentsSize = size;
      }
    } else if (id == 341) {
      if (data != nullptr && size >= 6 && U16(data + 4) == 36) {
        const uint32_t count = U16(data);
        // Stops at the stated count, at the ten adjust values, and at the last element lying whole
        // in the data. With size 78, k = 0 needs 42 bytes and k = 1 needs 78, so two elements are
        // read. The 64-bit sum cannot wrap.
        for (uint32_t k = 0; k < count && k < 10 && 6 + uint64_t{k + 1} * 36 <= size; ++k) {
          const uint8_t* h = data + 6 + 36 * k;
          uint32_t third = U32(h + 8);
          if (third == 2) third = 10800;
          // Bit k marks adjust value k for rescaling. A stored 2 counts as 10800, and 10800 - 264
          // = 10536 passes; 597 gives exactly 333 and does not. In 64 bits a value under 264 goes
          // negative instead of wrapping to a large one.
          if ((h[0] & 0x08) != 0 && static_cast<int64_t>(third) - 264 > 333) fixedMask |= 1u << k;
        }
      }
    } else if (id == 342) {
      if (data != nullptr && size >= 6 && U16(data) != 0) {
        outline.guides = data;
        outline.guidesSize = size;
      }
    } else if (id == 339 || id == 340) {
      limits[id - 339] = static_cast<int32_t>(v);
      limitGiven[id - 339] = true;
    } else if (id == 383) {
      white = v != 0;
    }
  }
  // Adjust values, 16.16 angles where a polar handle says so.
  for (uint32_t i = 0; i < list.count(); ++i) {
    const OfficeArtProperty& p = *list.elementAt(i);
    const uint16_t id = p.number();
    // 327 to 336 become indexes 0 to 9, the ten bits of the mask. Complex properties are passed
    // over without takeComplex, since the first pass has already consumed their data.
    if (id < 327 || id > 336 || p.isComplex()) continue;
    const int32_t index = id - 327;
    int32_t value = static_cast<int32_t>(p.value);
    // The division drops the fraction toward zero: 5898240 becomes 90 and -98304 becomes -1.
    if ((fixedMask & (1u << index)) != 0) value /= 65536;
    format->setAdjustValue(index, value);
  }
  if (white) format->m_fill.m_crColor = 0xFFFFFF;
  // A free form takes its own outline; one that is refused draws as a
  // rectangle.
  if (vertices && format->m_nPreset == 0) {
    for (int k = 0; k < 4; ++k) outline.geometry[k] = box[k];
    (void)boxGiven;
    // Cleared before the outline goes on and again if it is refused, so that no custom properties
    // of a failed free form remain when preset 1 takes over.
    format->clearCustomProps();
    if (!KrShapeSetOfficeArtFreeForm(format, outline)) {
      format->clearCustomProps();
      format->m_nPreset = 1;
    } else {
      for (int k = 0; k < 2; ++k) {
        if (limitGiven[k]) {
          // Added after the outline is accepted, since the clearing above would remove them. The
          // number itself travels in the pointer-sized slot; it is not an address and must not be
          // followed or freed.
          format->addCustomProp(static_cast<uint16_t>(5 + k),
                                reinterpret_cast<void*>(static_cast<intptr_t>(limits[k])));
        }
      }
    }
  }
}

// Reads little-endian 16-bit units up to the first 0 or the end of the data. An odd last byte is
// dropped, so a length of 7 gives at most three units. An empty result still replaces the target's
// name.
void OfficeArtReader::setPictureName(KrShape* format, const uint8_t* data, uint32_t length,
                                     bool toFill) {
  if (format == nullptr || data == nullptr) return;
  KrTypedArray<KrChar> units;
  for (uint32_t i = 0; i + 1 < length; i += 2) {
    const uint16_t u = U16(data + i);
    if (u == 0) break;
    KrChar c;
    c.ucs = u;
    if (!units.append(c)) break;
  }
  KrPictureFormat* target = TargetOf(format, toFill);
  target->m_strName = units.count() > 0 ? KrString(units.elementAt(0), units.count()) : KrString();
}

// Bilevel and greyscale are written in either state, so an earlier setting is switched off.
// Brightness and contrast are written only when they differ from 0 and otherwise leave the target
// as it was.
void OfficeArtReader::setPictureColour(KrPictureFormat* target, uint32_t booleans,
                                       uint32_t brightness, bool contrastGiven,
                                       uint32_t contrast) {
  if (target == nullptr) return;
  // Each switch counts only where its use bit (16 higher) says it is given.
  const bool bilevel = (booleans & 0x20000) != 0 && (booleans & 0x2) != 0;
  target->setBilevel(bilevel ? 1 : 0, 50);
  target->setGrayscale((booleans & 0x40000) != 0 && (booleans & 0x4) != 0 ? 1 : 0);
  // Whole-number division gives the percentage: 16384 / 327 = 50 and -32768 / 327 = -100. Stored
  // values from -326 to 326 give 0 and so are not set.
  const int32_t bright = static_cast<int32_t>(brightness) / 327;
  const int32_t percent = contrastGiven ? ContrastToPercent(static_cast<int32_t>(contrast)) : 0;
  if (bright != 0) target->setBrightness(bright, 1);
  if (percent != 0) target->setContrast(percent, 1);
}

// Walks all of group 4 before touching most of the target. The name is set during the walk,
// colours once the store is known to hold pictures, and crop, transparency and picture only when
// the conversion flags ask for a picture or picture fill.
void OfficeArtReader::applyBlip(KrShape* format, OfficeArtStream* stream) {
  OfficeArtPropertySet* set = m_pSet;
  if (set == nullptr || format == nullptr) return;
  const KrTypedArray<OfficeArtProperty>& list = set->group(4);
  if (list.count() == 0) return;
  const bool toFill = format->m_fill.m_nType == kFillPicture ||
                      format->m_fill.m_nType == kFillViewPicture;
  double crop[4] = {0, 0, 0, 0};  // top, bottom, left, right
  bool cropGiven = false;
  int32_t index = -1;
  uint32_t transparent = 0;
  uint32_t contrast = 0, brightness = 0;
  bool contrastGiven = false;
  uint32_t b = 0;
  for (uint32_t i = 0; i < list.count(); ++i) {
    const OfficeArtProperty& p = *list.elementAt(i);
    uint32_t size = 0;
    const uint8_t* data = p.isComplex() ? set->takeComplex(p, &size) : nullptr;
    const uint32_t v = p.value;
    switch (p.number()) {
      case 256: case 257: case 258: case 259:
        crop[p.number() - 256] = KrFixedToDouble(static_cast<int32_t>(v));
        cropGiven = true;
        break;
      case 260: {
        // The file counts pictures from 1 and the store from 0; values 0 and 1 both lead to the
        // first entry. A number past the end is drawn back to the last: with 3 entries, 9 becomes
        // index 2.
        int64_t n = v >= 1 ? int64_t{v} - 1 : int64_t{v};
        if (m_blips.count() > 0 && n >= m_blips.count()) n = m_blips.count() - 1;
        index = n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
        break;
      }
      case 261:
        if (data != nullptr) setPictureName(format, data, v < size ? v : size, toFill);
        break;
      case 263: transparent = v; break;
      case 264:
        contrast = v;
        contrastGiven = true;
        break;
      case 265: brightness = v; break;
      case 319: b = v; break;
      default: break;
    }
  }
  // Tested after the walk, so the group's complex data has been consumed and the name set even
  // when the store is empty.
  if (m_blips.count() == 0) return;
  KrPictureFormat* target = TargetOf(format, toFill);
  setPictureColour(target, b, brightness, contrastGiven, contrast);
  if (!m_conversion.pictureFill && !m_conversion.isPicture) return;
  if (cropGiven) {
    KrCropRect r{};
    r.set = 1;
    r.top = crop[0];
    r.bottom = crop[1];
    r.left = crop[2];
    r.right = crop[3];
    target->setCrop(&r);
  }
  if (transparent != 0) target->setTransparentColor(transparent);
  target->m_nBlipIndex = index;
  // The index is still -1 when property 260 was absent, and then nothing is registered.
  if (index >= 0) registerPicture(format, static_cast<uint32_t>(index), stream, false);
}

// The entry is a 0-based index, unlike the number blip() takes. The result is 1 in every case;
// when no picture id is obtained, the target keeps its old id and handle.
int32_t OfficeArtReader::registerPicture(KrShape* format, uint32_t entry, OfficeArtStream* stream,
                                         bool toFill) {
  if (format == nullptr) return 1;
  KrPictureFormat* target = TargetOf(format, toFill);
  const uint32_t transparent = target->m_crTransparent;
  uint8_t* file = nullptr;
  uint32_t fileSize = 0;
  // With a shape passed, loadBlip returns no image, so its result is dropped; a file pointer still
  // null afterwards is the sign of failure.
  loadBlip(format, entry, stream, m_conversion.flagC != 0, transparent, toFill, &file, &fileSize);
  const OfficeArtBlipEntry* e = entry < m_blips.count() ? m_blips.elementAt(entry) : nullptr;
  int32_t kind = 4;
  if (e != nullptr && file != nullptr) {
    switch (e->btWin32) {
      case 2: kind = 11; break;
      case 3: kind = 10; break;
      case 5: kind = 1; break;
      case 6: kind = 3; break;
      default: kind = 4; break;
    }
  }
  uint32_t id = 0;
  if (file != nullptr && m_pPictures != nullptr) {
    // The cache owns the bytes from here on; they are decoded when the
    // picture is first drawn.
    id = m_pPictures->addPictureBytes(file, fileSize);
    file = nullptr;
  }
  // Frees the bytes when there was no cache to take them. After a hand-over the pointer is null,
  // so the cache's bytes are not freed here.
  KrFree(file);
  // The picture's kind rides in the target's spare word.
  target->m_nReserved1 = static_cast<uint32_t>(kind);
  if (id != 0) {
    target->m_nPictureId = id;
    // The low 15 bits keep the handle from going negative: id 0x8001 gives handle 1. Ids 0x8000
    // apart therefore share a handle.
    target->m_nHandle = static_cast<int16_t>(id & 0x7FFF);
  }
  target->setTransparentColor(transparent);
  return 1;
}

// With a shape, the return is null in every case and the result is *file, which the caller must
// hand on or release with KrFree; the stream position stays. Without a shape, it returns a decoded
// image the caller must delete and moves the stream past the record. Where file is given, fileSize
// must be too.
KrDib* OfficeArtReader::loadBlip(KrShape* format, uint32_t entry, OfficeArtStream* stream,
                                 bool inlineBlip, uint32_t transparent, bool toFill,
                                 uint8_t** file, uint32_t* fileSize) {
  (void)toFill;
  (void)transparent;
  if (file != nullptr) *file = nullptr;
  if (fileSize != nullptr) *fileSize = 0;
  const OfficeArtBlipEntry* e = entry < m_blips.count() ? m_blips.elementAt(entry) : nullptr;
  if (e == nullptr || stream == nullptr || stream->data == nullptr) return nullptr;
  uint32_t position = stream->position;
  // An inline picture lies at the stream's current position; otherwise the store entry gives the
  // offset from the start of the stream.
  if (!inlineBlip) {
    if (e->foDelay == 0xFFFFFFFFu || e->foDelay >= stream->size) return nullptr;
    position = e->foDelay;
  }
  if (format != nullptr) {
    // Found now, decoded when drawn.
    uint32_t n = 0;
    uint8_t* bytes = OfficeArtBlipFile(stream->data, stream->size, position, &n);
    if (bytes == nullptr) return nullptr;
    if (file != nullptr) {
      *file = bytes;
      *fileSize = n;
    } else {
      KrFree(bytes);
    }
    return nullptr;
  }
  KrDib* image = nullptr;
  try {
    image = new KrDib();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Reads through a copy, so a failed read leaves the caller's position where it was.
  OfficeArtStream at = *stream;
  at.position = position;
  if (!readBlipInto(image, &at, e)) {
    delete image;
    return nullptr;
  }
  stream->position = at.position;
  if (file != nullptr) {
    *file = OfficeArtBlipFile(stream->data, stream->size, position, fileSize);
  }
  return image;
}

int32_t OfficeArtReader::readBlipInto(KrDib* image, OfficeArtStream* stream,
                                      const OfficeArtBlipEntry* entry) {
  if (image == nullptr || stream == nullptr || stream->data == nullptr || entry == nullptr) {
    return 0;
  }
  const uint32_t at = stream->position;
  // The first test keeps the subtraction from wrapping, and the 8 bytes it secures are the record
  // header read next.
  if (at > stream->size || stream->size - at < 8) return 0;
  KrRecordHeader h;
  KrRecordHeader::fromBytes(&h, stream->data + at);
  if (h.type < 0xF018 || h.type > 0xF117) return 0;
  // The record's length against what the stream holds, before anything is
  // allocated.
  if (h.length > stream->size - at - 8) return 0;
  const uint8_t* body = stream->data + at + 8;
  const bool twoIds = (h.instance() & 1) != 0;
  // Only btWin32 2 and 3 give 0 and 1 and take the metafile branch; 0 and 1 wrap to 254 and 255
  // and fall to the other one.
  const uint8_t idx = static_cast<uint8_t>(entry->btWin32 - 2);
  if (idx <= 1) {
    const uint32_t head = twoIds ? 66 : 50;
    if (h.length < head) return 0;
    // The saved size stands 6 bytes before the end of the head and must agree with the record: a
    // length of 1050 with a head of 50 needs 1000 at offset 44. An odd instance makes the head 16
    // bytes longer.
    const uint32_t saved = U32(body + head - 6);
    if (h.length - head != saved || saved == 0) return 0;
    if (!image->setSourceData(body + head, saved, 0xFCFCFC, 0, 0)) return 0;
    const int32_t kind = ImageDetectKind(body + head, static_cast<int32_t>(saved < 64 ? saved : 64),
                                         static_cast<int32_t>(saved));
    const int32_t expected = idx == 0 ? 11 : 10;
    // A compressed metafile is found by its kind's detection too.
    const bool matches = kind == expected || (expected == 11 && (kind == 16 || kind == 19)) ||
                         (expected == 10 && (kind == 15 || kind == 18));
    // The source data is already set when detection runs, so a mismatch has to clear the image
    // before failing.
    if (!matches) {
      image->clear();
      return 0;
    }
  } else {
    const uint32_t head = twoIds ? 33 : 17;
    if (h.length <= head) return 0;
    if (!image->setSourceData(body + head, h.length - head, 0xFCFCFC, 0, 0)) return 0;
  }
  stream->position = at + 8 + h.length;
  return 1;
}
