// Drawing objects of HWP 5.0 documents. A "gso " control holding a picture
// becomes a picture frame whose image is the binary-data item it names,
// read from the "BinData" storage; embedded OLE objects keep their room as
// frames of their size; rectangles, ellipses and lines become drawn frames
// with their line and fill, holding their text-box text. Objects treated as
// characters stand in their line; floating ones placed against the paper
// or the page keep that place on the page being filled; the others stand in
// their paragraph's line.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "common/arrays/KrTypedArray.h"
#include "common/context/KrHeap.h"
#include "common/text/KrUtf8.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShadowFormat.h"
#include "graphics/shape/KrShape.h"
#include "graphics/shape/KrShapeEffects.h"
#include "graphics/shape/KrShapeGeometryData.h"
#include "hwp/Hwp50Convert.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50Importer.h"
#include "hwp/Hwp50Inflate.h"
#include "hwp/Hwp50Section.h"
#include "image/KrDibLoad.h"
#include "kwp/layout/HwpObjectRecord.h"
#include "kwp/layout/KwpCharMeasurer.h"
#include "kwp/layout/KwpFrameFit.h"
#include "kwp/base/KwpCharProps.h"
#include "kwp/base/KwpCharPropsPool.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpPageArray.h"
#include "kwp/model/document/KwpSection.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/text/KwpItemList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "platform/BTrace.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"

namespace {

// The largest linked picture file read.
constexpr off_t kLinkedPictureLimit = off_t{64} << 20;

// A frame is at least a twip wide and high and at most about 22 inches.
int32_t ClampExtent(int32_t v) {
  if (v < 1) return 1;
  return v > 31680 ? 31680 : v;
}

int32_t ClampPosition(int64_t v) {
  if (v < -0x1000000) return -0x1000000;
  return v > 0x1000000 ? 0x1000000 : static_cast<int32_t>(v);
}

// A stored value times its factor, truncated toward zero and held to 32 bits.
int32_t Scaled(double v, double factor) {
  const double r = std::trunc(v * factor);
  if (!(r > -2147483647.0)) return r != r ? 0 : -2147483647;
  return r < 2147483647.0 ? static_cast<int32_t>(r) : 2147483647;
}

uint8_t AlphaByte(double v) {
  const int32_t a = Scaled(v, 255);
  return static_cast<uint8_t>(a < 0 ? 0 : a > 255 ? 255 : a);
}

uint32_t SwapRedBlue(uint32_t c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Effect alignments: HWP 0..8 to the format's.
int32_t EffectAlignment(int32_t hwp) {
  static const int32_t kMap[9] = {7, 6, 8, 4, 3, 5, 1, 0, 2};
  return hwp >= 0 && hwp <= 8 ? kMap[hwp] : 3;
}

// The picture's shadow, glow and reflection as the format's effect records.
void ApplyPictureEffects(const Hwp50Picture& pic, KrShape* shape) {
  if ((pic.effects & 1) != 0) {
    const Hwp50Picture::Shadow& s = pic.shadow;
    if (s.style == 0) {
      KrOuterShadowEffect e = KrDefaultOuterShadow();
      e.alignment = EffectAlignment(s.alignment);
      e.color = SwapRedBlue(s.colour);
      e.rotateWithShape = static_cast<uint8_t>(s.rotateWithShape != 0);
      e.alpha = AlphaByte(s.transparency);
      e.blurRadius = Scaled(s.blur, 200);
      e.direction = Scaled(s.direction, 60000);
      e.distance = Scaled(s.distance, 200);
      e.skewX = Scaled(s.skewX, 60000);
      e.skewY = Scaled(s.skewY, 60000);
      e.scaleX = Scaled(s.scaleX, 100000);
      e.scaleY = Scaled(s.scaleY, 100000);
      shape->setOuterShadow(e);
    } else if (s.style == 1) {
      KrInnerShadowEffect e = KrDefaultInnerShadow();
      e.color = s.colour;
      e.alpha = AlphaByte(s.transparency);
      e.blurRadius = Scaled(s.blur, 200);
      e.direction = Scaled(s.direction, 60000);
      e.distance = Scaled(s.distance, 200);
      shape->setInnerShadow(e);
    }
  }
  if ((pic.effects & 2) != 0) {
    KrGlowEffect e = KrDefaultGlow();
    e.color = SwapRedBlue(pic.glow.colour);
    e.alpha = AlphaByte(1.0 - pic.glow.transparency);
    e.radius = Scaled(pic.glow.radius, 200);
    shape->setGlow(e);
  }
  if ((pic.effects & 8) != 0) {
    const Hwp50Picture::Reflection& r = pic.reflection;
    KrReflectionEffect e = KrDefaultReflection();
    e.reserved = static_cast<uint8_t>(r.rotateWithShape != 0);
    e.alignment = EffectAlignment(r.alignment);
    e.blurRadius = Scaled(r.radius, 200);
    e.direction = 5400000;
    e.distance = Scaled(r.distance, 200);
    e.startAlpha = Scaled(r.startTransparency, 100000);
    e.endAlpha = 300;
    e.endPosition = Scaled(r.endPosition, 100000);
    e.fadeDirection = 5400000;
    e.skewX = Scaled(r.skewX, 60000);
    e.skewY = Scaled(r.skewY, 60000);
    e.scaleX = Scaled(r.scaleX, 100000);
    e.scaleY = Scaled(r.scaleY, 100000);
    shape->setReflection(e);
  }
}

// A new frame of the type that an object cell can name (ids in 16 bits);
// null when memory runs out or the ids are used up.
KwpFrame* NewFrame(KwpDoc* doc, uint8_t type) {
  KwpFrame* f = nullptr;
  try {
    f = doc->createFrame(type);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (f == nullptr || f->m_nId <= 0 || f->m_nId > 0xFFFF) {
    delete f;
    return nullptr;
  }
  return f;
}

// The outline of a polygon or curve as the format's own geometry: its
// points in the shape's box, a move to the first, then lines, or cubic
// curves through the points (their control points from the neighbours,
// so the curve passes through every point), closed for polygons. With
// `smooth` every point is one vertex with a command record of its own
// (line or curve), for the free-form geometry to smooth. False when there
// is nothing to draw or memory runs out.
bool AddPathGeometry(const Hwp50Shape& s, KrShape* shape, bool smooth) {
  const size_t n = s.points.size();
  if (n == 0 || n > 8192) return false;
  const int32_t boxW = s.pathWidth > 0 ? s.pathWidth : 1;
  const int32_t boxH = s.pathHeight > 0 ? s.pathHeight : 1;
  auto* vertices = new (std::nothrow) KrTypedArray<GeometryVertex>();
  auto* segments = new (std::nothrow) KrTypedArray<GeometrySegment>();
  auto* rect = static_cast<int32_t*>(KrMalloc(16));
  if (vertices == nullptr || segments == nullptr || rect == nullptr) {
    delete vertices;
    delete segments;
    KrFree(rect);
    return false;
  }
  bool ok = true;
  auto vertex = [&](double x, double y) {
    auto clamp = [](double v, int32_t box) {
      return static_cast<uint32_t>(v < 0 ? 0 : v > box ? box : v);
    };
    ok = HwpAddPathPoint(vertices, static_cast<int32_t>(clamp(x, boxW)),
                         static_cast<int32_t>(clamp(y, boxH))) &&
         ok;
  };
  // Runs of lines or curves share one command record.
  auto command = [&](char letter) {
    const uint16_t c = letter == 'l' ? kSegLineTo : letter == 'c' ? kSegCurveTo : 0;
    const int32_t count = segments->count();
    GeometrySegment* last = count > 0 ? segments->elementAt(count - 1) : nullptr;
    if (c != 0 && last != nullptr && last->command == c && last->count < 0xFFF) {
      ++last->count;
      return;
    }
    ok = HwpAddPathCommand(segments, letter == 'x' ? 0 : 1, letter) && ok;
  };
  auto at = [&](size_t i, int axis) { return static_cast<double>(s.points[i][axis]); };
  vertex(at(0, 0), at(0, 1));
  command('m');
  if (smooth) {
    // One record a point: the free-form geometry smooths the curved spans.
    for (size_t i = 1; i < n; ++i) {
      const bool curve = i - 1 < s.curved.size() && s.curved[i - 1] != 0;
      vertex(at(i, 0), at(i, 1));
      ok = HwpAddPathCommand(segments, 1, curve ? 'c' : 'l') && ok;
    }
  }
  for (size_t i = 1; i < n && !smooth; ++i) {
    const bool curve = i - 1 < s.curved.size() && s.curved[i - 1] != 0;
    if (!curve) {
      vertex(at(i, 0), at(i, 1));
      command('l');
      continue;
    }
    const size_t before = i >= 2 ? i - 2 : i - 1;
    const size_t after = i + 1 < n ? i + 1 : i;
    for (int k = 0; k < 2; ++k) {
      const size_t from = k == 0 ? i - 1 : i;
      const double sign = k == 0 ? 1 : -1;
      const size_t p = k == 0 ? before : i - 1, q = k == 0 ? i : after;
      vertex(at(from, 0) + sign * (at(q, 0) - at(p, 0)) / 6,
             at(from, 1) + sign * (at(q, 1) - at(p, 1)) / 6);
    }
    vertex(at(i, 0), at(i, 1));
    command('c');
  }
  if (s.closedPath) command('x');
  ok = segments->append(GeometrySegment{kSegEnd, 0, 0}) && ok;
  rect[0] = 0;
  rect[1] = 0;
  rect[2] = boxW;
  rect[3] = boxH;
  if (!ok) {
    delete vertices;
    delete segments;
    KrFree(rect);
    return false;
  }
  // Each part is the shape's (or freed) once handed over.
  const bool r = shape->addCustomProp(1, rect);
  const bool v = shape->addCustomProp(3, vertices);
  const bool g = shape->addCustomProp(4, segments);
  return r && v && g;
}

// The shadow presets of drawn shapes: an offset shadow to one of the four
// corners, or a perspective shadow; kinds 9 to 12 and unknown kinds keep a
// shadow record of zeros.
void ApplyShapeShadow(const Hwp50Shape& s, int32_t width, int32_t height, KrShape* shape) {
  (void)width;
  (void)height;
  if (s.shadowKind == 0) return;
  KrShadowFormat shadow;
  shadow.reset(kFillSolid);
  shadow.setColor(s.shadowColour & 0x00FFFFFFu);
  if (s.shadowTransparency != 0) shadow.m_nAlpha = 255 - s.shadowTransparency;
  shadow.m_nShadowType = 0;
  shadow.m_nOffsetX = 0;
  shadow.m_nOffsetY = 0;
  struct Preset {
    int16_t x, y;
    uint8_t mode;
    int32_t p[5];
  };
  static const Preset kPresets[14] = {
      {-120, -120, 0, {0, 0, 0, 0, 0}},
      {120, -120, 0, {0, 0, 0, 0, 0}},
      {-120, 120, 0, {0, 0, 0, 0, 0}},
      {120, 120, 0, {0, 0, 0, 0, 0}},
      {0, 0, 2, {0, 106603, 82062, 0, 82062}},
      {0, 0, 2, {0, -106603, 82062, 0, 82062}},
      {0, 0, 2, {0, 106603, -82062, 0, 82062}},
      {0, 0, 2, {0, -106603, -82062, 0, 82062}},
      {0, 0, 0, {0, 0, 0, 0, 0}},
      {0, 0, 0, {0, 0, 0, 0, 0}},
      {0, 0, 0, {0, 0, 0, 0, 0}},
      {0, 0, 0, {0, 0, 0, 0, 0}},
      {-120, -120, 2, {123094, 0, 123094, -82062, -82062}},
      {-120, -120, 2, {205156, 0, 205156, 82062, 82062}},
  };
  if (s.shadowKind <= 14) {
    const Preset& p = kPresets[s.shadowKind - 1];
    shadow.m_nOffsetX = p.x;
    shadow.m_nOffsetY = p.y;
    shadow.m_nShadowType = p.mode;
    shadow.m_nScaleXToX = p.p[0];
    shadow.m_nScaleYToX = p.p[1];
    shadow.m_nScaleXToY = p.p[2];
    shadow.m_nScaleYToY = p.p[3];
    shadow.m_nPerspectiveX = p.p[4];
  }
  shape->setShadow(shadow);
}

// How far a shadow preset moves its frame (twips).
void ShadowFrameShift(const Hwp50Shape& s, int32_t width, int32_t height, int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  switch (s.shadowKind) {
    case 1: case 13: *dx = 100; *dy = 100; break;
    case 2: *dy = 100; break;
    case 3: *dx = 100; break;
    case 5: case 7: *dx = static_cast<int32_t>(0.6 * height); break;
    case 14:
      *dx = static_cast<int32_t>(0.25 * width) + 100;
      *dy = static_cast<int32_t>(0.25 * height) + 100;
      break;
    default: break;
  }
}

// The placement of an object with room for its caption: the outer margin
// on the caption's side grows by the gap and the caption's width (or a
// line's height), and a caption on the left or top moves the object.
Hwp50ObjectPlacement WithCaptionRoom(const Hwp50Control& c) {
  Hwp50ObjectPlacement o = c.placement;
  if (c.captionSide < 0) return o;
  const int32_t across = ClampPosition(int64_t{c.captionGap} + c.captionWidth);
  const int32_t along = ClampPosition(int64_t{c.captionGap} + 320);
  switch (c.captionSide) {
    case 0:
      o.margins[0] = ClampPosition(int64_t{o.margins[0]} + across);
      o.hOffset = ClampPosition(int64_t{o.hOffset} + across);
      break;
    case 1: o.margins[1] = ClampPosition(int64_t{o.margins[1]} + across); break;
    case 2:
      o.margins[2] = ClampPosition(int64_t{o.margins[2]} + along);
      o.vOffset = ClampPosition(int64_t{o.vOffset} + along);
      break;
    default: o.margins[3] = ClampPosition(int64_t{o.margins[3]} + along); break;
  }
  return o;
}

void PutOnPage(KwpFrame* f, KwpPage* page) {
  f->setPage(page, 0);
  f->m_nCreationPage = page->m_nPageNumber;
  f->m_nOrderKey = page->nextOrderKey();
}

}  // namespace

uint8_t* HwpOlePicture(KrStorage* storage, bool sub, uint32_t* size) {
  *size = 0;
  if (storage == nullptr) return nullptr;
  // The object's native data (behind its length, or as it is), its
  // presentation behind the presentation header, or its contents.
  struct Candidate {
    const char* stream;
    uint32_t skip;
  } const candidates[] = {{"\x01Ole10Native", 4}, {"\x01Ole10Native", 0}, {"\x02OlePres000", 40},
                          {"CONTENTS", 0},         {"Contents", 0}};
  for (const Candidate& c : candidates) {
    KrStream* stream = sub ? storage->findSubStream(c.stream) : storage->openStream(c.stream);
    if (stream == nullptr) continue;
    uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (Hwp50LoadStream(stream, false, &bytes, &length) != kHwpOk || bytes == nullptr) {
      KrFree(bytes);
      continue;
    }
    const uint32_t n = length > c.skip ? std::min<uint32_t>(length - c.skip, 0x7FFFFFFF) : 0;
    if (n > 0 && KrDibDetectKind(bytes + c.skip, static_cast<int32_t>(n), static_cast<int32_t>(n)) > 0) {
      uint8_t* picture = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(n)));
      if (picture != nullptr) std::memcpy(picture, bytes + c.skip, n);
      KrFree(bytes);
      storage->takeError();
      if (picture == nullptr) return nullptr;
      *size = n;
      return picture;
    }
    KrFree(bytes);
  }
  storage->takeError();
  return nullptr;
}

bool Hwp50IsChartStorage(const uint8_t* bytes, uint32_t length) {
  if (bytes == nullptr || length <= 4) return false;
  KrStorage storage;
  storage.attach(bytes + 4, length - 4);
  if (storage.takeError() != 0) return false;
  KrStream* contents = storage.openStream("Contents");
  if (contents == nullptr) return false;
  uint8_t head[53];
  if (contents->read(head, sizeof head) != sizeof head) return false;
  return std::memcmp(head + 46, "VtChart", 7) == 0;
}

uint32_t Hwp50Importer::cacheOlePreview(KwpDoc* doc, uint32_t binId) {
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (!loadBinData(binId, &bytes, &size, false)) return 0;
  if (size <= 4) {
    KrFree(bytes);
    return 0;
  }
  // A length, then the object's compound file; charts show their
  // presentation like any other object.
  KrStorage object;
  object.attach(bytes + 4, size - 4);
  uint32_t id = 0;
  if (object.takeError() == 0) {
    uint32_t length = 0;
    if (uint8_t* picture = HwpOlePicture(&object, false, &length))
      id = doc->m_pictures.addPictureBytes(picture, length);
  }
  KrFree(bytes);
  return id;
}

int32_t Hwp50PictureLeft(const Hwp50ObjectPlacement& o, int32_t pageWidth, int32_t leftMargin,
                         int32_t rightMargin, int32_t width, bool oddPage) {
  // Against the paper the whole width counts; against the page, a column or
  // the paragraph the text width, from the left margin.
  const bool paper = o.hRelative() == 0;
  const int64_t room = paper ? pageWidth : static_cast<int64_t>(pageWidth) - leftMargin - rightMargin;
  const int64_t origin = paper ? 0 : leftMargin;
  int64_t x = 0;
  const int64_t far = room - width - o.hOffset;
  switch (o.hAlign()) {
    case 0: x = o.hOffset; break;
    case 1: x = room / 2 - width / 2 + o.hOffset; break;
    case 2: x = far; break;
    case 3: x = oddPage ? o.hOffset : far; break;
    case 4: x = oddPage ? far : o.hOffset; break;
    default: x = 0; break;
  }
  return ClampPosition(origin + x);
}

int32_t Hwp50ParagraphOffset(const Hwp50ObjectPlacement& o, bool table) {
  // Kept inside the body (bit 13), or a table: it may not stand above its
  // paragraph.
  return o.vOffset < 0 && ((o.property & 0x2000) != 0 || table) ? 0 : o.vOffset;
}

int32_t Hwp50PictureTop(const Hwp50ObjectPlacement& o, int32_t pageHeight, int32_t topMargin,
                        int32_t bottomMargin, int32_t height) {
  // Reference 3 names nothing: the offset from the paper's top, whatever
  // the alignment.
  if (o.vRelative() == 3) return ClampPosition(o.vOffset);
  const bool paper = o.vRelative() != 1;
  const int64_t room = paper ? pageHeight : static_cast<int64_t>(pageHeight) - topMargin - bottomMargin;
  const int64_t origin = paper ? 0 : topMargin;
  int64_t y = 0;
  switch (o.vAlign()) {
    case 0: y = o.vOffset; break;
    case 1: y = room / 2 - height / 2 + o.vOffset; break;
    case 2: y = room - height - o.vOffset; break;
    default: y = 0; break;
  }
  return ClampPosition(origin + y);
}

bool Hwp50Importer::loadBinDataNamed(const std::string& name, uint8_t** bytes, uint32_t* size) {
  *bytes = nullptr;
  *size = 0;
  if (m_storage == nullptr || name.empty()) return false;
  if (m_binIdsByName.empty()) {
    for (uint32_t id = 1; id <= m_info.binItems.size(); ++id) {
      if (m_info.binItems[id - 1].kind() != 0) m_binIdsByName.emplace(Hwp50BinDataStreamName(m_info, id), id);
    }
  }
  const auto named = m_binIdsByName.find(name);
  if (named != m_binIdsByName.end()) return loadBinData(named->second, bytes, size, false);
  if (m_binDataState == 0) m_binDataState = m_storage->openSubStorage("BinData") == 1 ? 1 : -1;
  if (m_binDataState < 0) return false;
  KrStream* stream = m_storage->findSubStream(name.c_str());
  if (stream == nullptr) {
    m_storage->takeError();
    return false;
  }
  int32_t status = Hwp50LoadStream(stream, m_header.compressed, bytes, size);
  // Some writers store items plain in compressed documents.
  if (status == kHwpCorrupt && m_header.compressed) status = Hwp50LoadStream(stream, false, bytes, size);
  if (status != kHwpOk || *bytes == nullptr) {
    KrFree(*bytes);
    *bytes = nullptr;
    *size = 0;
    return false;
  }
  return true;
}

bool Hwp50Importer::loadOleBinData(const std::string& name) {
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (!loadBinDataNamed(name, &bytes, &size)) return false;
  const bool chart = size > 0 && name.find("OLE") != std::string::npos && Hwp50IsChartStorage(bytes, size);
  KrFree(bytes);
  return chart;
}

bool Hwp50Importer::loadBinData(uint32_t binId, uint8_t** bytes, uint32_t* size, bool tracePicture) {
  *bytes = nullptr;
  *size = 0;
  if (m_storage == nullptr || binId == 0 || binId > m_info.binItems.size()) return false;
  const Hwp50BinItem& item = m_info.binItems[binId - 1];
  // Linked items name files on the author's machine: never read.
  if (item.kind() == 0) return false;
  if (m_binDataState == 0) m_binDataState = m_storage->openSubStorage("BinData") == 1 ? 1 : -1;
  if (m_binDataState < 0) return false;
  const std::string name = Hwp50BinDataStreamName(m_info, binId);
  KrStream* stream = m_storage->findSubStream(name.c_str());
  if (stream == nullptr) {
    m_storage->takeError();
    if (tracePicture) BTrace("hwp: picture %s not found", name.c_str());
    return false;
  }
  // Bits 4-5: 0 as the document's streams, 1 compressed, 2 stored.
  const uint32_t mode = (item.property >> 4) & 3;
  const bool compressed = mode == 1 || (mode == 0 && m_header.compressed);
  int32_t status = Hwp50LoadStream(stream, compressed, bytes, size);
  // Some writers store items plain in compressed documents.
  if (status == kHwpCorrupt && compressed) status = Hwp50LoadStream(stream, false, bytes, size);
  if (status != kHwpOk || *bytes == nullptr) {
    KrFree(*bytes);
    *bytes = nullptr;
    *size = 0;
    return false;
  }
  return true;
}

namespace {

// Reads one candidate file: a regular file, opened without waiting (a pipe
// or a device never blocks the load), of at most the size a picture may
// have.
bool ReadPictureFile(const std::string& name, uint8_t** bytes, uint32_t* size) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      st.st_size > kLinkedPictureLimit) {
    ::close(fd);
    return false;
  }
  const uint32_t want = static_cast<uint32_t>(st.st_size);
  uint8_t* buffer = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(want)));
  uint32_t got = 0;
  while (buffer != nullptr && got < want) {
    const ssize_t n = ::read(fd, buffer + got, want - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  ::close(fd);
  if (buffer == nullptr || got == 0) {
    KrFree(buffer);
    return false;
  }
  *bytes = buffer;
  *size = got;
  return true;
}

}  // namespace

bool Hwp50ReadLinkedPicture(const std::u16string& path, const std::string& documentPath,
                            uint8_t** bytes, uint32_t* size) {
  *bytes = nullptr;
  *size = 0;
  std::string name;
  KrAppendUtf16AsUtf8(&name, reinterpret_cast<const uint16_t*>(path.data()), path.size());
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  const size_t slash = documentPath.rfind('/');
  const std::string folder = slash != std::string::npos ? documentPath.substr(0, slash + 1) : "";
  // A drive letter ("C:/...") names a place on the writer's system only.
  const bool drive = name.size() >= 2 && name[1] == ':';
  if (name[0] == '/') {
    if (ReadPictureFile(name, bytes, size)) return true;
  } else if (!drive && !folder.empty()) {
    if (ReadPictureFile(folder + name, bytes, size)) return true;
  }
  // The file beside the document.
  const size_t cut = name.rfind('/');
  const std::string last =
      cut != std::string::npos ? name.substr(cut + 1) : name.substr(drive ? 2 : 0);
  if (folder.empty() || last.empty() || last == "." || last == "..") return false;
  if (cut == std::string::npos && !drive) return false;  // tried above already
  return ReadPictureFile(folder + last, bytes, size);
}

uint32_t Hwp50Importer::cacheBinDataPicture(KwpDoc* doc, uint32_t binId) {
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // A linked picture is read from its file when that is there.
  const bool linked = binId >= 1 && binId <= m_info.binItems.size() &&
                      m_info.binItems[binId - 1].kind() == 0;
  if (linked
          ? !Hwp50ReadLinkedPicture(m_info.binItems[binId - 1].absolutePath, m_path, &bytes, &size)
          : !loadBinData(binId, &bytes, &size, true)) {
    return 0;
  }
  return doc->m_pictures.addPictureBytes(bytes, size);
}

bool Hwp50Importer::inBand(const Into& into) const {
  const KwpFrame* holder = into.text != nullptr ? into.text->ownerFrame() : nullptr;
  return holder != nullptr &&
         (holder->m_nType == kKwpFrameHeader || holder->m_nType == kKwpFrameFooter);
}

bool Hwp50Importer::inMaster(const Into& into) const {
  return m_masterPage != nullptr && into.lines != nullptr && into.lines == m_masterLines;
}

bool Hwp50Importer::inCell(const Into& into) const {
  return m_cellLines != nullptr && into.lines == m_cellLines;
}

bool Hwp50Importer::floatsOnPage(const Into& into) const {
  return (into.text == nullptr && into.lines == nullptr) || inBand(into) || inMaster(into);
}

namespace {

// Wrap: square 1, tight 2, through and behind the text 0 with the behind
// bit, top and bottom 3, in front of the text 2. A master page has no text
// of its own to run through: its "through" objects keep off the bit.
void SetFloatingWrap(const Hwp50ObjectPlacement& o, KwpFrame* f, bool master) {
  uint8_t mode = 0xFF;
  bool behind = false;
  switch (o.wrap()) {
    case 0: mode = 1; break;
    case 1: mode = (o.property & 0x04) != 0 ? 0 : 2; break;
    case 2: mode = 0; behind = !master; break;
    case 3: mode = 3; break;
    case 4: mode = 0; behind = true; break;
    case 5: mode = 2; break;
    default: break;
  }
  if (mode != 0xFF) {
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x30) | (mode << 4));
    if (behind) f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 | 0x02);
  }
}

// A floating object's anchors (placed by its rectangle), wrap and outer
// margins (left, top, right, bottom).
void SetFloating(const Hwp50ObjectPlacement& o, KwpFrame* f, bool master) {
  f->m_nHAnchor = 0;
  f->m_nVAnchor = 0;
  SetFloatingWrap(o, f, master);
  f->m_outerMargins[0] = o.margins[0];
  f->m_outerMargins[1] = o.margins[2];
  f->m_outerMargins[2] = o.margins[1];
  f->m_outerMargins[3] = o.margins[3];
}

}  // namespace

bool Hwp50HoldsTable(const Hwp50Table& t) {
  for (const Hwp50Cell& cell : t.cells) {
    for (const Hwp50Paragraph& p : cell.paragraphs) {
      for (const auto& c : p.controls) {
        if (c->table != nullptr) return true;
      }
    }
  }
  return false;
}

bool Hwp50Importer::tableFloatsOnPage(const Hwp50Control& c, const Into& into) const {
  if (c.table == nullptr || c.placement.asCharacter() || c.placement.vRelative() == 2) return false;
  if (std::find(m_floatedTables.begin(), m_floatedTables.end(), &c) != m_floatedTables.end()) {
    return true;
  }
  if (inMaster(into)) return true;
  if (into.text != nullptr || into.lines != nullptr) return false;
  const Hwp50Table& t = *c.table;
  const KwpSection* section = m_pendingSection != nullptr ? m_pendingSection : m_section;
  const int32_t body =
      section != nullptr ? section->pageHeight - section->marginTop - section->marginBottom : 0;
  return (t.property & 4) == 0 && t.height > 0 && (body <= 0 || t.height <= body) &&
         !m_nestedTableSeen && !Hwp50HoldsTable(t);
}

bool Hwp50Importer::floatTable(KwpDoc* doc, KwpFrame* tf, const Hwp50ObjectPlacement& o,
                               const Into& into) {
  KwpPage* page = tf->storedPage();
  if (page == nullptr) return false;
  // A master page has the section's geometry.
  const bool master = inMaster(into);
  const KwpSection* section = m_pendingSection != nullptr ? m_pendingSection : m_section;
  const bool fromSection = master && section != nullptr;
  const int32_t width = tf->m_rect.right - tf->m_rect.left;
  const int32_t height = tf->m_rect.bottom - tf->m_rect.top;
  const int32_t x = Hwp50PictureLeft(
      o, fromSection ? section->pageWidth : page->getWidth(),
      fromSection ? section->marginLeft : page->getLeftMargin(),
      fromSection ? section->marginRight : page->getRightMargin(), width,
      master || (page->m_nPageNumber & 1) != 0);
  const int32_t y = Hwp50PictureTop(o, fromSection ? section->pageHeight : page->getHeight(),
                                    fromSection ? section->marginTop : page->getTopMargin(),
                                    fromSection ? section->marginBottom : page->getBottomMargin(),
                                    height);
  // The cells go with the frame.
  KwpLayout::moveFrameBy(doc, page, tf, x - tf->m_rect.left, y - tf->m_rect.top);
  tf->m_nFlags1 = static_cast<uint8_t>(tf->m_nFlags1 & ~0x03);
  tf->m_nHAnchor = 0;
  tf->m_nVAnchor = 0;
  SetFloatingWrap(o, tf, master);
  if (!master) return true;
  // A master page's table stands on it by itself, as its other objects do.
  doc->m_floatFrames.unlink(tf);
  doc->m_masterFrames.insertByOrder(tf, kKwpOrderAppend);
  return false;
}

KwpFrame* Hwp50Importer::newObjectFrame(KwpDoc* doc, const Hwp50ObjectPlacement& o,
                                        const Into& into, uint8_t type) {
  if (o.width <= 0 || o.height <= 0) return nullptr;
  const int32_t width = ClampExtent(o.width);
  const int32_t height = ClampExtent(o.height);
  m_lastObjectWidth = width;
  m_lastObjectHeight = height;
  const bool body = into.text == nullptr && into.lines == nullptr;
  const bool band = inBand(into);
  const bool master = inMaster(into);
  KwpLine* last = into.lines == nullptr ? lastBodyLine(doc) : nullptr;
  KwpFrame* owner = last != nullptr ? last->ownerFrame() : nullptr;
  KwpPage* page = owner != nullptr ? owner->storedPage() : nullptr;
  if (page == nullptr) page = doc->getPageAt(doc->getPageCount());
  if (master) page = m_masterPage;
  if (page == nullptr) return nullptr;

  KwpFrame* f = NewFrame(doc, type);
  if (f == nullptr) return nullptr;
  // Floating against the paper or the page: the place is known now.
  // Floating against the paragraph: the horizontal place is known, and the
  // layout puts the object its offset below the paragraph's first line (in
  // a band, below the band's top once the band is fitted). A header's,
  // footer's or master page's floating object (a rule, a column divider, a
  // page box) stands at its offset on every page that shows it. In a cell
  // of a table that is in no cell, an object floating against its
  // paragraph and the cell (the column or the paragraph across) stands in
  // the cell: its offset below the paragraph's first line, across from the
  // cell's text edge by its alignment, wherever the cell lands. Every other
  // object stands in its line.
  const bool floating = floatsOnPage(into) && !o.asCharacter();
  const bool paragraph = o.vRelative() == 2;
  const int32_t down = Hwp50ParagraphOffset(o, false);
  const bool cellFloating = inCell(into) && m_cellDepth == 1 && !o.asCharacter() && paragraph &&
                            o.hRelative() >= 2 && m_cellRoom > 0;
  // The page's geometry; a master page has the section's.
  const KwpSection* section = m_pendingSection != nullptr ? m_pendingSection : m_section;
  const bool fromSection = master && section != nullptr;
  const int32_t pageWidth = fromSection ? section->pageWidth : page->getWidth();
  const int32_t pageHeight = fromSection ? section->pageHeight : page->getHeight();
  const int32_t left = fromSection ? section->marginLeft : page->getLeftMargin();
  const int32_t right = fromSection ? section->marginRight : page->getRightMargin();
  const int32_t top = fromSection ? section->marginTop : page->getTopMargin();
  const int32_t bottom = fromSection ? section->marginBottom : page->getBottomMargin();
  KrRect rect(0, 0, width, height);
  if (floating) {
    const int32_t x = Hwp50PictureLeft(o, pageWidth, left, right, width,
                                       master || (page->m_nPageNumber & 1) != 0);
    const int32_t y =
        paragraph ? top + down : Hwp50PictureTop(o, pageHeight, top, bottom, height);
    rect = KrRect(x, y, x + width, y + height);
    if (paragraph && body) {
      f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x60);
      f->m_nParagraphOffsetY = down;
      f->m_nAnchorOffsetX = x;
      f->m_nAnchorOffsetY = y;
    }
    if (paragraph && band) m_bandObjects.emplace_back(f->m_nId, down);
    SetFloating(o, f, master);
  } else if (cellFloating) {
    // Across from the cell's left text edge (the layout knows where the
    // cell lands); inside and outside as on an odd page.
    const int64_t room = m_cellRoom;
    int64_t x = o.hOffset;
    if (o.hAlign() == 1) x = room / 2 - width / 2 + o.hOffset;
    if (o.hAlign() == 2 || o.hAlign() == 4) x = room - width - o.hOffset;
    f->m_nFlags3 = static_cast<uint8_t>(f->m_nFlags3 | 0x60);
    f->m_nParagraphOffsetY = down;
    f->m_nColumnAlign = 1;
    f->m_nColumnOffsetX = ClampPosition(x);
    SetFloating(o, f, master);
  } else {
    f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x01);
  }
  f->m_rect = rect;
  PutOnPage(f, page);
  return f;
}

bool Hwp50Importer::listObjectFrame(KwpDoc* doc, KwpFrame* f, uint16_t props, KwpChar* anchor) {
  f->ensureStamp();
  // A master page's objects stand on it by themselves; the pages that
  // follow it show them.
  if (m_masterPage != nullptr && f->storedPage() == m_masterPage && !f->isInline()) {
    doc->m_masterFrames.insertByOrder(f, kKwpOrderAppend);
    return false;
  }
  // A band's objects go with its text to every page it shows on.
  const bool band = m_bandDepth > 0 && !f->isInline();
  (band ? doc->m_extraFrames : doc->m_floatFrames).insertByOrder(f, kKwpOrderAppend);
  anchor->set(static_cast<uint16_t>(f->m_nId), props, kKwpCharObject, 0);
  return true;
}

void Hwp50Importer::dressPictureFrame(KwpDoc* doc, const Hwp50Picture& pic, KwpFrame* f,
                                      const Hwp50Shape* member) {
  const int32_t width = f->m_rect.right - f->m_rect.left;
  const int32_t height = f->m_rect.bottom - f->m_rect.top;
  f->m_textInsets[0] = pic.innerMargins[0];
  f->m_textInsets[1] = pic.innerMargins[2];
  f->m_textInsets[2] = pic.innerMargins[1];
  f->m_textInsets[3] = pic.innerMargins[3];
  KrShape* shape = KrShape::create(1, KrRect(0, 0, width, height));
  if (shape != nullptr) {
    shape->m_fill.reset(kFillNone);
    if (pic.borderKind != 0 && pic.borderWidth > 0) {
      // The line type's dash and compound lines, as a drawn shape's.
      const uint32_t style = Hwp50LineStyle(pic.borderKind);
      shape->m_line.m_nStyle = static_cast<uint8_t>(style & 0xFF);
      shape->m_line.m_nCompound = static_cast<uint8_t>(style >> 8);
      shape->m_line.m_nWidth = pic.borderWidth;
      shape->m_line.m_crColor = pic.borderColour & 0x00FFFFFFu;
      // The byte is a transparency: the line's opacity is what it leaves.
      if (pic.borderTransparency != 0)
        shape->m_line.m_nAlpha = static_cast<uint8_t>(255 - pic.borderTransparency);
    } else {
      shape->m_line.m_nStyle = 0;
    }
    ApplyPictureEffects(pic, shape);
    // A picture whose component has a fill is finished as a drawn shape
    // is: its shadow preset, and the frame moved by it.
    Hwp50Shape component;
    if (member != nullptr) {
      component.fillType = member->fillType;
      component.shadowKind = member->shadowKind;
      component.shadowColour = member->shadowColour;
      component.shadowTransparency = member->shadowTransparency;
    } else {
      component.fillType = pic.componentFill;
      component.shadowKind = pic.componentShadow;
      component.shadowColour = pic.componentShadowColour;
      component.shadowTransparency = pic.componentShadowTransparency;
    }
    if (component.fillType != 0 && component.shadowKind != 0) {
      ApplyShapeShadow(component, width, height, shape);
      int32_t dx = 0, dy = 0;
      ShadowFrameShift(component, width, height, &dx, &dy);
      if (dx != 0 || dy != 0) f->m_rect.offset(dx, dy);
    }
    const int32_t turn = ((pic.rotation % 360) + 360) % 360;
    if (turn != 0) shape->m_nRotation = turn;
    f->setShapeFormat(shape);
    // The view opens an embedded object by the record it carries.
    if (pic.ole) {
      const std::string name =
          !pic.objectName.empty() ? pic.objectName : Hwp50BinDataStreamName(m_info, pic.binId);
      HwpObjectRecord* record = attachObjectRecord(f, name, pic.objectName.empty() ? pic.binId : 0);
      if (loadOleBinData(name)) {
        // A chart (it still shows its presentation, the only picture of it
        // the engine has). In 5.0.3 documents it stands at the extent of
        // the last object's common properties.
        if (record != nullptr) record->m_nOleFlags = static_cast<uint8_t>(record->m_nOleFlags | 1);
        if ((m_header.version & 0xFFFFFF00u) == 0x05000300u && m_lastObjectWidth > 0 &&
            m_lastObjectHeight > 0) {
          f->m_rect.right = ClampPosition(int64_t{f->m_rect.left} + m_lastObjectWidth);
          f->m_rect.bottom = ClampPosition(int64_t{f->m_rect.top} + m_lastObjectHeight);
        }
      }
    }
    if ((pic.flips & 1) != 0) f->setFlipH(true);
    if ((pic.flips & 2) != 0) f->setFlipV(true);
    // An embedded object keeps its room; its content is not shown. An
    // HWP 3.0 picture waits for its data, which follows the body.
    // An embedded object shows the picture its storage holds.
    uint32_t id = pic.ole ? cacheOlePreview(doc, pic.binId) : cacheBinDataPicture(doc, pic.binId);
    if (id == 0 && !pic.ole && !pic.linkedPath.empty()) {
      uint8_t* bytes = nullptr;
      uint32_t size = 0;
      if (Hwp50ReadLinkedPicture(pic.linkedPath, m_path, &bytes, &size))
        id = doc->m_pictures.addPictureBytes(bytes, size);
    }
    if (id == 0 && !pic.embeddedName.empty() && m_waitingPictures.size() < 65535)
      m_waitingPictures.emplace_back(pic.embeddedName, f->m_nId);
    if (id != 0) {
      KrPictureFormat* format = shape->picture();
      format->m_nPictureId = id;
      format->m_nMode = 0;
      // The part of the picture shown, as fractions cut from each side.
      const bool own = pic.originalWidth > 0 && pic.originalHeight > 0;
      const int32_t w = own ? pic.originalWidth : pic.imageRight;
      const int32_t h = own ? pic.originalHeight : pic.imageBottom;
      const int32_t* cr = pic.crop;
      if (w > 0 && h > 0 && cr[2] > cr[0] && cr[3] > cr[1] &&
          (cr[0] > 0 || cr[1] > 0 || cr[2] < w || cr[3] < h)) {
        auto part = [](int64_t cut, int32_t whole) {
          const double v = static_cast<double>(cut) / whole;
          return v < 0 ? 0.0 : v > 1 ? 1.0 : v;
        };
        KrCropRect crop{};
        crop.set = 1;
        crop.left = part(cr[0], w);
        crop.top = part(cr[1], h);
        crop.right = part(static_cast<int64_t>(w) - cr[2], w);
        crop.bottom = part(static_cast<int64_t>(h) - cr[3], h);
        format->setCrop(&crop);
      }
      if (pic.contrast != 0) format->setContrast(pic.contrast, 0);
      if (pic.brightness != 0) format->setBrightness(pic.brightness, 0);
      if (pic.effect == 1) format->setGrayscale(1);
      if (pic.effect == 2) format->setBilevel(1, 50);
      shape->preparePictures(&doc->m_pictures);
      f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x80);
    }
  }
}

bool Hwp50Importer::attachWaitingPicture(KwpDoc* doc, const std::string& name, uint8_t* bytes,
                                         uint32_t size) {
  std::vector<KwpFrame*> frames;
  for (const auto& w : m_waitingPictures) {
    if (w.first != name) continue;
    KwpFrame* f = doc->findFrameById(w.second);
    auto* shape = f != nullptr ? dynamic_cast<KrShape*>(f->getShapeFormat()) : nullptr;
    if (shape != nullptr && shape->picture()->m_nPictureId == 0) frames.push_back(f);
  }
  if (frames.empty()) {
    KrFree(bytes);
    return false;
  }
  const uint32_t id = doc->m_pictures.addPictureBytes(bytes, size);
  if (id == 0) return false;
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i > 0) doc->m_pictures.addUse(id);
    auto* shape = static_cast<KrShape*>(frames[i]->getShapeFormat());
    shape->picture()->m_nPictureId = id;
    shape->picture()->m_nMode = 0;
    shape->preparePictures(&doc->m_pictures);
    frames[i]->m_nFlags1 = static_cast<uint8_t>(frames[i]->m_nFlags1 | 0x80);
  }
  return true;
}

bool Hwp50Importer::placePicture(KwpDoc* doc, const Hwp50Control& c, const Into& into,
                                 uint16_t props, KwpChar* anchor, bool* anchored) {
  if (c.picture == nullptr) return false;
  const Hwp50Picture& pic = *c.picture;
  KwpFrame* f =
      newObjectFrame(doc, WithCaptionRoom(c), into, pic.ole ? kKwpFrameEmbedded : kKwpFramePicture);
  if (f == nullptr) return false;
  dressPictureFrame(doc, pic, f);
  *anchored = listObjectFrame(doc, f, props, anchor);
  return true;
}

namespace {

// The width of an equation's script set in one line in the properties
// given, with room for the spacing layout may add.
int32_t ScriptWidth(KwpDoc* doc, const std::u16string& script, const KwpCharProps& cp) {
  int64_t width = 0;
  for (char16_t unit : script) {
    const uint16_t code = unit >= 32 ? static_cast<uint16_t>(unit) : 32;
    const KwpFontRecord* font = doc->m_fonts.getAt(
        KwpCharProps::usesEastAsianFont(code) ? cp.eastAsianFont : cp.latinFont);
    KwpGlyphRequest r{};
    r.code = code;
    r.size = std::max<int32_t>(cp.size, 20);
    r.face = font != nullptr ? font->faceName : nullptr;
    r.bold = (cp.style & 0x8000) != 0 ? 1 : 0;
    r.italic = (cp.style & 0x4000) != 0 ? 1 : 0;
    r.scale = cp.widthScale;
    width += std::max<int32_t>(KwpCharMeasurer::current().advance(r), 0) +
             std::max<int32_t>(cp.spacing, 0);
  }
  width += width / 4 + cp.size / 2;
  return static_cast<int32_t>(std::min<int64_t>(width, 22 * 1440));
}

}  // namespace

bool Hwp50Importer::placeEquation(KwpDoc* doc, const Hwp50Control& c, const Into& into,
                                  uint16_t props, KwpChar* anchor, bool* anchored) {
  // Characters taller than the object make it as tall as they are.
  Hwp50ObjectPlacement o = c.placement;
  if (c.equationSize > o.height && o.width > 0) o.height = c.equationSize;
  // Characters of no given size are set at 10 points.
  const int32_t size = (c.equationSize & 0xFFFF) != 0 ? c.equationSize : 200;
  // The script in the equation's own size and colour.
  KwpCharProps cp = KwpChar::recordIn(&doc->m_charProps, props);
  cp.size = cp.altSize = static_cast<uint16_t>(std::min(size, 0xFFFF));
  cp.textColour = c.equationColour & 0x00FFFFFFu;
  // The script is shown whole: the object widens to hold it in one line,
  // up to the width of the column it stands in, and a longer one grows as
  // many lines taller, so that it is neither cut by the object nor drawn
  // over the text beside it.
  const int32_t ownWidth = ClampExtent(o.width);
  bool widened = false;
  if (o.width > 0 && !c.script.empty()) {
    // The room: the width of the column, band or table cell the equation
    // stands in, else of the section's text.
    const KwpSection* section = m_pendingSection != nullptr ? m_pendingSection : m_section;
    int32_t room =
        section != nullptr ? section->pageWidth - section->marginLeft - section->marginRight : 0;
    KwpLine* last = into.text == nullptr && into.lines == nullptr ? lastBodyLine(doc) : nullptr;
    const KwpFrame* column = into.text != nullptr ? into.text->ownerFrame()
                             : last != nullptr    ? last->ownerFrame()
                                                  : nullptr;
    if (column != nullptr && column->m_rect.right - column->m_rect.left > 0)
      room = column->m_rect.right - column->m_rect.left;
    if (into.lines != nullptr && m_listRoom > 0) room = m_listRoom;
    const int32_t need = ScriptWidth(doc, c.script, cp);
    if (need > o.width) {
      o.width = room > 0 ? std::min(need, std::max(room, o.width)) : need;
      widened = true;
    }
  }
  KwpFrame* f = newObjectFrame(doc, o, into, kKwpFrameTextBox);
  if (f == nullptr) return false;
  try {
    f->setContent(f->createContent(kKwpFrameTextBox));
  } catch (const std::bad_alloc&) {
    delete f;
    return false;
  }
  KwpLinkedText* text = f->linkedText();
  KrShape* shape = KrShape::create(1, KrRect(0, 0, f->m_rect.right - f->m_rect.left,
                                             f->m_rect.bottom - f->m_rect.top));
  if (text == nullptr || shape == nullptr) {
    delete shape;
    delete f;
    return false;
  }
  shape->m_line.m_nStyle = 0;
  shape->m_fill.reset(kFillNone);
  f->setShapeFormat(shape);
  const uint16_t index = static_cast<uint16_t>(doc->m_charProps.findOrAdd(cp));
  KwpItemList* list = new KwpItemList(static_cast<int32_t>(c.script.size() + 1));
  for (size_t i = 0; i < c.script.size(); ++i) {
    const char16_t unit = c.script[i];
    list->cellAt(static_cast<int32_t>(i))
        ->set(unit >= 32 ? static_cast<uint16_t>(unit) : 32, index, kKwpCharText, 0);
  }
  list->cellAt(static_cast<int32_t>(c.script.size()))->set(10, index, kKwpCharText, 0);
  KwpLine* line = new KwpLine();
  line->setCells(list);
  line->m_nTop = 0;
  line->setFlag(kKwpLineParaPos, 3);
  line->setFlag(kKwpLineNeedsLayout, 1);
  text->clear();
  text->append(line);
  for (int32_t& inset : f->m_textInsets) inset = 0;
  // At the object's foot, where the text around it stands.
  f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x0C) | (2 << 2));
  if (widened && f->storedPage() != nullptr) {
    // Laid out from the top of a frame tall enough for any script: one
    // line gives the object the width it takes (a little more, never less
    // than its own), several make it as tall as they are (a line's place
    // is where it ends). The frame is laid out again with its line.
    const KrRect keep = f->m_rect;
    const uint8_t flags0 = f->m_nFlags0, flags1 = f->m_nFlags1;
    f->m_nFlags0 = static_cast<uint8_t>(f->m_nFlags0 & ~0x0C);
    f->setRect(keep.left, keep.top, keep.right, keep.top + 22 * 1440, true);
    doc->relayoutFrame(f->storedPage(), f);
    int32_t bottom = keep.bottom - keep.top, right = keep.right, lines = 0;
    for (KwpLine* l = text->first(); l != nullptr; l = text->next(l)) {
      if (l->m_nTop == kKwpLineUnplaced) continue;
      ++lines;
      bottom = std::max(bottom, l->m_nTop);
      const uint32_t ends = l->m_cellX.count();
      if (ends > 0) {
        const int32_t end = l->m_cellX.at(ends - 1) + size / 4;
        right = keep.left + std::max(ownWidth, std::min(end, keep.right - keep.left));
      }
    }
    if (lines != 1) right = keep.right;
    for (KwpLine* l = text->first(); l != nullptr; l = text->next(l))
      l->setFlag(kKwpLineNeedsLayout, 1);
    f->m_nFlags0 = flags0;
    f->m_nFlags1 = flags1;
    f->setRect(keep.left, keep.top, right, keep.top + bottom, true);
  }
  f->m_nFlags1 = static_cast<uint8_t>(f->m_nFlags1 | 0x20);  // an equation
  *anchored = listObjectFrame(doc, f, props, anchor);
  return true;
}

KrShape* Hwp50Importer::drawnShapeFormat(const Hwp50Shape& s, int32_t width, int32_t height) {
  int32_t preset = 1;
  if (s.kind == HwpCtrlId('$', 'r', 'e', 'c')) preset = s.curvature < 10 ? 1 : 2;
  if (s.kind == HwpCtrlId('$', 'e', 'l', 'l')) preset = s.arc ? 19 : 3;
  if (s.kind == HwpCtrlId('$', 'a', 'r', 'c')) preset = 19;
  const bool line = s.kind == HwpCtrlId('$', 'l', 'i', 'n');
  if (line) preset = 20;
  const bool path = s.kind == HwpCtrlId('$', 'p', 'o', 'l') || s.kind == HwpCtrlId('$', 'c', 'u', 'r');
  // HWP 5.0 paths are the free-form geometries (901 a curve, whose curved
  // spans the geometry smooths, 902 a polygon); HWP 3.0 drawings keep
  // their own outline.
  const bool freeForm = path && !s.hasRect;
  if (path) preset = !freeForm ? 0 : s.kind == HwpCtrlId('$', 'c', 'u', 'r') ? 901 : 902;
  KrShape* shape = KrShape::create(preset, KrRect(0, 0, width, height));
  if (shape == nullptr) return nullptr;
  if (path && !AddPathGeometry(s, shape, freeForm)) {
    delete shape;
    return nullptr;
  }
  const uint32_t type = s.lineProperty & 0x3F;
  if (s.lineStyle == 0 || (s.lineStyle < 0 && type == 0) || s.lineWidth <= 0) {
    shape->m_line.m_nStyle = 0;
  } else {
    const uint32_t style = s.lineStyle > 0 ? static_cast<uint32_t>(s.lineStyle) : Hwp50LineStyle(type);
    shape->m_line.m_nStyle = static_cast<uint8_t>(style & 0xFF);
    shape->m_line.m_nCompound = static_cast<uint8_t>(style >> 8);
    shape->m_line.m_nWidth = s.lineWidth;
    shape->m_line.m_crColor = s.lineColour & 0x00FFFFFFu;
    // Arrowheads on the shapes that have open ends.
    const bool open = line || preset == 19 || (path && !s.closedPath);
    if (open && (s.startArrow != 0 || s.endArrow != 0)) {
      shape->m_line.setEndKinds(s.startArrow, s.endArrow);
      if (s.startArrow != 0) shape->m_line.setStartSize(s.startArrowSize);
      if (s.endArrow != 0) shape->m_line.setEndSize(s.endArrowSize);
    }
  }
  // A colour or a hatch in two colours, replaced by a gradient when there
  // is one. Lines are never filled.
  // Hatch codes: HWP 3.0 drawings have their own order.
  static const int32_t kHatch30[6] = {19, 18, 12, 13, 43, 46};
  const int32_t hatch = s.patternType >= 0 && s.patternType <= 5
                            ? (s.hasRect ? kHatch30[s.patternType] : 16 + s.patternType)
                            : 0;
  if (!line && (s.fillType & 4) != 0 && s.gradient.kind >= 1 && s.gradient.kind <= 4) {
    KrFillFormat fill(kFillGradient);
    Hwp50ApplyGradient(s.gradient, width, height, 0, &fill);
    shape->setFill(fill);
  } else if (!line && (s.fillType & 1) != 0 && s.patternType >= 0 && s.patternType <= 5) {
    KrFillFormat fill(kFillSolid);
    fill.setColor(s.patternColour & 0x00FFFFFFu);
    fill.setBackColor(s.backColour != 0xFFFFFFFFu ? s.backColour & 0x00FFFFFFu : 0x00FFFFFFu);
    fill.setPattern(hatch);
    shape->setFill(fill);
  } else if (!line && (s.fillType & 1) != 0 && s.backColour != 0xFFFFFFFFu) {
    KrFillFormat fill(kFillSolid);
    fill.setColor(s.backColour & 0x00FFFFFFu);
    shape->setFill(fill);
  } else {
    shape->m_fill.reset(kFillNone);
  }
  if (s.fillTransparency != 0 && shape->m_fill.m_nType != kFillNone)
    shape->m_fill.m_nAlpha = 255 - s.fillTransparency;
  if (s.lineTransparency != 0 && shape->m_line.m_nStyle != 0)
    shape->m_line.m_nAlpha = 255 - s.lineTransparency;
  ApplyShapeShadow(s, width, height, shape);
  const int32_t turn = ((s.rotation % 360) + 360) % 360;
  if (turn != 0) shape->m_nRotation = turn;
  return shape;
}

void Hwp50Importer::finishDrawnFrame(KwpDoc* doc, const Hwp50Shape& s, KwpFrame* f) {
  const int32_t width = f->m_rect.right - f->m_rect.left;
  const int32_t height = f->m_rect.bottom - f->m_rect.top;
  linkFrame(doc, f, s.link);
  if (KrShape* shape = drawnShapeFormat(s, width, height)) {
    f->setShapeFormat(shape);
    // A picture fill from the item the shape names.
    uint32_t linkedFill = 0;
    if (!s.fillLinkedPath.empty() && s.kind != HwpCtrlId('$', 'l', 'i', 'n')) {
      // An HWP 3.0 picture fill names its file.
      uint8_t* bytes = nullptr;
      uint32_t size = 0;
      if (Hwp50ReadLinkedPicture(s.fillLinkedPath, m_path, &bytes, &size))
        linkedFill = doc->m_pictures.addPictureBytes(bytes, size);
    }
    if ((s.fillBinId != 0 || linkedFill != 0) && s.kind != HwpCtrlId('$', 'l', 'i', 'n')) {
      if (const uint32_t id =
              linkedFill != 0 ? linkedFill : cacheBinDataPicture(doc, s.fillBinId)) {
        shape->m_fill.reset(kFillPicture);
        KrPictureFormat* picture = shape->m_fill.picture();
        picture->m_nPictureId = id;
        if (s.fillContrast != 0) picture->setContrast(s.fillContrast, 0);
        if (s.fillBrightness != 0) picture->setBrightness(s.fillBrightness, 0);
        if (s.fillEffect == 1) picture->setGrayscale(1);
        if (s.fillEffect == 2) picture->setBilevel(1, 50);
        // The picture's transparency is kept in whole percent, as the
        // writer shows it, then as the fill's opacity.
        if (s.imageTransparency != 0) {
          const double percent = std::lround(s.imageTransparency * 100.0 / 255.0);
          shape->m_fill.m_nAlpha = static_cast<int32_t>(255.0 - percent / 100.0 * 255.0);
        }
        shape->preparePictures(&doc->m_pictures);
      }
    }
    int32_t dx = 0, dy = 0;
    ShadowFrameShift(s, width, height, &dx, &dy);
    if (dx != 0 || dy != 0) f->m_rect.offset(dx, dy);
  }
  if (s.kind == HwpCtrlId('$', 'l', 'i', 'n') && !s.hasRect) {
    // The preset runs from its start at the top left to the bottom right:
    // the frame flips so that the start (its arrowhead) stands at the
    // record's first end. The record's 16-bit flag is set on lines drawn
    // from their first end too (a graph's axes), so it swaps nothing. A
    // level or upright line flips as the shape's own flips say.
    // The ends are compared as the line stands before its turn: both turned
    // back by the shape's rotation about their midpoint.
    double ax = s.ends[0], ay = s.ends[1], bx = s.ends[2], by = s.ends[3];
    const int32_t turn = ((s.rotation % 360) + 360) % 360;
    if (turn != 0) {
      const double mx = (ax + bx) / 2, my = (ay + by) / 2;
      const double c = std::cos(turn * M_PI / 180), sn = std::sin(turn * M_PI / 180);
      const auto back = [&](double* x, double* y) {
        const double dx = *x - mx, dy = *y - my;
        *x = std::round(mx + c * dx + sn * dy);
        *y = std::round(my - sn * dx + c * dy);
      };
      back(&ax, &ay);
      back(&bx, &by);
    }
    if (ax != bx && ay != by) {
      if (ax > bx) f->toggleFlipH();
      if (ay > by) f->toggleFlipV();
    } else {
      if ((s.flips & 1) != 0) f->toggleFlipH();
      if ((s.flips & 2) != 0) f->toggleFlipV();
    }
  } else {
    if ((s.flips & 1) != 0) f->toggleFlipH();
    if ((s.flips & 2) != 0) f->toggleFlipV();
  }
  // The text of a text box, laid out inside the shape.
  if (!s.textBox || s.text.empty()) return;
  try {
    f->setContent(f->createContent(kKwpFrameTextBox));
  } catch (const std::bad_alloc&) {
    return;
  }
  KwpLinkedText* text = f->linkedText();
  if (text == nullptr) return;
  std::vector<KwpLine*> lines;
  const Into boxInto{nullptr, &lines};
  // An equation in a box (a drawing's label) may run on past the box's
  // side, as the writer's typeset one does, rather than down over the
  // drawing.
  const int32_t room = m_listRoom;
  m_listRoom = 0;
  for (const Hwp50Paragraph& p : s.text) {
    if (!placeContent(doc, p, boxInto)) break;
  }
  m_listRoom = room;
  for (KwpLine* l : lines) text->append(l);
  f->m_textInsets[0] = s.textMargins[0];
  f->m_textInsets[1] = s.textMargins[2];
  f->m_textInsets[2] = s.textMargins[1];
  f->m_textInsets[3] = s.textMargins[3];
  // Upright text (direction 1) and its rotated-letters form (2) stand in
  // the box top to bottom.
  const uint32_t direction = s.textProperty & 7;
  if (direction == 1 || direction == 2) {
    f->m_nVertical = static_cast<uint8_t>(direction + 1);
    f->setDirection2(2);
  }
  // The text's place in the box: top, centre or bottom.
  const uint32_t vertical = s.textCentred ? 1u : (s.textProperty >> 5) & 3;
  if (vertical <= 2)
    f->m_nFlags0 = static_cast<uint8_t>((f->m_nFlags0 & ~0x0C) | (vertical << 2));
  // Text its writer laid out taller than the box (its lines' heights and
  // spacing one after another) moves the box's bottom down to hold it.
  if (!s.hasRect && (s.textProperty & 7) == 0) {
    int64_t running = 0;
    for (const Hwp50Paragraph& p : s.text) running += p.laidHeight;
    if (running > f->m_rect.bottom - f->m_rect.top)
      f->m_rect.bottom = ClampPosition(int64_t{f->m_rect.top} + running);
  }
}

void Hwp50Importer::placeGroupMembers(KwpDoc* doc, const Hwp50Shape& group, int32_t originX,
                                      int32_t originY, KwpPage* page, uint16_t props,
                                      std::vector<KwpChar>* anchors) {
  for (const auto& member : group.children) {
    if (member->isGroup()) {
      placeGroupMembers(doc, *member, originX, originY, page, props, anchors);
      continue;
    }
    int32_t l, t, r, b;
    Hwp50ShapeRect(*member, &l, &t, &r, &b);
    const int64_t x = static_cast<int64_t>(originX) + l, y = static_cast<int64_t>(originY) + t;
    KwpFrame* f = NewFrame(doc, member->picture != nullptr
                                    ? (member->picture->ole ? kKwpFrameEmbedded : kKwpFramePicture)
                                    : kKwpFrameTextBox);
    if (f == nullptr) return;
    const int32_t left = ClampPosition(x), top = ClampPosition(y);
    f->m_rect = KrRect(left, top, left + ClampExtent(r - l), top + ClampExtent(b - t));
    f->m_nHAnchor = 0;
    f->m_nVAnchor = 0;
    PutOnPage(f, page);
    if (member->picture != nullptr) {
      dressPictureFrame(doc, *member->picture, f, member.get());
    } else {
      finishDrawnFrame(doc, *member, f);
    }
    KwpChar anchor;
    if (listObjectFrame(doc, f, props, &anchor)) anchors->push_back(anchor);
  }
}

bool Hwp50Importer::fillGroupFrame(KwpDoc* doc, const Hwp50Shape& group, KwpFrame* g,
                                   int32_t originX, int32_t originY, KwpPage* page,
                                   int32_t depth) {
  KwpFrameList* members = nullptr;
  try {
    members = new KwpFrameList();
  } catch (const std::bad_alloc&) {
    return false;
  }
  g->setContent(members);
  members->setPage(page, g, 0);
  int32_t made = 0;
  for (const auto& member : group.children) {
    if (member->isGroup() && depth + 1 >= kHwpNestLimit) continue;
    int32_t l, t, r, b;
    Hwp50ShapeRect(*member, &l, &t, &r, &b);
    const uint8_t type = member->isGroup() ? kKwpFrameGroup
                         : member->picture != nullptr
                             ? (member->picture->ole ? kKwpFrameEmbedded : kKwpFramePicture)
                             : kKwpFrameTextBox;
    KwpFrame* f = NewFrame(doc, type);
    if (f == nullptr) break;
    const int32_t left = ClampPosition(static_cast<int64_t>(originX) + l);
    const int32_t top = ClampPosition(static_cast<int64_t>(originY) + t);
    f->m_rect = KrRect(left, top, left + ClampExtent(r - l), top + ClampExtent(b - t));
    f->m_nHAnchor = 0;
    f->m_nVAnchor = 0;
    PutOnPage(f, page);
    if (member->isGroup()) {
      if (!fillGroupFrame(doc, *member, f, originX, originY, page, depth + 1)) {
        delete f;
        continue;
      }
    } else if (member->picture != nullptr) {
      dressPictureFrame(doc, *member->picture, f, member.get());
    } else {
      finishDrawnFrame(doc, *member, f);
    }
    f->ensureStamp();
    members->insertByOrder(f, kKwpOrderAppend);
    ++made;
  }
  return made > 0;
}

bool Hwp50Importer::placeShape(KwpDoc* doc, const Hwp50Control& c, const Into& into,
                               uint16_t props, std::vector<KwpChar>* anchors) {
  if (c.shape == nullptr) return false;
  const Hwp50Shape& s = *c.shape;
  if (s.isGroup()) {
    // Groups floating against the paper or the page are drawn as their
    // members, each a frame of its own on the page; other groups are one
    // group frame holding their members, standing in their line.
    const Hwp50ObjectPlacement o = WithCaptionRoom(c);
    if (!floatsOnPage(into) || o.asCharacter() || o.vRelative() == 2) {
      KwpFrame* g = newObjectFrame(doc, o, into, kKwpFrameGroup);
      if (g == nullptr) return false;
      int32_t l, t, r, b;
      Hwp50ShapeRect(s, &l, &t, &r, &b);
      KwpPage* page = g->storedPage();
      if (page == nullptr ||
          !fillGroupFrame(doc, s, g, g->m_rect.left - l, g->m_rect.top - t, page, 0)) {
        delete g;
        return false;
      }
      c.textPlaced = true;
      KwpChar anchor;
      if (listObjectFrame(doc, g, props, &anchor)) anchors->push_back(anchor);
      return true;
    }
    KwpFrame* holder = newObjectFrame(doc, o, into, kKwpFrameTextBox);
    if (holder == nullptr) return false;
    // The members' coordinates start at the group's own corner.
    int32_t l, t, r, b;
    Hwp50ShapeRect(s, &l, &t, &r, &b);
    const int32_t x = holder->m_rect.left - l, y = holder->m_rect.top - t;
    KwpPage* page = holder->storedPage();
    delete holder;
    if (page == nullptr) return false;
    placeGroupMembers(doc, s, x, y, page, props, anchors);
    c.textPlaced = true;
    return true;
  }
  // A level or upright line has no height or width: it keeps a twip.
  Hwp50ObjectPlacement o = WithCaptionRoom(c);
  if (o.width > 0 || o.height > 0) {
    if (o.width <= 0) o.width = 1;
    if (o.height <= 0) o.height = 1;
  }
  KwpFrame* f = newObjectFrame(doc, o, into, kKwpFrameTextBox);
  if (f == nullptr) return false;
  finishDrawnFrame(doc, s, f);
  c.textPlaced = true;
  KwpChar anchor;
  if (listObjectFrame(doc, f, props, &anchor)) anchors->push_back(anchor);
  return true;
}
