/*
 * Keeps a page's records in an owned array and moves the page to and from its stream form. Reading
 * takes the header, the name, then the blocks; a kind-3 payload is unpacked into memory and its
 * records are created by type and appended. Writing follows the same order, with a block writer
 * that calls back for the records. Lookups go through an optional order map, while writing, sizing
 * and deleting use stored order, so a map changes what callers see but not what is saved.
 */
#include "kwp/records/KrObjectList.h"

#include <new>

#include "common/streams/KrBlockHeader.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrRecordStream.h"
#include "common/streams/KrStreamIO.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrRecordFactory.h"

namespace {

// The types a kind-3 block creates; every other type is passed over (106
// and 107 among them).
bool IsItemType(uint8_t type) {
  switch (type) {
    case 55:
    case 56:
    case 57:
    case 58:
    case 64:
    case 78:
    case 79:
    case 94:
    case 96:
    case 98:
    case 101:
    case 102:
    case 104:
    case 105:
    case 108:
    case 109:
      return true;
    default:
      return false;
  }
}

int32_t WriteItems(KrIODevice* out, void* context) {
  const auto* list = static_cast<const KrObjectList*>(context);
  int32_t written = 0;
  // Stored order is written and empty slots leave no trace, so a page with null slots comes back
  // with fewer items.
  for (int32_t i = 0; i < list->count(); ++i) {
    const KrDrawRecord* item = list->storedAt(i);
    if (item != nullptr) written += item->write(out);
  }
  // An empty page still has a payload the block can hold.
  return written > 0 ? written : 1;
}

}  // namespace

KrObjectList::~KrObjectList() {
  clearItems();
  delete m_pOrder;
}

KrDrawRecord* KrObjectList::itemAt(int32_t i) const {
  if (i < 0 || i >= count()) return nullptr;
  // A map shorter than the list covers just its first entries; later indices fall through to the
  // stored item.
  if (m_pOrder != nullptr && static_cast<uint32_t>(i) < m_pOrder->count()) {
    const int32_t mapped = *m_pOrder->elementAt(static_cast<uint32_t>(i));
    if (mapped != i) return storedAt(mapped);
  }
  return storedAt(i);
}

bool KrObjectList::append(KrDrawRecord* record) {
  if (record == nullptr) return false;
  if (!m_items.append(record)) {
    // The list owns the record from the moment of the call, so a caller must not touch it after
    // false.
    delete record;
    return false;
  }
  return true;
}

bool KrObjectList::resize(int32_t n) {
  if (n < 0) return false;
  const int32_t old = count();
  // Slots are emptied as their records go, so no deleted pointer is left behind should the array's
  // resize fail.
  for (int32_t i = n; i < old; ++i) {
    delete *m_items.elementAt(static_cast<uint32_t>(i));
    *m_items.elementAt(static_cast<uint32_t>(i)) = nullptr;
  }
  if (!m_items.resize(static_cast<uint32_t>(n) * sizeof(KrDrawRecord*))) return false;
  // New slots are set to null because the loops over the items test for it.
  for (int32_t i = old; i < n; ++i) *m_items.elementAt(static_cast<uint32_t>(i)) = nullptr;
  if (gridIndex >= n) gridIndex = -1;
  return true;
}

KrDrawRecord* KrObjectList::replaceAt(int32_t i, KrDrawRecord* record) {
  // For an index out of range the caller gets its own record back, so in either case it owns
  // whatever is returned.
  if (i < 0 || i >= count()) return record;
  KrDrawRecord** slot = m_items.elementAt(static_cast<uint32_t>(i));
  KrDrawRecord* old = *slot;
  *slot = record;
  return old;
}

void KrObjectList::clearItems() {
  for (uint32_t i = 0; i < m_items.count(); ++i) delete *m_items.elementAt(i);
  m_items.resize(0);
  gridIndex = -1;
}

bool KrObjectList::setOrderMap(const int32_t* order, int32_t n) {
  delete m_pOrder;
  m_pOrder = nullptr;
  if (order == nullptr || n <= 0) return true;
  m_pOrder = new (std::nothrow) KrTypedArray<int32_t>();
  if (m_pOrder == nullptr) return false;
  for (int32_t i = 0; i < n; ++i) {
    // An entry outside the list maps to itself: with 3 items, {2, 7, 0} becomes {2, 1, 0}. The
    // check uses the count at this moment, so a map is to be set once the items are in place.
    const int32_t v = order[i] >= 0 && order[i] < count() ? order[i] : i;
    if (!m_pOrder->append(v)) {
      delete m_pOrder;
      m_pOrder = nullptr;
      return false;
    }
  }
  return true;
}

KrCellGrid* KrObjectList::findGrid() const {
  const int32_t format = KrGetFileFormat();
  // The marked index counts for file formats 1 and 14 alone, and the type test makes a mark that
  // no longer names a grid fall back to the scan.
  if (gridIndex >= 0 && gridIndex < count() && (format == 1 || format == 14)) {
    KrDrawRecord* marked = itemAt(gridIndex);
    if (marked != nullptr && marked->typeId() == KrCellGrid::kType) return static_cast<KrCellGrid*>(marked);
  }
  for (int32_t i = 0; i < count(); ++i) {
    KrDrawRecord* item = itemAt(i);
    if (item != nullptr && item->typeId() == KrCellGrid::kType) return static_cast<KrCellGrid*>(item);
  }
  return nullptr;
}

const KrGridSpan* KrObjectList::gridSpanAt(int32_t index, uint8_t kind) const {
  const KrCellGrid* grid = findGrid();
  return grid != nullptr ? grid->spanAt(index, kind) : nullptr;
}

uint16_t KrObjectList::gridCellFormat(int32_t row, int32_t column) const {
  const KrCellGrid* grid = findGrid();
  return grid != nullptr ? grid->cellFormat(row, column) : KrGridSpan::kNoFormat;
}

void KrObjectList::readItems(KrIODevice* device, uint32_t length) {
  KrReadRecords(device, length, [&](uint8_t type, uint32_t size) {
    if (!IsItemType(type)) return;
    KrDrawRecord* record = KrCreateRecord(type);
    if (record == nullptr) return;
    record->read(device, size);
    // A list that cannot grow goes on reading: every record is positioned
    // by its header.
    append(record);
  });
}

int32_t KrObjectList::read(KrIODevice* device, uint32_t length) {
  if (device == nullptr) return 0;
  // The count of bytes taken starts at this position, and the seeks below are made from it, so a
  // part that leaves the device elsewhere does not shift the next one.
  const int32_t start = device->tell();
  int64_t taken = 0;
  // The page header: the fields a shorter body holds.
  uint8_t type = 0;
  uint32_t size = 0;
  if (length >= static_cast<uint32_t>(kKrRecordHeaderSize) &&
      KrReadRecordHeader(device, &type, &size) == kKrRecordHeaderSize) {
    const uint32_t room = length - kKrRecordHeaderSize;
    // A size field larger than the region is cut to what the region holds.
    if (size > room) size = room;
    taken += kKrRecordHeaderSize;
    if (size != 0) {
      KrRecordReader body(device, size);
      body.i32(&width);
      body.i32(&height);
      // A shorter body leaves the later fields at their defaults.
      body.u8(&kind);
      body.i32(&value);
      body.i32(&listId);
      taken += body.consumed();
      body.finish();
    }
  }
  // The name.
  if (taken + 4 <= length) {
    uint32_t n = 0;
    KrReadU32(device, &n);
    const uint64_t room = (length - taken - 4) / 2;
    // With 10 bytes left after the count, a count of 1000 is cut to 5 units.
    const uint32_t units = n > room ? static_cast<uint32_t>(room) : n;
    KrString text;
    KrReadChars(device, text, static_cast<int32_t>(units));
    name = text;
    taken += 4 + 2 * static_cast<int64_t>(units);
  }
  // The blocks.
  while (taken + kKrBlockHeaderSize <= length) {
    device->seek(static_cast<int32_t>(start + taken));
    KrBlockHeader header;
    if (KrReadBlockHeader(device, &header) != kKrBlockHeaderSize) break;
    taken += kKrBlockHeaderSize;
    if (header.raw == 0) continue;
    const int64_t remaining = static_cast<int64_t>(length) - taken;
    if (header.kind == kKrBlockItems || header.kind == 4 || header.kind == 16) {
      int32_t payloadLength = 0;
      uint8_t* payload = KrReadBlockPayload(device, header, remaining, &payloadLength, true);
      if (payload != nullptr && header.kind == kKrBlockItems && payloadLength > 0) {
        KrMemStream stream(payload, payloadLength);
        readItems(&stream, static_cast<uint32_t>(payloadLength));
      }
      KrFree(payload);
    }
    if (header.stored > remaining) break;  // a block past the region's end
    taken += header.stored;
  }
  // The item array is trimmed to its count.
  m_items.resize(m_items.count() * static_cast<uint32_t>(sizeof(KrDrawRecord*)));
  // The device ends at the region's end however much was understood, so a caller can go on with
  // what follows.
  device->seek(static_cast<int32_t>(start + static_cast<int64_t>(length)));
  return static_cast<int32_t>(taken > length ? length : taken);
}

int32_t KrObjectList::write(KrIODevice* device) const {
  if (device == nullptr) return 0;
  const int32_t start = device->tell();
  {
    KrRecordWriter header(device, kType);
    header.i32(width);
    header.i32(height);
    header.u8(kind);
    header.i32(value);
    header.i32(listId);
    if (header.finish() != kKrRecordHeaderSize + kBodySize) return 0;
  }
  const int32_t units = name.length();
  if (KrWriteU32(device, static_cast<uint32_t>(units)) != 4 || KrWriteChars(device, name, units) != 2 * units) {
    return 0;
  }
  int64_t size = 0;
  serialSize(&size);
  // The hint is the uncompressed size of the whole page, header and name included, clamped to fit
  // 32 bits; it overstates the records alone.
  const int32_t hint = size < 0x7FFF0000 ? static_cast<int32_t>(size) : 0x7FFF0000;
  if (KrWriteBlock(device, kKrBlockItems, 0, hint, WriteItems, const_cast<KrObjectList*>(this)) <= 0) return 0;
  // Measured on the device, since compression can make the block shorter than the computed size.
  return device->tell() - start;
}

void KrObjectList::serialSize(int64_t* total) const {
  if (total == nullptr) return;
  // Items add to this running sum, and the sum is added to the caller's total, so a caller wanting
  // one page's size starts from zero.
  int64_t bytes = kKrRecordHeaderSize + kBodySize + 4 + 2 * static_cast<int64_t>(name.length()) + kKrBlockHeaderSize;
  for (int32_t i = 0; i < count(); ++i) {
    if (const KrDrawRecord* item = storedAt(i)) item->serialSize(&bytes);
  }
  *total += bytes;
}

int32_t KrObjectListSerialSize(const KrObjectList* list) {
  if (list == nullptr) return 0;
  int64_t size = 0;
  list->serialSize(&size);
  return size < 0x7FFF0000 ? static_cast<int32_t>(size) : 0x7FFF0000;
}

int32_t KrObjectListSerialise(const KrObjectList* list, uint8_t* out, int32_t capacity) {
  if (list == nullptr || out == nullptr || capacity <= 0) return 0;
  KrMemStream stream(out, capacity);
  const int32_t written = list->write(&stream);
  // A stream that had to grow has moved to a buffer of its own: the bytes
  // do not fit the caller's.
  if (written <= 0 || stream.ownsBuffer()) return 0;
  return written;
}

KrObjectList* KrObjectListFromBytes(const uint8_t* data, int32_t length) {
  if (data == nullptr || length <= 0) return nullptr;
  auto* list = new KrObjectList();
  if (list == nullptr) return nullptr;
  KrMemStream stream(const_cast<uint8_t*>(data), length);
  // The byte count is not looked at: a short or damaged buffer still gives a list, holding what
  // could be read.
  list->read(&stream, static_cast<uint32_t>(length));
  return list;
}
