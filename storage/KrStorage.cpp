// The compound-file open: header, DIFAT, FAT and mini FAT, directory, tree
// walk and top-level streams. Sizes are fixed at 512-byte sectors and 64-byte
// mini sectors; regular sector n lies at file offset (n + 1) * 512.
//
// Header fields read (little-endian):
//   0   8 bytes  signature D0 CF 11 E0 A1 B1 1A E1
//   44  uint32   number of FAT sectors
//   48  uint32   first directory sector
//   56  uint32   mini stream cutoff
//   60  uint32   first mini FAT sector      64  uint32  number of mini FAT sectors
//   68  uint32   first DIFAT sector         72  uint32  number of DIFAT sectors
//   76  109 x uint32  the first DIFAT entries
#include "storage/KrStorage.h"

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"
#include "common/context/KrSetErrorCode.h"
#include "storage/KrContainerTimeCheck.h"

namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kStorageNestingLimit = 49;  // deepest storage level the walk accepts
constexpr uint16_t kMaxNameLength = 64;  // bytes of the name field, terminator included
const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One bit per sector, to catch a chain that comes back on itself.
class SectorMarks {
 public:
  explicit SectorMarks(uint32_t count) {
    m_words = (count + 31) / 32;
    if (m_words != 0) m_bits = static_cast<uint32_t*>(KrCalloc(static_cast<int32_t>(m_words), 4));
  }
  ~SectorMarks() {
    if (m_bits != nullptr) KrFree(m_bits);
  }
  bool ok() const { return m_words == 0 || m_bits != nullptr; }
  // False when the sector was marked already.
  bool mark(uint32_t n) {
    uint32_t& word = m_bits[n / 32];
    const uint32_t bit = 1u << (n % 32);
    if (word & bit) return false;
    word |= bit;
    return true;
  }

 private:
  uint32_t* m_bits = nullptr;
  uint32_t m_words = 0;
};

bool EndsWithPptName(const char* name) {
  const size_t n = std::strlen(name);
  if (n < 4) return false;
  const char* tail = name + n - 4;
  return std::strcmp(tail, ".ppt") == 0 || std::strcmp(tail, ".PPT") == 0 ||
         std::strcmp(tail, ".pps") == 0 || std::strcmp(tail, ".PPS") == 0;
}

}  // namespace

void* KrStorage::operator new(size_t size) noexcept { return KrMallocOrNull(static_cast<int32_t>(size)); }
void KrStorage::operator delete(void* block) noexcept { KrFree(block); }

KrStorage::KrStorage() = default;

KrStorage::~KrStorage() {
  destroyStreams(m_topStreams);
  destroyStreams(m_subStreams);
  if (m_file != nullptr) {
    m_file->close();
    if (!m_fileBorrowed) {
      m_file->~KrFileObject();
      KrFree(m_file);
    }
    m_file = nullptr;
  }
  if (m_ownsBlock && m_block != nullptr) KrFree(const_cast<uint8_t*>(m_block));
}

void KrStorage::destroyStreams(KrHeapVector<KrStream*>& list) {
  for (uint32_t i = 0; i < list.size(); ++i) delete list[i];
  list.clear();
}

void KrStorage::attach(const uint8_t* block, uint32_t size) {
  m_block = block;
  m_blockSize = size;
  m_ownsBlock = 0;
  m_position = 0;
  open();
}

void KrStorage::create(const KrString& name, int32_t mode) {
  m_name = name;
  void* room = KrMalloc(static_cast<int32_t>(sizeof(KrFileObject)));
  if (room == nullptr) {
    m_error = kKrStorageUnreadable;
    return;
  }
  m_file = new (room) KrFileObject();
  m_fileBorrowed = 0;
  if (mode == 0) {
    if (!m_file->open(name, "wb+")) m_error = kKrStorageUnreadable;
    return;
  }
  if (!m_file->open(name, "rb")) {
    m_error = kKrStorageUnreadable;
    return;
  }
  const int32_t size = m_file->size();
  m_blockSize = size > 0 ? static_cast<uint32_t>(size) : 0;
  const char* latin1 = name.latin1();
  m_isPptName = latin1 != nullptr && EndsWithPptName(latin1) ? 1 : 0;
  open();
}

KrStorage* KrStorage::openDocument(const KrString& name) {
  KrStorage* storage = new KrStorage();
  if (storage == nullptr) {
    KrSetErrorCode(-3);  // the engine error word: no storage could be allocated
    return nullptr;
  }
  try {
    storage->create(name, 1);
  } catch (...) {
    // Cancelled during a time-slice yield: the storage and its file go too.
    delete storage;
    throw;
  }
  if (storage->m_error != kKrStorageOk) {
    delete storage;
    return nullptr;
  }
  return storage;
}

int32_t KrStorage::takeError() {
  const int32_t error = m_error;
  m_error = kKrStorageOk;
  return error;
}

// ---- source -----------------------------------------------------------------

int64_t KrStorage::sourceTell() {
  if (m_file == nullptr) return m_block != nullptr ? m_position : -1;
  const int32_t position = m_file->tell();
  return position < 0 ? -1 : position;
}

bool KrStorage::sourceSeek(uint32_t position) {
  if (m_file == nullptr) {
    m_position = position;
    return true;
  }
  if (position > 0x7FFFFFFFu) return false;
  return m_file->seek(0, static_cast<int32_t>(position));
}

int32_t KrStorage::sourceRead(void* buffer, uint32_t count) {
  if (count > 0x7FFFFFFFu) return 0;
  if (m_file == nullptr) {
    if (m_block == nullptr || count == 0) return 0;
    if (static_cast<uint64_t>(m_position) + count > m_blockSize) return 0;
    std::memcpy(buffer, m_block + m_position, count);
    m_position += count;
    return static_cast<int32_t>(count);
  }
  const int32_t got = m_file->read(buffer, static_cast<int32_t>(count));
  return got > 0 ? got : 0;
}

int32_t KrStorage::sourceWrite(const void* data, uint32_t count) {
  if (count == 0 || count > 0x7FFFFFFFu || data == nullptr) return 0;
  if (m_file != nullptr) {
    const int32_t put = m_file->write(static_cast<int32_t>(count), data);
    return put > 0 ? put : 0;
  }
  const uint64_t end = static_cast<uint64_t>(m_position) + count;
  if (end > 0x7FFFFFFFu) return 0;
  if (!m_ownsBlock || end > m_blockSize) {
    // A borrowed block is copied first: the storage never writes into or
    // frees memory it does not own.
    const uint32_t size = end > m_blockSize ? static_cast<uint32_t>(end) : m_blockSize;
    void* grown = m_ownsBlock ? KrRealloc(const_cast<uint8_t*>(m_block), static_cast<int32_t>(size))
                              : KrMalloc(static_cast<int32_t>(size));
    if (grown == nullptr) return 0;
    if (!m_ownsBlock && m_block != nullptr) std::memcpy(grown, m_block, m_blockSize);
    m_block = static_cast<uint8_t*>(grown);
    m_blockSize = size;
    m_ownsBlock = 1;
  }
  std::memcpy(const_cast<uint8_t*>(m_block) + m_position, data, count);
  m_position = static_cast<uint32_t>(end);
  return static_cast<int32_t>(count);
}

void KrStorage::adoptBlock(uint8_t* block, uint32_t size) {
  if (m_ownsBlock && m_block != nullptr) KrFree(const_cast<uint8_t*>(m_block));
  m_block = block;
  m_blockSize = block != nullptr ? size : 0;
  m_ownsBlock = block != nullptr ? 1 : 0;
  m_position = 0;
}

uint32_t KrStorage::sectorCount() const {
  return m_blockSize > kSector ? (m_blockSize - kSector + kSector - 1) / kSector : 0;
}

// A whole sector from the source; false when it does not lie wholly inside.
bool KrStorage::readSector(uint32_t sector, uint8_t* out) {
  const uint64_t offset = (static_cast<uint64_t>(sector) + 1) * kSector;
  if (offset + kSector > m_blockSize || offset > 0x7FFFFFFFu) return false;
  if (!sourceSeek(static_cast<uint32_t>(offset))) return false;
  return sourceRead(out, kSector) == static_cast<int32_t>(kSector);
}

// ---- open ---------------------------------------------------------------------

void KrStorage::open() {
  uint8_t first[kSector];
  std::memset(first, 0, sizeof first);
  if (m_file == nullptr && (m_block == nullptr || m_blockSize < kSector)) {
    m_error = kKrStorageUnreadable;
    return;
  }
  sourceSeek(0);
  if (sourceRead(first, kSector) != static_cast<int32_t>(kSector) && m_file == nullptr) {
    m_error = kKrStorageUnreadable;
    return;
  }
  sourceSeek(0);
  // Parse the header from `first`.
  KrStorageHeader& h = m_header;
  std::memcpy(h.signature, first, 8);
  std::memcpy(h.classId, first + 8, 16);
  h.minorVersion = Le16(first + 24);
  h.majorVersion = Le16(first + 26);
  h.byteOrder = Le16(first + 28);
  h.sectorShift = Le16(first + 30);
  h.miniSectorShift = Le16(first + 32);
  h.reserved1 = Le16(first + 34);
  h.reserved2 = Le32(first + 36);
  h.directorySectors = Le32(first + 40);
  h.fatSectors = Le32(first + 44);
  h.firstDirectorySector = Le32(first + 48);
  h.transactionSignature = Le32(first + 52);
  h.miniStreamCutoff = Le32(first + 56);
  h.firstMiniFatSector = Le32(first + 60);
  h.miniFatSectors = Le32(first + 64);
  h.firstDifatSector = Le32(first + 68);
  h.difatSectors = Le32(first + 72);
  for (int i = 0; i < 109; ++i) h.difat[i] = Le32(first + 76 + 4 * i);
  if (!readHeader()) {
    m_error = kKrStorageBroken;
    return;
  }
  const int32_t tables = readTables();
  if (tables != kKrStorageOk) {
    m_error = tables;
    return;
  }
  if (!readDirectory() || !walkTree() || !openTopStreams()) {
    if (m_error == kKrStorageOk) m_error = kKrStorageBroken;
    destroyStreams(m_topStreams);
    m_miniContainer = nullptr;
    return;
  }
  if (m_isPptName && openSubStorage("PP97_DUALSTORAGE")) m_useDualStorage = 1;
}

bool KrStorage::readHeader() {
  if (std::memcmp(m_header.signature, kSignature, 8) != 0) return false;
  for (int i = 0; i < 109 && m_header.difat[i] != kKrSectorFree; ++i) {
    if (!m_difat.push(m_header.difat[i])) return false;
  }
  const uint32_t sectors = sectorCount();
  if (m_header.difatSectors == 0) return true;
  if (m_header.difatSectors > sectors) return false;
  SectorMarks marks(sectors);
  if (!marks.ok() || !m_difat.reserve(m_difat.size() + m_header.difatSectors * 127)) return false;
  uint8_t sector[kSector];
  uint32_t current = m_header.firstDifatSector;
  for (uint32_t done = 0; done < m_header.difatSectors; ++done) {
    if (current >= sectors || !marks.mark(current) || !readSector(current, sector)) return false;
    for (int i = 0; i < 127; ++i) m_difat.push(Le32(sector + 4 * i));
    current = Le32(sector + 508);
  }
  return true;
}

int32_t KrStorage::readTables() {
  const uint32_t sectors = sectorCount();
  if (m_header.fatSectors > m_difat.size() || m_header.fatSectors > sectors) {
    return kKrStorageUnreadable;
  }
  if (!m_fat.reserve(m_header.fatSectors * 128)) return kKrStorageUnreadable;
  uint8_t sector[kSector];
  uint32_t entries[128];
  try {
    for (uint32_t i = 0; i < m_header.fatSectors; ++i) {
      if (!readSector(m_difat[i], sector)) return kKrStorageUnreadable;
      for (int k = 0; k < 128; ++k) entries[k] = Le32(sector + 4 * k);
      m_fat.append(entries, 128);
      if ((i + 1) % 128 == 0 && i + 1 < m_header.fatSectors) KrContainerTimeCheck();
    }
  } catch (...) {
    // A job cancelled while the engine was yielded: the tables go first.
    m_fat.clear();
    m_miniFat.clear();
    throw;
  }
  if (m_header.miniFatSectors == 0) return kKrStorageOk;
  m_hasMiniFat = 1;
  if (m_header.miniFatSectors > sectors) return kKrStorageBroken;
  if (!m_miniFat.reserve(m_header.miniFatSectors * 128)) return kKrStorageUnreadable;
  SectorMarks marks(sectors);
  if (!marks.ok()) return kKrStorageUnreadable;
  uint32_t current = m_header.firstMiniFatSector;
  for (uint32_t done = 0;;) {
    if (current >= sectors || !readSector(current, sector)) return kKrStorageUnreadable;
    if (!marks.mark(current)) return kKrStorageBroken;
    for (int k = 0; k < 128; ++k) entries[k] = Le32(sector + 4 * k);
    m_miniFat.append(entries, 128);
    if (++done == m_header.miniFatSectors) return kKrStorageOk;
    if (current >= m_fat.size()) return kKrStorageMiniFatLeft;
    current = m_fat[current];
  }
}

bool KrStorage::readDirectory() {
  const uint32_t sectors = sectorCount();
  SectorMarks marks(sectors);
  if (!marks.ok()) return false;
  uint8_t sector[kSector];
  bool rootSeen = false;
  uint32_t current = m_header.firstDirectorySector;
  for (;;) {
    if (current >= sectors || !marks.mark(current)) return false;
    if (!readSector(current, sector)) {
      m_error = kKrStorageUnreadable;
      return false;
    }
    for (int e = 0; e < 4; ++e) {
      const uint8_t* p = sector + 128 * e;
      KrDirectoryEntry entry;
      for (int i = 0; i < 32; ++i) entry.name[i] = Le16(p + 2 * i);
      // A name longer than the field is checked once the tree is walked:
      // writers leave slots that no tree reaches filled with 0xFF, and those
      // are never read.
      entry.nameLength = Le16(p + 64);
      entry.type = p[66];
      entry.colour = p[67];
      entry.left = Le32(p + 68);
      entry.right = Le32(p + 72);
      entry.child = Le32(p + 76);
      std::memcpy(entry.classId, p + 80, 16);
      entry.stateBits = Le32(p + 96);
      entry.created[0] = Le32(p + 100);
      entry.created[1] = Le32(p + 104);
      entry.modified[0] = Le32(p + 108);
      entry.modified[1] = Le32(p + 112);
      entry.startSector = Le32(p + 116);
      entry.size = Le32(p + 120);
      entry.sizeHigh = Le16(p + 124);
      entry.depth = 0;
      entry.reached = 0;
      if (entry.type == 5 &&
          ((entry.name[0] == 0x0052 && entry.nameLength == 22) ||
           ((entry.name[0] == 0x0052 || entry.name[0] == 0x5200) && entry.nameLength == 2))) {
        rootSeen = true;
      }
      // Some writers give the root entry another name ("Y:\\Desktop" is seen):
      // a root-type first entry is the root whatever it is called.
      if (entry.type == 5 && m_entries.size() == 0) rootSeen = true;
      if (!m_entries.push(entry)) return false;
    }
    if (current >= m_fat.size()) return false;
    current = m_fat[current];
    if (current == kKrSectorEndOfChain || current == kKrSectorFat) break;
  }
  return rootSeen;
}

// Turns every sibling tree into a list linked by `right`, recording depths.
// The list of one storage is its tree in the order node, right subtree, left
// subtree. Siblings are walked with a stack of their own, so a storage may
// have any number of children; only storage nesting is limited. An entry
// reached a second time (a cycle, or two parents) fails the walk; a link that
// is not an entry index ends its branch.
bool KrStorage::walkTree() {
  const uint32_t count = m_entries.size();
  if (count == 0) return false;
  KrHeapVector<uint32_t> storages;  // entries whose children are still to be listed
  KrHeapVector<uint32_t> stack;
  auto flatten = [&](uint32_t first, uint16_t depth, uint32_t* headLink) -> bool {
    stack.clear();
    uint32_t* tailLink = headLink;
    if (!stack.push(first)) return false;
    while (!stack.empty()) {
      const uint32_t e = stack.back();
      stack.pop();
      if (e >= count) continue;
      KrDirectoryEntry& entry = m_entries[e];
      if (entry.reached) return false;
      entry.reached = 1;
      entry.depth = depth;
      const uint32_t left = entry.left;
      const uint32_t right = entry.right;
      *tailLink = e;
      tailLink = &entry.right;
      entry.left = kKrNoEntry;
      if (left != kKrNoEntry && !stack.push(left)) return false;
      if (right != kKrNoEntry && !stack.push(right)) return false;
      if (entry.child != kKrNoEntry) {
        if (depth + 1u >= kStorageNestingLimit || !storages.push(e)) return false;
      }
    }
    *tailLink = kKrNoEntry;
    return true;
  };
  uint32_t topHead = kKrNoEntry;
  if (!flatten(0, 0, &topHead)) return false;
  while (!storages.empty()) {
    const uint32_t s = storages.back();
    storages.pop();
    KrDirectoryEntry& storage = m_entries[s];
    if (!flatten(storage.child, static_cast<uint16_t>(storage.depth + 1), &storage.child)) {
      return false;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (m_entries[i].reached && m_entries[i].nameLength > kMaxNameLength) return false;
  }
  return true;
}

bool KrStorage::openTopStreams() {
  for (uint32_t i = 0; i < m_entries.size(); ++i) {
    const KrDirectoryEntry& entry = m_entries[i];
    // An entry no tree reaches with a name longer than the field is an
    // unused slot: it holds no stream.
    if (entry.depth > 1 || entry.nameLength == 0 || entry.nameLength > kMaxNameLength) continue;
    KrStream* stream = buildStream(entry);
    if (stream == nullptr) continue;
    if (!m_topStreams.push(stream)) {
      delete stream;
      return false;
    }
    if (entry.type == 5) m_miniContainer = stream;
  }
  return true;
}

void KrStorage::entryName(const KrDirectoryEntry& entry, char* out) {
  int32_t units = entry.nameLength / 2;
  if (units > 32) units = 32;
  int32_t n = 0;
  for (; n < units && n < KrStream::kNameCapacity - 1; ++n) {
    const uint8_t c = static_cast<uint8_t>(entry.name[n] & 0xFF);
    if (c == 0) break;
    out[n] = static_cast<char>(c);
  }
  out[n] = '\0';
}

// The stream of a directory entry with its extents, or null for an empty
// stream (no start sector or size 0) or when memory runs out. A chain that
// leaves its table, passes the source or runs longer than the table has
// sectors ends there: the stream then reads short.
KrStream* KrStorage::buildStream(const KrDirectoryEntry& entry) {
  if (entry.startSector == kKrSectorEndOfChain || entry.startSector == kKrSectorFree ||
      entry.size == 0) {
    return nullptr;
  }
  char name[KrStream::kNameCapacity];
  entryName(entry, name);
  KrStream* stream = new KrStream(name, this, entry.type, entry.size);
  if (stream == nullptr) return nullptr;
  const bool regular = entry.type == 5 || entry.size >= m_header.miniStreamCutoff;
  const KrHeapVector<uint32_t>& table = regular ? m_fat : m_miniFat;
  if (!regular && (m_miniContainer == nullptr || !m_hasMiniFat)) return stream;
  const uint32_t unit = regular ? kSector : kMiniSector;
  const uint32_t containerSize = regular ? 0 : m_miniContainer->size();
  uint32_t remaining = entry.size;
  uint32_t current = entry.startSector;
  for (uint32_t steps = 0; remaining != 0 && steps <= table.size(); ++steps) {
    uint32_t piece = remaining < unit ? remaining : unit;
    uint64_t offset;
    if (regular) {
      offset = (static_cast<uint64_t>(current) + 1) * kSector;
    } else {
      const uint64_t inner = static_cast<uint64_t>(current) * kMiniSector;
      if (inner >= containerSize) break;
      // Clip to the container extent holding the mini sector.
      uint64_t sum = 0;
      offset = 0;
      bool found = false;
      for (uint32_t k = 0; k < m_miniContainer->extentCount(); ++k) {
        const KrStreamExtent& x = m_miniContainer->extent(k);
        if (sum + x.length > inner) {
          offset = x.offset + (inner - sum);
          const uint64_t left = sum + x.length - inner;
          if (piece > left) piece = static_cast<uint32_t>(left);
          found = true;
          break;
        }
        sum += x.length;
      }
      if (!found) break;
    }
    if (offset >= m_blockSize) break;
    if (offset + piece > m_blockSize) piece = static_cast<uint32_t>(m_blockSize - offset);
    if (!stream->appendPiece(static_cast<uint32_t>(offset), piece)) {
      delete stream;
      return nullptr;
    }
    remaining -= piece;
    if (remaining == 0 || current >= table.size()) break;
    current = table[current];
    if (current == kKrSectorEndOfChain) break;
  }
  return stream;
}

// ---- lookups ------------------------------------------------------------------

KrStream* KrStorage::openStream(const char* name) {
  if (m_useDualStorage) return findSubStream(name);
  KrStream* answer = nullptr;
  for (uint32_t i = 0; i < m_topStreams.size(); ++i) {
    KrStream* s = m_topStreams[i];
    if (std::strcmp(s->name(), name) != 0) continue;
    if (answer == nullptr) {
      answer = s;
    } else if (s->size() > answer->size()) {
      // A later stream of the same name that is larger wins over the first.
      answer = s;
      break;
    }
  }
  if (answer == nullptr) {
    m_error = kKrStorageNoStream;
    return nullptr;
  }
  answer->seek(0);
  return answer;
}

int32_t KrStorage::openSubStorage(const char* name) {
  const uint32_t count = m_entries.size();
  for (uint32_t i = 0; i < count; ++i) {
    const KrDirectoryEntry& entry = m_entries[i];
    if (entry.type != 1 || entry.nameLength == 0) continue;
    char entryText[KrStream::kNameCapacity];
    entryName(entry, entryText);
    if (std::strcmp(entryText, name) != 0) continue;
    if (entry.child == kKrNoEntry) return 0;
    // Unreached storages keep their links as read: bound the chain.
    uint32_t child = entry.child;
    for (uint32_t steps = 0; child < count && steps < count; ++steps) {
      KrStream* stream = buildStream(m_entries[child]);
      if (stream != nullptr && !m_subStreams.push(stream)) {
        delete stream;
        return 0;
      }
      child = m_entries[child].right;
    }
    return 1;
  }
  return 0;
}

KrStream* KrStorage::findSubStream(const char* name) {
  for (uint32_t i = 0; i < m_subStreams.size(); ++i) {
    KrStream* s = m_subStreams[i];
    if (std::strcmp(s->name(), name) == 0) {
      s->seek(0);
      return s;
    }
  }
  m_error = kKrStorageNoStream;
  return nullptr;
}

int32_t KrStorage::closeSubStorage() {
  destroyStreams(m_subStreams);
  return 1;
}
