/*
 * Converts between a 128-byte directory record and the entry's fields; record n lies at offset n *
 * 128 of the stream. The changed flag links the methods: edits through them set it, and write does
 * nothing while it is 0. setName only marks the entry, while setStartAndSize also writes it at
 * once. Code that assigns the public fields directly has to set changed itself, or the edit is not
 * stored.
 */
#include "sheet/base/xlsStorageDirEntry.h"

#include <cctype>
#include <cstring>

namespace {
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

xlsStorageDirEntry::xlsStorageDirEntry() = default;

void xlsStorageDirEntry::copyFrom(const xlsObj* source, void*) {
  const auto* s = static_cast<const xlsStorageDirEntry*>(source);
  if (s == nullptr || s == this) return;
  std::memcpy(name_, s->name_, sizeof name_);
  std::memcpy(raw, s->raw, sizeof raw);
  // The number is copied too, so writing the copy goes to the same record as the source.
  type = s->type, colour = s->colour;
  left = s->left, right = s->right, child = s->child;
  startSector = s->startSector, size = s->size, number = s->number, changed = s->changed;
}

void xlsStorageDirEntry::reset(int32_t n, uint8_t t) {
  std::memset(raw, 0, sizeof raw);
  name_[0] = 0;
  left = right = child = -1;
  startSector = -2;
  colour = 1;
  size = 0;
  type = t;
  number = n;
  // A fresh entry counts as changed, so the next write stores it even without further edits.
  changed = 1;
}

int32_t xlsStorageDirEntry::read(xlsDirectoryStream* stream, int32_t n) {
  if (stream == nullptr || n < 0) return 0;
  uint8_t b[kEntrySize];
  if (stream->readAt(static_cast<int64_t>(n) * kEntrySize, b, kEntrySize) != kEntrySize) return 0;
  // The whole record is kept because write sends raw back: the bytes that have no field, 80 to 115
  // and 124 to 127, survive unchanged.
  std::memcpy(raw, b, sizeof raw);
  // The stored length is not trusted beyond the 64-byte field.
  int32_t units = (b[64] | (b[65] << 8)) / 2;
  if (units > 32) units = 32;
  int32_t k = 0;
  for (int32_t i = 0; i < units && k < kMaxNameChars; ++i) {
    const uint32_t u = b[2 * i] | (b[2 * i + 1] << 8);
    // A unit above 255 has no single-byte form in name_ and ends the name just as the zero unit
    // does.
    if (u == 0 || u > 255) break;
    name_[k++] = static_cast<char>(u);
  }
  name_[k] = 0;
  type = b[66];
  colour = b[67];
  left = static_cast<int32_t>(U32(b + 68));
  right = static_cast<int32_t>(U32(b + 72));
  child = static_cast<int32_t>(U32(b + 76));
  startSector = static_cast<int32_t>(U32(b + 116));
  size = static_cast<int32_t>(U32(b + 120));
  number = n;
  changed = 0;
  return 1;
}

void xlsStorageDirEntry::setName(const char16_t* text, int32_t length) {
  int32_t k = 0;
  for (int32_t i = 0; text != nullptr && i < length && k < kMaxNameChars; ++i) {
    if (text[i] == 0 || text[i] > 255) break;
    name_[k++] = static_cast<char>(text[i]);
  }
  name_[k] = 0;
  changed = 1;
}

void xlsStorageDirEntry::setStartAndSize(xlsDirectoryStream* stream, int32_t start, int32_t newSize) {
  if (start != startSector) startSector = start, changed = 1;
  if (newSize != size) size = newSize, changed = 1;
  // Also stores a change still pending from before, such as a new name, when start and size are
  // the same.
  if (changed != 0) write(stream);
}

int32_t xlsStorageDirEntry::write(xlsDirectoryStream* stream) {
  if (changed == 0) return 1;
  if (stream == nullptr) return 0;
  const int32_t chars = static_cast<int32_t>(std::strlen(name_));
  // Clears the whole name field, so that no tail of a longer old name remains and the high byte of
  // each unit is zero.
  std::memset(raw, 0, 64);
  for (int32_t i = 0; i < chars; ++i) raw[2 * i] = static_cast<uint8_t>(name_[i]);
  // A name of 4 characters gives (4 + 1) * 2 = 10 bytes. The longest, 31, gives 64, so the high
  // length byte can be 0.
  const int32_t bytes = (chars + 1) * 2;
  raw[64] = static_cast<uint8_t>(bytes);
  raw[65] = 0;
  raw[66] = type;
  raw[67] = colour;
  Put32(raw + 68, static_cast<uint32_t>(left));
  Put32(raw + 72, static_cast<uint32_t>(right));
  Put32(raw + 76, static_cast<uint32_t>(child));
  Put32(raw + 116, static_cast<uint32_t>(startSector));
  Put32(raw + 120, static_cast<uint32_t>(size));
  if (stream->writeAt(static_cast<int64_t>(number) * kEntrySize, raw, kEntrySize) != kEntrySize) return 0;
  // Cleared only after a complete write; after a failure the entry stays changed and a later write
  // tries again.
  changed = 0;
  stream->setModified();
  return 1;
}

int32_t xlsStorageDirEntry::compareName(const xlsStorageDirEntry& entry, const char* text) {
  if (text == nullptr) text = "";
  const int32_t a = static_cast<int32_t>(std::strlen(entry.name_)), b = static_cast<int32_t>(std::strlen(text));
  // Length decides before letters: "Z" comes before "AA", since 1 - 2 is negative.
  if (a != b) return a - b;
  for (int32_t i = 0; i < a; ++i) {
    // The cast matters because name bytes may exceed 127, and toupper is undefined for negative
    // values other than EOF.
    const int32_t x = std::toupper(static_cast<unsigned char>(entry.name_[i]));
    const int32_t y = std::toupper(static_cast<unsigned char>(text[i]));
    if (x != y) return x - y;
  }
  return 0;
}
