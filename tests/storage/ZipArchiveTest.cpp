// The ZIP reader: listing, decoded and raw extraction into memory and files,
// the archives of several zippers, the corpus against `unzip -p`, and hostile
// archives (bombs, lying records, mismatched headers, names that climb out).
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "storage/ZipArchive.h"
#include "storage/ZipServices.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/ContainerExpectations.h"
#include "tests/storage/ZipFixture.h"

namespace {

using namespace zipfx;

std::string DataFile(const std::string& name) { return KrReadFile(ContainerTestData(name)); }

// Returns n lowercase letters in a fixed pattern, so a test can build the same data twice and
// compare. With seed 1 the first letters are 'b' and 'i', and at i = 13 the sum 91 + 1 + 1 = 93
// leaves 15, a 'p'. The data repeats enough to deflate well.
std::string Text(size_t n, char seed) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (i * 7 + seed + i / 13) % 26));
  return s;
}

// Gives each test a memory-backed reader. ZipOpen gets only a pointer and a length, so m_bytes
// holds the block for as long as the handle is in use. A second open() replaces that block, so
// close the earlier handle first.
class ZipArchiveTest : public KrTestHeap {
 protected:
  ZipArchive* open(const std::string& bytes, const char* password = nullptr) {
    m_bytes = bytes;
    return ZipOpen(m_bytes.data(), static_cast<uint32_t>(m_bytes.size()), password);
  }
  // Extracts entry n decoded, sizing the buffer from the declared size but cutting the result to
  // the length the reader says it delivered. The string comes back even when extraction fails, so
  // pass `ok` where the outcome matters.
  std::string extract(ZipArchive* zip, int32_t n, int32_t* ok = nullptr) {
    const uint32_t size = ZipGetEntrySize(zip, n);
    std::string out(size, '\0');
    // One spare byte gives an empty entry a real buffer; a vector of size 0 may return a null
    // data().
    std::vector<uint8_t> buffer(size + 1);
    const int32_t result = ZipExtractEntry(nullptr, zip, n, buffer.data(), size, 0, nullptr);
    if (ok != nullptr) *ok = result;
    out.assign(reinterpret_cast<char*>(buffer.data()), ZipExtractedLength(zip));
    return out;
  }
  std::string m_bytes;
};

TEST_F(ZipArchiveTest, ListsAndExtractsStoredAndDeflatedEntries) {
  ZipFixture f;
  f.entries.push_back({"word/document.xml", Text(50000, 1)});
  ZipEntrySpec stored;
  stored.name = "media/image1.png";
  stored.data = Text(3000, 2);
  // Method 0 makes the fixture write the bytes as they are, so the archive mixes a stored entry
  // with deflated ones.
  stored.method = 0;
  f.entries.push_back(stored);
  f.entries.push_back({"empty.txt", ""});
  ZipArchive* zip = open(f.build());
  ASSERT_NE(zip, nullptr);
  EXPECT_EQ(ZipGetEntryCount(zip), 3);
  ZipEntryInfo info;
  // Index -1 asks about the archive instead of an entry: the call succeeds and puts the entry
  // count, here 3, in info.index.
  ASSERT_EQ(ZipGetEntryInfo(zip, &info, -1), 1);
  EXPECT_EQ(info.index, 3);
  ASSERT_EQ(ZipGetEntryInfo(zip, &info, 0), 1);
  EXPECT_STREQ(info.name, "word/document.xml");
  EXPECT_EQ(info.uncompressedSize, 50000u);
  EXPECT_LT(info.compressedSize, 50000u);
  EXPECT_EQ(info.attributes & 0x20, 0x20u);
  for (int i = 0; i < 3; ++i) {
    int32_t ok = 0;
    EXPECT_EQ(extract(zip, i, &ok), f.entries[i].data) << i;
    EXPECT_EQ(ok, 1) << i;
    if (!f.entries[i].data.empty()) {
      EXPECT_EQ(ZipEntryCrcStatus(zip, i), 1) << i;
    }
  }
  // Past the count: 0, the count in the index, an empty name.
  EXPECT_EQ(ZipGetEntryInfo(zip, &info, 3), 0);
  EXPECT_EQ(info.index, 3);
  EXPECT_STREQ(info.name, "");
  EXPECT_EQ(ZipGetEntrySize(zip, 7), 0u);
  // A decoded extraction of fewer bytes gives the first bytes, every time.
  uint8_t part[100];
  // The second round must give the same 100 bytes, because a decoded call starts at the beginning
  // of the entry. Raw calls differ: they carry on where the last one stopped.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(ZipExtractEntry(nullptr, zip, 0, part, sizeof part, 0, nullptr), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(part), sizeof part), f.entries[0].data.substr(0, 100));
  }
  // A length of 0 takes the whole string as the name. The next call passes 16, the length of
  // "media/image1.png", so the trailing X is not compared.
  EXPECT_EQ(ZipFindEntry(zip, "media/image1.png", 0), 1);
  EXPECT_EQ(ZipFindEntry(zip, "media/image1.pngX", 16), 1);  // the length counts
  EXPECT_EQ(ZipFindEntry(zip, "nope", 0), -1);
  EXPECT_EQ(ZipClose(zip), ZipLastReaderResult());
}

TEST_F(ZipArchiveTest, RawCopiesDeliverTheStoredBytesInParts) {
  ZipFixture f;
  f.entries.push_back({"a.xml", Text(40000, 3)});
  ZipArchive* zip = open(f.build());
  ASSERT_NE(zip, nullptr);
  ZipRawInfo raw = {};
  uint8_t dummy[1];
  // Raw mode with a length of 0 delivers no data but fills the record, which gives the caller the
  // compressed size it needs before copying.
  ASSERT_EQ(ZipExtractEntry(nullptr, zip, 0, dummy, 0, 1, &raw), 1);  // only the record
  // The fixture compresses through this same function, so its output is exactly what the archive
  // holds for the entry.
  const std::string deflated = RawDeflate(f.entries[0].data);
  EXPECT_EQ(raw.compressedSize, deflated.size());
  EXPECT_EQ(raw.uncompressedSize, 40000u);
  EXPECT_EQ(raw.crc, crc32(0, reinterpret_cast<const Bytef*>(f.entries[0].data.data()), 40000));
  std::string got;
  std::vector<uint8_t> piece(1000);
  while (got.size() < raw.compressedSize) {
    // The last piece asks only for what is left: 2,300 compressed bytes would come as 1,000, 1,000
    // and 300. The same record goes into each call, and `got` tells the loop when to stop.
    const uint32_t want = std::min<uint32_t>(1000, raw.compressedSize - static_cast<uint32_t>(got.size()));
    ASSERT_EQ(ZipExtractEntry(nullptr, zip, 0, piece.data(), want, 1, &raw), 1);
    got.append(reinterpret_cast<char*>(piece.data()), want);
  }
  EXPECT_EQ(got, deflated);
  // Raw mode needs a record; with null in its place the call returns 0.
  EXPECT_EQ(ZipExtractEntry(nullptr, zip, 0, piece.data(), 10, 1, nullptr), 0);
  ZipClose(zip);
}

TEST_F(ZipArchiveTest, NameRuleAndAttributes) {
  // Each row pairs the name in the archive with the name the reader lists. A leading slash, a
  // drive prefix or leading backslashes are dropped, and "x/.." folds away. A climb beyond the
  // start stays: "x/../../y" lists as "../y", so a listed name is not yet fit to use as a path.
  struct Case {
    const char* stored;
    const char* listed;
  } cases[] = {{"/a/b.xml", "a/b.xml"}, {"C:a/b.xml", "a/b.xml"}, {"x/../y", "y"},
               {"x/../../y", "../y"},   {"../y", "../y"},         {"\\\\srv\\x", "srv\\x"}};
  ZipFixture f;
  for (const Case& c : cases) f.entries.push_back({c.stored, "data", 0});
  ZipEntrySpec dos;
  dos.name = "dos.txt";
  dos.data = "d";
  dos.method = 0;
  // The high byte of madeBy is the host system, and 0 means DOS. The external attributes are then
  // DOS bits already, and 0x23 is listed unchanged.
  dos.madeBy = 0x0014;
  dos.externalAttributes = 0x23;  // read-only, hidden, archive
  f.entries.push_back(dos);
  ZipEntrySpec folder;
  folder.name = "folder/";
  folder.method = 0;
  // The Unix mode sits in the upper 16 bits: 0x41ED is octal 040755. It is listed as 0x30,
  // directory 0x10 plus archive 0x20, without the read-only bit because the owner may write.
  folder.externalAttributes = 0x41ED0000u;  // Unix directory, owner writable
  f.entries.push_back(folder);
  ZipArchive* zip = open(f.build());
  ASSERT_NE(zip, nullptr);
  ZipEntryInfo info;
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    ASSERT_EQ(ZipGetEntryInfo(zip, &info, static_cast<int32_t>(i)), 1);
    EXPECT_STREQ(info.name, cases[i].listed) << cases[i].stored;
    EXPECT_EQ(info.attributes, 0x21u) << "unix, not writable: read-only and archive";
  }
  // The six rows of the table take indexes 0 to 5, so the DOS entry is 6 and the folder 7. A new
  // row in the table moves both.
  ASSERT_EQ(ZipGetEntryInfo(zip, &info, 6), 1);
  EXPECT_EQ(info.attributes, 0x23u);
  ASSERT_EQ(ZipGetEntryInfo(zip, &info, 7), 1);
  EXPECT_EQ(info.attributes, 0x30u);
  ZipClose(zip);
}

TEST_F(ZipArchiveTest, ArchivesOfOtherZippers) {
  const std::string secret = DataFile("secret.txt");
  // Stops here if the reference text could not be read, since an empty expected string would make
  // the comparisons below meaningless.
  ASSERT_FALSE(secret.empty());
  // One archive and one entry per row. The password goes in at open, and null stands for none;
  // extract() passes none of its own, so the encrypted rows show that the handle's password is
  // used.
  struct Case {
    const char* file;
    const char* password;
    const char* entry;
    std::string expected;
  } cases[] = {
      {"encrypted.zip", "s3cret", "secret.txt", secret},
      {"encrypted.zip", "s3cret", "tiny.txt", "short"},
      {"descriptor.zip", nullptr, "-", secret},  // data descriptor, sizes 0 locally
      {"stored.zip", nullptr, "secret.txt", secret},
      {"commented.zip", nullptr, "dir/sub/a.txt", "in a folder"},
      {"prefixed.zip", nullptr, "dir/sub/a.txt", "in a folder"},  // 1000 bytes before the archive
      {"prefixed.zip", nullptr, "dir/b.txt", std::string(3000, 'x')},
  };
  for (const Case& c : cases) {
    ZipArchive* zip = open(DataFile(c.file), c.password);
    ASSERT_NE(zip, nullptr) << c.file;
    const int32_t n = ZipFindEntry(zip, c.entry, 0);
    // A missing name gives a negative index. The ASSERT ends the test there, so that index never
    // reaches the extraction.
    ASSERT_GE(n, 0) << c.file << " " << c.entry;
    int32_t ok = 0;
    EXPECT_EQ(extract(zip, n, &ok), c.expected) << c.file << " " << c.entry;
    EXPECT_EQ(ok, 1) << c.file;
    EXPECT_EQ(ZipEntryCrcStatus(zip, n), 1) << c.file;
    ZipClose(zip);
  }
  // A wrong password is 0x1000; a password on a plain entry is harmless.
  ZipArchive* zip = open(DataFile("encrypted.zip"), "wrong");
  ASSERT_NE(zip, nullptr);
  std::vector<uint8_t> buffer(2000);
  EXPECT_EQ(ZipExtractEntry(nullptr, zip, 0, buffer.data(), 0, 0, nullptr), 0);
  EXPECT_EQ(ZipLastReaderResult(), kZipBadPassword);
  // The password given to the call wins over the one given at open: the handle still holds
  // "wrong", yet this succeeds. The failed attempt before it does not spoil the handle.
  EXPECT_EQ(ZipExtractEntry("s3cret", zip, 0, buffer.data(), 0, 0, nullptr), 1);
  ZipClose(zip);
  zip = open(DataFile("stored.zip"), "unused");
  EXPECT_EQ(extract(zip, 0), secret);
  ZipClose(zip);
}

TEST_F(ZipArchiveTest, CrcMismatchKeepsTheOutcomeAndIsRecorded) {
  ZipFixture f;
  f.entries.push_back({"a.txt", Text(5000, 4)});
  std::string bytes = f.build();
  // Flip one byte of the central CRC.
  const size_t central = bytes.find(std::string("PK\x01\x02", 4));
  // In a central header the CRC follows 16 bytes: signature 4, two versions 2 + 2, flags 2, method
  // 2, time and date 4. A local header has only one version field, which puts its CRC at 14.
  bytes[central + 16] ^= 0x01;
  bytes[14] ^= 0x01;  // and the local one, so the headers agree
  ZipArchive* zip = open(bytes);
  ASSERT_NE(zip, nullptr);
  int32_t ok = 0;
  // A CRC mismatch does not fail the extraction: the data arrives whole and the result is 1. Only
  // ZipEntryCrcStatus reports it, as -1, so a caller that cares has to ask.
  EXPECT_EQ(extract(zip, 0, &ok), f.entries[0].data);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(ZipEntryCrcStatus(zip, 0), -1);
  ZipClose(zip);
}

TEST_F(ZipArchiveTest, ExtractsToFilesAndRefusesNamesThatClimbOut) {
  KrFileTestDir dir;
  ZipFixture f;
  f.entries.push_back({"word/document.xml", Text(20000, 5)});
  f.entries.push_back({"../evil.txt", "owned"});
  f.entries.push_back({"a/..", "x"});
  ZipEntrySpec folder;
  folder.name = "made/";
  folder.method = 0;
  folder.externalAttributes = 0x41ED0000u;
  f.entries.push_back(folder);
  ZipArchive* zip = open(f.build());
  ASSERT_NE(zip, nullptr);
  // The path must be a writable array of the full name capacity, because the call below replaces
  // the folder in it with the path of the file it wrote.
  char path[kZipNameCapacity];
  std::snprintf(path, sizeof path, "%s/out", dir.path().c_str());
  // The 1 after the path says that it is a folder, to which the entry's last name part is added.
  // The "word/" of the entry is not kept, and the "out" folder, which the test never makes, is
  // created on the way.
  ASSERT_EQ(ZipExtractEntryToFile(nullptr, zip, 0, path, 1, 0, nullptr), 1);
  EXPECT_EQ(std::string(path), dir.path() + "/out/document.xml");
  EXPECT_EQ(dir.read("out/document.xml"), f.entries[0].data);
  // The listed name "../evil.txt" as a relative target, or its leaf "..":
  // refused, nothing written outside.
  char relative[kZipNameCapacity] = "../evil.txt";
  EXPECT_EQ(ZipExtractEntryToFile(nullptr, zip, 1, relative, 0, 0, nullptr), 0);
  // The first extraction changed `path` to the file's full name, so it is set to the folder again.
  std::snprintf(path, sizeof path, "%s/out", dir.path().c_str());
  // The leaf of "a/.." is "..", and joined to the folder it would point at the parent of "out".
  EXPECT_EQ(ZipExtractEntryToFile(nullptr, zip, 2, path, 1, 0, nullptr), 0);
  EXPECT_EQ(ZipLastReaderResult(), kZipOpenFailed);
  // Three of these targets step above their start: "x/../../y" goes one level down and then two
  // up, the second does the same around a ".", and the third climbs with backslashes. The last has
  // a colon inside a part. Entry 0 extracted well above, so it is the target that is refused.
  for (const char* name : {"x/../../y", "a/./../../b", "..\\..\\y", "a/b:c/d"}) {
    char target[kZipNameCapacity];
    std::snprintf(target, sizeof target, "%s", name);
    EXPECT_EQ(ZipExtractEntryToFile(nullptr, zip, 0, target, 0, 0, nullptr), 0) << name;
    EXPECT_EQ(ZipLastReaderResult(), kZipOpenFailed) << name;
  }
  // A folder entry makes the folder.
  std::snprintf(path, sizeof path, "%s/made", dir.path().c_str());
  // The flag is 0 here, so the path is the complete target, and an entry whose name ends in a
  // slash becomes a directory instead of a file.
  EXPECT_EQ(ZipExtractEntryToFile(nullptr, zip, 3, path, 0, 0, nullptr), 1);
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/made"));
  // The seam of the worker: by name, into a file and into memory.
  ZipEntrySizes sizes = {};
  const std::string target = dir.path() + "/copy.xml";
  // 17 is the length of "word/document.xml". In the sizes, `raw` is the uncompressed size and
  // `stored` the compressed one, so `raw` here does not mean what it means in raw extraction.
  ASSERT_EQ(ZipExtractEntryByName(zip, "word/document.xml", 17, target.c_str(), 0, 0, &sizes), 1);
  EXPECT_EQ(dir.read("copy.xml"), f.entries[0].data);
  EXPECT_EQ(sizes.raw, 20000u);
  std::vector<uint8_t> buffer(30000);
  // This overload takes the handle as void* and looks the entry up by name and length. The one
  // used above takes a password, the handle and an index.
  ASSERT_EQ(ZipExtractEntry(static_cast<void*>(zip), "word/document.xml", 17, buffer.data(), 30000, 0, &sizes), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 20000), f.entries[0].data);
  // With the raw flag set, one call delivers the whole compressed stream, and sizes.stored tells
  // how much of the buffer it fills.
  ASSERT_EQ(ZipExtractEntry(static_cast<void*>(zip), "word/document.xml", 17, buffer.data(), 30000, 1, &sizes), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), sizes.stored), RawDeflate(f.entries[0].data));
  // Too small a buffer: 0, with the sizes filled.
  EXPECT_EQ(ZipExtractEntry(static_cast<void*>(zip), "word/document.xml", 17, buffer.data(), 100, 0, &sizes), 0);
  EXPECT_EQ(ZipExtractEntry(static_cast<void*>(zip), "missing", 7, buffer.data(), 100, 0, &sizes), 0);
  ZipClose(zip);
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/../evil.txt"));
  EXPECT_EQ(ZipIsStoredSuffix("media/a.png"), 1);
  // The suffix is compared with case, so ".PNG" does not count as a type to store.
  EXPECT_EQ(ZipIsStoredSuffix("media/a.PNG"), 0);
  EXPECT_EQ(ZipIsStoredSuffix("word/document.xml"), 0);
}

TEST_F(ZipArchiveTest, RelativeTargetsNeedABaseFolder) {
  KrFileTestDir dir;
  dir.write("r.zip", DataFile("commented.zip"));
  // The process id keeps the name unique, so a leftover from another run cannot upset the check
  // for a file at the filesystem root.
  const std::string leaf = "kr_zip_relative_" + std::to_string(::getpid()) + ".txt";
  // A handle opened on memory has no base folder: a relative target is
  // refused instead of landing at the filesystem root.
  ZipArchive* memory = open(dir.read("r.zip"));
  ASSERT_NE(memory, nullptr);
  // This index is used again for the handle opened on the path, which works because both handles
  // read the same archive.
  const int32_t n = ZipFindEntry(memory, "dir/b.txt", 0);
  ASSERT_GE(n, 0);
  char target[kZipNameCapacity];
  std::snprintf(target, sizeof target, "%s", leaf.c_str());
  EXPECT_EQ(ZipExtractEntryToFile(nullptr, memory, n, target, 0, 0, nullptr), 0);
  EXPECT_EQ(ZipLastReaderResult(), kZipOpenFailed);
  EXPECT_EQ(ZipExtractEntryByName(memory, "dir/b.txt", 9, leaf.c_str(), 0, 0, nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists("/" + leaf));
  // An absolute target still works on that handle.
  const std::string absolute = dir.file("abs.txt");
  // 9 is the length of "dir/b.txt", and the sizes pointer may be null when the caller does not
  // want them.
  EXPECT_EQ(ZipExtractEntryByName(memory, "dir/b.txt", 9, absolute.c_str(), 0, 0, nullptr), 1);
  EXPECT_EQ(dir.read("abs.txt"), std::string(3000, 'x'));
  ZipClose(memory);
  // A handle opened on a path takes relative targets from the working folder.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // "r.zip" is relative too, so the working folder has to be changed before this call.
  ZipArchive* byPath = ZipOpenPath("r.zip", nullptr, 0, 0);
  ASSERT_NE(byPath, nullptr);
  std::snprintf(target, sizeof target, "%s", "rel.txt");
  EXPECT_EQ(ZipExtractEntryToFile(nullptr, byPath, n, target, 0, 0, nullptr), 1);
  ZipClose(byPath);
  std::filesystem::current_path(previous);
  EXPECT_EQ(dir.read("rel.txt"), std::string(3000, 'x'));
}

TEST_F(ZipArchiveTest, LimitsBoundDecodedSizesAndBytesWritten) {
  KrFileTestDir dir;
  ZipFixture f;
  f.entries.push_back({"zeros.bin", std::string(200000, '\0')});  // about 900:1
  f.entries.push_back({"text.txt", Text(30000, 2)});
  ZipArchive* zip = open(f.build());
  ASSERT_NE(zip, nullptr);
  // The limits are not tied to a handle: neither call takes one. The defaults are saved here and
  // put back below, so that later tests do not run under the tight values.
  const ZipLimits defaults = ZipGetLimits();
  ZipLimits tight = defaults;
  tight.ratio = 100;
  tight.maxDeclared = 100000;  // the zeros now exceed both the ratio and the size
  tight.maxWrittenPerArchive = 40000;
  // The archive is already open at this point, and the new limits still apply to it.
  ZipSetLimits(tight);
  std::vector<uint8_t> buffer(200000);
  EXPECT_EQ(ZipExtractEntry(nullptr, zip, 0, buffer.data(), 0, 0, nullptr), 0);
  EXPECT_EQ(ZipLastReaderResult(), kZipDataFailed);
  // The text entry, 30,000 bytes, is below the size limit, so the refusal of the zeros does not
  // carry over to other entries of the same handle.
  EXPECT_EQ(ZipExtractEntry(nullptr, zip, 1, buffer.data(), 0, 0, nullptr), 1);
  // 30,000 bytes fit the 40,000-byte budget once, not twice.
  char path[kZipNameCapacity];
  std::snprintf(path, sizeof path, "%s/one.txt", dir.path().c_str());
  EXPECT_EQ(ZipExtractEntryToFile(nullptr, zip, 1, path, 0, 0, nullptr), 1);
  std::snprintf(path, sizeof path, "%s/two.txt", dir.path().c_str());
  // The budget adds up over the calls on one archive: 30,000 bytes are already written, and
  // another 30,000 would make 60,000 against 40,000.
  EXPECT_EQ(ZipExtractEntryToFile(nullptr, zip, 1, path, 0, 0, nullptr), 0);
  EXPECT_EQ(ZipLastReaderResult(), kZipWriteFailed);
  EXPECT_FALSE(std::filesystem::exists(path)) << "a failed extraction removes its file";
  ZipSetLimits(defaults);
  // The entry refused above now extracts on the same handle, so limits are looked up at each
  // extraction and a refusal leaves no mark.
  EXPECT_EQ(ZipExtractEntry(nullptr, zip, 0, buffer.data(), 0, 0, nullptr), 1);
  ZipClose(zip);
}

TEST_F(ZipArchiveTest, DuplicateNamesFindTheFirstEntry) {
  ZipFixture f;
  f.entries.push_back({"same.xml", "first", 0});
  f.entries.push_back({"same.xml", "second", 0});
  ZipArchive* zip = open(f.build());
  ASSERT_NE(zip, nullptr);
  // Index 0 is the entry holding "first". A lookup that let later entries replace earlier ones
  // would give 1.
  EXPECT_EQ(ZipFindEntry(zip, "same.xml", 0), 0);
  ZipClose(zip);
}

TEST_F(ZipArchiveTest, HostileArchivesFailWithTheirCode) {
  // `bend` changes a fixture that already holds one good entry, just before it is built. Rows with
  // `opens` false must fail at open, and their last field is not looked at. The other rows open
  // and must end with the given code when entry 0 is extracted.
  struct Case {
    const char* what;
    void (*bend)(ZipFixture&);
    bool opens;
    int32_t extractResult;  // of entry 0 decoded
  } cases[] = {
      {"only an end record", [](ZipFixture& f) { f.entries.clear(); }, false, 0},
      {"spanned", [](ZipFixture& f) { f.endDisk = 1; }, false, 0},
      {"lying entry count", [](ZipFixture& f) { f.endEntries = 5000; }, false, 0},
      {"lying directory offset", [](ZipFixture& f) { f.endDirectoryOffset = 0x7FFFFF00; }, false, 0},
      {"1 KB claiming 4 GiB", [](ZipFixture& f) {
         // Both headers tell the same lie, so they agree and the claimed size itself has to be
         // refused. With only one of them changed, the row would test the header mismatch instead.
         f.entries[0].centralUncompressed = 0xFFFFFFF0;
         f.entries[0].localUncompressed = 0xFFFFFFF0;
       }, true, kZipDataFailed},
      {"local and central sizes differ", [](ZipFixture& f) { f.entries[0].localUncompressed = 7; },
       true, kZipHeaderMismatch},
      {"local method differs", [](ZipFixture& f) { f.entries[0].localMethod = 0; }, true,
       kZipHeaderMismatch},
      {"local name length differs", [](ZipFixture& f) { f.entries[0].localName = "other-name.txt"; },
       true, kZipHeaderMismatch},
      {"unknown method", [](ZipFixture& f) {
         // The local header follows this method, so the two headers agree, yet the expected code
         // is still the header mismatch one. The fixture compresses only for method 8, so "abc"
         // goes in as it is.
         f.entries[0].method = 12;
         f.entries[0].data = "abc";
       }, true, kZipHeaderMismatch},
      {"declared larger than the data", [](ZipFixture& f) {
         // Again both headers agree, so the reader gets as far as the data and finds the deflate
         // stream ending at 1,000 letters.
         f.entries[0].centralUncompressed = 2000;
         f.entries[0].localUncompressed = 2000;
       }, true, kZipOk},
  };
  for (const Case& c : cases) {
    ZipFixture f;
    f.entries.push_back({"a.txt", Text(1000, 9)});
    c.bend(f);
    // The limit of two seconds catches a reader that works its way through a claimed size, such as
    // the 4 GiB one, instead of refusing it.
    const auto start = std::chrono::steady_clock::now();
    ZipArchive* zip = open(f.build());
    EXPECT_EQ(zip != nullptr, c.opens) << c.what;
    if (zip == nullptr) {
      EXPECT_EQ(ZipLastReaderResult(), kZipOpenFailed) << c.what;
      continue;
    }
    // The 0xEE filler makes a cleared tail visible: a byte that was never written would still read
    // 0xEE, not 0.
    std::vector<uint8_t> buffer(4000, 0xEE);
    EXPECT_EQ(ZipExtractEntry(nullptr, zip, 0, buffer.data(), 2000, 0, nullptr),
              c.extractResult == kZipOk ? 1 : 0) << c.what;
    EXPECT_EQ(ZipLastReaderResult(), c.extractResult) << c.what;
    if (c.extractResult == kZipOk) {
      // The deflate data ends at 1,000 of 2,000 declared bytes: the delivered
      // count says so, the tail is cleared and the CRC check fails.
      EXPECT_EQ(ZipExtractedLength(zip), 1000u);
      EXPECT_EQ(buffer[1500], 0) << "the tail is cleared";
      EXPECT_EQ(ZipEntryCrcStatus(zip, 0), -1);
    }
    ZipClose(zip);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
  }
}

TEST_F(ZipArchiveTest, CompressedDataPastTheBlockIsAnInputError) {
  // A stored entry claiming 16 MiB in a block of 100 KB: the reads end.
  ZipFixture f;
  f.entries.push_back({"a.txt", Text(100000, 1), 0});
  std::string bytes = f.build();
  // The first match is the real directory, because the stored data before it is only lowercase
  // letters and cannot contain "PK".
  const size_t central = bytes.find(std::string("PK\x01\x02", 4));
  // These are the compressed and uncompressed sizes: 18 and 22 in the local header, 20 and 24 in
  // the central one. All four get the bytes 00 00 00 01, which is 0x01000000 or 16,777,216, so the
  // headers agree and only the missing data can fail.
  for (size_t at : {static_cast<size_t>(18), static_cast<size_t>(22), central + 20, central + 24}) {
    bytes[at] = 0;
    bytes[at + 1] = 0;
    bytes[at + 2] = 0;
    bytes[at + 3] = 0x01;
  }
  ZipArchive* zip = open(bytes);
  ASSERT_NE(zip, nullptr);
  std::vector<uint8_t> buffer(200000);
  EXPECT_EQ(ZipExtractEntry(nullptr, zip, 0, buffer.data(), 200000, 0, nullptr), 0);
  EXPECT_EQ(ZipLastReaderResult(), kZipMoreData);
  // The call fails, but what was read before the end of the block is already in the buffer and
  // correct.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), 100000), f.entries[0].data);
  // Raw reads continue where they stopped and then fail, never loop.
  ZipRawInfo raw = {};
  ASSERT_EQ(ZipExtractEntry(nullptr, zip, 0, buffer.data(), 0, 1, &raw), 1);
  int32_t result = 1;
  int calls = 0;
  // The cap of 10 ends the loop even if the reader reported success forever. Each call asks for
  // 200,000 bytes, more than the whole block holds, so the failure must come within three calls.
  for (; calls < 10 && result == 1; ++calls) {
    result = ZipExtractEntry(nullptr, zip, 0, buffer.data(), 200000, 1, &raw);
  }
  EXPECT_EQ(result, 0);
  EXPECT_LE(calls, 3);
  ZipClose(zip);
}

TEST_F(ZipArchiveTest, HandlesAreChecked) {
  // An empty archive would also count 0; only the result code tells a bad handle from it.
  EXPECT_EQ(ZipGetEntryCount(nullptr), 0);
  EXPECT_EQ(ZipLastReaderResult(), kZipBadArgument);
  // A handle made by hand, with kind 2 and nothing behind it. The reader must check the kind
  // before it follows the null pointer.
  ZipArchive writer = {2, nullptr};
  ZipEntryInfo info;
  EXPECT_EQ(ZipGetEntryInfo(&writer, &info, 0), 0);
  EXPECT_EQ(ZipLastReaderResult(), kZipWrongKind);
  EXPECT_EQ(ZipOpen(nullptr, 10, nullptr), nullptr);
  EXPECT_EQ(ZipOpenPath("/nonexistent/x.zip", nullptr, 0, 0), nullptr);
  EXPECT_EQ(ZipLastReaderResult(), kZipOpenFailed);
}

TEST_F(ZipArchiveTest, OpensFromAPath) {
  KrFileTestDir dir;
  dir.write("c.zip", DataFile("commented.zip"));
  // The same entry that other tests read from memory must come out the same when the archive is
  // opened by its path.
  ZipArchive* zip = ZipOpenPath(dir.file("c.zip").c_str(), nullptr, 0, 0);
  ASSERT_NE(zip, nullptr);
  const int32_t n = ZipFindEntry(zip, "dir/b.txt", 0);
  ASSERT_GE(n, 0);
  EXPECT_EQ(extract(zip, n), std::string(3000, 'x'));
  ZipClose(zip);
}

TEST_F(ZipArchiveTest, CorpusEntriesMatchUnzipByteForByte) {
  const std::vector<ContainerExpectation> rows = LoadContainerExpectations("zip");
  if (rows.empty()) GTEST_SKIP() << "no expectation list";
  // Groups the rows by archive so that each file is opened once for all its entries. The map holds
  // pointers into `rows`, which must stay unchanged while it is in use.
  std::map<std::string, std::vector<const ContainerExpectation*>> byFile;
  for (const ContainerExpectation& r : rows) byFile[r.file].push_back(&r);
  size_t checked = 0;
  for (const auto& file : byFile) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/" + file.first);
    // A corpus file that is absent or empty is passed over; the minimum at the end keeps the test
    // from passing with almost nothing compared.
    if (bytes.empty()) continue;
    ZipArchive* zip = open(bytes);
    ASSERT_NE(zip, nullptr) << file.first;
    for (const ContainerExpectation* r : file.second) {
      const int32_t n = ZipFindEntry(zip, r->names[0].c_str(), 0);
      ASSERT_GE(n, 0) << file.first << " " << r->names[0];
      int32_t ok = 0;
      const std::string data = extract(zip, n, &ok);
      EXPECT_EQ(ok, 1) << file.first << " " << r->names[0];
      EXPECT_EQ(data.size(), r->size) << file.first << " " << r->names[0];
      // The checksum is computed here from the delivered bytes and compared with the expectation
      // list, so it does not depend on the reader's own CRC status.
      EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()), r->crc)
          << file.first << " " << r->names[0];
      ++checked;
    }
    ZipClose(zip);
  }
  // Counts entries, not archives, and only those that went through all the comparisons.
  EXPECT_GT(checked, 1000u);
}

TEST_F(ZipArchiveTest, CorpusHostilePackagesEndInBoundedTime) {
  for (const char* folder : {"docx", "xlsx", "pptx"}) {
    for (const std::string& path : KrCorpusFilesIn(std::string(folder) + "/hostile")) {
      const std::string bytes = KrReadFile(path);
      const auto start = std::chrono::steady_clock::now();
      ZipArchive* zip = open(bytes);
      if (zip != nullptr) {
        std::vector<uint8_t> buffer(1 << 20);
        for (int32_t i = 0; i < ZipGetEntryCount(zip); ++i) {
          // The result is ignored on purpose: a hostile package may fail in any way, as long as it
          // returns. Each entry is tried, even after an earlier one failed, with at most 1 MiB
          // asked for.
          ZipExtractEntry(nullptr, zip, i, buffer.data(), static_cast<uint32_t>(buffer.size()), 0,
                          nullptr);
        }
        ZipClose(zip);
      }
      // The time covers opening, all extractions and closing of one package, and it is checked for
      // packages that do not open as well.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
    }
  }
}

}  // namespace
