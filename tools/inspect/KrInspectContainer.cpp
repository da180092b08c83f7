// Developer commands over the container readers:
//
//   container FILE          lists the streams of a compound file or the entries
//                           of a ZIP archive, with sizes and CRC status
//   extract FILE NAME OUT   writes one stream ("Storage/Stream" or "Stream")
//                           or entry to OUT
//
// Failures print one line and exit with 1.
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/text/KrString.h"
#include "storage/KrStorage.h"
#include "storage/ZipArchive.h"
#include "tools/inspect/KrInspectEngine.h"

namespace {

// Turns a KrStorage error code into the text OpenStorage prints after the file's path. A code
// without its own case falls to the general refusal, so the result is never null.
const char* StorageError(int32_t error) {
  switch (error) {
    case kKrStorageUnreadable: return "unreadable or truncated compound file (error 1)";
    case kKrStorageBroken: return "not a compound file or its structure is broken (error 2)";
    case kKrStorageMiniFatLeft: return "mini FAT chain leaves the FAT (error 5)";
    default: return "compound file refused";
  }
}

// Makes a stored name printable on one line: bytes below 0x20 or from 0x7F up become a \xNN escape
// and the rest stay. A name of byte 0x05 followed by "Sum" prints as \x05Sum. Extract does not
// undo the escape; it hands NAME to the reader as typed.
std::string Printable(const char* name) {
  std::string out;
  // Read as unsigned, so that bytes from 0x80 up compare as 128 to 255 and not as negative values.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (*p < 0x20 || *p >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", *p);
      out += hex;
    } else {
      out.push_back(static_cast<char>(*p));
    }
  }
  return out;
}

// The stream's bytes; false when a read fails before its size.
bool ReadStream(KrStream* stream, std::vector<uint8_t>* out) {
  // The buffer starts at the declared size and shrinks to what was read. With a size of 1000 and
  // 600 bytes read, out keeps 600 and the result is false.
  out->assign(stream->size(), 0);
  stream->seek(0);
  // An empty stream is not read at all; got is 0, which equals its size, so it counts as whole.
  const uint32_t got = stream->size() != 0 ? stream->read(out->data(), stream->size()) : 0;
  out->resize(got);
  return got == stream->size();
}

// Picks the reader by the first 8 bytes of the file, not by its extension. A file shorter than 8
// bytes gives false and so goes to the ZIP reader; one that cannot be opened ends the program
// here.
bool IsCompoundFile(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) KrInspectFail("%s: cannot be opened", path);
  unsigned char magic[8] = {0};
  const size_t n = std::fread(magic, 1, 8, f);
  std::fclose(f);
  static const unsigned char kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return n == 8 && std::memcmp(magic, kMagic, 8) == 0;
}

// Never returns null or a storage in error, since those cases exit. The caller deletes the result.
KrStorage* OpenStorage(const char* path) {
  KrStorage* storage = new KrStorage();
  if (storage == nullptr) KrInspectFail("%s: out of memory", path);
  storage->create(KrString(path), 1);
  if (storage->error() != kKrStorageOk) {
    // Copied out first, because the storage that holds the code is deleted before the message is
    // built.
    const int32_t error = storage->error();
    delete storage;
    KrInspectFail("%s: %s", path, StorageError(error));
  }
  return storage;
}

// Never returns null; the caller ends the archive with ZipClose. Its message names both formats
// because a file that failed the compound check also ends up here.
ZipArchive* OpenZip(const char* path) {
  ZipArchive* zip = ZipOpenPath(path, nullptr, 0, 0);
  if (zip == nullptr) {
    KrInspectFail("%s: not a usable ZIP archive or compound file (result 0x%X)", path,
                  static_cast<unsigned>(ZipLastReaderResult()));
  }
  return zip;
}

void PrintStream(const std::string& path, KrStream* stream) {
  std::vector<uint8_t> data;
  const bool whole = ReadStream(stream, &data);
  // The CRC covers only the bytes that were read, while the size printed beside it is the declared
  // one. For a short stream the two therefore describe different lengths.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
  std::printf("stream  %10u  crc %08x  %s%s\n", stream->size(), crc, path.c_str(),
              whole ? "" : "  (short: the file ends inside it)");
}

int ListStorage(const char* file) {
  KrStorage* storage = OpenStorage(file);
  std::printf("compound file %s: %u directory entries\n", file, storage->entryCount());
  for (uint32_t i = 0; i < storage->topStreamCount(); ++i) {
    KrStream* stream = storage->topStream(i);
    if (stream->type() == 5) continue;  // the mini-stream container
    PrintStream(Printable(stream->name()), stream);
  }
  for (uint32_t i = 0; i < storage->entryCount(); ++i) {
    const KrDirectoryEntry& entry = storage->entry(i);
    // Only storages at depth 1 are opened, so streams nested deeper are not listed.
    if (entry.type != 1 || entry.depth != 1) continue;
    char name[KrStream::kNameCapacity];
    KrStorage::entryName(entry, name);
    std::printf("storage %s\n", Printable(name).c_str());
    // subStream() counts within the storage that is open at the moment, so the previous one is
    // closed before the next is opened.
    storage->closeSubStorage();
    storage->openSubStorage(name);
    for (uint32_t k = 0; k < storage->subStreamCount(); ++k) {
      KrStream* stream = storage->subStream(k);
      PrintStream(Printable(name) + "/" + Printable(stream->name()), stream);
    }
  }
  delete storage;
  return 0;
}

int ListZip(const char* file) {
  ZipArchive* zip = OpenZip(file);
  const int32_t count = ZipGetEntryCount(zip);
  std::printf("zip archive %s: %d entries\n", file, count);
  for (int32_t i = 0; i < count; ++i) {
    ZipEntryInfo info;
    // An unreadable record costs one line and the listing goes on with the next entry.
    if (!ZipGetEntryInfo(zip, &info, i)) {
      std::printf("entry   %10s  %10s  %-8s  #%d (record unreadable, result 0x%X)\n", "-", "-",
                  "bad", i, static_cast<unsigned>(ZipLastReaderResult()));
      continue;
    }
    const char* status = "-";
    if (!(info.attributes & 0x10)) {
      // The extra byte gives an empty entry a real buffer to point at; the extraction is still
      // told the true size.
      std::vector<uint8_t> data(info.uncompressedSize + 1);
      // Extraction runs before the CRC status is asked for. An entry of size 0 goes on to the CRC
      // check even when the extraction reports failure.
      if (ZipExtractEntry(nullptr, zip, i, data.data(), info.uncompressedSize, 0, nullptr) ||
          info.uncompressedSize == 0) {
        const int32_t crc = ZipEntryCrcStatus(zip, i);
        status = crc > 0 ? "crc ok" : crc < 0 ? "CRC BAD" : "-";
      } else {
        status = ZipLastReaderResult() == kZipBadPassword ? "password" : "unread";
      }
    }
    std::printf("entry   %10u  %10u  %-8s  %s\n", info.uncompressedSize, info.compressedSize, status,
                info.name);
  }
  ZipClose(zip);
  return 0;
}

void WriteFile(const char* out, const std::vector<uint8_t>& data) {
  FILE* f = std::fopen(out, "wb");
  if (f == nullptr) KrInspectFail("%s: cannot be written", out);
  const size_t n = data.empty() ? 0 : std::fwrite(data.data(), 1, data.size(), f);
  // fclose comes first in the condition, so the file is closed in either case. Its result matters
  // because buffered bytes may only be written out at that point.
  if (std::fclose(f) != 0 || n != data.size()) KrInspectFail("%s: short write", out);
}

int Extract(const char* file, const char* name, const char* out) {
  if (IsCompoundFile(file)) {
    KrStorage* storage = OpenStorage(file);
    // Only the first slash splits the name: "A/B/C" looks for the stream "B/C" in the storage "A".
    const char* slash = std::strchr(name, '/');
    KrStream* stream;
    if (slash == nullptr) {
      stream = storage->openStream(name);
    } else {
      const std::string sub(name, slash);
      stream = storage->openSubStorage(sub.c_str()) ? storage->findSubStream(slash + 1) : nullptr;
    }
    if (stream == nullptr) {
      delete storage;
      KrInspectFail("%s: no stream %s", file, name);
    }
    std::vector<uint8_t> data;
    const bool whole = ReadStream(stream, &data);
    // The bytes are already copied into data, so the storage can go. A short stream then exits
    // before WriteFile, leaving OUT untouched.
    delete storage;
    if (!whole) KrInspectFail("%s: stream %s ends early (the file is truncated)", file, name);
    WriteFile(out, data);
    return 0;
  }
  ZipArchive* zip = OpenZip(file);
  const int32_t n = ZipFindEntry(zip, name, 0);
  if (n < 0) {
    ZipClose(zip);
    KrInspectFail("%s: no entry %s", file, name);
  }
  char target[kZipNameCapacity];
  std::string path = out;
  // A relative OUT is put under the current folder: "a.bin" in /tmp/w becomes /tmp/w/a.bin.
  if (path.empty() || path[0] != '/') {
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) KrInspectFail("no current folder");
    path = std::string(cwd) + "/" + path;
  }
  // A length equal to the buffer is refused too, since the copy below includes the terminating
  // zero.
  if (path.size() >= sizeof target) KrInspectFail("%s: path too long", out);
  std::memcpy(target, path.c_str(), path.size() + 1);
  if (!ZipExtractEntryToFile(nullptr, zip, n, target, 0, 0, nullptr)) {
    const unsigned result = static_cast<unsigned>(ZipLastReaderResult());
    ZipClose(zip);
    KrInspectFail("%s: entry %s not extracted (result 0x%X)", file, name, result);
  }
  const int32_t crc = ZipEntryCrcStatus(zip, n);
  ZipClose(zip);
  // On a mismatch the extracted file stays at OUT, but the command still exits with 1.
  if (crc < 0) KrInspectFail("%s: entry %s written, but its CRC does not match", file, name);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Built before any reader is called and destroyed after they have returned, so the heap and
  // context outlast each storage and archive.
  KrInspectEngine engine;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "container" && argc == 3) {
    return IsCompoundFile(argv[2]) ? ListStorage(argv[2]) : ListZip(argv[2]);
  }
  if (command == "extract" && argc == 5) return Extract(argv[2], argv[3], argv[4]);
  KrInspectFail("usage: container FILE | extract FILE NAME OUT");
}
