#include "kwp/records/KrRunList.h"

#include "common/streams/KrRecordStream.h"
#include "font/KrBidi.h"

KrRunList::~KrRunList() { resize(0); }

KrTextRun* KrRunList::appendRun() {
  if (runCount() >= kMaxRuns) return nullptr;
  KrTextRun* run = new KrTextRun();
  if (run == nullptr) return nullptr;
  if (!runs.append(run)) {
    delete run;
    return nullptr;
  }
  return run;
}

bool KrRunList::resize(int32_t n) {
  if (n < 0 || n > kMaxRuns) return false;
  while (runCount() > n) {
    delete *runs.elementAt(static_cast<uint32_t>(runCount() - 1));
    runs.resize(static_cast<uint32_t>(runCount() - 1) * sizeof(KrTextRun*));
  }
  while (runCount() < n) {
    if (appendRun() == nullptr) return false;
  }
  return true;
}

int32_t KrRunList::textLength() const {
  int64_t n = 0;
  for (int32_t r = 0; r < runCount(); ++r) n += runAt(r)->unitCount();
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

KrString KrRunList::text() const {
  KrString s;
  for (int32_t r = 0; r < runCount(); ++r) s += runAt(r)->text();
  return s;
}

bool KrRunList::addLanguageRange(uint16_t language, uint16_t first, uint16_t last) {
  return ranges.append(KrLanguageRange{language, first, last});
}

bool KrRunList::isRightToLeft() {
  if (rightToLeft != 0) {
    if (rangeCount() == 0) {
      const int32_t n = textLength();
      addLanguageRange(1, 0, static_cast<uint16_t>(n > 0 ? n - 1 : 0xFFFF));
    }
    return true;
  }
  for (uint32_t i = 0; i < ranges.count(); ++i) {
    if (IsRtlLanguage(ranges.elementAt(i)->language)) return true;
  }
  return false;
}

bool KrRunList::endsWithNbsp() const {
  const KrTextRun* last = runAt(runCount() - 1);
  return last != nullptr && last->unitCount() > 0 && last->unitAt(last->unitCount() - 1) == 0x00A0;
}

void KrRunList::clearMarks() {
  for (int32_t r = 0; r < runCount(); ++r) runAt(r)->clearMarks();
}

int32_t KrRunList::read(KrIODevice* device, uint32_t length) {
  KrRecordReader body(device, length);
  readRect(body);
  body.u8(&hidden);
  int8_t k = 0;
  body.i8(&k);
  resize(0);
  int64_t runBytes = 0;
  // A negative count (128 runs or more) yields no runs.
  for (int32_t i = 0; i < k && !body.failed(); ++i) {
    KrTextRun* run = appendRun();
    if (run == nullptr) break;
    runBytes += run->read(body);
  }
  if (!body.failed() && length > 18 + runBytes) {
    int16_t r = 0;
    body.i16(&r);
    ranges.resize(0);
    if (r > 0 && body.has(6 * static_cast<uint64_t>(r))) {
      for (int32_t i = 0; i < r; ++i) {
        KrLanguageRange range{0, 65535, 65535};
        body.u16(&range.language);
        body.u16(&range.first);
        body.u16(&range.last);
        ranges.append(range);
      }
    }
    body.u8(&rightToLeft);
    if (body.longerThan(body.consumed())) body.i32(&value);
    if (body.longerThan(body.consumed())) body.i16(&angle);
    if (body.longerThan(body.consumed())) body.u8(&value8);
    if (body.longerThan(body.consumed())) {
      body.i32(&centreX);
      body.i32(&centreY);
    }
    if (body.longerThan(body.consumed())) body.u8(&selectionExcluded);
  }
  return body.finish();
}

int32_t KrRunList::write(KrIODevice* device) const {
  KrRecordWriter body(device, kType);
  writeRect(body);
  body.u8(hidden);
  const int32_t k = runCount() > kMaxRuns ? kMaxRuns : runCount();
  body.u8(static_cast<uint8_t>(k));
  for (int32_t i = 0; i < k; ++i) runAt(i)->write(body);
  const uint32_t r = ranges.count() > 0x7FFF ? 0x7FFF : ranges.count();
  body.u16(static_cast<uint16_t>(r));
  for (uint32_t i = 0; i < r; ++i) {
    const KrLanguageRange* range = ranges.elementAt(i);
    body.u16(range->language);
    body.u16(range->first);
    body.u16(range->last);
  }
  body.u8(rightToLeft);
  body.i32(value);
  body.u16(static_cast<uint16_t>(angle));
  body.u8(value8);
  body.i32(centreX);
  body.i32(centreY);
  body.u8(selectionExcluded);
  return body.finish();
}

void KrRunList::serialSize(int64_t* total) const {
  if (total == nullptr) return;
  int64_t bytes = 37 + 6 * static_cast<int64_t>(ranges.count());
  const int32_t k = runCount() > kMaxRuns ? kMaxRuns : runCount();
  for (int32_t i = 0; i < k; ++i) bytes += runAt(i)->serialSize();
  *total += kKrRecordHeaderSize + bytes;
}
