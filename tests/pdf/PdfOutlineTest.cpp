// The document outline: items, titles, actions, styles and colours, chains
// that loop; the page view's one-level and flat lists and the host's
// outline queries; the corpus outlines against the reviewed list
// pdf-outline-expect.tsv (made once with mutool by make-outline-expect.py),
// each entry followed to its page; and the UTF-8 conversions of the viewer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KrCorpusFiles.h"
#include "common/context/KrEngineContext.h"
#include "pdf/PdfOperatorTable.h"
#include "pdf/PdfViewer.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfLink.h"
#include "pdf/doc/PdfOutline.h"
#include "pdf/parse/PdfDocument.h"
#include "pdf/viewer/PdfDestResolver.h"
#include "pdf/viewer/PdfDocView.h"
#include "pdf/viewer/PdfOutlineList.h"
#include "pdf/viewer/PdfPageView.h"
#include "pdf/viewer/PdfViewer.h"
#include "pdf/viewer/PdfViewerGlue.h"
#include "pdf/viewer/PdfViewerHostApi.h"
#include "tests/common/KrTestHeap.h"
#include "tests/pdf/PdfTestPdf.h"

namespace {

// The comma expression runs install() while the file's globals are initialised, before the first
// test starts; the variable itself just holds true.
const bool kTablesInstalled = (PdfOperatorTable::install(), true);

// Host callback for PdfViewerLoad that answers 0 to whatever is asked.
int32_t NoHost(void*, intptr_t, void*) { return 0; }

// Turns the converter's result into a std::string, with null becoming an empty one. The buffer
// belongs to the caller and goes back through PdfMem::free.
std::string Utf8Of(const uint32_t* units, int32_t n) {
  char* bytes = PdfUtf16ToUtf8(units, n);
  std::string s = bytes != nullptr ? bytes : "";
  PdfMem::free(bytes);
  return s;
}

// A two-page document whose outline objects are `items` (numbered from 5:
// object 5 is the first item given), under an "Outlines" dictionary with
// `outlines` as its body.
std::string WriteOutline(const std::string& outlines, const std::vector<std::string>& items) {
  // The catalog, page tree, page and outline dictionary are objects 1 to 4, which is why items
  // start at 5. Another object added ahead of the items would shift every reference written in the
  // tests.
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  f.add(outlines);
  for (const std::string& item : items) f.add(item);
  f.finish();
  // The process id keeps test processes running side by side apart, and the serial number keeps
  // files within one process apart.
  static int serial = 0;
  const std::string path = ::testing::TempDir() + "/pdf-outline-" + std::to_string(getpid()) +
                           "-" + std::to_string(serial++) + ".pdf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be opened as soon as the path is returned.
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
  return path;
}

class PdfOutlineTest : public KrTestHeap {
 protected:
  // The heap fixture is set up before the viewer is installed, and TearDown undoes things in the
  // opposite order.
  void SetUp() override {
    KrTestHeap::SetUp();
    PdfViewerInstall();
  }
  void TearDown() override {
    // The viewer is closed first, so the files are no longer in use when they are removed and the
    // viewer's document is gone when the heap fixture finishes.
    PdfViewerClose();
    for (const std::string& p : m_files) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  // Closes the current document before opening the next, so a viewer pointer from an earlier load
  // must not be used afterwards. Returns null when the file cannot be opened. With own set, the
  // path is noted before the attempt, so a file that fails to load is still removed; corpus files
  // pass false and stay on disk.
  PdfViewer* load(const std::string& path, bool own = true) {
    if (own) m_files.push_back(path);
    PdfViewerClose();
    if (PdfViewerLoad(path.c_str(), nullptr, &NoHost, nullptr) == nullptr) return nullptr;
    return static_cast<PdfViewer*>(PdfViewerCurrent());
  }
  // The whole outline as "level title" lines, depth first.
  std::vector<std::string> flat(PdfViewer* viewer) {
    std::vector<std::string> out;
    PdfOutlineList* list = viewer->pageView()->getOutlineFlat(nullptr, nullptr);
    for (int32_t i = 0; list != nullptr && i < list->count(); ++i) {
      const PdfOutlineEntry* e = list->at(i);
      int level = 0;
      // The level is the number of parents above the entry: A2a under A2 under A counts two steps
      // and prints as "2 A2a".
      for (const PdfOutlineEntry* p = e->getParent(); p != nullptr; p = p->getParent()) ++level;
      out.push_back(std::to_string(level) + " " +
                    Utf8Of(e->item->title(), e->item->titleLength()));
    }
    // The list is the caller's to delete; its entries are not used after this, as the lines hold
    // copies of the text.
    delete list;
    return out;
  }
  std::vector<std::string> m_files;
};

// Each row is the single item of its own document. A title is stored as code units: after the FEFF
// mark it is read as UTF-16, otherwise byte by byte as PDFDocEncoding, where a code without a
// character becomes 0xFFFD. <7FA0AD> therefore gives 0xFFFD, 0x20AC, 0xFFFD.
TEST_F(PdfOutlineTest, ItemsReadTheirTitleActionStyleAndColour) {
  struct Case {
    const char* what;
    std::string item;
    std::vector<uint32_t> title;
    int32_t action;  // kind, -1 none
    // Open follows the sign of /Count alone: 2 opens the item although it has no children here,
    // and -3 leaves it closed.
    bool open;
    int32_t style;
    float color[3];
  } const cases[] = {
      {"UTF-16 after its mark", "<< /Title <FEFF00410042> >>", {0x41, 0x42}, -1, false, 0, {0, 0, 0}},
      {"PDFDocEncoding 0x80 is a bullet", "<< /Title <80> >>", {0x2022}, -1, false, 0, {0, 0, 0}},
      {"undefined codes and the euro", "<< /Title <7FA0AD> >>", {0xFFFD, 0x20AC, 0xFFFD}, -1, false, 0,
       {0, 0, 0}},
      {"an empty title is one zero", "<< /Title () >>", {0}, -1, false, 0, {0, 0, 0}},
      {"Count -3 stays closed", "<< /Title (a) /Count -3 >>", {'a'}, -1, false, 0, {0, 0, 0}},
      {"Count 2 opens", "<< /Title (a) /Count 2 >>", {'a'}, -1, true, 0, {0, 0, 0}},
      {"Dest before A", "<< /Title (a) /Dest [3 0 R /Fit] /A << /S /URI /URI (x:y) >> >>", {'a'},
       actionGoTo, false, 0, {0, 0, 0}},
      {"an A alone", "<< /Title (a) /A << /S /URI /URI (http://a.test) >> >>", {'a'}, actionURI, false,
       0, {0, 0, 0}},
      {"style flags", "<< /Title (a) /F 3 >>", {'a'}, -1, false, 3, {0, 0, 0}},
      {"C [0 0 1] is blue", "<< /Title (a) /C [0 0 1] >>", {'a'}, -1, false, 0, {0, 0, 1}},
      {"C of five numbers uses three", "<< /Title (a) /C [0.5 0.25 1 9 9] >>", {'a'}, -1, false, 0,
       {0.5f, 0.25f, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfViewer* viewer = load(WriteOutline("<< /First 5 0 R /Last 5 0 R >>", {c.item}));
    ASSERT_NE(viewer, nullptr);
    const PdfOutline* outline = viewer->pageView()->backend()->getOutline();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->items()->count(), 1);
    const PdfOutlineItem* item = outline->items()->at(0);
    // The title is compared by its length and not up to a zero, because an empty title is stored
    // as one zero unit with length 1.
    EXPECT_EQ(std::vector<uint32_t>(item->title(), item->title() + item->titleLength()), c.title);
    // An item may carry both /Dest and /A; the row with both expects actionGoTo, so the
    // destination wins and the URI is not looked at.
    EXPECT_EQ(item->action() != nullptr ? item->action()->getKind() : -1, c.action);
    EXPECT_EQ(item->startsOpen(), c.open);
    EXPECT_EQ(item->style(), c.style);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(item->color()[k], c.color[k]);
    EXPECT_FALSE(item->hasKids());
  }
}

// The walk follows /First and /Next and stops at an item it has already met, whether a sibling or
// an ancestor. In the first row object 5 leads to 6 and 6 back to 5, so the list is A, B; object 7
// is named by /Last but no /Next reaches it. /Last must still be a reference, or the outline is
// empty.
TEST_F(PdfOutlineTest, ChainsThatLoopListEveryItemOnce) {
  struct Case {
    const char* what;
    std::string outlines;
    std::vector<std::string> items;
    // The expected lines as flat() prints them. In the row with the ancestor, A1 keeps its place
    // at level 1 but gets no children, because its /First is A again.
    std::vector<std::string> flat;
  } const cases[] = {
      {"Next back to the first item", "<< /First 5 0 R /Last 7 0 R >>",
       {"<< /Title (A) /Next 6 0 R >>", "<< /Title (B) /Next 5 0 R >>", "<< /Title (never) >>"},
       {"0 A", "0 B"}},
      {"a child whose First leads back to its ancestor", "<< /First 5 0 R /Last 6 0 R >>",
       {"<< /Title (A) /First 7 0 R /Last 7 0 R /Count 1 /Next 6 0 R >>", "<< /Title (B) >>",
        "<< /Title (A1) /First 5 0 R /Last 5 0 R /Count 1 >>"},
       {"0 A", "1 A1", "0 B"}},
      {"a child that is its own First", "<< /First 5 0 R /Last 5 0 R >>",
       {"<< /Title (A) /First 5 0 R /Last 5 0 R /Count 1 >>"}, {"0 A"}},
      {"a Next out of the table", "<< /First 5 0 R /Last 6 0 R >>",
       {"<< /Title (A) /Next 900 0 R >>", "<< /Title (B) >>"}, {"0 A"}},
      {"a First that is no reference", "<< /First 5 /Last 5 0 R >>", {"<< /Title (A) >>"}, {}},
      {"a Last that is no reference", "<< /First 5 0 R /Last [5 0 R] >>", {"<< /Title (A) >>"}, {}},
      {"an item that is no dictionary", "<< /First 5 0 R /Last 6 0 R >>",
       {"[ /Title (A) ]", "<< /Title (B) >>"}, {}},
      {"no outline dictionary", "[5 0 R]", {"<< /Title (A) >>"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfViewer* viewer = load(WriteOutline(c.outlines, c.items));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(flat(viewer), c.flat);
    // The same walk again once the first has closed nothing: still once.
    EXPECT_EQ(flat(viewer), c.flat);
  }
  // A deep chain of children stops at the depth bound.
  std::vector<std::string> deep;
  // Item i is object 5 + i and its only child is object 6 + i, so object 5 leads to 6, 6 to 7 and
  // so on; the last, i = 199, has no child.
  for (int i = 0; i < 200; ++i) {
    deep.push_back(i + 1 < 200 ? "<< /Title (x) /First " + std::to_string(6 + i) + " 0 R /Last " +
                                     std::to_string(6 + i) + " 0 R >>"
                               : "<< /Title (x) >>");
  }
  PdfViewer* viewer = load(WriteOutline("<< /First 5 0 R /Last 5 0 R >>", deep));
  ASSERT_NE(viewer, nullptr);
  // There is one item per level, so the number of lines equals the number of levels walked, and
  // the bound cuts the chain of 200 there.
  EXPECT_EQ(int32_t(flat(viewer).size()), PdfOutline::kMaxDepth);
}

TEST_F(PdfOutlineTest, FlatListsPutChildrenAfterTheirParents) {
  // A (A1, A2 (A2a)), B
  PdfViewer* viewer = load(WriteOutline(
      "<< /First 5 0 R /Last 6 0 R >>",
      {"<< /Title (A) /First 7 0 R /Last 8 0 R /Next 6 0 R /Count 2 >>", "<< /Title (B) >>",
       "<< /Title (A1) /Next 8 0 R >>", "<< /Title (A2) /First 9 0 R /Last 9 0 R >>",
       "<< /Title (A2a) >>"}));
  ASSERT_NE(viewer, nullptr);
  PdfPageView* view = viewer->pageView();
  PdfOutlineList* list = view->getOutlineFlat(nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  // The rows are in depth-first order: a parent, then its whole subtree, then its next sibling. B
  // is object 6 yet comes last.
  struct Row {
    const char* title;
    const char* parent;  // "" none
    bool top;
  } const rows[] = {{"A", "", true}, {"A1", "A", false}, {"A2", "A", false},
                    {"A2a", "A2", false}, {"B", "", true}};
  ASSERT_EQ(list->count(), 5);
  for (int32_t i = 0; i < 5; ++i) {
    const PdfOutlineEntry* e = list->at(i);
    EXPECT_EQ(Utf8Of(e->item->title(), e->item->titleLength()), rows[i].title);
    const PdfOutlineEntry* p = e->getParent();
    EXPECT_EQ(p != nullptr ? Utf8Of(p->item->title(), p->item->titleLength()) : "", rows[i].parent);
    EXPECT_EQ(e->isTopLevel(), rows[i].top) << rows[i].title;
    // A parent has to be an entry of this same list, so that a caller can find its position.
    if (p != nullptr) EXPECT_GE(list->indexOf(p), 0);
  }
  // One level: the top, the children of A, none below A1.
  PdfOutlineList* top = view->getOutlineItems(nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->count(), 2);
  EXPECT_TRUE(top->at(0)->isTopLevel());
  // Asking with an entry gives that entry's direct children; asking with null, as above, gives the
  // top level.
  PdfOutlineList* kids = view->getOutlineItems(top->at(0));
  ASSERT_NE(kids, nullptr);
  EXPECT_EQ(kids->count(), 2);
  EXPECT_FALSE(kids->at(0)->isTopLevel());
  // In a one-level list the parent is null even for a child, since the parent entry is not in that
  // list. isTopLevel() is what tells the two apart; a null parent does not.
  EXPECT_EQ(kids->at(0)->getParent(), nullptr);
  // An item without children gives an empty list, not null, and that list has to be deleted as
  // well.
  PdfOutlineList* none = view->getOutlineItems(kids->at(0));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->count(), 0);
  // The lists go in the reverse order of their making, so the entry a list was asked with outlives
  // that list.
  delete none;
  delete kids;
  delete top;
  delete list;

  // The host's view of the same tree: handles are positions from 1.
  EXPECT_EQ(KrGetPDFTOCCount(0), 2);
  // Handles follow the flat order: 1 is A, 2 is A1, 3 is A2, 4 is A2a and 5 is B, while 0 asks for
  // the top level.
  EXPECT_EQ(KrGetPDFTOCCount(1), 2);  // A
  EXPECT_EQ(KrGetPDFTOCCount(3), 1);  // A2
  EXPECT_EQ(KrGetPDFTOCCount(2), 0);  // A1
  // Handles outside the outline, too large or negative, count as having no children.
  EXPECT_EQ(KrGetPDFTOCCount(99), 0);
  EXPECT_EQ(KrGetPDFTOCCount(-1), 0);
  KrPdfTocEntry entries[2];
  // The array must have room for the count of that parent; A has two children, hence two entries.
  ASSERT_EQ(KrGetPDFTOCList(1, entries), 2);
  EXPECT_EQ(entries[0].item, 2);
  EXPECT_STREQ(entries[0].szTitle, "A1");
  EXPECT_EQ(entries[0].nTitleLen, 2);
  EXPECT_EQ(entries[0].bHasKids, 0);
  EXPECT_EQ(entries[1].bHasKids, 1);
  EXPECT_EQ(entries[1].nBookmarkType, 9);  // no action
  // The title and address strings are the caller's to release, one by one; the address may be
  // null, as it is for an entry without a link.
  for (KrPdfTocEntry& e : entries) KrReleaseData(e.szTitle, 0), KrReleaseData(e.szURL, 0);
}

TEST_F(PdfOutlineTest, DocumentsWithoutOutlineGiveNoEntries) {
  PdfViewer* viewer = load(KrCorpusDir() + "/pdf/pdfium-hello_world.pdf", false);
  ASSERT_NE(viewer, nullptr);
  // The backend says null for a document without an outline, whereas the view still gives a list,
  // an empty one, so callers of the view need no null case for it.
  EXPECT_EQ(viewer->pageView()->backend()->getOutline(), nullptr);
  PdfOutlineList* top = viewer->pageView()->getOutlineItems(nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->count(), 0);
  delete top;
  EXPECT_TRUE(flat(viewer).empty());
  EXPECT_EQ(KrGetPDFTOCCount(0), 0);
  PdfViewerClose();
  // With no document open the host's queries answer 0, and a null array is accepted as there is
  // nothing to write.
  EXPECT_EQ(KrGetPDFTOCCount(0), 0);
  EXPECT_EQ(KrGetPDFTOCList(0, nullptr), 0);
}

// One line of the expected list. level is 0 at the top; state is "|" for an entry without
// children, "-" for one that starts open and "+" for one that starts closed; page counts from 1,
// with 0 for an entry that leads nowhere.
struct OutlineRow {
  int level;
  std::string state, title;
  int page;
};

// Reads five tab-separated fields a line: file, level, state, title, page. Blank lines and lines
// starting with "#" are skipped. std::stoi throws on a level or page that is no number, so a
// damaged line does not pass unnoticed.
std::vector<std::pair<std::string, std::vector<OutlineRow>>> ExpectedOutlines() {
  std::vector<std::pair<std::string, std::vector<OutlineRow>>> files;
  std::ifstream in(std::string(KR_PDF_TEST_DIR) + "/pdf-outline-expect.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, level, state, title, page;
    std::getline(fields, file, '\t');
    std::getline(fields, level, '\t');
    std::getline(fields, state, '\t');
    std::getline(fields, title, '\t');
    std::getline(fields, page, '\t');
    // Only the last group is compared, so the lines of one file have to stand together; split up,
    // they would make two groups, each checked against the whole outline.
    if (files.empty() || files.back().first != file) files.push_back({file, {}});
    // A level of "-" adds the file but no row, which makes the test expect an empty outline for
    // it.
    if (level != "-") files.back().second.push_back({std::stoi(level), state, title, std::stoi(page)});
  }
  return files;
}

TEST_F(PdfOutlineTest, CorpusOutlinesMatchTheReviewedListAndLeadToTheirPages) {
  const auto files = ExpectedOutlines();
  // A list that cannot be opened reads as no files, and the loop below would then pass without
  // checking anything.
  ASSERT_GE(files.size(), 5u);
  for (const auto& [file, rows] : files) {
    SCOPED_TRACE(file);
    PdfViewer* viewer = load(KrCorpusDir() + "/pdf/" + file, false);
    ASSERT_NE(viewer, nullptr);
    PdfPageView* view = viewer->pageView();
    PdfOutlineList* list = view->getOutlineFlat(nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // The sizes have to agree before rows[i] is read for each entry.
    ASSERT_EQ(list->count(), int32_t(rows.size()));
    for (int32_t i = 0; i < list->count(); ++i) {
      const PdfOutlineEntry* e = list->at(i);
      const OutlineRow& want = rows[size_t(i)];
      SCOPED_TRACE(want.title);
      int level = 0;
      for (const PdfOutlineEntry* p = e->getParent(); p != nullptr; p = p->getParent()) ++level;
      EXPECT_EQ(level, want.level);
      EXPECT_EQ(Utf8Of(e->item->title(), e->item->titleLength()), want.title);
      const std::string state = !e->hasKids() ? "|" : e->item->startsOpen() ? "-" : "+";
      EXPECT_EQ(state, want.state);
      PdfDestResolver resolver;
      resolver.init(e->item->action(), view->backend());
      // An entry whose action resolves to no page counts as page 0, the same value the list uses.
      const int32_t page = resolver.isValid() ? resolver.getPage() : 0;
      EXPECT_EQ(page, want.page);
    }
    // The host's entries, level by level, give the same titles; following
    // an entry shows its page with the destination's top in view.
    std::vector<std::string> titles;
    std::vector<int32_t> pending = {0};
    std::vector<int32_t> handles;
    // Held in a std::function so that it can call itself. Each title and handle is recorded before
    // the children are visited, which gives the same depth-first order as the flat list;
    // handles[i] and rows[i] therefore speak of the same entry. It returns nothing because
    // ASSERT_EQ needs a void function.
    std::function<void(int32_t)> walk = [&](int32_t parent) {
      const int32_t n = KrGetPDFTOCCount(parent);
      // At least one element, so that data() is a real address even when the parent has no
      // children.
      std::vector<KrPdfTocEntry> entries(size_t(n > 0 ? n : 1));
      ASSERT_EQ(KrGetPDFTOCList(parent, entries.data()), n);
      for (int32_t k = 0; k < n; ++k) {
        titles.push_back(entries[size_t(k)].szTitle != nullptr ? entries[size_t(k)].szTitle : "");
        handles.push_back(entries[size_t(k)].item);
        const int32_t handle = entries[size_t(k)].item;
        // The title was copied into titles above, so its buffer can go now.
        KrReleaseData(entries[size_t(k)].szTitle, 0);
        KrReleaseData(entries[size_t(k)].szURL, 0);
        if (entries[size_t(k)].bHasKids) walk(handle);
      }
    };
    walk(0);
    // handles grows together with titles, so this check also covers the handles[i] used below.
    ASSERT_EQ(titles.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(titles[i], rows[i].title);
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].page <= 0) continue;
      SCOPED_TRACE(rows[i].title);
      ASSERT_TRUE(viewer->gotoTocEntry(handles[i]));
      PdfDocView* c = view->controller();
      EXPECT_EQ(c->getCurrentPage(), rows[i].page);
      EXPECT_EQ(view->currentPage(), rows[i].page);
      // The destination's top (page units below the page's top edge) lies
      // in the view, unless the page top had to be kept.
      PdfDestResolver resolver;
      // Uses the action of the flat list's entry, which is why the list is deleted only after this
      // loop.
      resolver.init(list->at(int32_t(i))->item->action(), view->backend());
      int32_t x = 0, y = 0;
      resolver.getPosition(&x, &y);
      // y is in hundredths of the page height's unit and counts up from the bottom edge. The
      // subtraction turns it into a distance below the top, and 300 / 72 scales it to page units:
      // with a height of 792 and y of 70000, 792 - 700 = 92, and 92 * 300 / 72 is about 383.
      const double topUnits = (view->backend()->getPageHeight(rows[i].page) - y / 100.0) * 300 / 72;
      double vx = 0, vy = 0;
      c->pageToView(rows[i].page, 0, topUnits, &vx, &vy);
      // Leaves one unit of slack above the view's top edge.
      EXPECT_GE(vy, -1) << topUnits;
      EXPECT_LE(vy, c->viewHeight()) << topUnits;
    }
    delete list;
  }
}

TEST_F(PdfOutlineTest, HostEntriesCarryWebAddressesAndColours) {
  PdfViewer* viewer = load(KrCorpusDir() + "/pdf/pdfium-bookmarks.pdf", false);
  ASSERT_NE(viewer, nullptr);
  const int32_t n = KrGetPDFTOCCount(0);
  ASSERT_EQ(n, 3);
  std::vector<KrPdfTocEntry> entries(3);
  ASSERT_EQ(KrGetPDFTOCList(0, entries.data()), 3);
  EXPECT_STREQ(entries[1].szTitle, "Open Middle");
  EXPECT_EQ(entries[1].nBookmarkType, 3);
  ASSERT_NE(entries[1].szURL, nullptr);
  EXPECT_STREQ(entries[1].szURL, "https://theplay.test");
  EXPECT_EQ(entries[1].nURLLen, 20);
  EXPECT_NE(entries[1].color, nullptr);
  EXPECT_EQ(entries[0].szURL, nullptr);
  for (KrPdfTocEntry& e : entries) KrReleaseData(e.szTitle, 0), KrReleaseData(e.szURL, 0);
  // An entry without a page to go to changes nothing.
  const int32_t page = viewer->pageView()->currentPage();
  // The result is not checked here, only that the page stays; the two calls below must return
  // false.
  viewer->gotoTocEntry(1);
  EXPECT_EQ(viewer->pageView()->currentPage(), page);
  // Handle 0 means the top level in the count and list queries, but it is no entry that can be
  // followed.
  EXPECT_FALSE(viewer->gotoTocEntry(0));
  EXPECT_FALSE(viewer->gotoTocEntry(1000));
}

TEST_F(PdfOutlineTest, HostileOutlinesLinksAndDestinationsAreIgnored) {
  // Every hostile corpus file the engine opens: its outline read and each
  // entry followed, the links of its first page indexed and tapped, a
  // search run; none of it fails or loops.
  std::vector<std::string> names = {"pdfium-bookmarks_circular.pdf", "pdfium-named_dests.pdf"};
  std::ifstream manifest(KrCorpusDir() + "/pdf/MANIFEST.tsv");
  std::string line;
  // Drops the first line of the manifest before the names are read.
  std::getline(manifest, line);
  while (std::getline(manifest, line)) {
    const std::string name = line.substr(0, line.find('\t'));
    // rfind with position 0 can match only at the start, so this is a prefix test.
    if (name.rfind("hostile/", 0) == 0) names.push_back(name);
  }
  // Two names are built in, so a manifest that could not be read would leave the count at 2 and
  // fail here.
  ASSERT_GT(names.size(), 10u);
  int opened = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    PdfViewer* viewer = load(KrCorpusDir() + "/pdf/" + name, false);
    if (viewer == nullptr) continue;  // a file the engine cannot open at all
    ++opened;
    const std::vector<std::string> all = flat(viewer);
    // Handles run from 1 to the number of flat lines, so each listed entry is followed once,
    // whatever its target.
    for (int32_t h = 1; h <= int32_t(all.size()); ++h) viewer->gotoTocEntry(h);
    EXPECT_EQ(KrGetPDFTOCCount(0) <= int32_t(all.size()), true);
    PdfDocView* c = viewer->pageView()->controller();
    c->buildLinkIndex();
    // Stops after 50 links so that a page with a huge number of them does not hold up the run; a
    // page may also have no index at all.
    for (int32_t i = 0; c->linkIndex() != nullptr && i < c->linkIndex()->itemCount() && i < 50; ++i) {
      c->activateLink(i, 1);
    }
    agg::pod_bvector<PdfLinkResult*> links;
    c->getLinkResults(1, &links);
    // The results in the array belong to the caller, and this call releases them.
    PdfFreeLinkResults(&links);
    c->tap(10, 10);
    c->findText("zanzibar", 0, false, false);
  }
  // Files that fail to open are skipped above, so without this the loop could pass having tested
  // none.
  EXPECT_GT(opened, 5);
  // The outline loop of qpdf-outlines-with-loop.pdf: each item once.
  PdfViewer* looped = load(KrCorpusDir() + "/pdf/hostile/qpdf-outlines-with-loop.pdf", false);
  if (looped != nullptr) {
    std::vector<std::string> all = flat(looped);
    std::vector<std::string> unique = all;
    // Duplicates are dropped from a sorted copy, since std::unique sees only neighbours. Equal
    // sizes then mean that no "level title" line came up twice.
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    EXPECT_EQ(unique.size(), all.size());
    EXPECT_GT(all.size(), 0u);
  }
  // Named destinations of pdfium-named_dests.pdf, in the name tree and the
  // old "Dests" dictionary: a page index (from 0), a page reference, an
  // index past the document (the resolver says so; following it does
  // nothing), a reference to no page, a name without a destination.
  PdfViewer* viewer = load(KrCorpusDir() + "/pdf/pdfium-named_dests.pdf", false);
  ASSERT_NE(viewer, nullptr);
  struct Case {
    const char* name;
    // A page of 12 is what the resolver reports for an index past this two-page document, and 0 is
    // what a reference to no page gives; both are valid to the resolver, unlike -1.
    int32_t page;  // -1: no destination
  } const cases[] = {{"First", 2},         {"Next", 2},        {"FirstAlternate", 12},
                     {"LastAlternate", 0}, {"WrongKey", -1},   {"Missing", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfObject name;
    name.initString(new PdfString(c.name));
    PdfLinkGoTo* go = new PdfLinkGoTo(&name);
    // The name is freed while the action is still to be used, so the action must not depend on it.
    name.free();
    PdfDestResolver resolver;
    resolver.init(go, viewer->pageView()->backend());
    EXPECT_EQ(resolver.isValid() ? resolver.getPage() : -1, c.page);
    resolver.release();
    const int32_t before = viewer->pageView()->currentPage();
    viewer->pageView()->activateAction(go);
    // For a target outside pages 1 to 2 the view has to stay where the previous case left it,
    // which is why the page is read before the action runs.
    if (c.page < 1 || c.page > 2) EXPECT_EQ(viewer->pageView()->currentPage(), before);
    if (c.page == 2) EXPECT_EQ(viewer->pageView()->currentPage(), 2);
    // activateAction borrows the action; deleting it stays with the test.
    delete go;
  }
}

// Each unit is cut to 16 bits and encoded by itself in one to three bytes, up to the first zero.
// 0x20AC gives E2 82 AC, and 0x10041 is cut to 0x41, one byte. A surrogate pair thus takes six
// bytes, three for each half.
TEST_F(PdfOutlineTest, TextGoesToTheHostAsUtf8) {
  struct Case {
    const char* what;
    std::vector<uint32_t> units;
    std::string bytes;
  } const cases[] = {
      {"ASCII", {0x41}, "\x41"},
      {"two bytes", {0xE9}, "\xC3\xA9"},
      {"three bytes", {0x20AC}, "\xE2\x82\xAC"},
      // Halves one by one: the host's string maker takes modified UTF-8,
      // which has no 4-byte forms.
      {"a pair is two halves", {0xD83D, 0xDE00}, "\xED\xA0\xBD\xED\xB8\x80"},
      {"a lone half", {0xD800}, "\xED\xA0\x80"},
      {"a low half first", {0xDC00, 0x41}, "\xED\xB0\x80\x41"},
      {"values keep their low 16 bits", {0x10041}, "\x41"},
      {"a zero unit ends the text", {0x41, 0, 0x42}, "\x41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8Of(c.units.data(), int32_t(c.units.size())), c.bytes);
    std::vector<KrChar> wide;
    // The same units, cut to 16 bits, go through the KrString converter as well, and both
    // converters must agree on the bytes.
    for (uint32_t u : c.units) wide.push_back(KrChar(uint16_t(u)));
    char* s = PdfStringToUtf8(KrString(wide.data(), uint32_t(wide.size())));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s), c.bytes);
    PdfMem::free(s);
  }
  // Null units or a length of zero give null instead of an empty buffer, and a null KrString does
  // the same below, so callers have to expect null.
  EXPECT_EQ(PdfUtf16ToUtf8(nullptr, 3), nullptr);
  const uint32_t one = 0x41;
  EXPECT_EQ(PdfUtf16ToUtf8(&one, 0), nullptr);
  EXPECT_EQ(PdfStringToUtf8(KrString()), nullptr);

  // The way back is more generous than the way out: it reads the standard four-byte form F0 9F 98
  // 80 as well as the two three-byte halves, and both give the pair D83D DE00.
  struct Back {
    const char* bytes;
    std::vector<uint16_t> units;
  } const back[] = {
      {"\xC3\xA9\x41", {0xE9, 0x41}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
      {"\xED\xA0\xBD\xED\xB8\x80", {0xD83D, 0xDE00}},  // what the host's strings give back
      {"", {}},
  };
  for (const Back& b : back) {
    const KrString s = PdfUtf8ToString(b.bytes);
    std::vector<uint16_t> got;
    for (int32_t i = 0; i < s.length(); ++i) got.push_back(s.unicode()[i].ucs);
    EXPECT_EQ(got, b.units) << b.bytes;
  }
  EXPECT_FALSE(PdfUtf8ToString("").isNull());
  EXPECT_TRUE(PdfUtf8ToString(nullptr).isNull());
}

}  // namespace
