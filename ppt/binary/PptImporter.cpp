#include "ppt/binary/PptImporter.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/geometry/KrMath.h"
#include "common/text/KrString.h"
#include "common/text/KrUtf8.h"
#include "graphics/shape/KrFillFormat.h"
#include "graphics/shape/KrOfficeArtFreeForm.h"
#include "graphics/shape/KrPresetGeometry.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "storage/OlePropertySet.h"
#include "storage/PptRc4CryptoApi.h"
#include "ppt/binary/PptAnimationList.h"
#include "ppt/binary/PptColor.h"
#include "ppt/binary/PptDeferredPicture.h"
#include "ppt/binary/PptHeadersFooters.h"
#include "ppt/binary/PptOleObject.h"
#include "ppt/binary/PptPropertyTable.h"
#include "ppt/binary/PptTimeNode.h"
#include "ppt/model/SlideTable.h"
#include "ppt/model/VertexArray.h"

namespace {

// Property numbers of the shape tables.
enum : uint16_t {
  kPropRotation = 0x0004,
  kPropTextLeft = 0x0081,
  kPropTextTop = 0x0082,
  kPropTextRight = 0x0083,
  kPropTextBottom = 0x0084,
  kPropWrapText = 0x0085,
  kPropAnchorText = 0x0087,
  kPropTextFlow = 0x0088,
  kPropCropTop = 0x0100,
  kPropCropBottom = 0x0101,
  kPropCropLeft = 0x0102,
  kPropCropRight = 0x0103,
  kPropPib = 0x0104,
  kPropFillType = 0x0180,
  kPropFillColour = 0x0181,
  kPropFillOpacity = 0x0182,
  kPropFillBackColour = 0x0183,
  kPropFillBlip = 0x0186,
  kPropFillAngle = 0x018B,
  kPropFillBooleans = 0x01BF,
  kPropLineColour = 0x01C0,
  kPropLineWidth = 0x01CB,
  kPropLineDashing = 0x01CE,
  kPropLineBackColour = 0x01C2,
  kPropLineFillBlip = 0x01C5,
  kPropLineJoin = 0x01D6,
  kPropLineCap = 0x01D7,
  kPropFillFocus = 0x018C,
  kPropFillToRight = 0x018F,
  kPropFillToBottom = 0x0190,
  kPropLineStartArrow = 0x01D0,
  kPropLineEndArrow = 0x01D1,
  kPropLineBooleans = 0x01FF,
  kPropShapeBooleans = 0x03BF,
  kPropTableProperties = 0x039F,
  kPropGeoTextUnicode = 0x00C0,
  kPropGeoTextSize = 0x00C3,
  kPropGeoTextFont = 0x00C5,
  kPropGeoTextBooleans = 0x00FF,
  kPropShadowType = 0x0200,
  kPropShadowColour = 0x0201,
  kPropShadowOpacity = 0x0204,
  kPropShadowOffsetX = 0x0205,
  kPropShadowOffsetY = 0x0206,
  kPropShadowSecondX = 0x0207,
  kPropShadowSecondY = 0x0208,
  kPropShadowScaleXToX = 0x0209,
  kPropShadowScaleYToX = 0x020A,
  kPropShadowScaleXToY = 0x020B,
  kPropShadowScaleYToY = 0x020C,
  kPropShadowOriginX = 0x0210,
  kPropShadowOriginY = 0x0211,
  kPropShadowBooleans = 0x023F,
  kPropMasterShape = 0x0301,
};

// Shape flags of the shape identity record.
enum : uint32_t {
  kFlagGroup = 0x1,
  kFlagPatriarch = 0x4,
  kFlagDeleted = 0x8,
  kFlagFlipH = 0x40,
  kFlagFlipV = 0x80,
  kFlagBackground = 0x400,
};


// The line record's dash kind of a drawing's line dashing: the system
// dashes drawn as the equal dashes of the other set. 4095 leaves it unset.
int32_t PptLineDashKind(uint32_t dashing) {
  static const int32_t kKinds[11] = {1, 4, 3, 5, 8, 3, 4, 6, 5, 7, 8};
  return dashing < 11 ? kKinds[dashing] : 4095;
}

// The pen's dash style of a dash kind (1 solid, 2 round dot, 3 dot, 4 dash,
// 5 dash-dot, 6 long dash, 7 long dash-dot, 8 long dash-dot-dot, 9 short
// dash); 0 is solid. An unset or unknown kind stays solid rather than
// losing the line.
int32_t PptLineDashStyle(int32_t kind) {
  static const int32_t kStyles[10] = {0, 0, 2, 3, 5, 6, 8, 9, 10, 4};
  return kind >= 0 && kind < 10 ? kStyles[kind] : 0;
}
// The colours of a page without a scheme of its own (0x00BBGGRR).
constexpr uint32_t kDefaultScheme[8] = {0xFFFFFF, 0x000000, 0x808080, 0x000000,
                                        0xE3E0BB, 0x993333, 0x999900, 0x00CC99};

std::string utf8Of(const std::u16string& units) {
  std::string out;
  KrAppendUtf16AsUtf8(&out, reinterpret_cast<const uint16_t*>(units.data()), units.size());
  return out;
}

// A whole stream read into memory; false when it cannot be read.
bool readStream(KrStream* stream, std::vector<uint8_t>* out) {
  out->clear();
  if (stream == nullptr) return false;
  const uint32_t size = stream->size();
  out->resize(size);
  stream->seek(0);
  uint32_t got = 0;
  while (got < size) {
    const uint32_t n = stream->read(out->data() + got, size - got);
    if (n == 0) break;
    got += n;
  }
  out->resize(got);
  stream->takeError();
  return true;
}

uint32_t propValue(const PptPropertyTable* set, uint16_t id, uint32_t fallback) {
  const PptProperty* p = set != nullptr ? set->find(id) : nullptr;
  return p != nullptr ? p->value : fallback;
}

bool hasProp(const PptPropertyTable* set, uint16_t id) { return set != nullptr && set->find(id) != nullptr; }

// A boolean of a boolean-set property: the bit, when its use bit (16 above
// it) says it is given or the set carries no use bits at all.
bool propBool(const PptPropertyTable* set, uint16_t id, uint32_t bit, bool fallback) {
  const PptProperty* p = set != nullptr ? set->find(id) : nullptr;
  if (p == nullptr) return fallback;
  const uint32_t use = bit << 16;
  if (((p->value | p->inherited) & use) != 0 || ((p->value | p->inherited) >> 16) == 0) return (p->value & bit) != 0;
  return fallback;
}

constexpr uint16_t kBlipDib = 7;  // the picture store's type of a device-independent bitmap
// Past this many shapes on a page, building a table checks the time slice.
constexpr size_t kTableTimeCheckShapes = 200;

// A shade fill's gradient as a style and variant. The fill type picks the
// style (shade types 4, 7 and 8 along a line, 5 from a corner, 6 from the
// centre). The angle turns a line's shade: -90, -45 and -135 are styles of
// their own, any other angle but 0 an angled line (style 7) whose angle
// counts from the left edge (90 - angle, or -90 - angle when negative);
// corner and centre shades keep their style. The focus, and for a corner
// its far edges, pick the variant.
void shadeGradient(const PptPropertyTable& props, QbFill* fill) {
  const uint32_t type = propValue(&props, 0x0180, 0);
  int32_t style = type == 5 ? 5 : type == 6 ? 6 : 1;
  int32_t variant = 2;
  int32_t angle = 0;
  if (hasProp(&props, kPropFillAngle) && style != 5 && style != 6) {
    const int32_t a = static_cast<int16_t>(propValue(&props, kPropFillAngle, 0) >> 16);
    if (a == -90) {
      style = 2;
    } else if (a == -45) {
      style = 4;
      variant = 1;
    } else if (a == -135) {
      style = 3;
    } else if (a != 0) {
      style = 7;
      angle = a > 0 ? 90 - a : -90 - a;
      if (angle < 0) angle += 360;
    }
  }
  // The focus decides only when given: an angle's own variant stays.
  if (hasProp(&props, kPropFillFocus)) {
    const int32_t focus = static_cast<int32_t>(propValue(&props, kPropFillFocus, 0));
    if (focus == 50) {
      variant = style == 1 ? 3 : 4;
    } else if (focus == 100) {
      variant = style == 4 ? 2 : 1;
    } else {
      variant = style == 1 ? 4 : style == 6 ? 2 : 3;
    }
  }
  if (style == 5) {
    if (propValue(&props, 0x018F, 0) != 0) variant = 2;
    if (propValue(&props, 0x0190, 0) != 0) variant = variant == 2 ? 4 : 3;
  }
  fill->gradientStyle = style;
  fill->gradientVariant = variant;
  fill->angle = angle;
}

// The 3-D records of a property table: a perspective record when the
// perspective booleans (639) are present, the extruded body when the 3-D
// object booleans (703) are, its view when the 3-D style booleans (767)
// are; each filled from the properties present and keeping its booleans.
// Angles and amounts in 16.16 keep their whole part; the other fractions
// keep the raw value.
void apply3D(const PptPropertyTable& props, QbShape* shape) {
  auto given = [&](uint16_t id, uint32_t* v) {
    const PptProperty* p = props.find(id);
    if (p == nullptr) return false;
    *v = p->value;
    return true;
  };
  auto whole = [](uint32_t v) { return std::trunc(static_cast<int32_t>(v) / 65536.0); };
  auto raw = [](uint32_t v) { return static_cast<double>(v); };
  auto word = [](uint32_t v) { return static_cast<int32_t>(v); };
  uint32_t v = 0;
  if (given(639, &v)) {
    auto p = std::unique_ptr<ShapePerspective>(new ShapePerspective);
    p->m_bFlags = static_cast<uint8_t>(v);
    if (given(576, &v)) p->m_nType = word(v);
    double* doubles[] = {&p->m_dOffsetX,   &p->m_dOffsetY,   &p->m_dScaleXToX,    &p->m_dScaleYToX,
                         &p->m_dScaleXToY, &p->m_dScaleYToY, &p->m_dPerspectiveX, &p->m_dPerspectiveY};
    for (uint16_t k = 0; k < 8; ++k) {
      if (given(static_cast<uint16_t>(577 + k), &v)) *doubles[k] = raw(v);
    }
    if (given(585, &v)) p->m_nWeight = word(v);
    if (given(586, &v)) p->m_dOriginX = raw(v);
    if (given(587, &v)) p->m_dOriginY = raw(v);
    shape->perspective = std::move(p);
  }
  if (given(703, &v)) {
    auto e = std::unique_ptr<ShapeExtrusion>(new ShapeExtrusion);
    e->m_nFlags = v | kExtrusionOn;
    if (given(640, &v)) e->m_dSpecularity = whole(v);
    if (given(641, &v)) e->m_dDiffusity = whole(v);
    int32_t* words[] = {&e->m_nShininess,    &e->m_nEdgeThickness, &e->m_nForeDepth, &e->m_nBackDepth,
                        &e->m_nExtrudePlane, &e->m_nColor,         &e->m_nColorMode};
    for (uint16_t k = 0; k < 7; ++k) {
      if (given(static_cast<uint16_t>(642 + k), &v)) *words[k] = word(v);
    }
    uint8_t* bytes[] = {&e->m_bFlag1, &e->m_bMetal, &e->m_bFlag3};
    for (uint16_t k = 0; k < 3; ++k) {
      if (given(static_cast<uint16_t>(700 + k), &v)) *bytes[k] = static_cast<uint8_t>(v);
    }
    shape->extrusion = std::move(e);
  }
  if (given(767, &v)) {
    auto w = std::unique_ptr<ShapeExtrusionView>(new ShapeExtrusionView);
    w->m_nStyleFlags = v;
    const struct {
      uint16_t id;
      double* field;
      double (*convert)(uint32_t);
    } doubles[] = {
        {704, &w->m_dRotationY, +[](uint32_t x) { return std::trunc(static_cast<int32_t>(x) / 65536.0); }},
        {705, &w->m_dRotationX, +[](uint32_t x) { return std::trunc(static_cast<int32_t>(x) / 65536.0); }},
        {709, &w->m_dRotationAngle, +[](uint32_t x) { return std::trunc(static_cast<int32_t>(x) / 65536.0); }},
        {720, &w->m_dSkewAngle, +[](uint32_t x) { return std::trunc(static_cast<int32_t>(x) / 65536.0); }},
        {722, &w->m_dAmbient, +[](uint32_t x) { return static_cast<double>(x) / 65536.0; }},
        {710, &w->m_dRotationCenterX, +[](uint32_t x) { return static_cast<double>(x); }},
        {711, &w->m_dRotationCenterY, +[](uint32_t x) { return static_cast<double>(x); }},
        {714, &w->m_dTolerance, +[](uint32_t x) { return static_cast<double>(x); }},
        {718, &w->m_dOriginX, +[](uint32_t x) { return static_cast<double>(x); }},
        {719, &w->m_dOriginY, +[](uint32_t x) { return static_cast<double>(x); }},
        {726, &w->m_dKeyLightLevel, +[](uint32_t x) { return static_cast<double>(x); }},
        {730, &w->m_dFillLightLevel, +[](uint32_t x) { return static_cast<double>(x); }},
    };
    for (const auto& d : doubles) {
      if (given(d.id, &v)) *d.field = d.convert(v);
    }
    const struct {
      uint16_t id;
      int32_t* field;
    } words[] = {{706, &w->m_nRotationAxisX}, {707, &w->m_nRotationAxisY}, {708, &w->m_nRotationAxisZ},
                 {712, &w->m_nRotationCenterZ}, {713, &w->m_nRenderMode},  {715, &w->m_nViewpointX},
                 {716, &w->m_nViewpointY},      {717, &w->m_nViewpointZ},  {721, &w->m_nSkewAmount},
                 {723, &w->m_nKeyLightX},       {724, &w->m_nKeyLightY},   {725, &w->m_nKeyLightZ},
                 {727, &w->m_nFillLightX},      {728, &w->m_nFillLightY},  {729, &w->m_nFillLightZ}};
    for (const auto& d : words) {
      if (given(d.id, &v)) *d.field = word(v);
    }
    uint8_t* bytes[] = {&w->m_bConstrainRotation, &w->m_bRotationCenterAuto, &w->m_bParallel, &w->m_bKeyHarsh};
    for (uint16_t k = 0; k < 4; ++k) {
      if (given(static_cast<uint16_t>(763 + k), &v)) *bytes[k] = static_cast<uint8_t>(v);
    }
    shape->extrusionView = std::move(w);
  }
}

int32_t emuToTwips(uint32_t emu) { return static_cast<int32_t>((static_cast<int64_t>(emu) + 317) / 635); }

// Rotation in degrees from 16.16 fixed point: negatives below 361 get 360
// added, 361 and more wrap.
int32_t rotationOf(uint32_t fixed) {
  int32_t r = static_cast<int32_t>(fixed) >> 16;
  if (r < 361) {
    if (r < 0) r += 360;
  } else {
    r %= 360;
  }
  return r;
}

// The adjust values a shape's adjust handles give in 16.16 fixed point: a
// polar handle (flag bit 3) whose y position lies outside 264..597 (the
// range of the handles' special position codes). Handles are 36-byte
// records (flags, x, y and six further words) after a 6-byte array header
// (count, allocated count, element size); an array of another element size
// marks none.
uint16_t fixedPointAdjusts(const PptPropertyTable& props) {
  uint32_t size = 0;
  const uint8_t* data = props.complexData(0x0155, &size);
  if (data == nullptr || size < 6) return 0;
  const uint32_t count = static_cast<uint32_t>(data[0] | (data[1] << 8));
  const uint32_t element = static_cast<uint32_t>(data[4] | (data[5] << 8));
  if (element != 36) return 0;
  uint16_t mask = 0;
  for (uint32_t i = 0; i < count && i < 10 && 6 + 36 * (i + 1) <= size; ++i) {
    const uint8_t* h = data + 6 + 36 * i;
    const uint32_t flags = static_cast<uint32_t>(h[0] | (h[1] << 8) | (h[2] << 16)) | (static_cast<uint32_t>(h[3]) << 24);
    const int32_t y = static_cast<int32_t>(static_cast<uint32_t>(h[8] | (h[9] << 8) | (h[10] << 16)) |
                                           (static_cast<uint32_t>(h[11]) << 24));
    if ((flags & 0x8) != 0 && (y < 264 || y > 597)) mask = static_cast<uint16_t>(mask | (1u << i));
  }
  return mask;
}

// The outline of a shape type without a preset, from its vertices,
// segments, guides and coordinate space.
void readCustomGeometry(const PptPropertyTable& props, QbShape* shape) {
  KrOfficeArtFreeFormData d;
  uint32_t vertices = 0, segments = 0, guides = 0;
  d.vertices = props.complexData(0x0145, &vertices);
  d.verticesSize = d.vertices != nullptr ? vertices : 0;
  d.segments = props.complexData(0x0146, &segments);
  d.segmentsSize = d.segments != nullptr ? segments : 0;
  d.guides = props.complexData(0x0156, &guides);
  d.guidesSize = d.guides != nullptr ? guides : 0;
  if (!KrOfficeArtDecodeFreeForm(d, &shape->vertices, &shape->segments, &shape->guides)) return;
  const uint16_t ids[4] = {0x0140, 0x0141, 0x0142, 0x0143};
  const int32_t defaults[4] = {0, 0, 21600, 21600};
  for (int k = 0; k < 4; ++k) shape->geometryRect[k] = static_cast<int32_t>(propValue(&props, ids[k], defaults[k]));
  shape->customGeometry = true;
}

}  // namespace

struct PptImporter::ShapeContext {
  SlidePageRecord* record = nullptr;
  const SlideEntry* entry = nullptr;
  const uint32_t* scheme = kDefaultScheme;
  const PptMasterStyles* styles = nullptr;
  uint8_t pageKind = SlidePageRecord::kSlide;
  int32_t slideNumber = 0;
  // Set while a slide takes the date, slide-number and footer placeholders
  // of its master: only those the headers and footers show are read.
  const PptHeadersFooters* footers = nullptr;
  // Set while a slide takes its master's own text shapes that show the
  // slide number (a slide-number field in their text): each slide shows its
  // own number, so the master page leaves them out.
  bool numbered = false;
  // Set while only a page's background is read (a master's, for the shapes
  // of a slide that show it): the drawing's shapes are passed over.
  bool backgroundOnly = false;
  // Group space to master units of the page: x' = ox + sx * x.
  double sx = 1, sy = 1, ox = 0, oy = 0;
  bool topLevel = true;
  // The turns and mirrors of the groups around the shape, innermost last;
  // centres in master units of the page before any of them applies.
  struct Turn {
    double cx, cy;
    int32_t rotation;
    bool flipH, flipV;
  };
  std::vector<Turn> turns;
};

namespace {

// A box of a shape turned by a quarter (45 to 135 or 225 to 315 degrees)
// is stored as the box of its turned outline: its own box swaps width and
// height about the centre.
void unturnBox(int32_t rotation, double* l, double* t, double* r, double* b) {
  if (!((rotation >= 45 && rotation < 135) || (rotation >= 225 && rotation < 315))) return;
  const double cxm = (*l + *r) / 2, cym = (*t + *b) / 2, hw = (*b - *t) / 2, hh = (*r - *l) / 2;
  *l = cxm - hw, *r = cxm + hw, *t = cym - hh, *b = cym + hh;
}

}  // namespace

PptImporter::PptImporter() = default;
PptImporter::~PptImporter() = default;

int32_t PptImporter::toTwips(int32_t masterUnits) { return KrMulDiv(masterUnits, 1440, 575); }

int32_t PptImporter::open(const char* path) {
  if (path == nullptr || *path == 0) return -4;
  KrStorage* storage = KrStorage::openDocument(KrString(path));
  if (storage == nullptr) return -4;
  std::vector<uint8_t> doc, user, pics;
  int32_t status = 1;
  try {
    // Streams belong to the storage.
    KrStream* docStream = storage->openStream("PowerPoint Document");
    if (docStream == nullptr) {
      status = -4;
    } else {
      readStream(docStream, &doc);
      readStream(storage->openStream("Current User"), &user);
      readStream(storage->openStream("Pictures"), &pics);
    }
  } catch (const std::bad_alloc&) {
    status = -1;
  }
  if (status == 1) status = openStreams(std::move(doc), std::move(user), std::move(pics));
  if (status == 1) {
    // The document properties: optional, read silently (both property
    // sets or none).
    try {
      OlePropertySet properties;
      properties.open(storage);
    } catch (const std::bad_alloc&) {
    }
    storage->takeError();
  }
  delete storage;
  return status;
}

int32_t PptImporter::openStreams(std::vector<uint8_t> document, std::vector<uint8_t> currentUser,
                                 std::vector<uint8_t> pictures) {
  m_store->document = std::move(document);
  m_userBytes = std::move(currentUser);
  m_store->pictures = std::move(pictures);
  m_doc = PptBytes(m_store->document.data(), static_cast<uint32_t>(m_store->document.size()));
  m_pics = PptBytes(m_store->pictures.data(), static_cast<uint32_t>(m_store->pictures.size()));
  try {
    const int32_t chain = readChain();
    if (chain != 1) return chain;
    return readDocument();
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int32_t PptImporter::readChain() {
  PptBytes user(m_userBytes.data(), static_cast<uint32_t>(m_userBytes.size()));
  PptCurrentUser cu;
  if (!readCurrentUserAtom(user, &cu)) return -2;
  m_persist.clear();
  std::set<uint32_t> seen;
  uint32_t at = cu.offsetToCurrentEdit;
  bool newest = true;
  // Newest edit first; an offset met twice ends the chain (a loop).
  for (int32_t i = 0; i < kMaxEdits && seen.insert(at).second; ++i) {
    PptUserEdit edit;
    if (!readUserEditAtom(m_doc, at, &edit)) {
      if (newest) return -2;
      break;
    }
    if (newest) m_edit = edit;
    newest = false;
    PptRecordHeader dir;
    if (m_doc.header(edit.offsetPersistDirectory, &dir) && dir.type() == kPptPersistDirectoryAtom) {
      m_persist.addDirectory(m_doc, dir.body(), m_doc.bodyLength(dir));
    }
    if (edit.offsetLastEdit == 0) break;
    at = edit.offsetLastEdit;
  }
  if (m_persist.offsetCount() == 0) return -2;
  if (m_edit.encryptSessionPersistIdRef >= 0) {
    return decryptDocument(static_cast<uint32_t>(m_edit.encryptSessionPersistIdRef));
  }
  return 1;
}

namespace {

// UTF-8 to UTF-16 units; -1 when the text is malformed or does not fit.
int32_t utf16Of(const char* text, uint16_t* out, int32_t capacity) {
  int32_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p != nullptr && *p != 0;) {
    uint32_t c = *p++;
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return -1;
    if (extra > 0) c &= 0x3F >> extra;
    for (int k = 0; k < extra; ++k) {
      if ((*p & 0xC0) != 0x80) return -1;
      c = (c << 6) | (*p++ & 0x3F);
    }
    if (c >= 0x10000) {
      if (n + 2 > capacity) return -1;
      out[n++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[n++] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      if (n + 1 > capacity) return -1;
      out[n++] = static_cast<uint16_t>(c);
    }
  }
  return n;
}

}  // namespace

namespace {

char g_defaultPassword[256] = "/01Hannes Ruescher/01";

}  // namespace

void PptSetDefaultPassword(const char* utf8) {
  if (utf8 == nullptr) return;
  const size_t n = std::strlen(utf8);
  if (n >= sizeof g_defaultPassword) return;
  std::memset(g_defaultPassword, 0, sizeof g_defaultPassword);
  std::memcpy(g_defaultPassword, utf8, n + 1);
}

const char* PptDefaultPassword() { return g_defaultPassword; }

int32_t PptImporter::decryptDocument(uint32_t sessionId) {
  const int64_t at = m_persist.lookup(sessionId);
  PptRecordHeader session;
  if (at < 0 || !m_doc.header(static_cast<uint32_t>(at), &session) || session.type() != kPptCryptSession10Container) {
    return -2;
  }
  PptEncryptionInfo info;
  const uint32_t infoLength = m_doc.bodyLength(session);
  if (infoLength == 0 || PptReadEncryptionInfo(m_doc.data() + session.body(), infoLength, &info) != 1) return -25;
  if (info.cipherKind() != 1) return -25;
  auto cipher = std::make_unique<PptRc4CryptoApiCipher>();
  cipher->setEncryptionInfo(info);
  // The default password first, then the one the host gave the engine.
  uint16_t units[PptRc4CryptoApiCipher::kMaxPasswordUnits + 1];
  const int32_t n = utf16Of(PptDefaultPassword(), units, PptRc4CryptoApiCipher::kMaxPasswordUnits + 1);
  bool open = n > 0 && cipher->verifyPassword(units, static_cast<uint32_t>(n));
  std::memset(units, 0, sizeof units);
  if (!open) {
    KrDecryptContext* ctx = KrGetDecryptContext(1);
    if (ctx == nullptr || !ctx->hasPassword()) return -5;
    if (!cipher->verifyPassword(ctx->password(), ctx->passwordLength())) return -22;
  }
  // Every persisted record is encrypted with its persist id as block
  // number, header included; an offset named twice is decrypted once.
  std::vector<std::pair<uint32_t, uint32_t>> entries;
  m_persist.entries(&entries);
  std::set<uint32_t> done;
  for (const auto& e : entries) {
    if (e.first == sessionId || !m_doc.fits(e.second, 8) || !done.insert(e.second).second) continue;
    uint8_t* record = m_store->document.data() + e.second;
    if (!cipher->setBlock(e.first) || !cipher->decrypt(record, 8)) return -2;
    PptRecordHeader h;
    m_doc.header(e.second, &h);
    if (!cipher->decrypt(record + 8, m_doc.bodyLength(h))) return -2;
  }
  m_store->cipher = std::move(cipher);
  return 1;
}

int32_t PptImporter::readDocument() {
  const int64_t offset = m_persist.lookup(m_edit.docPersistIdRef);
  if (offset < 0 || !m_document.build(m_doc, static_cast<uint32_t>(offset))) return -2;
  if (m_document.container().type() != kPptDocument || m_document.count() == 0 ||
      m_document.at(0).type() != kPptDocumentAtom) {
    return -2;
  }
  const PptRecordHeader& atom = m_document.at(0);
  const uint32_t b = atom.body();
  const int32_t w = m_doc.i32(b), h = m_doc.i32(b + 4);
  // A size that cannot be a slide falls back to 10 by 7.5 inches.
  const bool sane = w > 0 && h > 0 && w <= 576 * 200 && h <= 576 * 200 && m_doc.bodyLength(atom) >= 8;
  m_nSlideW = toTwips(sane ? w : 5760);
  m_nSlideH = toTwips(sane ? h : 4320);
  m_nFirstSlideNumber = m_doc.bodyLength(atom) >= 34 ? m_doc.u16(b + 32) : 1;
  m_bOmitTitlePlace = m_doc.bodyLength(atom) >= 38 && m_doc.u8(b + 37) != 0;
  if (const PptRecordHeader* env = m_document.find(kPptEnvironment, 0)) readEnvironment(*env);
  if (m_fonts.empty()) return -2;
  readSlideLists();
  readDrawingGroup();
  readHyperlinks();
  readWriteProtection();
  readExternalObjects();
  m_masterStyles.clear();
  m_masterStyles.resize(m_masters.size());
  return 1;
}

void PptImporter::readEnvironment(const PptRecordHeader& env) {
  PptRecordIndex index;
  if (!index.build(m_doc, env.position)) return;
  for (uint32_t i = 0; i < index.count(); ++i) {
    const PptRecordHeader& h = index.at(i);
    if (h.type() == kPptFontCollection) {
      PptRecordIndex fonts;
      if (!fonts.build(m_doc, h.position)) continue;
      for (uint32_t k = 0; k < fonts.count(); ++k) {
        const PptRecordHeader& f = fonts.at(k);
        if (f.type() != kPptFontEntityAtom || m_doc.bodyLength(f) < 64) continue;
        std::u16string name;
        for (uint32_t u = 0; u < 32; ++u) {
          const uint16_t c = m_doc.u16(f.body() + 2 * u);
          if (c == 0) break;
          name.push_back(static_cast<char16_t>(c));
        }
        m_fonts.push_back(utf8Of(name));
        FontBytes bytes;
        if (m_doc.bodyLength(f) >= 68) {
          bytes.charset = m_doc.u8(f.body() + 64);
          bytes.flags = m_doc.u8(f.body() + 65);
          bytes.type = m_doc.u8(f.body() + 66);
          bytes.pitchFamily = m_doc.u8(f.body() + 67);
        }
        m_fontBytes.push_back(bytes);
      }
    } else if (h.type() == kPptTextMasterStyleAtom) {
      m_defaultStyles.readAtom(m_doc, h);
    } else if (h.type() == kPptTextSpecialInfoDefaultAtom && m_doc.bodyLength(h) >= 4) {
      // The text's default language: flags, then (when they exceed 1) a
      // spelling word when bit 0 is set and two languages, the first taken
      // with bit 0, else the second.
      const uint32_t flags = m_doc.u32(h.body());
      m_language.mask = flags;
      if (flags > 1) {
        uint32_t at = h.body() + 4 + ((flags & 1) != 0 ? 2 : 0);
        const uint32_t end = h.body() + m_doc.bodyLength(h);
        if (at + 4 <= end) m_language.language = (flags & 1) != 0 ? m_doc.u16(at) : m_doc.u16(at + 2);
      }
    }
  }
}

void PptImporter::readSlideLists() {
  m_masters.clear();
  m_slides.clear();
  m_lists.clear();
  // Lists by position: masters, slides, notes.
  uint32_t listNo = 0;
  m_notes.clear();
  for (uint32_t i = 0; i < m_document.count() && listNo < 3; ++i) {
    const PptRecordHeader& h = m_document.at(i);
    if (h.type() != kPptSlideListWithText) continue;
    m_lists.emplace_back();
    PptRecordIndex& list = m_lists.back();
    if (!list.build(m_doc, h.position)) {
      ++listNo;
      continue;
    }
    std::vector<SlideEntry>& target = listNo == 0 ? m_masters : listNo == 1 ? m_slides : m_notes;
    for (uint32_t k = 0; k < list.count(); ++k) {
      const PptRecordHeader& a = list.at(k);
      if (a.type() == kPptSlidePersistAtom) {
        SlideEntry e;
        e.persistIdRef = m_doc.u32(a.body());
        e.slideId = m_doc.bodyLength(a) >= 16 ? m_doc.u32(a.body() + 12) : 0;
        e.listIndex = listNo;
        target.push_back(std::move(e));
      } else if (!target.empty()) {
        target.back().textAtoms.push_back(a);
      }
    }
    ++listNo;
  }
}

void PptImporter::readDrawingGroup() {
  m_store->blips.clear();
  const PptRecordHeader* group = m_document.find(kPptDrawingGroup, 0);
  if (group == nullptr) return;
  PptRecordIndex dg;
  if (!dg.build(m_doc, group->position)) return;
  const PptRecordHeader* dgg = dg.find(kPptDggContainer, 0);
  if (dgg == nullptr) return;
  PptRecordIndex inner;
  if (!inner.build(m_doc, dgg->position)) return;
  // The shape-identifier clusters: which drawing each block of 1024
  // identifiers belongs to.
  m_clusters.clear();
  if (const PptRecordHeader* block = inner.find(kPptFdggBlock, 0)) {
    const uint32_t n = m_doc.bodyLength(*block);
    const uint32_t cidcl = n >= 16 ? m_doc.u32(block->body() + 4) : 0;
    if (cidcl >= 3 && cidcl <= 0x10000 && static_cast<uint64_t>(cidcl + 1) * 8 == n) {
      for (uint32_t k = 0; k + 1 < cidcl; ++k) m_clusters.push_back(m_doc.u32(block->body() + 16 + 8 * k));
    }
  }
  const PptRecordHeader* store = inner.find(kPptBStoreContainer, 0);
  if (store == nullptr) return;
  PptRecordIndex entries;
  if (!entries.build(m_doc, store->position)) return;
  for (uint32_t i = 0; i < entries.count(); ++i) {
    const PptRecordHeader& f = entries.at(i);
    BlipEntry e;
    if (f.type() == kPptFbse && m_doc.bodyLength(f) >= 36) {
      e.kind = f.instance();
      e.size = m_doc.u32(f.body() + 20);
      e.offset = m_doc.u32(f.body() + 28);
      const uint32_t nameLength = m_doc.u8(f.body() + 33);
      if (e.offset == 0 && f.recLen > 36 + nameLength) {
        // The BLIP follows the entry inside the document stream.
        e.inDocument = true;
        e.offset = f.body() + 36 + nameLength;
        e.size = f.recLen - 36 - nameLength;
      }
    }
    // Entries keep their numbers: one that cannot be read stays empty.
    m_store->blips.push_back(e);
  }
}

void PptImporter::buildDrawingMap() {
  m_bDrawingMapBuilt = true;
  m_drawings.clear();
  // The drawings of masters, slides and notes pages by their identifiers.
  const std::vector<SlideEntry>* lists[] = {&m_masters, &m_slides, &m_notes};
  for (const std::vector<SlideEntry>* list : lists) {
    for (const SlideEntry& entry : *list) {
      const int64_t offset = m_persist.lookup(entry.persistIdRef);
      PptRecordIndex page, drawing;
      if (offset < 0 || !page.build(m_doc, static_cast<uint32_t>(offset))) continue;
      const PptRecordHeader* d = page.find(kPptDrawing, 0);
      if (d == nullptr || !drawing.build(m_doc, d->position)) continue;
      const PptRecordHeader* dg = drawing.find(kPptDgContainer, 0);
      PptRecordIndex dgIndex;
      if (dg == nullptr || !dgIndex.build(m_doc, dg->position)) continue;
      if (const PptRecordHeader* fdg = dgIndex.find(kPptFdg, 0)) m_drawings.emplace(fdg->instance(), dg->position);
    }
  }
}

void PptImporter::indexShapesIn(uint32_t containerAt, int32_t depth, std::map<uint32_t, uint32_t>* out) {
  if (depth > kMaxGroupDepth || out->size() >= kMaxIndexedShapes) return;
  PptRecordIndex index;
  if (!index.build(m_doc, containerAt)) return;
  for (uint32_t i = 0; i < index.count() && out->size() < kMaxIndexedShapes; ++i) {
    const PptRecordHeader h = index.at(i);
    if (h.type() == kPptSpContainer) {
      PptRecordIndex shape;
      if (!shape.build(m_doc, h.position)) continue;
      const PptRecordHeader* fsp = shape.find(kPptFsp, 0);
      if (fsp != nullptr && m_doc.bodyLength(*fsp) >= 8) out->emplace(m_doc.u32(fsp->body()), h.position);
    } else if (h.isContainer()) {
      indexShapesIn(h.position, depth + 1, out);
    }
  }
}

bool PptImporter::findMasterShape(uint32_t spid, PptRecordHeader* out) {
  const uint32_t c = (spid >> 10) - 1u;
  if (c >= m_clusters.size()) return false;
  if (!m_bDrawingMapBuilt) buildDrawingMap();
  auto drawing = m_drawings.find(m_clusters[c]);
  if (drawing == m_drawings.end()) return false;
  // Each drawing's shapes are indexed once, on the first look into it.
  auto shapes = m_drawingShapes.find(drawing->first);
  if (shapes == m_drawingShapes.end()) {
    shapes = m_drawingShapes.emplace(drawing->first, std::map<uint32_t, uint32_t>()).first;
    indexShapesIn(drawing->second, 0, &shapes->second);
  }
  auto found = shapes->second.find(spid);
  return found != shapes->second.end() && m_doc.header(found->second, out);
}

void PptImporter::readPropertiesWithMaster(PptRecordIndex& shape, PptPropertyTable* props) {
  const PptRecordHeader* opt = shape.find(kPptFopt, 0);
  if (opt != nullptr && m_doc.bodyLength(*opt) > 0) {
    props->read(m_doc.data() + opt->body(), m_doc.bodyLength(*opt), opt->instance());
  }
  const PptProperty* master = props->find(kPropMasterShape);
  PptRecordHeader container;
  if (master == nullptr || !findMasterShape(master->value, &container)) return;
  PptRecordIndex index;
  if (!index.build(m_doc, container.position)) return;
  const PptRecordHeader* parentOpt = index.find(kPptFopt, 0);
  if (parentOpt == nullptr || m_doc.bodyLength(*parentOpt) == 0) return;
  PptPropertyTable parent;
  parent.read(m_doc.data() + parentOpt->body(), m_doc.bodyLength(*parentOpt), parentOpt->instance());
  props->inheritFrom(parent);
}

void PptImporter::readExternalObjects() {
  m_externalObjects.clear();
  const PptRecordHeader* list = m_document.find(kPptExternalObjectList, 0);
  PptRecordIndex objects;
  if (list == nullptr || !objects.build(m_doc, list->position)) return;
  // The text of the last string child of a container, empty when none.
  auto lastString = [this](const PptRecordHeader& holder) {
    std::u16string text;
    PptRecordIndex kids;
    if (!kids.build(m_doc, holder.position)) return text;
    for (uint32_t k = 0; k < kids.count(); ++k) {
      const PptRecordHeader& h = kids.at(k);
      if (h.type() != kPptCString) continue;
      text.clear();
      const uint32_t n = m_doc.bodyLength(h) / 2;
      for (uint32_t u = 0; u < n; ++u) text.push_back(static_cast<char16_t>(m_doc.u16(h.body() + 2 * u)));
    }
    return text;
  };
  for (uint32_t i = 0; i < objects.count() && m_externalObjects.size() < kMaxExternalObjects; ++i) {
    const PptRecordHeader& h = objects.at(i);
    PptRecordIndex kids;
    if (!kids.build(m_doc, h.position)) continue;
    ExternalObject object;
    object.recordType = h.type();
    if (h.type() == kPptExternalOleEmbed) {
      const PptRecordHeader* atom = kids.find(kPptExternalOleObjectAtom, 0);
      if (atom == nullptr || m_doc.bodyLength(*atom) < 24) continue;
      const uint32_t b = atom->body();
      object.kind = 1;
      object.drawAspect = m_doc.u32(b);
      object.type = m_doc.u32(b + 4);
      object.id = m_doc.u32(b + 8);
      object.subType = m_doc.u32(b + 12);
      object.persistIdRef = m_doc.u32(b + 16);
      object.extra = m_doc.u32(b + 20);
      object.persistOffset = m_persist.lookup(object.persistIdRef);
    } else if (h.type() == kPptExternalAviMovie || h.type() == kPptExternalMciMovie) {
      const PptRecordHeader* video = kids.find(kPptExternalVideo, 0);
      PptRecordIndex inner;
      if (video == nullptr || !inner.build(m_doc, video->position)) continue;
      const PptRecordHeader* atom = inner.find(kPptExternalMediaAtom, 0);
      if (atom == nullptr || m_doc.bodyLength(*atom) < 8) continue;
      object.kind = 2;
      object.type = h.type();
      object.id = m_doc.u32(atom->body());
      object.path = lastString(*video);
    } else if (h.type() == kPptExternalMidiAudio) {
      const PptRecordHeader* atom = kids.find(kPptExternalMediaAtom, 0);
      if (atom == nullptr || m_doc.bodyLength(*atom) < 4) continue;
      object.kind = 2;
      object.type = h.type();
      object.id = m_doc.u32(atom->body());
      object.path = lastString(h);
    } else {
      continue;
    }
    m_externalObjects.push_back(std::move(object));
  }
}

const PptImporter::ExternalObject* PptImporter::findExternalObject(uint32_t id) const {
  for (const ExternalObject& o : m_externalObjects) {
    if (o.id == id) return &o;
  }
  return nullptr;
}

bool PptImporter::readWriteProtection() {
  // The document list's version-10 blob: its first text record of
  // instance 3 is the protection data (only its presence matters).
  m_writeProtection.clear();
  m_bWriteProtected = false;
  const PptRecordHeader* list = m_document.find(kPptList, 0);
  PptRecordIndex blob;
  if (list == nullptr || !findTagBlob(*list, u"___PPT10", &blob)) return false;
  for (uint32_t i = 0; i < blob.count(); ++i) {
    const PptRecordHeader& h = blob.at(i);
    if (h.type() != kPptCString || h.version() != 0 || h.instance() != 3) continue;
    const uint32_t n = m_doc.bodyLength(h);
    const uint8_t* body = m_doc.data() + h.body();
    m_writeProtection.assign(body, body + n);
    m_bWriteProtected = true;
    return true;
  }
  return false;
}

std::unique_ptr<KwpAnimTree> PptImporter::readAnimations(const PageInfo& info,
                                                         const uint32_t* scheme) {
  // The slide's version-10 tag holds the top time node.
  PptRecordIndex blob;
  if (!findTagBlob(info.index.container(), u"___PPT10", &blob)) return nullptr;
  const PptRecordHeader* top = blob.find(kPptExtTimeNodeContainer, 0);
  if (top == nullptr) return nullptr;
  PptTimeNode root(scheme, 0);
  root.read(m_doc.data() + top->body(), m_doc.bodyLength(*top));
  return PptBuildAnimationList(root);
}

bool PptImporter::findVersion9Blob(const PptRecordHeader& owner, PptRecordIndex* blob) {
  return findTagBlob(owner, u"___PPT9", blob);
}

bool PptImporter::findTagBlob(const PptRecordHeader& owner, const std::u16string& wanted, PptRecordIndex* blob) {
  // The owner's program tags, the binary tag of that name, its blob.
  PptRecordIndex data;
  if (!data.build(m_doc, owner.position)) return false;
  const PptRecordHeader* tags = data.find(kPptProgTags, 0);
  PptRecordIndex tagIndex;
  if (tags == nullptr || !tagIndex.build(m_doc, tags->position)) return false;
  for (uint32_t i = 0; i < tagIndex.count(); ++i) {
    if (tagIndex.at(i).type() != kPptProgBinaryTag) continue;
    PptRecordIndex tag;
    if (!tag.build(m_doc, tagIndex.at(i).position) || tag.count() < 2) continue;
    const PptRecordHeader& name = tag.at(0);
    const uint32_t units = static_cast<uint32_t>(wanted.size());
    bool match = name.type() == kPptCString && m_doc.bodyLength(name) == 2 * units;
    for (uint32_t k = 0; match && k < units; ++k) match = m_doc.u16(name.body() + 2 * k) == wanted[k];
    if (match && tag.at(1).type() == kPptBinaryTagDataBlob && blob->buildAny(m_doc, tag.at(1).position)) return true;
  }
  return false;
}

void PptImporter::readOutlineNumbering(uint32_t slideId, uint32_t textType, std::vector<PptAutoNumber>* out) {
  // The document list's version-9 blob holds outline entries: a header
  // naming slide and text type, then that text's style list.
  const PptRecordHeader* list = m_document.find(kPptList, 0);
  PptRecordIndex blob;
  if (list == nullptr || !findVersion9Blob(*list, &blob)) return;
  for (uint32_t i = 0; i < blob.count(); ++i) {
    if (blob.at(i).type() != kPptOutlineTextProps9) continue;
    PptRecordIndex entries;
    if (!entries.build(m_doc, blob.at(i).position)) continue;
    for (uint32_t k = 0; k + 1 < entries.count(); ++k) {
      const PptRecordHeader& h = entries.at(k);
      if (h.type() != kPptOutlineTextPropsHeader9Atom || m_doc.bodyLength(h) < 8) continue;
      if (m_doc.u32(h.body()) == slideId && m_doc.u32(h.body() + 4) == textType &&
          entries.at(k + 1).type() == kPptStyleTextProp9Atom) {
        PptReadStyleTextProp9(m_doc, entries.at(k + 1), out);
        return;
      }
    }
  }
}

void PptImporter::readNumbering(const PptRecordHeader& clientData, std::vector<PptAutoNumber>* out) {
  PptRecordIndex blob;
  if (!findVersion9Blob(clientData, &blob)) return;
  if (const PptRecordHeader* atom = blob.find(kPptStyleTextProp9Atom, 0)) PptReadStyleTextProp9(m_doc, *atom, out);
}

void PptImporter::readHyperlinks() {
  m_hyperlinks.clear();
  const PptRecordHeader* list = m_document.find(kPptExternalObjectList, 0);
  PptRecordIndex objects;
  if (list == nullptr || !objects.build(m_doc, list->position)) return;
  for (uint32_t i = 0; i < objects.count(); ++i) {
    if (objects.at(i).type() != kPptExternalHyperlink) continue;
    PptRecordIndex link;
    if (!link.build(m_doc, objects.at(i).position)) continue;
    Hyperlink h;
    for (uint32_t k = 0; k < link.count(); ++k) {
      const PptRecordHeader& r = link.at(k);
      if (r.type() == kPptExternalHyperlinkAtom && m_doc.bodyLength(r) >= 4) {
        h.id = m_doc.u32(r.body());
      } else if (r.type() == kPptCString && (r.instance() == 1 || r.instance() == 3)) {
        std::u16string& text = r.instance() == 1 ? h.target : h.location;
        const uint32_t n = m_doc.bodyLength(r);
        for (uint32_t u = 0; u + 1 < n; u += 2) text.push_back(static_cast<char16_t>(m_doc.u16(r.body() + u)));
      }
    }
    m_hyperlinks.push_back(std::move(h));
  }
}

// The shape's animation information: the atom of the AnimationInfo
// container of its own client data; fields past a short atom stay 0.
//   offset  width  field
//   0       u32    dim colour
//   4       u16    flags (2 bytes unused after them)
//   8       u32    sound id reference
//   12      u32    delay time
//   16      u16    order id          18  u16  slide count
//   20      u8     build type, effect, effect direction, after effect,
//                  text build sub-effect, OLE verb (2 bytes unused)
void PptImporter::readAnimationInfo(const PptRecordHeader& data, QbShape* shape) const {
  PptRecordIndex di, ai;
  if (!di.build(m_doc, data.position)) return;
  const PptRecordHeader* animation = di.find(kPptAnimationInfo, 0);
  const PptRecordHeader* atom =
      animation != nullptr && ai.build(m_doc, animation->position) ? ai.find(kPptAnimationInfoAtom, 0) : nullptr;
  if (atom == nullptr) return;
  const PptBytes body(m_doc.data() + atom->body(), m_doc.bodyLength(*atom));
  auto info = std::make_unique<SlideAnimationInfo>();
  info->dimColour = body.u32(0);
  info->flags = body.u16(4);
  info->soundIdRef = body.u32(8);
  info->delayTime = body.u32(12);
  info->orderId = body.u16(16);
  info->slideCount = body.u16(18);
  info->buildType = body.u8(20);
  info->effect = body.u8(21);
  info->effectDirection = body.u8(22);
  info->afterEffect = body.u8(23);
  info->subEffect = body.u8(24);
  info->oleVerb = body.u8(25);
  shape->animationInfo = std::move(info);
}

void PptImporter::readClientData(const PptRecordHeader& data, QbShape* shape) const {
  PptRecordIndex di;
  if (!di.build(m_doc, data.position)) return;
  // A click action naming a web address (hyperlink action 4, link type 8);
  // a slide jump (link type 7) makes no link here.
  const PptRecordHeader* interactive = di.find(kPptInteractiveInfo, 0);
  PptRecordIndex ii;
  const PptRecordHeader* atom =
      interactive != nullptr && ii.build(m_doc, interactive->position) ? ii.find(kPptInteractiveInfoAtom, 0) : nullptr;
  if (shape->clickLink == nullptr && atom != nullptr && m_doc.bodyLength(*atom) >= 13 &&
      m_doc.u8(atom->body() + 8) == 4 && m_doc.u8(atom->body() + 12) == 8) {
    const Hyperlink* h = findHyperlink(m_doc.u32(atom->body() + 4));
    if (h != nullptr && !h->target.empty()) {
      auto link = std::make_shared<SlideLink>();
      link->action = 1;
      link->target = h->target;
      link->id = h->id;
      shape->clickLink = std::move(link);
    }
  }
  // An external object the shape shows: a movie or a sound keeps its media
  // kind and path (a file outside the document, never opened); every
  // object becomes the shape's embedded object.
  const PptRecordHeader* ref = di.find(kPptExternalObjectRefAtom, 0);
  const ExternalObject* object =
      ref != nullptr && m_doc.bodyLength(*ref) >= 4 ? findExternalObject(m_doc.u32(ref->body())) : nullptr;
  if (object != nullptr && shape->embedded == nullptr) {
    const uint16_t t = object->recordType;
    shape->mediaKind = t == 0x1006 || t == 0x1007 || t == 0x1010 ? 3 : t == 0x100D ? 1 : 0;
    shape->mediaTarget = utf8Of(object->path);
    shape->mediaExternal = !object->path.empty();
    shape->embedded = makeOleObject(*object);
  }
}

std::shared_ptr<const SlideEmbeddedObject> PptImporter::makeOleObject(const ExternalObject& object) const {
  const int32_t type = object.kind == 1 ? 1 : object.kind == 2 ? 2 : 4;
  // An OLE embedding's storage record, copied whole (header on) so that the
  // object outlives the reader; a record past the stream or over the bound
  // leaves nothing to take out.
  std::shared_ptr<std::vector<uint8_t>> record;
  PptRecordHeader h;
  if (object.kind == 1 && object.persistOffset >= 0 && object.persistOffset <= 0xFFFFFFFFLL &&
      m_doc.header(static_cast<uint32_t>(object.persistOffset), &h)) {
    const uint32_t length = m_doc.bodyLength(h);
    if (length <= kMaxObjectRecord) {
      const uint8_t* from = m_doc.data() + h.position;
      record = std::make_shared<std::vector<uint8_t>>(from, from + 8 + length);
    }
  }
  return std::make_shared<PptOleSource>(type, object.path, std::move(record));
}

const PptImporter::Hyperlink* PptImporter::findHyperlink(uint32_t id) const {
  for (const Hyperlink& h : m_hyperlinks) {
    if (h.id == id) return &h;
  }
  return nullptr;
}

bool PptImporter::readPage(const SlideEntry& entry, PageInfo* info) {
  info->offset = m_persist.lookup(entry.persistIdRef);
  if (entry.persistIdRef == 0 || info->offset < 0) return false;
  if (!info->index.build(m_doc, static_cast<uint32_t>(info->offset))) return false;
  const uint16_t type = info->index.container().type();
  if (type != kPptSlide && type != kPptMainMaster && type != kPptNotes) return false;
  if (const PptRecordHeader* atom = info->index.find(kPptSlideAtom, 0)) {
    if (m_doc.bodyLength(*atom) >= 22) {
      info->layout = m_doc.u32(atom->body());
      for (int k = 0; k < 8; ++k) info->placeholders[k] = m_doc.u8(atom->body() + 4 + k);
      info->masterIdRef = m_doc.u32(atom->body() + 12);
      info->notesIdRef = m_doc.u32(atom->body() + 16);
      info->flags = m_doc.u16(atom->body() + 20);
    }
  }
  // Slide-show information:
  //   offset  width  field
  //   0       i32    advance time (ms)
  //   4       u32    sound id
  //   8       u8     transition direction
  //   9       u8     transition type
  //   10      u16    flags (bit 0 advance on click, bit 2 hidden, bit 10
  //                  advance after the time)
  //   12      u8     speed (0 slow, 1 medium, 2 fast)
  if (const PptRecordHeader* show = info->index.find(kPptSSSlideInfoAtom, 0)) {
    const uint32_t length = m_doc.bodyLength(*show);
    if (length >= 12) {
      const uint32_t b = show->body();
      info->hidden = (m_doc.u16(b + 10) & 0x4) != 0;
      info->show.present = true;
      info->show.slideTime = m_doc.i32(b);
      info->show.effectDirection = m_doc.u8(b + 8);
      info->show.effectType = m_doc.u8(b + 9);
      info->show.flags = m_doc.u16(b + 10);
      info->show.speed = length >= 13 ? m_doc.u8(b + 12) : 2;
    }
  }
  // The page's own scheme (instance 1); a master's list of schemes follows.
  for (uint32_t i = 0; i < info->index.count(); ++i) {
    const PptRecordHeader& h = info->index.at(i);
    if (h.type() != kPptColorSchemeAtom || m_doc.bodyLength(h) < 32) continue;
    if (info->hasScheme && h.instance() != 1) continue;
    for (int k = 0; k < 8; ++k) info->scheme[k] = m_doc.u32(h.body() + 4 * k) & 0xFFFFFF;
    info->hasScheme = true;
    if (h.instance() == 1) break;
  }
  return true;
}

int32_t PptImporter::masterIndexOf(uint32_t slideId) const {
  for (size_t i = 0; i < m_masters.size(); ++i) {
    if (m_masters[i].slideId == slideId) return static_cast<int32_t>(i);
  }
  return -1;
}

QbShadow PptImporter::shadowOf(const PptPropertyTable& props, const uint32_t* scheme, uint32_t base) const {
  QbShadow q;
  if ((propValue(&props, kPropShadowBooleans, 0) & 0x2) == 0) return q;
  q.type = static_cast<int32_t>(std::min<uint32_t>(propValue(&props, kPropShadowType, 0), 5));
  q.colour = shadowColourOf(propValue(&props, kPropShadowColour, 0x808080), scheme, base);
  if (hasProp(&props, kPropShadowOpacity)) {
    q.opacity = static_cast<int32_t>(std::min<uint32_t>(propValue(&props, kPropShadowOpacity, 0x10000), 0x10000));
  }
  auto i32 = [&](uint16_t id, uint32_t fallback) { return static_cast<int32_t>(propValue(&props, id, fallback)); };
  q.offsetX = i32(kPropShadowOffsetX, 25400);
  q.offsetY = i32(kPropShadowOffsetY, 25400);
  q.secondX = i32(kPropShadowSecondX, 0);
  q.secondY = i32(kPropShadowSecondY, 0);
  q.scaleXToX = i32(kPropShadowScaleXToX, 0);
  q.scaleYToX = i32(kPropShadowScaleYToX, 0);
  q.scaleXToY = i32(kPropShadowScaleXToY, 0);
  q.scaleYToY = i32(kPropShadowScaleYToY, 0);
  q.originX = i32(kPropShadowOriginX, 0);
  q.originY = i32(kPropShadowOriginY, 0);
  return q;
}

uint32_t PptImporter::shadowColourOf(uint32_t v, const uint32_t* scheme, uint32_t base) const {
  if ((v & 0x10000000) == 0) return colourOf(v, scheme, 2);
  // A colour derived from the shape's fill.
  return PptDerivedColour(v, base);
}

uint32_t PptImporter::colourOf(uint32_t v, const uint32_t* scheme, uint32_t fallbackIndex) const {
  if ((v & 0x08000000) != 0) return (v & 0xFF) < 8 ? scheme[v & 0xFF] : scheme[fallbackIndex];
  if ((v & 0x10000000) != 0) return scheme[fallbackIndex];
  return v & 0xFFFFFF;
}

const PptMasterStyles* PptImporter::stylesOf(int32_t index) {
  if (index < 0 || index >= masterCount()) return nullptr;
  if (m_masterStyles.size() != m_masters.size()) m_masterStyles.resize(m_masters.size());
  if (m_masterStyles[index] == nullptr) {
    PageInfo info;
    auto built = std::make_unique<PptMasterStyles>();
    if (readPage(m_masters[index], &info)) {
      for (uint32_t k = 0; k < info.index.count(); ++k) {
        if (info.index.at(k).type() == kPptTextMasterStyleAtom) built->readAtom(m_doc, info.index.at(k));
      }
      PptRecordIndex blob;
      if (findVersion9Blob(info.index.container(), &blob)) {
        for (uint32_t k = 0; k < blob.count(); ++k) {
          if (blob.at(k).type() == kPptTextMasterStyle9Atom)
            built->readNumberingAtom(m_doc, blob.at(k));
        }
      }
    }
    m_masterStyles[index] = std::move(built);
  }
  return m_masterStyles[index].get();
}

std::unique_ptr<SlidePageRecord> PptImporter::loadMaster(int32_t i) {
  if (i < 0 || i >= masterCount()) return nullptr;
  PageInfo info;
  if (!readPage(m_masters[i], &info)) return nullptr;
  // A title master takes the main master's colours and styles when it has
  // none of its own.
  PageInfo main;
  const PageInfo* parent = nullptr;
  const int32_t mainIndex = info.masterIdRef != 0 ? masterIndexOf(info.masterIdRef) : -1;
  if (mainIndex >= 0 && mainIndex != i && readPage(m_masters[mainIndex], &main)) parent = &main;
  const PptMasterStyles* styles = stylesOf(parent != nullptr ? mainIndex : i);
  return buildRecord(m_masters[i], info, SlidePageRecord::kMaster, parent, styles);
}

std::unique_ptr<SlidePageRecord> PptImporter::loadSlide(int32_t n, int32_t* master) {
  if (master != nullptr) *master = -1;
  if (n < 1 || n > slideCount()) return nullptr;
  const SlideEntry& entry = m_slides[n - 1];
  PageInfo info;
  if (!readPage(entry, &info)) {
    // An unreadable slide is an empty page.
    auto empty = std::make_unique<SlidePageRecord>();
    empty->number = n;
    empty->width = m_nSlideW;
    empty->height = m_nSlideH;
    return empty;
  }
  int32_t m = info.masterIdRef != 0 ? masterIndexOf(info.masterIdRef) : -1;
  PageInfo masterInfo;
  const PageInfo* parent = nullptr;
  const PptMasterStyles* styles = nullptr;
  if (m >= 0 && readPage(m_masters[m], &masterInfo)) {
    parent = &masterInfo;
    // Styles: the master's, or its main master's.
    int32_t owner = m;
    if (masterInfo.masterIdRef != 0) {
      const int32_t mm = masterIndexOf(masterInfo.masterIdRef);
      if (mm >= 0) owner = mm;
    }
    styles = stylesOf(owner);
  } else {
    m = -1;
  }
  if (master != nullptr) *master = m;
  auto record = buildRecord(entry, info, SlidePageRecord::kSlide, parent, styles);
  if (record != nullptr) record->number = n;
  if (record != nullptr && info.notesIdRef != 0) readNotes(info.notesIdRef, record.get());
  if (record != nullptr) readComments(info.index.container(), record.get());
  if (record != nullptr) {
    // The objects made for this slide, as copies: the importer keeps its
    // own for the slide's next load.
    auto found = m_createdObjects.find(n);
    for (size_t i = 0; found != m_createdObjects.end() && i < found->second.size(); ++i) {
      const QbShape& o = *found->second[i];
      auto copy = std::make_unique<QbShape>();
      copy->kind = o.kind;
      copy->id = o.id;
      copy->rect = o.rect;
      copy->hidden = o.hidden;
      copy->objectType = o.objectType;
      copy->objectFlags = o.objectFlags;
      copy->equation = o.equation;
      record->shapes.push_back(std::move(copy));
    }
  }
  return record;
}

QbShape* PptImporter::createObject(int32_t type, int32_t slide, int32_t left, int32_t top, int32_t right,
                                   int32_t bottom) {
  if (type != 29 || slide < 1 || slide > slideCount()) return nullptr;
  std::vector<std::unique_ptr<QbShape>>& list = m_createdObjects[slide];
  if (list.size() >= kMaxCreatedObjects) return nullptr;
  auto object = std::make_unique<QbShape>();
  object->kind = QbShape::kObject;
  object->objectType = type;
  object->rect = KrRect(left, top, right, bottom);
  object->rect.normalize();
  object->fill.kind = 0;
  object->line.visible = false;
  list.push_back(std::move(object));
  return list.back().get();
}

void PptImporter::readComments(const PptRecordHeader& slide, SlidePageRecord* record) {
  // The slide's "___PPT10" tag blob holds one container per comment: its
  // strings (author, text, initials) and an atom with the index, the date
  // and the anchor.
  PptRecordIndex blob;
  if (!findTagBlob(slide, u"___PPT10", &blob)) return;
  for (uint32_t i = 0; i < blob.count() && record->comments.size() < 4096; ++i) {
    if (blob.at(i).type() != kPptComment10) continue;
    PptRecordIndex c;
    if (!c.build(m_doc, blob.at(i).position)) continue;
    SlideComment comment;
    for (uint32_t k = 0; k < c.count(); ++k) {
      const PptRecordHeader& h = c.at(k);
      if (h.type() == kPptCString && h.instance() <= 2) {
        // Instance 0 the author, 1 the text, 2 the initials.
        std::u16string* into = h.instance() == 0 ? &comment.author : h.instance() == 1 ? &comment.text : &comment.initials;
        into->clear();
        const uint32_t n = m_doc.bodyLength(h) / 2;
        for (uint32_t u = 0; u < n; ++u) into->push_back(static_cast<char16_t>(m_doc.u16(h.body() + 2 * u)));
      } else if (h.type() == kPptComment10Atom && m_doc.bodyLength(h) >= 28) {
        // The index, then the date and time as a SYSTEMTIME (year, month,
        // day of the week, day, hour, minute, second, milliseconds).
        const uint32_t b = h.body();
        comment.index = m_doc.i32(b);
        comment.year = m_doc.u16(b + 4);
        comment.month = m_doc.u16(b + 6);
        comment.day = m_doc.u16(b + 10);
        comment.hour = m_doc.u16(b + 12);
        comment.minute = m_doc.u16(b + 14);
        comment.second = m_doc.u16(b + 16);
        comment.x = m_doc.i32(b + 20);
        comment.y = m_doc.i32(b + 24);
      }
    }
    record->comments.push_back(std::move(comment));
  }
}

void PptImporter::readNotes(uint32_t notesId, SlidePageRecord* slide) {
  for (const SlideEntry& e : m_notes) {
    if (e.slideId != notesId) continue;
    PageInfo info;
    if (!readPage(e, &info) || info.index.container().type() != kPptNotes) return;
    std::unique_ptr<SlidePageRecord> notes = buildRecord(e, info, SlidePageRecord::kNotes, nullptr, &m_defaultStyles);
    if (notes == nullptr) return;
    for (auto& s : notes->shapes) {
      if (s != nullptr && s->placeholder == 12 && !s->paragraphs.empty()) slide->notes.push_back(std::move(s));
    }
    return;
  }
}

namespace {

// The text atoms of one shape: its units, type, style runs and fields.
struct ShapeText {
  bool present = false;
  std::u16string text;
  int32_t type = 4;
  PptRecordHeader style;
  bool hasStyle = false;
  std::vector<uint32_t> slideNumbers;  // positions of slide-number fields
  std::vector<std::pair<uint32_t, int32_t>> dates;  // date fields: position, format (-1 the footer's)
  bool footerField = false;            // a footer field in the text
  // Hyperlinked ranges: begin, end and the hyperlink's id.
  struct LinkRange {
    uint32_t begin, end, id;
  };
  std::vector<LinkRange> links;
  int64_t pendingLink = -1;  // the hyperlink id an interactive info named last
  bool outline = false;      // the text is the slide list's, through an outline reference
  PptRecordHeader languages;  // the language runs
  bool hasLanguages = false;
  PptRuler ruler;
};

void takeTextAtom(const PptBytes& doc, const PptRecordHeader& h, ShapeText* out) {
  const uint32_t n = doc.bodyLength(h);
  switch (h.type()) {
    case kPptTextHeaderAtom:
      out->type = static_cast<int32_t>(doc.u32(h.body()));
      break;
    case kPptTextCharsAtom:
      out->present = true;
      out->text.clear();
      for (uint32_t i = 0; i + 1 < n; i += 2) out->text.push_back(static_cast<char16_t>(doc.u16(h.body() + i)));
      break;
    case kPptTextBytesAtom:
      out->present = true;
      out->text.clear();
      // Eight-bit characters up to the first 0 byte.
      for (uint32_t i = 0; i < n && doc.u8(h.body() + i) != 0; ++i)
        out->text.push_back(static_cast<char16_t>(doc.u8(h.body() + i)));
      break;
    case kPptStyleTextPropAtom:
      out->style = h;
      out->hasStyle = true;
      break;
    case kPptTextRulerAtom:
      PptReadRuler(doc, h, &out->ruler);
      break;
    case kPptTextSpecialInfoAtom:
      out->languages = h;
      out->hasLanguages = true;
      break;
    case kPptSlideNumberMCAtom:
      if (n >= 4) out->slideNumbers.push_back(doc.u32(h.body()));
      break;
    case kPptDateTimeMCAtom:
      if (n >= 5) out->dates.emplace_back(doc.u32(h.body()), doc.u8(h.body() + 4));
      break;
    case kPptGenericDateMCAtom:
      if (n >= 4) out->dates.emplace_back(doc.u32(h.body()), -1);
      break;
    case kPptFooterMCAtom:
      out->footerField = true;
      break;
    case kPptInteractiveInfo: {
      // Its atom: sound, hyperlink id, action (4 a hyperlink), ...
      PptRecordIndex info;
      out->pendingLink = -1;
      if (info.build(doc, h.position)) {
        const PptRecordHeader* atom = info.find(kPptInteractiveInfoAtom, 0);
        if (atom != nullptr && doc.bodyLength(*atom) >= 9 && doc.u8(atom->body() + 8) == 4) {
          out->pendingLink = doc.u32(atom->body() + 4);
        }
      }
      break;
    }
    case kPptTextInteractiveInfoAtom:
      if (n >= 8 && out->pendingLink >= 0 && out->links.size() < 4096) {
        out->links.push_back({doc.u32(h.body()), doc.u32(h.body() + 4), static_cast<uint32_t>(out->pendingLink)});
      }
      out->pendingLink = -1;
      break;
    default:
      break;
  }
}

// Whether a shape's own text box holds a slide-number field.
bool hasSlideNumberField(const PptBytes& doc, PptRecordIndex& shape) {
  const PptRecordHeader* box = shape.find(kPptClientTextbox, 0);
  PptRecordIndex bi;
  return box != nullptr && bi.build(doc, box->position) && bi.find(kPptSlideNumberMCAtom, 0) != nullptr;
}

// Replaces the field marks at the positions by their texts.
void fillFields(std::vector<SlideParagraph>* paras, std::vector<std::pair<uint32_t, std::u16string>> fields) {
  if (fields.empty()) return;
  std::sort(fields.begin(), fields.end(),
            [](const std::pair<uint32_t, std::u16string>& a, const std::pair<uint32_t, std::u16string>& b) {
              return a.first < b.first;
            });
  uint32_t pos = 0;
  for (SlideParagraph& p : *paras) {
    for (SlideTextRun& r : p.runs) {
      const uint32_t start = pos;
      pos += static_cast<uint32_t>(r.text.size());
      // Later fields first, so earlier positions stay valid.
      for (auto f = fields.rbegin(); f != fields.rend(); ++f) {
        if (f->first >= start && f->first < pos) r.text.replace(f->first - start, 1, f->second);
      }
    }
    ++pos;  // the paragraph mark
  }
}

std::u16string today(int32_t format) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0;
  KrGetSystemTime(&y, &mo, &d, &h, &mi, &se);
  // The host counts months from 0.
  return PptFormatDate(format, y, mo + 1, d, h, mi, se);
}


}  // namespace

std::unique_ptr<SlidePageRecord> PptImporter::buildRecord(const SlideEntry& entry, PageInfo& info, uint8_t kind,
                                                          const PageInfo* master, const PptMasterStyles* styles) {
  auto record = std::make_unique<SlidePageRecord>();
  record->kind = kind;
  record->width = m_nSlideW;
  record->height = m_nSlideH;
  // Slide flags: bit 0 master objects, bit 1 master scheme, bit 2 master
  // background.
  record->showMasterShapes = kind != SlidePageRecord::kSlide || (info.flags & 0x1) != 0;
  if (kind == SlidePageRecord::kSlide) {
    record->masterUseFlags = info.flags;
    record->layoutType = info.layout <= 0x7FFFFFFF ? static_cast<int32_t>(info.layout) : -1;
  }
  record->hidden = kind == SlidePageRecord::kSlide && info.hidden;
  if (kind == SlidePageRecord::kSlide) record->pptShow = info.show;
  ShapeContext cx;
  cx.record = record.get();
  cx.entry = &entry;
  cx.pageKind = kind;
  cx.styles = styles;
  const bool ownScheme = info.hasScheme && (kind != SlidePageRecord::kSlide || (info.flags & 0x2) == 0);
  uint32_t scheme[8];
  const uint32_t* chosen = ownScheme ? info.scheme : master != nullptr && master->hasScheme ? master->scheme
                           : info.hasScheme                                              ? info.scheme
                                                                                         : kDefaultScheme;
  std::memcpy(scheme, chosen, sizeof scheme);
  cx.scheme = scheme;
  if (kind == SlidePageRecord::kSlide) record->animations = readAnimations(info, scheme);
  if (kind == SlidePageRecord::kSlide) {
    int32_t index = 0;
    for (size_t i = 0; i < m_slides.size(); ++i) {
      if (&m_slides[i] == &entry) index = static_cast<int32_t>(i);
    }
    cx.slideNumber = (m_nFirstSlideNumber + index) % 65536;
  }
  const bool ownBackground = kind != SlidePageRecord::kSlide || (info.flags & 0x4) == 0;
  // The master's date, slide number and footer go beneath the slide's own
  // shapes; the slide's headers and footers, else the document's, say
  // which show.
  PptHeadersFooters footers;
  // "Don't show on title slide": a title slide shows none of them.
  const bool omitFooters = m_bOmitTitlePlace && info.layout == 0;
  if (kind == SlidePageRecord::kSlide && master != nullptr) {
    // The slide's own container says which show and the texts it holds;
    // a text it lacks is the document's.
    const PptRecordHeader* own = info.index.find(kPptHeadersFooters, 0);
    const PptRecordHeader* document = nullptr;
    for (uint32_t i = 0; document == nullptr && i < m_document.count(); ++i) {
      const PptRecordHeader& h = m_document.at(i);
      if (h.type() == kPptHeadersFooters && h.instance() == 3) document = &h;
    }
    bool read = document != nullptr && PptReadHeadersFooters(m_doc, *document, &footers);
    if (own != nullptr) {
      PptHeadersFooters slide;
      if (PptReadHeadersFooters(m_doc, *own, &slide)) {
        footers.flags = slide.flags;
        for (int32_t k = 0; k < 4; ++k) {
          if (slide.given[k]) footers.texts[k] = slide.texts[k];
        }
        read = true;
      }
    }
    if (!omitFooters && read && (footers.flags & 0x390000) != 0) {
      ShapeContext fx = cx;
      fx.footers = &footers;
      PptRecordIndex masterIndex = master->index;
      readDrawing(fx, masterIndex, false);
    }
    if (record->showMasterShapes) {
      ShapeContext nx = cx;
      nx.numbered = true;
      PptRecordIndex masterIndex = master->index;
      readDrawing(nx, masterIndex, false);
    }
  }
  readDrawing(cx, info.index, ownBackground);
  if (!ownBackground) record->background = QbFill();
  fillWithBackground(cx, master, ownBackground);
  return record;
}

void PptImporter::fillWithBackground(const ShapeContext& cx, const PageInfo* master, bool ownBackground) {
  SlidePageRecord* record = cx.record;
  const bool any = std::any_of(record->shapes.begin(), record->shapes.end(),
                               [](const std::unique_ptr<QbShape>& s) { return s->fillsWithBackground; });
  if (!any) return;
  // The background the page shows: its own, else its master's, whose
  // colours the page's scheme gives.
  QbFill shown = ownBackground ? record->background : QbFill();
  if (!ownBackground && master != nullptr) {
    SlidePageRecord scratch;
    ShapeContext bx;
    bx.record = &scratch;
    bx.entry = cx.entry;
    bx.scheme = cx.scheme;
    bx.styles = cx.styles;
    bx.pageKind = SlidePageRecord::kMaster;
    bx.backgroundOnly = true;
    PptRecordIndex masterIndex = master->index;
    readDrawing(bx, masterIndex, true);
    shown = scratch.background;
  }
  if (shown.kind == 0) return;
  for (auto& s : record->shapes) {
    if (s->fillsWithBackground) s->fill = shown;
  }
}

void PptImporter::readDrawing(ShapeContext& cx, PptRecordIndex& page, bool background) {
  const PptRecordHeader* drawing = page.find(kPptDrawing, 0);
  PptRecordIndex dr;
  if (drawing == nullptr || !dr.build(m_doc, drawing->position)) return;
  const PptRecordHeader* dg = dr.find(kPptDgContainer, 0);
  PptRecordIndex dgIndex;
  if (dg == nullptr || !dgIndex.build(m_doc, dg->position)) return;
  // The drawing's connector rules first: the shapes read below find theirs
  // (a master's, read for its footers, stay the master's).
  const PptRecordHeader* solver =
      cx.footers == nullptr && !cx.numbered ? dgIndex.find(kPptSolverContainer, 0) : nullptr;
  if (solver != nullptr) {
    PptRecordIndex rules;
    if (rules.build(m_doc, solver->position)) {
      for (uint32_t i = 0; i < rules.count() && cx.record->connectorRules.size() < kMaxConnectorRules; ++i) {
        const PptRecordHeader& r = rules.at(i);
        if (r.type() != kPptConnectorRule || m_doc.bodyLength(r) < 24) continue;
        SlideConnectorRule rule;
        const uint32_t b = r.body();
        rule.ruleId = m_doc.u32(b);
        rule.spidA = m_doc.u32(b + 4);
        rule.spidB = m_doc.u32(b + 8);
        rule.spidC = m_doc.u32(b + 12);
        rule.cptiA = m_doc.u32(b + 16);
        rule.cptiB = m_doc.u32(b + 20);
        cx.record->connectorRules.push_back(rule);
      }
    }
  }
  for (uint32_t i = 0; i < dgIndex.count(); ++i) {
    const PptRecordHeader h = dgIndex.at(i);
    if (h.type() == kPptSpgrContainer && !cx.backgroundOnly) {
      readShapes(cx, h, 0);
    } else if (h.type() == kPptSpContainer && background) {
      readShape(cx, h, false, nullptr, nullptr);
    }
  }
}

void PptImporter::readShapes(ShapeContext& cx, const PptRecordHeader& group, int32_t depth) {
  // Deeper groups are skipped with everything in them.
  if (depth >= kMaxGroupDepth) return;
  PptRecordIndex index;
  if (!index.build(m_doc, group.position)) return;
  ShapeContext inner = cx;
  bool first = true;
  // A table group: its own shape's tertiary property table begins with the
  // table property; its members become the cells and borders of a table.
  bool table = false;
  QbShadow tableShadow;
  VertexArray tableDescription;
  if (index.count() > 0 && index.at(0).type() == kPptSpContainer) {
    PptRecordIndex own;
    if (own.build(m_doc, index.at(0).position)) {
      if (const PptRecordHeader* tert = own.find(kPptTertiaryFopt, 0)) {
        const uint32_t n = m_doc.bodyLength(*tert);
        table = tert->instance() > 0 && n >= 6 && (m_doc.u16(tert->body()) & 0x3FFF) == kPropTableProperties;
        if (table) {
          // The table property's value, and the array of the property
          // that follows it (the rows).
          tableDescription.value = m_doc.u32(tert->body() + 2);
          PptPropertyTable tp;
          tp.read(m_doc.data() + tert->body(), n, tert->instance());
          uint32_t size = 0;
          const uint8_t* rows = tert->instance() > 1 && n >= 12 && (m_doc.u16(tert->body() + 6) & 0x3FFF) == 0x03A0
                                    ? tp.complexData(0x03A0, &size)
                                    : nullptr;
          uint32_t at = 0;
          if (rows != nullptr) tableDescription.read(rows, size, &at);
        }
      }
      // A table's shadow is its cells'.
      const PptRecordHeader* opt = table ? own.find(kPptFopt, 0) : nullptr;
      if (opt != nullptr && m_doc.bodyLength(*opt) > 0) {
        PptPropertyTable props;
        props.read(m_doc.data() + opt->body(), m_doc.bodyLength(*opt), opt->instance());
        tableShadow = shadowOf(props, cx.scheme, 0x808080);
      }
    }
  }
  const size_t firstMember = cx.record->shapes.size();
  for (uint32_t i = 0; i < index.count(); ++i) {
    const PptRecordHeader h = index.at(i);
    if (h.type() == kPptSpContainer) {
      if (first) {
        // The group's own shape: its place and its coordinate space.
        KrRect rect{0, 0, 0, 0}, space{0, 0, 0, 0};
        readShape(inner, h, true, &rect, &space);
        if (depth > 0) {
          const double w = static_cast<double>(space.right) - space.left;
          const double hh = static_cast<double>(space.bottom) - space.top;
          inner.sx = w != 0 ? (static_cast<double>(rect.right) - rect.left) / w : 1;
          inner.sy = hh != 0 ? (static_cast<double>(rect.bottom) - rect.top) / hh : 1;
          inner.ox = rect.left - space.left * inner.sx;
          inner.oy = rect.top - space.top * inner.sy;
          inner.topLevel = false;
        }
      } else {
        readShape(inner, h, false, nullptr, nullptr);
      }
    } else if (h.type() == kPptSpgrContainer) {
      readShapes(inner, h, depth + 1);
    }
    first = false;
  }
  // A nested group's members, for the animations that name the group.
  if (depth > 0 && !table && index.count() > 0 && index.at(0).type() == kPptSpContainer &&
      cx.record->shapes.size() > firstMember) {
    PptRecordIndex own;
    const PptRecordHeader* fsp = own.build(m_doc, index.at(0).position) ? own.find(kPptFsp, 0) : nullptr;
    if (fsp != nullptr && m_doc.bodyLength(*fsp) >= 8) {
      const int32_t groupId = static_cast<int32_t>(m_doc.u32(fsp->body()) & 0x7FFFFFFF);
      std::vector<int32_t> members;
      for (size_t i = firstMember; i < cx.record->shapes.size(); ++i) {
        if (cx.record->shapes[i] != nullptr && cx.record->shapes[i]->id > 0) members.push_back(cx.record->shapes[i]->id);
      }
      if (groupId > 0 && !members.empty()) cx.record->groupMembers.emplace(groupId, std::move(members));
    }
  }
  if (table && cx.record->shapes.size() > firstMember) {
    // The place of the group's last member among the page's shapes.
    const size_t lastMember = cx.record->shapes.size() - 1;
    std::vector<std::unique_ptr<QbShape>> members;
    for (size_t i = firstMember; i < cx.record->shapes.size(); ++i) members.push_back(std::move(cx.record->shapes[i]));
    cx.record->shapes.resize(firstMember);
    std::unique_ptr<SlideTable> built = SlideTableBuilder::build(&members);
    if (built != nullptr) {
      auto holder = std::make_unique<QbShape>();
      holder->rect = built->bounds;
      for (SlideTableRow& row : built->rows) {
        for (SlideTableCell& c : row.cells) {
          // A cell keeps its shape's text insets (0.1 inch at the sides and
          // 0.05 inch above and below unless its properties say otherwise).
          c.shape->line.visible = false;
          if (tableShadow.type >= 0) c.shape->shadow = tableShadow;
        }
      }
      built->description = tableDescription;
      holder->table = std::move(built);
      cx.record->shapes.push_back(std::move(holder));
      // A table deep in a crowded page gives the engine its turn once.
      if (lastMember > kTableTimeCheckShapes) KrContainerTimeCheck();
    }
    // What the table did not take stays a shape of its own.
    for (auto& m : members) cx.record->shapes.push_back(std::move(m));
  }
}

void PptImporter::readShape(ShapeContext& cx, const PptRecordHeader& container, bool groupShape, KrRect* groupRect,
                            KrRect* groupSpace) {
  PptRecordIndex index;
  if (!index.build(m_doc, container.position)) return;
  const PptRecordHeader* fsp = index.find(kPptFsp, 0);
  if (fsp == nullptr || m_doc.bodyLength(*fsp) < 8) return;
  const int32_t type = fsp->instance();
  const uint32_t spid = m_doc.u32(fsp->body());
  const uint32_t flags = m_doc.u32(fsp->body() + 4);
  if ((flags & kFlagDeleted) != 0) return;

  PptPropertyTable props;
  readPropertiesWithMaster(index, &props);

  // The place in master units of the page.
  double l = 0, t = 0, r = 0, b = 0;
  bool placed = false;
  const PptRecordHeader* client = index.find(kPptClientAnchor, 0);
  const PptRecordHeader* child = index.find(kPptChildAnchor, 0);
  if (client != nullptr && (cx.topLevel || child == nullptr)) {
    const uint32_t n = m_doc.bodyLength(*client), p = client->body();
    if (n >= 16) {
      t = m_doc.i32(p), l = m_doc.i32(p + 4), r = m_doc.i32(p + 8), b = m_doc.i32(p + 12);
      placed = true;
    } else if (n >= 8) {
      t = m_doc.i16(p), l = m_doc.i16(p + 2), r = m_doc.i16(p + 4), b = m_doc.i16(p + 6);
      placed = true;
    }
  } else if (child != nullptr && m_doc.bodyLength(*child) >= 8) {
    // Left, top, right, bottom: 32-bit values, or 16-bit ones in a short
    // anchor.
    const uint32_t p = child->body();
    const bool wide = m_doc.bodyLength(*child) >= 16;
    auto at = [&](uint32_t k) { return wide ? m_doc.i32(p + 4 * k) : m_doc.i16(p + 2 * k); };
    l = cx.ox + cx.sx * at(0);
    t = cx.oy + cx.sy * at(1);
    r = cx.ox + cx.sx * at(2);
    b = cx.oy + cx.sy * at(3);
    placed = true;
  }
  auto clampUnits = [](double v) {
    return static_cast<int32_t>(std::max(-1.0e9, std::min(1.0e9, std::round(v))));
  };
  if (groupShape) {
    const int32_t groupRotation = rotationOf(propValue(&props, kPropRotation, 0)) % 360;
    unturnBox(groupRotation, &l, &t, &r, &b);
    if (placed && (groupRotation != 0 || (flags & (kFlagFlipH | kFlagFlipV)) != 0)) {
      cx.turns.push_back(ShapeContext::Turn{(l + r) / 2, (t + b) / 2, groupRotation, (flags & kFlagFlipH) != 0,
                                            (flags & kFlagFlipV) != 0});
    }
    if (groupRect != nullptr && placed) *groupRect = KrRect(clampUnits(l), clampUnits(t), clampUnits(r), clampUnits(b));
    if (groupSpace != nullptr) {
      if (const PptRecordHeader* g = index.find(kPptFspgr, 0)) {
        if (m_doc.bodyLength(*g) >= 16) {
          const uint32_t p = g->body();
          *groupSpace = KrRect(m_doc.i32(p), m_doc.i32(p + 4), m_doc.i32(p + 8), m_doc.i32(p + 12));
        }
      }
    }
    return;
  }
  if ((flags & kFlagPatriarch) != 0 || (flags & kFlagGroup) != 0) return;

  // Placeholders of masters show on slides only through the slides' own.
  int32_t placeholder = 0;
  if (const PptRecordHeader* data = index.find(kPptClientData, 0)) {
    PptRecordIndex di;
    if (di.build(m_doc, data->position)) {
      if (const PptRecordHeader* ph = di.find(kPptPlaceholderAtom, 0)) {
        if (m_doc.bodyLength(*ph) >= 5) placeholder = m_doc.u8(ph->body() + 4);
      }
    }
  }
  const bool background = (flags & kFlagBackground) != 0;
  if (!background && !placed) return;
  // A master's own text showing the slide number is drawn with each slide.
  const bool numbered = placeholder == 0 && !background && hasSlideNumberField(m_doc, index);
  if (cx.numbered ? !numbered : numbered && cx.pageKind == SlidePageRecord::kMaster) return;
  if (cx.footers != nullptr ? !cx.footers->shows(placeholder)
                            : placeholder != 0 && cx.pageKind != SlidePageRecord::kSlide &&
                                  !(cx.pageKind == SlidePageRecord::kNotes && placeholder == 12)) {
    return;
  }

  // Fill. Placeholders draw neither fill nor line unless they say so, nor
  // do arcs, lines, connectors, brackets and braces and picture frames
  // (their types leave the fill off unless the file turns it on). A heart
  // (74) is a closed outline its writer fills by default.
  QbFill fill;
  const bool unfilledType = type == 19 || type == 20 || (type >= 32 && type <= 40) || type == 75 ||
                            (type >= 85 && type <= 88) || type == 185 || type == 186;
  const bool filled = propBool(&props, kPropFillBooleans, 0x10, placeholder == 0 && !unfilledType);
  if (filled) {
    const uint32_t fillType = propValue(&props, kPropFillType, 0);
    const uint32_t colour = colourOf(propValue(&props, kPropFillColour, 0xFFFFFF), cx.scheme, 4);
    // A back colour derived from the fill colour (a system index with an
    // operation: a gradient from the colour to a darker or lighter one).
    const uint32_t backValue = propValue(&props, kPropFillBackColour, 0xFFFFFF);
    const uint32_t back = (backValue & 0x18000000) == 0x10000000 ? PptDerivedColour(backValue, colour)
                                                                   : colourOf(backValue, cx.scheme, 0);
    fill.colour = colour;
    fill.colour2 = back;
    const uint32_t opacity = propValue(&props, kPropFillOpacity, 0x10000);
    fill.alpha = opacity >= 0x10000 ? 255 : static_cast<int32_t>(opacity * 255 / 0x10000);
    // The back opacity stands in while the fill's own leaves it opaque.
    if (fill.alpha == 255 && hasProp(&props, 0x0184)) {
      const uint32_t back = propValue(&props, 0x0184, 0x10000);
      fill.alpha = back >= 0x10000 ? 255 : static_cast<int32_t>(back * 255 / 0x10000);
    }
    if (fillType == 1 && hasProp(&props, kPropFillBlip)) {
      // A pattern: the standard pattern its 8 x 8 bitmap shows.
      fill.kind = 2;
      fill.pattern = patternOfBlip(propValue(&props, kPropFillBlip, 0));
    } else if ((fillType == 2 || fillType == 3) && hasProp(&props, kPropFillBlip)) {
      fill.kind = 4;
      fill.tile = fillType == 2;  // a texture
      fill.pictureTarget = "ppt-blip:" + std::to_string(propValue(&props, kPropFillBlip, 0));
    } else if (fillType >= 4 && fillType <= 8) {
      fill.kind = 3;
      fill.stops.push_back(QbFill::Stop{0, colour});
      fill.stops.push_back(QbFill::Stop{100, back});
      // Stops of their own: a 16-bit count, then 8-byte stops (colour,
      // 16.16 position) from byte 6 on.
      uint32_t size = 0;
      const uint8_t* shades = props.complexData(0x0197, &size);
      if (shades != nullptr && size >= 6) {
        const uint32_t count = static_cast<uint32_t>(shades[0] | (shades[1] << 8));
        std::vector<QbFill::Stop> stops;
        for (uint32_t k = 0; k < count && k < 256 && 6 + 8 * (k + 1) <= size; ++k) {
          const uint8_t* p = shades + 6 + 8 * k;
          const uint32_t c = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
          const uint32_t at = static_cast<uint32_t>(p[4] | (p[5] << 8) | (p[6] << 16) | (static_cast<uint32_t>(p[7]) << 24));
          const int32_t percent = static_cast<int32_t>(std::min<uint64_t>(100, 100ULL * at / 65536));
          stops.push_back(QbFill::Stop{percent, colourOf(c, cx.scheme, 4)});
        }
        // A list that stops short of the end leaves its last colour to the
        // back colour (PowerPoint 2007 and later keep a DrawingML
        // gradient's last stop only there): it closes the list at the end,
        // where drawn stops alone would hold their last colour and lose it.
        if (stops.size() >= 2 && stops.back().position < 100 && hasProp(&props, kPropFillBackColour)) {
          stops.push_back(QbFill::Stop{100, back});
        }
        if (stops.size() >= 2) {
          fill.stops = std::move(stops);
          fill.colour = fill.stops.front().colour;
          fill.colour2 = fill.stops.back().colour;
        }
      }
      shadeGradient(props, &fill);
      // An angled line has no mirrored sweeps of its own: a two-colour
      // shade whose focus lies half way runs out from the middle both ways
      // through its stops (at 50 fore, back, fore; at -50 back, fore, back).
      if (fill.gradientStyle == 7 && fill.stops.size() == 2 && hasProp(&props, kPropFillFocus)) {
        const int32_t focus = static_cast<int32_t>(propValue(&props, kPropFillFocus, 100));
        if (focus == 50 || focus == -50) {
          const uint32_t ends = focus == 50 ? colour : back, middle = focus == 50 ? back : colour;
          fill.stops = {QbFill::Stop{0, ends}, QbFill::Stop{50, middle}, QbFill::Stop{100, ends}};
        }
      }
    } else {
      fill.kind = 1;
    }
  }
  if (background) {
    cx.record->background = fill;
    if (fill.kind == 0) {
      cx.record->background.kind = 1;
      cx.record->background.colour = cx.scheme[0];
    }
    return;
  }

  auto shape = std::make_unique<QbShape>();
  shape->id = static_cast<int32_t>(spid & 0x7FFFFFFF);
  // The connector rules naming this shape (its first matching slot).
  for (SlideConnectorRule& rule : cx.record->connectorRules) {
    if (rule.spidA == spid) {
      rule.hasA = true;
    } else if (rule.spidB == spid) {
      rule.hasB = true;
    } else if (rule.spidC == spid) {
      rule.hasC = true;
    }
  }
  shape->placeholder = placeholder;
  shape->rotation = rotationOf(propValue(&props, kPropRotation, 0)) % 360;
  shape->flipH = (flags & kFlagFlipH) != 0;
  shape->flipV = (flags & kFlagFlipV) != 0;
  unturnBox(shape->rotation, &l, &t, &r, &b);
  // The groups' mirrors and turns move the shape's centre about theirs,
  // innermost first, and add to its own.
  for (auto turn = cx.turns.rbegin(); turn != cx.turns.rend(); ++turn) {
    double mx = (l + r) / 2, my = (t + b) / 2;
    int32_t rotation = shape->rotation;
    if (turn->flipH) {
      mx = 2 * turn->cx - mx;
      shape->flipH = !shape->flipH;
      rotation = -rotation;
    }
    if (turn->flipV) {
      my = 2 * turn->cy - my;
      shape->flipV = !shape->flipV;
      rotation = -rotation;
    }
    const double a = turn->rotation * 3.14159265358979323846 / 180.0;
    const double dx = mx - turn->cx, dy = my - turn->cy;
    const double nx = turn->cx + dx * std::cos(a) - dy * std::sin(a);
    const double ny = turn->cy + dx * std::sin(a) + dy * std::cos(a);
    const double hw = (r - l) / 2, hh = (b - t) / 2;
    l = nx - hw, r = nx + hw, t = ny - hh, b = ny + hh;
    shape->rotation = ((rotation + turn->rotation) % 360 + 360) % 360;
  }
  shape->rect = KrRect(toTwips(clampUnits(l)), toTwips(clampUnits(t)), toTwips(clampUnits(r)), toTwips(clampUnits(b)));
  shape->hidden = propBool(&props, kPropShapeBooleans, 0x2, false);
  shape->preset = type > 0 && type != 202 && type != 75 && IsSupportedPresetNumber(type) ? type : 1;
  if (type != 75 && type != 202 && !IsSupportedPresetNumber(type)) readCustomGeometry(props, shape.get());
  // Adjust values 1 to 10, in the shape type's own units; with custom
  // vertices, those of polar handles in 16.16 keep their whole part
  // (rounded toward zero).
  shape->legacyGeometry = true;
  const uint16_t fixedPoint = hasProp(&props, 0x0145) ? fixedPointAdjusts(props) : 0;
  for (int k = 0; k < 2 && hasProp(&props, 0x0145); ++k) {
    if (const PptProperty* limit = props.find(static_cast<uint16_t>(0x0153 + k))) {
      shape->limo[k] = static_cast<int32_t>(limit->value);
      shape->limoGiven[k] = true;
    }
  }
  for (uint16_t k = 0; k < 10; ++k) {
    if (const PptProperty* a = props.find(static_cast<uint16_t>(0x0147 + k))) {
      const int32_t v = static_cast<int32_t>(a->value);
      shape->adjust[k] = (fixedPoint & (1u << k)) == 0 ? v
                         : v < 0                         ? static_cast<int32_t>(-((-static_cast<int64_t>(v)) >> 16))
                                                         : v >> 16;
      shape->adjustMask = static_cast<uint16_t>(shape->adjustMask | (1u << k));
    }
  }
  if (type == 75 || hasProp(&props, kPropPib)) {
    shape->kind = QbShape::kPicture;
    shape->pictureTarget = "ppt-blip:" + std::to_string(propValue(&props, kPropPib, 0));
    // Crops are 16.16 fractions of the picture.
    const uint16_t ids[4] = {kPropCropLeft, kPropCropTop, kPropCropRight, kPropCropBottom};
    for (int k = 0; k < 4; ++k) {
      const int64_t v = static_cast<int32_t>(propValue(&props, ids[k], 0));
      shape->crop[k] = static_cast<int32_t>(std::max<int64_t>(-100000, std::min<int64_t>(100000, v * 100000 / 65536)));
    }
    if (!hasProp(&props, kPropFillBooleans)) fill = QbFill();
    // Contrast: 16.16 around 1 to a percentage; brightness in 327ths.
    const uint32_t contrast = propValue(&props, 0x0108, 0x10000);
    int32_t c = 0;
    if (contrast > 0x10000) {
      c = (50 - static_cast<int32_t>(51.0 / (contrast / 65536.0))) * 2;
    } else if (contrast < 0x10000) {
      c = static_cast<int32_t>(101LL * contrast / 65536) - 100;
    }
    int32_t b = static_cast<int16_t>(static_cast<int32_t>(propValue(&props, 0x0109, 0)) / 327);
    const uint32_t blip = propValue(&props, 0x013F, 0);
    int32_t mode = 1;
    if ((blip & 6) == 4) {
      mode = 2;
      if (b == 70 && c == -70) {
        mode = 4;
        b = c = 0;
      }
    } else if ((blip & 6) == 6) {
      mode = 3;
    }
    shape->pictureBrightness = std::max(-100, std::min(100, b));
    shape->pictureContrast = std::max(-100, std::min(100, c));
    shape->pictureColourMode = mode;
    // A transparent colour keys bitmaps only (metafiles and PICT have none).
    const PptProperty* key = props.find(0x0107);
    const uint32_t pib = propValue(&props, kPropPib, 0);
    const uint16_t blipKind = pib >= 1 && pib <= m_store->blips.size() ? m_store->blips[pib - 1].kind : 0;
    if (key != nullptr && key->value != 0xFFFFFFFFu && blipKind >= 5) {
      shape->pictureTransparent = colourOf(key->value, cx.scheme, 0);
    }
    // The picture is read when the page is built, through the importer's
    // deferred picture of this display.
    shape->deferredPicture = deferredPicture(pib, shape->pictureTransparent, shape->crop[0] / 100000.0,
                                             shape->crop[1] / 100000.0, shape->crop[2] / 100000.0,
                                             shape->crop[3] / 100000.0, shape->pictureBrightness,
                                             shape->pictureContrast);
  }
  shape->fill = fill;
  shape->fillsWithBackground = filled && propValue(&props, kPropFillType, 0) == 9;
  // Line.
  const bool defaultLine = type != 202 && type != 75 && type != 0 && placeholder == 0;
  shape->line.visible = propBool(&props, kPropLineBooleans, 0x8, defaultLine);
  shape->line.colour = colourOf(propValue(&props, kPropLineColour, 0), cx.scheme, 1);
  shape->line.width = static_cast<int32_t>(std::min<uint32_t>(propValue(&props, kPropLineWidth, 10025), 12700 * 1000));
  // Compound lines (simple, double, thick-thin, thin-thick, triple) and
  // the line's opacity (16.16).
  shape->line.compound = static_cast<int32_t>(std::min<uint32_t>(propValue(&props, 0x01CD, 0), 4)) + 1;
  if (const PptProperty* opacity = props.find(0x01C1)) {
    shape->line.alpha = static_cast<int32_t>(std::min<uint64_t>(255, static_cast<uint64_t>(opacity->value) * 255 / 65536));
  }
  const uint32_t dash = propValue(&props, kPropLineDashing, 0);
  shape->line.dash = PptLineDashStyle(PptLineDashKind(dash));
  if (const PptProperty* join = props.find(kPropLineJoin)) {
    if (join->value <= 2) shape->line.join = static_cast<int32_t>(join->value);
  }
  if (const PptProperty* cap = props.find(kPropLineCap)) {
    if (cap->value <= 2) shape->line.cap = static_cast<int32_t>(cap->value);
    // Round caps make dotted lines round dots.
    if (cap->value == 0 && PptLineDashKind(dash) == 3) shape->line.dash = PptLineDashStyle(2);
  }
  // A patterned line: the standard pattern its 8 x 8 bitmap shows, in the
  // line colour on the line's back colour.
  if (const PptProperty* blip = props.find(kPropLineFillBlip)) {
    const uint32_t pib = blip->value;
    if (pib >= 1 && pib <= m_store->blips.size() && m_store->blips[pib - 1].kind == kBlipDib) {
      const int32_t pattern = patternOfBlip(pib, 0);
      if (pattern > 0) {
        shape->line.pattern = pattern;
        shape->line.patternBack = colourOf(propValue(&props, kPropLineBackColour, 0xFFFFFF), cx.scheme, 0);
      }
    }
  }
  // Arrowheads: kinds above 5 draw none; the width and length classes are
  // signed 16-bit values, -1 when not given.
  auto arrowKind = [&](uint16_t id) {
    const uint32_t v = propValue(&props, id, 0);
    return v <= 5 ? static_cast<int32_t>(v) : 0;
  };
  auto arrowClass = [&](uint16_t id) {
    const PptProperty* p = props.find(id);
    return p != nullptr ? static_cast<int32_t>(static_cast<int16_t>(p->value & 0xFFFF)) : -1;
  };
  shape->line.headEnd = arrowKind(kPropLineStartArrow);
  shape->line.tailEnd = arrowKind(kPropLineEndArrow);
  shape->line.headSize = QbArrowheadSize(arrowClass(0x01D2), arrowClass(0x01D3));
  shape->line.tailSize = QbArrowheadSize(arrowClass(0x01D4), arrowClass(0x01D5));
  // Shadow.
  shape->shadow = shadowOf(props, cx.scheme, fill.kind != 0 ? fill.colour : 0x808080);
  // 3-D.
  if ((propValue(&props, 703, 0) & 0x8008) != 0) apply3D(props, shape.get());
  // The shape's click action and external object, from its client data;
  // what it lacks, from its master shape's (once).
  if (const PptRecordHeader* data = index.find(kPptClientData, 0)) {
    readClientData(*data, shape.get());
    readAnimationInfo(*data, shape.get());
  }
  if (const PptProperty* master = props.find(kPropMasterShape)) {
    PptRecordHeader masterShape;
    PptRecordIndex mi;
    if (findMasterShape(master->value, &masterShape) && mi.build(m_doc, masterShape.position)) {
      if (const PptRecordHeader* data = mi.find(kPptClientData, 0)) readClientData(*data, shape.get());
    }
  }
  // Text box.
  shape->insets[0] = emuToTwips(propValue(&props, kPropTextLeft, 91440));
  shape->insets[1] = emuToTwips(propValue(&props, kPropTextTop, 45720));
  shape->insets[2] = emuToTwips(propValue(&props, kPropTextRight, 91440));
  shape->insets[3] = emuToTwips(propValue(&props, kPropTextBottom, 45720));
  for (int32_t& inset : shape->insets) inset = std::min(inset, 1440 * 20);
  shape->wrap = propValue(&props, kPropWrapText, 0) != 2;
  // Middle: 1 and 4 (centred); bottom: 2, 5 and the bottom baselines 7 and
  // 9; the others (the top baselines 6 and 8 among them) top.
  const uint32_t anchor = propValue(&props, kPropAnchorText, 0);
  shape->anchor = anchor == 1 || anchor == 4                                 ? 1
                  : anchor == 2 || anchor == 5 || anchor == 7 || anchor == 9 ? 2
                                                                             : 0;
  const uint32_t flow = propValue(&props, kPropTextFlow, 0);
  shape->vertical = flow == 1 || flow == 3 || flow == 5;

  // Text: in the shape's own text box records, or in the slide list through
  // an outline reference.
  ShapeText text;
  if (const PptRecordHeader* box = index.find(kPptClientTextbox, 0)) {
    PptRecordIndex bi;
    if (bi.build(m_doc, box->position)) {
      for (uint32_t k = 0; k < bi.count(); ++k) {
        const PptRecordHeader& h = bi.at(k);
        if (h.type() == kPptOutlineTextRefAtom && cx.entry != nullptr && m_doc.bodyLength(h) >= 4) {
          const int32_t want = m_doc.i32(h.body());
          text.outline = true;
          int32_t seen = -1;
          for (const PptRecordHeader& a : cx.entry->textAtoms) {
            if (a.type() == kPptTextHeaderAtom) ++seen;
            if (seen > want) break;
            if (seen == want) takeTextAtom(m_doc, a, &text);
          }
        } else {
          takeTextAtom(m_doc, h, &text);
        }
      }
    }
  }
  // A master's footer or date placeholder holding text of its own, with no
  // field for the footer or the date (the old masters' typed footers), keeps
  // that text; otherwise it shows what the headers and footers say.
  const bool ownText = text.present && !text.text.empty() && text.text.find(u'*') == std::u16string::npos &&
                       (placeholder == 9 ? !text.footerField : text.dates.empty());
  if (cx.footers != nullptr && (placeholder == 7 || placeholder == 9) && !ownText) {
    // A footer says the document's text; a date the user's text or today.
    text.present = true;
    text.slideNumbers.clear();
    text.dates.clear();
    if (placeholder == 9) {
      text.text = cx.footers->texts[2];
    } else if ((cx.footers->flags & 0x40000) != 0) {
      text.text = cx.footers->texts[0];
    } else {
      text.text = today(static_cast<int32_t>(cx.footers->flags & 0xFFFF));
    }
  }
  std::vector<PptAutoNumber> numbering;
  if (text.present) {
    if (const PptRecordHeader* data = index.find(kPptClientData, 0)) readNumbering(*data, &numbering);
    if (numbering.empty() && text.outline && cx.entry != nullptr) {
      readOutlineNumbering(cx.entry->slideId, static_cast<uint32_t>(text.type), &numbering);
    }
  }
  if (text.present) {
    PptTextContext tcx;
    tcx.numbering = std::move(numbering);
    tcx.ruler = text.ruler;
    tcx.fonts = &m_fonts;
    tcx.scheme = cx.scheme;
    tcx.styles = cx.styles;
    tcx.fallback = &m_defaultStyles;
    if (text.hasLanguages && text.text.size() > 1) {
      PptReadLanguageRuns(m_doc, text.languages, text.text, m_language, &tcx.languages);
    }
    tcx.slideNumber = cx.slideNumber;
    // Ranges of a listed hyperlink with an end carry it to their runs.
    for (const ShapeText::LinkRange& range : text.links) {
      const Hyperlink* h = findHyperlink(range.id);
      if (h == nullptr || range.end == 0) continue;
      auto link = std::make_shared<SlideLink>();
      link->action = 1;
      link->target = h->target;
      link->id = h->id;
      tcx.links.push_back({range.begin, range.end, std::move(link)});
    }
    PptBuildParagraphs(text.text, text.type, m_doc, text.hasStyle ? &text.style : nullptr, tcx, &shape->paragraphs);
    std::vector<std::pair<uint32_t, std::u16string>> fields;
    if (cx.slideNumber > 0) {
      std::u16string digits;
      for (char c : std::to_string(cx.slideNumber)) digits.push_back(static_cast<char16_t>(c));
      for (uint32_t at : text.slideNumbers) fields.emplace_back(at, digits);
    if (cx.footers != nullptr && placeholder == 8 && text.slideNumbers.empty()) {
      // A slide-number placeholder without field records: its marks.
      for (size_t at = text.text.find(u'*'); at != std::u16string::npos; at = text.text.find(u'*', at + 1)) {
        fields.emplace_back(static_cast<uint32_t>(at), digits);
      }
    }
    }
    for (const auto& d : text.dates) {
      const int32_t format = d.second >= 0 ? d.second : cx.footers != nullptr ? int32_t(cx.footers->flags & 0xFFFF) : 0;
      fields.emplace_back(d.first, today(format));
    }
    fillFields(&shape->paragraphs, std::move(fields));
  }
  if (type >= 136 && type <= 175) {
    shape->wordArt.textEffect = type;
    applyWordArt(props, shape.get());
  }
  cx.record->shapes.push_back(std::move(shape));
}

namespace {

// UTF-16 text of a property's complex data (value / 2 units, a final
// terminator dropped).
std::u16string complexText(const PptPropertyTable& props, uint16_t id) {
  uint32_t length = 0;
  const uint8_t* data = props.complexData(id, &length);
  std::u16string out;
  for (uint32_t i = 0; data != nullptr && i + 1 < length; i += 2) {
    const char16_t u = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (u == 0) break;
    out.push_back(u);
  }
  return out;
}

}  // namespace

void PptImporter::applyWordArt(const PptPropertyTable& props, QbShape* shape) const {
  // WordArt: its text drawn along a text path. The text is kept as the
  // shape's own text, centred, in the WordArt's face and size and the
  // colour of its fill (the page builder makes the text path from it, and
  // a gradient, pattern or picture fill stays the glyphs' fill); the
  // outline is not drawn.
  // The text style bytes: bold, italic and underline from their own
  // properties, strike-through and the use bits from the text booleans.
  if (const PptProperty* p = props.find(250)) shape->wordArt.bold = (p->value & 32) != 0;
  shape->wordArt.italic = (propValue(&props, 251, 0) & 16) != 0;
  if (const PptProperty* p = props.find(252)) shape->wordArt.underline = (p->value & 8) != 0;
  if (const PptProperty* p = props.find(kPropGeoTextBooleans)) {
    shape->wordArt.strike = (p->value & 1) != 0;
    shape->wordArt.useBits = (p->value & 0x7000) == 0x7000;
  }
  const std::u16string text = complexText(props, kPropGeoTextUnicode);
  // Without text there is no WordArt to draw.
  if (text.empty()) {
    shape->wordArt.textEffect = 0;
    return;
  }
  SlideTextRun run;
  const uint32_t size = propValue(&props, kPropGeoTextSize, 36u << 16) >> 16;
  run.size = static_cast<int32_t>(std::max<uint32_t>(1, std::min<uint32_t>(size, 4000)) * 100);
  run.colour = shape->fill.kind != 0 && shape->fill.colour != kQbNoColour ? shape->fill.colour : 0;
  const std::u16string face = complexText(props, kPropGeoTextFont);
  for (char16_t u : face) {
    if (u < 0x80) run.latinFont.push_back(static_cast<char>(u));
  }
  const uint32_t flags = propValue(&props, kPropGeoTextBooleans, 0);
  run.bold = (flags & 0x20) != 0 || shape->wordArt.bold;
  run.italic = (flags & 0x10) != 0 || shape->wordArt.italic;
  run.underline = shape->wordArt.underline;
  run.strike = shape->wordArt.strike;
  shape->paragraphs.clear();
  SlideParagraph para;
  para.align = 2;
  std::u16string line;
  for (char16_t u : text) {
    if (u == u'\n' || u == u'\r') {
      run.text = line;
      para.runs.push_back(run);
      para.endRun = run;
      shape->paragraphs.push_back(para);
      para.runs.clear();
      line.clear();
      continue;
    }
    line.push_back(u);
  }
  run.text = line;
  para.runs.push_back(run);
  para.endRun = run;
  shape->paragraphs.push_back(para);
  // A gradient, pattern or picture fill stays for the glyphs to take.
  // A plain one goes, but for its opacity, which the glyphs keep.
  if (shape->fill.kind != 2 && shape->fill.kind != 3 && shape->fill.kind != 4) {
    const int32_t alpha = shape->fill.kind != 0 ? shape->fill.alpha : 255;
    shape->fill = QbFill();
    shape->fill.alpha = alpha;
  }
  shape->line.visible = false;
  shape->customGeometry = false;
  shape->vertices.clear();
  shape->segments.clear();
  shape->guides.clear();
  shape->preset = 1;
  shape->anchor = 1;
  shape->wrap = false;
}


int32_t PptImporter::patternOfBlip(uint32_t blip, int32_t fallback) {
  // A one-bit 8 x 8 bitmap: its file header, a 40-byte header, two colours,
  // then eight rows of four bytes whose first bytes are compared as stored.
  uint32_t size = 0;
  uint8_t* bytes = loadPicture("ppt-blip:" + std::to_string(blip), &size);
  int32_t pattern = fallback;
  if (bytes != nullptr && size >= 14 + 48 + 32 && bytes[0] == 'B' && bytes[1] == 'M') {
    uint8_t rows[8];
    for (int k = 0; k < 8; ++k) rows[k] = bytes[14 + 48 + 4 * k];
    const int32_t found = KrPatternFromRows(rows);
    if (found >= 0) pattern = found + 1;
  }
  KrFree(bytes);
  return pattern;
}

std::shared_ptr<PptDeferredPicture> PptImporter::deferredPicture(uint32_t blip, uint32_t colour, double crop1,
                                                                  double crop2, double crop3, double crop4,
                                                                  int32_t brightness, int32_t contrast) {
  for (const auto& d : m_deferred) {
    if (d->blipIndex() == blip && d->sameAs(crop1, crop2, crop3, crop4, brightness, contrast, 0)) return d;
  }
  if (m_deferred.size() >= kMaxDeferredPictures) return nullptr;
  try {
    std::shared_ptr<PptDeferredPicture> made(
        new PptDeferredPicture(m_store, blip, colour, crop1, crop2, crop3, crop4, brightness, contrast));
    m_deferred.push_back(made);
    return made;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

uint8_t* PptImporter::loadPicture(const std::string& target, uint32_t* size) {
  static const char kPrefix[] = "ppt-blip:";
  if (size == nullptr || target.compare(0, sizeof kPrefix - 1, kPrefix) != 0) return nullptr;
  const unsigned long number = std::strtoul(target.c_str() + sizeof kPrefix - 1, nullptr, 10);
  if (number < 1 || number > 0xFFFFFFFFul) return nullptr;
  return m_store->load(static_cast<uint32_t>(number), size);
}
