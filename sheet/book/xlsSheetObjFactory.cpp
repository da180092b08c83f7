/*
 * Turns shape identifiers into shape types and back, and builds sheet objects for drawing, for
 * fixed object kinds and for import. Both mapping functions read the same block tables, so the two
 * directions stay in step. Creation mostly funnels through one helper, which pairs an object with
 * a shape model and sets its type and picture flag; callers then add aspect locking, arrowheads or
 * ink. Charts and groups bypass that helper. Several creators return null as a normal outcome, so
 * their callers must test the result.
 */
#include "sheet/book/xlsSheetObjFactory.h"

#include <new>

#include <algorithm>
#include <array>
#include <iterator>

#include "graphics/shape/KrPresetGeometry.h"
#include "graphics/shape/KrShape.h"
#include "kwp/view/KwpInkContent.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheetObj.h"

namespace {

// The insert menu's blocks: identifiers first + i give types[i].
const int32_t k100[] = {32, 32, 32, 34, 34, 34, 38, 38, 38, 206, 206, 206};
// Position is meaning in these tables: inserting an entry in the middle shifts every later
// identifier in that block. A block can use at most 99 entries, because the last two digits of an
// identifier select the entry.
const int32_t k200[] = {1, 2, 300, 301, 302, 303, 304, 305, 306};
const int32_t k300[] = {3,   5,   6,   7,   8,   4,   56,  9,   313, 10,  314, 315, 316, 317,
                        318, 319, 320, 321, 322, 11,  21,  22,  16,  84,  23,  57,  95,  65,
                        96,  74,  73,  183, 184, 323, 19,  185, 186, 85,  86,  87,  88};
const int32_t k400[] = {13, 66, 68,  67,  69,  70,  76,  182, 91, 101, 89, 90, 102, 103,
                        104, 105, 93, 94, 15, 55, 78, 80,  77,  79, 81,  82, 83, 99};
const int32_t k500[] = {307, 308, 309, 310, 311, 312};
const int32_t k600[] = {109, 176, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 177,
                        121, 122, 123, 124, 125, 126, 127, 128, 130, 135, 131, 132, 133, 134};
const int32_t k700[] = {71, 72, 187, 12, 324, 325, 58, 326, 327, 59, 92, 60, 54, 53, 108, 107, 97, 98, 64, 188};
const int32_t k800[] = {61, 62, 63, 106, 47, 48, 49, 44, 45, 46, 41, 42, 43, 50, 51, 52};
const int32_t k900[] = {194, 193, 196, 195, 190, 192, 197, 200, 198, 199, 191, 189};

struct Block {
  const int32_t* types;
  size_t count;
};
// Block order supplies the hundreds digit, so k100 must stay first and k900 last; the lookup
// indexes this array without a bounds check of its own.
const Block kBlocks[] = {{k100, std::size(k100)}, {k200, std::size(k200)}, {k300, std::size(k300)},
                         {k400, std::size(k400)}, {k500, std::size(k500)}, {k600, std::size(k600)},
                         {k700, std::size(k700)}, {k800, std::size(k800)}, {k900, std::size(k900)}};

// The type list is only a view of its backing array, which lives as long as the static table that
// holds it. Copying a Size does not copy the types.
struct Size {
  int32_t width, height;
  std::initializer_list<int32_t> types;
};

bool OnXlsxSheet(const xlsSheet* sheet) {
  // An XLSX workbook is the large grid one.
  const xlsBook* book = sheet != nullptr ? sheet->getBook() : nullptr;
  return book != nullptr && book->isLargeGrid();
}

// A picture's shape model takes `shapeType` too (the outline it is cut to).
xlsSheetObj* PlainObject(xlsSheet* sheet, int32_t shapeType, bool picture) {
  auto* o = new xlsSheetObj(sheet);
  // An unsupported type still yields an object: the model falls back to preset 1, while a
  // non-picture object keeps the requested type below. The two can therefore differ.
  const int32_t preset = shapeType > 0 && IsSupportedPresetNumber(shapeType) ? shapeType : 1;
  KrShape* shape = KrShape::create(preset, KrRect(0, 0, 0, 0));
  if (shape != nullptr) {
    // A shape born on an XLSX sheet takes that format's reading of its
    // fill, line and shadow, as the shapes the file brought do.
    shape->m_bOoxmlSource = OnXlsxSheet(sheet) ? 1 : 0;
    if (picture) {
      shape->m_fill.reset(kFillNone);
      shape->m_line.m_nStyle = 0;
    }
  }
  o->setShape(shape);
  o->setShapeType(picture ? xlsSheetObj::kPictureFrame : shapeType);
  o->pictureFlag = picture ? 1 : 0;
  return o;
}

}  // namespace

// Identifiers 1 to 12 are already types. Otherwise the hundreds pick the block and the rest the
// entry: 305 gives block index 2, entry 4, type 8. A gap or a multiple of 100 gives 0, and a
// number past a block's end gives -1 (113, for example), so callers test for a result above zero.
int32_t xlsMapShapeIdToType(int32_t id) {
  if (id >= 1 && id <= 12) return id;
  if (id < 101 || id > 999) return 0;
  const Block& b = kBlocks[id / 100 - 1];
  const int32_t at = id % 100 - 1;
  if (at < 0) return 0;
  return static_cast<size_t>(at) < b.count ? b.types[at] : -1;
}

int32_t xlsMapShapeTypeToId(int32_t type) {
  constexpr int32_t kNoId = 101;
  constexpr int32_t kLastType = 327;
  if (type < 1 || type > kLastType) return kNoId;
  // The first identifier of the table (block by block) for every type.
  static const auto kIds = [] {
    std::array<int16_t, kLastType> ids{};
    // Both loops run backwards so that the earliest identifier is written last and wins. Type 32
    // stands at 103, 102 and 101, and ends up as 101. Zero remains for types in no block.
    for (size_t b = std::size(kBlocks); b-- > 0;)
      for (size_t i = kBlocks[b].count; i-- > 0;) {
        const int32_t t = kBlocks[b].types[i];
        if (t >= 1 && t <= kLastType) ids[static_cast<size_t>(t - 1)] = static_cast<int16_t>(100 * (b + 1) + i + 1);
      }
    return ids;
  }();
  const int32_t id = kIds[static_cast<size_t>(type - 1)];
  return id != 0 ? id : kNoId;
}

// A type without an entry leaves both outputs untouched, so the caller must set its fallback size
// first. If either pointer is null, neither is written.
void xlsGetDefaultShapeSize(int32_t type, int32_t* width, int32_t* height) {
  if (width == nullptr || height == nullptr) return;
  static const Size kSizes[] = {
      {1531, 763, {13, 15, 66, 93, 94}},
      {1400, 965, {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 61, 62, 63, 106, 109, 110, 111, 112, 114, 119, 130,
                   132, 134, 176}},
      {763, 763, {55}},
      {763, 1541, {67, 68}},
      {1915, 763, {69}},
      {763, 1915, {70}},
      {1915, 1915, {76, 83}},
      {1915, 907, {81}},
      {907, 1915, {82}},
      {1339, 1339, {89}},
      {1339, 1152, {90}},
      {1282, 1368, {91}},
      {1541, 1541, {99}},
      {1397, 1382, {101}},
      {1152, 1915, {102, 103}},
      {1915, 1152, {104, 105}},
      {965, 965, {113, 123, 124, 131, 135, 177}},
      {1670, 1195, {115}},
      {1400, 475, {116}},
      {1670, 965, {117}},
      {1400, 720, {118}},
      {720, 720, {120, 125}},
      {1400, 1267, {121, 122}},
      {720, 1400, {126}},
      {1080, 1080, {127, 128}},
      {1400, 1080, {133}},
      {1915, 1339, {182}},
  };
  for (const Size& s : kSizes) {
    if (std::find(s.types.begin(), s.types.end(), type) != s.types.end()) {
      *width = s.width;
      *height = s.height;
      return;
    }
  }
}

xlsSheetObj* xlsCreateSheetObjForShape(int32_t id, xlsSheet* sheet, bool picture) {
  // The freehand identifiers switch the open document into drawing by hand.
  if (id == 13 || (id >= 110 && id <= 112)) {
    if (xlsFrame* frame = GetSheetFrame()) frame->startFreehandDrawing(id);
    return nullptr;
  }
  if (picture) {
    const int32_t type = xlsMapShapeIdToType(id);
    // A picture always gets an outline: an identifier that maps to 0 or -1 uses type 1 instead of
    // failing.
    xlsSheetObj* o = PlainObject(sheet, type > 0 ? type : 1, true);
    o->keepAspect = 1;
    o->recordWords[1] = 2;
    return o;
  }
  int32_t type = 0;
  if (id >= 1 && id <= 12) {
    type = id;
  } else if ((id >= 101 && id <= 199) || (id >= 201 && id <= 999)) {
    type = xlsMapShapeIdToType(id);
  }
  if (type <= 0) return nullptr;
  xlsSheetObj* o = PlainObject(sheet, type, false);
  // Straight connectors 102-109: an arrowhead at the end (102, 105, 108) or at both (103, 106, 109).
  if (o->shape() != nullptr && id >= 102 && id <= 109) {
    const bool both = id == 103 || id == 106 || id == 109;
    const bool end = both || id == 102 || id == 105 || id == 108;
    o->shape()->m_line.setEndKinds(both ? 2 : 0, end ? 2 : 0);
    o->shape()->m_line.setStartSize(5);
    o->shape()->m_line.setEndSize(5);
  }
  return o;
}

xlsSheetObj* xlsCreateSheetObjForKind(int32_t kind, xlsSheet* sheet) {
  switch (kind) {
    case 1:
      return PlainObject(sheet, xlsSheetObj::kLine, false);
    case 2:
    case 6:
    case 25:
      return PlainObject(sheet, xlsSheetObj::kRect, false);
    case 3:
      return PlainObject(sheet, xlsSheetObj::kEllipse, false);
    case 4:
      return PlainObject(sheet, xlsSheetObj::kArc, false);
    // The chart frame gets its type here but no shape model.
    case 5: {
      auto* chart = new xlsChartFrame(sheet);
      chart->setShapeType(xlsSheetObj::kChart);
      return chart;
    }
    case 8:
      return PlainObject(sheet, 1, true);
    case 9:
      return PlainObject(sheet, xlsSheetObj::kFreeform, false);
    default:
      return nullptr;
  }
}

// Charts are refused even when the picture flag is set, and a group ignores that flag.
xlsSheetObj* xlsCreateSheetObjForImport(int32_t type, xlsSheet* sheet, bool picture) {
  if (type == xlsSheetObj::kChart) return nullptr;
  if (type == xlsSheetObj::kGroup) {
    auto* g = new xlsGroup(sheet);
    g->setShapeType(xlsSheetObj::kGroup);
    return g;
  }
  // A picture keeps the outline it was given on an XLSX sheet only.
  const int32_t modelType = type == -1 || (picture && !OnXlsxSheet(sheet)) ? 1 : type;
  xlsSheetObj* o = PlainObject(sheet, modelType, picture);
  if (picture) o->keepAspect = 1;
  return o;
}

xlsSheetObj* xlsCreateFreeformObj(xlsSheet* sheet) { return PlainObject(sheet, xlsSheetObj::kFreeform, false); }

xlsSheetObj* xlsCreateInkObj(xlsSheet* sheet, uint8_t pen) {
  xlsSheetObj* o = PlainObject(sheet, xlsSheetObj::kRect, false);
  KwpInkContent* content = nullptr;
  try {
    content = new KwpInkContent();
  } catch (const std::bad_alloc&) {
    // The object already exists when the ink allocation fails, so it is deleted here to avoid a
    // leak. An allocation failure inside PlainObject lies outside the try block and reaches the
    // caller as an exception.
    delete o;
    return nullptr;
  }
  // Set after creation rather than through the helper's picture argument, so the object stays a
  // rectangle type and its fill and line are not cleared.
  o->pictureFlag = 1;
  o->setInk(content, true);
  o->inkPen = pen;
  return o;
}
