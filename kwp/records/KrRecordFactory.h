// The record factory of page lists: a new default record for each drawing
// record type the stream carries.
#pragma once

#include <cstdint>

class KrDrawRecord;
class KrObjectList;
class KrRunList;
class KrTextRun;

// A new record for types 55, 56, 57, 58, 64, 78, 79, 94, 96, 98, 101, 102,
// 104, 105, 108 and 109; null for any other type (or when memory is short).
KrDrawRecord* KrCreateRecord(int32_t type);
// Creates a record and appends it to the list; null for an unknown type, a
// missing list or a list that cannot grow.
KrDrawRecord* KrAppendRecord(KrObjectList* list, int32_t type);
// An empty run appended to the text line; null when it cannot be.
KrTextRun* KrAppendRun(KrRunList* line);
