// Annotations the viewer adds, saved and read back: the store's entries
// become PDF annotations, the document is saved in place or under another
// name, and a new viewer finds the same kinds, places, colours, texts and
// ink points. A save that cannot be written leaves the old file as it was
// and nothing beside it; encrypted documents are not saved.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "pdf/PdfOperatorTable.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/viewer/PdfAnnotStore.h"
#include "pdf/viewer/PdfDocBackend.h"
#include "pdf/viewer/PdfDocView.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestOpen.h"
#include "tests/pdf/PdfTestPdf.h"
#include "tests/pdf/PdfWrittenFile.h"
#include "KrCorpusFiles.h"

namespace {

// The comma expression throws away whatever install() yields and leaves true, so the call can run
// as part of initialising a constant, before any test opens a document.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

using Obj = PdfObjectHolder;

// Two pages of 200 x 300 points; page 1 has one highlight (object 6).
std::string TwoPages() {
  // The objects refer to each other by number, and the numbers follow the order of the add()
  // calls: catalog 1, page tree 2, pages 3 and 4, shared content 5, highlight 6. An object added
  // in between shifts the later ones, and their references have to change with it.
  PdfTestFile f;
  f.bytes = "%PDF-1.4\n";
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 5 0 R /Annots [6 0 R] >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 5 0 R >>");
  // The length is taken from the string, 25 bytes here, so the drawing can be edited without
  // touching /Length.
  const std::string content = "0 0 1 rg 10 10 50 50 re f";
  f.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  f.add("<< /Subtype /Highlight /Rect [20 250 120 270] /C [1 1 0] "
        "/QuadPoints [20 270 120 270 20 250 120 250] >>");
  f.finish();
  return f.bytes;
}

class NullHost : public PdfDocHost {};

// Gives each test a scratch folder with a fresh doc.pdf, and keeps the same bytes in `original` so
// that a test can tell whether the file was touched. The open viewer belongs in `view`, because
// that is the one TearDown frees.
class PdfAnnotSaveTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    dir = PdfTestScratch("annot-save");
    path = dir + "/doc.pdf";
    original = TwoPages();
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // test opens the file.
    std::ofstream(path, std::ios::binary) << original;
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the viewer goes before its folder, and the base class comes last.
    // This also runs when an ASSERT has ended the test early.
    delete view;
    view = nullptr;
    PdfTestRemoveTree(dir);
    KrTestHeap::TearDown();
  }
  // Gives back a viewer the caller owns, or null when the document does not open or has no layout;
  // the half-opened viewer is deleted here in that case.
  PdfDocView* openView(const std::string& file) {
    auto* v = new PdfDocView(600, 600);
    if (v->open(&host, nullptr, file.c_str(), nullptr, 0, nullptr, 1, 5, nullptr, 0xFFFFFF) ==
            nullptr ||
        v->layout() == nullptr) {
      delete v;
      return nullptr;
    }
    return v;
  }
  // Pages count from 1. The result holds the pointers from the store's list, not copies of the
  // entries, so don't use them after the viewer is deleted. A page without annotations and a
  // failed query both give an empty vector.
  std::vector<const PdfAnnotEntry*> entries(PdfDocView* v, int32_t page) {
    PdfValueArray list;
    std::vector<const PdfAnnotEntry*> out;
    if (v->backend()->annotStore()->getPageAnnots(page, true, false, &list)) {
      for (int32_t i = 0; i < list.count; ++i) {
        out.push_back(static_cast<PdfAnnotEntry**>(list.data)[i]);
      }
    }
    PdfValueArray::clear(&list);
    return out;
  }
  // Adds a note, an ink stroke, a square and a highlight on page 2.
  void annotate(PdfAnnotStore* store) {
    // The order of adding matters, since expectAnnotated() finds the entries by position.
    // Coordinates are not PDF points: they run downwards, and the highlight below reaches 1150 on
    // a page 300 points high. The function has to return void for the ASSERT macros to work in it.
    PdfAnnotRect noteRect = {100, 100, 183, 183};
    PdfAnnotEntry* note = PdfAnnotEntry::makeNote(2, noteRect, 0xFF0000FFu, 1.0f, "n", 7);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(store->addEntry(note));
    // Text 0 is read back through getContents() and text 1 through getTitle(). The two bytes C3 A9
    // are one accented letter in UTF-8, so the text must survive a round trip that plain ASCII
    // would not test.
    ASSERT_TRUE(store->setEntryText(note, 0, "Caf\xC3\xA9 note"));
    ASSERT_TRUE(store->setEntryText(note, 1, "Me"));

    PdfValueArray paths;
    PdfValueArray::init(&paths, kPdfValueObjects);
    auto* pts = static_cast<PdfValueArray*>(PdfMem::alloc(sizeof(PdfValueArray)));
    ASSERT_NE(pts, nullptr);
    PdfValueArray::init(pts, kPdfValueBlock);
    for (PdfAnnotPoint p : {PdfAnnotPoint{100, 500}, PdfAnnotPoint{300, 600},
                            PdfAnnotPoint{500, 500}}) {
      PdfValueArray::append(pts, &p, sizeof p);
    }
    // What is appended is the pointer to the point list, hence the size of a pointer, whereas the
    // loop above appended whole points.
    PdfValueArray::append(&paths, &pts, sizeof pts);
    PdfAnnotEntry* ink =
        PdfAnnotEntry::makePaths(2, &paths, kPdfAnnotInk, 0xFFFF0000u, 3, 1.0f, "i", 0, 0);
    // Released before the null check, so that the list is also given up when the ASSERT below
    // returns.
    PdfValueArray::destroy(&paths);
    ASSERT_NE(ink, nullptr);
    ASSERT_TRUE(store->addEntry(ink));

    // The order is left, top, right, bottom: expectAnnotated() looks for 400 as the left and 1000
    // as the bottom.
    PdfAnnotRect sq = {400, 800, 700, 1000};
    PdfAnnotEntry* square =
        PdfAnnotEntry::makeRect(2, sq, kPdfAnnotGeometryRects, kPdfAnnotSquare, 0xFF00FF00u, 0);
    ASSERT_NE(square, nullptr);
    ASSERT_TRUE(store->addEntry(square));

    PdfAnnotRect hl = {50, 1100, 600, 1150};
    PdfAnnotEntry* mark =
        PdfAnnotEntry::makeRect(2, hl, kPdfAnnotGeometryRects, kPdfAnnotHighlight, 0xFFFFFF00u, 0);
    ASSERT_NE(mark, nullptr);
    ASSERT_TRUE(store->addEntry(mark));
  }
  void expectAnnotated(PdfDocView* v) {
    // Places are compared with a tolerance of 1 or 2 because they are turned into PDF page space
    // on saving and back on loading.
    std::vector<const PdfAnnotEntry*> got = entries(v, 2);
    std::vector<int32_t> kinds;
    for (const PdfAnnotEntry* e : got) kinds.push_back(e->kind());
    // This must be an ASSERT, as the indexes 0 to 3 below rely on exactly four entries. The note's
    // popup, a dictionary of its own in the file, is not among them.
    ASSERT_EQ(kinds, (std::vector<int32_t>{kPdfAnnotText, kPdfAnnotInk, kPdfAnnotSquare,
                                           kPdfAnnotHighlight}));
    const PdfAnnotEntry* note = got[0];
    // The mask drops the top byte, so only the colour is compared: 0xFF0000FF becomes 0x0000FF.
    EXPECT_EQ(note->color() & 0xFFFFFFu, 0x0000FFu);
    ASSERT_NE(note->getContents(), nullptr);
    EXPECT_STREQ(note->getContents(), "Caf\xC3\xA9 note");
    ASSERT_NE(note->getTitle(), nullptr);
    EXPECT_STREQ(note->getTitle(), "Me");
    ASSERT_GT(note->rectCount(), 0);
    EXPECT_NEAR(note->rectAt(0)->left, 100, 2);
    EXPECT_NEAR(note->rectAt(0)->top, 100, 2);

    const PdfAnnotEntry* ink = got[1];
    EXPECT_EQ(ink->color() & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(ink->borderWidth(), 3);
    ASSERT_EQ(ink->pathCount(), 1);
    int32_t n = 0;
    const PdfAnnotPoint* p = ink->pathAt(0, &n);
    ASSERT_EQ(n, 3);
    EXPECT_NEAR(p[1].x, 300, 1);
    EXPECT_NEAR(p[1].y, 600, 1);

    const PdfAnnotEntry* square = got[2];
    EXPECT_EQ(square->color() & 0xFFFFFFu, 0x00FF00u);
    ASSERT_GT(square->rectCount(), 0);
    EXPECT_NEAR(square->rectAt(0)->left, 400, 2);
    EXPECT_NEAR(square->rectAt(0)->bottom, 1000, 2);

    const PdfAnnotEntry* mark = got[3];
    EXPECT_EQ(mark->color() & 0xFFFFFFu, 0xFFFF00u);
    EXPECT_TRUE(mark->hasAppearance());
    // Page 1's own highlight is still there.
    EXPECT_EQ(entries(v, 1).size(), 1u);
  }
  // The annotation dictionaries of `page` of the file at `file`.
  std::vector<std::string> subtypesOf(const std::string& file, int32_t page,
                                      bool* allDated = nullptr) {
    // Reads the file through PdfDocument rather than a viewer, so it also sees dictionaries the
    // store does not list, such as Popup. A file or page that cannot be opened gives an empty
    // list.
    std::vector<std::string> out;
    int err = 0;
    PdfDocument* doc = PdfTestOpen(file, nullptr, nullptr, &err);
    if (doc == nullptr) return out;
    if (err == 0 && doc->loadCatalog() && doc->getCatalog()->getPage(page) != nullptr) {
      Obj annots;
      doc->getCatalog()->getPage(page)->getAnnotsObject(annots.get());
      // Set to true only once the page is found, and cleared by the first annotation whose /M is
      // not a string starting with "D:", the prefix of PDF dates. If the document does not open,
      // the caller's value stays.
      if (allDated != nullptr) *allDated = true;
      for (int32_t i = 0; annots->isArray() && i < annots->array->getLength(); ++i) {
        Obj a, sub, m;
        annots->array->get(i, a.get());
        if (!a->isDict()) continue;
        a->dict->lookup("Subtype", sub.get());
        // A missing or odd subtype still takes a place in the list, so the comparison with the
        // expected names fails visibly.
        out.push_back(sub->isName() ? sub->name : "?");
        a->dict->lookup("M", m.get());
        if (allDated != nullptr && (!m->isString() ||
                                    std::strncmp(m->string->getCString(), "D:", 2) != 0)) {
          *allDated = false;
        }
      }
    }
    // The object holders above live in inner blocks and are gone by now, before the document they
    // were read from.
    delete doc;
    return out;
  }

  std::string dir, path, original;
  // Viewers are given its address, so it has to outlive them; TearDown deletes `view` while the
  // fixture's members still exist.
  NullHost host;
  PdfDocView* view = nullptr;
};

TEST_F(PdfAnnotSaveTest, AddedAnnotationsSavedInPlaceComeBackInANewViewer) {
  view = openView(path);
  ASSERT_NE(view, nullptr);
  annotate(view->backend()->annotStore());
  ASSERT_EQ(view->backend()->isModified(), 1);
  // A null name means saving over the file that was opened.
  ASSERT_EQ(view->backend()->saveDocument(nullptr), 1);
  EXPECT_FALSE(PdfTestExists(path + ".qbk"));
  EXPECT_FALSE(PdfTestExists(path + ".tmp"));
  EXPECT_TRUE(PdfQpdfChecks(path));
  const std::string saved = PdfTestReadAll(path);
  // The whole document is written anew.
  ASSERT_GT(saved.size(), original.size());
  EXPECT_EQ(saved.compare(0, 5, "%PDF-"), 0);
  // In a trailer, /Prev points to an earlier cross-reference section, which an appended update
  // would need. The test document has no outline that could use the same key.
  EXPECT_EQ(saved.find("/Prev"), std::string::npos);
  EXPECT_EQ(PdfQpdfPages(path), 2);
  bool dated = false;
  // Four entries become five dictionaries, because the note is written with a popup right after
  // it.
  EXPECT_EQ(subtypesOf(path, 2, &dated),
            (std::vector<std::string>{"Text", "Popup", "Ink", "Square", "Highlight"}));
  EXPECT_TRUE(dated);
  // The old viewer goes first, so what is checked next can only come from the file.
  delete view;
  view = openView(path);
  ASSERT_NE(view, nullptr);
  expectAnnotated(view);
}

TEST_F(PdfAnnotSaveTest, SavedUnderAnotherNameTheOldFileStaysAndRemovedOnesStayGone) {
  view = openView(path);
  ASSERT_NE(view, nullptr);
  PdfAnnotStore* store = view->backend()->annotStore();
  annotate(store);
  // Page 1's highlight goes.
  std::vector<const PdfAnnotEntry*> first = entries(view, 1);
  ASSERT_EQ(first.size(), 1u);
  // entries() hands out const pointers, while removing needs a mutable one.
  ASSERT_TRUE(store->removeEntry(const_cast<PdfAnnotEntry*>(first[0])));
  const std::string other = dir + "/other.pdf";
  ASSERT_EQ(view->backend()->saveDocument(other.c_str()), 1);
  EXPECT_EQ(PdfTestReadAll(path), original);
  EXPECT_TRUE(PdfQpdfChecks(other));
  EXPECT_TRUE(subtypesOf(other, 1).empty());
  // The listed pages as a new file: page 2 alone, its annotations with it.
  const std::string part = dir + "/part.pdf";
  // Page numbers count from 1 here too. Page 2 of the document becomes page 1 of the new file,
  // which is why its annotations are looked up there.
  const int32_t pages[1] = {2};
  ASSERT_EQ(view->backend()->saveAsPages(part.c_str(), 1, pages), 1);
  EXPECT_TRUE(PdfQpdfChecks(part));
  EXPECT_EQ(PdfQpdfPages(part), 1);
  EXPECT_EQ(subtypesOf(part, 1),
            (std::vector<std::string>{"Text", "Popup", "Ink", "Square", "Highlight"}));
  // A path of more than 256 bytes is kept whole.
  const std::string deep = dir + "/" + std::string(150, 'd') + "/" + std::string(150, 'e');
  ASSERT_EQ(std::system(("mkdir -p '" + deep + "'").c_str()), 0);
  const std::string longPart = deep + "/part.pdf";
  ASSERT_EQ(view->backend()->saveAsPages(longPart.c_str(), 1, pages), 1);
  EXPECT_TRUE(PdfQpdfChecks(longPart));
  EXPECT_EQ(PdfQpdfPages(longPart), 1);
  delete view;
  view = openView(other);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(entries(view, 1).empty());
  std::vector<const PdfAnnotEntry*> second = entries(view, 2);
  EXPECT_EQ(second.size(), 4u);
}

TEST_F(PdfAnnotSaveTest, ASaveThatCannotBeWrittenLeavesTheFileAsItWas) {
  view = openView(path);
  ASSERT_NE(view, nullptr);
  annotate(view->backend()->annotStore());
  // Files may not grow past a few hundred bytes: the copy fails midway.
  struct sigaction ignore = {}, old = {};
  // By default SIGXFSZ ends the process when a file grows past the limit. Once ignored, the write
  // fails with an error that the save can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  struct rlimit saved = {}, small = {};
  getrlimit(RLIMIT_FSIZE, &saved);
  small.rlim_cur = 300;
  // Only the soft limit is lowered. A lowered hard limit could not be raised again without
  // privileges, and later tests would inherit it.
  small.rlim_max = saved.rlim_max;
  setrlimit(RLIMIT_FSIZE, &small);
  // Results are kept and checked only after the limit is lifted, since the test's own output may
  // go to a file and an early return would leave the limit in place.
  const int32_t inPlace = view->backend()->saveDocument(nullptr);
  const std::string other = dir + "/other.pdf";
  const int32_t elsewhere = view->backend()->saveDocument(other.c_str());
  setrlimit(RLIMIT_FSIZE, &saved);
  // Restored after the limit, so that no write can meet the small limit with the default signal
  // action.
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(inPlace, 0);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(PdfTestReadAll(path), original);
  EXPECT_FALSE(PdfTestExists(path + ".qbk"));
  EXPECT_FALSE(PdfTestExists(path + ".tmp"));
  EXPECT_FALSE(PdfTestExists(other));
  EXPECT_FALSE(PdfTestExists(other + ".qbk"));
  EXPECT_FALSE(PdfTestExists(other + ".tmp"));
  // A folder that does not exist.
  EXPECT_EQ(view->backend()->saveDocument((dir + "/none/x.pdf").c_str()), 0);
  // The document is still whole and saves afterwards.
  EXPECT_EQ(view->backend()->isModified(), 1);
  // The failed attempts must not have used up the changes: the same viewer still counts as
  // modified and can write them once there is room.
  ASSERT_EQ(view->backend()->saveDocument(nullptr), 1);
  EXPECT_TRUE(PdfQpdfChecks(path));
}

TEST_F(PdfAnnotSaveTest, EncryptedDocumentsAreNotSaved) {
  const std::string corpus = KrCorpusDir();
  int opened = 0;
  struct Case {
    const char* name;
    const char* password;
  };
  // One file appears twice, opened with a different password each time; the trace message adds the
  // password to tell the two apart.
  for (const Case& c : {Case{"pdf/pdfium-encrypted.pdf", nullptr},
                        Case{"pdf/qpdf-enc-R3,V2,U=view,O=master.pdf", "view"},
                        Case{"pdf/qpdf-enc-R3,V2,U=view,O=master.pdf", "master"},
                        Case{"pdf/qpdf-enc-R3,V2,O=master.pdf", nullptr},
                        Case{"pdf/pdfium-encrypted_hello_world_r3.pdf", nullptr}}) {
    const char* name = c.name;
    SCOPED_TRACE(std::string(name) + (c.password != nullptr ? c.password : ""));
    const std::string source = std::string(corpus) + "/" + name;
    // Corpus files may be absent; the count at the end keeps the test from passing with nothing
    // opened.
    if (!PdfTestExists(source)) continue;
    const std::string copy = dir + "/enc.pdf";
    const std::string bytes = PdfTestReadAll(source);
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << bytes;
    delete view;
    // openView() takes no password, so the viewer is opened by hand. One that fails to open stays
    // in `view` and is deleted by the next round or by TearDown.
    view = new PdfDocView(600, 600);
    if (view->open(&host, nullptr, copy.c_str(), nullptr, 0, c.password, 1, 5, nullptr,
                   0xFFFFFF) == nullptr) {
      continue;  // needs a password
    }
    ++opened;
    EXPECT_EQ(view->backend()->canSaveChanges(), 0);
    EXPECT_EQ(view->backend()->saveDocument(nullptr), 0);
    // The refusal must come before anything is written: the copy is compared byte for byte with
    // its source.
    EXPECT_EQ(PdfTestReadAll(copy), bytes);
    EXPECT_FALSE(PdfTestExists(copy + ".qbk"));
    EXPECT_FALSE(PdfTestExists(copy + ".tmp"));
  }
  // At least three of the five cases have to get as far as the checks above.
  EXPECT_GE(opened, 3);
}

}  // namespace
