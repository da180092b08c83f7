// HWP 3.0 blocks after the body, from files made here byte by byte: the OLE
// compound file goes to a temporary file of its own from which the view
// opens an object's native data, the files go with the importer, and the
// hyperlink block gives the body's button links their targets.
#include <gtest/gtest.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/shape/KrPictureFormat.h"
#include "graphics/shape/KrShape.h"
#include "image/PictureCache.h"
#include "common/context/KrFileSystem.h"
#include "hwp/Hwp30Importer.h"
#include "hwp/HwpImporter.h"
#include "image/KrOleObject.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/HwpObjectRecord.h"
#include "platform/BSettings.h"
#include "tests/hwp/Hwp30Fixture.h"
#include "tests/storage/CfbBuilder.h"

namespace {

// An object's file lies in a private folder of its own inside the
// temporary folder ("ole-" and a unique suffix); the file of that name, or ""
// when there is none.
std::string ObjectFileIn(const std::string& folder, const std::string& name) {
  glob_t found{};
  std::string path;
  if (glob((folder + "/ole-*/" + name).c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
    path = found.gl_pathv[0];
  }
  globfree(&found);
  return path;
}

using namespace hwp3fix;

// OLE 1.0 native data of a packaged file.
std::string Native(const std::string& label, const std::string& data) {
  std::string body(2, '\0');
  body += label + '\0' + "C:\\source\\" + label + '\0';
  Put32(&body, 0x00030000u);
  const std::string temp = "C:\\temp\\x";
  Put32(&body, static_cast<uint32_t>(temp.size()));
  body += temp;
  Put32(&body, static_cast<uint32_t>(data.size()));
  body += data;
  std::string s;
  Put32(&s, static_cast<uint32_t>(body.size()));
  return s + body;
}

// An OLE box (picture kind 1) whose file name is `name`, inline.
Item OleBox(const std::string& name) {
  std::string head(348, '\0');
  Set16(&head, 42, 1800);
  Set16(&head, 44, 1800);
  head[74] = 1;
  head.replace(83, name.size(), name);
  return Item{Code(11) + std::string(6, '\0') + head + ListEnd(), 4};
}

std::string Block(uint32_t id, const std::string& data) {
  std::string b;
  Put32(&b, id);
  Put32(&b, static_cast<uint32_t>(data.size()));
  return b + data;
}

// The OLE block: its marker and a compound file with storage "12" (native
// data of a packaged file "report.txt") and storage "34" (none).
std::string OleBlock(const std::string& nativeLabel) {
  std::vector<cfb::Entry> entries(1);
  entries[0].name = u"Root Entry";
  entries[0].type = 5;
  entries[0].child = 1;
  cfb::Entry one;
  one.name = u"12";
  one.type = 1;
  one.child = 3;
  one.right = 2;
  entries.push_back(one);
  cfb::Entry two;
  two.name = u"34";
  two.type = 1;
  two.child = 4;
  entries.push_back(two);
  cfb::Entry native;
  native.name = u"\x01Ole10Native";
  native.data = Native(nativeLabel, "hello, object");
  entries.push_back(native);
  cfb::Entry contents;
  contents.name = u"CONTENTS";
  contents.data = "not a picture";
  entries.push_back(contents);
  std::string ole;
  Put32(&ole, 0xF8995568u);
  return ole + cfb::Build(entries).bytes;
}

// A box of kind `kind` (1 text box, 3 button) with one cell holding the
// paragraphs given; `field` sets the head's bit that makes a button's text
// a link.
Item ButtonBox(const std::vector<std::u16string>& paragraphs, uint16_t kind, bool field) {
  std::string s = Code(10) + std::string(6, '\0');
  std::string head(84, '\0');
  head[14] = field ? 0x10 : 0;
  Set16(&head, 42, 3600);
  Set16(&head, 44, 900);
  Set16(&head, 78, kind);
  Set16(&head, 80, 1);
  s += head;
  std::string r(27, '\0');
  Set16(&r, 8, 3600);
  Set16(&r, 10, 900);
  s += r;
  ParaShape plain;
  for (const std::u16string& p : paragraphs) s += Paragraph({Text(p)}, &plain);
  s += ListEnd();  // the cell's list
  s += ListEnd();  // caption
  return Item{s, 4};
}

// One record of the hyperlink block: the target field, then the rest.
std::string LinkRecord(const std::string& target, bool leadingZero = false) {
  std::string r(617, '\0');
  r.replace(leadingZero ? 1 : 0, target.size(), target);
  return r;
}

std::string ReadAll(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string TempFolder() {
  std::string dir = KrGetTempDir() != nullptr ? KrGetTempDir() : "";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

class Hwp30BlocksTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    HwpInstallReader();
    m_path = "/tmp/hwp30-blocks-" + std::to_string(getpid()) + ".hwp";
  }
  void TearDown() override {
    std::remove(m_path.c_str());
    KwpDocTestBase::TearDown();
  }
  int32_t open(const std::string& bytes) {
    FILE* f = std::fopen(m_path.c_str(), "wb");
    if (f == nullptr) return -100;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    context()->m_status.nStatus = 1;
    doc()->m_nLoadStatus = 1;
    return doc()->openFile(nullptr, m_path.c_str(), 7, 1);
  }
  int32_t status() { return context()->m_status.nStatus; }
  Hwp30Importer* importer() { return dynamic_cast<Hwp30Importer*>(doc()->m_pHwpImporter); }
  // The object frames anchored in the body, in text order.
  std::vector<KwpFrame*> objects() {
    std::vector<KwpFrame*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        if (l->getAt(i)->getKind() != kKwpCharObject) continue;
        KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
        if (f != nullptr && f->m_nType == kKwpFrameEmbedded) out.push_back(f);
      }
    }
    return out;
  }
  static HwpObjectRecord* recordOf(KwpFrame* f) {
    auto* o = static_cast<OleObject*>(static_cast<KwpObject*>(f->content()));
    return o != nullptr && o->recordClass() == 7 ? static_cast<HwpObjectRecord*>(o) : nullptr;
  }
  // The document's hyperlink fields in id order.
  std::vector<KwpField*> links() {
    std::vector<KwpField*> out;
    for (uint32_t i = 0; i < doc()->m_fields.size(); ++i) {
      KwpFieldBase* b = doc()->m_fields.getAt(i);
      if (b != nullptr && b->fieldKind == KwpField::kKind) out.push_back(static_cast<KwpField*>(b));
    }
    return out;
  }
  static std::u16string text(const KrString& s) {
    if (s.unicode() == nullptr) return std::u16string();
    return std::u16string(reinterpret_cast<const char16_t*>(s.unicode()), static_cast<size_t>(s.length()));
  }
  std::string m_path;
};

TEST_F(Hwp30BlocksTest, OleObjectsOpenTheirNativeDataFromATemporaryFileThatGoesWithTheImporter) {
  ParaShape plain;
  const std::string label = "report-" + std::to_string(getpid()) + ".txt";
  const std::string ole = OleBlock(label);
  ASSERT_EQ(open(File(Body(Paragraph({OleBox("12OLE"), OleBox("34OLE")}, &plain, true) +
                           ListEnd() + Block(2, ole)))),
            1);
  EXPECT_EQ(status(), 1);
  // The importer stays with the document while the compound file is there.
  Hwp30Importer* hwp = importer();
  ASSERT_NE(hwp, nullptr);
  EXPECT_TRUE(hwp->isKeepAlive());
  EXPECT_TRUE(hwp->isLoading());
  ASSERT_EQ(hwp->tempFiles().size(), 1u);
  const std::string olePath = hwp->tempFiles()[0];
  // A file of its own in the temporary folder, private, holding the block's
  // compound file.
  EXPECT_EQ(olePath.compare(0, TempFolder().size() + 1, TempFolder() + "/"), 0) << olePath;
  EXPECT_NE(olePath.find("HWP30OLE-"), std::string::npos) << olePath;
  struct stat st {};
  ASSERT_EQ(::stat(olePath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadAll(olePath), ole.substr(4));

  const std::vector<KwpFrame*> found = objects();
  ASSERT_EQ(found.size(), 2u);
  HwpObjectRecord* first = recordOf(found[0]);
  HwpObjectRecord* second = recordOf(found[1]);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->m_nSourceVersion, 3);
  // The view's request writes the packaged file out under its own name.
  EXPECT_EQ(first->extract(), 1);
  const std::string written = ObjectFileIn(TempFolder(), label);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(ReadAll(written), "hello, object");
  EXPECT_EQ(first->extract(), 1);  // asked again: the same file
  EXPECT_EQ(second->extract(), 0);  // no native data
  KrOleObject direct(0, KrOleObject::kNothing, 0);
  EXPECT_FALSE(hwp->openHwp30OleObject("missing", &direct));
  EXPECT_FALSE(hwp->openHwp30OleObject("", &direct));

  // Released with the document, the importer takes its files along; the
  // records then open nothing.
  delete doc()->m_pHwpImporter;
  doc()->m_pHwpImporter = nullptr;
  EXPECT_FALSE(Exists(olePath));
  EXPECT_FALSE(Exists(written));
  EXPECT_EQ(first->extract(), 0);
}

TEST_F(Hwp30BlocksTest, WithoutObjectsOrWithoutATemporaryFolderTheLoadGoesOn) {
  ParaShape plain;
  // No OLE box in the body: nothing is written and the importer goes.
  ASSERT_EQ(open(File(Body(Paragraph({Text(u"a")}, &plain) + ListEnd() + Block(2, OleBlock("x"))))),
            1);
  EXPECT_EQ(status(), 1);
  EXPECT_EQ(doc()->m_pHwpImporter, nullptr);

  // A temporary folder that cannot be written: -16 reaches the document as
  // a warning, the pictures still come and nothing is kept.
  const std::string saved = BGetTempPath() != nullptr ? BGetTempPath() : "";
  const std::string missing = "/tmp/hwp30-no-folder-" + std::to_string(getpid()) + "/";
  impNativeSetTempPathUtf8(missing.c_str());
  const int32_t opened = open(File(Body(Paragraph({OleBox("12OLE"), Text(u"b")}, &plain, true) +
                                        ListEnd() + Block(2, OleBlock("y")))));
  impNativeSetTempPathUtf8(saved.c_str());
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(status(), -16);
  EXPECT_EQ(doc()->m_pHwpImporter, nullptr);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(recordOf(objects()[0])->extract(), 0);
  EXPECT_FALSE(Exists(missing));
}

TEST_F(Hwp30BlocksTest, ButtonLinksTakeTheirTargetsFromTheHyperlinkBlock) {
  ParaShape plain;
  struct Case {
    const char* what;
    std::string records;
    std::vector<std::u16string> targets;  // per link, in body order
    std::vector<int32_t> kinds;
  };
  const std::vector<Case> cases = {
      {"web and mail", LinkRecord("http://example.com/a") + LinkRecord("mailto:x@example.com", true),
       {u"http://example.com/a", u"mailto:x@example.com"},
       {KwpField::kWebAddress, KwpField::kMailAddress}},
      {"www and a file", LinkRecord("WWW.example.org") + LinkRecord("c:\\doc\\other.hwp"),
       {u"WWW.example.org", u"c:\\doc\\other.hwp"}, {KwpField::kWebAddress, 4}},
      {"one record for two links", LinkRecord("http://one.example"),
       {u"http://one.example", u""}, {KwpField::kWebAddress, KwpField::kUnresolved}},
      {"no records", "", {u"", u""}, {KwpField::kUnresolved, KwpField::kUnresolved}},
  };
  for (const Case& c : cases) {
    // Two buttons whose text is a link, a button and a text box whose text
    // is not, then the blocks.
    const std::string body =
        Paragraph({ButtonBox({u"Home"}, 3, true), ButtonBox({u"Mail us"}, 3, true),
                   ButtonBox({u"Plain"}, 3, false), ButtonBox({u"Box"}, 1, true)},
                  &plain, true) +
        ListEnd() + (c.records.empty() ? std::string() : Block(3, c.records));
    ASSERT_EQ(open(File(Body(body))), 1) << c.what;
    EXPECT_EQ(status(), 1) << c.what;
    const std::vector<KwpField*> found = links();
    ASSERT_EQ(found.size(), 2u) << c.what;
    EXPECT_EQ(text(found[0]->displayText), u"Home") << c.what;
    EXPECT_EQ(text(found[1]->displayText), u"Mail us") << c.what;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(text(found[i]->target), c.targets[i]) << c.what << " link " << i;
      EXPECT_EQ(found[i]->linkKind, c.kinds[i]) << c.what << " link " << i;
    }
    doc()->m_fields.clear();
  }
  // A hyperlink block with no link in the body reads nothing.
  ASSERT_EQ(open(File(Body(Paragraph({Text(u"a")}, &plain) + ListEnd() +
                           Block(3, LinkRecord("http://x.example"))))),
            1);
  EXPECT_EQ(status(), 1);
  EXPECT_TRUE(links().empty());
}

TEST_F(Hwp30BlocksTest, NewNumbersStartThePageNumbersAgain) {
  ParaShape plain;
  auto newNumber = [](uint16_t kind, uint16_t number) {
    std::string s = Code(19);
    Put16(&s, kind);
    Put16(&s, number);
    Put16(&s, 0);
    return Item{s, 4};
  };
  // Enough paragraphs for a few pages; the 120th starts the numbers again
  // at 5 (another kind beside it changes nothing).
  std::string body;
  for (int i = 0; i < 400; ++i) {
    if (i == 120) {
      body += Paragraph({newNumber(0, 5), Text(u"renumbered"), newNumber(2, 40)}, nullptr, true);
    } else {
      body += Paragraph({Text(u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)))},
                        i == 0 ? &plain : nullptr);
    }
  }
  // Stored plain: the repeated lines deflate past the inflate cap.
  FileOptions stored;
  stored.compressed = false;
  ASSERT_EQ(open(File(Body(body + ListEnd()), stored)), 1);
  for (int i = 0; i < 100 && !doc()->isLoaded(); ++i) doc()->continueLoading(doc()->getPageCount() + 1);
  EXPECT_EQ(status(), 1);
  KwpLine* renumbered = nullptr;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    if (l->getCount() > 0 && l->getAt(0)->code == u'r') renumbered = l;
  }
  ASSERT_NE(renumbered, nullptr);
  ASSERT_NE(renumbered->ownerFrame(), nullptr);
  ASSERT_NE(renumbered->ownerFrame()->storedPage(), nullptr);
  const int32_t from = renumbered->ownerFrame()->storedPage()->m_nPageNumber;
  const int32_t pages = doc()->getPageCount();
  ASSERT_GT(from, 1);
  ASSERT_GT(pages, from);
  for (int32_t page = 1; page <= pages; ++page)
    EXPECT_EQ(doc()->getSectionPageNumber(page), page < from ? page : 5 + page - from) << page;
}

TEST_F(Hwp30BlocksTest, ALinkedPictureFileIsReadWhenItIsARegularFile) {
  ParaShape plain;
  const std::string picture = "/tmp/hwp30-linked-" + std::to_string(getpid()) + ".bmp";
  const std::string pipe = "/tmp/hwp30-linked-" + std::to_string(getpid()) + ".fifo";
  std::string bmp = "BM";
  Put32(&bmp, 14 + 40 + 16);
  Put32(&bmp, 0);
  Put32(&bmp, 54);
  Put32(&bmp, 40);
  Put32(&bmp, 2);
  Put32(&bmp, 2);
  Put16(&bmp, 1);
  Put16(&bmp, 24);
  for (int i = 0; i < 6; ++i) Put32(&bmp, 0);
  for (int row = 0; row < 2; ++row) bmp += std::string("\x00\x00\xFF\x00\xFF\x00\x00\x00", 8);
  FILE* f = std::fopen(picture.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(bmp.data(), 1, bmp.size(), f);
  std::fclose(f);
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  auto box = [](const std::string& name) {
    std::string head(348, '\0');
    Set16(&head, 42, 1800);
    Set16(&head, 44, 1800);
    head[74] = 0;  // a linked file
    head.replace(83, name.size(), name);
    return Item{Code(11) + std::string(6, '\0') + head + ListEnd(), 4};
  };
  // The file there, a pipe (never waited for) and a path of another system.
  ASSERT_EQ(open(File(Body(Paragraph({box(picture), box(pipe), box("C:\\pictures\\a.bmp")}, &plain,
                                     true) +
                           ListEnd()))),
            1);
  std::remove(picture.c_str());
  std::remove(pipe.c_str());
  std::vector<uint32_t> ids;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->getKind() != kKwpCharObject) continue;
      KwpFrame* frame = doc()->findFrameById(l->getAt(i)->code);
      auto* shape = frame != nullptr ? dynamic_cast<KrShape*>(frame->getShapeFormat()) : nullptr;
      if (shape != nullptr) ids.push_back(shape->picture()->m_nPictureId);
    }
  }
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_NE(ids[0], 0u);
  EXPECT_NE(doc()->m_pictures.find(ids[0]), nullptr);
  EXPECT_EQ(ids[1], 0u);
  EXPECT_EQ(ids[2], 0u);
}

}  // namespace
