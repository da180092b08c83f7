// Summary-information property sets: the fields each identifier and type
// fill, code pages, the two stops, thumbnails, the first section only,
// values that point outside their section, the hand-over to the document,
// and the properties of a real document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/services/KrSummaryInfo.h"
#include "storage/KrStorage.h"
#include "storage/KrStream.h"
#include "storage/OlePropertySet.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/CfbBuilder.h"

namespace {

// The low byte goes first whatever the host's byte order, and Add32 builds on this: 0x00020006 is
// stored as 06 00 02 00.
void Add16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}
void Add32(std::string& b, uint32_t v) {
  Add16(b, static_cast<uint16_t>(v));
  Add16(b, static_cast<uint16_t>(v >> 16));
}

// The type takes 16 bits and two zero bytes follow, so the data starts four bytes in. Nothing is
// padded here; Section does that when it places the value.
std::string Value(uint16_t type, const std::string& data) {
  std::string v;
  Add16(v, type);
  Add16(v, 0);
  return v + data;
}
// The two zero bytes after the number fill the value up to eight bytes, the same length as an I4.
std::string I2(uint16_t x) {
  std::string d;
  Add16(d, x);
  Add16(d, 0);
  return Value(2, d);
}
std::string I4(uint32_t x) {
  std::string d;
  Add32(d, x);
  return Value(3, d);
}
// Takes all 32 bits instead of a C++ bool, so that a test can store 0xFFFF as well as 1 and see
// which number comes back.
std::string Bool(uint32_t x) {
  std::string d;
  Add32(d, x);
  return Value(11, d);
}
// The count includes the terminator when there is one: "7" is stored with count 2, an empty text
// with count 1, and "last" without its terminator with count 4.
std::string Lpstr(const std::string& text, bool terminate = true) {
  std::string d;
  const std::string stored = terminate ? text + '\0' : text;
  Add32(d, static_cast<uint32_t>(stored.size()));
  return Value(30, d + stored);
}
// The count is in 16-bit units, not bytes, and includes the terminator: "Boss" gives 5, followed
// by 10 bytes.
std::string Lpwstr(const std::u16string& text) {
  std::string d;
  Add32(d, static_cast<uint32_t>(text.size() + 1));
  for (char16_t c : text) Add16(d, c);
  Add16(d, 0);
  return Value(31, d);
}
std::string Filetime(uint32_t low, uint32_t high) {
  std::string d;
  Add32(d, low);
  Add32(d, high);
  return Value(64, d);
}
// The size is the caller's word and is not checked against the data, so a row can lie about it. A
// truthful size is 4 for the tag plus the length of `rest`.
std::string Cf(uint32_t size, uint32_t tag, const std::string& rest) {
  std::string d;
  Add32(d, size);
  Add32(d, tag);
  return Value(71, d + rest);
}

struct Prop {
  uint32_t id;
  std::string value;
  // Counted from the start of the section. A negative number makes Section write the real offset.
  int32_t offsetOverride = -1;  // a lying value offset
};

// Lays out the size, the property count, one identifier and offset pair per property, then the
// values. Identifiers are written in the order given and may repeat, which the tests use to put a
// second title after a broken one.
std::string Section(const std::vector<Prop>& props) {
  std::string list, values;
  // Offsets count from the section's own start, so the first value lies behind the two leading
  // words and the pairs: with two properties at 8 + 16 = 24.
  const uint32_t base = 8 + 8 * static_cast<uint32_t>(props.size());
  for (const Prop& p : props) {
    Add32(list, p.id);
    Add32(list, p.offsetOverride >= 0 ? static_cast<uint32_t>(p.offsetOverride)
                                      : base + static_cast<uint32_t>(values.size()));
    // Appended only after the offset was taken, because that offset is the length of `values`
    // before this value. The padding keeps the next one on a multiple of four: the text "T" makes
    // 4 + 4 + 2 = 10 bytes and is filled up to 12.
    values += p.value;
    while (values.size() % 4) values.push_back('\0');
  }
  std::string s;
  Add32(s, static_cast<uint32_t>(8 + list.size() + values.size()));
  Add32(s, static_cast<uint32_t>(props.size()));
  return s + list + values;
}

// A property-set stream of one section, or two (the second after the first).
std::string PropertyStream(const std::vector<Prop>& first,
                           const std::vector<Prop>* second = nullptr) {
  // The fixed part is 2 + 2 + 4 + 16 + 4 = 28 bytes, and each section adds a 16-byte identifier
  // and a 4-byte offset. With one section the section count is at 24, its offset at 44 and the
  // section itself at 48. HostileHeadersAndMissingStreams overwrites these positions, so a change
  // of layout must be followed there.
  std::string h;
  Add16(h, 0xFFFE);
  Add16(h, 0);
  Add32(h, 0x00020006);
  h += std::string(16, '\0');
  const uint32_t sections = second != nullptr ? 2 : 1;
  Add32(h, sections);
  const uint32_t headerSize = 28 + 20 * sections;
  const std::string one = Section(first);
  h += std::string(16, '\x11');
  Add32(h, headerSize);
  if (second != nullptr) {
    h += std::string(16, '\x22');
    // Offsets in the header count from the start of the stream: two sections make a header of 68
    // bytes, and the second section follows the whole first one.
    Add32(h, static_cast<uint32_t>(headerSize + one.size()));
  }
  return h + one + (second != nullptr ? Section(*second) : std::string());
}

std::u16string U(const KrString& s) {
  std::u16string out;
  for (int32_t i = 0; i < s.length(); ++i) out.push_back(static_cast<char16_t>(s.at(i).ucs));
  return out;
}

// The hook is a plain function without an argument, so the object has to reach it through a
// global. It is null except while the hand-over test runs.
KrDocProperties* g_properties = nullptr;
KrDocProperties* CurrentProperties() { return g_properties; }

class OlePropertySetTest : public KrTestHeap {
 protected:
  // Runs even when an ASSERT ended the test early, so the hook cannot carry over into the next
  // test. The storage is deleted before the base class tears down.
  void TearDown() override {
    KrSetCurrentDocPropertiesHook(nullptr);
    delete m_storage;
    m_storage = nullptr;
    KrTestHeap::TearDown();
  }
  // An empty string leaves its stream out of the file altogether; pass kEmptySet for a stream that
  // exists but holds no properties. The fixture owns the returned storage, which lasts until the
  // next compound() or attach().
  KrStorage* compound(const std::string& summary, const std::string& docSummary) {
    std::vector<std::pair<std::u16string, std::string>> streams;
    if (!summary.empty()) streams.push_back({u"\u0005SummaryInformation", summary});
    if (!docSummary.empty()) streams.push_back({u"\u0005DocumentSummaryInformation", docSummary});
    std::vector<cfb::Entry> entries = cfb::Flat(streams);
    m_bytes = cfb::Build(entries).bytes;
    return attach();
  }
  // Works on whatever m_bytes holds, so the corpus test can fill it from a file. The storage gets
  // a pointer into m_bytes, which is why the bytes are a member and not a local of compound().
  KrStorage* attach() {
    delete m_storage;
    m_storage = new KrStorage();
    m_storage->attach(reinterpret_cast<const uint8_t*>(m_bytes.data()),
                      static_cast<uint32_t>(m_bytes.size()));
    return m_storage;
  }
  std::string m_bytes;
  KrStorage* m_storage = nullptr;
};

// A well-formed set whose only section has no properties: 48 bytes of header and 8 of section.
const std::string kEmptySet = PropertyStream({});

TEST_F(OlePropertySetTest, SummaryFieldsByIdentifierAndType) {
  const std::string thumb(40, '\x7E');
  // The code page stands first because it decides how the 8-bit texts after it are converted. The
  // title literal is split because an "e" right behind \x9F would be read as part of the hex
  // escape.
  const std::string summary = PropertyStream({
      {1, I2(65001)},
      {2, Lpstr("Gr\xC3\xBC\xC3\x9F"
                "e")},  // UTF-8 under code page 65001
      {3, Lpstr(std::string(300, 's'))},
      {4, Lpwstr(u"Ann \u00C5berg")},
      {5, Lpstr("")},  // empty: dropped
      {8, Lpstr("last", false)},
      {9, Lpstr("7")},
      {18, Lpstr("Writer")},
      {10, Filetime(1, 2)},
      {12, Filetime(0x89ABCDEF, 0x01D00000)},
      {14, I4(12)},
      {15, I4(345)},
      {16, I4(6789)},
      {19, I4(2)},
      {17,
       Cf(4 + 12 + static_cast<uint32_t>(thumb.size()), 0xFFFFFFFF, std::string(12, '\0') + thumb)},
  });
  OlePropertySet set;
  ASSERT_EQ(set.open(compound(summary, kEmptySet)), 1);
  const KrSummaryInfo* s = set.summary();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->codePage, 65001);
  EXPECT_EQ(U(s->title), u"Gr\u00FC\u00DFe");
  EXPECT_EQ(U(s->subject), std::u16string(300, u's'));
  EXPECT_EQ(U(s->author), u"Ann \u00C5berg");  // the stored terminator is not kept
  EXPECT_TRUE(s->keywords.isNull() || s->keywords.isEmpty());
  // Stored without a terminator, so the reader must not simply cut the last character, which would
  // leave "las".
  EXPECT_EQ(U(s->lastAuthor), u"last");
  EXPECT_EQ(U(s->revisionNumber), u"7");
  EXPECT_EQ(U(s->applicationName), u"Writer");
  EXPECT_EQ(s->editingTime.low, 1u);
  EXPECT_EQ(s->editingTime.high, 2u);
  EXPECT_EQ(s->created.low, 0x89ABCDEFu);
  EXPECT_EQ(s->created.high, 0x01D00000u);
  // No property in the list fills this field, so it keeps zero.
  EXPECT_EQ(s->lastSaved.low, 0u);
  EXPECT_EQ(s->pageCount, 12);
  EXPECT_EQ(s->wordCount, 345);
  EXPECT_EQ(s->characterCount, 6789);
  EXPECT_EQ(s->security, 2);
  // The stored size is 4 + 12 + 40 = 56; the tag and the 12 bytes after it are not part of the
  // picture, which leaves 40.
  ASSERT_EQ(s->thumbnailSize, thumb.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->thumbnail), s->thumbnailSize), thumb);
}

TEST_F(OlePropertySetTest, DocumentSummaryFieldsAndTheFirstSectionOnly) {
  // Repeats identifiers 15 and 5 with other values. If the second section were read too, the
  // company or the line count of 999 would give it away.
  const std::vector<Prop> user = {{15, Lpstr("Second Section Inc")}, {5, I4(999)}};
  const std::string docSummary = PropertyStream(
      {
          {1, I2(65001)},
          {2, Lpstr("Reports")},
          {15, Lpstr("Acme")},
          {14, Lpwstr(u"Boss")},
          {4, I4(1000)},
          {5, I4(40)},
          {6, I4(9)},
          {10, I4(3)},
          {17, I4(7000)},
          {23, I4(0x000C0000)},
          {11, Bool(0)},
          {16, Bool(0xFFFF)},
          {22, Bool(1)},
          {14, I4(5)},  // an integer under a string identifier: ignored
      },
      &user);
  OlePropertySet set;
  ASSERT_EQ(set.open(compound(kEmptySet, docSummary)), 1);
  const KrDocSummaryInfo* d = set.docSummary();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->codePage, 65001);
  EXPECT_EQ(U(d->category), u"Reports");
  EXPECT_EQ(U(d->company), u"Acme");
  EXPECT_EQ(U(d->manager), u"Boss");
  EXPECT_EQ(d->byteCount, 1000);
  EXPECT_EQ(d->lineCount, 40);
  EXPECT_EQ(d->paragraphCount, 9);
  EXPECT_EQ(d->multimediaClipCount, 3);
  EXPECT_EQ(d->charactersWithSpaces, 7000);
  EXPECT_EQ(d->applicationVersion, 0x000C0000);
  EXPECT_EQ(d->scale, 0u);
  // The stored number is kept as it is and not reduced to 1.
  EXPECT_EQ(d->linksDirty, 0xFFFFu);
  EXPECT_EQ(d->hyperlinksChanged, 1);
  // None of the properties above stores this number; the version read from identifier 23 is
  // applicationVersion.
  EXPECT_EQ(d->version, 0xE0000u);
}

TEST_F(OlePropertySetTest, StopsThumbnailsAndLyingValues) {
  // Each row puts one odd value before a good title "T". `titleSet` thus tells whether the reader
  // went on past the odd value, and `thumbnail` is the expected picture size.
  struct Row {
    const char* what;
    std::vector<Prop> props;
    bool titleSet;
    uint32_t thumbnail;
  };
  // Longer than any honest row needs, so that the size field alone decides: a size of 30 leaves 30
  // - 16 = 14 bytes of picture, while 12 and 14 leave none.
  const std::string bytes(30, 'b');
  const std::vector<Row> rows = {
      {"filetime 24 stops", {{24, Filetime(1, 1)}, {2, Lpstr("T")}}, false, 0},
      {"I2 other than 1 stops", {{7, I2(3)}, {2, Lpstr("T")}}, false, 0},
      {"filetime 13 goes on", {{13, Filetime(1, 1)}, {2, Lpstr("T")}}, true, 0},
      {"unknown type skipped", {{2, Value(65, "zzzz")}, {2, Lpstr("T")}}, true, 0},
      {"thumbnail of 12", {{17, Cf(12, 1, bytes)}, {2, Lpstr("T")}}, true, 0},
      {"thumbnail of 14", {{17, Cf(14, 1, bytes)}, {2, Lpstr("T")}}, true, 0},
      {"thumbnail tag 0", {{17, Cf(30, 0, bytes)}, {2, Lpstr("T")}}, true, 0},
      {"thumbnail of 30", {{17, Cf(30, 1, bytes)}, {2, Lpstr("T")}}, true, 14},
      {"thumbnail past the section", {{17, Cf(5000, 1, bytes)}, {2, Lpstr("T")}}, true, 0},
      {"value offset past the section", {{2, Lpstr("X"), 100000}, {2, Lpstr("T")}}, true, 0},
      {"string count past the section",
       {{2, Value(30, std::string("\xFF\xFF\xFF\x7F", 4) + "abc")}, {2, Lpstr("T")}},
       true,
       0},
      {"wide count past the section",
       {{2, Value(31, std::string("\xFF\xFF\xFF\x7F", 4) + "a")}, {2, Lpstr("T")}},
       true,
       0},
  };
  for (const Row& r : rows) {
    // The code page first (converting 8-bit text needs no platform
    // converter under UTF-8).
    std::vector<Prop> props = {{1, I2(65001)}};
    props.insert(props.end(), r.props.begin(), r.props.end());
    OlePropertySet set;
    ASSERT_EQ(set.open(compound(PropertyStream(props), kEmptySet)), 1) << r.what;
    ASSERT_NE(set.summary(), nullptr) << r.what;
    // Compares two truth values so that one line serves both kinds of row; a title with any other
    // text counts as not set.
    EXPECT_EQ(U(set.summary()->title) == u"T", r.titleSet) << r.what;
    EXPECT_EQ(set.summary()->thumbnailSize, r.thumbnail) << r.what;
  }
}

// A workbook's property sets read on past a 16-bit or FILETIME value of an
// identifier they do not keep, and keep the last text of a vector of texts.
TEST_F(OlePropertySetTest, WorkbookRulesReadOnAndKeepTheLastTextOfAVector) {
  // Each text has its own count with the terminator and is padded to four bytes. The type 0x101E
  // is the string type 30 (0x1E) with 0x1000 added.
  auto vector = [](const std::vector<std::string>& texts) {
    std::string d;
    Add32(d, static_cast<uint32_t>(texts.size()));
    for (const std::string& t : texts) {
      Add32(d, static_cast<uint32_t>(t.size() + 1));
      d += t + '\0';
      while (d.size() % 4) d.push_back('\0');
    }
    return Value(0x101E, d);
  };
  // In the row "vector past the section" the vector claims five texts but holds one, "ab", and the
  // workbook rules still keep it. The explicit length 12 is needed because the literal contains
  // NUL bytes.
  const struct {
    const char* what;
    std::vector<Prop> props;
    const char16_t* title;  // under the workbook rules
    const char16_t* plain;  // under the default rules
  } rows[] = {
      {"I2 other than 1", {{7, I2(3)}, {2, Lpstr("T")}}, u"T", u""},
      {"filetime 24", {{24, Filetime(1, 1)}, {2, Lpstr("T")}}, u"T", u""},
      {"vector of texts", {{2, vector({"first", "second", "last"})}}, u"last", u""},
      {"vector past the section", {{2, Value(0x101E, std::string("\x05\0\0\0\x02\0\0\0ab\0\0", 12))}}, u"ab", u""},
      {"unknown type", {{2, Value(65, "zzzz")}, {2, Lpstr("T")}}, u"T", u"T"},
  };
  for (const auto& r : rows) {
    for (const bool workbook : {true, false}) {
      SCOPED_TRACE(std::string(r.what) + (workbook ? " (workbook)" : " (default)"));
      std::vector<Prop> props = {{1, I2(65001)}};
      props.insert(props.end(), r.props.begin(), r.props.end());
      OlePropertySet set;
      // Set before open(), which does the reading.
      set.setWorkbookRules(workbook);
      ASSERT_EQ(set.open(compound(PropertyStream(props), kEmptySet)), 1);
      ASSERT_NE(set.summary(), nullptr);
      EXPECT_EQ(U(set.summary()->title), std::u16string(workbook ? r.title : r.plain));
    }
  }
}

TEST_F(OlePropertySetTest, HostileHeadersAndMissingStreams) {
  // The document summary missing: the summary alone is read, and the
  // missing record is handed over empty.
  OlePropertySet missing;
  EXPECT_EQ(missing.open(compound(PropertyStream({{1, I2(65001)}, {2, Lpstr("T")}}), "")), 1);
  ASSERT_NE(missing.summary(), nullptr);
  EXPECT_EQ(U(missing.summary()->title), u"T");
  ASSERT_NE(missing.docSummary(), nullptr);
  EXPECT_TRUE(missing.docSummary()->company.isEmpty());
  // Headers that lie: the records exist, nothing is filled.
  std::string good = PropertyStream({{1, I2(65001)}, {2, Lpstr("T")}});
  std::vector<std::string> bad;
  // The fixed header part alone takes 28 bytes.
  bad.push_back(good.substr(0, 20));  // shorter than a header
  std::string offset = good;
  cfb::Put32(offset, 44, 0x7FFFFFF0u);  // the section past the stream
  bad.push_back(offset);
  std::string count = good;
  // At eight bytes for each pair, this count would need 0x80000000 bytes of list.
  cfb::Put32(
      count, 52,
      0x10000000u);  // the section's property count  // more properties than the section holds
  bad.push_back(count);
  std::string zeroSections = good;
  cfb::Put32(zeroSections, 24, 0);
  bad.push_back(zeroSections);
  for (size_t i = 0; i < bad.size(); ++i) {
    OlePropertySet set;
    // A bad header is not an error for open(), which returns 1 here too; only the missing title
    // shows that nothing was read.
    EXPECT_EQ(set.open(compound(bad[i], kEmptySet)), 1) << i;
    if (set.summary() != nullptr) {
      EXPECT_TRUE(set.summary()->title.isNull()) << i;
    }
  }
  OlePropertySet none;
  EXPECT_EQ(none.readSummaryStream(nullptr), 0);
}

TEST_F(OlePropertySetTest, MixedSummaryStreamFillsBothRecordsAndIsHandedOver) {
  KrDocProperties* properties = new KrDocProperties();
  ASSERT_NE(properties, nullptr);
  g_properties = properties;
  KrSetCurrentDocPropertiesHook(CurrentProperties);
  // The title is the three UTF-8 bytes of U+D55C. One section feeds both records: the integer
  // under 14 becomes the page count, and 22 goes to the document summary.
  const std::string mixed =
      PropertyStream({{1, I2(65001)}, {2, Lpstr("\xED\x95\x9C")}, {14, I4(4)}, {22, Bool(1)}});
  KrStream* stream = new KrStream("HwpSummaryInformation", static_cast<uint32_t>(mixed.size()));
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->write(mixed.data(), static_cast<uint32_t>(mixed.size())), mixed.size());
  {
    // The inner scope destroys the reader before the document's record is checked, so that text
    // merely borrowed from the reader would not do.
    OlePropertySet set;
    ASSERT_EQ(set.readSummaryStream(stream), 1);
    ASSERT_NE(set.summary(), nullptr);
    ASSERT_NE(set.docSummary(), nullptr);
    // The code page goes to the document-summary record and converts the text.
    EXPECT_EQ(set.docSummary()->codePage, 65001);
    EXPECT_EQ(U(set.summary()->title), u"\uD55C");
    EXPECT_EQ(set.summary()->pageCount, 4);
    EXPECT_EQ(set.docSummary()->hyperlinksChanged, 1);
  }
  // The document keeps its copy after the reader is gone.
  EXPECT_EQ(U(properties->summary.title), u"\uD55C");
  EXPECT_EQ(properties->summary.pageCount, 4);
  EXPECT_EQ(properties->set(nullptr, nullptr), 0);
  delete stream;
  delete properties;
  // The hook stays installed until TearDown, so the global must not keep pointing at the deleted
  // object.
  g_properties = nullptr;
}

TEST_F(OlePropertySetTest, CorpusDocumentHasTitleAndAuthor) {
  m_bytes = KrReadFile(KrCorpusDir() + "/doc/documentProperties.doc");
  // Without the corpus the test is skipped, not failed.
  if (m_bytes.empty()) GTEST_SKIP() << "corpus not found";
  OlePropertySet set;
  ASSERT_EQ(set.open(attach()), 1);
  ASSERT_NE(set.summary(), nullptr);
  EXPECT_FALSE(set.summary()->title.isEmpty());
  EXPECT_FALSE(set.summary()->author.isEmpty());
  ASSERT_NE(set.docSummary(), nullptr);
}

}  // namespace
