#include "viewer/state/KrFontRecord.h"

#include <cstring>

KrFontRecord KrDefaultFontRecord() {
  KrFontRecord record = KrFontEntry::plainText();
  record.faceName[0] = 0xBC14;
  record.faceName[1] = 0xD0D5;
  record.size = 200;
  return record;
}

KrFontRecord* KrFontRecordAssign(KrFontRecord* target, const KrFontRecord& source) {
  if (target != nullptr && target != &source) std::memcpy(target, &source, sizeof(KrFontRecord));
  return target;
}

bool KrFontRecordEquals(const KrFontRecord& a, const KrFontRecord& b) { return a.sameAs(b); }
