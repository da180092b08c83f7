// The catalog's lazy page walk, inherited page attributes and name trees
// over small files made here, including hostile page trees.
#include <gtest/gtest.h>

#include <string>

#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/parse/PdfXRef.h"

namespace {

// A file, its table and its catalog (loaded with the strict first walk).
struct Doc {
  // Every object must be in f before this runs: finish() closes the file, and the table and
  // catalog are then built over its bytes. A failed load is not reported here, so tests that care
  // ask isOk().
  explicit Doc(PdfTestFile& f) {
    f.finish();
    str = PdfTestStream(f.bytes);
    xref = new PdfXRef(str);
    cat = new PdfCatalog();
    cat->load(xref);
  }
  // Goes in reverse order of creation, because the catalog was loaded from the table and the table
  // reads from the stream.
  ~Doc() {
    delete cat;
    delete xref;
    delete str;
  }
  // All three are owned and deleted above. Pass a Doc by reference only: a copy would delete the
  // same objects a second time.
  PdfMemStream* str;
  PdfXRef* xref;
  PdfCatalog* cat;
};

// Object 1 is the catalog, 2 the root page node; answers the file.
PdfTestFile Tree(const std::string& rootNode) {
  // Objects are numbered in the order they are added, so the caller's first add() becomes object
  // 3, the number the root's Kids usually name.
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  f.add(rootNode);
  return f;
}

class PdfCatalogTest : public KrTestHeap {};

// Page 1 (object 3) takes its media box, rotation and resources from the root. Page 2 (object 5)
// sits one level deeper: node 4 overrides the media box, the page itself the rotation, and the
// resources still come from the root two levels up.
TEST_F(PdfCatalogTest, PagesLoadInOrderAndInheritAttributes) {
  PdfTestFile f = Tree(
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 3 /MediaBox [0 0 500 700] /Rotate 90 "
      "/Resources << /Font << >> >> >>");
  f.add("<< /Type /Page /Parent 2 0 R /CropBox [10 10 490 690] >>");
  f.add("<< /Type /Pages /Parent 2 0 R /Kids [5 0 R] /Count 1 /MediaBox [612 792 0 0] >>");
  f.add("<< /Type /Page /Parent 4 0 R /Rotate -90 >>");
  Doc d(f);
  ASSERT_TRUE(d.cat->isOk());
  // Has to come before the getPage() calls below, which load further pages and raise this number.
  EXPECT_EQ(d.cat->getPagesLoaded(), 1);  // lazily: only the first page
  // This is the root's declared "Count", not the number of pages found.
  EXPECT_EQ(d.cat->getNumPages(), 3);
  PdfPage* p1 = d.cat->getPage(1);
  ASSERT_NE(p1, nullptr);
  EXPECT_EQ(p1->getMediaBox()->x2, 500);
  EXPECT_EQ(p1->getCropBox()->x1, 10);
  EXPECT_EQ(p1->getRotate(), 90);
  EXPECT_NE(p1->getAttrs()->getResourceDict(), nullptr);
  PdfPage* p2 = d.cat->getPage(2);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p2->getNum(), 2);
  EXPECT_EQ(p2->getRefNum(), 5);
  EXPECT_EQ(p2->getMediaBox()->x1, 0);  // swapped into order
  EXPECT_EQ(p2->getMediaBox()->x2, 612);
  EXPECT_EQ(p2->getCropBox()->y2, 792);  // no crop box: the media box
  // -90 is brought into the range 0 to 270 by adding a full turn.
  EXPECT_EQ(p2->getRotate(), 270);
  EXPECT_NE(p2->getAttrs()->getResourceDict(), nullptr);
  EXPECT_EQ(d.cat->getPage(3), nullptr);  // "Count" says 3, the tree holds 2
  // Takes an object number and generation and answers the page number. Object 4 is an inner node,
  // not a page, so it gets 0; page numbers start at 1.
  EXPECT_EQ(d.cat->findPage(5, 0), 2);
  EXPECT_EQ(d.cat->findPage(4, 0), 0);
  EXPECT_EQ(d.cat->getPage(0), nullptr);
  EXPECT_EQ(d.cat->getPage(-1), nullptr);
  EXPECT_EQ(d.cat->getPageRef(1)->num, 3);
}

// A real "Count" is cut to its whole part, 2.9 to 2, and pages past it are refused although the
// tree has five kids. Naming the same leaf repeatedly is allowed: each mention is a page of its
// own.
TEST_F(PdfCatalogTest, CountBelowTheTreeStopsThere) {
  PdfTestFile f = Tree("<< /Type /Pages /Kids [3 0 R 3 0 R 3 0 R 3 0 R 3 0 R] /Count 2.9 >>");
  f.add("<< /Type /Page >>");
  Doc d(f);
  EXPECT_EQ(d.cat->getNumPages(), 2);
  EXPECT_NE(d.cat->getPage(2), nullptr);
  EXPECT_EQ(d.cat->getPage(3), nullptr);
}

TEST_F(PdfCatalogTest, BoxesAndRotation) {
  struct Case {
    const char* entries;
    // A media box that is empty, has a non-number or has five entries is replaced by 612 x 792.
    // The crop box is then cut to the media box in use: [-50 10 250 290] in 200 x 300 gives [0 10
    // 200 290]. In the last row the crop lies outside the rejected box but inside the replacement,
    // so it stays whole.
    PdfBox media, crop;
    // Whole turns are taken off, so 450 gives 90 and -720 gives 0. An angle that is no multiple of
    // 90, or one written as a real such as 90.0, counts as 0.
    int rotate;
  } cases[] = {
      {"", {0, 0, 612, 792}, {0, 0, 612, 792}, 0},
      {"/MediaBox [0 0 0 0] /Rotate 450", {0, 0, 612, 792}, {0, 0, 612, 792}, 90},
      {"/MediaBox [0 0 200 300] /CropBox [-50 10 250 290] /Rotate 45", {0, 0, 200, 300}, {0, 10, 200, 290}, 45},
      {"/MediaBox [0 0 200 300] /CropBox [50 -10 150 400] /Rotate 90.0", {0, 0, 200, 300}, {50, 0, 150, 300}, 0},
      {"/MediaBox [0 0 200 /x] /Rotate -720", {0, 0, 612, 792}, {0, 0, 612, 792}, 0},
      {"/MediaBox [0 0 200 300 5] /CropBox [300 300 400 400]", {0, 0, 612, 792}, {300, 300, 400, 400}, 0},
  };
  for (const Case& c : cases) {
    PdfTestFile f = Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add(std::string("<< /Type /Page ") + c.entries + " >>");
    Doc d(f);
    PdfPage* p = d.cat->getPage(1);
    ASSERT_NE(p, nullptr) << c.entries;
    const PdfBox* m = p->getMediaBox();
    const PdfBox* cr = p->getCropBox();
    EXPECT_EQ(m->x1, c.media.x1) << c.entries;
    EXPECT_EQ(m->y1, c.media.y1) << c.entries;
    EXPECT_EQ(m->x2, c.media.x2) << c.entries;
    EXPECT_EQ(m->y2, c.media.y2) << c.entries;
    EXPECT_EQ(cr->x1, c.crop.x1) << c.entries;
    EXPECT_EQ(cr->y1, c.crop.y1) << c.entries;
    EXPECT_EQ(cr->x2, c.crop.x2) << c.entries;
    EXPECT_EQ(cr->y2, c.crop.y2) << c.entries;
    EXPECT_EQ(p->getRotate(), c.rotate) << c.entries;
  }
}

TEST_F(PdfCatalogTest, StrictFirstPageAndLenientLaterPages) {
  {
    // A leaf with neither "Type" nor "Kids" is not a page to the opening walk.
    PdfTestFile f = Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /MediaBox [0 0 10 10] >>");
    Doc d(f);
    EXPECT_FALSE(d.cat->isOk());
    EXPECT_NE(d.cat->getPage(1), nullptr);  // but the lenient walk takes it
  }
  {
    // Wrong "Contents" type: the page is unusable and the walk stops there.
    PdfTestFile f = Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
    f.add("<< /Type /Page >>");
    f.add("<< /Type /Page /Contents 7 >>");
    Doc d(f);
    // Loading walks only as far as the first page, so the bad second page does not show here.
    EXPECT_TRUE(d.cat->isOk());
    // Page 2 is asked for first, to show that its failure does not cost the good page before it.
    EXPECT_EQ(d.cat->getPage(2), nullptr);
    EXPECT_NE(d.cat->getPage(1), nullptr);
  }
}

TEST_F(PdfCatalogTest, HostileTreesEndInBoundedTime) {
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "2 0 R ";
  struct Case {
    std::string root;
    // Most rows do not use it; in the first row it is an inner node that leads back to the root
    // and on to the page, object 4.
    const char* extra;  // object 3
    int pages;          // pages that load
  } cases[] = {
      // Kids that lead back to the node itself or to an ancestor.
      {"<< /Type /Pages /Kids [2 0 R 3 0 R 2 0 R] /Count 3 >>", "<< /Type /Pages /Kids [2 0 R 4 0 R] >>", 1},
      {"<< /Type /Pages /Kids [" + many + "] /Count 100000 >>", "<< >>", 0},
      // Missing or broken Kids.
      {"<< /Type /Pages /Count 5 >>", "<< >>", 0},
      {"<< /Type /Pages /Kids 3 0 R /Count 5 >>", "<< /Type /Page >>", 0},
      {"<< /Type /Pages /Kids [5] /Count 5 >>", "<< >>", 0},
      {"<< /Type /Pages /Kids [99 0 R] /Count 5 >>", "<< >>", 0},
      // A two-billion "Count" costs only the pages that exist.
      {"<< /Type /Pages /Kids [4 0 R] /Count 2147483647 >>", "<< >>", 1},
  };
  for (const Case& c : cases) {
    PdfTestFile f = Tree(c.root);
    f.add(c.extra);
    // Object 4 is a good page in each file. It counts only in the rows whose tree reaches it, the
    // first and the last.
    f.add("<< /Type /Page >>");
    Doc d(f);
    // The limit of 10 in the loop keeps the test itself short should a looping tree go on yielding
    // pages.
    int loaded = 0;
    while (loaded < 10 && d.cat->getPage(loaded + 1) != nullptr) ++loaded;
    EXPECT_EQ(loaded, c.pages) << c.root.substr(0, 60);
    // In the rows with a huge "Count" this number is within the declared range, so the refusal has
    // to come from the tree running out.
    EXPECT_EQ(d.cat->getPage(100000), nullptr);
  }
}

TEST_F(PdfCatalogTest, SharedNodesAreWalkedOnce) {
  // 40 levels, each node naming the next one twice: walked naively this is
  // 2^40 visits; each node is entered once.
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R >>");
  for (int i = 0; i < 40; ++i) {
    // Node i is object 2 + i and names object 3 + i, so the last node, 41, names object 42, the
    // page added after the loop.
    int next = 3 + i;
    f.add("<< /Type /Pages /Kids [" + std::to_string(next) + " 0 R " + std::to_string(next) +
          " 0 R] /Count 4 >>");
  }
  f.add("<< /Type /Page >>");
  Doc d(f);
  EXPECT_TRUE(d.cat->isOk());
  // The deepest node names the page twice; every higher second kid is skipped.
  EXPECT_NE(d.cat->getPage(2), nullptr);
  // "Count" is 4 on each node, so the limit here is the skipped second kids and not the count.
  EXPECT_EQ(d.cat->getPage(3), nullptr);
}

TEST_F(PdfCatalogTest, ManyPagesResumeWhereTheWalkStopped) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R /URI << /Base (http://example.com/) >> >>");
  std::string kids;
  for (int i = 0; i < 100; ++i) kids += std::to_string(3 + i) + " 0 R ";
  f.add("<< /Type /Pages /Kids [" + kids + "] /Count 10000 >>");
  for (int i = 0; i < 100; ++i) {
    std::string leaves;
    // Objects 3 to 102 are the inner nodes and the pages start at 103, so page n is object 102 +
    // n.
    for (int j = 0; j < 100; ++j) leaves += std::to_string(103 + i * 100 + j) + " 0 R ";
    f.add("<< /Type /Pages /Kids [" + leaves + "] /Count 100 >>");
  }
  for (int i = 0; i < 10000; ++i) f.add("<< /Type /Page /Rotate " + std::to_string(i % 4 * 90) + " >>");
  Doc d(f);
  ASSERT_TRUE(d.cat->isOk());
  ASSERT_NE(d.cat->getBaseURI(), nullptr);
  EXPECT_EQ(d.cat->getBaseURI()->cmp("http://example.com/"), 0);
  ASSERT_NE(d.cat->getPage(150), nullptr);
  // Page 150 is the 50th leaf of the second inner node. The walk stops in the middle of that node,
  // and the next call has to carry on from there without losing or repeating a leaf.
  EXPECT_EQ(d.cat->getPagesLoaded(), 150);
  ASSERT_NE(d.cat->getPage(10000), nullptr);
  // The last page was made with i = 9999, and 9999 % 4 is 3, so 3 x 90.
  EXPECT_EQ(d.cat->getPage(10000)->getRotate(), 270);
  EXPECT_EQ(d.cat->getPage(10000)->getRefNum(), 103 + 9999);
  EXPECT_EQ(d.cat->getPage(10001), nullptr);
}

TEST_F(PdfCatalogTest, NameTreesSearchLeavesAndSurviveLoops) {
  PdfTestFile f;
  f.add("<< /Type /Catalog /Pages 2 0 R /Names << /Dests 4 0 R >> /Dests << /a [3 0 R /Fit] >> >>");
  f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.add("<< /Type /Page >>");
  f.add("<< /Kids [5 0 R 6 0 R 4 0 R] >>");              // 4: root, names itself
  f.add("<< /Names [(alpha) 1 (beta) 2] /Kids [4 0 R] >>");  // 5: back to the root
  // The first name is a reference to object 7, the string "gamma", so names must be resolved
  // before they are compared.
  f.add("<< /Names [7 0 R 3 (zeta) 4] /Kids [6 0 R] >>");    // 6: itself
  f.add("(gamma)");
  Doc d(f);
  PdfNameTree* tree = d.cat->getDestsTree();
  ASSERT_NE(tree, nullptr);
  // Two names from node 5 and two from node 6, each counted once although the nodes lead back to
  // the root and to themselves.
  EXPECT_EQ(tree->getCount(), 4);
  struct {
    const char* name;
    // -1 marks a name that is not in the tree.
    int value;
  } hits[] = {{"alpha", 1}, {"beta", 2}, {"gamma", 3}, {"zeta", 4}, {"delta", -1}, {"", -1}};
  for (const auto& h : hits) {
    PdfString key(h.name);
    PdfObject out;
    bool found = tree->lookup(&key, &out);
    EXPECT_EQ(found, h.value >= 0) << h.name;
    if (found) {
      EXPECT_TRUE(out.isInt() && out.intg == h.value) << h.name;
    } else {
      EXPECT_TRUE(out.isNull());
    }
    out.free();
  }
  // The catalog's own "Dests" dictionary is separate from the name tree under "Names"; this file
  // has both.
  EXPECT_TRUE(d.cat->getDests()->isDict());
  EXPECT_TRUE(d.cat->getOutline()->isNull());
  EXPECT_EQ(d.cat->readMetadata(), nullptr);
}

}  // namespace

namespace {

TEST_F(PdfCatalogTest, APageListsItsLinksInOrderAndTheyOutliveItsList) {
  PdfTestFile f = Tree("<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  f.add("<< /Type /Page /MediaBox [0 0 200 200] /Annots ["
        "<< /Subtype /Link /Rect [0 0 10 10] /A << /S /URI /URI (http://a) >> >> "
        "<< /Subtype /Square /Rect [0 0 50 50] >> "
        "<< /Subtype /Link /Rect [20 20 30 30] /Dest [3 0 R /Fit] >>] >>");
  f.add("<< /Type /Page /MediaBox [0 0 200 200] >>");
  Doc d(f);
  PdfPage* page = d.cat->getPage(1);
  ASSERT_NE(page, nullptr);
  // The caller owns the list and deletes it, also when it is empty, as for page 2 below.
  PdfLinks* links = page->getLinks(d.cat);
  ASSERT_NE(links, nullptr);
  // The square between the two links is left out, and the links keep their order in "Annots".
  ASSERT_EQ(links->count(), 2);
  EXPECT_EQ(links->at(0)->kind(), kPdfAnnotLink);
  EXPECT_EQ(links->at(1)->kind(), kPdfAnnotLink);
  EXPECT_NE(links->at(0), links->at(1));
  EXPECT_EQ(links->at(2), nullptr);
  delete links;
  // The page's own list still holds them.
  ASSERT_NE(page->getAnnots(d.cat), nullptr);
  EXPECT_EQ(page->getAnnots(d.cat)->getCount(), 3);
  // A page without annotations has none.
  PdfLinks* none = d.cat->getPage(2)->getLinks(d.cat);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->count(), 0);
  delete none;
}

TEST_F(PdfCatalogTest, RemovingAnAnnotationRewritesAnnotsWhereItLives) {
  // Object 3 the page, 4 an Annots array (when indirect), 5 and 6 squares.
  struct Case {
    const char* what;
    const char* annots;     // the page's Annots value
    const char* arrayObj;   // object 4
    // When set, the "Annots" key and the array object must both be gone; otherwise one reference,
    // to object 6, must remain.
    bool emptied;           // the last annotation went
  } cases[] = {
      {"indirect, the only one", "4 0 R", "[5 0 R]", true},
      {"indirect, one of two", "4 0 R", "[5 0 R 6 0 R]", false},
      {"direct, one of two", "[5 0 R 6 0 R]", "[]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdfTestFile f = Tree("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add(std::string("<< /Type /Page /MediaBox [0 0 200 200] /Annots ") + c.annots + " >>");
    // Added in the direct case too, where nothing names it, so that the squares are objects 5 and
    // 6 in each row.
    f.add(c.arrayObj);
    f.add("<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>");
    f.add("<< /Type /Annot /Subtype /Square /Rect [20 20 30 30] >>");
    Doc d(f);
    PdfPage* page = d.cat->getPage(1);
    ASSERT_NE(page, nullptr);
    // Builds the page's list before the removal, so the count of 1 at the end shows that the
    // earlier list is not still being answered.
    ASSERT_NE(page->getAnnots(d.cat), nullptr);
    page->removeAnnot(5, 0);
    EXPECT_EQ(d.xref->getEntry(5)->type, xrefEntryFree);
    // The page as the table holds it (what a save writes).
    PdfObjectHolder stored, annots, list;
    d.xref->fetch(3, 0, stored.get());
    ASSERT_TRUE(stored->isDict());
    // Looked up without following references: a leftover reference to the freed array would show
    // as a reference here, not pass for null.
    stored->dict->lookupNF("Annots", annots.get());
    if (c.emptied) {
      EXPECT_TRUE(annots->isNull());
      EXPECT_FALSE(page->getPageDict()->hasKey("Annots"));
      EXPECT_EQ(d.xref->getEntry(4)->type, xrefEntryFree);
      continue;
    }
    // From here on both forms are handled alike: a reference is followed to its array, and a
    // direct array is taken as it is.
    annots->fetch(d.xref, list.get());
    ASSERT_TRUE(list->isArray());
    ASSERT_EQ(list->array->getLength(), 1);
    PdfObjectHolder kept;
    // Read unresolved as well, since the object number of the remaining entry is what tells the
    // two squares apart.
    list->array->getNF(0, kept.get());
    ASSERT_TRUE(kept->isRef());
    EXPECT_EQ(kept->ref.num, 6);
    ASSERT_NE(page->getAnnots(d.cat), nullptr);
    EXPECT_EQ(page->getAnnots(d.cat)->getCount(), 1);
  }
}

}  // namespace
