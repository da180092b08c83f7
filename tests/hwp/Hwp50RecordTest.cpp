// HWP 5.0 reading below the document model: the FileHeader check and the
// sniff of non-compound files, bounded inflating, the record-header layer
// with its acceptance table, paragraph text, and whole corpus documents
// walked record by record (and cut at hostile places).
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/context/KrHeap.h"
#include "hwp/Hwp50Distribution.h"
#include "hwp/Hwp50FileHeader.h"
#include "hwp/Hwp50GroupStack.h"
#include "hwp/Hwp50Importer.h"
#include "hwp/Hwp50Inflate.h"
#include "hwp/Hwp50ParaText.h"
#include "hwp/Hwp50RecordReader.h"
#include "hwp/HwpImporter.h"
#include "storage/KrStorage.h"
#include "tests/KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "tests/hwp/Hwp50Fixture.h"
#include "tests/storage/ZipFixture.h"

namespace {

const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
uint32_t Size(const std::string& s) { return static_cast<uint32_t>(s.size()); }

void PutLe32(std::string* s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string FileHeaderBytes(uint32_t flags, const char* signature = "HWP Document File") {
  std::string s(32, '\0');
  std::memcpy(&s[0], signature, std::strlen(signature));
  PutLe32(&s, 0x05000300u);
  PutLe32(&s, flags);
  s.resize(256, '\0');
  return s;
}

// One record: header word (and extended size), then `data` bytes of zeros.
std::string Record(uint32_t tag, uint32_t level, uint32_t sizeField, uint32_t extended,
                   uint32_t data) {
  std::string s;
  PutLe32(&s, tag | (level << 10) | (sizeField << 20));
  if (sizeField == 0xFFF) PutLe32(&s, extended);
  s.append(data, '\0');
  return s;
}

// ---- FileHeader and sniffing -------------------------------------------

// The key of a distribution record: the unscrambled key text's first 16
// bytes, from 4 + (seed & 15).
TEST(Hwp50DistributionTest, KeysComeFromTheScrambledRecord) {
  struct Case {
    uint32_t seed;
    const char* key;
  } cases[] = {
      {0, "3a050c17cec9b0bba2adf5fee7e0e912"},
      {0x12345678u, "bdb28b807d7ae8131a050c37999e878c"},
      {0xFFFFFFFFu, "c9c0dfd6ede4e3faf188879e95ac626b"},
  };
  for (const Case& c : cases) {
    uint8_t data[256];
    for (uint32_t i = 0; i < 256; ++i) data[i] = static_cast<uint8_t>((i * 7) & 0xFF);
    for (uint32_t i = 0; i < 4; ++i) data[i] = static_cast<uint8_t>(c.seed >> (8 * i));
    uint8_t key[16];
    Hwp50DistributionKey(data, key);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", key[i]);
    EXPECT_STREQ(hex, c.key) << c.seed;
  }
}

// Sealed sections open; damaged ones end with a status and no block.
using Hwp50SealedTest = KrTestHeap;

TEST_F(Hwp50SealedTest, SealedSectionsDecryptOrFailCleanly) {
  const std::string section = hwpfix::Record(66, 0, std::string(22, '\0'));
  const std::string sealed = hwpfix::Sealed(hwpfix::Deflate(section));
  auto withSize = [&](uint32_t size) {
    std::string s = sealed;
    const uint32_t header = 28u | (size << 20);
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(header >> (8 * i));
    return s;
  };
  std::string otherTag = sealed;
  otherTag[0] = 29;
  std::string garbled = sealed;
  for (size_t i = 260; i < garbled.size(); ++i) garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
  struct Case {
    const char* what;
    std::string bytes;
    bool compressed;
    int32_t status;
  } cases[] = {
      {"sealed and compressed", sealed, true, kHwpOk},
      {"a record of 255 bytes", withSize(255), true, kHwpCorrupt},
      {"a record of 257 bytes", withSize(257), true, kHwpCorrupt},
      {"another record", otherTag, true, kHwpCorrupt},
      {"no whole block after the record", sealed.substr(0, 260 + 15), true, kHwpCorrupt},
      {"the record alone", sealed.substr(0, 100), true, kHwpCorrupt},
      {"blocks that do not inflate", garbled, true, kHwpCorrupt},
      {"empty", std::string(), true, kHwpCorrupt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint8_t* out = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(Hwp50DecryptViewText(U8(c.bytes), Size(c.bytes), c.compressed, &out, &size),
              c.status);
    if (c.status == kHwpOk) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), section);
    } else {
      EXPECT_EQ(out, nullptr);
    }
    KrFree(out);
  }
}

TEST(Hwp50FileHeaderTest, FlagsAndSignatureGiveTheStatus) {
  struct Case {
    std::string bytes;
    int32_t status;
    bool compressed;
  } cases[] = {
      {FileHeaderBytes(0), kHwpOk, false},
      {FileHeaderBytes(1), kHwpOk, true},
      {FileHeaderBytes(1 | 0x100), kHwpOk, true},  // other bits ignored
      {FileHeaderBytes(2), kHwpPassword, false},
      {FileHeaderBytes(3), kHwpPassword, true},
      {FileHeaderBytes(5), kHwpOk, true},  // distribution: read from its view text
      {FileHeaderBytes(1, "HWP Document Fil"), kHwpCorrupt, false},
      {FileHeaderBytes(1).substr(0, 39), kHwpCorrupt, false},
      {std::string(), kHwpCorrupt, false},
  };
  for (const Case& c : cases) {
    Hwp50FileHeader header;
    EXPECT_EQ(Hwp50ReadFileHeader(U8(c.bytes), Size(c.bytes), &header), c.status)
        << "flags " << (c.bytes.size() >= 40 ? c.bytes[36] : -1);
    EXPECT_EQ(header.compressed, c.compressed);
    if (c.status == kHwpOk) {
      EXPECT_EQ(header.version, 0x05000300u);
    }
  }
}

TEST(Hwp50FileHeaderTest, MarkupSniffLooksAtTheFirstSixtyBytes) {
  struct Case {
    std::string head;
    int32_t status;
  } cases[] = {
      {"<?xml version=\"1.0\"?><HWPML Version=\"2.8\">", kHwpMarkup},
      {std::string(55, ' ') + "HWPML", kHwpMarkup},
      {std::string(56, ' ') + "HWPML", kHwpCorrupt},  // ends past byte 60
      {"HWP Document File V3.00 \x1a\x01\x02\x03\x04\x05", kHwpCorrupt},
      {"HWPM", kHwpCorrupt},
      {"", kHwpCorrupt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hwp50SniffNonCompound(U8(c.head), Size(c.head)), c.status) << c.head;
  }
}

// ---- Inflating ----------------------------------------------------------

using Hwp50InflateTest = KrTestHeap;

TEST_F(Hwp50InflateTest, RoundTripsRawDeflate) {
  std::string text;
  uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    x = x * 1103515245u + 12345u;
    text += static_cast<char>('a' + (x >> 16) % 26);
  }
  const std::string packed = zipfx::RawDeflate(text);
  uint8_t* out = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(Hwp50InflateRaw(U8(packed), Size(packed), &out, &size), kHwpOk);
  ASSERT_EQ(size, text.size());
  EXPECT_EQ(std::memcmp(out, text.data(), size), 0);
  KrFree(out);
}

TEST_F(Hwp50InflateTest, BrokenTruncatedAndOverCapStreamsAreCorrupt) {
  const std::string text(100000, 'x');
  const std::string packed = zipfx::RawDeflate(text);
  ASSERT_GT(text.size(), packed.size() * kHwpInflateRatioCap);  // a small bomb
  const std::string shortText = zipfx::RawDeflate(std::string(3000, 'y') + "tail");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"over the ratio cap", packed},
      {"truncated", shortText.substr(0, shortText.size() / 2)},
      {"garbage", std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8)},
      {"empty", std::string()},
  };
  for (const Case& c : cases) {
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    uint32_t size = 7;
    EXPECT_EQ(Hwp50InflateRaw(U8(c.bytes), Size(c.bytes), &out, &size), kHwpCorrupt) << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
    EXPECT_EQ(size, 0u) << c.name;
  }
}

// ---- Record headers -----------------------------------------------------

TEST(Hwp50RecordReaderTest, HeadersAreAcceptedOrRefusedByTheTable) {
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
    int32_t error;  // recorded error after the read
    uint32_t size;  // accepted size
  } cases[] = {
      {"paragraph text", Record(67, 2, 10, 0, 10), true, 0, 10},
      {"extended size", Record(67, 0, 0xFFF, 5000, 5000), true, 0, 5000},
      {"level 1023", Record(72, 1023, 4, 0, 4), true, 0, 4},
      {"tags 28 to 31 pass", Record(31, 0, 1, 0, 1), true, 0, 1},
      {"tag 115 passes", Record(115, 0, 1, 0, 1), true, 0, 1},
      {"paragraph header at its bound", Record(66, 0, 64, 0, 64), true, 0, 64},
      {"paragraph header past its bound", Record(66, 0, 65, 0, 65), false, kHwpCorrupt, 0},
      {"control header with an extended size", Record(71, 0, 0xFFF, 8, 8), false, kHwpCorrupt, 0},
      {"picture with an extended size", Record(85, 0, 0xFFF, 8, 8), false, kHwpCorrupt, 0},
      {"size 0", Record(67, 0, 0, 0, 0), false, kHwpCorrupt, 0},
      {"tag 0", Record(0, 0, 4, 0, 4), false, kHwpCorrupt, 0},
      {"tag 15", Record(15, 0, 4, 0, 4), false, kHwpCorrupt, 0},
      {"tag 91", Record(91, 0, 4, 0, 4), false, kHwpCorrupt, 0},
      {"tag 100", Record(100, 0, 4, 0, 4), false, kHwpCorrupt, 0},
      {"tag 116", Record(116, 0, 4, 0, 4), false, kHwpCorrupt, 0},
      {"size past the end", Record(67, 0, 100, 0, 99), false, kHwpCorrupt, 0},
      {"extended size 0x0FFFFFFF", Record(67, 0, 0xFFF, 0x0FFFFFFF, 16), false, kHwpCorrupt, 0},
      {"extended size of 256 MiB", Record(67, 0, 0xFFF, 0x10000000, 16), false, 0, 0},
      {"extended size cut off", Record(67, 0, 0xFFF, 0, 0).substr(0, 6), false, 0, 0},
      {"header cut off", std::string("\x43\x00", 2), false, 0, 0},
      {"nothing left", std::string(), false, 0, 0},
  };
  for (const Case& c : cases) {
    Hwp50RecordReader reader(U8(c.bytes), Size(c.bytes));
    Hwp50RecordHeader header;
    EXPECT_EQ(reader.readRecordHeader(&header), c.accepted) << c.name;
    EXPECT_EQ(reader.error(), c.error) << c.name;
    if (c.accepted) {
      EXPECT_EQ(header.size, c.size) << c.name;
      EXPECT_TRUE(reader.skipRecordData(header.size)) << c.name;
      EXPECT_TRUE(reader.atEnd()) << c.name;
    }
  }
}

TEST(Hwp50RecordReaderTest, FirstFailureIsKeptWithItsPosition) {
  std::string bytes = Record(67, 0, 2, 0, 2) + Record(91, 0, 2, 0, 2) + Record(0, 0, 2, 0, 2);
  Hwp50RecordReader reader(U8(bytes), Size(bytes));
  Hwp50RecordHeader header;
  ASSERT_TRUE(reader.readRecordHeader(&header));
  ASSERT_TRUE(reader.skipRecordData(header.size));
  EXPECT_FALSE(reader.readRecordHeader(&header));
  EXPECT_STREQ(reader.errorText(), "ValidateRecordHeader UnDefined Tag Data Corrupt");
  const uint32_t where = reader.errorPosition();
  EXPECT_TRUE(reader.skipRecordData(2));
  EXPECT_FALSE(reader.readRecordHeader(&header));
  EXPECT_EQ(reader.errorPosition(), where);
  EXPECT_STREQ(reader.errorText(), "ValidateRecordHeader UnDefined Tag Data Corrupt");
}

TEST(Hwp50RecordReaderTest, ShortReadsDeliverNothingAndGiveFailureValues) {
  const std::string bytes("\x01\x02\x03", 3);
  Hwp50RecordReader reader(U8(bytes), Size(bytes));
  uint8_t buffer[4] = {9, 9, 9, 9};
  EXPECT_EQ(reader.readBytes(buffer, 4), -1);
  EXPECT_EQ(buffer[0], 9);  // no stale or partial bytes
  EXPECT_EQ(reader.position(), 0u);
  EXPECT_EQ(reader.readU32(), 0xFFFFFFFFu);
  EXPECT_EQ(reader.readS32(), -1);
  EXPECT_EQ(reader.readU16(), 0x0201u);
  EXPECT_EQ(reader.readU16(), 65535u);
  EXPECT_EQ(reader.readS16(), -1);
  EXPECT_EQ(reader.readU8(), 3u);
  EXPECT_EQ(reader.readU8(), 255u);
  EXPECT_EQ(reader.readS8(), -1);
  EXPECT_EQ(reader.error(), 0);  // value readers record nothing
}

TEST(Hwp50RecordReaderTest, SkipsAreBounded) {
  std::string bytes(Hwp50RecordReader::kSkipLimit + 10, '\0');
  struct Case {
    uint32_t n;
    bool skipped;
  } cases[] = {{0, false},
               {1, true},
               {Hwp50RecordReader::kSkipLimit, true},
               {Hwp50RecordReader::kSkipLimit + 1, false},
               {Hwp50RecordReader::kSkipLimit + 11, false}};
  for (const Case& c : cases) {
    Hwp50RecordReader reader(U8(bytes), Size(bytes));
    EXPECT_EQ(reader.skipbytes(c.n), c.skipped) << c.n;
    EXPECT_EQ(reader.position(), c.skipped ? c.n : 0u) << c.n;
  }
  Hwp50RecordReader reader(U8(bytes), Size(bytes));
  EXPECT_FALSE(reader.skipRecordData(Size(bytes) + 1));
  EXPECT_TRUE(reader.skipRecordData(Size(bytes)));
  EXPECT_TRUE(reader.atEnd());
}

TEST(Hwp50RecordReaderTest, HwpUnitsRoundHalfAwayFromZero) {
  const int32_t cases[][2] = {{7200, 1440}, {-3, -1}, {3, 1},
                              {2, 0},       {-2, 0},  {0, 0},
                              {5, 1},       {-5, -1}, {2147483647, 429496729}};
  for (const auto& c : cases) EXPECT_EQ(HwpUnitToTwips(c[0]), c[1]) << c[0];
}

// ---- Paragraph text ------------------------------------------------------

std::string Units(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

std::u16string Plain(const std::string& record) {
  std::u16string out(record.size() / 2 + 1, u'\0');
  const uint32_t n =
      Hwp50ParaTextToPlain(U8(record), Size(record), reinterpret_cast<uint16_t*>(&out[0]));
  out.resize(n);
  return out;
}

TEST(Hwp50ParaTextTest, ControlsBecomeTextOrDropOut) {
  const std::u16string control(u"\x0002secd\0\0\0\0\x0002", 8);  // a section-definition control
  const std::u16string tab(u"\x0009\0\0\0\0\0\0\x0009", 8);
  struct Case {
    const char* name;
    std::u16string units;
    std::u16string plain;
  } cases[] = {
      {"plain text", u"\uD14C\uC2A4\uD2B8 test\r", u"\uD14C\uC2A4\uD2B8 test"},
      {"extended control dropped", control + u"ab\r", u"ab"},
      {"tab kept", u"a" + tab + u"b", u"a\tb"},
      {"single-unit controls", std::u16string(u"\x000A\x0018\x001E\x001F\x0019x", 6),
       u"\n-\u00A0 x"},
      {"paragraph end stops", u"ab\rcd", u"ab"},
      {"control cut by the end", u"ab" + control.substr(0, 5), u"ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(Plain(Units(c.units)), c.plain) << c.name;
  EXPECT_EQ(Plain(std::string("a\0b", 3)), u"a");  // an odd byte is not read
}

// ---- Corpus documents ----------------------------------------------------

class Hwp50CorpusTest : public KrTestHeap {
 protected:
  struct Walk {
    int32_t status = kHwpOk;
    uint32_t records = 0;
    std::u16string text;  // paragraphs joined by '\n'
  };

  // Walks every record of an inflated section stream, collecting paragraph text.
  static void WalkRecords(const uint8_t* bytes, uint32_t size, Walk* walk) {
    Hwp50RecordReader reader(bytes, size);
    Hwp50RecordHeader header;
    std::vector<uint16_t> units;
    while (!reader.atEnd()) {
      if (!reader.readRecordHeader(&header)) {
        walk->status = kHwpCorrupt;
        return;
      }
      ++walk->records;
      if (header.tag == Hwp50RecordReader::kTagParaText) {
        units.resize(header.size / 2 + 1);
        const uint32_t n =
            Hwp50ParaTextToPlain(bytes + reader.position(), header.size, units.data());
        walk->text.append(reinterpret_cast<const char16_t*>(units.data()), n);
        walk->text.push_back(u'\n');
      }
      ASSERT_TRUE(reader.skipRecordData(header.size));
    }
  }

  // The DocInfo stream opens with the document properties (the section
  // count first) and the id mappings; the tables follow.
  static int32_t ReadDocInfoHead(const uint8_t* bytes, uint32_t size, uint32_t* sections) {
    Hwp50RecordReader reader(bytes, size);
    Hwp50RecordHeader header;
    if (!reader.readRecordHeader(&header) || header.tag != 16) return kHwpCorrupt;
    *sections = reader.readU16();
    if (!reader.skipRecordData(header.size - 2)) return kHwpCorrupt;
    if (!reader.readRecordHeader(&header) || header.tag != 17) return kHwpCorrupt;
    return kHwpOk;
  }

  struct Document {
    int32_t status = kHwpOk;
    Hwp50FileHeader header;
    uint32_t sections = 0;
    uint32_t records = 0;
    std::u16string text;
    std::string stage = "container";
  };

  Document read(const std::string& bytes) {
    Document doc;
    KrStorage* storage = new KrStorage();
    storage->attach(U8(bytes), Size(bytes));
    if (storage->error() != kKrStorageOk) {
      doc.status = Hwp50SniffNonCompound(U8(bytes), Size(bytes));
      delete storage;
      return doc;
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    doc.stage = "file header";
    doc.status = Hwp50LoadStream(storage->openStream("FileHeader"), false, &data, &size);
    if (doc.status == kHwpOk) doc.status = Hwp50ReadFileHeader(data, size, &doc.header);
    KrFree(data);
    if (doc.status == kHwpOk) {
      doc.stage = "document info";
      doc.status =
          Hwp50LoadStream(storage->openStream("DocInfo"), doc.header.compressed, &data, &size);
    }
    if (doc.status == kHwpOk) {
      doc.status = ReadDocInfoHead(data, size, &doc.sections);
      KrFree(data);
    }
    const bool sealed = doc.header.distribution;
    if (doc.status == kHwpOk && storage->openSubStorage(sealed ? "ViewText" : "BodyText") != 1)
      doc.status = kHwpCorrupt;
    for (uint32_t i = 0; doc.status == kHwpOk && i < doc.sections; ++i) {
      const std::string name = "Section" + std::to_string(i);
      doc.stage = name;
      doc.status = Hwp50LoadStream(storage->findSubStream(name.c_str()),
                                   doc.header.compressed && !sealed, &data, &size);
      if (doc.status == kHwpOk && sealed) {
        uint8_t* plain = nullptr;
        doc.status = Hwp50DecryptViewText(data, size, doc.header.compressed, &plain, &size);
        KrFree(data);
        data = plain;
      }
      if (doc.status != kHwpOk) break;
      Walk walk;
      WalkRecords(data, size, &walk);
      KrFree(data);
      doc.status = walk.status;
      doc.records += walk.records;
      doc.text += walk.text;
    }
    delete storage;
    return doc;
  }

  static std::string Utf8(const std::u16string& s) {
    std::string out;
    for (char16_t c : s) {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
    return out;
  }

  static std::string Corpus(const std::string& file) {
    return KrReadFile(KrCorpusDir() + "/hwp/" + file);
  }
};

TEST_F(Hwp50CorpusTest, EveryPlainDocumentWalksToTheEndOfEachStream) {
  const std::string manifest = Corpus("MANIFEST.tsv");
  if (manifest.empty()) GTEST_SKIP() << "no corpus at " << KrCorpusDir();
  std::istringstream lines(manifest);
  std::string line;
  std::getline(lines, line);  // column names
  int opened = 0;
  while (std::getline(lines, line)) {
    const std::string file = line.substr(0, line.find('\t'));
    // Damaged files (hostile/) and the special ones have a test of their own.
    if (file.find("dist") != std::string::npos || file.rfind("hostile/", 0) == 0) continue;
    const std::string bytes = Corpus(file);
    // HWP 3.0 files (whatever their names say) are not compound files.
    if (bytes.compare(0, 17, "HWP Document File") == 0) continue;
    SCOPED_TRACE(file);
    const Document doc = read(bytes);
    // A document under a password stops at its header, saying so.
    if (doc.status == kHwpPassword) {
      EXPECT_NE(file.find("password"), std::string::npos) << "refused as under a password";
      continue;
    }
    EXPECT_EQ(doc.status, kHwpOk) << doc.stage;
    EXPECT_GE(doc.sections, 1u);
    EXPECT_GT(doc.records, 0u);
    ++opened;
  }
  EXPECT_GT(opened, 10);
}

TEST_F(Hwp50CorpusTest, TextOfKnownDocuments) {
  struct Case {
    const char* file;
    const char* texts[2];
  } cases[] = {
      {"tika-testHWP_5.0.hwp", {"테스트", "test"}},
      {"tika-testHWP-v5b.hwp", {"Apache Tika - 컨텐츠", "Apache Tika"}},
      // Distribution documents: their view text, decrypted.
      {"tika-testHWP-v5-dist.hwp", {"Apache Tika - 컨텐츠", "Apache Software Foundation"}},
      {"hwplib-distribution.hwp", {"입찰공고", "계약명칭"}},
  };
  for (const Case& c : cases) {
    const std::string bytes = Corpus(c.file);
    if (bytes.empty()) GTEST_SKIP() << "no corpus at " << KrCorpusDir();
    const Document doc = read(bytes);
    ASSERT_EQ(doc.status, kHwpOk) << c.file << " at " << doc.stage;
    const std::string text = Utf8(doc.text);
    for (const char* expected : c.texts) {
      EXPECT_NE(text.find(expected), std::string::npos) << c.file << ": " << text;
    }
  }
}

TEST_F(Hwp50CorpusTest, SpecialDocumentsGiveTheirStatus) {
  struct Case {
    const char* file;
    int32_t status;
  } cases[] = {
      {"tika-testHWP_3.0.hwp", kHwpCorrupt},                // not a compound file
      {"hostile/missing-docinfo-stream.hwp", kHwpCorrupt},  // DocInfo renamed
  };
  for (const Case& c : cases) {
    const std::string bytes = Corpus(c.file);
    if (bytes.empty()) GTEST_SKIP() << "no corpus at " << KrCorpusDir();
    EXPECT_EQ(read(bytes).status, c.status) << c.file;
  }
  const std::string markup = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><HWPML>";
  EXPECT_EQ(read(markup).status, kHwpMarkup);
}

TEST_F(Hwp50CorpusTest, CutSectionsEndCleanly) {
  const std::string bytes = Corpus("tika-testHWP_5.0.hwp");
  if (bytes.empty()) GTEST_SKIP() << "no corpus at " << KrCorpusDir();
  KrStorage* storage = new KrStorage();
  storage->attach(U8(bytes), Size(bytes));
  std::string raw;
  if (storage->error() == kKrStorageOk && storage->openSubStorage("BodyText") == 1) {
    KrStream* stream = storage->findSubStream("Section0");
    if (stream != nullptr && stream->seek(0) == 1) {
      raw.resize(stream->size());
      if (stream->read(&raw[0], Size(raw)) != Size(raw)) raw.clear();
    }
  }
  delete storage;
  ASSERT_FALSE(raw.empty());

  uint8_t* full = nullptr;
  uint32_t fullSize = 0;
  ASSERT_EQ(Hwp50InflateRaw(U8(raw), Size(raw), &full, &fullSize), kHwpOk);
  Walk whole;
  WalkRecords(full, fullSize, &whole);
  ASSERT_EQ(whole.status, kHwpOk);

  // Inflated bytes cut anywhere: the walk stops with a failure or at an
  // exact record end, never reading past the cut.
  for (uint32_t cut = 0; cut < fullSize; cut += 1 + cut / 8) {
    Walk walk;
    std::vector<uint8_t> copy(full, full + cut);  // exact size, so ASan sees overreads
    WalkRecords(copy.data(), cut, &walk);
    EXPECT_LE(walk.records, whole.records) << cut;
  }
  // Hostile header words written over the first record.
  const uint32_t words[] = {0xFFF00043u, 0x0FFFFC43u, 0x00000000u, 0xFFFFFFFFu};
  for (uint32_t word : words) {
    std::vector<uint8_t> copy(full, full + fullSize);
    std::memcpy(copy.data(), &word, 4);
    std::memset(copy.data() + 4, 0xFF, 4);
    Walk walk;
    WalkRecords(copy.data(), fullSize, &walk);
    EXPECT_EQ(walk.status, kHwpCorrupt) << std::hex << word;
  }
  KrFree(full);

  // The compressed bytes cut short do not inflate.
  uint8_t* out = nullptr;
  uint32_t outSize = 0;
  EXPECT_EQ(Hwp50InflateRaw(U8(raw), Size(raw) / 2, &out, &outSize), kHwpCorrupt);
  EXPECT_EQ(out, nullptr);
}

}  // namespace

TEST(HwpGroupStack, AnglesMatricesAndNestedTransforms) {
  struct Case {
    double s, c;
    int32_t angle;
  } cases[] = {{1, 0, 90}, {0, -1, 180}, {-0.5, 0.8660254, 330}, {0, 1, 0},
               {0.5, -0.8660254, 150}, {-1, 0, 270}, {-0.5, -0.8660254, 210}};
  for (const Case& c : cases) EXPECT_EQ(HwpAngleOf(c.s, c.c), c.angle) << c.s << " " << c.c;
  EXPECT_EQ(HwpAngleOf(NAN, 1), 0);

  const HwpMatrix m(2, 3, 4, 5, 6, 7);
  HwpMatrix out;
  HwpMatrix::multiply(&out, m, HwpMatrix());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out.m[i], m.m[i]);
  const HwpMatrix mirror(-1, 0, 0, 0, 1, 0);
  HwpMatrix twice = mirror;
  HwpMatrix::multiply(&twice, twice, twice);  // the destination may be a source
  for (int i = 0; i < 6; ++i) EXPECT_EQ(twice.m[i], HwpMatrix().m[i]);

  // A member two levels down: the inner group turned 90 degrees, the outer
  // one mirrored horizontally.
  HwpGroupStack stack;
  ASSERT_TRUE(stack.push(true, false, HwpMatrix()));
  ASSERT_TRUE(stack.push(false, false, HwpMatrix(0, -1, 0, 1, 0, 0)));
  EXPECT_EQ(stack.levelRotation(1), 90);
  EXPECT_EQ(stack.levelRotation(0), 0);
  // 30 + 90 = 120 inside, then the mirror: 360 - 120.
  EXPECT_EQ(stack.combinedRotation(3, 30), 240);
  EXPECT_EQ(stack.combinedFlips(3, 2), 3u);
  // A shape with fewer pairs than the stack's levels is carried through the
  // innermost ones only: here the turned group, not the mirrored one.
  EXPECT_EQ(stack.combinedRotation(2, 30), 120);
  EXPECT_EQ(stack.combinedFlips(2, 2), 2u);
  // A shape claiming more levels than the stack holds keeps its own.
  EXPECT_EQ(stack.combinedRotation(5, 30), 30);
  EXPECT_EQ(stack.combinedFlips(5, 2), 2u);
  stack.pop();
  stack.pop();
  stack.pop();
  EXPECT_EQ(stack.depth(), 0u);
  for (size_t i = 0; i < HwpGroupStack::kDepthLimit; ++i) ASSERT_TRUE(stack.push(false, false, HwpMatrix()));
  EXPECT_FALSE(stack.push(false, false, HwpMatrix()));
}

TEST(HwpLittleEndian, ValuesAtAnOffset) {
  const uint8_t bytes[] = {0xAA, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0x80, 0x00, 0x00};
  struct Case {
    uint32_t off;
    uint32_t u16;
    int32_t s16;
    uint32_t u32;
    int32_t s32;
  } cases[] = {
      {1, 0x1234, 0x1234, 0xFFFE1234u, static_cast<int32_t>(0xFFFE1234u)},
      {3, 0xFFFE, -2, 0x80FFFFFEu, static_cast<int32_t>(0x80FFFFFEu)},
      {4, 0xFFFF, -1, 0x0080FFFFu, 0x0080FFFF},
      {5, 0x80FF, static_cast<int16_t>(0x80FF), 0x000080FFu, 0x80FF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLE16(bytes, c.off), c.u16) << c.off;
    EXPECT_EQ(ReadLE16s(bytes, c.off), c.s16) << c.off;
    EXPECT_EQ(ReadLE32(bytes, c.off), c.u32) << c.off;
    EXPECT_EQ(ReadLE32s(bytes, c.off), c.s32) << c.off;
  }
}

using HwpPathRecords = KrTestHeap;

TEST_F(HwpPathRecords, CommandsByLetterAndLiteralPoints) {
  struct Case {
    char letter;
    int32_t count;
    uint16_t command, storedCount;
  } cases[] = {
      {'m', 1, kSegMoveTo, 1}, {'l', 3, kSegLineTo, 3}, {'c', 2, kSegCurveTo, 2},
      {'x', 0, kSegClose, 0},  {'e', 5, 0, 0},          {'\0', 1, 0, 0},
  };
  KrTypedArray<GeometrySegment> commands;
  for (const Case& c : cases) ASSERT_TRUE(HwpAddPathCommand(&commands, c.count, c.letter));
  ASSERT_EQ(commands.count(), sizeof cases / sizeof cases[0]);
  for (uint32_t i = 0; i < commands.count(); ++i) {
    const GeometrySegment* r = commands.elementAt(i);
    EXPECT_EQ(r->command, cases[i].command) << cases[i].letter;
    EXPECT_EQ(r->count, cases[i].storedCount) << cases[i].letter;
    EXPECT_EQ(r->source, 0) << cases[i].letter;
  }
  EXPECT_FALSE(HwpAddPathCommand(nullptr, 1, 'm'));
  KrTypedArray<GeometryVertex> points;
  ASSERT_TRUE(HwpAddPathPoint(&points, -7, 2147483647));
  ASSERT_EQ(points.count(), 1u);
  const GeometryVertex* v = points.elementAt(0);
  EXPECT_EQ(v->x.kind, 0);
  EXPECT_EQ(static_cast<int32_t>(v->x.value), -7);
  EXPECT_EQ(v->y.kind, 0);
  EXPECT_EQ(static_cast<int32_t>(v->y.value), 2147483647);
  EXPECT_EQ(sizeof(GeometryVertex), 16u) << "a point record is 16 bytes";
  EXPECT_FALSE(HwpAddPathPoint(nullptr, 0, 0));
}

TEST(Hwp50PageUnits, TwipsAndSixteenBitLengths) {
  struct Case {
    int32_t twips, hwp;
  } units[] = {{0, 0}, {1, 5}, {1440, 7200}, {-3, -15}, {11906, 59530}};
  for (const Case& c : units) EXPECT_EQ(Hwp50Importer::twipsToHwpUnit(c.twips), c.hwp) << c.twips;
  struct Short {
    int32_t hwp, twips;
  } shorts[] = {{7200, 1440}, {65535, 13107}, {3, 1}, {-5, 0xFFFF}, {400000, 80000 - 65536}};
  for (const Short& c : shorts) EXPECT_EQ(Hwp50Importer::hwpUnitToTwips16(c.hwp), c.twips) << c.hwp;
}

TEST(HwpDistance, SumsTheSquaresWithoutOverflow) {
  struct Case {
    int32_t x1, y1, x2, y2, distance;
  } cases[] = {
      {0, 0, 3, 4, 5},
      {0, 0, 1, 1, 1},                       // 1.414 truncated
      {10, 10, 10, 10, 0},
      {-3, -4, 0, 0, 5},
      {0, 0, 40000, 30000, 50000},           // past 32-bit squares
      {0, 0, 2000000000, 0, 2000000000},
      {-2000000000, 0, 2000000000, 0, 0x7FFFFFFF},  // past the result's range
      {0, 0, 1500000000, 1500000000, 2121320343},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0x7FFFFFFF},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HwpDistance(c.x1, c.y1, c.x2, c.y2), c.distance) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}
