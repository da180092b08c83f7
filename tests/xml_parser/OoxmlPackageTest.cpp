// OOXML packages: open from memory and from a path, content types, part
// lookups, relationships and their targets, oversized and lying parts, the
// kept (incremental) parse, and every corpus package.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/context/KrHeap.h"
#include "storage/KrContainerTimeCheck.h"
#include "tests/common/KrFileTestDir.h"
#include "tests/common/KrTestHeap.h"
#include "tests/storage/ContainerExpectations.h"
#include "tests/storage/ZipFixture.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

std::string Latin(const KrString& s) {
  const char* p = s.latin1();
  return p != nullptr ? p : "";
}

const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char* kImage = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const char* kHyperlink =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

zipfx::ZipFixture Docx() {
  zipfx::ZipFixture f;
  f.entries.push_back({"[Content_Types].xml",
                       "<?xml version=\"1.0\"?><Types><Default Extension=\"XML\" "
                       "ContentType=\"Application/XML\"/><Default Extension=\"png\" "
                       "ContentType=\"image/png\"/><Override PartName=\"/word/document.xml\" "
                       "ContentType=\"application/vnd.main+xml\"/></Types>"});
  f.entries.push_back(
      {"_rels/.rels", std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") +
                          kOfficeDocument + "\" Target=\"word/document.xml\"/></Relationships>"});
  f.entries.push_back({"word/_rels/document.xml.rels",
                       std::string("<Relationships>") + "<Relationship Id=\"rId2\" Type=\"" +
                           kImage + "\" Target=\"media/image1.png\"/>" + "<Relationship Type=\"" +
                           kImage + "\" Target=\"../customXml/../../item1.xml\"/>" +
                           "<Relationship Id=\"rId1\" Type=\"" + kHyperlink +
                           "\" Target=\"http://example.com/a\" TargetMode=\"External\"/>" +
                           "<Relationship Id=\"rId3\" Type=\"x\" Target=\"/word/styles.xml\" "
                           "TargetMode=\"INTERNAL\"/>" +
                           "</Relationships>"});
  f.entries.push_back(
      {"word/document.xml", "<w:document><w:body><w:p>Hello</w:p></w:body></w:document>"});
  f.entries.push_back({"word/media/image1.png", std::string(100, 'p'), 0});
  return f;
}

class Collector : public XmlHandler {
 public:
  int32_t CallbackStartElement(XmlCallbackFrame* frame) override {
    names.push_back(frame->element->name);
    if (suspend) suspendParsing();
    return 0;
  }
  std::vector<std::string> names;
  bool suspend = false;
};

class OoxmlPackageTest : public KrTestHeap {
 protected:
  std::string m_bytes;
  bool openBytes(OoxmlPackage& package, const std::string& bytes) {
    m_bytes = bytes;
    return package.openFromMemory(reinterpret_cast<const uint8_t*>(m_bytes.data()),
                                  static_cast<uint32_t>(m_bytes.size()));
  }
};

// Thousands of relationships without ids, nested as a mutated part had
// them: each takes the next free "rIdN" (the search for one once started
// again from 1 every time, cubic in their number).
TEST_F(OoxmlPackageTest, ManyRelationshipsWithoutIdsTakeTheNextFreeIds) {
  zipfx::ZipFixture f = Docx();
  std::string rels = "<Relationships><Relationship Id=\"rId2\" Type=\"x\" Target=\"a.xml\"/>";
  for (int i = 0; i < 5000; ++i) rels += "<Relationship Type=\"x\" Target=\"b.xml\">";
  for (int i = 0; i < 5000; ++i) rels += "</Relationship>";
  f.entries[2].data = rels + "</Relationships>";
  OoxmlPackage package;
  ASSERT_TRUE(openBytes(package, f.build()));
  OoxmlPart* document =
      package.getTargetPart(package.relationships()->getFirstByType(KrString(kOfficeDocument)));
  ASSERT_NE(document, nullptr);
  OoxmlRelationships* all = document->getRelationships();
  ASSERT_EQ(all->count(), 5001);
  EXPECT_EQ(Latin(all->at(1)->getId()), "rId1");
  EXPECT_EQ(Latin(all->at(2)->getId()), "rId3");  // rId2 is taken
  EXPECT_EQ(Latin(all->at(5000)->getId()), "rId5001");
}

TEST_F(OoxmlPackageTest, OpensAndWalksPartsAndRelationships) {
  OoxmlPackage package;
  ASSERT_TRUE(openBytes(package, Docx().build()));
  EXPECT_EQ(package.entryCount(), 5);
  ASSERT_NE(package.relationships(), nullptr);
  ASSERT_EQ(package.relationships()->count(), 1);
  OoxmlRelationship* main = package.relationships()->getFirstByType(KrString(kOfficeDocument));
  ASSERT_NE(main, nullptr);
  OoxmlPart* document = package.getTargetPart(main);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(Latin(document->name()->text()), "word/document.xml");
  // The override names "/word/document.xml" from the package root: it is
  // the part "word/document.xml", and wins over the extension's Default.
  EXPECT_EQ(Latin(document->contentType().type), "application");
  EXPECT_EQ(Latin(document->contentType().subtype), "vnd.main+xml");
  // Names compare case-insensitively once the part exists.
  std::unique_ptr<OoxmlPartName> upper(OoxmlUri::normalize(KrString("WORD/Document.xml")));
  EXPECT_EQ(package.getOrCreatePart(upper.get()), document);

  OoxmlRelationships* rels = document->getRelationships();
  ASSERT_EQ(rels->count(), 4);
  struct Row {
    const char* id;
    const char* target;
    bool external;
  } rows[] = {{"rId2", "word/media/image1.png", false},
              // A generated id; ".." only climbs the source folder, never above the root.
              {"rId1", "customXml/item1.xml", false},
              {"rId1", "http://example.com/a", true},
              {"rId3", "word/styles.xml", false}};
  for (int i = 0; i < 4; ++i) {
    OoxmlRelationship* r = rels->at(i);
    EXPECT_EQ(Latin(r->getId()), rows[i].id) << i;
    EXPECT_EQ(Latin(r->target().toString(false, false)), rows[i].target) << i;
    EXPECT_EQ(r->isExternal(), rows[i].external) << i;
  }
  EXPECT_EQ(rels->getById(KrString("rId1")), rels->at(1));  // the first of two
  EXPECT_EQ(rels->at(4), nullptr);
  std::unique_ptr<OoxmlRelationshipList> images(rels->getAllByType(KrString(kImage)));
  EXPECT_EQ(images->size(), 2u);
  // The picture part: its content type from the Default of its extension.
  std::unique_ptr<OoxmlPartName> png(OoxmlUri::normalize(rels->at(0)->target().cleanPath(true)));
  OoxmlPart* picture = package.getOrCreatePart(png.get());
  ASSERT_NE(picture, nullptr);
  png.release();  // the part owns it now
  EXPECT_EQ(Latin(picture->contentType().subtype), "png");
  uint32_t size = 0;
  uint8_t* bytes = package.loadPart("word/media/image1.png", &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(size, 100u);
  EXPECT_EQ(bytes[100], 0);
  KrFree(bytes);
  // Without an installed picture probe nothing is recognised.
  OoxmlImageInfo info = {};
  EXPECT_FALSE(package.probeImagePart("word/media/image1.png", &info));
}

// Entry names match without regard to ASCII case, an entry of the exact
// name first: a sheet part "Sheet1.xml" finds its relationships in
// "_rels/sheet1.xml.rels" (its charts and pictures were lost), and names
// that differ only in case still reach their own entries.
TEST_F(OoxmlPackageTest, EntryNamesMatchWithoutRegardToCase) {
  zipfx::ZipFixture f = Docx();
  f.entries.push_back({"word/Styles.xml", "<upper/>"});
  f.entries.push_back({"word/styles.xml", "<lower/>"});
  OoxmlPackage package;
  ASSERT_TRUE(openBytes(package, f.build()));
  EXPECT_TRUE(package.hasEntry("word/document.xml"));
  EXPECT_FALSE(package.hasEntry("/word/document.xml"));
  EXPECT_EQ(package.findEntry("Word/Document.XML"), package.findEntry("word/document.xml"));
  EXPECT_FALSE(package.hasEntry("word/none.xml"));
  const struct {
    const char* name;
    const char* bytes;
  } cases[] = {{"word/Styles.xml", "<upper/>"}, {"word/styles.xml", "<lower/>"}, {"WORD/STYLES.XML", "<upper/>"}};
  for (const auto& c : cases) {
    uint32_t size = 0;
    uint8_t* bytes = package.loadPart(c.name, &size);
    ASSERT_NE(bytes, nullptr) << c.name;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), c.bytes) << c.name;
    KrFree(bytes);
  }
  std::unique_ptr<OoxmlPartName> wrongCase(OoxmlUri::normalize(KrString("Word/Document.xml")));
  OoxmlPart* part = package.getOrCreatePart(wrongCase.get());
  ASSERT_NE(part, nullptr);
  wrongCase.release();  // the part owns it now
  std::unique_ptr<OoxmlPartName> missing(OoxmlUri::normalize(KrString("word/none.xml")));
  EXPECT_EQ(package.getOrCreatePart(missing.get()), nullptr);

  // A main part named in capitals keeps the relationships written in
  // small letters.
  zipfx::ZipFixture capitals;
  capitals.entries.push_back({"[Content_Types].xml", f.entries[0].data});
  capitals.entries.push_back(
      {"_rels/.rels", std::string("<Relationships><Relationship Id=\"rId1\" Type=\"") + kOfficeDocument +
                          "\" Target=\"word/Document.xml\"/></Relationships>"});
  capitals.entries.push_back({"word/Document.xml", "<w:document/>"});
  capitals.entries.push_back({"word/_rels/document.xml.rels", f.entries[2].data});
  capitals.entries.push_back({"word/media/image1.png", std::string(100, 'p'), 0});
  OoxmlPackage second;
  ASSERT_TRUE(openBytes(second, capitals.build()));
  OoxmlPart* main = second.getTargetPart(second.relationships()->getFirstByType(KrString(kOfficeDocument)));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->getRelationships()->count(), 4);
}

TEST_F(OoxmlPackageTest, StructuralPartsMustBePresent) {
  for (const char* drop : {"[Content_Types].xml", "_rels/.rels"}) {
    zipfx::ZipFixture f = Docx();
    for (size_t i = 0; i < f.entries.size(); ++i) {
      if (f.entries[i].name == drop) f.entries.erase(f.entries.begin() + static_cast<long>(i));
    }
    OoxmlPackage package;
    EXPECT_FALSE(openBytes(package, f.build())) << drop;
  }
  OoxmlPackage junk;
  EXPECT_FALSE(openBytes(junk, "not a zip at all"));
}

TEST_F(OoxmlPackageTest, OversizedAndLyingPartsAreRefused) {
  struct Case {
    const char* what;
    uint32_t claimed;
  } cases[] = {{"128,000,000 bytes", 128000000u}, {"1 KB claiming 127 MB", 127000000u}};
  for (const Case& c : cases) {
    zipfx::ZipFixture f = Docx();
    f.entries[3].data = std::string(1000, ' ') + "<a/>";
    f.entries[3].centralUncompressed = c.claimed;
    f.entries[3].localUncompressed = c.claimed;
    OoxmlPackage package;
    ASSERT_TRUE(openBytes(package, f.build())) << c.what;
    Collector collector;
    XmlHandlerBinding binding = {&collector, 0, 0};
    EXPECT_FALSE(package.readPart("word/document.xml", binding, false)) << c.what;
    EXPECT_TRUE(collector.names.empty()) << c.what;
    // Only the part past the limit is refused for its size.
    if (c.claimed > OoxmlPackage::kMaxPartSize) {
      ASSERT_NE(package.lastRefusal(), nullptr) << c.what;
      EXPECT_STREQ(package.lastRefusal(), "Current Parseing File is Over 128M");
    } else {
      EXPECT_EQ(package.lastRefusal(), nullptr) << c.what;
    }
  }
}

TEST_F(OoxmlPackageTest, PartSourcesServeTheirPartsBytes) {
  OoxmlPackage package;
  ASSERT_TRUE(openBytes(package, Docx().build()));
  OoxmlPartSource* listed = package.findPartSource(KrString("word/document.xml"));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(package.findPartSource(KrString("word/document.xml")), listed);  // listed once
  EXPECT_EQ(listed->m_nKind, OoxmlPartSource::kListed);
  EXPECT_NE(package.findPartSource(KrString("word/styles.xml")), listed);
  struct Case {
    const char* name;
    bool external, bytes;
  } cases[] = {{"word/document.xml", false, true},
               {"/word/document.xml", false, true},  // a part name with its "/"
               {"word/absent.xml", false, false},
               {"file:///tmp/linked.png", true, false},
               {"http://example.com/a.png", true, false}};
  for (const Case& c : cases) {
    OoxmlPartSource* own = package.createPartSource(KrString(c.name), 7);
    ASSERT_NE(own, nullptr) << c.name;
    EXPECT_EQ(own->m_nKind, OoxmlPartSource::kUnlisted);
    EXPECT_EQ(own->m_nExtra, 7);
    EXPECT_EQ(own->m_bExternal, c.external) << c.name;
    uint32_t size = 99;
    uint8_t* bytes = own->rawData(&size);
    EXPECT_EQ(bytes != nullptr, c.bytes) << c.name;
    if (bytes != nullptr) {
      EXPECT_GT(size, 0u);
      EXPECT_NE(std::string(reinterpret_cast<char*>(bytes), size).find("<"), std::string::npos);
      KrFree(bytes);
    } else {
      EXPECT_EQ(size, 0u) << c.name;
    }
    delete own;
  }
  // After the archive was closed the source reopens it only for a file.
  package.closeArchive();
  uint32_t size = 0;
  uint8_t* again = listed->rawData(&size);
  EXPECT_EQ(again, nullptr);  // opened from memory: nothing to reopen
  KrFree(again);
}

// Entry names are stored in UTF-8; a source named in UTF-16 finds them, and
// a package from a file whose archive was closed between uses reopens it.
TEST_F(OoxmlPackageTest, PartSourcesFindUtf8NamesAndReopenAClosedFile) {
  KrFileTestDir dir;
  zipfx::ZipFixture f = Docx();
  const std::string accented = "word/media/Bild\xC3\xA4\xE5\x9B\xBE.png";  // "Bildä図.png"
  f.entries.push_back({accented, std::string(40, 'q'), 0});
  dir.write("a.docx", f.build());
  OoxmlPackage package;
  ASSERT_TRUE(package.open(KrString(dir.file("a.docx").c_str())));
  struct Case {
    KrString name;
    uint32_t size;
  } cases[] = {{KrString::fromCodePage(65001, accented.c_str()), 40},
               {KrString::fromCodePage(65001, ("/" + accented).c_str()), 40},
               {KrString("word/media/image1.png"), 100},
               {KrString("/"), 0},
               {KrString(""), 0}};
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      OoxmlPartSource* source = package.findPartSource(c.name);
      ASSERT_NE(source, nullptr);
      uint32_t size = 7;
      uint8_t* bytes = source->rawData(&size);
      EXPECT_EQ(bytes != nullptr, c.size > 0) << Latin(c.name) << " round " << round;
      EXPECT_EQ(size, c.size) << Latin(c.name);
      KrFree(bytes);
    }
    package.closeArchive();  // the second round reopens it by path
  }
}

TEST_F(OoxmlPackageTest, KeptParseResumesAndIsFreedByItsHandler) {
  OoxmlPackage package;
  ASSERT_TRUE(openBytes(package, Docx().build()));
  Collector collector;
  collector.suspend = true;
  XmlHandlerBinding binding = {&collector, 0, 0};
  ASSERT_TRUE(package.readPart("word/document.xml", binding, true));
  ASSERT_NE(collector.m_pContext, nullptr);
  EXPECT_EQ(collector.names.size(), 1u);
  collector.resumeParsing();
  EXPECT_EQ(collector.names.size(), 2u);
  collector.suspend = false;
  collector.resumeParsing();
  EXPECT_EQ(collector.names, (std::vector<std::string>{"w:document", "w:body", "w:p"}));
  collector.endIncrementalParse();
  EXPECT_EQ(collector.m_pContext, nullptr);
}

TEST_F(OoxmlPackageTest, ACancelDuringTheEntryTableClosesTheArchive) {
  KrSetContainerTimeCheck([] { throw std::runtime_error("cancelled"); });
  OoxmlPackage package;
  EXPECT_THROW(openBytes(package, Docx().build()), std::runtime_error);
  KrSetContainerTimeCheck(nullptr);
  EXPECT_EQ(package.entryCount(), 0);
  EXPECT_FALSE(package.hasEntry("word/document.xml"));
  EXPECT_TRUE(openBytes(package, Docx().build()));  // usable again
}

TEST_F(OoxmlPackageTest, TargetsResolveAgainstTheSourceFolder) {
  struct Case {
    const char* base;
    const char* target;
    const char* resolved;
  } cases[] = {
      {"word/", "media/image1.png", "word/media/image1.png"},
      {"word/", "../customXml/item1.xml", "customXml/item1.xml"},
      {"ppt/slides/", "../slideLayouts/slideLayout2.xml", "ppt/slideLayouts/slideLayout2.xml"},
      {"word/", "../../../../etc/passwd", "etc/passwd"},
      {"word/", "./a/./b.xml", "word/a/b.xml"},
      {"", "word/document.xml", "word/document.xml"},
      {"word/", "http://x/y", "http://x/y"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Latin(OoxmlRelationships::resolve(KrString(c.base), KrString(c.target))), c.resolved)
        << c.target;
  }
}

TEST_F(OoxmlPackageTest, FromAPathAndIntoTheTemporaryFolder) {
  KrFileTestDir dir;
  zipfx::ZipFixture f = Docx();
  f.entries.push_back({"word/diagrams/data1.xml", "<d/>"});
  dir.write("a.docx", f.build());
  OoxmlPackage package;
  ASSERT_TRUE(package.open(KrString(dir.file("a.docx").c_str())));
  EXPECT_EQ(package.entryCount(), 6);
  int32_t done = 0;
  std::unique_ptr<KrString> media(
      package.extractToTempFolder("word/media/image1.png", nullptr, &done));
  EXPECT_EQ(done, 1);
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(std::filesystem::path(Latin(*media)).filename(), "image1.png");
  std::unique_ptr<KrString> diagram(
      package.extractToTempFolder("word/diagrams/data1.xml", nullptr, &done));
  ASSERT_NE(diagram, nullptr);
  const std::string written = Latin(*diagram);
  EXPECT_NE(written.find("/diagrams/data1.xml"), std::string::npos) << written;
  EXPECT_EQ(package.extractToTempFolder("word/media/image1.png", "../escape.png", &done), nullptr);
  // Extracting an entry to a file puts it in the temporary folder under its
  // own name, with a destination or without.
  const int32_t image = package.findEntry("word/media/image1.png");
  for (const char* destination : {static_cast<const char*>(nullptr), "elsewhere"}) {
    SCOPED_TRACE(destination != nullptr ? destination : "none");
    uint8_t* path = package.extractEntry(image, nullptr, true, destination);
    ASSERT_NE(path, nullptr);
    const std::filesystem::path p(reinterpret_cast<const char*>(path));
    EXPECT_EQ(p.filename(), "image1.png");
    EXPECT_EQ(p.parent_path(), std::filesystem::path(Latin(*media)).parent_path());
    KrFree(path);
  }
  std::filesystem::remove(Latin(*media));
  std::filesystem::remove(written);
  package.closeArchive();
  EXPECT_FALSE(package.hasEntry("nothing"));
  EXPECT_TRUE(package.reopenArchive());
  uint32_t size = 0;
  uint8_t* bytes = package.loadPart("word/document.xml", &size);
  ASSERT_NE(bytes, nullptr);
  KrFree(bytes);
}

// Every corpus package opens, from memory and from its path alike, and its
// main part parses.
TEST_F(OoxmlPackageTest, CorpusPackagesOpen) {
  size_t opened = 0;
  std::vector<std::string> failed;
  for (const char* folder : {"docx", "xlsx", "pptx"}) {
    for (const std::string& path : KrCorpusFilesIn(folder)) {
      const std::string name = path.substr(path.find_last_of('/') + 1);
      if (name.find(".docx") == std::string::npos && name.find(".xlsx") == std::string::npos &&
          name.find(".pptx") == std::string::npos && name.find(".xlsm") == std::string::npos) {
        continue;
      }
      OoxmlPackage fromMemory;
      if (!openBytes(fromMemory, KrReadFile(path))) {
        failed.push_back(name);
        continue;
      }
      OoxmlPackage fromPath;
      ASSERT_TRUE(fromPath.open(KrString(path.c_str()))) << path;
      EXPECT_EQ(fromPath.entryCount(), fromMemory.entryCount()) << path;
      OoxmlRelationship* main =
          fromMemory.relationships()->getFirstByType(KrString(kOfficeDocument));
      if (main == nullptr) {
        failed.push_back(name + " (no main part)");
        continue;
      }
      OoxmlPart* part = fromMemory.getTargetPart(main);
      ASSERT_NE(part, nullptr) << path;
      Collector collector;
      XmlHandlerBinding binding = {&collector, 0, 0};
      const KrString text = part->name()->text();
      EXPECT_TRUE(fromMemory.readPart(text.latin1(), binding, false)) << path;
      EXPECT_FALSE(collector.names.empty()) << path;
      ++opened;
    }
  }
  EXPECT_GT(opened, 100u);
  // Strict-conformance packages use another officeDocument type.
  EXPECT_LE(failed.size(), 6u) << (failed.empty() ? "" : failed[0]);
}

// The corpus' damaged packages, XML bombs and external-entity cases end in
// bounded time, with every part that opens read once.
TEST_F(OoxmlPackageTest, CorpusHostilePackagesEndInBoundedTime) {
  for (const char* folder : {"docx/hostile", "xlsx/hostile", "pptx/hostile"}) {
    for (const std::string& path : KrCorpusFilesIn(folder)) {
      const auto start = std::chrono::steady_clock::now();
      OoxmlPackage package;
      if (openBytes(package, KrReadFile(path))) {
        for (int32_t i = 0; i < package.entryCount(); ++i) {
          Collector collector;
          XmlHandlerBinding binding = {&collector, 0, 0};
          package.readPart(package.entryInfo(i)->name, binding, false);
        }
      }
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << path;
    }
  }
}

}  // namespace

// A part cannot lie below another part's name (a part is no folder): the
// rule compares names the same way whether written with a leading '/' or not.
TEST_F(OoxmlPackageTest, PartBelowAnotherPartIsRefused) {
  zipfx::ZipFixture f = Docx();
  f.entries.push_back({"word/document.xml/inner.xml", "<x/>"});
  f.entries.push_back({"word/other.xml", "<x/>"});
  OoxmlPackage package;
  ASSERT_TRUE(openBytes(package, f.build()));
  auto ask = [&package](const char* text) {
    OoxmlPartName* name = OoxmlUri::normalize(KrString(text));
    OoxmlPart* part = package.getOrCreatePart(name);
    if (part == nullptr || part->name() != name) delete name;
    return part;
  };
  OoxmlPart* document = ask("word/document.xml");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(ask("/word/document.xml"), document);
  // Refused: answered, never listed, so each request gives a new object.
  OoxmlPart* inner = ask("word/document.xml/inner.xml");
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(ask("word/document.xml/inner.xml"), inner);
  // A sibling is an ordinary part.
  OoxmlPart* other = ask("word/other.xml");
  EXPECT_EQ(ask("/word/other.xml"), other);
}
