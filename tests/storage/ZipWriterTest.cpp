// The ZIP writer: archives written into memory and files read back through
// the ZIP reader and `unzip -t`, stored and deflated entries, final local
// headers, data descriptors with a password, raw copies from another
// archive, and the failures that make the writer refuse further entries.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "storage/KrContainerTimeCheck.h"
#include "storage/ZipArchive.h"
#include "storage/ZipServices.h"
#include "storage/ZipWriter.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"

namespace {

std::string Text(size_t n, uint32_t seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7 + seed + i / 13) % 26));
  return s;
}

std::string Noise(size_t n, uint32_t seed) {
  std::string s;
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s.push_back(static_cast<char>(x >> 24));
  }
  return s;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, Bytes(s), static_cast<uInt>(s.size())));
}

uint16_t Le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                               (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t Le32(const std::string& b, size_t at) {
  return Le16(b, at) | (uint32_t{Le16(b, at + 2)} << 16);
}

// A local header as found in the written bytes.
struct Local {
  uint16_t flags, method;
  uint32_t crc, compressed, uncompressed;
  std::string name;
  size_t dataAt;
};

Local LocalAt(const std::string& b, size_t at) {
  Local l;
  EXPECT_EQ(Le32(b, at), 0x04034B50u) << at;
  l.flags = Le16(b, at + 6);
  l.method = Le16(b, at + 8);
  l.crc = Le32(b, at + 14);
  l.compressed = Le32(b, at + 18);
  l.uncompressed = Le32(b, at + 22);
  l.name = b.substr(at + 30, Le16(b, at + 26));
  l.dataAt = at + 30 + l.name.size() + Le16(b, at + 28);
  return l;
}

bool UnzipTests(const std::string& path, const char* password) {
  std::string command = "unzip -tqq ";
  if (password != nullptr) command += std::string("-P ") + password + " ";
  command += "'" + path + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

struct Entry {
  const char* name;
  std::string data;
};

class ZipWriterTest : public KrTestHeap {
 protected:
  // Writes `entries` into memory; the archive's bytes, or empty on failure.
  std::string writeInMemory(const std::vector<Entry>& entries, const char* password = nullptr,
                            uint32_t capacity = 1u << 22) {
    std::vector<uint8_t> block(capacity);
    uint32_t length = 0;
    ZipArchive* zip = ZipCreateInMemory(block.data(), capacity, &length, password);
    if (zip == nullptr) return std::string();
    for (const Entry& e : entries) {
      EXPECT_EQ(
          ZipAddFile(zip, e.name, Bytes(e.data), static_cast<uint32_t>(e.data.size()), nullptr),
          kZipOk)
          << e.name;
    }
    EXPECT_EQ(ZipClose(zip), kZipOk);
    return std::string(reinterpret_cast<char*>(block.data()), length);
  }

  ZipArchive* open(const std::string& bytes, const char* password = nullptr) {
    m_bytes = bytes;
    return ZipOpen(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()), password);
  }

  std::string extract(ZipArchive* zip, int32_t n, const char* password = nullptr) {
    const uint32_t size = ZipGetEntrySize(zip, n);
    std::vector<uint8_t> buffer(size + 1);
    if (!ZipExtractEntry(password, zip, n, buffer.data(), size, 0, nullptr)) return "<failed>";
    return std::string(reinterpret_cast<char*>(buffer.data()), ZipExtractedLength(zip));
  }

  std::string m_bytes;
};

TEST_F(ZipWriterTest, MemoryArchiveReadsBackWithFinalLocalHeaders) {
  // name given, name stored, data, method expected
  struct Row {
    const char* name;
    const char* stored;
    std::string data;
    uint16_t method;
  };
  const std::vector<Row> rows = {
      {"word\\document.xml", "word/document.xml", Text(50000, 1), 8},
      {"media/image1.png", "media/image1.png", Noise(3000, 2), 0},
      {"media/image2.PNG", "media/image2.PNG", Text(3000, 3), 8},
      {"media/photo.jpeg", "media/photo.jpeg", Text(100, 4), 0},
      {"a.tgz", "a.tgz", Text(10, 5), 0},
      {"noise.bin", "noise.bin", Noise(70000, 6), 8},
      {"long.txt", "long.txt", Text(200000, 7) + Noise(40000, 8) + Text(200000, 7), 8},
      {"one", "one", "x", 8},
  };
  std::vector<Entry> entries;
  for (const Row& r : rows) entries.push_back({r.name, r.data});
  const std::string bytes = writeInMemory(entries);
  ASSERT_FALSE(bytes.empty());

  // Seekable output, no password: each local header carries the final values
  // and the next header follows the data directly (no descriptor).
  size_t at = 0;
  for (const Row& r : rows) {
    const Local l = LocalAt(bytes, at);
    EXPECT_EQ(l.name, r.stored);
    EXPECT_EQ(l.method, r.method) << r.name;
    // No descriptor, no encryption and no compression-option bits.
    EXPECT_EQ(l.flags, 0) << r.name;
    EXPECT_EQ(l.crc, Crc(r.data)) << r.name;
    EXPECT_EQ(l.uncompressed, r.data.size()) << r.name;
    if (r.method == 0) {
      EXPECT_EQ(l.compressed, r.data.size()) << r.name;
    }
    // Memory entries have no time of their own: the earliest DOS date,
    // 1980-01-01 (month and day count from 1), never a date field of 0.
    EXPECT_EQ(Le32(bytes, at + 10), 0x00210000u) << r.name;
    at = l.dataAt + l.compressed;
  }
  EXPECT_EQ(Le32(bytes, at), 0x02014B50u);
  // The repeated text shrinks; incompressible data costs only block headers.
  EXPECT_LT(LocalAt(bytes, 0).compressed, 50000u / 4);

  ZipArchive* zip = open(bytes);
  ASSERT_NE(zip, nullptr);
  ASSERT_EQ(ZipGetEntryCount(zip), static_cast<int32_t>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    ZipEntryInfo info;
    ASSERT_EQ(ZipGetEntryInfo(zip, &info, static_cast<int32_t>(i)), 1);
    EXPECT_STREQ(info.name, rows[i].stored);
    EXPECT_EQ(extract(zip, static_cast<int32_t>(i)), rows[i].data) << rows[i].name;
    EXPECT_EQ(ZipEntryCrcStatus(zip, static_cast<int32_t>(i)), 1) << rows[i].name;
  }
  ZipClose(zip);
}

TEST_F(ZipWriterTest, IncompressibleDataGoesInStoredBlocks) {
  const std::string noise = Noise(100000, 9);
  const std::string bytes = writeInMemory({{"noise.bin", noise}});
  const Local l = LocalAt(bytes, 0);
  EXPECT_EQ(l.method, 8);
  // Stored deflate blocks: 5 bytes of header per block of at most 65,535.
  EXPECT_LE(l.compressed, noise.size() + 5 * (noise.size() / 16000 + 2));
  EXPECT_EQ(bytes[l.dataAt] & 6, 0) << "first block stored";
}

TEST_F(ZipWriterTest, FileArchiveWithFileEntriesPassesUnzip) {
  KrFileTestDir dir;
  dir.write("empty.txt", "");
  dir.write("big.xml", Text(300000, 3));
  dir.write("picture.png", Noise(20000, 4));
  const std::string path = dir.file("out.zip");
  ZipArchive* zip = ZipCreate(path.c_str(), nullptr);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(ZipAddFileEx(zip, "docs\\empty.txt", dir.file("empty.txt").c_str(), nullptr), kZipOk);
  EXPECT_EQ(ZipAddFileEx(zip, "big.xml", dir.file("big.xml").c_str(), nullptr), kZipOk);
  EXPECT_EQ(ZipAddFileEx(zip, "media/picture.png", dir.file("picture.png").c_str(), nullptr),
            kZipOk);
  const std::string inMemory = Text(1000, 5);
  EXPECT_EQ(ZipAddFile(zip, "memory.txt", Bytes(inMemory), 1000, nullptr), kZipOk);
  EXPECT_EQ(ZipClose(zip), kZipOk);
  EXPECT_TRUE(UnzipTests(path, nullptr));

  const std::string bytes = dir.read("out.zip");
  // An empty deflated entry is one final fixed block: 2 bytes.
  const Local empty = LocalAt(bytes, 0);
  EXPECT_EQ(empty.name, "docs/empty.txt");
  EXPECT_EQ(empty.compressed, 2u);
  EXPECT_EQ(empty.uncompressed, 0u);
  ZipArchive* reader = open(bytes);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(extract(reader, 1), dir.read("big.xml"));
  EXPECT_EQ(extract(reader, 2), dir.read("picture.png"));
  EXPECT_EQ(extract(reader, 3), inMemory);
  ZipEntryInfo info;
  ASSERT_EQ(ZipGetEntryInfo(reader, &info, 1), 1);
  EXPECT_EQ(info.attributes & 0x10, 0u);  // a plain file, not a directory
  ZipClose(reader);
}

TEST_F(ZipWriterTest, PasswordEntriesCarryDescriptorsAndDecryptOnlyWithThePassword) {
  const std::string xml = Text(40000, 11);
  const std::string png = Noise(5000, 12);
  const std::string bytes = writeInMemory({{"content.xml", xml}, {"image.png", png}}, "s3cret");
  ASSERT_FALSE(bytes.empty());
  const Local first = LocalAt(bytes, 0);
  EXPECT_EQ(first.flags & 9, 9);  // encrypted, sizes in a descriptor
  EXPECT_EQ(first.crc, 0u);
  ZipArchive* zip = open(bytes, "s3cret");
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(extract(zip, 0, "s3cret"), xml);
  EXPECT_EQ(extract(zip, 1, "s3cret"), png);
  ZipEntryInfo info;
  ASSERT_EQ(ZipGetEntryInfo(zip, &info, 1), 1);
  EXPECT_EQ(info.compressedSize, png.size() + 12);  // stored behind the 12-byte header
  EXPECT_EQ(extract(zip, 0, "wrong"), "<failed>");
  ZipClose(zip);
  // The password bytes never reach the archive in clear.
  EXPECT_EQ(bytes.find("s3cret"), std::string::npos);

  KrFileTestDir dir;
  dir.write("p.zip", bytes);
  EXPECT_TRUE(UnzipTests(dir.file("p.zip"), "s3cret"));
}

TEST_F(ZipWriterTest, RawCopyKeepsTheDeflatedBytesAndTheirCrc) {
  const std::string text = Text(30000, 21);
  const std::string source = writeInMemory({{"part.xml", text}, {"small.png", Noise(50, 1)}});
  ZipArchive* reader = open(source);
  ASSERT_NE(reader, nullptr);
  ZipRawInfo raw = {};
  uint8_t unused = 0;
  ASSERT_EQ(ZipExtractEntry(nullptr, reader, 0, &unused, 0, 1, &raw), 1);  // the record only
  ASSERT_NE(raw.compressedSize, raw.uncompressedSize);
  std::vector<uint8_t> stored(raw.compressedSize);
  ASSERT_EQ(ZipExtractEntry(nullptr, reader, 0, stored.data(), raw.compressedSize, 1, &raw), 1);
  ZipClose(reader);

  std::vector<uint8_t> block(1 << 20);
  uint32_t length = 0;
  ZipArchive* zip =
      ZipCreateInMemory(block.data(), static_cast<uint32_t>(block.size()), &length, nullptr);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(ZipAddFile(zip, "copied.xml", stored.data(), raw.compressedSize, &raw), kZipOk);
  // Equal sizes: an ordinary entry for its name, compressed afresh.
  const std::string plain = Text(2000, 22);
  ZipRawInfo same = {0, 0, 2000, 2000};
  EXPECT_EQ(ZipAddFile(zip, "fresh.xml", Bytes(plain), 2000, &same), kZipOk);
  EXPECT_EQ(ZipClose(zip), kZipOk);
  const std::string bytes(reinterpret_cast<char*>(block.data()), length);

  const Local copied = LocalAt(bytes, 0);
  EXPECT_EQ(copied.crc, raw.crc);
  EXPECT_EQ(copied.crc, Crc(text));
  EXPECT_EQ(bytes.substr(copied.dataAt, copied.compressed),
            std::string(reinterpret_cast<char*>(stored.data()), stored.size()));
  ZipArchive* back = open(bytes);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(extract(back, 0), text);
  EXPECT_EQ(ZipEntryCrcStatus(back, 0), 1);
  EXPECT_EQ(extract(back, 1), plain);
  ZipClose(back);
}

TEST_F(ZipWriterTest, WorkerAdaptersPassTheEntryDescription) {
  std::vector<uint8_t> block(1 << 16);
  uint32_t length = 0;
  ZipArchive* zip =
      ZipCreateInMemory(block.data(), static_cast<uint32_t>(block.size()), &length, nullptr);
  ASSERT_NE(zip, nullptr);
  const std::string data = Text(5000, 31);
  ZipEntryDescription entry = {"xl\\workbook.xml", {}};
  EXPECT_EQ(ZipAddFile(static_cast<void*>(zip), &entry, Bytes(data), 5000, 0), 0);
  KrFileTestDir dir;
  dir.write("f.bin", data);
  ZipEntryDescription second = {"f.bin", {}};
  EXPECT_EQ(ZipAddFileEx(static_cast<void*>(zip), &second, dir.file("f.bin").c_str(), 0), 0);
  EXPECT_EQ(ZipClose(zip), kZipOk);
  ZipArchive* back = open(std::string(reinterpret_cast<char*>(block.data()), length));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ZipFindEntry(back, "xl/workbook.xml", 0), 0);
  EXPECT_EQ(extract(back, 0), data);
  EXPECT_EQ(extract(back, 1), data);
  ZipClose(back);
}

TEST_F(ZipWriterTest, RefusedAddsAndStickyFailures) {
  const std::string data = Text(100, 1);
  // Each row: a fresh writer, one bad add, its code, then a good add.
  struct Row {
    const char* what;
    const char* name;
    const uint8_t* block;
    uint32_t length;
    int32_t code;
  };
  const std::string longName(260, 'n');
  const std::string fitName(259, 'n');
  const std::vector<Row> rows = {
      {"null block", "a.txt", nullptr, 10, kZipBadArgument},
      {"zero length", "a.txt", Bytes(data), 0, kZipBadArgument},
      {"empty name", "", Bytes(data), 100, kZipBadArgument},
      {"null name", nullptr, Bytes(data), 100, kZipBadArgument},
      {"name of 260 bytes", longName.c_str(), Bytes(data), 100, kZipBadArgument},
      {"name of 259 bytes", fitName.c_str(), Bytes(data), 100, kZipOk},
  };
  std::vector<uint8_t> block(4096);
  for (const Row& r : rows) {
    uint32_t length = 0;
    ZipArchive* zip = ZipCreateInMemory(block.data(), 4096, &length, nullptr);
    ASSERT_NE(zip, nullptr);
    EXPECT_EQ(ZipAddFile(zip, r.name, r.block, r.length, nullptr), r.code) << r.what;
    EXPECT_EQ(ZipLastWriterResult(), r.code) << r.what;
    EXPECT_EQ(ZipAddFile(zip, "b.txt", Bytes(data), 100, nullptr),
              r.code == kZipOk ? int32_t{kZipOk} : int32_t{kZipEarlierFailure})
        << r.what;
    EXPECT_EQ(ZipClose(zip), r.code) << r.what;
  }

  // A memory output too small: the first failure, then every add refused.
  uint32_t length = 0;
  ZipArchive* small = ZipCreateInMemory(block.data(), 200, &length, nullptr);
  ASSERT_NE(small, nullptr);
  const std::string noise = Noise(1000, 3);
  EXPECT_EQ(ZipAddFile(small, "n.png", Bytes(noise), 1000, nullptr), kZipOutputFull);
  EXPECT_EQ(ZipAddFile(small, "b.txt", Bytes(data), 100, nullptr), kZipEarlierFailure);
  EXPECT_EQ(ZipClose(small), kZipOutputFull);

  // A missing file, a null handle, and a reader handle.
  ZipArchive* zip = ZipCreateInMemory(block.data(), 4096, &length, nullptr);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(ZipAddFileEx(zip, "x", "/nonexistent/krzip/none.bin", nullptr), kZipOpenFailed);
  EXPECT_EQ(ZipClose(zip), kZipOpenFailed);
  EXPECT_EQ(ZipAddFile(nullptr, "a", Bytes(data), 100, nullptr), kZipBadArgument);
  const std::string archive = writeInMemory({{"a.txt", data}});
  ZipArchive* reader = open(archive);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ZipAddFile(reader, "a", Bytes(data), 100, nullptr), kZipWrongKind);
  ZipClose(reader);

  // Nothing fits an output of a few bytes, not even the directory.
  ZipArchive* tiny = ZipCreateInMemory(block.data(), 10, &length, nullptr);
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(ZipClose(tiny), kZipWriteFailed);
}

TEST_F(ZipWriterTest, ArchiveFillingTheBlockExactlyFits) {
  const std::string data = Text(500, 2);
  const std::string bytes = writeInMemory({{"a.txt", data}});
  ASSERT_FALSE(bytes.empty());
  std::vector<uint8_t> block(bytes.size());
  uint32_t length = 0;
  ZipArchive* zip =
      ZipCreateInMemory(block.data(), static_cast<uint32_t>(block.size()), &length, nullptr);
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(ZipAddFile(zip, "a.txt", Bytes(data), 500, nullptr), kZipOk);
  EXPECT_EQ(ZipClose(zip), kZipOk);
  EXPECT_EQ(length, bytes.size());
}

TEST_F(ZipWriterTest, DeflatingChecksTheTimeSliceAndACancelAbandonsTheEntry) {
  // A check every tenth of the compressor's first window of input (64 KiB,
  // or the whole entry when it is smaller; every byte under ten bytes),
  // none after the last input.
  static int calls;
  struct Case {
    size_t size;
    int checks;
  } cases[] = {{4 * 16384 + 100, 10}, {1000, 9}, {5, 4}, {200000, 30}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.size);
    calls = 0;
    KrSetContainerTimeCheck([] { ++calls; });
    const std::string written = writeInMemory({{"a.txt", Text(k.size, 3)}});
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(calls, k.checks);
  }
  const std::string data = Text(4 * 16384 + 100, 3);
  const std::string bytes = writeInMemory({{"a.txt", data}});
  // A job cancelled during the yield unwinds out of the add; the writer,
  // left in the middle of its entry, is abandoned by its owner.
  KrSetContainerTimeCheck([] { throw std::runtime_error("cancelled"); });
  std::vector<uint8_t> block(bytes.size() + 4096);
  uint32_t length = 0;
  ZipArchive* zip =
      ZipCreateInMemory(block.data(), static_cast<uint32_t>(block.size()), &length, nullptr);
  ASSERT_NE(zip, nullptr);
  EXPECT_THROW(ZipAddFile(zip, "a.txt", Bytes(data), static_cast<uint32_t>(data.size()), nullptr),
               std::runtime_error);
  KrSetContainerTimeCheck(nullptr);
  ZipClose(zip);
  // Stored entries are copied, not compressed: no check.
  calls = 0;
  KrSetContainerTimeCheck([] { ++calls; });
  EXPECT_FALSE(writeInMemory({{"picture.png", data}}).empty());
  EXPECT_EQ(calls, 0);
  KrSetContainerTimeCheck(nullptr);
}

}  // namespace
