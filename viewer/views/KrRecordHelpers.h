// Helpers for small fixed records of the view and sheet layers. Which fields
// the seventh word stands for belongs to the sheet code that calls them.
#pragma once

#include <cstdint>

// Sets the four 32-bit words of a 16-byte range record to -1 (no range).
void KrResetRange16(int32_t record[4]);
// Sets a 32-byte record to zero.
void KrClearRecord32(void* record);
// The seventh 32-bit word (bytes 24-27) of a record of at least 28 bytes.
int32_t KrGetRecordWord7(const int32_t* record);
void KrSetRecordWord7(int32_t* record, int32_t value);
// Take one record and do nothing (the formula-range window and the context
// set-up call them where other builds do work).
void KrIgnoreRangeRecord(void* record);
void KrIgnoreContextRecord(void* record);
