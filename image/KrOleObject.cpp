/*
 * Extracts the file inside an embedded OLE object and leaves it in a private temporary folder. The
 * two extract() methods find the object's bytes, in a compound file, a PPT record or a package
 * part, and pass the native stream to writeNative, which reads the header and picks what to copy.
 * A part that is itself the file skips that step. Every writer here ends in keepWritten, which
 * sets m_path and m_ownsFile together, and the destructor relies on them to remove the file.
 * Failures return 0, mostly with the reason in m_error.
 */
#include "image/KrOleObject.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <new>
#include <utility>

#include "common/context/KrFile.h"
#include "common/context/KrFileSystem.h"
#include "common/context/KrHeap.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// The unit in which files are copied, and also the most of a native stream that writeNative
// searches for its header fields.
constexpr uint32_t kBlock = 4096;
constexpr uint32_t kNativeFile = 0x00030000;
constexpr uint32_t kNativeLink = 0x00010000;
// The most a compressed PPT object may inflate to.
constexpr uint32_t kMaxInflated = 64u << 20;
constexpr size_t kPathCapacity = 1024;

// Built byte by byte, so neither alignment nor the machine's byte order matters: 00 00 03 00 gives
// 0x00030000.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A folder of this object's own in the temporary folder, then `name`, in
// `out`: objects whose files share a name (two "OLEPresData", two packaged
// "report.pdf") never overwrite or delete each other's file. False when there
// is no temporary folder, the folder cannot be made or the path does not fit.
bool TempPath(const char* name, char* out, size_t capacity) {
  const char* dir = KrGetTempDir();
  if (dir == nullptr || *dir == '\0') return false;
  const size_t n = std::strlen(dir);
  const char* sep = dir[n - 1] == '/' ? "" : "/";
  char folder[kPathCapacity];
  const int made = std::snprintf(folder, sizeof folder, "%s%sole-XXXXXX", dir, sep);
  if (made <= 0 || static_cast<size_t>(made) >= sizeof folder) return false;
  // mkdtemp replaces the six X characters in place, so from here on `folder` holds the real name.
  if (mkdtemp(folder) == nullptr) return false;  // owner-only, a fresh name
  const int written = std::snprintf(out, capacity, "%s/%s", folder, name);
  // A cut-off path would name a different file, so it counts as failure, and the folder just made
  // is removed again.
  if (written <= 0 || static_cast<size_t>(written) >= capacity) {
    rmdir(folder);
    return false;
  }
  return true;
}

// Removes a file this object wrote and the private folder holding it.
void RemoveWritten(const char* path) {
  if (path == nullptr || *path == '\0') return;
  std::remove(path);
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr || slash == path) return;
  std::string folder(path, static_cast<size_t>(slash - path));
  // rmdir removes only an empty folder, so one that still holds some other file stays.
  rmdir(folder.c_str());
}

// Opens the private temporary file `name` for writing, its path in `path`;
// null, and nothing left behind, when it cannot be made.
KrFile* OpenWritten(const char* name, char* path, size_t capacity) {
  if (!TempPath(name, path, capacity)) return nullptr;
  KrFile* file = KrFileOpen(path, "wb+", 0, 0, 0);
  // TempPath has already made the folder, so it must go even though no file was opened in it.
  if (file == nullptr) RemoveWritten(path);
  return file;
}

// The text of a label after its last "/" or "\".
const char* LastComponent(const char* label) {
  // A label that ends in a separator gives an empty string, so a caller that needs a file name has
  // to test for it.
  const char* last = label;
  for (const char* p = label; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') last = p + 1;
  }
  return last;
}

// The compound file in `bytes` (borrowed) with its native-data stream.
struct MemoryStorage {
  KrStorage* storage = nullptr;
  explicit MemoryStorage(const uint8_t* bytes, uint32_t size) {
    storage = new KrStorage();
    if (storage != nullptr) storage->attach(bytes, size);
  }
  ~MemoryStorage() { delete storage; }
  MemoryStorage(const MemoryStorage&) = delete;
  MemoryStorage& operator=(const MemoryStorage&) = delete;
};

}  // namespace

// Because it is noexcept, a null from the heap makes the whole new expression null and the
// constructor is not run. Whoever creates an object must test the pointer.
void* KrOleObject::operator new(size_t size) noexcept { return KrMalloc(static_cast<int32_t>(size)); }
void KrOleObject::operator delete(void* block) noexcept { KrFree(block); }

KrOleObject::KrOleObject(int32_t source, int32_t content, int32_t value)
    : m_source(source), m_content(content), m_value(value) {}

KrOleObject::~KrOleObject() {
  if ((m_content == kEmbeddedFile || m_content == kPresentationData) && m_ownsFile) {
    RemoveWritten(m_path.latin1());
  }
  // The chain is freed iteratively: a long chain cannot exhaust the stack.
  KrOleObject* next = m_next;
  m_next = nullptr;
  while (next != nullptr) {
    KrOleObject* after = next->m_next;
    // Cutting the object off first means its own destructor finds no next object and does not
    // recurse.
    next->m_next = nullptr;
    delete next;
    next = after;
  }
}

void KrOleObject::append(KrOleObject* object) {
  // Appending an object to itself would close the chain into a loop that a later walk never
  // leaves.
  if (object == nullptr || object == this) return;
  KrOleObject* last = this;
  while (last->m_next != nullptr) last = last->m_next;
  last->m_next = object;
}

int32_t KrOleObject::keepWritten(KrFile* file, const char* path, bool ok) {
  // A close that fails counts as a failed write, so a file is kept only once it has been written
  // and closed without error.
  if (KrFileClose(file) != 0) ok = false;
  if (!ok) {
    m_error = kShortWrite;
    RemoveWritten(path);
    return 0;
  }
  m_path = KrString::fromCodePage(65001, path);
  m_ownsFile = true;
  return 1;
}

int32_t KrOleObject::writeFile(KrStream* stream, uint32_t from, uint32_t to, const char* fileName) {
  char path[kPathCapacity];
  KrFile* file = OpenWritten(fileName, path, sizeof path);
  if (file == nullptr) {
    m_error = kNoFile;
    return 0;
  }
  uint8_t* block = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(kBlock)));
  // An empty range, with `from` at or past `to`, skips the loop and still leaves an empty file,
  // which counts as success.
  bool ok = block != nullptr && stream->seek(from) == 1;
  try {
    for (uint32_t at = from; ok && at < to;) {
      const uint32_t want = to - at < kBlock ? to - at : kBlock;
      const uint32_t got = stream->read(block, want);
      // A short read fails the whole extraction instead of keeping a file that is cut off.
      if (got != want || KrFileWrite(file, block, static_cast<int32_t>(got)) != static_cast<int32_t>(got)) {
        ok = false;
        break;
      }
      at += got;
    }
  } catch (...) {
    // An exception from the stream or the file would otherwise leave the buffer, the open file and
    // its folder behind.
    KrFree(block);
    KrFileClose(file);
    RemoveWritten(path);
    throw;
  }
  KrFree(block);
  return keepWritten(file, path, ok);
}

int32_t KrOleObject::writeBytes(const uint8_t* data, uint32_t size, const char* fileName) {
  char path[kPathCapacity];
  KrFile* file = OpenWritten(fileName, path, sizeof path);
  if (file == nullptr) {
    m_error = kNoFile;
    return 0;
  }
  bool ok = true;
  for (uint32_t at = 0; ok && at < size;) {
    const uint32_t want = size - at < kBlock ? size - at : kBlock;
    ok = KrFileWrite(file, data + at, static_cast<int32_t>(want)) == static_cast<int32_t>(want);
    at += want;
  }
  return keepWritten(file, path, ok);
}

// Reads the header from the first block, then copies the data straight from the stream. The header
// holds six bytes, the label, the source path, a kind, a counted temporary path and the data size.
// With the label "a.txt" and the source "C:\a.txt", the label starts at 6, the source at 12, the
// kind at 21 and the temporary path's length at 25.
int32_t KrOleObject::writeNative(KrStream* stream) {
  if (stream == nullptr) {
    m_error = kNoNative;
    return 0;
  }
  const uint32_t size = stream->size();
  const uint32_t headSize = size < kBlock ? size : kBlock;
  // The extra byte leaves room for the closing zero after a full block, so a label without an end
  // of its own still stops inside the buffer.
  uint8_t head[kBlock + 1];
  if (stream->seek(0) != 1 || stream->read(head, headSize) != headSize) {
    m_error = kUnreadable;
    return 0;
  }
  head[headSize] = 0;
  // The header fields, each within the first block.
  uint32_t at = 6;
  const char* label = reinterpret_cast<const char*>(head + at);
  while (at < headSize && head[at] != 0) ++at;
  ++at;
  while (at < headSize && head[at] != 0) ++at;  // the source path
  ++at;
  // When the strings run to the end of the block there is no kind to read. Zero matches neither
  // constant, so such data goes to the plain copy further down.
  const uint32_t kind = at + 4 <= headSize ? Le32(head + at) : 0;
  at += 4;
  if (headSize >= 10 && kind == kNativeFile) {
    m_content = kEmbeddedFile;
    if (at + 4 > headSize) {
      m_error = kUnreadable;
      return 0;
    }
    const uint32_t tempLength = Le32(head + at);
    // The first test bounds tempLength before it is added, so the sum in the second cannot wrap.
    // The last 4 stands for the data size that follows the temporary path.
    if (tempLength > headSize || at + 4 + tempLength + 4 > headSize) {
      m_error = kUnreadable;
      return 0;
    }
    // Continuing the example with a temporary path of 9 bytes, the data size is read at 38 and the
    // data starts at 42.
    at += 4 + tempLength;
    const uint32_t dataSize = Le32(head + at);
    at += 4;
    const char* fileName = LastComponent(label);
    // The label comes from the document, so only its last component may name the file. Empty, "."
    // and ".." would name a folder, not a file inside it.
    if (*fileName == '\0' || std::strcmp(fileName, ".") == 0 || std::strcmp(fileName, "..") == 0) {
      m_error = kNoFile;
      return 0;
    }
    // The sum is made in 64 bits because a huge dataSize would wrap in 32. An end past the stream
    // is then cut back to the stream's size.
    const uint64_t end = static_cast<uint64_t>(at) + dataSize;
    const uint32_t to = end < size ? static_cast<uint32_t>(end) : size;
    if (!writeFile(stream, at, to, fileName)) return 0;
    m_name = KrString::fromCodePage(65001, label);
    return 1;
  }
  if (headSize >= 10 && kind == kNativeLink) {
    m_content = kLink;
    return 0;
  }
  // Other native data is handed over as it is: the bytes after its header,
  // before its last four.
  if (size < 12 || !writeFile(stream, 8, size - 4, "OLEPresData")) {
    m_error = kUnreadable;
    return 0;
  }
  // The destructor removes a written file only under this content or kEmbeddedFile, so the content
  // has to be set once the file exists.
  m_content = kPresentationData;
  m_name = KrString("OLEPresData");
  return 1;
}

int32_t KrOleObject::writeNativeOf(KrStorage* storage) {
  KrStream* native = storage != nullptr ? storage->openStream("\001Ole10Native") : nullptr;
  if (native == nullptr) {
    if (storage != nullptr) storage->takeError();
    m_error = kNoNative;
    return 0;
  }
  return writeNative(native);
}

OleStorageObject::OleStorageObject(int32_t source, int32_t content, int32_t value,
                                   KrStorage* storage, KrStream* stream, uint32_t offset,
                                   const KrString& id)
    : KrOleObject(source, content, value),
      m_storage(storage),
      m_stream(stream),
      m_offset(offset),
      m_id(id) {}

int32_t OleStorageObject::extract() {
  // An earlier extraction is reused while its file still exists; if the file has gone, the object
  // is extracted again.
  if (!m_path.isEmpty()) {
    const char* p = m_path.latin1();
    if (p != nullptr && KrFileExists(p)) return 1;
  }
  if (m_source == kPptRecord) {
    if (m_stream == nullptr || m_stream->seek(m_offset) != 1) {
      m_error = kNoNative;
      return 0;
    }
    uint8_t header[8];
    if (m_stream->read(header, 8) != 8) {
      m_error = kNoNative;
      return 0;
    }
    // The upper twelve bits of the first little-endian word. Header bytes 10 00 give 1, which
    // marks a compressed object.
    const uint32_t instance = (static_cast<uint32_t>(header[0]) | (header[1] << 8)) >> 4;
    uint32_t length = Le32(header + 4);
    // The subtraction relies on the eight header bytes having been read, which puts the offset
    // plus 8 within the stream. A record that claims more than is left is shortened to what is
    // there.
    const uint32_t left = m_stream->size() - m_offset - 8;
    if (length > left) length = left;
    // An empty record still asks for one byte, so a null result can only mean that the allocation
    // failed.
    uint8_t* body = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(length > 0 ? length : 1)));
    if (body == nullptr || m_stream->read(body, length) != length) {
      KrFree(body);
      m_error = kNoNative;
      return 0;
    }
    uint8_t* bytes = body;
    uint32_t size = length;
    if (instance == 1) {
      // A compressed object: its size, then zlib data.
      const uint32_t declared = length >= 4 ? Le32(body) : 0;
      // A body under 4 bytes gives a declared size of 0, so nothing is allocated, and the null
      // test below ends the condition before length - 4 could wrap.
      uint8_t* inflated =
          declared > 0 && declared <= kMaxInflated
              ? static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(declared)))
              : nullptr;
      uLongf got = declared;
      if (inflated == nullptr ||
          uncompress(inflated, &got, body + 4, length - 4) != Z_OK || got != declared) {
        KrFree(inflated);
        KrFree(body);
        m_error = kBadInflate;
        return 0;
      }
      KrFree(body);
      // From here `bytes` is the one buffer left to free, whether or not the object was
      // compressed.
      bytes = inflated;
      size = declared;
    }
    int32_t result = 0;
    {
      // The storage reads from `bytes` without owning them, so the inner scope ends it before the
      // buffer is freed.
      MemoryStorage storage(bytes, size);
      result = writeNativeOf(storage.storage);
    }
    KrFree(bytes);
    return result;
  }
  if (m_storage == nullptr) {
    m_error = kNoNative;
    return 0;
  }
  // DOC: "ObjectPool" then "_" and the object's number; XLS: the object's
  // own storage.
  KrString name = m_id;
  if (m_source == kDocObjectPool) {
    name = KrString("_");
    name += m_id;
  }
  const char* storageName = name.latin1();
  // The storage is borrowed, so a sub-storage opened earlier is closed first, and this object's
  // own is closed again before returning.
  m_storage->closeSubStorage();
  int32_t result = 0;
  if (storageName != nullptr && m_storage->openSubStorage(storageName) == 1) {
    KrStream* native = m_storage->findSubStream("\001Ole10Native");
    if (native != nullptr) {
      result = writeNative(native);
    } else {
      m_storage->takeError();
      m_error = kNoNative;
    }
  } else {
    m_error = kNoNative;
  }
  m_storage->closeSubStorage();
  return result;
}

OlePackageObject::OlePackageObject(int32_t source, int32_t content, int32_t value,
                                   OoxmlPackage* package, const KrString& part, int32_t mode,
                                   bool partIsPath)
    : KrOleObject(source, content, value),
      m_package(package),
      m_part(part),
      m_mode(mode),
      m_partIsPath(partIsPath) {}

OlePackageObject::OlePackageObject(int32_t source, int32_t content, int32_t value,
                                   std::shared_ptr<const std::vector<uint8_t>> bytes, const KrString& part,
                                   int32_t mode)
    : KrOleObject(source, content, value),
      m_bytes(std::move(bytes)),
      m_package(nullptr),
      m_part(part),
      m_mode(mode),
      m_partIsPath(false) {}

int32_t OlePackageObject::extractHeldBytes() {
  const std::vector<uint8_t>& held = *m_bytes;
  // The heap takes a signed 32-bit size, so a larger vector is refused before its size is
  // narrowed.
  if (held.empty() || held.size() > 0x7FFFFFFF) {
    m_error = kNoPart;
    return 0;
  }
  const uint32_t size = static_cast<uint32_t>(held.size());
  if (m_mode == 0) {
    // The compound file is read from a copy the extraction frees.
    auto* bytes = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(size)));
    if (bytes == nullptr) {
      m_error = kNoPart;
      return 0;
    }
    std::memcpy(bytes, held.data(), size);
    // extractFromBytes takes over the copy and frees it; the shared vector stays unchanged.
    return extractFromBytes(bytes, size);
  }
  if (m_mode != 3) return 0;
  if (!m_path.isEmpty()) return 1;
  const char* part = m_part.latin1();
  // Only the last component is used, so folders in the part's name do not reach the temporary
  // path.
  const char* name = part != nullptr ? LastComponent(part) : "";
  // The file keeps its part's name, inside the object's own folder.
  if (*name == '\0' || std::strstr(name, "..") != nullptr) name = "object";
  return writeBytes(held.data(), size, name);
}

// Takes ownership of `bytes`, which must come from the engine heap. They are freed after the
// storage that reads them, whether or not a file was written.
int32_t OlePackageObject::extractFromBytes(uint8_t* bytes, uint32_t size) {
  int32_t result = 0;
  {
    MemoryStorage storage(bytes, size);
    result = writeNativeOf(storage.storage);
  }
  KrFree(bytes);
  return result;
}

int32_t OlePackageObject::extract() {
  if (m_bytes != nullptr) return extractHeldBytes();
  const char* part = m_part.latin1();
  if (m_package == nullptr || part == nullptr || *part == '\0') {
    m_error = kNoPart;
    return 0;
  }
  // Parts are looked up without a leading slash: "/a/b.bin" becomes "a/b.bin".
  if (*part == '/') ++part;
  uint32_t size = 0;
  if (m_source == kPackagePartRetry) {
    uint8_t* bytes = m_package->loadPart(part, &size);
    // The part is tried once more, and only if the archive could be reopened.
    if (bytes == nullptr && m_package->reopenArchive()) bytes = m_package->loadPart(part, &size);
    if (bytes == nullptr) {
      m_error = kNoPart;
      return 0;
    }
    const int32_t result = extractFromBytes(bytes, size);
    m_package->closeArchive();
    return result;
  }
  if (m_source != kPackagePart && m_source != kPackagePartAlt) return 0;
  if (m_mode == 0) {
    uint8_t* bytes = m_package->loadPart(part, &size);
    if (bytes == nullptr) {
      m_error = kNoPart;
      return 0;
    }
    return extractFromBytes(bytes, size);
  }
  if (m_mode != 3) return 0;
  // The part is the file to show.
  if (!m_path.isEmpty()) return 1;
  // The part already names a file on disk. m_ownsFile stays false, so the destructor does not
  // delete a file this object did not write.
  if (m_partIsPath) {
    m_path = m_part;
    return 1;
  }
  int32_t done = 0;
  KrString* written = m_package->extractToTempFolder(part, LastComponent(part), &done);
  if (written == nullptr) {
    m_error = kNoPart;
    return 0;
  }
  m_path = *written;
  // Hands the extracted file to the destructor, which deletes it under either of the two contents
  // it checks.
  m_ownsFile = true;
  delete written;
  return 1;
}
