/*
 * Fills a pen stroke from XML elements, one call per element. Scalar attributes overwrite their
 * field only when present, while the list elements drop their former values first and then parse
 * comma-separated text. Each list is sized by the smallest of the stated count, the values counted
 * in the text and a fixed cap, so the parsing loop stays inside the buffer.
 */
#include "kwp/base/KwpPenStroke.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/context/KrHeap.h"
#include "common/arrays/KrVector.h"

namespace {

// Decimal integers; values beyond 32 bits saturate.
int32_t toInt(const char* s) {
  // A missing count attribute arrives here as null and so reads as zero, which the callers treat
  // as an empty list.
  if (s == nullptr) return 0;
  long long v = std::strtoll(s, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Keeps the low eight bits without clamping: 256 becomes 0 and -1 becomes 255.
uint8_t toByte(const char* s) { return static_cast<uint8_t>(toInt(s)); }

const char* attributeOf(const char** attributes, const char* name) {
  for (int32_t i = 0; attributes != nullptr && attributes[i] != nullptr; i += 2) {
    if (std::strcmp(attributes[i], name) == 0) return attributes[i + 1];
  }
  return nullptr;
}

// The comma-separated integers of text, at most limit of them (and never
// more than the text holds).
int32_t countValues(const char* text) {
  if (text == nullptr || *text == 0) return 0;
  int32_t n = 1;
  for (const char* p = text; *p != 0; ++p) {
    if (*p == ',' && n < INT32_MAX) ++n;
  }
  return n;
}

template <typename Fn>
void forEachValue(const char* text, int32_t limit, Fn fn) {
  const char* p = text;
  for (int32_t i = 0; p != nullptr && *p != 0 && i < limit; ++i) {
    // The number parse stops at the comma, so passing the whole remaining text still yields one
    // value.
    fn(i, toInt(p));
    p = std::strchr(p, ',');
    if (p != nullptr) ++p;
  }
}

// count from the element (at most kMaxValues), bounded by the values there.
void readValues(const char** attributes, const char* valuesName, KrTypedArray<int32_t>* out) {
  // Emptied before any check, so an element without usable data leaves no values from an earlier
  // one.
  out->resize(0);
  int32_t count = toInt(attributeOf(attributes, "count"));
  const char* text = attributeOf(attributes, valuesName);
  if (count <= 0 || text == nullptr) return;
  if (count > KwpPenStroke::kMaxValues) count = KwpPenStroke::kMaxValues;
  int32_t present = countValues(text);
  if (present < count) count = present;
  // resize takes bytes, whereas elementAt below takes an element index.
  if (!out->resize(static_cast<uint32_t>(count) * sizeof(int32_t))) return;
  forEachValue(text, count, [out](int32_t i, int32_t v) { *out->elementAt(static_cast<uint32_t>(i)) = v; });
}

}  // namespace

KwpPenStroke::~KwpPenStroke() { KrFree(points); }

int32_t KwpPenStroke::onElement(const char* name, const char** attributes) {
  if (name == nullptr) return 1;
  if (std::strcmp(name, "CoordSize") == 0) {
    if (const char* v = attributeOf(attributes, "cx")) coordWidth = toInt(v);
    if (const char* v = attributeOf(attributes, "cy")) coordHeight = toInt(v);
  } else if (std::strcmp(name, "PenInfo") == 0) {
    if (const char* v = attributeOf(attributes, "Type")) penType = toByte(v);
    if (const char* v = attributeOf(attributes, "Red")) red = toByte(v);
    if (const char* v = attributeOf(attributes, "Green")) green = toByte(v);
    if (const char* v = attributeOf(attributes, "Blue")) blue = toByte(v);
    if (const char* v = attributeOf(attributes, "Alpha")) alpha = toByte(v);
    if (const char* v = attributeOf(attributes, "Width")) penWidth = toInt(v);
  } else if (std::strcmp(name, "points") == 0) {
    int32_t count = toInt(attributeOf(attributes, "count"));
    const char* path = attributeOf(attributes, "path");
    KrFree(points);
    // Cleared along with the count because the early returns below would otherwise leave a freed
    // pointer for the destructor to free again.
    points = nullptr;
    pointCount = 0;
    if (count <= 0 || path == nullptr) return 1;
    // The pairs the path really lists bound the count (a count far beyond
    // them would only allocate empty room).
    int32_t present = countValues(path) / 2;
    // A path of "1,2,3,4,5" with count 10 gives 5 / 2 = 2 pairs, and the last 5 is not read.
    if (count > present) count = present;
    // The cap also keeps 2 * count below within int32_t.
    if (count > kMaxValues) count = kMaxValues;
    if (count <= 0) return 1;
    points = static_cast<KrPoint*>(KrMalloc(count * static_cast<int32_t>(sizeof(KrPoint))));
    if (points == nullptr) return 1;
    KrPoint* out = points;
    forEachValue(path, 2 * count, [out](int32_t i, int32_t v) {
      // Even positions are x and odd ones y: in "1,2,3,4" the 3 has index 2 and becomes out[1].x.
      if (i % 2 == 0) {
        out[i / 2].x = v;
      } else {
        out[i / 2].y = v;
      }
    });
    pointCount = count;
  } else if (std::strcmp(name, "TimeData") == 0) {
    readValues(attributes, "TimeData", &timeData);
  } else if (std::strcmp(name, "FixPressure") == 0) {
    readValues(attributes, "PressData", &pressure);
  }
  return 1;
}

KwpPenStroke* findStroke(const KrVector* strokes, int32_t id) {
  if (strokes == nullptr) return nullptr;
  for (uint32_t i = 0; i < strokes->size(); ++i) {
    auto* s = static_cast<KwpPenStroke*>(strokes->at(i));
    // Null slots are skipped, and of strokes sharing an id the first wins.
    if (s != nullptr && s->strokeId == id) return s;
  }
  return nullptr;
}
