/*
 * Keeps a run's mark bytes and character boxes in step with its units, and moves the serialised
 * fields between record and memory.
 */
#include "kwp/records/KrTextRun.h"

#include <cstring>

#include "common/streams/KrRecordStream.h"

KrString KrTextRun::text() const {
  KrString s;
  if (unitCount() > 0) s.setUnicodeCodes(units.elementAt(0), unitCount());
  return s;
}

bool KrTextRun::syncArrays() {
  const uint32_t n = units.count();
  // The old counts are taken before resizing, so only entries past them are zeroed; the box array
  // is sized in bytes, 16 per box.
  const uint32_t hadMarks = marks.count();
  const uint32_t hadBoxes = charBoxes.count();
  if (!marks.resize(n) || !charBoxes.resize(n * static_cast<uint32_t>(sizeof(KrCharBox)))) return false;
  for (uint32_t i = hadMarks; i < n; ++i) *marks.elementAt(i) = 0;
  for (uint32_t i = hadBoxes; i < n; ++i) *charBoxes.elementAt(i) = KrCharBox{0, 0, 0, 0};
  return true;
}

void KrTextRun::clearMarks() {
  if (marks.count() > 0) std::memset(marks.elementAt(0), 0, marks.count());
}

int32_t KrTextRun::read(KrRecordReader& body) {
  uint16_t n = 0;
  body.u16(&fontIndex);
  body.u16(&n);
  body.u16(&value);
  body.u8(&flag);
  if (n > 0) {
    body.units(&units, n);
  } else {
    units.resize(0);
  }
  // The units read carry no marks: the mark bytes are made when something
  // is marked (a unit past them reads as unmarked).
  marks.resize(0);
  // Seven fixed bytes (2 + 2 + 2 + 1) plus two per unit: n = 3 gives 13.
  return 7 + 2 * static_cast<int32_t>(n);
}

int32_t KrTextRun::write(KrRecordWriter& body) const {
  // The count field has 16 bits, so units past 65535 are not written.
  const uint32_t n = units.count() > 0xFFFF ? 0xFFFF : units.count();
  body.u16(fontIndex);
  body.u16(static_cast<uint16_t>(n));
  body.u16(value);
  body.u8(flag);
  body.units(units, n);
  return 7 + 2 * static_cast<int32_t>(n);
}
