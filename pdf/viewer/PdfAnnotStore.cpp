/*
 * Keeps the annotations of a document's pages as entries in page units, and writes additions,
 * moves, text changes and removals through to the PDF objects. A page's list is read from its
 * annotation array on first use, under the page number as key; after that the list answers for the
 * page and owns its entries. A new entry is appended first and then written, and the object number
 * it gets back links it to its PDF annotation from then on. Rectangles and points pass through the
 * page's matrix on loading and through its inverse on writing. Value arrays carry a kind that
 * decides what clearing them frees, so a wrong kind leaks or frees twice.
 */
#include "pdf/viewer/PdfAnnotStore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "common/text/KrUtf8.h"
#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDate.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfHashTable.h"
#include "pdf/base/PdfObject.h"
#include "pdf/viewer/PdfPageTable.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/render/PdfDisplayItem.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "platform/BTime.h"

namespace {

using Obj = PdfObjectHolder;

// Points a path may hold, and points an annotation may bring in all.
constexpr int32_t kMaxPointsPerAnnot = 1 << 16;

// The page number in decimal is the hash key, so page 12 is found under "12". Adding and looking
// up must both go through here, or a list would be stored under a key that is not asked for again.
void PageKey(int32_t page, char key[16]) { std::snprintf(key, 16, "%d", page); }

// Null stays null, so a caller that must tell a missing text from a failed copy has to look at the
// source as well, as clone does.
char* CopyText(const char* text) { return text != nullptr ? PdfMem::copyString(text) : nullptr; }

// The colour of an array (IC) as the annotation model reads its colours.
uint32_t DisplayColor(PdfObject* c) {
  // The colour object made here belongs to this function and is deleted once read. An array that
  // gives none yields 0, which is stored as the interior colour like any other value.
  PdfColorSpec* spec = PdfColorSpec::fromArray(c);
  const uint32_t argb = spec != nullptr ? spec->toArgb() : 0;
  delete spec;
  return argb;
}

// Codes are the position in the table plus one, so "OpenArrow" is 1 and "Diamond" is 6. Any other
// name gives 0. The order of the table is therefore part of the stored value and must not change.
int32_t LineEndingCode(const char* name) {
  static const char* const kEndings[] = {"OpenArrow", "ClosedArrow", "ROpenArrow",
                                         "RClosedArrow", "Butt",       "Diamond",
                                         "Circle",    "Square",      "Slash"};
  for (int32_t i = 0; i < 9; ++i) {
    if (std::strcmp(kEndings[i], name) == 0) return i + 1;
  }
  return 0;
}

// The border style code of a shape: 0 solid, 1 to 6 the dash patterns
// (2 2, 3 3, 4 4, 4 3 2 3, 4 3 16 3, 8 4 4 4; any other dash array counts
// as the first), 7 a cloudy border of intensity up to 1, 8 above.
int32_t BorderStyleOf(PdfDict* dict) {
  // The border effect is looked at before the border style: a cloudy edge wins over a dash pattern
  // in the same dictionary. An intensity of 1, or none, gives 7; an intensity of 1.5 gives 8.
  Obj be;
  dict->lookup("BE", be.get());
  if (be->isDict()) {
    Obj style, intensity;
    be->dict->lookup("S", style.get());
    be->dict->lookup("I", intensity.get());
    if (style->isName() && std::strcmp(style->name, "C") == 0) {
      return intensity->isNum() && intensity->getNum() > 1 ? 8 : 7;
    }
  }
  Obj bs;
  dict->lookup("BS", bs.get());
  if (!bs->isDict()) return 0;
  Obj style;
  bs->dict->lookup("S", style.get());
  // Styles other than "D" count as solid, as does a dictionary without a style name.
  if (!style->isName() || std::strcmp(style->name, "D") != 0) return 0;
  static const int32_t kPatterns[6][4] = {{2, 2, 0, 0}, {3, 3, 0, 0}, {4, 4, 0, 0},
                                          {4, 3, 2, 3}, {4, 3, 16, 3}, {8, 4, 4, 4}};
  Obj dash;
  bs->dict->lookup("D", dash.get());
  if (!dash->isArray()) return 3;  // the default dash is 3 on, 3 off
  const int32_t n = dash->array->getLength();
  int32_t v[4] = {0, 0, 0, 0};
  // At most four numbers are compared, each rounded to a whole one; an element that is not a
  // number counts as 0 and so matches no pattern.
  for (int32_t k = 0; k < n && k < 4; ++k) {
    Obj item;
    dash->array->get(k, item.get());
    v[k] = item->isNum() ? int32_t(std::lround(item->getNum())) : 0;
  }
  // A single number means equal dashes and gaps. With [3], v becomes 3, 3 and matches the second
  // pattern, which gives code 2.
  if (n == 1) v[1] = v[0];
  for (int32_t p = 0; p < 6; ++p) {
    const int32_t len = p < 3 ? 2 : 4;
    // The length must agree as well as the values: the first three patterns take one or two
    // numbers, the last three exactly four. [4 3 2 3] matches the fourth row and gives 4.
    if ((n == len || (n == 1 && len == 2)) && std::equal(v, v + len, kPatterns[p])) return p + 1;
  }
  return 1;
}

// Like the line endings, an icon's code is its table position plus one: "Comment" is 3 and "Note"
// is 10, the value also given when the name is missing. A name outside the table gives 0, which
// keeps it apart from a missing one.
int32_t NoteIcon(PdfObject* name) {
  static const char* const kIcons[] = {"Check",     "Circle",       "Comment",    "Cross",
                                       "CrossHairs", "Help",        "Insert",     "Key",
                                       "NewParagraph", "Note",      "Paragraph",  "RightArrow",
                                       "RightPointer", "Star",      "UpArrow",    "UpLeftArrow"};
  // No name means the Note icon.
  if (!name->isName()) return 10;
  for (int32_t i = 0; i < 16; ++i) {
    if (std::strcmp(kIcons[i], name->name) == 0) return i + 1;
  }
  return 0;
}

// A list of (x, y) number pairs; empty when its length is odd or an element
// is not a number.
bool ReadPointPairs(PdfObject* array, float* out, int32_t capacity, int32_t* count) {
  *count = 0;
  if (!array->isArray()) return false;
  const int32_t n = array->array->getLength();
  // The capacity counts numbers and not points, so a buffer of 4 takes two points.
  if (n % 2 != 0 || n > capacity) return false;
  for (int32_t i = 0; i < n; ++i) {
    Obj e;
    array->array->get(i, e.get());
    // The count is still 0 here, so numbers already copied into the buffer are not taken for
    // points by the caller.
    if (!e->isNum()) return false;
    out[i] = float(e->getNum());
  }
  *count = n / 2;
  // An empty array also succeeds, with a count of 0; addPath in buildEntry then drops it.
  return true;
}

// The matrix is in PDF order: a, b, c, d, then the translation e, f. The input is passed by value,
// so the outputs may point at the same point the input came from.
void TransformPoint(const float m[6], float x, float y, float* ox, float* oy) {
  *ox = m[0] * x + m[2] * y + m[4];
  *oy = m[1] * x + m[3] * y + m[5];
}

// All four corners are mapped and their extremes taken, because a page matrix may flip or turn and
// two corners would then come out in the wrong order. With {1, 0, 0, -1, 0, 800} the rectangle 10,
// 20, 30, 50 becomes 10, 750, 30, 780, again with left <= right and top <= bottom.
PdfAnnotRect MapRect(const float m[6], const PdfAnnotRect& in) {
  float xs[4], ys[4];
  TransformPoint(m, in.left, in.top, &xs[0], &ys[0]);
  TransformPoint(m, in.right, in.top, &xs[1], &ys[1]);
  TransformPoint(m, in.left, in.bottom, &xs[2], &ys[2]);
  TransformPoint(m, in.right, in.bottom, &xs[3], &ys[3]);
  PdfAnnotRect r = {xs[0], ys[0], xs[0], ys[0]};
  for (int k = 1; k < 4; ++k) {
    r.left = std::fmin(r.left, xs[k]), r.right = std::fmax(r.right, xs[k]);
    r.top = std::fmin(r.top, ys[k]), r.bottom = std::fmax(r.bottom, ys[k]);
  }
  return r;
}

// A new point list (kind 3 of PdfAnnotPoint) of `count` points, or null.
PdfValueArray* NewPointList(const PdfAnnotPoint* points, int32_t count) {
  // The header and the points are two separate allocations. Whoever gets the list must destroy it,
  // which frees the points, and then free the header.
  auto* list = static_cast<PdfValueArray*>(PdfMem::alloc(sizeof(PdfValueArray)));
  if (list == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  PdfValueArray::init(list, kPdfValueBlock);
  if (count > 0) {
    // The block fits exactly `count` points, while append works out its capacity from the count.
    // These lists are therefore filled once here and not appended to.
    list->data = PdfMem::allocArray(count, sizeof(PdfAnnotPoint));
    if (list->data == nullptr) {
      PdfMem::free(list);
      PdfSetError(-1);
      return nullptr;
    }
    std::memcpy(list->data, points, size_t(count) * sizeof(PdfAnnotPoint));
    list->count = count;
    list->elementSize = sizeof(PdfAnnotPoint);
  }
  return list;
}

// The address of the parameter is passed so that the pointer itself becomes the element; passing
// the pointer would copy the first bytes of the object it points to.
bool AppendPointer(PdfValueArray* array, const void* pointer) {
  return PdfValueArray::append(array, &pointer, sizeof pointer);
}

}  // namespace

// ---- PdfValueArray

void PdfValueArray::init(PdfValueArray* array, uint32_t kind) {
  // Overwrites the fields without freeing, so it is for fresh memory or for an array whose content
  // has been handed on. An unknown kind becomes 0.
  if (array == nullptr) return;
  array->kind = kind < 6 ? kind : 0;
  array->data = nullptr;
  array->count = 0;
  array->elementSize = 0;
}

// Frees what the kind says the array owns: entries are deleted, nested lists are destroyed and
// freed, and blocks hold plain values with nothing behind them. The kind survives, so the array
// can be filled again afterwards.
void PdfValueArray::clear(PdfValueArray* array) {
  if (array == nullptr) return;
  if (array->data != nullptr && array->count > 0) {
    if (array->kind == kPdfValueEntries) {
      auto** entries = static_cast<PdfAnnotEntry**>(array->data);
      for (int32_t i = 0; i < array->count; ++i) delete entries[i];
    } else if (array->kind == kPdfValueObjects) {
      auto** lists = static_cast<PdfValueArray**>(array->data);
      for (int32_t i = 0; i < array->count; ++i) {
        destroy(lists[i]);
        PdfMem::free(lists[i]);
      }
    }
  }
  // A view borrows another array's block, so it just forgets the pointer.
  if (array->kind != kPdfValueView) PdfMem::free(array->data);
  array->data = nullptr;
  array->count = 0;
  array->elementSize = 0;
}

// Leaves the header itself to the caller, because some arrays are members or locals and others
// come from PdfMem.
void PdfValueArray::destroy(PdfValueArray* array) { clear(array); }

// Copies `size` bytes from `element` to the end. The first element fixes the size for the rest,
// and views refuse, since they do not own their block. On failure the array is unchanged, and the
// caller still owns whatever the element pointed to.
bool PdfValueArray::append(PdfValueArray* array, const void* element, int32_t size) {
  if (array == nullptr || element == nullptr || size <= 0 || array->kind == kPdfValueView) {
    return false;
  }
  if (array->count > 0 && array->elementSize != size) return false;
  // The block holds 4, 8, 16 ... elements: it grows when the count reaches
  // one of those (or is 0); the old block stays until the copy is made.
  const int32_t count = array->count;
  // No capacity is stored; it follows from the count. Counts 0, 4, 8 and 16 grow the block to 4,
  // 8, 16 and 32 elements, and at 5, 6 or 7 there is still room. After removals the count can meet
  // a power of two again, where the block is resized once more, still larger than the count.
  if (count == 0 || (count >= 4 && (count & (count - 1)) == 0)) {
    const int64_t capacity = count == 0 ? 4 : int64_t(count) * 2;
    void* grown = PdfMem::reallocArray(array->data, capacity, size);
    if (grown == nullptr) {
      PdfSetError(-1);
      return false;
    }
    array->data = grown;
  }
  std::memcpy(static_cast<uint8_t*>(array->data) + int64_t(count) * size, element, size_t(size));
  array->count = count + 1;
  array->elementSize = size;
  return true;
}

// ---- PdfAnnotEntry

PdfAnnotEntry::PdfAnnotEntry(int32_t page, int32_t geometryKind, int32_t kind, uint32_t color)
    : m_page(page), m_geometryKind(geometryKind), m_kind(kind), m_color(color) {
  // Rectangles lie in the block by value, while paths are pointers to lists of their own; the
  // kinds must match this for the destructor to free them properly.
  PdfValueArray::init(&m_rects, kPdfValueBlock);
  PdfValueArray::init(&m_paths, kPdfValueObjects);
}

// The entry owns its texts, its paths, its drawing and its link action, so none of these may be
// shared between two entries.
PdfAnnotEntry::~PdfAnnotEntry() {
  PdfValueArray::destroy(&m_rects);
  PdfValueArray::destroy(&m_paths);
  PdfMem::free(m_name);
  PdfMem::free(m_contents);
  PdfMem::free(m_title);
  PdfMem::free(m_subject);
  delete m_drawing;
  delete m_linkAction;
}

// Takes ownership of `item` and deletes the drawing held before. Setting the same item again keeps
// it and just updates the word.
void PdfAnnotEntry::setDrawing(PdfDisplayItem* item, int32_t word) {
  if (item != m_drawing) delete m_drawing;
  m_drawing = item;
  m_drawingWord = word;
}

PdfAnnotEntry* PdfAnnotEntry::makeNote(int32_t page, const PdfAnnotRect& rect, uint32_t color,
                                       float opacity, const char* name, int32_t creationTime) {
  auto* e = new PdfAnnotEntry(page, kPdfAnnotGeometryRects, kPdfAnnotText, color);
  if (e == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  e->m_opacity = opacity;
  e->m_creationTime = creationTime;
  // The name is copied, so the caller still frees its own.
  e->setName(name);
  if (!e->addRect(rect)) {
    delete e;
    return nullptr;
  }
  return e;
}

// Takes over `action` whether or not it succeeds: it is deleted here when no entry can be made,
// and by the entry's destructor after that.
PdfAnnotEntry* PdfAnnotEntry::makeRect(int32_t page, const PdfAnnotRect& rect,
                                       int32_t geometryKind, int32_t kind, uint32_t color,
                                       int32_t word, PdfLinkAction* action) {
  auto* e = new PdfAnnotEntry(page, geometryKind, kind, color);
  if (e == nullptr) {
    delete action;
    PdfSetError(-1);
    return nullptr;
  }
  e->m_linkAction = action;
  // x, y, width and height truncated to whole page units.
  const float x = std::trunc(rect.left), y = std::trunc(rect.top);
  const float w = std::trunc(rect.right - rect.left), h = std::trunc(rect.bottom - rect.top);
  const PdfAnnotRect r = {x, y, x + w, y + h};
  e->m_attributes[0] = word;
  if (!e->addRect(r)) {
    delete e;
    return nullptr;
  }
  return e;
}

// Moves the content of `paths` into the entry and leaves the caller an empty array, which it can
// still destroy without harm. An array of another kind is not taken. The rectangle is worked out
// from the points and not passed in.
PdfAnnotEntry* PdfAnnotEntry::makePaths(int32_t page, PdfValueArray* paths, int32_t kind,
                                        uint32_t color, int32_t borderWidth, float opacity,
                                        const char* name, int32_t creationTime, int32_t word) {
  auto* e = new PdfAnnotEntry(page, kPdfAnnotGeometryRects, kind, color);
  if (e == nullptr) {
    PdfSetError(-1);
    PdfValueArray::clear(paths);
    return nullptr;
  }
  e->m_borderWidth = borderWidth;
  e->m_opacity = opacity;
  e->m_creationTime = creationTime;
  e->m_attributes[0] = word;
  e->setName(name);
  if (paths != nullptr && paths->kind == kPdfValueObjects) {
    // The struct copy moves the block; without resetting the source, both arrays would free the
    // same lists.
    e->m_paths = *paths;
    PdfValueArray::init(paths, kPdfValueObjects);
  }
  // The bounding rectangle of every point, truncated to whole units.
  bool any = false;
  PdfAnnotRect box = {0, 0, 0, 0};
  for (int32_t i = 0; i < e->pathCount(); ++i) {
    int32_t n = 0;
    const PdfAnnotPoint* p = e->pathAt(i, &n);
    for (int32_t k = 0; k < n; ++k) {
      // The first point found seeds the box, so that the 0, 0 it starts from does not stretch it.
      // An entry without points keeps the zero box and still gets one rectangle.
      if (!any) {
        box = {p[k].x, p[k].y, p[k].x, p[k].y};
        any = true;
      }
      box.left = std::fmin(box.left, p[k].x), box.right = std::fmax(box.right, p[k].x);
      box.top = std::fmin(box.top, p[k].y), box.bottom = std::fmax(box.bottom, p[k].y);
    }
  }
  // The edges are cut towards zero one by one: points (10.7, 20.2) and (30.9, 5.5) give 10, 5, 30,
  // 20.
  box = {std::trunc(box.left), std::trunc(box.top), std::trunc(box.right), std::trunc(box.bottom)};
  if (!e->addRect(box)) {
    delete e;
    return nullptr;
  }
  return e;
}

// A deep copy, object number included, so it refers to the same PDF annotation as the source. The
// drawing and the link action are not copied: each entry deletes its own. A partial copy is never
// returned; it is deleted and the result is null.
PdfAnnotEntry* PdfAnnotEntry::clone(const PdfAnnotEntry& s) {
  auto* e = new PdfAnnotEntry(s.m_page, s.m_geometryKind, s.m_kind, s.m_color);
  if (e == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  e->m_borderWidth = s.m_borderWidth;
  e->m_creationTime = s.m_creationTime;
  e->m_objGen = s.m_objGen, e->m_objNum = s.m_objNum;
  e->m_opacity = s.m_opacity;
  e->m_hasAppearance = s.m_hasAppearance;
  e->m_verticalText = s.m_verticalText;
  std::memcpy(e->m_attributes, s.m_attributes, sizeof e->m_attributes);
  bool ok = true;
  for (int32_t i = 0; i < s.rectCount() && ok; ++i) ok = e->addRect(*s.rectAt(i));
  for (int32_t i = 0; i < s.pathCount() && ok; ++i) {
    int32_t n = 0;
    const PdfAnnotPoint* p = s.pathAt(i, &n);
    PdfValueArray* list = NewPointList(p, n);
    ok = list != nullptr && AppendPointer(&e->m_paths, list);
    // Until it is appended, the list belongs to nobody but this loop; afterwards the entry's
    // destructor frees it.
    if (!ok && list != nullptr) {
      PdfValueArray::destroy(list);
      PdfMem::free(list);
    }
  }
  e->m_name = CopyText(s.m_name);
  e->m_contents = CopyText(s.m_contents);
  e->m_title = CopyText(s.m_title);
  e->m_subject = CopyText(s.m_subject);
  // A null copy is a failure only where the source had a text.
  if (!ok || (s.m_name && !e->m_name) || (s.m_contents && !e->m_contents) ||
      (s.m_title && !e->m_title) || (s.m_subject && !e->m_subject)) {
    delete e;
    PdfSetError(-1);
    return nullptr;
  }
  return e;
}

const PdfAnnotPoint* PdfAnnotEntry::pathAt(int32_t i, int32_t* count) const {
  *count = 0;
  // An index out of range and an empty slot both give null with a count of 0, so loops over the
  // count need no further check.
  if (i < 0 || i >= m_paths.count) return nullptr;
  const PdfValueArray* list = static_cast<PdfValueArray* const*>(m_paths.data)[i];
  if (list == nullptr) return nullptr;
  *count = list->count;
  return static_cast<const PdfAnnotPoint*>(list->data);
}

// Shifts the rectangles and the path points together, in page units, so that the box still
// encloses the drawn shape. This touches the entry alone; moveEntry carries the step on to the PDF
// annotation.
void PdfAnnotEntry::moveBy(float dx, float dy) {
  auto* rects = static_cast<PdfAnnotRect*>(m_rects.data);
  for (int32_t i = 0; i < m_rects.count; ++i) {
    rects[i].left += dx, rects[i].right += dx, rects[i].top += dy, rects[i].bottom += dy;
  }
  for (int32_t i = 0; i < m_paths.count; ++i) {
    PdfValueArray* list = static_cast<PdfValueArray**>(m_paths.data)[i];
    if (list == nullptr) continue;
    auto* p = static_cast<PdfAnnotPoint*>(list->data);
    for (int32_t k = 0; k < list->count; ++k) p[k].x += dx, p[k].y += dy;
  }
}

// Entries without an object number have no identity of their own, so creation time and kind stand
// in for it. For ink and shapes the first rectangle must match too, bit for bit, which tells apart
// several drawn at the same time.
bool PdfAnnotEntry::sameAnnotation(const PdfAnnotEntry* f) const {
  if (f == nullptr) return false;
  // A written annotation is only ever itself.
  if (f->m_objNum != 0 || f->m_objGen != 0) return f == this;
  if (f->m_creationTime != m_creationTime || f->m_kind != m_kind) return false;
  switch (m_kind) {
    case kPdfAnnotInk:
    case kPdfAnnotCircle:
    case kPdfAnnotSquare:
    case kPdfAnnotLine:
    case kPdfAnnotPolygon:
    case kPdfAnnotPolyLine:
      if (rectCount() == 0 || f->rectCount() == 0) return true;
      return std::memcmp(rectAt(0), f->rectAt(0), sizeof(PdfAnnotRect)) == 0;
    default:
      return true;
  }
}

void PdfAnnotEntry::setName(const char* name) {
  PdfMem::free(m_name);
  m_name = CopyText(name);
}

// Stores the text as a terminated string. Bytes starting with FE FF are taken as big-endian UTF-16
// and turned into UTF-8; others are copied unchanged. The length is explicit because UTF-16 text
// contains zero bytes.
void PdfAnnotEntry::setText(char** field, const char* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return;
  PdfMem::free(*field);
  *field = nullptr;
  const auto* b = reinterpret_cast<const uint8_t*>(bytes);
  if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
    // The two mark bytes are left out and an odd last byte is dropped. FE FF 00 41 has one unit,
    // 0x0041, and gives "A".
    const int32_t units = (length - 2) / 2;
    std::string utf8;
    uint16_t chunk[256];
    for (int32_t i = 0; i < units;) {
      int32_t n = 0;
      for (; n < 256 && i < units; ++n, ++i) chunk[n] = uint16_t(b[2 + 2 * i] << 8 | b[3 + 2 * i]);
      KrAppendUtf16AsUtf8(&utf8, chunk, size_t(n));
    }
    *field = PdfMem::copyBytes(utf8.data(), int64_t(utf8.size()) + 1);
    if (*field != nullptr) (*field)[utf8.size()] = 0;
  } else {
    char* text = static_cast<char*>(PdfMem::alloc(int64_t(length) + 1));
    if (text != nullptr) {
      std::memcpy(text, bytes, size_t(length));
      text[length] = 0;
    }
    *field = text;
  }
  if (*field == nullptr) PdfSetError(-1);
}

// ---- PdfAnnotStore

PdfAnnotStore::PdfAnnotStore(PdfDocBackend* backend) : m_backend(backend) {
  m_pages = new PdfHashTable(true);
  if (m_pages == nullptr) PdfSetError(-1);
}

PdfAnnotStore::~PdfAnnotStore() { clear(true); }

// Deletes the lists with their entries, so entry pointers and views handed out before are dead
// afterwards. With `final` no new table is made; otherwise the store starts empty and pages are
// read again on demand.
void PdfAnnotStore::clear(bool final) {
  if (m_pages != nullptr) {
    PdfHashIter* iter = nullptr;
    PdfString* key = nullptr;
    intptr_t value = 0;
    m_pages->startIteration(&iter);
    while (m_pages->nextEntry(&iter, &key, &value)) {
      auto* list = reinterpret_cast<PdfValueArray*>(value);
      PdfValueArray::destroy(list);
      // The table holds the lists as plain integers and cannot free them, so they must go before
      // it does.
      PdfMem::free(list);
    }
    m_pages->endIteration(&iter);
    delete m_pages;
    m_pages = nullptr;
  }
  if (!final) {
    m_pages = new PdfHashTable(true);
    if (m_pages == nullptr) PdfSetError(-1);
  }
}

// Tells whether a list is already there; it does not load the page.
bool PdfAnnotStore::hasPage(int32_t page) const { return isEnabled() && pageList(page) != nullptr; }

const PdfValueArray* PdfAnnotStore::pageList(int32_t page) const {
  if (m_pages == nullptr) return nullptr;
  char key[16];
  PageKey(page, key);
  // A value of 0 stands for no list. A list that exists but has become empty is still found, and
  // loadPage then leaves the page alone.
  return reinterpret_cast<const PdfValueArray*>(m_pages->lookupInt(key));
}

// With `create` an empty list is added for the page. Callers load the page first, since loadPage
// gives up as soon as a list exists.
PdfValueArray* PdfAnnotStore::listOf(int32_t page, bool create) {
  auto* list = const_cast<PdfValueArray*>(pageList(page));
  if (list != nullptr || !create || m_pages == nullptr) return list;
  list = static_cast<PdfValueArray*>(PdfMem::alloc(sizeof(PdfValueArray)));
  char key[16];
  PageKey(page, key);
  PdfString* name = list != nullptr ? new PdfString(key) : nullptr;
  if (name == nullptr) {
    PdfMem::free(list);
    PdfSetError(-1);
    return nullptr;
  }
  // The list must have its kind before it enters the table, because clear relies on it to delete
  // the entries.
  PdfValueArray::init(list, kPdfValueEntries);
  m_pages->add(name, reinterpret_cast<intptr_t>(list));
  return list;
}

// Gives the page's entries, loading them on first use. Unfiltered, `out` looks straight into the
// store's block and holds until that list changes. Filtered, it gets a block of its own that the
// caller must clear. The entries stay the store's in both cases. `out` is overwritten at the
// start, so it must not own anything.
bool PdfAnnotStore::getPageAnnots(int32_t page, bool filtered, bool withLinks,
                                  PdfValueArray* out) {
  if (out == nullptr) return false;
  PdfValueArray::init(out, kPdfValueView);
  if (!isEnabled()) return false;
  if (pageList(page) == nullptr) loadPage(page);
  const PdfValueArray* list = pageList(page);
  if (list == nullptr) return false;
  if (!filtered) {
    *out = *list;
    out->kind = kPdfValueView;
    return true;
  }
  // As a plain block, clearing it frees the pointers' memory but not the entries, which the
  // entries kind would delete.
  PdfValueArray::init(out, kPdfValueBlock);
  auto* const* entries = static_cast<PdfAnnotEntry* const*>(list->data);
  for (int32_t i = 0; i < list->count; ++i) {
    switch (entries[i]->kind()) {
      case kPdfAnnotHighlight:
      case kPdfAnnotUnderline:
      case kPdfAnnotStrikeOut:
      case kPdfAnnotText:
      case kPdfAnnotInk:
      case kPdfAnnotCircle:
      case kPdfAnnotSquare:
      case kPdfAnnotLine:
      case kPdfAnnotPolygon:
      case kPdfAnnotPolyLine:
        break;
      case kPdfAnnotLink:
        // This leaves the switch and keeps the link, while `continue` below goes on to the next
        // entry.
        if (withLinks) break;
        continue;
      default:
        continue;
    }
    // When memory runs out the loop ends, and the caller gets the entries collected so far.
    if (!AppendPointer(out, entries[i])) break;
  }
  return true;
}

// Reads the page's annotation array into a list and returns 1 when one was stored. A page that
// yields no entry gets no list, so it is looked at again on the next request.
int32_t PdfAnnotStore::loadPage(int32_t page) {
  if (m_backend == nullptr || m_pages == nullptr || pageList(page) != nullptr) return 0;
  PdfDocument* doc = m_backend->document();
  PdfPage* p = m_backend->getPage(page);
  if (doc == nullptr || p == nullptr || p->getAnnotsNF()->isNull()) return 0;
  PdfXRef* xref = doc->getXRef();
  int32_t stored = 0;
  // Declared outside the guarded block so that entries already appended outlive a failure within
  // it.
  PdfValueArray built;
  PdfValueArray::init(&built, kPdfValueEntries);
  KIB_TRY(KrGetContext()) {
    Obj annots;
    p->getAnnotsNF()->fetch(xref, annots.get());
    const int32_t n = annots->isArray() ? annots->array->getLength() : 0;
    for (int32_t i = 0; i < n && built.count < kMaxEntriesPerPage; ++i) {
      Obj ref, dict;
      // The unresolved element is read first, since it alone carries the object number; fetching
      // it then gives the dictionary. A dictionary written directly in the array has no number and
      // its entry keeps 0.
      annots->array->getNF(i, ref.get());
      ref->fetch(xref, dict.get());
      if (!dict->isDict()) continue;
      PdfAnnotEntry* e = buildEntry(page, xref, dict->dict, ref->isRef() ? ref->ref.num : 0);
      if (e == nullptr) continue;
      if (ref->isRef()) e->setObject(ref->ref.num, ref->ref.gen);
      if (!AppendPointer(&built, e)) {
        delete e;
        break;
      }
    }
  }
  KIB_CATCH(failure) {
    // A damaged annotation array keeps the entries read before it.
    (void)failure;
  }
  if (built.count > 0) {
    PdfValueArray* list = listOf(page, true);
    if (list != nullptr) {
      *list = built;
      stored = 1;
    } else {
      // With no list to move into, the entries read are still owned here and must be deleted.
      PdfValueArray::destroy(&built);
    }
  }
  return stored;
}

// Takes ownership of `entry`: when this returns false for a non-null entry, it has already been
// deleted and must not be used. True means the entry is in the list, even if its PDF annotation
// could not be written.
bool PdfAnnotStore::addEntry(PdfAnnotEntry* entry) {
  if (entry == nullptr) return false;
  // The page's own annotations first: a list made empty here would hide
  // them for good.
  if (pageList(entry->page()) == nullptr) loadPage(entry->page());
  PdfValueArray* list = listOf(entry->page(), true);
  if (list == nullptr || list->count >= kMaxEntriesPerPage || !AppendPointer(list, entry)) {
    delete entry;
    return false;
  }
  m_modified = 1;
  // An entry with an object number already has its annotation in the file; writing it again would
  // put a second one on the page.
  if (m_backend != nullptr && entry->objectNumber() == 0) {
    KIB_TRY(KrGetContext()) { writeAnnotation(entry); }
    KIB_CATCH(failure) {
      (void)failure;  // the entry stays, without its PDF annotation
    }
  }
  return true;
}

// Finds the entry by pointer and not by content, so a clone is not accepted. On true the entry has
// been deleted. On false nothing has changed and the caller's pointer is as it was.
bool PdfAnnotStore::removeEntry(PdfAnnotEntry* entry) {
  if (entry == nullptr) return false;
  PdfValueArray* list = listOf(entry->page(), false);
  if (list == nullptr) return false;
  auto** entries = static_cast<PdfAnnotEntry**>(list->data);
  for (int32_t i = 0; i < list->count; ++i) {
    if (entries[i] != entry) continue;
    // Closes the gap and keeps the order of the rest. With 5 entries and i = 1, three pointers
    // move down. The entry is out of the list before it is deleted, so the list does not hold a
    // dead pointer.
    std::memmove(entries + i, entries + i + 1, size_t(list->count - i - 1) * sizeof(void*));
    --list->count;
    PdfPage* page = m_backend != nullptr ? m_backend->getPage(entry->page()) : nullptr;
    if (page != nullptr && entry->objectNumber() > 0) {
      PdfDocument* doc = m_backend->document();
      // A note's pop-up goes with it.
      if (entry->kind() == kPdfAnnotText && doc != nullptr) {
        // The pop-up's reference is read from the note's dictionary, so this comes before the note
        // itself is removed.
        Obj note;
        doc->getXRef()->fetch(entry->objectNumber(), entry->objectGeneration(), note.get());
        if (note->isDict()) {
          Obj popup;
          note->dict->lookupNF("Popup", popup.get());
          if (popup->isRef()) page->removeAnnot(popup->ref.num, popup->ref.gen);
        }
      }
      page->removeAnnot(entry->objectNumber(), entry->objectGeneration());
      pageChanged(entry->page());
    }
    delete entry;
    m_modified = 1;
    return true;
  }
  return false;
}

// Looks the annotation up afresh by object and generation number; the entry keeps no pointer to
// it. Null for an entry that has not been written, which callers treat as nothing more to update.
PdfAnnot* PdfAnnotStore::findAnnot(const PdfAnnotEntry* entry) const {
  if (entry == nullptr || m_backend == nullptr || entry->objectNumber() <= 0) return nullptr;
  PdfPage* page = m_backend->getPage(entry->page());
  PdfDocument* doc = m_backend->document();
  PdfPageAnnots* annots =
      page != nullptr && doc != nullptr ? page->getAnnots(doc->getCatalog()) : nullptr;
  return annots != nullptr ? annots->findByRef(entry->objectNumber(), entry->objectGeneration())
                           : nullptr;
}

// Drops what the page table holds for this page, to be called after the page's annotations have
// changed.
void PdfAnnotStore::pageChanged(int32_t page) {
  if (m_backend != nullptr && m_backend->pageTable() != nullptr) {
    m_backend->pageTable()->dropPage(page);
  }
}

namespace {

// The appearance a markup or text box builds, kept in its dictionary.
void RefreshAppearance(PdfAnnot* annot) {
  bool built = false;
  switch (annot->kind()) {
    case kPdfAnnotHighlight:
    case kPdfAnnotUnderline:
    case kPdfAnnotStrikeOut:
      built = static_cast<PdfTextMarkupAnnot*>(annot)->buildAppearance();
      break;
    case kPdfAnnotFreeText:
      built = static_cast<PdfFreeTextAnnot*>(annot)->buildAppearance();
      break;
    default:
      return;
  }
  if (built) annot->storeAppearance(const_cast<PdfObject*>(annot->appearance()));
}

}  // namespace

// Moves the entry first and then its PDF annotation, if it has one. False means nothing moved: no
// entry, or a step of zero, which also leaves the store unmodified. A failure on the PDF side
// still returns true, with the entry moved.
bool PdfAnnotStore::moveEntry(PdfAnnotEntry* entry, float dx, float dy) {
  if (entry == nullptr || (dx == 0 && dy == 0)) return false;
  entry->moveBy(dx, dy);
  m_modified = 1;
  PdfAnnot* annot = findAnnot(entry);
  if (annot == nullptr) return true;
  // The move in PDF space: the page-unit step through the inverse map.
  PdfAnnotPoint a, b;
  // A step has no position, so mapping (dx, dy) alone would add the matrix's translation. Mapping
  // the origin too and subtracting removes it. With {2, 0, 0, -2, 0, 1600} the step (10, 20) maps
  // to (5, 790), the origin to (0, 800), and the difference is (5, -10).
  if (!pagePointToPdf(entry->page(), {0, 0}, &a) || !pagePointToPdf(entry->page(), {dx, dy}, &b)) {
    return true;
  }
  KIB_TRY(KrGetContext()) {
    annot->moveBy(b.x - a.x, b.y - a.y);
    RefreshAppearance(annot);
  }
  KIB_CATCH(failure) { (void)failure; }
  pageChanged(entry->page());
  return true;
}

// `which` selects the text: 1 the title, 2 the subject, any other value the contents. The entry is
// changed first and then its PDF annotation, if it is found.
bool PdfAnnotStore::setEntryText(PdfAnnotEntry* entry, int32_t which, const char* utf8) {
  if (entry == nullptr) return false;
  const char* text = utf8 != nullptr ? utf8 : "";
  const int32_t n = int32_t(std::strlen(text));
  if (which == 1) {
    entry->setTitle(text, n);
  } else if (which == 2) {
    entry->setSubject(text, n);
  } else {
    entry->setContents(text, n);
  }
  m_modified = 1;
  PdfAnnot* annot = findAnnot(entry);
  if (annot == nullptr) return true;
  KIB_TRY(KrGetContext()) {
    if (which == 1) {
      annot->setTitle(text);
    } else if (which == 2) {
      annot->setSubject(text);
    } else {
      annot->setContents(text);
      // A text box shows its contents on the page, so a new text needs a new appearance and the
      // page drawn again.
      if (annot->kind() == kPdfAnnotFreeText) {
        RefreshAppearance(annot);
        pageChanged(entry->page());
      }
    }
  }
  KIB_CATCH(failure) { (void)failure; }
  return true;
}

// Writes one annotation that covers all the entry's rectangles, with one quadrilateral each. The
// entry's object number tells the caller whether it worked: it stays 0 on each early return.
void PdfAnnotStore::writeTextMarkup(PdfAnnotEntry* entry, PdfPage* page, PdfCatalog* catalog) {
  PdfDocument* doc = m_backend->document();
  const int32_t kind = entry->kind() == kPdfAnnotUnderline   ? kPdfAnnotUnderline
                       : entry->kind() == kPdfAnnotStrikeOut ? kPdfAnnotStrikeOut
                                                              : kPdfAnnotHighlight;
  const int32_t n = entry->rectCount();
  if (n < 1 || n > PdfQuadList::kMaxQuads) return;
  float* quads = static_cast<float*>(PdfMem::allocArray(int64_t(n) * 8, sizeof(float)));
  if (quads == nullptr) {
    PdfSetError(-1);
    return;
  }
  // Text running down the page gives its corners column-wise, as on a
  // page turned a quarter.
  const bool turned = page->getRotate() == 90 || entry->isVerticalText();
  float rect[4] = {0, 0, 0, 0};
  int32_t made = 0;
  for (int32_t i = 0; i < n; ++i) {
    PdfAnnotRect r;
    // A rectangle that cannot be mapped is skipped. `made` counts those written, not `i`, so the
    // quadrilaterals stay without gaps.
    if (!pageRectToPdf(entry->page(), *entry->rectAt(i), &r)) continue;
    // Normalised: left <= right, top <= bottom (in PDF space the lower y).
    const float x0 = r.left, x1 = r.right, y0 = r.top, y1 = r.bottom;
    float* q = quads + 8 * made;
    if (turned) {
      const float v[8] = {x0, y0, x0, y1, x1, y0, x1, y1};
      std::memcpy(q, v, sizeof v);
    } else if (kind == kPdfAnnotHighlight) {
      // The lower edge comes first for highlights and the upper edge for the other kinds. For 10,
      // 700 to 60, 712 a highlight gets 10 700 60 700 10 712 60 712, and an underline 10 712 60
      // 712 10 700 60 700.
      const float v[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
      std::memcpy(q, v, sizeof v);
    } else {
      const float v[8] = {x0, y1, x1, y1, x0, y0, x1, y0};
      std::memcpy(q, v, sizeof v);
    }
    if (made == 0) {
      rect[0] = x0, rect[1] = y0, rect[2] = x1, rect[3] = y1;
    } else {
      // The annotation's rectangle grows to enclose all the quadrilaterals.
      rect[0] = std::fmin(rect[0], x0), rect[1] = std::fmin(rect[1], y0);
      rect[2] = std::fmax(rect[2], x1), rect[3] = std::fmax(rect[3], y1);
    }
    ++made;
  }
  PdfTextMarkupAnnot* a =
      made > 0 ? PdfTextMarkupAnnot::create(doc->getXRef(), rect, kind, quads, made, catalog)
               : nullptr;
  PdfMem::free(quads);
  if (a == nullptr) return;
  a->setColor(entry->color());
  if (entry->opacity() < 1.0f) a->setOpacity(entry->opacity());
  // An appearance of its own, so that other readers show it too.
  RefreshAppearance(a);
  if (page->addAnnot(a, catalog)) entry->setObject(a->refNum(), a->refGen());
  // Gives up the reference from create, whether or not the page accepted the annotation.
  a->release();
}

// Creates the PDF annotation for an entry and stores its object number in the entry; true when it
// has one at the end. Markups, notes and text boxes finish inside their case, while shapes, lines,
// polygons and ink go on to the shared steps below the switch. The caller must make sure there is
// a backend.
bool PdfAnnotStore::writeAnnotation(PdfAnnotEntry* entry) {
  PdfDocument* doc = m_backend->document();
  PdfPage* page = m_backend->getPage(entry->page());
  if (doc == nullptr || page == nullptr || doc->getXRef() == nullptr) return false;
  PdfCatalog* catalog = doc->getCatalog();
  PdfXRef* xref = doc->getXRef();
  const int32_t kind = entry->kind();
  PdfAnnotRect r = {0, 0, 0, 0};
  if (entry->rectCount() > 0) pageRectToPdf(entry->page(), *entry->rectAt(0), &r);
  // MapRect sorts its result, so `top` is the lower y in PDF space and the four values are in the
  // order a PDF rectangle expects.
  const float rect[4] = {r.left, r.top, r.right, r.bottom};  // x0 y0 x1 y1
  PdfAnnot* made = nullptr;
  switch (kind) {
    case kPdfAnnotHighlight:
    case kPdfAnnotUnderline:
    case kPdfAnnotStrikeOut:
      writeTextMarkup(entry, page, catalog);
      entry->setHasAppearance(entry->objectNumber() > 0);
      pageChanged(entry->page());
      return entry->objectNumber() > 0;
    case kPdfAnnotSquare:
    case kPdfAnnotCircle:
      made = PdfShapeAnnot::create(xref, rect, kind, catalog, entry->color());
      break;
    case kPdfAnnotPolygon:
    case kPdfAnnotPolyLine: {
      if (entry->pathCount() < 1) return false;
      int32_t n = 0;
      const PdfAnnotPoint* p = entry->pathAt(0, &n);
      if (p == nullptr || n < 1) return false;
      float* xy = static_cast<float*>(PdfMem::allocArray(int64_t(n) * 2, sizeof(float)));
      if (xy == nullptr) {
        PdfSetError(-1);
        return false;
      }
      for (int32_t k = 0; k < n; ++k) {
        PdfAnnotPoint q = {0, 0};
        pagePointToPdf(entry->page(), p[k], &q);
        // Points are laid out as x, y pairs: point 3 goes to elements 6 and 7.
        xy[2 * k] = q.x, xy[2 * k + 1] = q.y;
      }
      made = PdfPolyAnnot::create(xref, xy, n, kind, entry->attribute(0), entry->color(), rect,
                                  catalog);
      PdfMem::free(xy);
      break;
    }
    case kPdfAnnotLine: {
      if (entry->pathCount() < 1) return false;
      int32_t n = 0;
      // The last path gives the line's ends, the first two points of it; an end that is missing
      // stays at 0, 0.
      const PdfAnnotPoint* p = entry->pathAt(entry->pathCount() - 1, &n);
      PdfAnnotPoint a = {0, 0}, b = {0, 0};
      if (p != nullptr && n > 0) pagePointToPdf(entry->page(), p[0], &a);
      if (p != nullptr && n > 1) pagePointToPdf(entry->page(), p[1], &b);
      const float points[4] = {a.x, a.y, b.x, b.y};
      made = PdfLineAnnot::create(xref, rect, points, entry->attribute(0), entry->color(), catalog);
      break;
    }
    case kPdfAnnotInk: {
      const int32_t paths = entry->pathCount();
      if (paths < 1 || paths > PdfInkAnnot::kMaxPaths) return false;
      float** xy = static_cast<float**>(PdfMem::allocArray(paths, sizeof(float*)));
      int32_t* counts = static_cast<int32_t*>(PdfMem::allocArray(paths, sizeof(int32_t)));
      bool ok = xy != nullptr && counts != nullptr;
      // Set to null before any stroke is allocated, so that the clean-up can free all slots even
      // when the loop stops halfway.
      for (int32_t i = 0; ok && i < paths; ++i) xy[i] = nullptr;
      for (int32_t i = 0; ok && i < paths; ++i) {
        int32_t n = 0;
        const PdfAnnotPoint* p = entry->pathAt(i, &n);
        counts[i] = n;
        // An empty stroke still gets one element, so that a null result means a failed allocation
        // and nothing else.
        xy[i] = static_cast<float*>(PdfMem::allocArray(n > 0 ? int64_t(n) * 2 : 1, sizeof(float)));
        ok = xy[i] != nullptr;
        for (int32_t k = 0; ok && k < n; ++k) {
          PdfAnnotPoint q = {0, 0};
          pagePointToPdf(entry->page(), p[k], &q);
          xy[i][2 * k] = q.x, xy[i][2 * k + 1] = q.y;
        }
      }
      if (ok) {
        made = PdfInkAnnot::create(xref, xy, counts, paths, entry->color(), rect, catalog);
      } else {
        PdfSetError(-1);
      }
      // Checks `counts` too: had its allocation failed, the slots of `xy` would never have been
      // set and must not be freed.
      for (int32_t i = 0; xy != nullptr && counts != nullptr && i < paths; ++i) PdfMem::free(xy[i]);
      PdfMem::free(xy);
      PdfMem::free(counts);
      if (made != nullptr) {
        made->setOpacity(entry->opacity());
        made->setBorderWidth(float(entry->borderWidth()));
      }
      break;
    }
    case kPdfAnnotText: {
      PdfTextAnnot* note = PdfTextAnnot::createStickyNote(xref, rect, catalog, entry->color());
      if (note == nullptr) return false;
      if (entry->getSubject() != nullptr) note->setSubject(entry->getSubject());
      if (entry->getTitle() != nullptr) note->setTitle(entry->getTitle());
      if (entry->getContents() != nullptr) note->setContents(entry->getContents());
      if (entry->opacity() < 1.0f) note->setOpacity(entry->opacity());
      // The pop-up has a fixed place across the page, 180 wide and 120 high, starting at the
      // note's lower edge: a note at y = 600 gives 475, 600, 655, 720.
      const float popupRect[4] = {475.0f, rect[1], 655.0f, rect[1] + 120.0f};
      PdfPopupAnnot* popup = new PdfPopupAnnot(xref, popupRect, catalog);
      if (popup == nullptr || !popup->isValid()) {
        if (popup != nullptr) popup->release();
        note->release();
        return false;
      }
      popup->setOpen(true);
      // The note takes over one reference, and the second one keeps the pop-up alive until it has
      // been added to the page and released below.
      popup->addRef();
      note->setPopup(popup);  // takes one reference
      if (page->addAnnot(note, catalog)) {
        entry->setObject(note->refNum(), note->refGen());
        // The pop-up is added only once the page has accepted the note, so it does not end up
        // there alone.
        page->addAnnot(popup, catalog);
        entry->setHasAppearance(true);
      }
      popup->release();
      note->release();
      pageChanged(entry->page());
      return entry->objectNumber() > 0;
    }
    case kPdfAnnotFreeText: {
      PdfFreeTextAnnot* box = PdfFreeTextAnnot::create(xref, rect, entry->getContents(),
                                                       entry->color(), catalog);
      if (box == nullptr) return false;
      if (page->addAnnot(box, catalog)) {
        entry->setObject(box->refNum(), box->refGen());
        entry->setHasAppearance(true);
      }
      box->release();
      pageChanged(entry->page());
      return entry->objectNumber() > 0;
    }
    default:
      return false;
  }
  if (made == nullptr) return false;
  if (kind != kPdfAnnotInk) {
    // Lines, shapes and polygons: opacity, border, interior colour.
    made->setOpacity(entry->opacity());
    const float w = float(int32_t(entry->borderWidth()));
    const int32_t style = entry->attribute(1);
    static const float kDashes[6][4] = {{2, 2}, {3, 3}, {4, 4}, {4, 3, 2, 3}, {4, 3, 16, 3},
                                        {8, 4, 4, 4}};
    // Rows of two are padded with zeros, so the count says how many numbers of a row belong to the
    // pattern.
    static const int32_t kDashCounts[6] = {2, 2, 2, 4, 4, 4};
    // The reverse of BorderStyleOf: style 5 writes the dash 4 3 16 3. Cloudy edges go to closed
    // shapes only, and their intensity comes back as 1 or 2, so one read as 1.5 (style 8) is
    // written as 2.
    if (style == 0) {
      made->setBorderWidth(w);
    } else if (style >= 1 && style <= 6) {
      made->setBorderDash(w, kDashCounts[style - 1], kDashes[style - 1]);
    } else if (kind == kPdfAnnotSquare || kind == kPdfAnnotCircle || kind == kPdfAnnotPolygon) {
      made->setBorderWidth(w);
      made->setCloudy(style == 7 ? 1.0f : 2.0f);
    }
    // The colour was stored as a signed attribute; the cast restores the same 32 bits.
    made->setInteriorColor(uint32_t(entry->attribute(2)));
  }
  if (page->addAnnot(made, catalog)) entry->setObject(made->refNum(), made->refGen());
  made->release();
  return entry->objectNumber() > 0;
}

// Builds a name from kind, page and object number: a highlight on page 3 with object 25 is
// "Annotation_Highlight_3page(25)". Kinds without a prefix use "Common". The caller frees the
// result.
char* PdfAnnotStore::uniqueName(int32_t page, int32_t kind, int32_t objectNumber) {
  const char* prefix = "Common";
  switch (kind) {
    case kPdfAnnotHighlight: prefix = "Highlight_"; break;
    case kPdfAnnotUnderline: prefix = "Underline_"; break;
    case kPdfAnnotStrikeOut: prefix = "StrikeOut_"; break;
    case kPdfAnnotText: prefix = "StickyNote_"; break;
    case kPdfAnnotScreen: prefix = "Screen_"; break;
    case kPdfAnnotLink: prefix = "Link_"; break;
    case kPdfAnnotInk: prefix = "Ink_"; break;
    case kPdfAnnotLine: prefix = "Line_"; break;
    case kPdfAnnotSquare: prefix = "Square_"; break;
    case kPdfAnnotCircle: prefix = "Circle_"; break;
    case kPdfAnnotPolygon: prefix = "Polygon_"; break;
    case kPdfAnnotPolyLine: prefix = "PolyLine_"; break;
    default: break;
  }
  char name[96];
  std::snprintf(name, sizeof name, "Annotation_%s%dpage(%d)", prefix, page, objectNumber);
  char* copy = PdfMem::copyString(name);
  if (copy == nullptr) PdfSetError(-1);
  return copy;
}

// Turns an annotation dictionary into an entry in page units, which the caller owns. Null means
// skipped or failed: invalid, hidden, a pop-up, an unknown kind, a link that leads nowhere, or no
// memory. An object number of 0 means the dictionary has no reference. The caller sets the entry's
// object number afterwards.
PdfAnnotEntry* PdfAnnotStore::buildEntry(int32_t page, PdfXRef* xref, PdfDict* dict,
                                         int32_t objectNumber) {
  if (dict == nullptr) return nullptr;
  PdfDocument* doc = m_backend != nullptr ? m_backend->document() : nullptr;
  PdfObject ref;
  ref.initRef(objectNumber, 0);
  PdfAnnot* made = PdfAnnot::createFromDict(nullptr, xref, dict,
                                            doc != nullptr ? doc->getCatalog() : nullptr,
                                            objectNumber > 0 ? &ref : nullptr);
  if (made == nullptr) return nullptr;
  // Releases the annotation on each of the returns below. It has to live until the end, because
  // its quadrilaterals and appearance are asked for after the entry is made.
  struct Hold {
    PdfAnnot* a;
    ~Hold() { a->release(); }
  } hold{made};
  const PdfAnnot& annot = *made;
  if (!annot.isValid() || (annot.flags() & kPdfAnnotFlagHidden) != 0) return nullptr;
  const int32_t kind = annot.kind();
  if (kind == kPdfAnnotPopup || kind == kPdfAnnotOther) return nullptr;
  PdfAnnotRect pdfRect = {annot.rect()[0], annot.rect()[1], annot.rect()[2], annot.rect()[3]};
  PdfAnnotRect rect;
  if (!pdfRectToPage(page, pdfRect, &rect)) return nullptr;
  Obj ca, date;
  const uint32_t color = annot.getDisplayColor();
  dict->lookup("CA", ca.get());
  float opacity = ca->isNum() ? float(ca->getNum()) : 1.0f;
  // Written as a negation so that a value that is not a number also ends up at 0.
  if (!(opacity >= 0.0f)) opacity = 0.0f;
  if (opacity > 1.0f) opacity = 1.0f;
  dict->lookup("CreationDate", date.get());
  // Without a readable date the tick count serves as creation time, so that sameAnnotation still
  // has something to compare.
  int32_t created = int32_t(BGetTickCount());
  if (date->isString()) {
    const time_t t = PdfDateToTime(date->string);
    if (t != time_t(-1)) created = int32_t(t);
  }
  char* name = uniqueName(page, kind, objectNumber);
  if (name == nullptr) return nullptr;
  // Fractions are cut off: a border of 1.5 is kept as 1.
  const int32_t width = int32_t(annot.borderWidth());

  PdfAnnotEntry* e = nullptr;
  switch (kind) {
    case kPdfAnnotText: {
      e = PdfAnnotEntry::makeNote(page, rect, color, opacity, name, created);
      if (e == nullptr) break;
      Obj icon;
      dict->lookup("Name", icon.get());
      const int32_t code = NoteIcon(icon.get());
      e->setAttribute(0, code);
      // A "Comment" icon in a box that is square after rounding gets the extra attribute: 20.3 by
      // 19.8 counts as 20 by 20.
      if (code == 3 && std::lround(rect.right - rect.left) == std::lround(rect.bottom - rect.top)) {
        e->setAttribute(1, 17);
      }
      break;
    }
    case kPdfAnnotLink: {
      Obj action, dest;
      dict->lookup("A", action.get());
      dict->lookup("Dest", dest.get());
      // Leaves the entry null, so the function still frees the name and then returns null.
      if (!action->isDict() && dest->isNull()) break;
      // The entry carries what following the link does.
      PdfLinkAction* made = action->isDict() ? PdfLinkAction::parse(action.get(), nullptr)
                                             : PdfLinkGoTo::make(dest.get());
      e = PdfAnnotEntry::makeRect(page, rect, kPdfAnnotGeometryRects, kind, color, 0, made);
      if (e != nullptr) e->setName(name);
      break;
    }
    case kPdfAnnotHighlight:
    case kPdfAnnotUnderline:
    case kPdfAnnotStrikeOut: {
      e = new PdfAnnotEntry(page, kPdfAnnotGeometryText, kind, color);
      if (e == nullptr) {
        PdfSetError(-1);
        break;
      }
      e->setName(name);
      // One rectangle per quadrilateral, wherever the annotation's rectangle
      // lies (producers leave it empty or short of the text); a non-number
      // drops them all (the rectangle serves).
      Obj quads;
      dict->lookup("QuadPoints", quads.get());
      const int32_t n = quads->isArray() ? quads->array->getLength() : 0;
      // Eight numbers make one quadrilateral, so 16 give two rectangles; a length that is not a
      // multiple of 8 makes the whole array invalid.
      bool valid = n > 0 && n % 8 == 0 && n <= kMaxPointsPerAnnot;
      for (int32_t q = 0; q < n && valid; q += 8) {
        float v[8];
        for (int k = 0; k < 8 && valid; ++k) {
          Obj x;
          quads->array->get(q + k, x.get());
          valid = x->isNum();
          v[k] = valid ? float(x->getNum()) : 0.0f;
        }
        if (!valid) break;
        // The box takes the extremes of the four corners, so the order in which the file lists
        // them does not matter.
        PdfAnnotRect box = {v[0], v[1], v[0], v[1]};
        for (int k = 2; k < 8; k += 2) {
          box.left = std::fmin(box.left, v[k]), box.right = std::fmax(box.right, v[k]);
          box.top = std::fmin(box.top, v[k + 1]), box.bottom = std::fmax(box.bottom, v[k + 1]);
        }
        PdfAnnotRect mapped;
        if (pdfRectToPage(page, box, &mapped)) e->addRect(mapped);
      }
      if (!valid || e->rectCount() == 0) {
        // Whatever was read goes; the annotation's rectangle stands in.
        PdfAnnotEntry* plain = new PdfAnnotEntry(page, kPdfAnnotGeometryText, kind, color);
        // A fresh entry replaces the old one instead of its rectangles being emptied, so its name
        // has to be set again.
        delete e;
        e = plain;
        if (e == nullptr) {
          PdfSetError(-1);
          break;
        }
        e->setName(name);
        e->addRect(rect);
      }
      break;
    }
    default: {
      // Ink strokes, vertices, line end points or the rectangle as paths.
      PdfValueArray paths;
      PdfValueArray::init(&paths, kPdfValueObjects);
      float* buffer = static_cast<float*>(PdfMem::allocArray(kMaxPointsPerAnnot, sizeof(float)));
      if (buffer == nullptr) {
        PdfSetError(-1);
        break;
      }
      int32_t total = 0;
      auto addPath = [&](const float* xy, int32_t count) {
        // The limit counts points over all paths, 32768 in total. A path that would pass it is
        // skipped whole, and a later, shorter one may still fit: after 30000 points, 3000 are
        // refused and 2000 taken.
        if (count <= 0 || total + count > kMaxPointsPerAnnot / 2) return;
        PdfAnnotPoint* pts =
            static_cast<PdfAnnotPoint*>(PdfMem::allocArray(count, sizeof(PdfAnnotPoint)));
        if (pts == nullptr) {
          PdfSetError(-1);
          return;
        }
        for (int32_t k = 0; k < count; ++k) {
          PdfAnnotPoint in = {xy[2 * k], xy[2 * k + 1]};
          pdfPointToPage(page, in, &pts[k]);
        }
        PdfValueArray* list = NewPointList(pts, count);
        PdfMem::free(pts);
        if (list != nullptr && !AppendPointer(&paths, list)) {
          PdfValueArray::destroy(list);
          PdfMem::free(list);
          return;
        }
        if (list != nullptr) total += count;
      };
      int32_t count = 0;
      if (kind == kPdfAnnotInk) {
        Obj ink;
        dict->lookup("InkList", ink.get());
        const int32_t n = ink->isArray() ? ink->array->getLength() : 0;
        for (int32_t i = 0; i < n; ++i) {
          Obj stroke;
          ink->array->get(i, stroke.get());
          // The buffer is shared by all strokes; addPath copies the points out before the next
          // stroke overwrites them.
          if (ReadPointPairs(stroke.get(), buffer, kMaxPointsPerAnnot, &count)) addPath(buffer, count);
        }
      } else if (kind == kPdfAnnotPolygon || kind == kPdfAnnotPolyLine) {
        Obj vertices;
        dict->lookup("Vertices", vertices.get());
        if (ReadPointPairs(vertices.get(), buffer, kMaxPointsPerAnnot, &count)) addPath(buffer, count);
      } else if (kind == kPdfAnnotLine) {
        Obj line;
        dict->lookup("L", line.get());
        if (line->isArray() && line->array->getLength() == 4 &&
            ReadPointPairs(line.get(), buffer, 4, &count)) {
          addPath(buffer, count);
        }
      }
      if (paths.count == 0 && kind != kPdfAnnotInk) {
        // Shapes and anything else: the two corners of the rectangle. Ink
        // is only its strokes: a list without points draws nothing.
        const float corners[4] = {pdfRect.left, pdfRect.bottom, pdfRect.right, pdfRect.top};
        addPath(corners, 2);
      }
      PdfMem::free(buffer);
      e = PdfAnnotEntry::makePaths(page, &paths, kind, color, width, opacity, name, created, 0);
      // Normally empty by now, as makePaths takes the lists over.
      PdfValueArray::destroy(&paths);
      break;
    }
  }
  // The entry has its own copy of the name by now.
  PdfMem::free(name);
  if (e == nullptr) return nullptr;
  // The page draws annotations with appearances, and the text markups,
  // whose appearances it builds.
  const bool markup = (kind == kPdfAnnotHighlight || kind == kPdfAnnotUnderline ||
                       kind == kPdfAnnotStrikeOut) &&
                      static_cast<const PdfTextMarkupAnnot&>(annot).quads() != nullptr &&
                      static_cast<const PdfTextMarkupAnnot&>(annot).quads()->count() > 0;
  e->setHasAppearance(annot.hasAppearance() || markup);
  if (kind == kPdfAnnotLine || kind == kPdfAnnotPolyLine || kind == kPdfAnnotPolygon) {
    // The line endings (start in the low byte, end in the next).
    Obj le;
    dict->lookup("LE", le.get());
    if (le->isArray() && le->array->getLength() == 2) {
      int32_t codes[2] = {0, 0};
      for (int k = 0; k < 2; ++k) {
        Obj name;
        le->array->get(k, name.get());
        codes[k] = name->isName() ? LineEndingCode(name->name) : 0;
      }
      // An open arrow at the start (1) and a diamond at the end (6) give 1 + 6 * 256 = 1537.
      // writeAnnotation passes the same attribute on when it creates a line or polygon.
      e->setAttribute(0, codes[0] | codes[1] << 8);
    }
  }
  if (kind == kPdfAnnotSquare || kind == kPdfAnnotCircle || kind == kPdfAnnotPolygon ||
      kind == kPdfAnnotLine || kind == kPdfAnnotPolyLine) {
    // Attribute 1 holds the border style and attribute 2 the interior colour, the places
    // writeAnnotation reads them from.
    e->setAttribute(1, BorderStyleOf(dict));
    Obj ic;
    dict->lookup("IC", ic.get());
    e->setAttribute(2, int32_t(DisplayColor(ic.get())));
  }
  Obj contents, title, subject;
  dict->lookup("Contents", contents.get());
  if (contents->isString()) {
    // The length goes along because the string may be UTF-16 with zero bytes inside.
    e->setContents(contents->string->getCString(), contents->string->getLength());
  }
  dict->lookup("T", title.get());
  if (title->isString()) e->setTitle(title->string->getCString(), title->string->getLength());
  dict->lookup("Subj", subject.get());
  if (subject->isString()) {
    e->setSubject(subject->string->getCString(), subject->string->getLength());
  }
  return e;
}

// On false `out` is left untouched, here and in the three functions below, so a caller that
// ignores the result must set it beforehand.
bool PdfAnnotStore::pdfRectToPage(int32_t page, const PdfAnnotRect& in, PdfAnnotRect* out) const {
  float m[6];
  if (out == nullptr || m_backend == nullptr || !m_backend->pageUnitsMatrix(page, m)) return false;
  *out = MapRect(m, in);
  return true;
}

bool PdfAnnotStore::pdfPointToPage(int32_t page, PdfAnnotPoint in, PdfAnnotPoint* out) const {
  float m[6];
  if (out == nullptr || m_backend == nullptr || !m_backend->pageUnitsMatrix(page, m)) return false;
  TransformPoint(m, in.x, in.y, &out->x, &out->y);
  return true;
}

// The page matrix leads from PDF space to page units, so the way back needs its inverse; a matrix
// that cannot be inverted gives false.
bool PdfAnnotStore::pageRectToPdf(int32_t page, const PdfAnnotRect& in, PdfAnnotRect* out) const {
  float m[6], inv[6];
  if (out == nullptr || m_backend == nullptr || !m_backend->pageUnitsMatrix(page, m) ||
      !PdfPageTable::invertMatrix(m, inv)) {
    return false;
  }
  *out = MapRect(inv, in);
  return true;
}

bool PdfAnnotStore::pagePointToPdf(int32_t page, PdfAnnotPoint in, PdfAnnotPoint* out) const {
  float m[6], inv[6];
  if (out == nullptr || m_backend == nullptr || !m_backend->pageUnitsMatrix(page, m) ||
      !PdfPageTable::invertMatrix(m, inv)) {
    return false;
  }
  TransformPoint(inv, in.x, in.y, &out->x, &out->y);
  return true;
}
