// The event queue: 32 slots in the engine context holding copies of queued
// command records, oldest first and compact (every slot behind the last
// record is null). The copies live in the heap's fixed pools, so queued work
// survives the release of the main pool at document close. The queue takes
// no lock: only the side that holds the engine's turn touches it.
//
// A record, as far as the queue reads it: 16-bit command code at offset 0 and
// the record's total length in bytes, 16-bit, at offset 2 (machine order).
#pragma once

#include <cstddef>
#include <cstdint>

struct KrEngineCommand;
struct KrRecentAction;

// Buffers owned by queued records and freed with them (pointer-sized
// fields, at any alignment).
// A record's header holds the host callback, so it is 12 bytes on 32-bit
// targets and 16 here; the payload offsets below move with it.
constexpr size_t kKrCommandHeaderBytes = 8 + sizeof(void*);
constexpr int32_t kKrPrintJobCode = 16;
constexpr size_t kKrPrintJobTitleOffset = 1048 + kKrCommandHeaderBytes;
constexpr size_t kKrPrintJobTextOffset = kKrPrintJobTitleOffset + sizeof(void*);
constexpr int32_t kKrFileListJobCode = 1542;
constexpr size_t kKrFileListPathsOffset = 1028 + kKrCommandHeaderBytes;
// The open job with a password (code 1): the second 1,024-byte field holds
// the password; it is wiped before the record's memory is given back.
constexpr int32_t kKrOpenExJobCode = 1;
constexpr size_t kKrOpenExSecretOffset = 1024 + kKrCommandHeaderBytes;
constexpr size_t kKrOpenExSecretSize = 1024;

// How long a post waits for room in a full queue before it gives up: the
// bound holds both in time and in turns lent, so it also holds when a pump
// returns at once because nothing can run.
constexpr uint32_t kKrQueueWaitLimitMs = 2000;
constexpr int kKrQueueWaitPumpMs = 50;
constexpr int kKrQueueWaitMaxPumps = kKrQueueWaitLimitMs / kKrQueueWaitPumpMs;

// A fixed-pool copy of `record` (its length in bytes), or null when the pool
// has no room or the record is shorter than its own header.
KrEngineCommand* KrQueueCopyRecord(const KrEngineCommand* record);
// Appends a copy of `record`; 1, or 0 when it could not be queued.
int KrQueuePost(const KrEngineCommand* record);
// Takes the oldest record off the queue; the caller frees it with KrFreeRecord.
KrEngineCommand* KrQueuePop();
// The newest record, left in the queue; null when empty.
KrEngineCommand* KrQueuePeekNewest();
// 1 when any slot holds a record with that command code.
int KrQueueHasType(int32_t code);
// Keeps the oldest record with that code and frees every later one; 1 when any was removed.
int KrQueueRemoveType(int32_t code);
// Frees the records from slots[0] up to the first null slot (at most 32) and
// clears their slots; clears *count when given.
void KrFreeRecords(KrEngineCommand** slots, int32_t* count);
// Frees everything still queued.
void KrQueueClear();
// Frees the buffers a record owns (codes 16 and 1542), wipes the password
// of an open job with one (code 1), then frees the copy.
void KrFreeRecord(KrEngineCommand* record);

void KrSetRecentAction(int32_t code);
// The recent-action stamp {code, tick}; null without a context.
KrRecentAction* KrGetRecentAction();
