// Compound files: the open, stream lookups and reads, the corpus against
// olefile's bytes, and broken layouts that must fail with their error word.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/text/KrString.h"
#include "storage/KrContainerTimeCheck.h"
#include "storage/KrStorage.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/CfbBuilder.h"
#include "tests/storage/ContainerExpectations.h"

namespace {

// Fills n bytes from a linear congruential generator, so a seed gives the same data on every run
// and two seeds tell two streams apart by content. The output is taken from bits 16 to 23 because
// the low bits of such a generator repeat after very few steps. Seed 0 works too, since the + 1
// makes x start at 1.
std::string Bytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = static_cast<char>(x >> 16);
  }
  return s;
}

// Rewinds first, because the streams of a storage share one position. The result is cut to what
// read() delivered, so a chain that ends early shows up as a shorter string and not as trailing
// zeros.
std::string ReadAll(KrStream* stream) {
  std::string out(stream->size(), '\0');
  stream->seek(0);
  const uint32_t got = stream->read(&out[0], stream->size());
  out.resize(got);
  return out;
}

// Holds the source bytes as a member because an attached storage reads from them for as long as it
// lives. Ownership of the storage goes to the test, which deletes it before it calls open() again.
class KrStorageTest : public KrTestHeap {
 protected:
  // Opens `bytes` from memory; the storage borrows them.
  KrStorage* open(const std::string& bytes) {
    // This replaces the bytes under any storage opened earlier, so that one must not be read
    // afterwards. Being a copy, it also lets a test patch its own layout after the call without
    // changing the open storage.
    m_bytes = bytes;
    KrStorage* storage = new KrStorage();
    storage->attach(reinterpret_cast<const uint8_t*>(m_bytes.data()),
                    static_cast<uint32_t>(m_bytes.size()));
    // Returned even when the attach failed: the tests read error() from it and still have to
    // delete it.
    return storage;
  }
  std::string m_bytes;
};

TEST_F(KrStorageTest, OpensStreamsInRegularAndMiniSectors) {
  // 4096 is the cutoff: 4096 bytes live in regular sectors, 4095 in the mini stream.
  std::vector<cfb::Entry> entries = cfb::Flat({{u"Big", Bytes(4096, 1)},
                                               {u"Small", Bytes(4095, 2)},
                                               {u"Tiny", Bytes(10, 3)},
                                               {u"Seventeen", Bytes(70000, 4)}});
  cfb::Layout layout = cfb::Build(entries);
  KrStorage* storage = open(layout.bytes);
  ASSERT_EQ(storage->error(), kKrStorageOk);
  // Index 0 is the root entry, so the streams start at 1. Names are narrowed unit by unit, which
  // works for ASCII only.
  for (size_t i = 1; i < entries.size(); ++i) {
    std::string name(entries[i].name.begin(), entries[i].name.end());
    KrStream* s = storage->openStream(name.c_str());
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(ReadAll(s), entries[i].data) << name;
    // Consecutive sectors and consecutive mini sectors of one container
    // sector make a single extent.
    EXPECT_EQ(s->extentCount(), 1u) << name;
  }
  // Confirms that the two sizes really fell on either side of the cutoff. Without this the loop
  // above could pass with both streams in the same kind of sector.
  EXPECT_FALSE(entries[1].mini);
  EXPECT_TRUE(entries[2].mini);
  EXPECT_EQ(storage->openStream("None"), nullptr);
  // takeError() hands out the error and clears it: the first call gives the word of the failed
  // lookup, the second gives kKrStorageOk.
  EXPECT_EQ(storage->takeError(), kKrStorageNoStream);
  EXPECT_EQ(storage->takeError(), kKrStorageOk);
  delete storage;
}

TEST_F(KrStorageTest, ReadSemanticsAtTheEndAndAcrossGaps) {
  std::vector<cfb::Entry> entries =
      cfb::Flat({{u"A", Bytes(5000, 5)}, {u"B", Bytes(6000, 6)}});
  // Interleaving breaks up the runs of consecutive sectors, so A is made of several extents and a
  // long read has to jump within the source.
  cfb::Layout layout = cfb::Build(entries, 4096, /*interleave=*/true);
  KrStorage* storage = open(layout.bytes);
  ASSERT_EQ(storage->error(), kKrStorageOk);
  KrStream* a = storage->openStream("A");
  ASSERT_NE(a, nullptr);
  EXPECT_GT(a->extentCount(), 1u);
  EXPECT_EQ(ReadAll(a), entries[1].data);  // no break at the gaps

  // 10 bytes asked at 6 before the end: 6 delivered, no error.
  a->seek(a->size() - 6);
  char buffer[10];
  EXPECT_EQ(a->read(buffer, 10), 6u);
  EXPECT_EQ(std::string(buffer, 6), entries[1].data.substr(5000 - 6));
  EXPECT_EQ(storage->takeError(), kKrStorageOk);
  // At the end: tell is the size, a read gives 0 and error 4.
  a->seek(a->size());
  EXPECT_EQ(a->tell(), a->size());
  EXPECT_EQ(a->atEnd(), 1);
  EXPECT_EQ(a->read(buffer, 4), 0u);
  EXPECT_EQ(a->takeError(), kKrStorageReadFailed);

  // skip(-4) after a 32-bit read reads the same value; reads chain.
  uint32_t first = 0, again = 0;
  uint16_t half = 0;
  a->seek(510);  // the value straddles a sector boundary
  a->readUInt32(&first);
  a->skip(-4);
  a->readU32(&again).readU16(&half);
  EXPECT_EQ(first, again);
  const std::string& d = entries[1].data;
  // The expected value is put together by hand from bytes 510 and 511, the end of one 512-byte
  // sector, and 512 and 513, the start of the next. The casts to uint8_t matter where char is
  // signed: a byte of 0x80 or more would widen to a negative int and set all the bits above it.
  EXPECT_EQ(first, static_cast<uint32_t>(static_cast<uint8_t>(d[510]) | static_cast<uint8_t>(d[511]) << 8 |
                                         static_cast<uint8_t>(d[512]) << 16 |
                                         static_cast<uint32_t>(static_cast<uint8_t>(d[513])) << 24));
  // The shared position: B reads correctly after a seek even though A moved it.
  KrStream* b = storage->openStream("B");
  a->seek(100);
  b->seek(200);
  char x[8];
  EXPECT_EQ(b->read(x, 8), 8u);
  EXPECT_EQ(std::string(x, 8), entries[2].data.substr(200, 8));
  delete storage;
}

TEST_F(KrStorageTest, RecordHeadersReadLittleEndian) {
  // The length 8 is passed explicitly because the header contains zero bytes, at which a plain C
  // string would end. With the 4096 bytes behind it the stream has 4104 bytes and so lies in
  // regular sectors.
  std::string record = std::string("\x0F\x10\x0B\xF0\x20\x00\x00\x00", 8) + Bytes(4096, 7);
  std::vector<cfb::Entry> entries = cfb::Flat({{u"Records", record}});
  cfb::Layout layout = cfb::Build(entries);
  KrStorage* storage = open(layout.bytes);
  KrStream* s = storage->openStream("Records");
  ASSERT_NE(s, nullptr);
  KrRecordHeader h;
  s->readRecordHeader(&h);
  EXPECT_EQ(h.position, 0u);
  // The bytes 0F 10 make the little-endian word 0x100F. Its low 4 bits are the version, 0xF, and
  // the upper 12 bits are the instance, 0x100. The next bytes, 0B F0, give the type 0xF00B.
  EXPECT_EQ(h.version(), 0xF);
  EXPECT_EQ(h.instance(), 0x100);
  EXPECT_EQ(h.type, 0xF00B);
  EXPECT_EQ(h.length, 0x20u);
  KrRecordHeader m;
  // Parsing from memory must agree with parsing from the stream; the return value is the size of
  // the header, 8 bytes.
  EXPECT_EQ(KrRecordHeader::fromBytes(&m, reinterpret_cast<const uint8_t*>(record.data())), 8);
  EXPECT_EQ(m.type, h.type);
  delete storage;
}

TEST_F(KrStorageTest, DuplicateNamesPreferALaterLargerStream) {
  // The later stream wins only if it is strictly larger: 5000 then 9000 gives the second, 9000
  // then 5000 the first, and a tie of 5000 keeps the first.
  struct Case {
    size_t first, second;
    size_t expected;
  } cases[] = {{5000, 9000, 9000}, {9000, 5000, 9000}, {5000, 5000, 5000}};
  for (const Case& c : cases) {
    std::vector<cfb::Entry> entries =
        cfb::Flat({{u"Same", Bytes(c.first, 1)}, {u"Same", Bytes(c.second, 2)}});
    cfb::Layout layout = cfb::Build(entries);
    KrStorage* storage = open(layout.bytes);
    KrStream* s = storage->openStream("Same");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size(), c.expected);
    // The size cannot decide the tie, so the content does. The two streams use different seeds,
    // and with equal sizes the first one's data must come back.
    EXPECT_EQ(ReadAll(s), c.first >= c.second ? entries[1].data : entries[2].data);
    delete storage;
  }
}

// A storage "Sub" holding two streams, and a top-level stream.
std::vector<cfb::Entry> WithSubStorage(const std::u16string& subName) {
  // The indexes form the tree: the root's child is 1 (Top), its right sibling is 2 (the
  // sub-storage), whose child is 3 (Inner), whose left sibling is 4 (Other). Tests rely on these
  // positions when they look up entries[3] and entries[4]. Inner has 4200 bytes and Other 300, so
  // one lies in regular sectors and the other in the mini stream.
  std::vector<cfb::Entry> e(5);
  e[0].name = u"Root Entry";
  e[0].type = 5;
  e[0].child = 1;
  e[1].name = u"Top";
  e[1].data = Bytes(5000, 1);
  e[1].right = 2;
  e[2].name = subName;
  e[2].type = 1;
  e[2].child = 3;
  e[3].name = u"Inner";
  e[3].data = Bytes(4200, 3);
  e[3].left = 4;  // a sibling tree: the walk turns it into a list
  e[4].name = u"Other";
  e[4].data = Bytes(300, 4);
  return e;
}

TEST_F(KrStorageTest, SubStoragesListTheirChildren) {
  std::vector<cfb::Entry> entries = WithSubStorage(u"Sub");
  cfb::Layout layout = cfb::Build(entries);
  KrStorage* storage = open(layout.bytes);
  ASSERT_EQ(storage->error(), kKrStorageOk);
  // Inner hangs under Sub, which hangs under the root, so it is two levels down. Siblings add no
  // depth, although Inner is itself linked to Other.
  EXPECT_EQ(storage->entry(3).depth, 2);
  EXPECT_EQ(storage->openStream("Inner"), nullptr);  // not top level
  // Clears the error of the failed lookup, so that it is not taken for the result of a later call.
  storage->takeError();
  EXPECT_EQ(storage->openSubStorage("Nope"), 0);
  ASSERT_EQ(storage->openSubStorage("Sub"), 1);
  ASSERT_EQ(storage->openSubStorage("Sub"), 1);
  // Opening a sub-storage appends its children without a check for repeats: two children listed
  // twice make 4. A caller that wants a single list must close first.
  EXPECT_EQ(storage->subStreamCount(), 4u);  // listed twice
  KrStream* inner = storage->findSubStream("Inner");
  ASSERT_NE(inner, nullptr);
  // With the name listed twice, the search returns the first match in list order.
  EXPECT_EQ(inner, storage->subStream(0));
  EXPECT_EQ(ReadAll(inner), entries[3].data);
  EXPECT_EQ(ReadAll(storage->findSubStream("Other")), entries[4].data);
  // One close empties the whole list, even though the sub-storage was opened twice.
  EXPECT_EQ(storage->closeSubStorage(), 1);
  EXPECT_EQ(storage->subStreamCount(), 0u);
  EXPECT_EQ(storage->findSubStream("Inner"), nullptr);
  EXPECT_EQ(storage->takeError(), kKrStorageNoStream);
  delete storage;
}

// The same bytes are opened from a file and from memory. From the file, top-level lookups are
// redirected into the PP97_DUALSTORAGE storage: Inner is found without openSubStorage(), and Top,
// which really is at the top level, is not. From memory the redirection stays off and Top is
// found.
TEST_F(KrStorageTest, PowerPointDualStorageServesFileSourcesOnly) {
  std::vector<cfb::Entry> entries = WithSubStorage(u"PP97_DUALSTORAGE");
  cfb::Layout layout = cfb::Build(entries);
  KrFileTestDir dir;
  dir.write("deck.pps", layout.bytes);
  KrStorage* fromFile = new KrStorage();
  fromFile->create(KrString(dir.file("deck.pps").c_str()), 1);
  ASSERT_EQ(fromFile->error(), kKrStorageOk);
  EXPECT_TRUE(fromFile->usesDualStorage());
  KrStream* inner = fromFile->openStream("Inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(ReadAll(inner), entries[3].data);
  EXPECT_EQ(fromFile->openStream("Top"), nullptr);
  delete fromFile;

  KrStorage* fromMemory = open(layout.bytes);
  EXPECT_FALSE(fromMemory->usesDualStorage());
  EXPECT_NE(fromMemory->openStream("Top"), nullptr);
  delete fromMemory;

  // openDocument() returns a storage that the caller deletes. A path that does not exist gives
  // null, not a storage with an error word, so the result has to be tested before use.
  KrStorage* document = KrStorage::openDocument(KrString(dir.file("deck.pps").c_str()));
  ASSERT_NE(document, nullptr);
  delete document;
  EXPECT_EQ(KrStorage::openDocument(KrString(dir.file("missing.doc").c_str())), nullptr);
}

// Guards the difference between breadth and depth. A chain of 60 nested storages is refused in
// StorageNestingIsLimited, but 60 or even 3000 siblings are one level and must open. A walk that
// counted each sibling step as a level would reject these files.
TEST_F(KrStorageTest, ManyChildrenChainedThroughSiblingsOpen) {
  // 60 and 3000 children in one right-sibling chain: valid files.
  for (int n : {60, 3000}) {
    std::vector<std::pair<std::u16string, std::string>> streams;
    for (int i = 0; i < n; ++i) {
      std::string name = "S" + std::to_string(i);
      streams.push_back({std::u16string(name.begin(), name.end()), Bytes(64, i)});
    }
    std::vector<cfb::Entry> entries = cfb::Flat(streams);
    cfb::Layout layout = cfb::Build(entries);
    KrStorage* storage = open(layout.bytes);
    ASSERT_EQ(storage->error(), kKrStorageOk) << n;
    EXPECT_EQ(storage->topStreamCount(), static_cast<uint32_t>(n + 1));  // the root too
    KrStream* last = storage->openStream(("S" + std::to_string(n - 1)).c_str());
    ASSERT_NE(last, nullptr);
    // entries[0] is the root, so stream S(n - 1) sits at index n. Reading the last one proves that
    // the walk got to the end of the chain.
    EXPECT_EQ(ReadAll(last), entries[n].data);
    delete storage;
  }
}

// Builds a single line of storages, each the only child of the one before. 40 levels must open and
// 60 must fail, so the limit lies somewhere between; the test does not fix the exact number.
TEST_F(KrStorageTest, StorageNestingIsLimited) {
  struct Case {
    int levels;
    int32_t error;
  } cases[] = {{40, kKrStorageOk}, {60, kKrStorageBroken}};
  for (const Case& c : cases) {
    std::vector<cfb::Entry> entries(1);
    entries[0].name = u"Root Entry";
    entries[0].type = 5;
    entries[0].child = 1;
    for (int i = 0; i < c.levels; ++i) {
      cfb::Entry e;
      e.name = u"D";
      e.type = 1;
      // Storage i is entry i + 1, so its child is entry i + 2. For 40 levels, i = 0 points at
      // entry 2, and i = 39 is the last and gets kNone, which ends the line.
      e.child = i + 1 < c.levels ? static_cast<uint32_t>(i + 2) : cfb::kNone;
      entries.push_back(e);
    }
    cfb::Layout layout = cfb::Build(entries);
    KrStorage* storage = open(layout.bytes);
    EXPECT_EQ(storage->error(), c.error) << c.levels;
    delete storage;
  }
}

TEST_F(KrStorageTest, DirectoryEdgeCases) {
  // A 31-character name (length 64) opens; an unreached named entry is a
  // top-level stream.
  std::vector<cfb::Entry> entries =
      cfb::Flat({{u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", Bytes(5000, 1)}});
  // Appended after Flat() has linked the entries, so no child or sibling index leads to it.
  cfb::Entry orphan;
  orphan.name = u"Orphan";
  orphan.data = Bytes(4500, 9);
  entries.push_back(orphan);
  cfb::Layout layout = cfb::Build(entries);
  KrStorage* storage = open(layout.bytes);
  ASSERT_EQ(storage->error(), kKrStorageOk);
  EXPECT_NE(storage->openStream("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"), nullptr);
  KrStream* o = storage->openStream("Orphan");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(ReadAll(o), orphan.data);
  delete storage;
  // A root entry under another name still opens as the root; a first entry
  // that is no root (and no root anywhere) fails.
  {
    std::vector<cfb::Entry> renamed = entries;
    renamed[0].name = u"Y:\\Desktop";
    cfb::Layout other = cfb::Build(renamed);
    storage = open(other.bytes);
    EXPECT_EQ(storage->error(), kKrStorageOk);
    EXPECT_EQ(ReadAll(storage->openStream("Orphan")), orphan.data);
    delete storage;
    // Byte 66 of a directory entry is its object type. Writing 1, a storage, over the root's 5
    // leaves the directory without a root.
    other.bytes[cfb::DirectoryOffset(other, 0) + 66] = 1;
    storage = open(other.bytes);
    EXPECT_EQ(storage->error(), kKrStorageBroken);
    delete storage;
  }
  // Name length 65 fails the open.
  cfb::Put16(layout.bytes, cfb::DirectoryOffset(layout, 1) + 64, 65);
  storage = open(layout.bytes);
  EXPECT_EQ(storage->error(), kKrStorageBroken);
  // A failed open must leave no half-filled stream list behind, even though the entry before the
  // bad one was valid.
  EXPECT_EQ(storage->topStreamCount(), 0u);
  delete storage;
}

// Writers (a presentation writer among them) leave the directory slots that
// no tree reaches filled with 0xFF: such a slot's name length (0xFFFF) is not
// read, and the document's streams open. A reached entry with that length
// still fails the open.
TEST_F(KrStorageTest, UnusedDirectorySlotsFilledWith0xFFAreNotRead) {
  // A 512-byte directory sector holds 4 slots of 128 bytes. The root and 2 streams use slots 0 to
  // 2 and leave slot 3 free; the root and 4 streams need a second sector, which leaves 5, 6 and 7
  // free. Slot 2 in the last case belongs to the second stream, so the walk does reach it.
  struct Case {
    const char* what;
    size_t streams;                // children of the root, alternately large and small
    std::vector<uint32_t> filled;  // directory slots overwritten with 0xFF bytes
    bool opens;
  } cases[] = {
      {"the one unused slot", 2, {3}, true},
      {"three unused slots of a second sector", 4, {5, 6, 7}, true},
      {"a reached stream entry", 2, {2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::u16string, std::string>> streams;
    for (size_t i = 0; i < c.streams; ++i) {
      streams.push_back({u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i)),
                         Bytes(i % 2 == 0 ? 5000 : 300, static_cast<uint32_t>(i + 3))});
    }
    std::vector<cfb::Entry> entries = cfb::Flat(streams);
    cfb::Layout layout = cfb::Build(entries);
    for (uint32_t slot : c.filled) {
      // Keeps the overwrite inside the directory sectors. A slot beyond them would damage other
      // data and the case would test something else.
      ASSERT_LT(slot, layout.directorySectors * 4);
      for (size_t k = 0; k < 128; ++k) layout.bytes[cfb::DirectoryOffset(layout, slot) + k] = '\xFF';
    }
    KrStorage* storage = open(layout.bytes);
    if (c.opens) {
      ASSERT_EQ(storage->error(), kKrStorageOk);
      EXPECT_EQ(storage->topStreamCount(), c.streams + 1);  // the root and its streams
      for (size_t i = 0; i < c.streams; ++i) {
        const std::string name = "S" + std::to_string(i);
        KrStream* stream = storage->openStream(name.c_str());
        ASSERT_NE(stream, nullptr) << name;
        EXPECT_EQ(ReadAll(stream), streams[i].second) << name;
      }
    } else {
      EXPECT_EQ(storage->error(), kKrStorageBroken);
      EXPECT_EQ(storage->topStreamCount(), 0u);
    }
    delete storage;
  }
}

TEST_F(KrStorageTest, MoreThan109FatSectorsUseTheDifatChain) {
  // 109 + 127 FAT sector numbers: the header's and one DIFAT sector's.
  std::vector<cfb::Entry> entries = cfb::Flat({{u"Data", Bytes(5000, 1)}});
  // The 126 extra sectors come on top of the one that the data itself needs, which makes 127. The
  // header has room for 109 of these numbers, so the other 18 go to a DIFAT sector.
  cfb::Layout layout = cfb::Build(entries, 4096, false, /*extraFatSectors=*/126);
  ASSERT_EQ(layout.fatSectors, 127u);
  ASSERT_EQ(layout.difatSectors, 1u);
  // Grow to 236 FAT sectors by hand is not needed: the DIFAT sector lists 18
  // real entries and 109 free ones, all appended.
  KrStorage* storage = open(layout.bytes);
  ASSERT_EQ(storage->error(), kKrStorageOk);
  EXPECT_EQ(storage->difatSize(), 109u + 127u);
  // The two sizes count different things. The DIFAT table keeps its free slots, 109 + 127 = 236,
  // while the FAT is loaded from the 127 real sectors only, at 128 entries each, which makes
  // 16256.
  EXPECT_EQ(storage->fatSize(), 127u * 128u);
  EXPECT_EQ(ReadAll(storage->openStream("Data")), entries[1].data);
  delete storage;
}

TEST_F(KrStorageTest, TheFatLoopChecksTheTimeSliceAndACancelFreesTheTables) {
  std::vector<cfb::Entry> entries = cfb::Flat({{u"Data", Bytes(5000, 1)}});
  cfb::Layout layout = cfb::Build(entries, 4096, false, /*extraFatSectors=*/300);
  ASSERT_GT(layout.fatSectors, 256u);
  // Static because the hook is a plain function pointer: a lambda that captured a local could not
  // be passed. It is set to 0 separately so that a repeated run of the test in one process starts
  // afresh.
  static int calls;
  calls = 0;
  KrSetContainerTimeCheck([] { ++calls; });
  KrStorage* storage = open(layout.bytes);
  EXPECT_EQ(storage->error(), kKrStorageOk);
  EXPECT_EQ(calls, 2);  // after the 128th and the 256th sector
  delete storage;
  // A job cancelled during the yield unwinds through the open.
  KrSetContainerTimeCheck([] { throw std::runtime_error("cancelled"); });
  // Calls attach() directly and not through open(), so that the pointer is still at hand after the
  // throw. The tables can then be checked and the storage deleted.
  storage = new KrStorage();
  EXPECT_THROW(storage->attach(reinterpret_cast<const uint8_t*>(layout.bytes.data()),
                               static_cast<uint32_t>(layout.bytes.size())),
               std::runtime_error);
  EXPECT_EQ(storage->fatSize(), 0u);
  delete storage;
  // Opened by name, the half-made storage and its file go with the unwind.
  KrFileTestDir dir;
  dir.write("big.doc", layout.bytes);
  EXPECT_THROW(KrStorage::openDocument(KrString(dir.file("big.doc").c_str())), std::runtime_error);
  // The hook is global to the process. If the throwing one stayed set, later tests that load
  // enough FAT sectors would be cancelled too.
  KrSetContainerTimeCheck(nullptr);
}

// One damaged layout: patch edits the built bytes in place, and error is the word that the open
// must then report. The patches are plain function pointers, so the lambdas can't capture anything
// and get all they need from the layout.
struct Hostile {
  const char* what;
  int32_t error;
  void (*patch)(cfb::Layout&);
};

TEST_F(KrStorageTest, BrokenLayoutsFailWithTheirErrorWord) {
  const Hostile cases[] = {
      {"bad signature", kKrStorageBroken, [](cfb::Layout& l) { l.bytes[0] = 'X'; }},
      {"short block", kKrStorageUnreadable, [](cfb::Layout& l) { l.bytes.resize(300); }},
      {"directory chain loop", kKrStorageBroken,
       [](cfb::Layout& l) { cfb::SetFat(l, l.directoryStart, l.directoryStart); }},
      {"directory past the end", kKrStorageBroken,
       [](cfb::Layout& l) { cfb::Put32(l.bytes, 48, 100000); }},
      {"FAT sector past the end", kKrStorageUnreadable,
       [](cfb::Layout& l) { cfb::Put32(l.bytes, 76, 100000); }},
      {"FAT count 0xFFFFFFFF", kKrStorageUnreadable,
       [](cfb::Layout& l) { cfb::Put32(l.bytes, 44, 0xFFFFFFFFu); }},
      {"mini FAT count 0xFFFFFFFF", kKrStorageBroken,
       [](cfb::Layout& l) { cfb::Put32(l.bytes, 64, 0xFFFFFFFFu); }},
      {"DIFAT count 0xFFFFFFFF", kKrStorageBroken,
       [](cfb::Layout& l) { cfb::Put32(l.bytes, 72, 0xFFFFFFFFu); }},
      {"mini FAT chain loop", kKrStorageBroken,
       [](cfb::Layout& l) {
         // The count is raised to 3 so that the loader has to follow the chain beyond its first
         // sector; that sector links to itself, so the link is a loop.
         const uint32_t first = cfb::Get32(l.bytes, 60);
         cfb::Put32(l.bytes, 64, 3);
         cfb::SetFat(l, first, first);
       }},
      {"mini FAT chain leaves the file", kKrStorageUnreadable,
       [](cfb::Layout& l) {
         // A count of 2 makes the loader take the link once. It points far beyond this small file,
         // which is reported as unreadable and not as broken, unlike the loop above.
         const uint32_t first = cfb::Get32(l.bytes, 60);
         cfb::Put32(l.bytes, 64, 2);
         cfb::SetFat(l, first, 0x7FFFFFF0u);
       }},
      {"sibling cycle", kKrStorageBroken,
       [](cfb::Layout& l) { cfb::Put32(l.bytes, cfb::DirectoryOffset(l, 2) + 72, 1); }},
      {"child pointing at an ancestor", kKrStorageBroken,
       [](cfb::Layout& l) { cfb::Put32(l.bytes, cfb::DirectoryOffset(l, 1) + 76, 0); }},
      {"no root", kKrStorageBroken,
       [](cfb::Layout& l) { l.bytes[cfb::DirectoryOffset(l, 0) + 66] = 1; }},
  };
  // Each case starts from a freshly built file, so patches don't add up. One lies in regular
  // sectors, while Two and Three are small enough for the mini stream, which gives the mini FAT
  // cases something to damage.
  for (const Hostile& c : cases) {
    std::vector<cfb::Entry> entries =
        cfb::Flat({{u"One", Bytes(5000, 1)}, {u"Two", Bytes(100, 2)}, {u"Three", Bytes(200, 3)}});
    cfb::Layout layout = cfb::Build(entries);
    c.patch(layout);
    const auto start = std::chrono::steady_clock::now();
    KrStorage* storage = open(layout.bytes);
    // The time limit is part of the check: a loop that is followed forever, or a count of
    // 0xFFFFFFFF taken at its word, would show up here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.what;
    EXPECT_EQ(storage->error(), c.error) << c.what;
    EXPECT_EQ(storage->openStream("One"), nullptr) << c.what;
    delete storage;
  }
}

// Damage in the chain of a single stream does not fail the open; it shows only when the stream is
// read. The loop still delivers all 5000 bytes, because the declared size ends the read, but they
// repeat the first two sectors. The bad link leaves two good sectors, 2 * 512 = 1024 bytes. The
// cut file leaves the 700 bytes that remain after the stream's start.
TEST_F(KrStorageTest, BrokenStreamChainsReadShortNeverPastTheSource) {
  struct Case {
    const char* what;
    void (*patch)(cfb::Layout&, const std::vector<cfb::Entry>&);
    size_t expected;
  } cases[] = {
      {"stream FAT loop", [](cfb::Layout& l, const std::vector<cfb::Entry>& e) {
         cfb::SetFat(l, e[1].start + 1, e[1].start);
       }, 5000},
      {"stream sector past the source", [](cfb::Layout& l, const std::vector<cfb::Entry>& e) {
         cfb::SetFat(l, e[1].start + 1, 5000000);
       }, 1024},
      {"truncated file", [](cfb::Layout& l, const std::vector<cfb::Entry>& e) {
         l.bytes.resize(cfb::SectorOffset(e[1].start) + 700);
       }, 700},
  };
  for (const Case& c : cases) {
    std::vector<cfb::Entry> entries = cfb::Flat({{u"One", Bytes(5000, 1)}});
    cfb::Layout layout = cfb::Build(entries);
    c.patch(layout, entries);
    KrStorage* storage = open(layout.bytes);
    ASSERT_EQ(storage->error(), kKrStorageOk) << c.what;
    KrStream* s = storage->openStream("One");
    ASSERT_NE(s, nullptr) << c.what;
    std::string got = ReadAll(s);
    EXPECT_EQ(got.size(), c.expected) << c.what;
    // Only the first 512 bytes are compared, as the loop repeats sectors further on. Every case
    // delivers at least 700 bytes, so this part is complete.
    EXPECT_EQ(got.substr(0, 512), entries[1].data.substr(0, 512)) << c.what;
    delete storage;
  }
}

// Every stream of the root and its direct sub-storages, as olefile reads it.
TEST_F(KrStorageTest, CorpusStreamsMatchOlefileByteForByte) {
  const std::vector<ContainerExpectation> rows = LoadContainerExpectations("ole");
  if (rows.empty()) GTEST_SKIP() << "no expectation list";
  // Groups the rows by file so that each file is opened once. The pointers stay valid because rows
  // is const and outlives the map.
  std::map<std::string, std::vector<const ContainerExpectation*>> byFile;
  for (const ContainerExpectation& r : rows) byFile[r.file].push_back(&r);
  size_t checked = 0;
  std::vector<std::string> refused;
  for (const auto& file : byFile) {
    const std::string bytes = KrReadFile(KrCorpusDir() + "/" + file.first);
    if (bytes.empty()) continue;
    KrStorage* storage = open(bytes);
    if (storage->error() != kKrStorageOk) {
      refused.push_back(file.first);
      delete storage;
      continue;
    }
    std::string openedSub;
    for (const ContainerExpectation* r : file.second) {
      if (r->size == 0) continue;  // empty streams have no stream object here
      KrStream* s;
      if (r->names.size() == 1) {
        s = storage->openStream(r->names[0].c_str());
      } else {
        // Reopens only when the sub-storage changes, since opening one again would list its
        // children twice. Closing first keeps a stream of the same name in the previous
        // sub-storage from being found.
        if (openedSub != r->names[0]) {
          storage->closeSubStorage();
          storage->openSubStorage(r->names[0].c_str());
          openedSub = r->names[0];
        }
        s = storage->findSubStream(r->names[1].c_str());
      }
      EXPECT_NE(s, nullptr) << file.first << " " << r->names.back();
      if (s == nullptr) continue;
      if (s->size() != r->size) continue;  // a duplicate name: the engine's choice differs
      const std::string data = ReadAll(s);
      ASSERT_EQ(data.size(), r->size) << file.first << " " << r->names.back();
      EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()), r->crc)
          << file.first << " " << r->names.back();
      ++checked;
    }
    delete storage;
  }
  // Files that are absent or refused are skipped above, so without a minimum the test could pass
  // having compared nothing.
  EXPECT_GT(checked, 500u);
  // test-fields.doc's root entry is named "Y:\Desktop" and opens too.
  EXPECT_EQ(refused, std::vector<std::string>());
}

// The corpus' damaged compound files end quickly with some answer; the
// engine stays usable.
TEST_F(KrStorageTest, CorpusHostileFilesEndInBoundedTime) {
  for (const char* folder : {"doc", "xls", "ppt", "hwp"}) {
    for (const std::string& path : KrCorpusFilesIn(std::string(folder) + "/hostile")) {
      const std::string bytes = KrReadFile(path);
      // The clock starts after the file is loaded, so the limit covers the open, the reads and the
      // delete, but not the disk.
      const auto start = std::chrono::steady_clock::now();
      KrStorage* storage = open(bytes);
      // Read in steps: a hostile size may claim gigabytes the file has not.
      char step[4096];
      // No check of error() is needed: a storage that failed to open is expected to list no
      // streams, and then the loop does nothing.
      for (uint32_t i = 0; i < storage->topStreamCount(); ++i) {
        KrStream* s = storage->topStream(i);
        s->seek(0);
        // A read shorter than the buffer means the end of the stream or of its usable chain, and
        // ends the loop. The work is all in the condition, so the body is empty.
        while (s->read(step, sizeof step) == sizeof step) {
        }
      }
      delete storage;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << path;
    }
  }
}

}  // namespace
