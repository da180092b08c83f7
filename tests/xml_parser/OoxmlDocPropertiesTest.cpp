// The core and extended properties of a package, read into the properties
// of the document being opened.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "common/services/KrSummaryInfo.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/ZipFixture.h"
#include "xml_parser/OoxmlDocProperties.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

std::string Latin(const KrString& s) {
  const char* p = s.latin1();
  return p != nullptr ? p : "";
}

const char* const kCoreRels =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>";
const char* const kAppRel =
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/extended-properties\" Target=\"docProps/app.xml\"/>";

// Core properties with an unusual prefix for Dublin Core ("x").
const char* const kCore =
    "<cp:coreProperties xmlns:cp=\"c\" xmlns:x=\"http://purl.org/dc/elements/1.1/\" "
    "xmlns:dcterms=\"t\"><x:title>Report \xC3\xA9t\xC3\xA9</x:title><x:creator>Ann</x:creator>"
    "<cp:lastModifiedBy>Bob</cp:lastModifiedBy><cp:revision>12a</cp:revision>"
    "<cp:keywords></cp:keywords><x:subject>Sub</x:subject><cp:category>Cat</cp:category>"
    "<dcterms:created>2013-04-08T18:44:00Z</dcterms:created>"
    "<dcterms:modified>2013-04-08T20:44:00+02:00</dcterms:modified></cp:coreProperties>";

const char* const kApp =
    "<Properties><Template>Normal.dotm</Template><TotalTime>3</TotalTime><Pages>2</Pages>"
    "<Words>40</Words><CharactersWithSpaces>260</CharactersWithSpaces><Characters>230</Characters>"
    "<Application>Writer</Application><DocSecurity>-1</DocSecurity><ScaleCrop>0</ScaleCrop>"
    "<SharedDoc>false</SharedDoc><Company>Acme</Company><AppVersion>16.0000</AppVersion>"
    "</Properties>";

class OoxmlDocPropertiesTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    g_props = new KrDocProperties();
    KrSetCurrentDocPropertiesHook([]() { return g_props; });
  }
  void TearDown() override {
    KrSetCurrentDocPropertiesHook(nullptr);
    delete g_props;
    g_props = nullptr;
    KrTestHeap::TearDown();
  }
  bool open(OoxmlPackage& package, const std::vector<std::pair<std::string, std::string>>& parts) {
    zipfx::ZipFixture f;
    f.entries.push_back({"[Content_Types].xml", "<Types/>"});
    for (const auto& p : parts) f.entries.push_back({p.first, p.second});
    m_bytes = f.build();
    return package.openFromMemory(reinterpret_cast<const uint8_t*>(m_bytes.data()),
                                  static_cast<uint32_t>(m_bytes.size()));
  }
  static KrDocProperties* g_props;
  std::string m_bytes;
};

KrDocProperties* OoxmlDocPropertiesTest::g_props = nullptr;

}  // namespace

TEST_F(OoxmlDocPropertiesTest, CoreAndExtendedPropertiesFillTheDocumentProperties) {
  OoxmlPackage package;
  ASSERT_TRUE(open(package, {{"_rels/.rels", std::string(kCoreRels) + kAppRel + "</Relationships>"},
                             {"docProps/core.xml", kCore},
                             {"docProps/app.xml", kApp}}));
  DocAppReader reader;
  ASSERT_TRUE(reader.read(&package));
  const KrSummaryInfo& s = g_props->summary;
  EXPECT_EQ(s.title, KrString::fromCodePage(65001, "Report \xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(Latin(s.author), "Ann");
  EXPECT_EQ(Latin(s.lastAuthor), "Bob");
  // A package gives the summary no revision, keywords, comments, created or
  // printed date.
  EXPECT_TRUE(s.revisionNumber.isEmpty());
  EXPECT_TRUE(s.keywords.isEmpty());
  EXPECT_EQ(Latin(s.templateName), "Normal.dotm");
  EXPECT_EQ(Latin(s.applicationName), "Writer");
  EXPECT_EQ(s.pageCount, 2);
  EXPECT_EQ(s.wordCount, 40);
  EXPECT_EQ(s.characterCount, 230);
  EXPECT_EQ(s.security, -1);
  KrDateTime t{};
  EXPECT_FALSE(g_props->createdDate(&t));
  EXPECT_FALSE(g_props->printedDate(&t));
  // The modified time is the clock time as written, its zone not applied.
  ASSERT_TRUE(g_props->modifiedDate(&t));
  EXPECT_EQ(t.year, 2013);
  EXPECT_EQ(t.month, 4);
  EXPECT_EQ(t.day, 8);
  EXPECT_EQ(t.hour, 20);
  EXPECT_EQ(t.minute, 44);
  EXPECT_EQ(t.second, 0);
  const uint64_t editing = (static_cast<uint64_t>(s.editingTime.high) << 32) | s.editingTime.low;
  EXPECT_EQ(editing, 3ull * 60 * 10000000);
  const KrDocSummaryInfo& d = g_props->docSummary;
  EXPECT_EQ(Latin(d.category), "Cat");
  EXPECT_EQ(Latin(d.company), "Acme");
  EXPECT_EQ(d.charactersWithSpaces, 260);
  EXPECT_EQ(d.scale, 1u);  // "0" is not "false"
  EXPECT_EQ(d.sharedDocument, 0);
  EXPECT_EQ(d.applicationVersion, 16 << 16);
}

TEST_F(OoxmlDocPropertiesTest, MissingOrBrokenPartsMergeWhatIsLeft) {
  // Either part alone gives what it holds; nothing is merged only when
  // neither can be read.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> parts;
    bool read;
    bool titled;  // the core part's title reached the document
  } cases[] = {
      {"no package relationships to the parts",
       {{"_rels/.rels", "<Relationships/>"}, {"docProps/core.xml", kCore}}, false, false},
      {"no extended part",
       {{"_rels/.rels", std::string(kCoreRels) + "</Relationships>"}, {"docProps/core.xml", kCore}}, true, true},
      {"no core part",
       {{"_rels/.rels", std::string(kCoreRels) + kAppRel + "</Relationships>"},
        {"docProps/app.xml", kApp}}, true, false},
      {"broken extended part",
       {{"_rels/.rels", std::string(kCoreRels) + kAppRel + "</Relationships>"},
        {"docProps/core.xml", kCore},
        {"docProps/app.xml", "<Properties><Pages>2</Pag"}}, true, true},
  };
  for (const Case& c : cases) {
    g_props->summary.title = KrString();
    OoxmlPackage package;
    ASSERT_TRUE(open(package, c.parts)) << c.what;
    DocAppReader reader;
    EXPECT_EQ(reader.read(&package), c.read) << c.what;
    EXPECT_EQ(!g_props->summary.title.isEmpty(), c.titled) << c.what;
  }
}

// Numbers of any length from the parts: counts saturate at the 32-bit
// range, the editing time at the 63 bits of its 100 ns steps (the minutes
// once overflowed when multiplied).
TEST_F(OoxmlDocPropertiesTest, ExtremeNumbersSaturate) {
  struct Case {
    const char* totalTime;
    const char* pages;
    uint64_t editing;
    int32_t pageCount;
  } cases[] = {
      {"99999999999", "99999999999", 0x7FFFFFFFFFFFFFFFull, INT32_MAX},
      {"15372286728", "-99999999999", 15372286728ull * 600000000ull, INT32_MIN},
      {"15372286729", "2147483647", 0x7FFFFFFFFFFFFFFFull, INT32_MAX},
      {"-99999999999999999999", "-2147483648", 0, INT32_MIN},
      {"x", "", 0, 1},  // no page count: the summary keeps its one page
  };
  for (const Case& c : cases) {
    delete g_props;
    g_props = new KrDocProperties();
    OoxmlPackage package;
    const std::string app = std::string("<Properties><TotalTime>") + c.totalTime +
                            "</TotalTime><Pages>" + c.pages + "</Pages></Properties>";
    ASSERT_TRUE(open(package, {{"_rels/.rels", std::string(kCoreRels) + kAppRel + "</Relationships>"},
                               {"docProps/core.xml", kCore},
                               {"docProps/app.xml", app}}));
    DocAppReader reader;
    ASSERT_TRUE(reader.read(&package)) << c.totalTime;
    const KrSummaryInfo& s = g_props->summary;
    const uint64_t editing = (static_cast<uint64_t>(s.editingTime.high) << 32) | s.editingTime.low;
    EXPECT_EQ(editing, c.editing) << c.totalTime;
    EXPECT_EQ(s.pageCount, c.pageCount) << c.pages;
  }
}

// The modified text cut into six pieces at - - T : : Z, each read as a number.
TEST(KrDateTimeFromCoreTextTest, SixPiecesAsWritten) {
  struct Case {
    const char* text;
    bool ok;
    uint16_t year, month, day, hour, minute, second;
  } cases[] = {
      {"2012-01-15T10:20:30Z", true, 2012, 1, 15, 10, 20, 30},
      {"2012-01-15T10:20:30.5Z", true, 2012, 1, 15, 10, 20, 30},
      {"2012-01-15T10:20:30+09:00", true, 2012, 1, 15, 10, 20, 30},
      {"--2012-01-15T10:20:30", true, 2012, 1, 15, 10, 20, 30},  // separators skipped first
      {"2012-x-15T10:20:30Z", true, 2012, 0, 15, 10, 20, 30},    // no digits give 0
      {"2012-01-15", false, 0, 0, 0, 0, 0, 0},                    // no time
      {"2012-01-15T10:20", false, 0, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    KrDateTime t{7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(KrDateTimeFromCoreText(c.text, &t), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(t.year, 7) << c.text;  // nothing written
      continue;
    }
    EXPECT_EQ(t.year, c.year) << c.text;
    EXPECT_EQ(t.month, c.month) << c.text;
    EXPECT_EQ(t.day, c.day) << c.text;
    EXPECT_EQ(t.hour, c.hour) << c.text;
    EXPECT_EQ(t.minute, c.minute) << c.text;
    EXPECT_EQ(t.second, c.second) << c.text;
    EXPECT_EQ(t.dayOfWeek, 0) << c.text;
    EXPECT_EQ(t.milliseconds, 0) << c.text;
  }
}

namespace {
int32_t g_typeCode = -1;
int32_t CurrentType() { return g_typeCode; }
}  // namespace

// The fill rules of both sources: a count of 0 and a missing text leave the
// summary's value, slide counts only for a presentation (type codes 11 and
// 20), and a modified text without a time ends the package fill with 0
// after the counts and texts.
TEST_F(OoxmlDocPropertiesTest, TheSummaryTakesWhatTheSourceGives) {
  KrSetCurrentDocTypeHook(CurrentType);
  {
    KrDocProperties fresh;
    KrDateTime t{};
    EXPECT_EQ(fresh.summary.pageCount, 1);
    EXPECT_EQ(fresh.summary.wordCount, 0);
    EXPECT_FALSE(fresh.modifiedDate(&t));
  }
  {
    KrDocProperties p;
    KrSummaryInfo s;
    KrDocSummaryInfo d;
    s.pageCount = 0;
    s.wordCount = 250;
    s.title = KrString("T");
    d.slideCount = 9;
    EXPECT_EQ(p.set(&s, nullptr), 0);
    EXPECT_EQ(p.summary.wordCount, 0);
    EXPECT_TRUE(p.summary.title.isEmpty());
    g_typeCode = 15;  // a DOCX: the slide counts stay 0
    EXPECT_EQ(p.set(&s, &d), 1);
    EXPECT_EQ(p.summary.pageCount, 1);
    EXPECT_EQ(p.summary.wordCount, 250);
    EXPECT_EQ(Latin(p.summary.title), "T");
    EXPECT_EQ(p.docSummary.slideCount, 0);
    // A second source without a title or counts keeps them.
    KrSummaryInfo empty;
    s.lastSaved = {0x8ADFD800u, 0x01CCF6DEu};  // 2012-02-29 12:34:56 UTC
    g_typeCode = 11;
    empty.lastSaved = s.lastSaved;
    EXPECT_EQ(p.set(&empty, &d), 1);
    EXPECT_EQ(Latin(p.summary.title), "T");
    EXPECT_EQ(p.summary.wordCount, 250);
    EXPECT_EQ(p.docSummary.slideCount, 9);
    KrDateTime t{};
    ASSERT_TRUE(p.modifiedDate(&t));
    EXPECT_EQ(t.year, 2012);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 29);
    EXPECT_FALSE(p.createdDate(&t));
  }
  struct Case {
    const char* modified;  // null: no modified element
    int32_t typeCode;
    int32_t result;
    bool dated;
    int32_t slides;
  } cases[] = {
      {"2012-01-15", 20, 0, false, 0},  // no time: stops before the slides
      {nullptr, 20, 1, false, 4},
      {"2012-01-15T10:20:30Z", 20, 1, true, 4},
      {"2012-01-15T10:20:30Z", 15, 1, true, 0},
  };
  for (const Case& c : cases) {
    g_typeCode = c.typeCode;
    KrDocProperties p;
    DocCoreProps core;
    DocAppProps app;
    core.title = KrString("Title");
    if (c.modified != nullptr) core.modified = KrString(c.modified);
    app.words = 12;
    app.slides = 4;
    EXPECT_EQ(p.mergeOoxmlProperties(&core, &app), c.result) << c.typeCode;
    EXPECT_EQ(Latin(p.summary.title), "Title");
    EXPECT_EQ(p.summary.wordCount, 12);
    EXPECT_EQ(p.summary.pageCount, 1);
    KrDateTime t{};
    EXPECT_EQ(p.modifiedDate(&t), c.dated);
    EXPECT_EQ(p.docSummary.slideCount, c.slides);
    EXPECT_EQ(p.mergeOoxmlProperties(nullptr, &app), 0);
  }
  KrSetCurrentDocTypeHook(nullptr);
}
