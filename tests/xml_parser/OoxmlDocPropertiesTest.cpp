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
  EXPECT_EQ(Latin(s.revisionNumber), "12");
  EXPECT_EQ(Latin(s.subject), "Sub");
  EXPECT_TRUE(s.keywords.isEmpty());
  EXPECT_EQ(Latin(s.templateName), "Normal.dotm");
  EXPECT_EQ(Latin(s.applicationName), "Writer");
  EXPECT_EQ(s.pageCount, 2);
  EXPECT_EQ(s.wordCount, 40);
  EXPECT_EQ(s.characterCount, 230);
  EXPECT_EQ(s.security, -1);
  // 2013-04-08 18:44 UTC in 100 ns steps since 1601; the modified time
  // names the same moment plus two hours in a zone two hours ahead.
  const uint64_t created = (static_cast<uint64_t>(s.created.high) << 32) | s.created.low;
  const uint64_t modified = (static_cast<uint64_t>(s.lastSaved.high) << 32) | s.lastSaved.low;
  EXPECT_EQ(created, 130099202400000000ull);
  EXPECT_EQ(modified, created);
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
      {"x", "", 0, 0},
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

TEST(KrFileTimeTest, W3cDatesBecomeFileTimes) {
  struct Case {
    const char* text;
    bool ok;
    uint64_t ticks;
  } cases[] = {
      {"1601-01-01", true, 0},
      {"1601-01-02T00:00:01Z", true, 864010000000ull},
      {"2000-02-29T12:00:00.5Z", true, 125962992000000000ull},
      {"1600-12-31", false, 0},
      {"2013-13-01", false, 0},
      {"yesterday", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    KrFileTimePair t{7, 7};
    EXPECT_EQ(KrFileTimeFromW3cDate(c.text, &t), c.ok) << c.text;
    const uint64_t v = (static_cast<uint64_t>(t.high) << 32) | t.low;
    EXPECT_EQ(v, c.ok ? c.ticks : ((7ull << 32) | 7)) << c.text;
  }
}
