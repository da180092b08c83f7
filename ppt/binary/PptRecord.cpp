/*
 * Reads the records of a PPT stream through PptBytes, whose header() is the step that each
 * container walk and atom reader starts from. An index walks a container's children once and keeps
 * their headers; find, first and next then share one cursor over them. The persist directory is
 * filled by successive addDirectory calls, and their order decides which offset lookup returns for
 * an id given twice. The atom readers fill their output field by field, so a false return can
 * leave it partly written.
 */
#include "ppt/binary/PptRecord.h"

#include "storage/KrContainerTimeCheck.h"

bool PptBytes::header(uint32_t at, PptRecordHeader* out) const {
  if (!fits(at, 8)) return false;
  out->verInstType = u32(at);
  out->recLen = u32(at + 4);
  out->position = at;
  return true;
}

bool PptRecordIndex::build(const PptBytes& bytes, uint32_t at, bool append) { return index(bytes, at, append, false); }

bool PptRecordIndex::buildAny(const PptBytes& bytes, uint32_t at) { return index(bytes, at, false, true); }

// Appending keeps the held children and the cursor, but m_container becomes the record indexed
// last.
bool PptRecordIndex::index(const PptBytes& bytes, uint32_t at, bool append, bool any) {
  if (!append) {
    m_children.clear();
    m_nCursor = 0;
  }
  PptRecordHeader h;
  if (!bytes.header(at, &h) || (!any && !h.isContainer())) return false;
  m_container = h;
  // A child whose body runs past the container is indexed; the walk stops
  // behind it.
  const uint32_t end = h.end() < bytes.size() ? h.end() : bytes.size();
  uint32_t pos = h.body();
  // Testing pos < end first keeps the unsigned end - pos from wrapping. A tail shorter than a
  // header is ignored, and the child limit also counts children held from earlier appends.
  while (pos < end && end - pos >= 8 && m_children.size() < kMaxChildren) {
    // A container of many records gives the engine its turn now and then:
    // opening a large presentation goes on in steps.
    if (!m_children.empty() && m_children.size() % kChildrenPerCheck == 0) KrContainerTimeCheck();
    PptRecordHeader child;
    if (!bytes.header(pos, &child)) break;
    m_children.push_back(child);
    if (child.end() <= pos) break;
    pos = child.end();
  }
  return true;
}

// The result points into m_children, so a later build can invalidate it.
const PptRecordHeader* PptRecordIndex::find(uint16_t type, int32_t mode) {
  const uint32_t n = count();
  if (n == 0) return nullptr;
  if (mode == 0) {
    for (uint32_t i = 0; i < n; ++i) {
      if (m_children[i].type() == type) {
        m_nCursor = i;
        return &m_children[i];
      }
    }
    return nullptr;
  }
  // The child under the cursor is not tested here: right after a fresh build, mode 1 skips child
  // 0, while mode 2 reaches it in its second pass.
  for (uint32_t i = m_nCursor + 1; i < n; ++i) {
    if (m_children[i].type() == type) {
      m_nCursor = i;
      return &m_children[i];
    }
  }
  if (mode == 2) {
    for (uint32_t i = 0; i <= m_nCursor && i < n; ++i) {
      if (m_children[i].type() == type) {
        m_nCursor = i;
        return &m_children[i];
      }
    }
  }
  return nullptr;
}

const PptRecordHeader* PptRecordIndex::first() {
  m_nCursor = 0;
  return current();
}

const PptRecordHeader* PptRecordIndex::next() {
  // The cursor may rest at count(), one past the last child, and further calls leave it there.
  if (m_nCursor >= count()) return nullptr;
  ++m_nCursor;
  return current();
}

const PptRecordHeader* PptRecordIndex::current() const {
  return m_nCursor < count() ? &m_children[m_nCursor] : nullptr;
}

void PptPersistDirectory::addDirectory(const PptBytes& bytes, uint32_t at, uint32_t length) {
  uint32_t words = length / 4;
  // A length past the buffer is cut to the whole words left: at 100 in 110 bytes, 2 words are
  // read.
  if (!bytes.fits(at, words * 4)) words = at < bytes.size() ? (bytes.size() - at) / 4 : 0;
  uint32_t i = 0;
  while (i < words) {
    const uint32_t entry = bytes.u32(at + 4 * i);
    ++i;
    // The word 0x00300005 gives n = 3 and first id 5, so the next three words are the offsets of
    // ids 5, 6 and 7.
    uint32_t n = entry >> 20;
    if (n > words - i) n = words - i;
    m_runs.push_back(Run{entry & 0xFFFFF, n, static_cast<uint32_t>(m_words.size())});
    for (uint32_t k = 0; k < n; ++k) m_words.push_back(bytes.u32(at + 4 * (i + k)));
    m_nOffsets += n;
    i += n;
  }
}

int64_t PptPersistDirectory::lookup(uint32_t persistId) const {
  for (const Run& r : m_runs) {
    // The first matching run wins, so newer directories must be added before older ones.
    if (persistId >= r.first && persistId - r.first < r.count) return m_words[r.offsets + (persistId - r.first)];
  }
  return -1;
}

void PptPersistDirectory::entries(std::vector<std::pair<uint32_t, uint32_t>>* out) const {
  out->clear();
  for (const Run& r : m_runs) {
    // An id in several runs is listed once for each; the first listing agrees with lookup.
    for (uint32_t k = 0; k < r.count; ++k) out->emplace_back(r.first + k, m_words[r.offsets + k]);
  }
}

void PptPersistDirectory::clear() {
  m_runs.clear();
  m_words.clear();
  m_nOffsets = 0;
}

bool readUserEditAtom(const PptBytes& bytes, uint32_t at, PptUserEdit* out) {
  PptRecordHeader h;
  if (!bytes.header(at, &h) || h.type() != kPptUserEditAtom || h.recLen < 28 || !bytes.fits(h.body(), 28)) {
    return false;
  }
  const uint32_t b = h.body();
  out->lastSlideIdRef = bytes.u32(b);
  out->version = bytes.u32(b + 4);
  out->offsetLastEdit = bytes.u32(b + 8);
  out->offsetPersistDirectory = bytes.u32(b + 12);
  out->docPersistIdRef = bytes.u32(b + 16);
  out->persistIdSeed = bytes.u32(b + 20);
  out->lastView = bytes.u16(b + 24);
  // A view beyond the known ones marks an atom that is not a user edit.
  if (out->lastView > 16) return false;
  // The session id is taken only from a body of exactly 32 bytes.
  out->encryptSessionPersistIdRef = h.recLen == 32 && bytes.fits(b, 32) ? static_cast<int64_t>(bytes.u32(b + 28)) : -1;
  return true;
}

bool readCurrentUserAtom(const PptBytes& bytes, PptCurrentUser* out) {
  PptRecordHeader h;
  // These 18 bytes end with minorVersion at offset 25; the user name behind them is not read.
  if (!bytes.header(0, &h) || h.type() != kPptCurrentUserAtom || !bytes.fits(8, 18)) return false;
  out->size = bytes.u32(8);
  out->headerToken = bytes.u32(12);
  out->offsetToCurrentEdit = bytes.u32(16);
  out->lenUserName = bytes.u16(20);
  out->docFileVersion = bytes.u16(22);
  out->majorVersion = bytes.u8(24);
  out->minorVersion = bytes.u8(25);
  // The fixed part is always 20 bytes; any other size is a different or
  // damaged record. A user name of 256 characters or more is refused too.
  return out->size == kPptCurrentUserSize && out->lenUserName < 256;
}
