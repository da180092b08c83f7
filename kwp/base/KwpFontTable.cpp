#include "kwp/base/KwpFontTable.h"

#include <cstring>

#include "common/text/KrKscText.h"
#include "common/text/KrString.h"
#include "kwp/base/KwpFontList.h"

KwpFontTable::KwpFontTable() { addStartRecord(); }

KwpFontTable::~KwpFontTable() = default;

void KwpFontTable::addStartRecord() {
  KwpFontRecord record;
  record.clear();
  KwpFontList* list = KwpFontList::current();
  if (list != nullptr) {
    const KwpFontRecord* times = list->timesRecord();
    if (times != nullptr) {
      record = *times;
    } else {
      list->copyDefault(&record);
    }
  } else {
    // No font list yet (tests, early start-up): a record carrying the name.
    record.setFaceName("Times New Roman");
  }
  append(record);
}

void KwpFontTable::reset() {
  resize(0);
  addStartRecord();
}

int32_t KwpFontTable::findOrAddRecord(const KwpFontRecord& record) {
  uint32_t n = count();
  for (uint32_t i = 0; i < n; ++i) {
    if (elementAt(i)->sameFaceName(record.faceName)) return static_cast<int32_t>(i);
  }
  if (!append(record)) return -1;
  return static_cast<int32_t>(n);
}

int32_t KwpFontTable::findOrAdd(const KwpFontRecord& record) {
  KwpFontRecord copy;
  copy.clear();
  std::memcpy(&copy, &record, sizeof(copy));
  return findOrAddRecord(copy);
}

int32_t KwpFontTable::addFontName(const uint16_t* faceName) {
  KwpFontRecord record;
  record.clear();
  record.setFaceName(faceName);
  return findOrAdd(record);
}

int32_t KwpFontTable::addFontName8(const char* faceName) {
  // The name is in the Korean double-byte code page: converted to UTF-16,
  // not its byte pairs joined.
  uint16_t units[64] = {};
  if (faceName != nullptr) {
    KrString name;
    ConvertKscToUnicodeString(name, faceName, static_cast<int32_t>(std::strlen(faceName)));
    for (int32_t i = 0; i < name.length() && i < 63; ++i) units[i] = name.at(i).ucs;
  }
  return addFontName(units);
}

bool KwpFontTable::copyFrom(const KwpFontTable& source) {
  if (&source == this) return true;
  uint32_t n = source.count();
  if (!resize(n * sizeof(KwpFontRecord))) return false;
  if (n > 0) std::memcpy(data(), source.data(), n * sizeof(KwpFontRecord));
  return true;
}
