/*
 * Small null-tolerant operations on fixed records that the caller owns: filling, clearing, reading
 * or writing one word, and two hooks that leave their argument untouched.
 */
#include "viewer/views/KrRecordHelpers.h"

#include <cstring>

void KrResetRange16(int32_t record[4]) {
  if (record == nullptr) return;
  for (int i = 0; i < 4; ++i) record[i] = -1;
}

void KrClearRecord32(void* record) {
  if (record != nullptr) std::memset(record, 0, 32);
}

int32_t KrGetRecordWord7(const int32_t* record) { return record != nullptr ? record[6] : 0; }

void KrSetRecordWord7(int32_t* record, int32_t value) {
  if (record != nullptr) record[6] = value;
}

void KrIgnoreRangeRecord(void*) {}

void KrIgnoreContextRecord(void*) {}
