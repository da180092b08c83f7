/*
 * Reads compound files from a byte source, and plain files or external data front to back. The
 * XlsCfbFile constructor loads the header, FAT, directory chain, mini FAT and mini stream chain in
 * that order, since later steps need the earlier tables, and marks the file valid only at the end.
 * openStream then finds a directory entry and hands its sector chain to an XlsCfbStream, whose
 * reads go through readMini or readSector to the source's readAt. XlsFileSource keeps separate
 * buffers for offset reads and sequential reads over one file handle.
 */
#include "sheet/import/XlsCfbFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Directory entries a file may have at most (a 4 GiB directory).
constexpr uint32_t kMaxEntries = 1u << 25;
}  // namespace

bool XlsFileSource::open(const KrString& path) {
  close();
  if (!file_.open(path, 0)) return false;
  const int32_t n = file_.getSize();
  if (n < 0) {
    file_.close();
    return false;
  }
  size_ = n;
  buffer_.assign(kBufferSize, 0);
  open_ = true;
  return true;
}

void XlsFileSource::close() {
  if (open_) file_.close();
  open_ = false;
  size_ = 0;
  // A start of -1 marks the offset buffer as empty, so that bytes of an earlier file cannot answer
  // a later readAt.
  bufferStart_ = -1;
  bufferCount_ = 0;
  fileOffset_ = 0;
  count_ = 0;
  position_ = 0;
}

bool XlsFileSource::readAt(int64_t offset, void* target, uint32_t n) {
  // Taking n from the size, instead of adding it to the offset, cannot overflow; the test of n
  // before it keeps the difference from going negative.
  if (!open_ || offset < 0 || n > size_ || offset > size_ - n) return false;
  auto* out = static_cast<uint8_t*>(target);
  while (n > 0) {
    // A request may span blocks: 4 bytes at offset 28,670 take two from the first block, then two
    // from the block at 28,672.
    if (bufferStart_ < 0 || offset < bufferStart_ || offset >= bufferStart_ + bufferCount_) {
      // Refill from the block holding the offset.
      const int64_t start = offset - offset % kBufferSize;
      // The seek is needed before each read because refill moves the same file handle. It takes a
      // 32-bit position, hence the limit.
      if (start > 0x7FFFFFFF || file_.seek(static_cast<int32_t>(start), 0) != start) return false;
      const int32_t got = file_.read(buffer_.data(), kBufferSize);
      if (got <= 0) return false;
      bufferStart_ = start;
      bufferCount_ = static_cast<uint32_t>(got);
      // A short block at the end may stop before the offset; going on would make the unsigned
      // count below wrap.
      if (offset >= bufferStart_ + bufferCount_) return false;
    }
    const uint32_t at = static_cast<uint32_t>(offset - bufferStart_);
    const uint32_t k = std::min(n, bufferCount_ - at);
    std::memcpy(out, buffer_.data() + at, k);
    out += k, offset += k, n -= k;
  }
  return true;
}

bool XlsMemorySource::readAt(int64_t offset, void* target, uint32_t n) {
  // The offset is checked against the size first, so the subtraction cannot wrap.
  if (offset < 0 || static_cast<uint64_t>(offset) > n_ || n > n_ - static_cast<size_t>(offset))
    return false;
  if (n > 0) std::memcpy(target, bytes_ + offset, n);
  return true;
}

bool XlsMemoryStream::seek(int64_t position) {
  if (position < 0 || position > size()) return false;
  position_ = position;
  return true;
}

int32_t XlsMemoryStream::read(void* target, int32_t n) {
  if (n <= 0) return 0;
  const int64_t left = size() - position_;
  // At the end the result is -1, while a request for no bytes gives 0.
  if (left <= 0) return -1;
  const int32_t k = static_cast<int32_t>(std::min<int64_t>(n, left));
  std::memcpy(target, bytes_.data() + position_, static_cast<size_t>(k));
  position_ += k;
  return k;
}

bool XlsCfbStream::seek(int64_t position) {
  if (position < 0 || position > size_) return false;
  position_ = position;
  return true;
}

// Copies piece by piece, each from one sector of the chain. A sector that cannot be read ends the
// loop, and what was copied before it still counts as a short read; -1 comes only when nothing was
// copied.
int32_t XlsCfbStream::read(void* target, int32_t n) {
  if (n <= 0) return 0;
  auto* out = static_cast<uint8_t*>(target);
  const uint32_t shift = mini_ ? file_->miniShift_ : file_->sectorShift_;
  const uint32_t sectorSize = 1u << shift;
  int32_t done = 0;
  while (done < n && position_ < size_) {
    const uint64_t k = static_cast<uint64_t>(position_) >> shift;
    if (k >= chain_.size()) break;
    const uint32_t within = static_cast<uint32_t>(position_ & (sectorSize - 1));
    // A piece stops at the nearest of three ends: the sector's, the request's and the stream's.
    // The last keeps the padding after the stream's final byte out of the result.
    const uint32_t piece = static_cast<uint32_t>(std::min<int64_t>(
        std::min<int64_t>(sectorSize - within, n - done), size_ - position_));
    const bool ok = mini_ ? file_->readMini(chain_[k], within, out + done, piece)
                          : file_->readSector(chain_[k], within, out + done, piece);
    if (!ok) break;
    done += static_cast<int32_t>(piece);
    position_ += piece;
  }
  return done > 0 ? done : -1;
}

// The output has the full stream size from the start, so after a failure it still holds that many
// bytes, zeros where nothing was read.
bool XlsCfbStream::readAll(std::vector<uint8_t>* out) {
  out->assign(static_cast<size_t>(size_), 0);
  if (!seek(0)) return false;
  if (size_ == 0) return true;
  int64_t at = 0;
  while (at < size_) {
    // The size is 64-bit but read takes a 32-bit count, so the stream is fetched in steps of at
    // most 1 MiB.
    const int32_t want = static_cast<int32_t>(std::min<int64_t>(size_ - at, 1 << 20));
    const int32_t got = read(out->data() + at, want);
    if (got <= 0) return false;
    at += got;
  }
  return true;
}

bool XlsCfbFile::isSignature(const uint8_t* bytes, int32_t n) {
  static const uint8_t kStandard[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  static const uint8_t kOlder[8] = {0x0E, 0x11, 0xFC, 0x0D, 0xD0, 0xCF, 0x11, 0xE0};
  if (bytes == nullptr || n <= 0) return false;
  // Fewer than 8 bytes are compared as a prefix, so a short n can match on little evidence; the
  // constructor passes all 8.
  if (n > 8) n = 8;
  return std::memcmp(bytes, kStandard, static_cast<size_t>(n)) == 0 ||
         std::memcmp(bytes, kOlder, static_cast<size_t>(n)) == 0;
}

bool XlsCfbFile::walkChain(const std::vector<uint32_t>& table, uint32_t start, uint32_t limit,
                           std::vector<uint32_t>* out) {
  out->clear();
  // An empty stream has no first sector, and either marker as the start gives an empty chain, not
  // an error. Inside a chain only the end marker is accepted: the free marker fails the table
  // bound below.
  if (start == kEndOfChain || start == kFreeSector) return true;
  std::vector<uint8_t> seen(table.size(), 0);
  uint32_t s = start;
  while (s != kEndOfChain) {
    // The bound must come first, since it guards the index into the marks. A sector seen twice is
    // a cycle, which would otherwise never end.
    if (s >= table.size() || seen[s] != 0 || out->size() >= limit) return false;
    seen[s] = 1;
    out->push_back(s);
    s = table[s];
  }
  return true;
}

bool XlsCfbFile::readSector(uint32_t sector, uint32_t offset, void* target, uint32_t n) {
  if (sector >= sectorCount_) return false;
  // The header takes the first sector (512 bytes of it are used): sector n
  // follows it, also with 4,096-byte sectors.
  const int64_t at = ((static_cast<int64_t>(sector) + 1) << sectorShift_) + offset;
  return source_->readAt(at, target, n);
}

// Mini sectors lie packed in the root entry's stream, so a position there is mapped to an ordinary
// sector through miniStreamChain_. With 512-byte sectors, mini sector 9 starts at 576, which is
// byte 64 of the chain's second sector.
bool XlsCfbFile::readMini(uint32_t miniSector, uint32_t offset, void* target, uint32_t n) {
  const int64_t pos = (static_cast<int64_t>(miniSector) << miniShift_) + offset;
  if (pos + n > miniStreamSize_) return false;
  auto* out = static_cast<uint8_t*>(target);
  int64_t p = pos;
  while (n > 0) {
    const uint64_t k = static_cast<uint64_t>(p) >> sectorShift_;
    if (k >= miniStreamChain_.size()) return false;
    const uint32_t within = static_cast<uint32_t>(p & (sectorSize_ - 1));
    const uint32_t piece = std::min(n, sectorSize_ - within);
    if (!readSector(miniStreamChain_[k], within, out, piece)) return false;
    out += piece, p += piece, n -= piece;
  }
  return true;
}

// The offset counts along the directory's chain, not the file, as the directory's sectors need not
// be adjacent.
bool XlsCfbFile::readDirectory(int64_t offset, void* target, uint32_t n) {
  auto* out = static_cast<uint8_t*>(target);
  while (n > 0) {
    const uint64_t k = static_cast<uint64_t>(offset) >> sectorShift_;
    if (k >= directoryChain_.size()) return false;
    const uint32_t within = static_cast<uint32_t>(offset & (sectorSize_ - 1));
    const uint32_t piece = std::min(n, sectorSize_ - within);
    if (!readSector(directoryChain_[k], within, out, piece)) return false;
    out += piece, offset += piece, n -= piece;
  }
  return true;
}

// Each early return leaves valid_ false, and findEntry, openStream and findEmbeddedStorage then
// find nothing. Callers learn of a failure through isValid.
XlsCfbFile::XlsCfbFile(XlsByteSource* source) : source_(source) {
  uint8_t h[512];
  if (source_ == nullptr || source_->size() < 512 || !source_->readAt(0, h, 512)) return;
  if (!isSignature(h, 8)) return;
  sectorShift_ = Le16(h + 30);
  miniShift_ = Le16(h + 32);
  cutoff_ = Le32(h + 56);
  if ((sectorShift_ != 9 && sectorShift_ != 12) || miniShift_ != 6 || cutoff_ != 4096) return;
  sectorSize_ = 1u << sectorShift_;
  miniSize_ = 1u << miniShift_;
  // The header's sector is not counted: a file of 2,000 bytes with 512-byte sectors has a body of
  // 1,488, two whole sectors and a partial one, so three.
  const int64_t body = std::max<int64_t>(0, source_->size() - sectorSize_);
  const int64_t sectors = body >> sectorShift_;
  // The last sector may be cut short by the producer: it still counts.
  const bool partial = (body & (sectorSize_ - 1)) != 0;
  sectorCount_ = static_cast<uint32_t>(std::min<int64_t>(sectors + (partial ? 1 : 0), 0xFFFFFFF0));
  const uint32_t fatSectors = Le32(h + 44);
  const uint32_t directoryStart = Le32(h + 48);
  const uint32_t miniFatStart = Le32(h + 60);
  const uint32_t miniFatSectors = Le32(h + 64);
  const uint32_t difatStart = Le32(h + 68);
  const uint32_t difatSectors = Le32(h + 72);
  // The counts come from the file; bounding them by the sectors present also bounds the memory
  // reserved from them below.
  if (fatSectors > sectorCount_ || difatSectors > sectorCount_ || miniFatSectors > sectorCount_)
    return;
  // The FAT's sector list: 109 entries in the header, then the DIFAT chain.
  std::vector<uint32_t> fatList;
  // A FAT of up to 109 sectors is listed here in full, and the loop over the DIFAT chain is then
  // not entered.
  for (uint32_t i = 0; i < 109 && fatList.size() < fatSectors; ++i) fatList.push_back(Le32(h + 76 + 4 * i));
  {
    // The last 4 bytes of a DIFAT sector link to the next one: 512 bytes hold 127 FAT sector
    // numbers and the link.
    const uint32_t perSector = sectorSize_ / 4 - 1;
    std::vector<uint8_t> seen;
    std::vector<uint8_t> block(sectorSize_);
    uint32_t s = difatStart;
    uint32_t walked = 0;
    while (fatList.size() < fatSectors) {
      if (s >= sectorCount_ || walked++ >= difatSectors + 1) return;
      if (seen.empty()) seen.assign(sectorCount_, 0);
      if (seen[s] != 0) return;
      seen[s] = 1;
      if (!readSector(s, 0, block.data(), sectorSize_)) return;
      for (uint32_t i = 0; i < perSector && fatList.size() < fatSectors; ++i)
        fatList.push_back(Le32(block.data() + 4 * i));
      s = Le32(block.data() + 4 * perSector);
    }
  }
  {
    const uint32_t perSector = sectorSize_ / 4;
    fat_.reserve(static_cast<size_t>(fatSectors) * perSector);
    std::vector<uint8_t> block(sectorSize_);
    // List order matters: the entry for sector n must land at index n of fat_, which walkChain
    // relies on.
    for (uint32_t s : fatList) {
      if (!readSector(s, 0, block.data(), sectorSize_)) return;
      for (uint32_t i = 0; i < perSector; ++i) fat_.push_back(Le32(block.data() + 4 * i));
    }
  }
  if (!walkChain(fat_, directoryStart, sectorCount_, &directoryChain_) || directoryChain_.empty())
    return;
  // An entry takes 128 bytes, so a 512-byte sector holds four.
  const uint64_t entries = (static_cast<uint64_t>(directoryChain_.size()) << sectorShift_) / 128;
  entryCount_ = static_cast<int32_t>(std::min<uint64_t>(entries, kMaxEntries));
  std::vector<uint32_t> miniFatChain;
  if (!walkChain(fat_, miniFatStart, sectorCount_, &miniFatChain)) return;
  {
    std::vector<uint8_t> block(sectorSize_);
    for (uint32_t s : miniFatChain) {
      if (!readSector(s, 0, block.data(), sectorSize_)) return;
      for (uint32_t i = 0; i < sectorSize_ / 4; ++i) miniFat_.push_back(Le32(block.data() + 4 * i));
    }
  }
  // Entry 0 is the root. Its start sector and size describe the stream that holds the mini
  // sectors, and its child is where the searches by name begin.
  if (!loadEntry(0, &root_) || root_.name.empty()) return;
  if (!walkChain(fat_, root_.startSector, sectorCount_, &miniStreamChain_)) return;
  // The smaller of the stated size and what the chain holds is kept, so readMini's bound stays
  // within the chain.
  miniStreamSize_ = std::min<int64_t>(static_cast<int64_t>(root_.size),
                                      static_cast<int64_t>(miniStreamChain_.size()) << sectorShift_);
  valid_ = true;
}

bool XlsCfbFile::loadEntry(uint32_t index, XlsCfbEntry* out) {
  if (index >= static_cast<uint32_t>(entryCount_)) return false;
  uint8_t e[128];
  if (!readDirectory(static_cast<int64_t>(index) * 128, e, 128)) return false;
  // The stored length counts bytes, the terminator included: "Book" has 10, giving four characters
  // and the final 0. It is capped at the 64 bytes of the name field.
  const uint32_t nameBytes = std::min<uint32_t>(Le16(e + 64), 64);
  out->name.clear();
  for (uint32_t i = 0; i + 1 < nameBytes; i += 2) {
    const uint16_t c = Le16(e + i);
    if (c == 0 && i + 2 >= nameBytes) break;  // the terminator
    out->name.push_back(static_cast<char>(c < 256 ? c : 0));
  }
  out->type = e[66];
  out->left = Le32(e + 68);
  out->right = Le32(e + 72);
  out->child = Le32(e + 76);
  out->startSector = Le32(e + 116);
  out->size = Le32(e + 120);
  // The upper half of the size is used only with 4,096-byte sectors; with 512-byte ones it is
  // ignored.
  if (sectorShift_ == 12) out->size |= static_cast<uint64_t>(Le32(e + 124)) << 32;
  out->index = static_cast<int32_t>(index);
  return true;
}

namespace {
// Directory order: shorter names first, then by the upper-cased characters.
int32_t CompareNames(const std::string& entry, const char* name) {
  const size_t n = std::strlen(name);
  // Length decides before letters, so "Book" sorts ahead of "Workbook". This must match the order
  // in which the file's tree was built, or findEntry would turn the wrong way.
  if (entry.size() != n) return entry.size() < n ? -1 : 1;
  if (std::strncmp(entry.c_str(), name, n) == 0) return 0;
  for (size_t i = 0; i < n; ++i) {
    const int a = std::toupper(static_cast<unsigned char>(entry[i]));
    const int b = std::toupper(static_cast<unsigned char>(name[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}
}  // namespace

bool XlsCfbFile::findEntry(const char* name, XlsCfbEntry* out) {
  if (!valid_ || name == nullptr) return false;
  std::vector<uint8_t> visited(static_cast<size_t>(entryCount_), 0);
  uint32_t i = root_.child;
  XlsCfbEntry e;
  // A missing sibling is stored as 0xFFFFFFFF, which the entry count rules out, and the root's
  // index 0 is no valid link. The marks end the walk when damaged links form a loop.
  while (i >= 1 && i < static_cast<uint32_t>(entryCount_) && visited[i] == 0) {
    visited[i] = 1;
    if (!loadEntry(i, &e)) return false;
    const int32_t c = CompareNames(e.name, name);
    if (c == 0) {
      *out = e;
      return true;
    }
    // An entry that sorts before the name sends the search right, otherwise left. Children are not
    // followed, so entries inside storages are not found.
    i = c < 0 ? e.right : e.left;
  }
  return false;
}

XlsCfbStream* XlsCfbFile::openStream(const char* name) {
  XlsCfbEntry e;
  if (!findEntry(name, &e) || e.type != 2) return nullptr;
  // The size picks the table: below the cut-off the start sector counts mini sectors, from 4,096
  // on ordinary ones. Mixing them up would read unrelated bytes.
  const bool mini = e.size < cutoff_;
  std::vector<uint32_t> chain;
  if (mini) {
    if (!walkChain(miniFat_, e.startSector, static_cast<uint32_t>(miniFat_.size()), &chain))
      return nullptr;
  } else if (!walkChain(fat_, e.startSector, sectorCount_, &chain)) {
    return nullptr;
  }
  // A size above what the chain holds is cut to it.
  const uint32_t shift = mini ? miniShift_ : sectorShift_;
  const int64_t held = static_cast<int64_t>(chain.size()) << shift;
  // Capping the 64-bit size first keeps the signed conversion positive. A stated size of 700 with
  // ten mini sectors becomes 640.
  const int64_t size = std::min<int64_t>(static_cast<int64_t>(std::min<uint64_t>(e.size, 1ull << 40)), held);
  return new XlsCfbStream(this, std::move(chain), mini, size);
}

std::string XlsCfbFile::findEmbeddedStorage() {
  if (!valid_) return std::string();
  std::vector<uint8_t> visited(static_cast<size_t>(entryCount_), 0);
  uint32_t i = root_.child;
  XlsCfbEntry e;
  while (i >= 1 && i < static_cast<uint32_t>(entryCount_) && visited[i] == 0) {
    visited[i] = 1;
    if (!loadEntry(i, &e)) break;
    // Comparing from position 0 is valid for names shorter than three characters too; they simply
    // do not match.
    if (e.name.compare(0, 3, "MBD") == 0) return e.name;
    i = (!e.name.empty() && e.name[0] != 0) ? e.left : e.right;
  }
  return std::string();
}

XlsFileSource::XlsFileSource(std::unique_ptr<XlsExternalReader> reader, bool record)
    : reader_(std::move(reader)), record_(record) {}

int32_t XlsFileSource::read(void* target, int32_t offset, int32_t n) {
  if (target == nullptr || offset < 0 || n < 1) return 0;
  auto* out = static_cast<uint8_t*>(target) + offset;
  int32_t copied = 0;
  while (copied < n) {
    // What is left in the buffer goes out first, and refill is called only when it is used up.
    const int32_t k = std::min(count_ - position_, n - copied);
    if (k > 0) {
      std::memcpy(out + copied, seq_.data() + position_, static_cast<size_t>(k));
      position_ += k;
      copied += k;
      continue;
    }
    if (refill(std::min<int32_t>(n - copied, static_cast<int32_t>(kBufferSize))) == 0) break;
  }
  return copied == 0 ? -1 : copied;
}

// A file gives at most n bytes, but a reader is asked for a full buffer whatever n is. The result
// 0 means that no more data came.
int32_t XlsFileSource::refill(int32_t n) {
  if (n > static_cast<int32_t>(kBufferSize)) n = static_cast<int32_t>(kBufferSize);
  if (seq_.size() != kBufferSize) seq_.assign(kBufferSize, 0);
  position_ = 0;
  if (reader_ != nullptr) {
    if (replay_ == 1 && replayIndex_ < recording_.size()) {
      const std::vector<uint8_t>& held = recording_[replayIndex_++];
      std::memcpy(seq_.data(), held.data(), held.size());
      count_ = static_cast<int32_t>(held.size());
      return count_;
    }
    if (replay_ == 1) {
      // The buffer read last from the reader, once more; then the reader again.
      replay_ = 2;
      if (liveCount_ > 0) std::memcpy(seq_.data(), live_.data(), static_cast<size_t>(liveCount_));
      count_ = liveCount_;
      if (count_ > 0) return count_;
    }
    replay_ = 0;
    // An empty buffer is not kept: its replay would end the data early.
    if (record_ && count_ > 0) recording_.emplace_back(seq_.begin(), seq_.begin() + count_);
    // The buffer just used up has to be recorded before this read overwrites it.
    const int32_t got = reader_->read(seq_.data(), 0, static_cast<int32_t>(kBufferSize));
    count_ = got < 0 ? 0 : std::min(got, static_cast<int32_t>(kBufferSize));
    // The newest buffer is not in the recording yet, so a copy is kept for a rewind to give back
    // after the recorded ones.
    live_.assign(seq_.begin(), seq_.begin() + count_);
    liveCount_ = count_;
    return count_;
  }
  // The sequential position is kept in fileOffset_ and sought each time, because readAt may have
  // moved the handle in between.
  if (open_ && n > 0 && fileOffset_ <= 0x7FFFFFFF && file_.seek(static_cast<int32_t>(fileOffset_), 0) == fileOffset_) {
    const int32_t got = file_.read(seq_.data(), static_cast<uint32_t>(n));
    count_ = got < 0 ? 0 : got;
    fileOffset_ += count_;
    return count_;
  }
  count_ = 0;
  return 0;
}

void XlsFileSource::rewind() {
  if (open_) {
    fileOffset_ = 0;
  } else if (reader_ != nullptr) {
    replay_ = 1;
  }
  // With the count at 0 the next read has to refill, so no bytes from before the rewind are handed
  // out.
  count_ = 0;
  position_ = 0;
  replayIndex_ = 0;
}

uint16_t XlsCharSource::next() {
  if (position_ >= length_) {
    const int32_t n = source_ != nullptr ? source_->refill(static_cast<int32_t>(XlsFileSource::kBufferSize)) : 0;
    position_ = 0;
    if (n > 0) {
      buffer_ = source_->data();
      length_ = n;
      // Marks the source's buffer as used up, since its bytes are consumed here; a direct read on
      // the source then continues after them.
      source_->setPosition(n);
    } else {
      // The end is served as a one-byte buffer holding 0. It is used up at once, so a further call
      // asks the source again.
      static const uint8_t kEnd = 0;
      buffer_ = &kEnd;
      length_ = 1;
    }
  }
  value_ = buffer_[position_++];
  return value_;
}

void XlsCharSource::rewind() {
  position_ = 0;
  // A length of 0 forces a refill on the next call, dropping the pointer into the source's old
  // buffer.
  length_ = 0;
  if (source_ != nullptr) source_->rewind();
}
