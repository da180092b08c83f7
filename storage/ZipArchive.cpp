// The ZIP reader. Records read (little-endian):
//
//   end of central directory (22 bytes + comment), signature 50 4B 05 06:
//     4 disk  6 directory disk  8 entries here  10 entries  12 directory size
//     16 directory offset  20 comment length
//   central header (46 bytes + name + extra + comment), signature 50 4B 01 02:
//     4 made by  6 needed  8 flags  10 method  12 DOS time  14 DOS date  16 CRC
//     20 compressed  24 uncompressed  28 name len  30 extra len  32 comment len
//     34 start disk  36 internal attr  38 external attr  42 local header offset
//   local header (30 bytes + name + extra), signature 50 4B 03 04:
//     4 needed  6 flags  8 method  10 DOS time  12 DOS date  14 CRC  18 compressed
//     22 uncompressed  26 name len  28 extra len
//
// Every offset from the archive is widened to 64 bits, shifted by the bytes
// that precede the archive and checked against the source before use. The
// central directory is indexed once at open (header offsets and names), so
// reaching entry n is one seek and a name lookup is a hash probe.
#include "storage/ZipArchive.h"

#include <zlib.h>

#include <atomic>
#include <new>
#include <cstring>

#include "common/context/KrFile.h"
#include "common/streams/KrFileObject.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "common/text/KrString.h"
#include "storage/KrHeapVector_p.h"
#include "storage/ZipKeys_p.h"
#include "storage/ZipWriter_p.h"

namespace {

// One result for the whole process, not one per archive: a call on another handle overwrites it.
// Relaxed order is enough because no other data is published through it.
std::atomic<int32_t> g_lastResult{0};
// Read at each extraction, so a change also applies to archives that are already open.
ZipLimits g_limits;

constexpr uint32_t kBufferSize = 16384;
constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kLocalSize = 30;

// Inner codes.
constexpr int32_t kInnerOk = 0;
constexpr int32_t kInnerInput = -1;
// From here on the values keep clear of zlib's own codes (-1 to -6), which readEntry can return
// unchanged. Both kinds are turned into kZip results before anything is stored for the caller.
constexpr int32_t kInnerNoMore = -100;
constexpr int32_t kInnerBadParam = -102;
constexpr int32_t kInnerInvalid = -103;
constexpr int32_t kInnerNoMemory = -104;
constexpr int32_t kInnerCrc = -105;
constexpr int32_t kInnerPassword = -106;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int32_t Store(int32_t result) {
  g_lastResult.store(result, std::memory_order_relaxed);
  return result;
}

// Builds the object in memory from KrCalloc, so it has to be released with HeapDelete and not with
// delete. Null when there is no memory.
template <typename T>
T* HeapNew() {
  void* room = KrCalloc(1, static_cast<int32_t>(sizeof(T)));
  return room != nullptr ? new (room) T() : nullptr;
}
// Runs the destructor before the memory goes back. Null is accepted, which lets error paths
// release objects that were never created.
template <typename T>
void HeapDelete(T* object) {
  if (object == nullptr) return;
  object->~T();
  KrFree(object);
}

char* HeapCopy(const char* text) {
  const size_t n = std::strlen(text);
  // Keeps n + 1, the text with its terminator, within the int32_t that KrMalloc takes.
  if (n > 0x7FFFFFF0u) return nullptr;
  char* copy = static_cast<char*>(KrMalloc(static_cast<int32_t>(n + 1)));
  if (copy != nullptr) std::memcpy(copy, text, n + 1);
  return copy;
}

// 32-bit FNV-1a over the name's bytes. Case and separators count, and the cast to uint8_t keeps
// bytes above 0x7F from being sign-extended into the hash.
uint32_t NameHash(const char* name, uint32_t length) {
  uint32_t h = 2166136261u;
  for (uint32_t i = 0; i < length; ++i) h = (h ^ static_cast<uint8_t>(name[i])) * 16777619u;
  return h;
}

// The source: an engine file or a memory block. Memory reads copy what
// remains; a short file read sets the sticky error flag.
struct ZipSource {
  KrFile* file = nullptr;  // owned when ownsFile
  uint8_t ownsFile = 0;
  uint8_t error = 0;
  const uint8_t* block = nullptr;  // borrowed
  uint32_t length = 0;
  uint32_t position = 0;
  uint32_t size = 0;

  // The end position itself is accepted. A file's size comes from an int32_t tell, so any position
  // within it survives the cast below.
  bool seek(uint64_t at) {
    if (at > size) return false;
    if (file == nullptr) {
      position = static_cast<uint32_t>(at);
      return true;
    }
    return KrFileSeek(file, static_cast<int32_t>(at), 0) == 0;
  }
  uint32_t read(void* out, uint32_t n) {
    if (file == nullptr) {
      // Cannot wrap: seek admits positions up to size, which equals length for a memory block, and
      // read adds no more than what is left.
      const uint32_t left = length - position;
      const uint32_t take = n < left ? n : left;
      if (take != 0) std::memcpy(out, block + position, take);
      position += take;
      return take;
    }
    const int32_t got = KrFileRead(file, out, static_cast<int32_t>(n));
    const uint32_t done = got > 0 ? static_cast<uint32_t>(got) : 0;
    if (done < n) error = 1;
    return done;
  }
  // Exactly n bytes at `at`, or false.
  bool readAt(uint64_t at, void* out, uint32_t n) {
    // The sum is 64-bit, so an offset built from several 32-bit header fields is compared without
    // wrapping.
    if (at + n > size || !seek(at)) return false;
    return read(out, n) == n;
  }
  void close() {
    if (file != nullptr && ownsFile) KrFileClose(file);
    file = nullptr;
  }
};

struct ZipOpenEntry {
  uint8_t input[kBufferSize];
  z_stream stream;
  // Set only after inflateInit2 succeeded; closeEntry calls inflateEnd on this flag alone.
  uint8_t inflateReady = 0;
  uint64_t dataPosition = 0;  // next compressed byte in the source
  uint32_t crc = 0;
  // Bytes not yet fetched from the source. Fetched but unused ones are counted by stream.avail_in,
  // so what is left of the entry is the sum of both.
  uint32_t remainingCompressed = 0;
  uint32_t remainingUncompressed = 0;
  uint16_t method = 0;
  // Stored bytes are handed out as they are: no decryption, no inflating and no CRC.
  uint8_t raw = 0;
  uint8_t encrypted = 0;
  ZipKeys keys;
  uint32_t headerLeft = 0;  // encryption-header bytes still to consume
  uint8_t checkByte = 0;
  // Tells closeEntry that the data ran to its end, which is its condition for judging the CRC.
  uint8_t ended = 0;
};

struct ZipCentral {
  uint16_t madeBy, needed, flags, method;
  uint32_t dosDateTime, crc, compressedSize, uncompressedSize;
  uint16_t nameLength, extraLength, commentLength, startDisk, internalAttributes;
  uint32_t externalAttributes;
  uint64_t localOffset;  // shifted by the prefix bytes
  // The name as stored, cut to the capacity; entryInfo applies the name rule to its own copy.
  char name[kZipNameCapacity];
};

struct ZipIndexEntry {
  uint64_t centralOffset;
  // An offset and not a pointer, so it stays valid however the pool grows.
  uint32_t nameOffset;  // into the name pool (the name after the name rule)
  uint32_t nameLength;
};

}  // namespace

struct ZipReader {
  ZipSource source;
  uint32_t entryCount = 0;
  uint16_t commentLength = 0;
  uint64_t prefixBytes = 0;
  int32_t current = -1;  // entry whose central header is loaded
  ZipCentral central = {};
  uint64_t endRecordPosition = 0;
  uint32_t directorySize = 0;
  uint64_t directoryOffset = 0;
  ZipOpenEntry* open = nullptr;  // owned
  int32_t openIndex = -1;
  ZipEntryInfo cached = {};
  int32_t cachedIndex = -1;
  char* password = nullptr;      // owned
  uint8_t* copyBuffer = nullptr;  // owned
  // The folder relative extraction targets are joined to; a handle without
  // one takes absolute targets only (never the filesystem root).
  char baseDirectory[kZipNameCapacity] = "";
  uint8_t baseSet = 0;
  uint32_t extracted = 0;
  // Bytes written to files over the life of the handle, measured against maxWrittenPerArchive;
  // `extracted` restarts with each extraction.
  uint64_t written = 0;
  KrHeapVector<ZipIndexEntry> index;
  KrHeapVector<char> namePool;
  KrHeapVector<int32_t> buckets;  // open addressing over `index`, -1 empty
  // One item per indexed entry: 0 not judged yet, 1 CRC matched, -1 it did not.
  KrHeapVector<int8_t> crcStatus;

  ~ZipReader() {
    // Ends a zlib stream that is still running, and needs crcStatus, which is destroyed only after
    // this body.
    closeEntry();
    source.close();
    if (password != nullptr) KrFree(password);
    if (copyBuffer != nullptr) KrFree(copyBuffer);
  }

  int32_t closeEntry();
  bool findEndRecord();
  int32_t openArchive();
  bool buildIndex();
  int32_t readCentral(int32_t n);
  int32_t checkLocal(uint64_t* dataOffset, uint64_t* extraOffset, uint32_t* extraSize);
  int32_t entryInfo(int32_t n, ZipEntryInfo* info);
  int32_t openEntry(int32_t n, bool raw);
  int32_t readEntry(uint8_t* out, uint32_t length);
  int32_t extractToMemory(int32_t n, uint8_t* out, uint32_t length, bool raw);
  int32_t extractToFile(int32_t n, const char* path, bool raw);
  int32_t find(const char* name, uint32_t length);
  bool declaredSizeAllowed() const;
};

// ---- the name rule and attributes ------------------------------------------

namespace {

// Drops drive letters, leading separators and everything up to a "..".
void ApplyNameRule(char* name) {
  // Starts over after each cut, because a cut can expose a new drive or separator. "C:\a\..\b"
  // becomes "\a\..\b", then "a\..\b", then "b". Every cut shortens the name, so the loop ends.
  static const char* const kParents[] = {"\\..\\", "\\../", "/../", "/..\\"};
  for (bool changed = true; changed;) {
    changed = false;
    const size_t n = std::strlen(name);
    if (n >= 2 && name[1] == ':') {
      // The count includes the terminator: "C:ab" has n = 4 and moves 3 bytes. The two moves below
      // count the same way.
      std::memmove(name, name + 2, n - 1);
      changed = true;
      continue;
    }
    if (n >= 1 && (name[0] == '\\' || name[0] == '/')) {
      std::memmove(name, name + 1, n);
      changed = true;
      continue;
    }
    for (const char* parent : kParents) {
      const char* hit = std::strstr(name, parent);
      if (hit != nullptr) {
        const size_t cut = static_cast<size_t>(hit - name) + 4;
        std::memmove(name, name + cut, n - cut + 1);
        changed = true;
        break;
      }
    }
  }
}

uint32_t Attributes(uint16_t madeBy, uint32_t external) {
  const uint8_t host = static_cast<uint8_t>(madeBy >> 8);
  // The high byte of "made by" names the host system. These four keep DOS attribute bits in the
  // low byte, which are taken over directly.
  if (host == 0 || host == 7 || host == 11 || host == 14) return external & 0x37;
  uint32_t attributes = 0x20;
  // Other hosts are read as Unix modes in the upper 16 bits: 0x40000000 is the directory bit and
  // 0x00800000 the owner's write bit. A folder with mode 0755 (0x41ED0000) gives 0x30, a file with
  // mode 0444 (0x81240000) gives 0x21.
  if (external & 0x40000000u) attributes |= 0x10;
  if (!(external & 0x00800000u)) attributes |= 0x01;
  return attributes;
}

}  // namespace

// ---- open ---------------------------------------------------------------------

bool ZipReader::findEndRecord() {
  const uint64_t size = source.size;
  const uint64_t span = size < 65535 ? size : 65535;
  const uint64_t regionStart = size - span;
  uint8_t window[1540];
  // Windows of up to 1,540 bytes scanned from their end, the first ending at
  // the end of the source, each next one ending 1,536 bytes further back (so
  // a signature across two windows is seen).
  for (uint64_t windowEnd = size; windowEnd > regionStart; windowEnd -= 1536) {
    // A source of 4,000 bytes is searched as 2460 to 4000, 924 to 2464 and 0 to 928. Neighbours
    // share 4 bytes, one more than a split signature needs.
    const uint64_t windowStart = windowEnd >= regionStart + 1540 ? windowEnd - 1540 : regionStart;
    const uint32_t length = static_cast<uint32_t>(windowEnd - windowStart);
    if (length < 4 || !source.readAt(windowStart, window, length)) return false;
    // The first i tested is length - 4, the last place where four bytes fit. Going backwards finds
    // the signature nearest the end; one at offset 0 of the source does not count.
    for (uint32_t i = length - 3; i-- > 0;) {
      if (window[i] == 0x50 && window[i + 1] == 0x4B && window[i + 2] == 0x05 &&
          window[i + 3] == 0x06 && windowStart + i != 0) {
        endRecordPosition = windowStart + i;
        return true;
      }
    }
    // Stops before the next step would take windowEnd below regionStart; near the start of the
    // source the unsigned subtraction would wrap.
    if (windowStart == regionStart || windowEnd < regionStart + 1536) return false;
  }
  return false;
}

int32_t ZipReader::openArchive() {
  if (!findEndRecord()) return kInnerInvalid;
  uint8_t end[kEndRecordSize];
  if (!source.readAt(endRecordPosition, end, kEndRecordSize)) return kInnerInput;
  const uint16_t disk = Le16(end + 4);
  const uint16_t directoryDisk = Le16(end + 6);
  const uint16_t entriesHere = Le16(end + 8);
  const uint16_t entries = Le16(end + 10);
  directorySize = Le32(end + 12);
  const uint32_t offset = Le32(end + 16);
  commentLength = Le16(end + 20);
  // An archive spread over several disks is refused.
  if (disk != 0 || directoryDisk != 0 || entriesHere != entries) return kInnerInvalid;
  const uint64_t directoryEnd = static_cast<uint64_t>(offset) + directorySize;
  if (endRecordPosition < directoryEnd) return kInnerInvalid;
  // The directory is taken to end where the end record starts, and any gap is data in front of the
  // archive. With the end record at 1500, offset 1000 and size 300, the prefix is 200, the
  // directory starts at 1200, and a local header offset of 0 means byte 200.
  prefixBytes = endRecordPosition - directoryEnd;
  directoryOffset = offset + prefixBytes;
  entryCount = entries;
  // A lying count: every central header takes at least 46 bytes.
  if (static_cast<uint64_t>(entryCount) * kCentralSize > directorySize) return kInnerInvalid;
  if (!buildIndex()) return kInnerNoMemory;
  // Loading entry 0 makes the open fail when even the first header is unusable: buildIndex does
  // not report a walk that broke off, but readCentral then finds no index entry. An archive
  // without entries opens.
  if (entryCount != 0) {
    const int32_t first = readCentral(0);
    if (first != kInnerOk) return first;
  }
  return kInnerOk;
}

// Walks the central directory once: header offsets and ruled names. A walk
// that breaks off leaves the later entries unindexed (reaching them fails).
bool ZipReader::buildIndex() {
  if (!index.reserve(entryCount) || !crcStatus.reserve(entryCount)) return false;
  uint64_t at = directoryOffset;
  uint8_t header[kCentralSize];
  char name[kZipNameCapacity];
  for (uint32_t i = 0; i < entryCount; ++i) {
    if (!source.readAt(at, header, kCentralSize) || Le32(header) != 0x02014B50u) break;
    const uint16_t nameLength = Le16(header + 28);
    // A longer name is indexed by its first kZipNameCapacity - 1 bytes.
    const uint32_t keep = nameLength < kZipNameCapacity ? nameLength : kZipNameCapacity - 1;
    if (!source.readAt(at + kCentralSize, name, keep)) break;
    name[keep] = '\0';
    ApplyNameRule(name);
    const uint32_t length = static_cast<uint32_t>(std::strlen(name));
    // The pool's size before the append is where this name will start.
    ZipIndexEntry entry = {at, namePool.size(), length};
    if (!namePool.append(name, length) || !index.push(entry)) return false;
    // Room was reserved above, so the result is not tested. One push for each index entry keeps
    // the two vectors the same size.
    crcStatus.push(0);
    // Advances by the full name length even when the name was cut, or the next header would be
    // missed.
    at += kCentralSize + static_cast<uint64_t>(nameLength) + Le16(header + 30) + Le16(header + 32);
  }
  // A power of two, so the hash is reduced with a mask, and at least twice the number of entries:
  // 100 entries get 256 buckets. Since half the buckets or more stay empty, every probe reaches an
  // empty one and ends.
  uint32_t bucketCount = 16;
  while (bucketCount < 2 * index.size()) bucketCount *= 2;
  if (!buckets.reserve(bucketCount)) return false;
  for (uint32_t i = 0; i < bucketCount; ++i) buckets.push(-1);
  for (uint32_t i = 0; i < index.size(); ++i) {
    const ZipIndexEntry& e = index[i];
    uint32_t slot = NameHash(namePool.data() + e.nameOffset, e.nameLength) & (bucketCount - 1);
    bool duplicate = false;
    while (buckets[slot] >= 0) {
      const ZipIndexEntry& other = index[static_cast<uint32_t>(buckets[slot])];
      // Empty names leave the pool empty (no block at all): nothing to compare.
      if (other.nameLength == e.nameLength &&
          (e.nameLength == 0 ||
           std::memcmp(namePool.data() + other.nameOffset, namePool.data() + e.nameOffset,
                       e.nameLength) == 0)) {
        duplicate = true;  // the first entry of a name wins
        break;
      }
      slot = (slot + 1) & (bucketCount - 1);
    }
    if (!duplicate) buckets[slot] = static_cast<int32_t>(i);
  }
  return true;
}

int32_t ZipReader::find(const char* name, uint32_t length) {
  // Besides saving work, this keeps the mask below from being computed from a size of 0.
  if (buckets.empty() || index.empty()) return -1;
  const uint32_t mask = buckets.size() - 1;
  // Compares byte for byte with names after the name rule: an entry stored as "/a/b.txt" is found
  // as "a/b.txt". The probe steps have to match those of buildIndex.
  uint32_t slot = NameHash(name, length) & mask;
  while (buckets[slot] >= 0) {
    const ZipIndexEntry& e = index[static_cast<uint32_t>(buckets[slot])];
    if (e.nameLength == length &&
        (length == 0 || std::memcmp(namePool.data() + e.nameOffset, name, length) == 0)) {
      return buckets[slot];
    }
    slot = (slot + 1) & mask;
  }
  return -1;
}

int32_t ZipReader::readCentral(int32_t n) {
  if (n < 0 || static_cast<uint32_t>(n) >= entryCount) return kInnerNoMore;
  // The end record counted this entry, but the walk over the directory broke off before reaching
  // it.
  if (static_cast<uint32_t>(n) >= index.size()) return kInnerInvalid;
  const uint64_t at = index[static_cast<uint32_t>(n)].centralOffset;
  uint8_t h[kCentralSize];
  if (!source.readAt(at, h, kCentralSize)) return kInnerInput;
  if (Le32(h) != 0x02014B50u) return kInnerInvalid;
  ZipCentral& c = central;
  c.madeBy = Le16(h + 4);
  c.needed = Le16(h + 6);
  c.flags = Le16(h + 8);
  c.method = Le16(h + 10);
  c.dosDateTime = Le32(h + 12);
  c.crc = Le32(h + 16);
  c.compressedSize = Le32(h + 20);
  c.uncompressedSize = Le32(h + 24);
  c.nameLength = Le16(h + 28);
  c.extraLength = Le16(h + 30);
  c.commentLength = Le16(h + 32);
  c.startDisk = Le16(h + 34);
  c.internalAttributes = Le16(h + 36);
  c.externalAttributes = Le32(h + 38);
  // Stored offsets count from the start of the archive, so the prefix is added to get a position
  // in the source.
  c.localOffset = Le32(h + 42) + prefixBytes;
  const uint32_t keep = c.nameLength < kZipNameCapacity ? c.nameLength : kZipNameCapacity - 1;
  if (!source.readAt(at + kCentralSize, c.name, keep)) return kInnerInput;
  c.name[keep] = '\0';
  // Set last, once the name is in as well; openEntry relies on it to skip loading the same header
  // again.
  current = n;
  return kInnerOk;
}

int32_t ZipReader::checkLocal(uint64_t* dataOffset, uint64_t* extraOffset, uint32_t* extraSize) {
  uint8_t h[kLocalSize];
  // Works on the entry whose central header is loaded, so readCentral has to come first.
  if (!source.readAt(central.localOffset, h, kLocalSize)) return kInnerInput;
  if (Le32(h) != 0x04034B50u) return kInnerInvalid;
  const uint16_t flags = Le16(h + 6);
  const uint16_t method = Le16(h + 8);
  // Both headers must agree on the method, and only stored (0) and deflated (8) data can be read.
  if (method != central.method || (method != 0 && method != 8)) return kInnerInvalid;
  // With flag bit 3 the CRC and sizes follow the data, and the local fields need not hold them.
  // The central values are used for reading in either case.
  if (!(flags & 8)) {
    if (Le32(h + 14) != central.crc || Le32(h + 18) != central.compressedSize ||
        Le32(h + 22) != central.uncompressedSize) {
      return kInnerInvalid;
    }
  }
  // The start of the data is computed from this length, so it has to agree with the central
  // header.
  const uint16_t nameLength = Le16(h + 26);
  if (nameLength != central.nameLength) return kInnerInvalid;
  // The local extra field has a length of its own, which may differ from the central one, and the
  // data starts behind it.
  const uint16_t extraLength = Le16(h + 28);
  *extraOffset = central.localOffset + kLocalSize + nameLength;
  *extraSize = extraLength;
  *dataOffset = *extraOffset + extraLength;
  if (*dataOffset > source.size) return kInnerInvalid;
  return kInnerOk;
}

// ---- entry records --------------------------------------------------------------

int32_t ZipReader::entryInfo(int32_t n, ZipEntryInfo* info) {
  // Has to come before readCentral: closing compares the finished CRC with central.crc, which
  // loading another header overwrites.
  closeEntry();
  if (n == cachedIndex && n >= 0) {
    *info = cached;
    return kZipOk;
  }
  if (readCentral(n) != kInnerOk) return kZipWalkFailed;
  uint64_t dataOffset, extraOffset;
  uint32_t extraSize;
  if (checkLocal(&dataOffset, &extraOffset, &extraSize) != kInnerOk) return kZipHeaderMismatch;
  uint8_t* extra = nullptr;
  if (extraSize != 0) {
    extra = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(extraSize)));
    if (extra == nullptr || !source.readAt(extraOffset, extra, extraSize)) {
      if (extra != nullptr) KrFree(extra);
      return kZipBadExtraField;
    }
  }
  ZipEntryInfo record = {};
  record.index = n;
  std::memcpy(record.name, central.name, sizeof record.name);
  ApplyNameRule(record.name);
  record.attributes = Attributes(central.madeBy, central.externalAttributes);
  record.accessTime = central.dosDateTime;
  record.modificationTime = central.dosDateTime;
  record.compressedSize = central.compressedSize;
  record.uncompressedSize = central.uncompressedSize;
  if (extraSize > 13) {
    // The field is a row of blocks, each a 16-bit tag, a 16-bit size and the data. The bound keeps
    // the tag and size reads inside the buffer.
    for (uint32_t at = 0; at + 13 < extraSize;) {
      const uint16_t tag = Le16(extra + at);
      const uint16_t size = Le16(extra + at + 2);
      if (tag == 0x5455) {  // "UT"
        const uint8_t* data = extra + at + 4;
        const uint32_t room = extraSize - (at + 4);
        // A block may claim more than the field holds: a size of 200 with 10 bytes left is read as
        // 10.
        const uint32_t usable = size < room ? size : room;
        if (usable >= 1) {
          uint32_t pos = 1;
          // The flag byte says which times follow, without gaps: with bits 0 and 1 set, the
          // modification time is at offset 1 and the access time at 5. With bit 1 alone the access
          // time is at 1.
          if ((data[0] & 1) && pos + 4 <= usable) {
            record.modificationTime = Le32(data + pos);
            pos += 4;
          }
          if ((data[0] & 2) && pos + 4 <= usable) record.accessTime = Le32(data + pos);
        }
        break;
      }
      // Moves on by at least 4 even for an empty block, so the loop ends.
      at += 4 + size;
    }
  }
  if (extra != nullptr) KrFree(extra);
  // Only a complete record is kept; an entry that failed above is read again at the next call.
  cached = record;
  cachedIndex = n;
  *info = record;
  return kZipOk;
}

// ---- entry data -------------------------------------------------------------------

int32_t ZipReader::closeEntry() {
  if (open == nullptr) return kInnerOk;
  int32_t result = kInnerOk;
  // Raw reading computes no CRC, and an entry left halfway has no final one. Both leave crcStatus
  // as it was.
  if (!open->raw && open->ended) {
    // Data that ends before its declared size does not match either.
    const bool match = open->remainingUncompressed == 0 && open->crc == central.crc;
    // Data that stopped short gets the status -1 but not this code.
    if (!match && open->remainingUncompressed == 0) result = kInnerCrc;
    if (openIndex >= 0 && static_cast<uint32_t>(openIndex) < crcStatus.size()) {
      crcStatus[static_cast<uint32_t>(openIndex)] = match ? 1 : -1;
    }
  }
  // The zlib stream lives inside the object, so it is ended before the object is released.
  if (open->inflateReady) inflateEnd(&open->stream);
  HeapDelete(open);
  open = nullptr;
  openIndex = -1;
  return result;
}

int32_t ZipReader::openEntry(int32_t n, bool raw) {
  // The old entry's CRC is judged against `central`, so it is closed before another header is
  // loaded.
  closeEntry();
  if (current != n && readCentral(n) != kInnerOk) return kInnerInvalid;
  uint64_t dataOffset, extraOffset;
  uint32_t extraSize;
  const int32_t local = checkLocal(&dataOffset, &extraOffset, &extraSize);
  if (local != kInnerOk) return local;
  ZipOpenEntry* e = HeapNew<ZipOpenEntry>();
  if (e == nullptr) return kInnerNoMemory;
  e->raw = raw ? 1 : 0;
  e->method = central.method;
  if (!raw && e->method == 8) {
    std::memset(&e->stream, 0, sizeof e->stream);
    // Negative window bits select bare deflate data; ZIP entries have no zlib header or trailer.
    if (inflateInit2(&e->stream, -MAX_WBITS) != Z_OK) {
      HeapDelete(e);
      return kInnerNoMemory;
    }
    e->inflateReady = 1;
  }
  e->stream.avail_in = 0;
  e->dataPosition = dataOffset;
  e->remainingCompressed = central.compressedSize;
  e->remainingUncompressed = central.uncompressedSize;
  e->crc = 0;
  // Raw reading keeps the data encrypted, with its 12 header bytes in front. The compressed size
  // includes those 12 bytes.
  if ((central.flags & 1) && !raw) {
    e->encrypted = 1;
    e->headerLeft = 12;
    // The last header byte must decrypt to this one. It is the top byte of the CRC (0x12 for
    // 0x12345678) or, when the CRC follows the data, the high byte of the DOS time (0x8C for a
    // date and time of 0x5A218C40).
    e->checkByte = (central.flags & 8) ? static_cast<uint8_t>(central.dosDateTime >> 8)
                                       : static_cast<uint8_t>(central.crc >> 24);
    e->keys.init(password);
  }
  open = e;
  openIndex = n;
  return kInnerOk;
}

// Bytes delivered, or a negative inner code. Sets `ended` at the entry's end.
int32_t ZipReader::readEntry(uint8_t* out, uint32_t length) {
  ZipOpenEntry* e = open;
  if (e == nullptr) return kInnerBadParam;
  if (e->raw) {
    // Bytes already fetched but not handed out still belong to the entry.
    const uint64_t left = static_cast<uint64_t>(e->remainingCompressed) + e->stream.avail_in;
    if (length > left) length = static_cast<uint32_t>(left);
  } else if (length > e->remainingUncompressed) {
    // The declared size caps the output, whatever the compressed data would expand to.
    length = e->remainingUncompressed;
  }
  const bool copying = e->raw || e->method == 0;
  uint32_t delivered = 0;
  while (delivered < length) {
    if (e->stream.avail_in == 0 && e->remainingCompressed > 0) {
      // Encrypted data takes the buffered way even from memory: it is decrypted in place, and the
      // block is borrowed and read-only.
      if (source.file == nullptr && !e->encrypted) {
        // A memory block is read in place, in pieces of 64 KB.
        const uint64_t left = e->dataPosition < source.length ? source.length - e->dataPosition : 0;
        uint32_t take = e->remainingCompressed < 65536 ? e->remainingCompressed : 65536;
        if (take > left) take = static_cast<uint32_t>(left);
        // Bytes already delivered are returned first; the next call delivers none and reports the
        // error.
        if (take == 0) return delivered > 0 ? static_cast<int32_t>(delivered) : kInnerInput;
        // zlib's pointer type may lack const; inflate only reads its input.
        e->stream.next_in = const_cast<uint8_t*>(source.block) + e->dataPosition;
        e->stream.avail_in = take;
        e->dataPosition += take;
        e->remainingCompressed -= take;
        continue;
      }
      const uint32_t want = e->remainingCompressed < kBufferSize ? e->remainingCompressed : kBufferSize;
      // The entry keeps its own position, so a refill does not depend on where the header reads
      // left the source.
      if (!source.seek(e->dataPosition)) return kInnerInput;
      const uint32_t got = source.read(e->input, want);
      // Compressed bytes remain but the source gives none: an input error,
      // never a read that makes no progress forever.
      if (got == 0) return delivered > 0 ? static_cast<int32_t>(delivered) : kInnerInput;
      e->dataPosition += got;
      e->remainingCompressed -= got;
      if (e->encrypted) {
        // Each byte is decrypted once and in order, because the key state depends on the bytes
        // before it.
        for (uint32_t i = 0; i < got; ++i) e->input[i] = e->keys.decrypt(e->input[i]);
      }
      e->stream.next_in = e->input;
      e->stream.avail_in = got;
    }
    // The 12 header bytes are consumed here and never reach the output. They may arrive over
    // several refills, which is why the count is kept in the entry.
    while (e->headerLeft > 0 && e->stream.avail_in > 0) {
      const uint8_t byte = *e->stream.next_in++;
      --e->stream.avail_in;
      if (--e->headerLeft == 0 && byte != e->checkByte) return kInnerPassword;
    }
    if (e->headerLeft > 0) {
      if (e->remainingCompressed == 0) return kInnerInput;
      continue;
    }
    if (copying) {
      // The compressed bytes ran out before the request was filled. Only for raw data does that
      // count as the entry's end.
      if (e->stream.avail_in == 0 && e->remainingCompressed == 0) {
        if (e->raw) e->ended = 1;
        return static_cast<int32_t>(delivered);
      }
      uint32_t n = length - delivered;
      if (n > e->stream.avail_in) n = e->stream.avail_in;
      std::memcpy(out + delivered, e->stream.next_in, n);
      e->stream.next_in += n;
      e->stream.avail_in -= n;
      delivered += n;
      if (e->raw) {
        if (e->remainingCompressed == 0 && e->stream.avail_in == 0) e->ended = 1;
        if (e->ended) break;
        continue;
      }
      // `delivered` has already moved on, so the new bytes start n before it.
      e->crc = static_cast<uint32_t>(crc32(e->crc, out + delivered - n, n));
      e->remainingUncompressed -= n;
      if (e->remainingUncompressed == 0) {
        e->ended = 1;
        break;
      }
      continue;
    }
    e->stream.next_out = out + delivered;
    e->stream.avail_out = length - delivered;
    const uint32_t inBefore = e->stream.avail_in;
    const int rc = inflate(&e->stream, Z_SYNC_FLUSH);
    const uint32_t produced = (length - delivered) - e->stream.avail_out;
    e->crc = static_cast<uint32_t>(crc32(e->crc, out + delivered, produced));
    // Cannot wrap: the request was cut to the remaining size, so zlib had no room to produce more.
    e->remainingUncompressed -= produced;
    delivered += produced;
    // Reaching the declared size ends the entry even if zlib has not reported its end. A stream
    // that ends sooner leaves remainingUncompressed above 0, which closeEntry counts as a
    // mismatch.
    if (rc == Z_STREAM_END || e->remainingUncompressed == 0) {
      e->ended = 1;
      break;
    }
    if (rc != Z_OK || (produced == 0 && inBefore == e->stream.avail_in)) {
      // No progress (the data ends before the declared size) or bad data:
      // what was delivered stands; the next read reports the failure.
      if (delivered > 0 && (rc == Z_OK || rc == Z_BUF_ERROR)) return static_cast<int32_t>(delivered);
      // The caller tells failures by their sign, so the codes that are not negative are replaced:
      // Z_OK without progress becomes Z_BUF_ERROR, a request for a dictionary Z_DATA_ERROR.
      return rc == Z_OK ? Z_BUF_ERROR : (rc < 0 ? rc : Z_DATA_ERROR);
    }
  }
  return static_cast<int32_t>(delivered);
}

bool ZipReader::declaredSizeAllowed() const {
  const uint64_t declared = central.uncompressedSize;
  // Either test is enough. With a ratio of 100, an entry of 2,000 compressed bytes may declare
  // 200,000 even where maxDeclared is lower. Both tests read `central`, so the entry has to be
  // loaded.
  return declared <= g_limits.maxDeclared ||
         declared <= static_cast<uint64_t>(g_limits.ratio) * central.compressedSize;
}

int32_t ZipReader::extractToMemory(int32_t n, uint8_t* out, uint32_t length, bool raw) {
  extracted = 0;
  // An entry already open in the same mode is read on from where the last call stopped; anything
  // else starts anew.
  if (open == nullptr || openIndex != n || open->raw != (raw ? 1 : 0)) {
    closeEntry();
    if (readCentral(n) != kInnerOk) return kZipWalkFailed;
    if (!raw && !declaredSizeAllowed()) return kZipDataFailed;
    if (openEntry(n, raw) != kInnerOk) return kZipDataFailed;
  }
  const int32_t got = length != 0 ? readEntry(out, length) : 0;
  if (got > 0) extracted = static_cast<uint32_t>(got);
  if (got >= 0 && open->ended) {
    // A buffer larger than the rest of the entry is filled up with zeros; `extracted` holds the
    // real count.
    if (static_cast<uint32_t>(got) < length) std::memset(out + got, 0, length - static_cast<uint32_t>(got));
    closeEntry();
    return kZipOk;
  }
  // The buffer is full but the entry goes on. It stays open so that the next call can continue it.
  if (got > 0 && static_cast<uint32_t>(got) == length) return kZipOk;
  if (got > 0) {
    // The caller never finds an undefined tail after a short entry.
    std::memset(out + got, 0, length - static_cast<uint32_t>(got));
    return kZipMoreData;
  }
  closeEntry();
  if (length == 0 && got == 0) return kZipOk;
  return got == kInnerPassword ? kZipBadPassword : kZipDataFailed;
}

// ---- extraction to files ---------------------------------------------------------

namespace {

bool IsAbsolute(const char* path) {
  // The second character is looked at only when the first is not the terminator. "C:x" counts as
  // absolute too.
  return path[0] == '\\' || path[0] == '/' || (path[0] != '\0' && path[1] == ':');
}

// True when `relative` (either separator) stays inside the folder it is
// joined to: not absolute, no drive, and no ".." that climbs above its start.
bool StaysInside(const char* relative) {
  if (IsAbsolute(relative)) return false;
  // Counts folders below the start: "a/../b" goes 1, 0, 1 and passes, "a/../../b" goes 1, 0, -1
  // and is refused. Empty parts and "." leave the depth alone.
  int32_t depth = 0;
  const char* p = relative;
  while (*p) {
    const char* q = p;
    while (*q && *q != '/' && *q != '\\') ++q;
    const size_t n = static_cast<size_t>(q - p);
    if (n == 2 && p[0] == '.' && p[1] == '.') {
      if (--depth < 0) return false;
    } else if (n != 0 && !(n == 1 && p[0] == '.')) {
      if (std::memchr(p, ':', n) != nullptr) return false;
      ++depth;
    }
    p = *q ? q + 1 : q;
  }
  return true;
}

// Creates every folder of `path` up to its last separator.
void MakeDirs(const char* path) {
  char partial[kZipNameCapacity * 2];
  const size_t n = std::strlen(path);
  if (n >= sizeof partial) return;
  // Starting at 1 avoids asking for an empty path when the path begins with a separator. For
  // "a/b/c.txt" the folders made are "a" and "a/b".
  for (size_t i = 1; i < n; ++i) {
    if (path[i] == '/' || path[i] == '\\') {
      std::memcpy(partial, path, i);
      partial[i] = '\0';
      KrMakeDir(partial);
    }
  }
}

}  // namespace

int32_t ZipReader::extractToFile(int32_t n, const char* target, bool raw) {
  extracted = 0;
  ZipEntryInfo info;
  const int32_t record = entryInfo(n, &info);
  if (record != kZipOk) return record;
  const bool absolute = IsAbsolute(target);
  // A relative target needs a base directory that has been set, even if it is empty, and must not
  // climb out of it.
  if (!absolute && (baseSet == 0 || !StaysInside(target))) return kZipOpenFailed;
  char full[kZipNameCapacity * 2];
  const size_t baseLength = absolute ? 0 : std::strlen(baseDirectory);
  const size_t targetLength = std::strlen(target);
  if (baseLength + targetLength + 1 > sizeof full) return kZipOpenFailed;
  std::memcpy(full, baseDirectory, baseLength);
  std::memcpy(full + baseLength, target, targetLength + 1);
  // A folder entry has no data to write: its parents are made first, then the folder itself.
  if (info.attributes & 0x10) {
    MakeDirs(full);
    KrMakeDir(full);
    return kZipOk;
  }
  // Checked before the target is opened, so a refused entry leaves no file behind. Raw data is
  // copied at its stored size and needs no check.
  if (!raw && !declaredSizeAllowed()) return kZipDataFailed;
  MakeDirs(full);
  KrFile* file = KrFileOpen(full, "wb", 0, 1, 0);
  if (file == nullptr) return kZipOpenFailed;
  // Kept for later extractions and freed with the reader.
  if (copyBuffer == nullptr) copyBuffer = static_cast<uint8_t*>(KrMalloc(kBufferSize));
  int32_t result = kZipOk;
  if (copyBuffer == nullptr) {
    result = kZipDataFailed;
  } else if (openEntry(n, raw) != kInnerOk) {
    result = kZipDataFailed;
  } else {
    for (;;) {
      const int32_t got = readEntry(copyBuffer, kBufferSize);
      if (got < 0) {
        result = got == kInnerPassword ? kZipBadPassword : kZipDataFailed;
        break;
      }
      if (got > 0) {
        // Tested before writing, so the piece that would pass the limit does not reach the file.
        // Pieces of a file that is later removed still count.
        if (written + static_cast<uint32_t>(got) > g_limits.maxWrittenPerArchive ||
            KrFileWrite(file, copyBuffer, got) != got) {
          result = kZipWriteFailed;
          break;
        }
        written += static_cast<uint32_t>(got);
        extracted += static_cast<uint32_t>(got);
      }
      // An empty entry delivers 0 bytes without setting `ended`; the second test ends the loop and
      // leaves an empty file.
      if (open->ended || got == 0) break;
    }
  }
  KrFileClose(file);
  // Records the CRC verdict for ZipEntryCrcStatus; a mismatch does not change the result of the
  // extraction.
  closeEntry();
  if (result != kZipOk) {
    // The file is closed by now, and a partly written one is not left behind.
    KrFileObject::remove(KrString(full));
    return result;
  }
  // Set after closing, since writing and closing could change the times again.
  KrSetFileTime(full, info.accessTime, info.modificationTime);
  return kZipOk;
}

// ---- public layer -----------------------------------------------------------------

ZipLimits ZipGetLimits() { return g_limits; }
void ZipSetLimits(const ZipLimits& limits) { g_limits = limits; }
int32_t ZipLastReaderResult() { return g_lastResult.load(std::memory_order_relaxed); }

namespace {

// The reader of a handle, or null with the handle's result stored.
ZipReader* ReaderOf(ZipArchive* archive) {
  if (archive == nullptr) {
    Store(kZipBadArgument);
    return nullptr;
  }
  // Kind 1 is a reader and kind 2 a writer, so the cast below holds for kind 1 only.
  if (archive->kind != 1 || archive->object == nullptr) {
    Store(kZipWrongKind);
    return nullptr;
  }
  return static_cast<ZipReader*>(archive->object);
}

void SetBaseDirectory(ZipReader* reader, const char* base) {
  size_t n = std::strlen(base);
  // Leaves room for the separator that may be added and the terminator. "out" becomes "out\",
  // while an empty base stays empty.
  if (n > kZipNameCapacity - 2) n = kZipNameCapacity - 2;
  std::memcpy(reader->baseDirectory, base, n);
  if (n != 0 && base[n - 1] != '/' && base[n - 1] != '\\') reader->baseDirectory[n++] = '\\';
  reader->baseDirectory[n] = '\0';
  reader->baseSet = 1;
}

ZipArchive* OpenReader(const void* source, uint32_t length, const char* password) {
  if (source == nullptr) {
    Store(kZipBadArgument);
    return nullptr;
  }
  ZipReader* reader = HeapNew<ZipReader>();
  ZipArchive* archive = HeapNew<ZipArchive>();
  if (reader == nullptr || archive == nullptr) {
    HeapDelete(reader);
    HeapDelete(archive);
    Store(kZipOpenFailed);
    return nullptr;
  }
  if (password != nullptr && *password != '\0') reader->password = HeapCopy(password);
  // A length selects a memory block, which is borrowed and has to outlive the archive. With length
  // 0 the source is a file path.
  if (length != 0) {
    reader->source.block = static_cast<const uint8_t*>(source);
    reader->source.length = length;
    reader->source.size = length;
  } else {
    KrFile* file = KrFileOpen(static_cast<const char*>(source), "rb", 0, 1, 0);
    if (file == nullptr) {
      HeapDelete(reader);
      HeapDelete(archive);
      Store(kZipOpenFailed);
      return nullptr;
    }
    // The reader owns the file from here on, so the failure path below closes it by deleting the
    // reader.
    reader->source.file = file;
    reader->source.ownsFile = 1;
    KrFileSeek(file, 0, 2);
    const int32_t size = KrFileTell(file);
    KrFileSeek(file, 0, 0);
    // A failed tell counts as an empty source, in which openArchive finds no end record.
    reader->source.size = size > 0 ? static_cast<uint32_t>(size) : 0;
  }
  if (reader->openArchive() != kInnerOk) {
    HeapDelete(reader);
    HeapDelete(archive);
    Store(kZipOpenFailed);
    return nullptr;
  }
  archive->kind = 1;
  archive->object = reader;
  Store(kZipOk);
  return archive;
}

}  // namespace

ZipArchive* ZipOpen(const void* source, uint32_t length, const char* password) {
  return OpenReader(source, length, password);
}

ZipArchive* ZipOpenPath(const char* path, const char* password, int32_t, int32_t) {
  ZipArchive* archive = OpenReader(path, 0, password);
  // The empty base allows relative targets, which are then used as given. A handle from ZipOpen
  // has no base and refuses them.
  if (archive != nullptr) SetBaseDirectory(static_cast<ZipReader*>(archive->object), "");
  return archive;
}

int32_t ZipClose(ZipArchive* archive) {
  if (archive == nullptr) return Store(kZipBadArgument);
  if (archive->kind == 2) return ZipWriterClose(archive);
  if (archive->kind == 1) HeapDelete(static_cast<ZipReader*>(archive->object));
  HeapDelete(archive);
  // Closing a reader stores no result of its own, so this is the one left by the last operation
  // that stored one.
  return ZipLastReaderResult();
}

int32_t ZipGetEntryCount(ZipArchive* archive) {
  ZipReader* reader = ReaderOf(archive);
  // The count from the end record; it can exceed the entries indexed when the directory walk broke
  // off.
  return reader != nullptr ? static_cast<int32_t>(reader->entryCount) : 0;
}

int32_t ZipGetEntryInfo(ZipArchive* archive, ZipEntryInfo* info, int32_t n) {
  ZipReader* reader = ReaderOf(archive);
  if (reader == nullptr || info == nullptr) return 0;
  // Index -1 asks for the number of entries, returned in info->index. Other indexes out of range
  // fill the record the same way but fail.
  if (n == -1 || n >= static_cast<int32_t>(reader->entryCount) || n < -1) {
    reader->closeEntry();
    std::memset(info, 0, sizeof *info);
    info->index = static_cast<int32_t>(reader->entryCount);
    Store(n == -1 ? kZipOk : kZipBadArgument);
    return n == -1 ? 1 : 0;
  }
  const int32_t result = reader->entryInfo(n, info);
  Store(result);
  return result == kZipOk ? 1 : 0;
}

uint32_t ZipGetEntrySize(ZipArchive* archive, int32_t n) {
  ZipEntryInfo info;
  // 0 stands for an empty entry as well as for a failure; the stored result tells them apart.
  return ZipGetEntryInfo(archive, &info, n) ? info.uncompressedSize : 0;
}

namespace {

bool SetPassword(ZipReader* reader, const char* password) {
  // No password keeps the one set before, so it need not be passed with every call.
  if (password == nullptr || *password == '\0') return true;
  // Copied before the old one is freed, so a failed allocation leaves the earlier password in
  // place.
  char* copy = HeapCopy(password);
  if (copy == nullptr) return false;
  if (reader->password != nullptr) KrFree(reader->password);
  reader->password = copy;
  return true;
}

}  // namespace

namespace {

// The reader of an extraction whose target and index are valid, with the
// password taken; null with the result stored otherwise.
ZipReader* ExtractionReader(ZipArchive* archive, int32_t n, const void* target,
                            const char* password) {
  ZipReader* reader = ReaderOf(archive);
  if (reader == nullptr) return nullptr;
  // Reset before the arguments are checked, so ZipExtractedLength gives 0 after a refused call.
  reader->extracted = 0;
  if (target == nullptr || n < 0 || static_cast<uint32_t>(n) >= reader->entryCount) {
    Store(kZipBadArgument);
    return nullptr;
  }
  if (!SetPassword(reader, password)) {
    Store(kZipDataFailed);
    return nullptr;
  }
  return reader;
}

// The first raw call: the record of the current entry only.
int32_t FillRawInfo(ZipReader* reader, ZipRawInfo* rawInfo) {
  rawInfo->flags = reader->central.flags;
  rawInfo->crc = reader->central.crc;
  rawInfo->compressedSize = reader->central.compressedSize;
  rawInfo->uncompressedSize = reader->central.uncompressedSize;
  Store(kZipOk);
  return 1;
}

}  // namespace

int32_t ZipExtractEntry(const char* password, ZipArchive* archive, int32_t n, uint8_t* buffer,
                        uint32_t size, int32_t raw, ZipRawInfo* rawInfo) {
  ZipReader* reader = ExtractionReader(archive, n, buffer, password);
  if (reader == nullptr) return 0;
  if (!raw) {
    ZipEntryInfo info;
    const int32_t record = reader->entryInfo(n, &info);
    if (record != kZipOk) {
      Store(record);
      return 0;
    }
    const int32_t result =
        reader->extractToMemory(n, buffer, size != 0 ? size : info.uncompressedSize, false);
    Store(result);
    return result == kZipOk ? 1 : 0;
  }
  if (rawInfo == nullptr) {
    Store(kZipBadArgument);
    return 0;
  }
  // Raw extraction takes two steps: a call with compressedSize 0 fills rawInfo and delivers no
  // data, and a call with the size filled in delivers the bytes.
  if (rawInfo->compressedSize == 0) {
    ZipEntryInfo info;
    const int32_t record = reader->entryInfo(n, &info);
    if (record != kZipOk) {
      Store(record);
      return 0;
    }
    return FillRawInfo(reader, rawInfo);
  }
  const int32_t result =
      reader->extractToMemory(n, buffer, size != 0 ? size : rawInfo->compressedSize, true);
  Store(result);
  return result == kZipOk ? 1 : 0;
}

int32_t ZipExtractEntryToFile(const char* password, ZipArchive* archive, int32_t n, char* path,
                              int32_t append, int32_t raw, ZipRawInfo* rawInfo) {
  ZipReader* reader = ExtractionReader(archive, n, path, password);
  if (reader == nullptr) return 0;
  ZipEntryInfo info;
  const int32_t record = reader->entryInfo(n, &info);
  if (record != kZipOk) {
    Store(record);
    return 0;
  }
  if (raw) {
    if (rawInfo == nullptr) {
      Store(kZipBadArgument);
      return 0;
    }
    // The same first step as in ZipExtractEntry: sizes only, and no file is made.
    if (rawInfo->compressedSize == 0) return FillRawInfo(reader, rawInfo);
  }
  // Built in a copy, so the caller's path is unchanged when the extraction fails.
  char target[kZipNameCapacity];
  const size_t pathLength = strnlen(path, kZipNameCapacity);
  if (pathLength >= kZipNameCapacity) {
    Store(kZipBadArgument);
    return 0;
  }
  std::memcpy(target, path, pathLength + 1);
  if (append) {
    // Only the last part of the entry's name is used: "docs/a.txt" appended to "out" gives
    // "out/a.txt".
    const char* slash = std::strrchr(info.name, '/');
    const char* leaf = slash != nullptr ? slash + 1 : info.name;
    // The entry's part of the path must not name a folder or climb out of it.
    if (!StaysInside(leaf) || std::strchr(leaf, '\\') != nullptr || *leaf == '\0' ||
        std::strcmp(leaf, ".") == 0) {
      Store(kZipOpenFailed);
      return 0;
    }
    // Trailing slashes are dropped so that exactly one joins the parts: "out//" gives "out/a.txt"
    // and "/" gives "/a.txt".
    size_t at = pathLength;
    while (at > 0 && target[at - 1] == '/') --at;
    const size_t leafLength = std::strlen(leaf);
    // Counts the slash and the terminator besides the two parts.
    if (at + 1 + leafLength + 1 > kZipNameCapacity) {
      Store(kZipBadArgument);
      return 0;
    }
    target[at] = '/';
    std::memcpy(target + at + 1, leaf, leafLength + 1);
  }
  // Asks for the entry's record again, which is answered from the cached one.
  const int32_t result = reader->extractToFile(n, target, raw != 0);
  Store(result);
  if (result != kZipOk) return 0;
  // Hands the final path back. With `append` it is longer than the one passed in, so the caller's
  // buffer needs room for up to kZipNameCapacity bytes.
  std::memcpy(path, target, std::strlen(target) + 1);
  return 1;
}

uint32_t ZipExtractedLength(ZipArchive* archive) {
  ZipReader* reader = ReaderOf(archive);
  return reader != nullptr ? reader->extracted : 0;
}

int32_t ZipEntryCrcStatus(ZipArchive* archive, int32_t n) {
  ZipReader* reader = ReaderOf(archive);
  // The bound is the number of indexed entries, not entryCount. 0 is returned for an index out of
  // range as well as for an entry not yet read to its end.
  if (reader == nullptr || n < 0 || static_cast<uint32_t>(n) >= reader->crcStatus.size()) return 0;
  return reader->crcStatus[static_cast<uint32_t>(n)];
}

int32_t ZipFindEntry(ZipArchive* archive, const char* name, int32_t length) {
  ZipReader* reader = ReaderOf(archive);
  if (reader == nullptr || name == nullptr) return -1;
  // A length of 0 or less means that the name ends at its terminator.
  const uint32_t n = length > 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(std::strlen(name));
  return reader->find(name, n);
}
