// Page lists and the viewer document in the record stream, and viewer files
// laid out by the test writer, hostile ones included.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/streams/KrBlockHeader.h"
#include "common/records/KrDocumentMemoryCopy.h"
#include "common/context/KrFileSystem.h"
#include "common/streams/KrMemStream.h"
#include "common/streams/KrRecordFile.h"
#include "common/streams/KrRecordStream.h"
#include "common/streams/KrStreamIO.h"
#include "kwp/records/KrCellGrid.h"
#include "kwp/records/KrDrawRecords.h"
#include "kwp/records/KrObjectList.h"
#include "kwp/records/KrRecordView.h"
#include "kwp/records/KrRunList.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"
#include "tests/kwp/KmvTestWriter.h"

namespace {

// Builds page lists and viewer documents in memory, serialises them with the test writer and reads
// them back, either straight from the bytes or through a viewer file in the fixture's directory.
// Most checks compare counts, fields or block headers with values worked out from the sizes in the
// stream. The helpers make pages of predictable text and find the items block by arithmetic, so
// they depend on the exact header layout. The later tests go through files: a record file hands
// out document and page blocks, which are parsed from memory and then freed by the caller.
class PageList : public KrTestHeap {
 protected:
  // The file layer, the auxiliary state and the main pool are released before the base class
  // teardown, which therefore has to come last. The directory member outlives this method, because
  // members are destroyed with the fixture object.
  void TearDown() override {
    KrReleaseFileLayer();
    KrAuxRelease();
    KrHeapReleaseMainPool();
    KrTestHeap::TearDown();
  }
  std::string path(const char* name) { return m_dir.file(name); }
  KrFileTestDir m_dir;
};

// Binary mode keeps the bytes free of newline translation. A file that cannot be opened yields an
// empty string instead of an error, so a caller sees a missing file only as a difference in
// content.
std::string KrReadWholeFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The parser hands back a raw pointer that the caller owns; wrapping it at once frees the list
// even when an assertion leaves the test early.
std::unique_ptr<KrObjectList> ReadList(const std::vector<uint8_t>& bytes) {
  return std::unique_ptr<KrObjectList>(KrObjectListFromBytes(bytes.data(), static_cast<int32_t>(bytes.size())));
}

std::unique_ptr<KrObjectList> PageOfLines(int32_t lines, int32_t unitsEach) {
  auto list = std::make_unique<KrObjectList>();
  list->width = 11906;
  list->height = 16838;
  for (int32_t i = 0; i < lines; ++i) {
    std::u16string text;
    for (int32_t k = 0; k < unitsEach; ++k) text += static_cast<char16_t>('a' + (i + k) % 26);
    list->append(KmvTextLine(100, 300 * (i + 1), 0, 240, text));
  }
  return list;
}

// The block that follows the page header and the name of a serialised list.
KrBlockHeader ItemsBlockOf(const std::vector<uint8_t>& bytes, size_t nameUnits) {
  KrMemStream s(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  // Skips the 4-byte record header, the 17-byte page header body, the 4-byte name length and two
  // bytes per name unit. An unnamed list has its items block at 25, one with a nine-unit name at
  // 43. It holds only for lists with the full 17-byte body.
  s.seek(static_cast<int32_t>(4 + 17 + 4 + 2 * nameUnits));
  KrBlockHeader h{};
  KrReadBlockHeader(&s, &h);
  return h;
}

TEST_F(PageList, SerialisedListsReadBackRecordByRecord) {
  auto list = PageOfLines(3, 5);
  list->name = KrString("page name");
  list->kind = 3;
  list->value = 77;
  list->listId = 12;
  const std::vector<uint8_t> bytes = KmvTestWriter::serialise(*list);
  EXPECT_EQ(ItemsBlockOf(bytes, 9).kind, kKrBlockItems) << "the name takes 4 + 2 x its length bytes";
  auto back = ReadList(bytes);
  ASSERT_EQ(back->count(), 3);
  EXPECT_EQ(back->name.compare(KrString("page name")), 0);
  EXPECT_EQ(back->kind, 3);
  EXPECT_EQ(back->value, 77);
  EXPECT_EQ(back->listId, 12);
  // Serialising the copy again and comparing the bytes also covers what the checks above do not
  // look at, such as the text and position of each line.
  EXPECT_EQ(KmvTestWriter::serialise(*back), bytes);
  int64_t size = 0;
  list->serialSize(&size);
  EXPECT_EQ(size, static_cast<int64_t>(bytes.size())) << "uncompressed, the size is exact";
}

TEST_F(PageList, ItemBlocksAreCompressedPast1024Bytes) {
  // A line of n units serialises to 4 + 37 + 7 + 2n bytes.
  struct Case {
    int32_t units;
    bool compressed;
  } cases[] = {{(1024 - 48) / 2, false}, {(1024 - 48) / 2 + 1, true}};
  // The limit itself still counts as uncompressed: 488 units give 48 + 976 = 1024 bytes and stay
  // plain, while 489 give 1026 and are compressed. Units take two bytes, so 1025 cannot occur.
  for (const Case& k : cases) {
    auto list = PageOfLines(1, k.units);
    // serialSize adds to the value it is given. Starting at minus the page header (4 + 17), the
    // empty name's length (4) and the block header (14) leaves just the raw size of the items.
    int64_t items = -4 - 17 - 4 - 14;
    list->serialSize(&items);
    const std::vector<uint8_t> bytes = KmvTestWriter::serialise(*list);
    const KrBlockHeader h = ItemsBlockOf(bytes, 0);
    EXPECT_EQ(h.raw, static_cast<uint32_t>(items));
    // Differing stored and raw sizes are taken as the sign of compression, as a plain block stores
    // exactly its raw bytes.
    EXPECT_EQ(h.stored != h.raw, k.compressed) << items;
    EXPECT_EQ(ReadList(bytes)->count(), 1);
  }
}

TEST_F(PageList, PageHeadersAndBlocksOfOtherKinds) {
  // A page header of 8 body bytes, a name, a kind-4 block and an unknown
  // block before the items, and no kind-3 block in a second list.
  KrMemStream s(nullptr, 64);
  {
    KrRecordWriter header(&s, 54);
    header.i32(500);
    header.i32(600);
    header.finish();
  }
  KrWriteU32(&s, 1);
  KrWriteU16(&s, 'n');
  const uint8_t junk[4] = {1, 2, 3, 4};
  KrWriteBlockBytes(&s, 4, 0, junk, 4);
  KrWriteBlockBytes(&s, 77, 0, junk, 4);
  auto lines = PageOfLines(2, 3);
  const std::vector<uint8_t> full = KmvTestWriter::serialise(*lines);
  const int32_t itemsAt = 4 + 17 + 4;
  // Grafts the items block, with its own header, from a normally written unnamed list. It
  // therefore follows the two blocks the reader has to step over to reach the lines.
  s.writeBlock(full.data() + itemsAt, static_cast<int32_t>(full.size()) - itemsAt);
  std::vector<uint8_t> bytes(s.data(), s.data() + s.tell());
  auto back = ReadList(bytes);
  EXPECT_EQ(back->width, 500);
  EXPECT_EQ(back->height, 600);
  // The short header carries only width and height, so kind, value and list id must come out as
  // the defaults of the list.
  EXPECT_EQ(back->kind, 7);
  EXPECT_EQ(back->value, -1);
  EXPECT_EQ(back->listId, -1);
  EXPECT_EQ(back->count(), 2);
  // Cuts the stream right after the name: 4 + 8 + 4 + 2 = 18 bytes. With no block following, the
  // result is an empty list.
  const std::vector<uint8_t> headerOnly(bytes.begin(), bytes.begin() + 4 + 8 + 4 + 2);
  EXPECT_EQ(ReadList(headerOnly)->count(), 0);
}

TEST_F(PageList, OrderMapsAndTheGrid) {
  auto list = PageOfLines(3, 2);
  const int32_t order[3] = {2, 1, 0};
  ASSERT_TRUE(list->setOrderMap(order, 3));
  EXPECT_EQ(list->itemAt(0), list->storedAt(2));
  EXPECT_EQ(list->itemAt(1), list->storedAt(1)) << "an entry equal to its index is unmapped";
  EXPECT_EQ(list->findGrid(), nullptr);
  // The grid becomes stored item 3, past the three entries of the order map set earlier, and must
  // be found all the same.
  list->append(new KrCellGrid());
  list->markLastItem();
  EXPECT_NE(list->findGrid(), nullptr);
  EXPECT_EQ(list->gridCellFormat(0, 0), KrGridSpan::kNoFormat);
}

TEST_F(PageList, TheViewerDocumentsTables) {
  KrRecordView doc("");
  doc.docType = 10;
  doc.title = KrString("Title");
  doc.appendFont(KrFontEntry::plainText());
  auto* style = new KrStyleEntry();
  style->lineWidth = 20;
  style->lineColour = 0x112233;
  doc.appendStyle(style);
  doc.appendCellFormat(new KrCellFormat());
  auto* text = new KrTextItem();
  text->text = KrString("item");
  doc.appendTextItem(text);
  auto* pair = new KrIndexPair();
  pair->values[0] = 4;
  doc.appendIndexPair(pair);
  auto* data = new KrDataItem();
  const uint8_t bytes[3] = {9, 8, 7};
  data->setBytes(bytes, 3);
  doc.appendDataItem(data);
  const std::vector<uint8_t> stream = KmvTestWriter::serialiseDocument(doc);
  KrRecordView back("");
  // One font is put in beforehand so that the later count of 1 proves the read replaces the table;
  // adding to it would give 2.
  back.appendFont(KrFontEntry::plainText());  // emptied by the read
  KrMemStream s(const_cast<uint8_t*>(stream.data()), static_cast<int32_t>(stream.size()));
  back.readDocument(&s, static_cast<uint32_t>(stream.size()));
  EXPECT_EQ(back.docType, 10);
  EXPECT_EQ(back.title.compare(KrString("Title")), 0);
  EXPECT_EQ(back.fontCount(), 1);
  ASSERT_EQ(back.styleCount(), 1);
  EXPECT_EQ(back.styleAt(0)->lineColour, 0x112233u);
  EXPECT_EQ(back.cellFormatCount(), 1);
  EXPECT_EQ(back.textItemCount(), 1);
  EXPECT_EQ(back.indexPairAt(0)->values[0], 4);
  ASSERT_EQ(back.dataItemCount(), 1);
  EXPECT_EQ(back.dataItemAt(0)->size, 3);
  EXPECT_EQ(back.fontAt(1), nullptr);
  EXPECT_EQ(back.cellFormatAt(1), nullptr);

  // Short font and cell-format records keep the defaults past their
  // thresholds.
  KrMemStream shortFont(nullptr, 128);
  {
    KrRecordWriter w(&shortFont, 51);
    const uint16_t face[32] = {'A'};
    w.name(face);
    w.u16(300);
    for (int i = 0; i < 4; ++i) w.u8(0);
    w.u32(0);
    w.finish();
  }
  // Moves past the 4-byte record header, since the entry reader is given the body alone. Its
  // length of 74 is 64 bytes of name, 2 of size, four single bytes and a final 4-byte value.
  shortFont.seek(4);
  KrFontEntry font = KrFontEntryDefault();
  KrReadFontEntry(&shortFont, 74, &font);
  EXPECT_EQ(font.size, 300);
  EXPECT_EQ(font.scale, 100);
  EXPECT_EQ(font.colour, 0xFFFFFFFFu);
}

TEST_F(PageList, AppendListKeepsOnePageAndGivesWorkbookPagesAGrid) {
  KrRecordView doc("");
  doc.docType = 10;
  // The temporary list lives until the end of this statement, which is enough because the bytes
  // are kept in a vector of their own.
  const std::vector<uint8_t> bytes = KmvTestWriter::serialise(*PageOfLines(2, 2));
  // Each pass needs a new stream, as reading moves the position. The count is 3 both times, two
  // lines and a grid, so nothing is carried over from the first pass.
  for (int i = 0; i < 2; ++i) {
    KrMemStream s(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    doc.appendList(&s, static_cast<uint32_t>(bytes.size()));
    ASSERT_NE(doc.firstItem(), nullptr);
    EXPECT_EQ(doc.firstItem()->count(), 3) << "a grid appended at the end";
    EXPECT_EQ(doc.firstItem()->storedAt(2)->typeId(), 58);
    // The viewer takes the list; a second read replaces it.
    delete doc.takeFirstItem();
  }
  doc.docType = 1;
  KrMemStream s(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
  doc.appendList(&s, static_cast<uint32_t>(bytes.size()));
  // For this document type the stored size is divided by 255 and one is added: 11906 becomes 47
  // and 16838 becomes 67. No such scaling is checked for type 10 above.
  EXPECT_EQ(doc.firstItem()->width, 11906 / 255 + 1);
  EXPECT_EQ(doc.firstItem()->height, 16838 / 255 + 1);
  // clear() deletes a list left in place.
  doc.clear();
  EXPECT_EQ(doc.firstItem(), nullptr);
}

TEST_F(PageList, ViewerFilesOfTheTestWriter) {
  const std::string file = path("mixed.kmv");
  ASSERT_TRUE(KmvWriteSample("mixed", file));
  KrRecordFile kmv(KrString(file.c_str()), 0);
  ASSERT_NE(kmv.device(), nullptr);
  EXPECT_EQ(kmv.pageCount(), 4u);
  int32_t length = 0;
  uint8_t* docBytes = kmv.documentBlock(&length);
  ASSERT_NE(docBytes, nullptr);
  KrRecordView doc("");
  KrMemStream s(docBytes, length);
  doc.readDocument(&s, static_cast<uint32_t>(length));
  // The block belongs to the caller and goes back through KrFree once parsed; the document is
  // still queried afterwards.
  KrFree(docBytes);
  EXPECT_EQ(doc.dataItemCount(), 2);
  EXPECT_GE(doc.styleCount(), 3);
  // The path has to be set before loadSharedLists, which takes no file argument and finds the
  // lists through it.
  doc.sourcePath = KrString(file.c_str());
  EXPECT_EQ(doc.loadSharedLists(), 1);
  EXPECT_EQ(doc.sharedListAt(0)->listId, 5);
  // Page numbers start at 1. Every page names list id 5, the id of the single shared list loaded
  // above.
  for (uint32_t page = 1; page <= 4; ++page) {
    uint8_t* bytes = kmv.pageBlock(&length, page);
    ASSERT_NE(bytes, nullptr) << page;
    KrMemStream p(bytes, length);
    doc.appendList(&p, static_cast<uint32_t>(length));
    EXPECT_GT(doc.firstItem()->count(), 0) << page;
    EXPECT_EQ(doc.firstItem()->listId, 5);
    KrFree(bytes);
  }
}

TEST_F(PageList, SharedListsAreOnePerListIdAndAtMost256) {
  KmvTestWriter writer(u"anything at all, of any length");
  KrRecordView empty("");
  writer.documentBlock(empty);
  auto list = PageOfLines(1, 1);
  for (int32_t id = 0; id < 300; ++id) {
    list->listId = id == 1 ? 0 : id;  // two lists carry id 0
    // Page number 0 marks a shared list here. The ids written are 0, 0, 2, 3 and so on to 299, so
    // the first 256 blocks end at id 255 and hold 255 different ids.
    writer.pageBlock(0, *list);
  }
  const std::string file = path("shared.kmv");
  ASSERT_TRUE(writer.save(file));
  KrRecordView doc("");
  doc.sourcePath = KrString(file.c_str());
  EXPECT_EQ(doc.loadSharedLists(), 255) << "256 blocks read, one of them a repeated id";
  // The repeated id 0 takes no slot, so the second entry is already id 2.
  EXPECT_EQ(doc.sharedListAt(1)->listId, 2);
}

TEST_F(PageList, HostileViewerFilesEndClearly) {
  auto page = PageOfLines(2, 4);
  const std::vector<uint8_t> list = KmvTestWriter::serialise(*page);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t pages;
    bool pageOne;
  };
  std::vector<Case> cases;
  {
    KmvTestWriter w;
    w.pageBlock(1, *page);
    std::vector<uint8_t> b = w.bytes();
    b.resize(b.size() - 10);  // truncated inside the page
    cases.push_back({"truncated", b, 0, false});
  }
  {
    KmvTestWriter w;
    w.rawBlock(2, 1, 1, 1u << 30, 1u << 30, list);  // a length past the end
    cases.push_back({"past the end", w.bytes(), 0, false});
  }
  {
    KmvTestWriter w;
    w.rawBlock(1, 1, 0, 8, 1u << 30, {1, 2, 3, 4, 5, 6, 7, 8});  // 1 GB declared raw size
    w.rawBlock(9, 0, 0, 3, 3, {1, 2, 3});                         // an unknown kind
    w.pageBlock(1, *page);
    // The one good page comes last, so it is counted and read only if the reader gets past both
    // odd blocks before it.
    cases.push_back({"huge raw and unknown kinds", w.bytes(), 1, true});
  }
  {
    KmvTestWriter w(std::u16string(3000, u'x'));  // a long header text, nothing after it
    cases.push_back({"a long header text and no blocks", w.bytes(), 0, false});
  }
  for (const Case& k : cases) {
    const std::string file = path("hostile.kmv");
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(k.bytes.data(), 1, k.bytes.size(), f);
    // Closing flushes the bytes before the record file opens the same path. Each case overwrites
    // the previous file, whose reader has gone out of scope by then.
    std::fclose(f);
    KrRecordFile kmv(KrString(file.c_str()), 0);
    // Opening succeeds even for damaged content; the damage shows only in the page count and in a
    // null page block.
    ASSERT_NE(kmv.device(), nullptr) << k.name;
    EXPECT_EQ(kmv.pageCount(), k.pages) << k.name;
    int32_t length = 0;
    uint8_t* doc = kmv.documentBlock(&length);
    KrFree(doc);
    uint8_t* bytes = kmv.pageBlock(&length, 1);
    EXPECT_EQ(bytes != nullptr, k.pageOne) << k.name;
    if (bytes != nullptr) {
      auto read = ReadList(std::vector<uint8_t>(bytes, bytes + length));
      EXPECT_EQ(read->count(), 2) << k.name;
    }
    // Reached with a null pointer in the cases that have no page one, so KrFree has to accept
    // null.
    KrFree(bytes);
  }
  // A page list whose own bytes are cut short reads what is there.
  for (size_t cut : {size_t{3}, size_t{20}, size_t{30}, list.size() - 1}) {
    auto read = ReadList(std::vector<uint8_t>(list.begin(), list.begin() + static_cast<long>(cut)));
    ASSERT_NE(read, nullptr);
    EXPECT_LE(read->count(), 2);
  }
}

}  // namespace

namespace {

// The fixtures kept in the tree (tests/data/kmv, and the sample viewer file
// of tools/run.sh) are what the test writer writes today.
TEST_F(PageList, TheFixturesInTheTreeAreTheWritersOwn) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"text", "/tests/data/kmv/text.kmv"},         {"pictures", "/tests/data/kmv/pictures.kmv"},
               {"shapes", "/tests/data/kmv/shapes.kmv"},     {"grid", "/tests/data/kmv/grid.kmv"},
               {"mixed", "/tests/data/kmv/mixed.kmv"},       {"mixed", "/tools/samples/sample.kmv"}};
  // The comparison is byte for byte, so any change in the writer's output means regenerating the
  // stored files. The "mixed" sample is kept in two places, and both must match.
  for (const Case& k : cases) {
    const std::string fresh = path("fresh.kmv");
    ASSERT_TRUE(KmvWriteSample(k.name, fresh));
    EXPECT_EQ(m_dir.read("fresh.kmv"), KrReadWholeFile(std::string(KR_SOURCE_ROOT) + k.file))
        << k.file << ": regenerate it with build/plain/tests/kwp/kmv_fixture " << k.name;
  }
}

}  // namespace
