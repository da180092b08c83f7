// The relationship-type lookups of the importers over small word-processing,
// presentation and workbook packages.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/ZipFixture.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

// Builds zip packages in memory from pairs of entry name and text, opens them, and asks for parts
// by relationship id or type. Rels writes the relationship entries, open builds and opens the
// package, and a Roots handler notes the root element of each part that is parsed, so a test can
// check both the answer of a lookup and which parts it went through, in order. Most lookups are
// also tried with an id that is absent or belongs to another type, which must fail without
// reaching the handler. The workbook tests replace the handler with an opener that records the
// bytes it is given.
std::string Latin(const KrString& s) {
  const char* p = s.latin1();
  return p != nullptr ? p : "";
}

// One relationship in short form. Rels expands the type to its full name and turns the target into
// an attribute, so targets can be relative, rooted or external.
struct Rel {
  const char* id;
  const char* type;  // local name
  const char* target;
};

// The type goes through the package's own relationshipType, so the entries carry the same full
// names that the lookups search for. An empty list still gives a valid, empty Relationships
// element.
std::string Rels(const std::vector<Rel>& rels) {
  std::string out = "<Relationships>";
  for (const Rel& r : rels) {
    // A target written "!..." is external.
    const bool external = r.target[0] == '!';
    out += std::string("<Relationship Id=\"") + r.id + "\" Type=\"" +
           Latin(OoxmlPackage::relationshipType(r.type)) + "\" Target=\"" +
           (external ? r.target + 1 : r.target) + "\"" +
           (external ? " TargetMode=\"External\"/>" : "/>");
  }
  return out + "</Relationships>";
}

// Records the root element of every part read.
class Roots : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    // The root comes with the caller's words; its children get user1 = 1.
    if (frame->binding.user1 == 0) names.push_back(frame->element->name);
    // Marks the binding so that elements below the root arrive with a nonzero word and are not
    // recorded. A caller must therefore start each read with user1 at 0.
    frame->binding.user1 = 1;
    return 0;
  }
  // Grows over several reads with one handler, so its order is the order in which the parts were
  // parsed.
  std::vector<std::string> names;
};

class OoxmlLookupsTest : public KrTestHeap {
 protected:
  // Adds the content types entry that every package here needs, then the given parts in order, and
  // opens the result. The tests assert on the answer, since the lookups mean nothing on a package
  // that did not open.
  bool open(OoxmlPackage& package, const std::vector<std::pair<std::string, std::string>>& parts) {
    zipfx::ZipFixture f;
    f.entries.push_back({"[Content_Types].xml", "<Types/>"});
    for (const auto& p : parts) f.entries.push_back({p.first, p.second});
    m_bytes = f.build();
    return package.openFromMemory(reinterpret_cast<const uint8_t*>(m_bytes.data()),
                                  static_cast<uint32_t>(m_bytes.size()));
  }
  // The package is opened over these bytes by pointer. As a fixture member they outlive the
  // package, which is a local of the test body; a second call to open replaces them.
  std::string m_bytes;
};

TEST_F(OoxmlLookupsTest, WordProcessingChains) {
  OoxmlPackage package;
  // All ids below belong to word/document.xml, and its targets are relative to the word folder:
  // "styles.xml" there means the entry word/styles.xml.
  ASSERT_TRUE(open(package,
                   {{"_rels/.rels", Rels({{"rId1", "officeDocument", "/word/document.xml"}})},
                    {"word/_rels/document.xml.rels",
                     Rels({{"rId1", "styles", "styles.xml"},
                           {"rId7", "header", "header1.xml"},
                           {"rId2", "image", "media/image1.png"},
                           {"rId3", "hyperlink", "!http://example.com/"},
                           {"rId4", "audio", "!file:///C:/My%20Music/a%2Bb.wav"},
                           {"rId5", "video", "!file:///C:/My%20Video.mp4"}})},
                    {"word/document.xml", "<w:document/>"},
                    {"word/styles.xml", "<w:styles/>"},
                    {"word/header1.xml", "<w:hdr/>"},
                    {"word/media/image1.png", "png"}}));
  Roots roots;
  // The two zero words matter: Roots takes user1 == 0 as the sign of a root element.
  XmlHandlerBinding binding = {&roots, 0, 0};
  EXPECT_EQ(package.getDocumentKind(), 15);  // the leading "/" of the target is not kept
  // With true the call finds the main part and succeeds but reports no element to the handler;
  // with false the same part is parsed and gives "w:document".
  EXPECT_TRUE(package.readMainDocument(binding, true));
  EXPECT_TRUE(roots.names.empty());
  EXPECT_TRUE(package.readMainDocument(binding, false));
  EXPECT_TRUE(package.readStyles(binding));
  EXPECT_FALSE(package.readNumbering(binding));  // no such relationship: no handler call
  EXPECT_TRUE(package.readHeader(binding, "rId7"));
  EXPECT_FALSE(package.readHeader(binding, "rId1"));  // an id of another type
  // Three names for three parsed parts: the call with true, the missing numbering and the header
  // asked for under the styles id add nothing.
  EXPECT_EQ(roots.names, (std::vector<std::string>{"w:document", "w:styles", "w:hdr"}));
  KrString text;
  package.getMainImagePath(&text, "rId2");
  EXPECT_EQ(Latin(text), "word/media/image1.png");
  package.getMainImagePath(&text, "rId9");
  // The string still held the image path from the call before, so this also shows that a failed
  // lookup empties the text.
  EXPECT_TRUE(text.isEmpty());
  // The caller owns the returned list, hence the unique_ptr.
  std::unique_ptr<OoxmlRelationshipList> links(package.getMainHyperlinks());
  ASSERT_NE(links, nullptr);
  // Of the six relationships of the document only rId3 has the hyperlink type; the other external
  // ones, audio and video, are not counted.
  EXPECT_EQ(links->size(), 1u);
  package.getMediaTarget(&text, "word/document.xml", "rId4", true);
  EXPECT_EQ(Latin(text), "C:/My Music/a+b.wav");
  package.getMediaTarget(&text, "word/document.xml", "rId5", false);
  EXPECT_EQ(Latin(text), "file:///C:/My%20Video.mp4");
  package.getTargetPathById(&text, "word/document.xml", "rId7");
  EXPECT_EQ(Latin(text), "word/header1.xml");
  EXPECT_FALSE(package.readPenDrawing(binding));
  // The id exists but names the styles part, not a chart.
  EXPECT_FALSE(package.loadChartWorkbook("word/document.xml", "rId1"));
}

TEST_F(OoxmlLookupsTest, PresentationChains) {
  OoxmlPackage package;
  // The chain runs from the presentation to slide1, from there to slideLayout2, then to
  // slideMaster1 and its theme. Each step uses the relationships entry of the part just reached,
  // with ".." leaving that part's folder.
  ASSERT_TRUE(open(package,
                   {{"_rels/.rels", Rels({{"rId1", "officeDocument", "ppt/presentation.xml"}})},
                    {"ppt/_rels/presentation.xml.rels",
                     Rels({{"rId1", "slideMaster", "slideMasters/slideMaster1.xml"},
                           {"rId2", "slide", "slides/slide1.xml"}})},
                    {"ppt/presentation.xml", "<p:presentation/>"},
                    {"ppt/slides/_rels/slide1.xml.rels",
                     Rels({{"rId1", "slideLayout", "../slideLayouts/slideLayout2.xml"}})},
                    {"ppt/slides/slide1.xml", "<p:sld/>"},
                    {"ppt/slideLayouts/_rels/slideLayout2.xml.rels",
                     Rels({{"rId1", "slideMaster", "../slideMasters/slideMaster1.xml"}})},
                    {"ppt/slideLayouts/slideLayout2.xml", "<p:sldLayout/>"},
                    {"ppt/slideMasters/_rels/slideMaster1.xml.rels",
                     Rels({{"rId5", "theme", "../theme/theme1.xml"}})},
                    {"ppt/slideMasters/slideMaster1.xml", "<p:sldMaster/>"},
                    {"ppt/theme/theme1.xml", "<a:theme/>"}}));
  Roots roots;
  XmlHandlerBinding binding = {&roots, 0, 0};
  EXPECT_EQ(package.getDocumentKind(), 20);
  EXPECT_FALSE(package.readSlide(binding, "rId1"));  // names a slide master
  EXPECT_TRUE(package.readSlide(binding, "rId2"));
  // Zero-filled, and the size passed below is one less than the array, so the last byte stays a
  // terminator however long the path is. The expected path takes 33 of the 63 characters.
  char layout[64] = {0};
  EXPECT_TRUE(package.readSlideLayout(binding, "rId2", layout, sizeof layout - 1));
  EXPECT_STREQ(layout, "ppt/slideLayouts/slideLayout2.xml");
  // Goes from the slide to its layout and on to the slide master. The answer is a relationship id,
  // not a path, and can be passed on to readDrawingTheme as below.
  const char* master = package.getMasterIdOfSlide("rId2");
  ASSERT_NE(master, nullptr);
  EXPECT_STREQ(master, "rId1");
  EXPECT_TRUE(package.readDrawingTheme(binding, "rId1"));
  // The slide has no notes relationship, so the handler is not called.
  EXPECT_FALSE(package.readNotesSlide(binding, "rId2"));
  // No "p:sldMaster" appears: finding the master's id and theme uses its relationships without
  // parsing the master part for this handler.
  EXPECT_EQ(roots.names, (std::vector<std::string>{"p:sld", "p:sldLayout", "a:theme"}));
}

TEST_F(OoxmlLookupsTest, WorkbookChains) {
  OoxmlPackage package;
  ASSERT_TRUE(open(package,
                   {{"_rels/.rels", Rels({{"rId1", "officeDocument", "xl/workbook.xml"}})},
                    {"xl/_rels/workbook.xml.rels",
                     Rels({{"rId1", "worksheet", "worksheets/sheet1.xml"},
                           {"rId2", "sharedStrings", "sharedStrings.xml"},
                           {"rId3", "chartsheet", "chartsheets/sheet2.xml"}})},
                    {"xl/workbook.xml", "<workbook/>"},
                    {"xl/sharedStrings.xml", "<sst/>"},
                    {"xl/worksheets/_rels/sheet1.xml.rels",
                     Rels({{"rId1", "drawing", "../drawings/drawing1.xml"}})},
                    {"xl/worksheets/sheet1.xml", "<worksheet/>"},
                    {"xl/chartsheets/sheet2.xml", "<chartsheet/>"},
                    {"xl/drawings/_rels/drawing1.xml.rels",
                     Rels({{"rId4", "chart", "../charts/chart1.xml"}})},
                    {"xl/drawings/drawing1.xml", "<xdr:wsDr/>"},
                    {"xl/charts/chart1.xml", "<c:chartSpace/>"}}));
  Roots roots;
  XmlHandlerBinding binding = {&roots, 0, 0};
  EXPECT_EQ(package.getDocumentKind(), 19);
  // Shared strings without styles: read, and their result is the answer.
  EXPECT_TRUE(package.readStylesAndSharedStrings(binding));
  // Tells the two sheet types apart: rId1 is a worksheet, rId3 a chartsheet, and both are read
  // through the same call.
  bool chartsheet = false;
  EXPECT_TRUE(package.readSheet(binding, "rId1", &chartsheet));
  EXPECT_FALSE(chartsheet);
  EXPECT_TRUE(package.readSheet(binding, "rId3", &chartsheet));
  EXPECT_TRUE(chartsheet);
  // Follows the sheet's drawing relationship to drawing1.xml and looks up rId4 among the drawing's
  // relationships, so the chart id belongs to the drawing and not to the sheet. The next call
  // fails since the drawing has no rId9.
  EXPECT_TRUE(package.readChartOfSheet(binding, "rId1", "rId4", false));
  EXPECT_FALSE(package.readChartOfSheet(binding, "rId1", "rId9", false));
  // "xdr:wsDr" directly after "worksheet" shows that readSheet also parses the drawing of the
  // sheet. The chartsheet has no relationships entry and adds only its own root, and the chart
  // read at the end adds only the chart.
  EXPECT_EQ(roots.names, (std::vector<std::string>{"sst", "worksheet", "xdr:wsDr", "chartsheet",
                                                   "c:chartSpace"}));
}

// Strict packages name their relationships under the strict namespace: the
// main part and the chains below it are found all the same.
TEST_F(OoxmlLookupsTest, StrictPackagesFindTheirMainPart) {
  for (const char* name : {"SampleSS.strict.xlsx", "SimpleStrict.xlsx"}) {
    const std::string path = KrCorpusDir() + "/xlsx/" + name;
    // Declared before the package, so the bytes are still there when the package is destroyed at
    // the end of each round.
    const std::string bytes = KrReadFile(path);
    // Stops with the path in the message if the corpus file cannot be read, rather than failing
    // later in the package.
    ASSERT_FALSE(bytes.empty()) << path;
    OoxmlPackage package;
    ASSERT_TRUE(package.openFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                       static_cast<uint32_t>(bytes.size())))
        << name;
    EXPECT_TRUE(package.hasMainDocument()) << name;
    EXPECT_EQ(package.getDocumentKind(), 19) << name;
    Roots roots;
    XmlHandlerBinding binding = {&roots, 0, 0};
    EXPECT_TRUE(package.readWorkbookAndTheme(binding)) << name;
    EXPECT_TRUE(package.readStylesAndSharedStrings(binding)) << name;
    // The chartsheet flag is optional; null is passed when the kind of sheet does not matter.
    EXPECT_TRUE(package.readSheet(binding, "rId1", nullptr)) << name;
    // Workbook, theme, styles, shared strings and the sheet make five; a sheet with a drawing can
    // give more. The check has to stop the test here because the lines below index into the list.
    ASSERT_GE(roots.names.size(), 5u) << name;
    EXPECT_EQ(roots.names[0], "workbook") << name;
    EXPECT_EQ(roots.names[1], "a:theme") << name;
  }
  // A strict type matches its own local name only.
  EXPECT_TRUE(OoxmlPackage::isRelationshipType(
      KrString("http://purl.oclc.org/ooxml/officeDocument/relationships/styles"), "styles"));
  // The namespace is right but the last piece, "styles", is not the name asked for.
  EXPECT_FALSE(OoxmlPackage::isRelationshipType(
      KrString("http://purl.oclc.org/ooxml/officeDocument/relationships/styles"), "theme"));
}

}  // namespace

TEST_F(OoxmlLookupsTest, ChartsNameTheirEmbeddedWorkbooks) {
  OoxmlPackage package;
  ASSERT_TRUE(open(package,
                   {{"_rels/.rels", Rels({{"rId1", "officeDocument", "ppt/presentation.xml"}})},
                    {"ppt/presentation.xml", "<p:presentation/>"},
                    {"ppt/slides/_rels/slide1.xml.rels",
                     Rels({{"rId1", "chart", "../charts/chart1.xml"},
                           {"rId2", "chart", "../charts/chart2.xml"},
                           {"rId3", "chart", "../charts/chart3.xml"},
                           {"rId4", "image", "../charts/chart1.xml"}})},
                    {"ppt/slides/slide1.xml", "<p:sld/>"},
                    {"ppt/charts/_rels/chart1.xml.rels",
                     Rels({{"rId1", "themeOverride", "../theme/themeOverride1.xml"},
                           {"rId2", "package", "../embeddings/Book1.xlsx"}})},
                    {"ppt/charts/chart1.xml", "<c:chartSpace/>"},
                    // A workbook outside the embeddings folder, or external.
                    {"ppt/charts/_rels/chart2.xml.rels",
                     Rels({{"rId1", "package", "../media/Book2.xlsx"},
                           {"rId2", "oleObject", "!file:///C:/embeddings/Book3.xlsx"}})},
                    {"ppt/charts/chart2.xml", "<c:chartSpace/>"},
                    {"ppt/charts/chart3.xml", "<c:chartSpace/>"}}));
  // For rId1 the package relationship is found although a theme override comes before it. Chart2
  // has one workbook in the media folder and one external target whose path merely contains
  // "embeddings"; neither counts. Chart3 has no relationships entry, and rId4 reaches the same
  // chart1.xml as rId1 but under the image type.
  struct Case {
    const char* id;
    int32_t answer;
    const char* name;
  } cases[] = {
      {"rId1", 1, "ppt/embeddings/Book1.xlsx"}, {"rId2", 0, ""}, {"rId3", 0, ""},
      {"rId4", 0, ""} /* not a chart relationship */, {"rId9", 0, ""},
  };
  for (const Case& c : cases) {
    // Starts with a text of its own so that an answer of 0 is seen to empty the name, not just to
    // leave it alone.
    KrString name("stale");
    EXPECT_EQ(package.chartHasEmbeddedWorkbook("ppt/slides/slide1.xml", c.id, &name), c.answer) << c.id;
    EXPECT_EQ(Latin(name), c.name) << c.id;
  }
  // The name argument can be left out. A null id or a null part name answers 0.
  EXPECT_EQ(package.chartHasEmbeddedWorkbook("ppt/slides/slide1.xml", nullptr), 0);
  EXPECT_EQ(package.chartHasEmbeddedWorkbook(nullptr, "rId1"), 0);
}

namespace {

// What the chart-workbook opener was handed; it answers `g_openerAnswer`.
std::vector<std::string> g_opened;
// Set per row by the test, so that the opener's own result can be told apart from a failed lookup.
bool g_openerAnswer = true;

// The opener owns the bytes it is handed, whatever it answers. It copies them into the record
// first and then frees them, since nothing may read them after KrFree.
bool RecordingOpener(uint8_t* bytes, uint32_t size) {
  g_opened.emplace_back(reinterpret_cast<const char*>(bytes), size);
  KrFree(bytes);
  return g_openerAnswer;
}

}  // namespace

TEST_F(OoxmlLookupsTest, ChartWorkbooksGoToTheOpener) {
  OoxmlPackage package;
  // The chart parts themselves are left out of the package: the lookup needs the chart's name and
  // its relationships entry, not the chart's content. Presentation parts stand beside the document
  // because the part name given by the caller decides where the search starts.
  ASSERT_TRUE(open(package,
                   {{"_rels/.rels", Rels({{"rId1", "officeDocument", "word/document.xml"}})},
                    {"word/document.xml", "<w:document/>"},
                    {"word/_rels/document.xml.rels",
                     Rels({{"rId1", "chart", "charts/chart12.xml"},
                           {"rId2", "chart", "charts/chart2.xml"},
                           {"rId3", "chart", "charts/chart3.xml"},
                           {"rId4", "image", "charts/chart12.xml"},
                           {"rId5", "chart", "charts/chart5.xml"},
                           {"rId6", "chart", "charts/chart6.xml"},
                           {"rId7", "chart", "charts/chart.xml"}})},
                    {"word/charts/_rels/chart12.xml.rels", Rels({{"rId1", "package", "../embeddings/Book12.xlsx"}})},
                    {"word/embeddings/Book12.xlsx", "workbook twelve"},
                    // The target is an XML part, not a workbook.
                    {"word/charts/_rels/chart2.xml.rels", Rels({{"rId1", "package", "../embeddings/Drawing2.xml"}})},
                    {"word/embeddings/Drawing2.xml", "<x/>"},
                    // A workbook outside the embeddings folder.
                    {"word/charts/_rels/chart5.xml.rels", Rels({{"rId1", "package", "../media/Book5.xlsx"}})},
                    {"word/media/Book5.xlsx", "workbook five"},
                    // The entry the target names is missing.
                    {"word/charts/_rels/chart6.xml.rels", Rels({{"rId1", "package", "../embeddings/Gone.xlsx"}})},
                    {"ppt/slides/slide1.xml", "<p:sld/>"},
                    {"ppt/slides/_rels/slide1.xml.rels", Rels({{"rId2", "chart", "../charts/chart1.xml"}})},
                    {"ppt/charts/_rels/chart1.xml.rels", Rels({{"rId1", "package", "../embeddings/Book1.xlsx"}})},
                    {"ppt/embeddings/Book1.xlsx", "workbook one"}}));
  // Installed for the class and not for this package, which is why the test sets it back to null
  // before it ends.
  OoxmlPackage::setChartWorkbookOpener(&RecordingOpener);
  // In the first row rId1 of the document names charts/chart12.xml; the entry chart12.xml.rels
  // leads to ../embeddings/Book12.xlsx, and its bytes, "workbook twelve", reach the opener. A
  // leading slash in the part name changes nothing.
  struct Case {
    const char* part;
    const char* id;
    bool openerAnswer;
    bool answer;
    const char* handed;  // null: the opener is not called
  } cases[] = {
      {"word/document.xml", "rId1", true, true, "workbook twelve"},
      {"/word/document.xml", "rId1", true, true, "workbook twelve"},
      {"word/document.xml", "rId1", false, false, "workbook twelve"},  // the opener's answer
      {"ppt/slides/slide1.xml", "rId2", true, true, "workbook one"},
      {"word/document.xml", "rId2", true, false, nullptr},
      {"word/document.xml", "rId3", true, false, nullptr},  // no relationships entry
      {"word/document.xml", "rId4", true, false, nullptr},  // not a chart relationship
      {"word/document.xml", "rId5", true, false, nullptr},
      {"word/document.xml", "rId6", true, false, nullptr},
      {"word/document.xml", "rId7", true, false, nullptr},  // no number: "chart0.xml.rels"
      {"word/document.xml", "rId9", true, false, nullptr},
      {"ppt/slides/slide9.xml", "rId2", true, false, nullptr},
  };
  for (const Case& c : cases) {
    g_opened.clear();
    g_openerAnswer = c.openerAnswer;
    // True needs both a workbook that was found and an opener that accepted it: the third row
    // hands over the bytes and still answers false.
    EXPECT_EQ(package.loadChartWorkbook(c.part, c.id), c.answer) << c.part << " " << c.id;
    if (c.handed == nullptr) {
      EXPECT_TRUE(g_opened.empty()) << c.part << " " << c.id;
    } else {
      // Compares the whole list, so a workbook handed over twice would fail too.
      EXPECT_EQ(g_opened, std::vector<std::string>{c.handed}) << c.part << " " << c.id;
    }
  }
  EXPECT_FALSE(package.loadChartWorkbook(nullptr, "rId1"));
  EXPECT_FALSE(package.loadChartWorkbook("word/document.xml", nullptr));
  // Without an opener the workbook is let go (the heap check sees it).
  OoxmlPackage::setChartWorkbookOpener(nullptr);
  g_opened.clear();
  // The same call succeeded in the first row; only the opener is gone now.
  EXPECT_FALSE(package.loadChartWorkbook("word/document.xml", "rId1"));
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(OoxmlLookupsTest, PackagesOpenedOverTheirOwnBytesFreeThem) {
  zipfx::ZipFixture f;
  f.entries.push_back({"[Content_Types].xml", "<Types/>"});
  f.entries.push_back({"_rels/.rels", Rels({{"rId1", "officeDocument", "word/document.xml"}})});
  f.entries.push_back({"word/document.xml", "<w:document/>"});
  const std::string zip = f.build();
  // Makes a fresh KrMalloc block for each call, because the package takes the block over and frees
  // it with the matching heap. The zip string itself could not be given away like this.
  auto heapCopy = [](const std::string& bytes) {
    auto* copy = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(bytes.size())));
    std::memcpy(copy, bytes.data(), bytes.size());
    return copy;
  };
  {
    // The inner scope ends the package's life here, and with it the second copy; the first copy
    // goes when the second open replaces it.
    OoxmlPackage package;
    ASSERT_TRUE(package.openOwnedMemory(heapCopy(zip), static_cast<uint32_t>(zip.size())));
    EXPECT_EQ(package.getDocumentKind(), 15);
    // Opening another package lets the first one's bytes go.
    ASSERT_TRUE(package.openOwnedMemory(heapCopy(zip), static_cast<uint32_t>(zip.size())));
    EXPECT_TRUE(package.hasMainDocument());
  }
  const std::string garbage(64, 'x');
  OoxmlPackage package;
  // The copy is not freed by the test even though opening fails: the call takes the bytes over in
  // either case, also with a size of 0. A caller that freed them after a failure would free them
  // twice.
  EXPECT_FALSE(package.openOwnedMemory(heapCopy(garbage), static_cast<uint32_t>(garbage.size())));
  EXPECT_FALSE(package.openOwnedMemory(heapCopy(garbage), 0));
  // Null is refused whatever size is claimed.
  EXPECT_FALSE(package.openOwnedMemory(nullptr, 10));
}
