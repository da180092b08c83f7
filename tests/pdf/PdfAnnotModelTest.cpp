// The annotation model read from page dictionaries and made by the
// program: rectangles, opacity, texts, borders, colours, quadrilaterals
// and ink lists, with the limits a hostile file meets; the change path
// (date and change mark); the appearances of new markups and notes; form
// widgets' appearances built from their fields.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "PdfTestOpen.h"
#include "PdfTestPdf.h"
#include "common/KrTestHeap.h"
#include "pdf/annot/PdfAnnot.h"
#include "pdf/annot/PdfAnnotKinds.h"
#include "pdf/base/PdfArray.h"
#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfString.h"
#include "pdf/doc/PdfCatalog.h"
#include "pdf/doc/PdfPage.h"
#include "pdf/parse/PdfXRef.h"
#include "pdf/stream/PdfStream.h"

namespace {

using Obj = PdfObjectHolder;

// The stream is reset first, so the text is read from its start even when something has read from
// it before. An empty stream gives an empty string.
std::string ReadAll(PdfStream* s) {
  std::string out;
  s->reset();
  // An int rather than a char keeps the -1 that ends the loop apart from a data byte of 0xFF.
  int c;
  while ((c = s->getChar()) != -1) out.push_back(static_cast<char>(c));
  return out;
}

// The length is passed on instead of relying on a closing NUL, because UTF-16 texts hold NUL bytes
// in the middle. A null pointer becomes a readable marker, so a missing entry fails a comparison
// instead of crashing the test.
std::string Text(const PdfString* s) {
  return s == nullptr ? std::string("<null>") : std::string(s->getCString(), size_t(s->getLength()));
}

// Fixture with one document and the annotation list of its single page. A test calls open() first
// and then reaches annotations by object number through byNum(), which needs the list that open()
// made.
class PdfAnnotModelTest : public KrTestHeap {
 protected:
  void TearDown() override {
    // The list was built from the document's object table and catalog, so it goes before the
    // document, and both go before the base class is torn down. After a failed open() either
    // pointer may still be null, which delete accepts.
    delete list;
    list = nullptr;
    delete doc;
    doc = nullptr;
    KrTestHeap::TearDown();
  }

  // A 200 x 200 point page with `annots` as its Annots value, objects
  // numbered from 4; `catalogExtra` goes into the catalog.
  bool open(const std::string& annots, const std::vector<std::string>& objects,
            const std::string& catalogExtra = "") {
    // The catalog, page tree and page are added first, in this order, because the references 2 0 R
    // and 3 0 R inside them and the tests' numbering from 4 depend on it. The method overwrites
    // doc and list without freeing them, so a test that opens several documents must delete the
    // old pair itself.
    PdfTestFile f;
    f.add("<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
    f.add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots " + annots + " >>");
    for (const std::string& o : objects) f.add(o);
    f.finish();
    // Process id and test name go into the path, so tests running at the same time do not write
    // over each other's file.
    const std::string path = ::testing::TempDir() + "/pdf-annot-model-" +
                             std::to_string(getpid()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                             ".pdf";
    std::ofstream(path, std::ios::binary) << "%PDF-1.4\n" << f.bytes;
    int err = 0;
    doc = PdfTestOpen(path, nullptr, nullptr, &err);
    // The name is removed before the result is checked, so an early return leaves no file behind.
    // On POSIX a file that is still open stays readable after its name is gone.
    std::remove(path.c_str());
    // On this failure list stays null while doc may already be set; TearDown frees whichever
    // exists. Callers must stop on false, since byNum() would use the null list.
    if (doc == nullptr || err != 0 || !doc->loadCatalog()) return false;
    PdfPage* page = doc->getCatalog()->getPage(1);
    if (page == nullptr) return false;
    list = new PdfPageAnnots(doc->getXRef(), doc->getCatalog(), page->getAnnotsNF());
    return true;
  }
  // The annotation with own object `num`.
  PdfAnnot* byNum(int32_t num) { return list->findByRef(num, 0); }
  // The normal appearance's content (resolved when a reference).
  std::string appearanceText(PdfAnnot* a) {
    // A referenced appearance is fetched and a direct one copied, so the holder has a value of its
    // own to free in either case. Anything but a stream gives an empty string, which makes a later
    // search for drawing operators fail visibly.
    Obj ap;
    const PdfObject* n = a->appearance();
    if (n->isRef()) {
      doc->getXRef()->fetch(n->ref.num, n->ref.gen, ap.get());
    } else {
      const_cast<PdfObject*>(n)->copy(ap.get());
    }
    return ap->isStream() ? ReadAll(ap->stream) : std::string();
  }

  // Owned by the fixture, as is the list below; both are null until open() succeeds.
  PdfDocument* doc = nullptr;
  PdfPageAnnots* list = nullptr;
};

TEST_F(PdfAnnotModelTest, CommonEntriesFollowTheirReadingRules) {
  ASSERT_TRUE(open("[4 0 R 5 0 R 6 0 R 7 0 R]",
                   {
                       // 4: a backwards rectangle, an integer CA, 8-bit text
                       // with a stray byte, a NUL and more after it.
                       "<< /Subtype /Square /Rect [50 60 10 20] /CA 0 /Contents (a\xA9\xC3\xA9z\\000tail) "
                       "/T (Ann) /Subj (S) /NM (n-1) /M (D:20200101000000Z) /F 36 >>",
                       // 5: real CA, UTF-16 contents, a Border array.
                       "<< /Subtype /Square /Rect [0 0 10 10] /CA 0.5 /Contents <FEFF00480069> "
                       "/Border [0 0 3] >>",
                       // 6: BS wins over Border; one grey component.
                       "<< /Subtype /Circle /Rect [0 0 10 10] /BS << /W 2 /S /D /D [3 2] >> "
                       "/Border [0 0 7] /C [0.5] >>",
                       // 7: five colour elements give none; no border names 1.
                       "<< /Subtype /Circle /Rect [0 0 10 10] /C [1 0 0 0 1] >>",
                   }));
  ASSERT_EQ(list->getCount(), 4);
  PdfAnnot* a = byNum(4);
  ASSERT_NE(a, nullptr);
  float x1, y1, x2, y2;
  // The file gives [50 60 10 20]; the corners come back sorted, with the smaller x and y first.
  a->getRect(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y1, 20);
  EXPECT_EQ(x2, 50);
  EXPECT_EQ(y2, 60);
  EXPECT_EQ(a->opacity(), 1.0f);  // an integer CA is not read
  // The lone byte A9 is not valid UTF-8 and becomes a space, while the pair C3 A9 is kept. The
  // octal escape \000 in the PDF string is a NUL that ends the text, so "tail" is dropped.
  EXPECT_EQ(Text(a->contents()), "a \xC3\xA9z");
  EXPECT_EQ(Text(a->title()), "Ann");
  EXPECT_EQ(Text(a->subject()), "S");
  EXPECT_EQ(Text(a->uniqueName()), "n-1");
  EXPECT_EQ(Text(a->modified()), "D:20200101000000Z");
  // 36 is 32 + 4, the NoView and Print flags. That is why the annotation is hidden on screen
  // (false) and shown when printing (true).
  EXPECT_EQ(a->flags(), 36u);
  EXPECT_FALSE(a->isVisible(false));  // NoView
  EXPECT_TRUE(a->isVisible(true));
  EXPECT_EQ(a->refNum(), 4);

  PdfAnnot* b = byNum(5);
  ASSERT_NE(b, nullptr);
  EXPECT_FLOAT_EQ(b->opacity(), 0.5f);
  // UTF-16 text is kept as raw bytes with its byte-order mark. The explicit length 6 is needed
  // because the literal holds NULs that would otherwise cut it short.
  EXPECT_EQ(Text(b->contents()), std::string("\xFE\xFF\0H\0i", 6));
  // The width is the third number of the Border array; the first two are corner radii.
  EXPECT_EQ(b->borderWidth(), 3.0f);
  EXPECT_TRUE(b->isVisible(false));
  // Without an F entry the flags are 0, so the annotation shows on screen but not in print.
  EXPECT_FALSE(b->isVisible(true));  // no Print flag

  PdfAnnot* c = byNum(6);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->border(), nullptr);
  // 2 comes from the W of BS; a 7 here would mean that the Border array had been taken instead.
  EXPECT_EQ(c->borderWidth(), 2.0f);
  EXPECT_EQ(c->border()->style(), kPdfBorderDashed);
  ASSERT_EQ(c->border()->dashCount(), 2);
  EXPECT_EQ(c->border()->dashes()[0], 3.0f);
  // 0.5 times 255 is 127.5, cut to 127 or 7F, and the single grey value fills red, green and blue.
  // The top byte is full alpha.
  EXPECT_EQ(c->getDisplayColor(), 0xFF7F7F7Fu);  // each component times 255, cut

  PdfAnnot* d = byNum(7);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->borderWidth(), 1.0f);
  ASSERT_NE(d->color(), nullptr);
  // A colour array of unusable length still yields a colour object, but with no components, so
  // code must look at count and not just at the pointer.
  EXPECT_EQ(d->color()->count, 0);
}

TEST_F(PdfAnnotModelTest, QuadrilateralsPointsAndInkListsAreBounded) {
  // 4: quadrilaterals inside the rectangle; 5: one point outside; 6: not a
  // multiple of eight; 7: ink with one non-array path and an odd list.
  std::string manyPaths = "[";
  // 5000 paths are meant to lie above kMaxPaths. If that limit is raised past 5000, this number
  // has to grow too, or the check on the path count fails.
  for (int i = 0; i < 5000; ++i) manyPaths += "[1 1 2 2]";
  manyPaths += "]";
  ASSERT_TRUE(open("[4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R]",
                   {
                       "<< /Subtype /Highlight /Rect [0 0 100 20] /QuadPoints [0 20 100 20 0 0 100 "
                       "0 10 20 50 20 10 0 50 0] >>",
                       "<< /Subtype /Highlight /Rect [0 0 100 20] /QuadPoints [0 20 100 20 0 0 101 "
                       "0] >>",
                       "<< /Subtype /Underline /Rect [0 0 100 20] /QuadPoints [0 20 100 20 0 0] >>",
                       "<< /Subtype /Ink /Rect [0 0 100 100] /InkList [[0 0 10 10 20 20] 5 [1 2 3]] "
                       ">>",
                       "<< /Subtype /Ink /Rect [0 0 100 100] /InkList " + manyPaths + " >>",
                       "<< /Subtype /Polygon /Rect [0 0 100 100] /Vertices [0 0 50 50 100 0] >>",
                   }));
  // byNum() returns the base type and the cast is unchecked; it relies on the Subtype in the file
  // having picked the matching class. The same holds for the casts below.
  auto* q1 = static_cast<PdfTextMarkupAnnot*>(byNum(4));
  ASSERT_NE(q1, nullptr);
  ASSERT_NE(q1->quads(), nullptr);
  // Sixteen numbers make two quadrilaterals. at(1, 2) is the third number of the second one, 10 20
  // 50 20 10 0 50 0, hence 50.
  EXPECT_EQ(q1->quads()->count(), 2);
  EXPECT_EQ(q1->quads()->at(1, 2), 50.0f);
  EXPECT_EQ(q1->quads()->at(5, 0), 0.0f);  // out of range
  auto* q2 = static_cast<PdfTextMarkupAnnot*>(byNum(5));
  ASSERT_NE(q2, nullptr);
  // One x of 101 lies outside the rectangle, which ends at 100, and that costs the annotation its
  // quadrilateral. The test accepts either no object or an empty one.
  EXPECT_TRUE(q2->quads() == nullptr || q2->quads()->count() == 0);
  auto* q3 = static_cast<PdfTextMarkupAnnot*>(byNum(6));
  ASSERT_NE(q3, nullptr);
  // Six numbers do not fill the eight that one quadrilateral needs.
  EXPECT_TRUE(q3->quads() == nullptr || q3->quads()->count() == 0);

  auto* ink = static_cast<PdfInkAnnot*>(byNum(7));
  ASSERT_NE(ink, nullptr);
  // The element 5, which is no array, still takes a slot, so the indices match those of the file.
  // Its path is null, and code walking the paths must check for that.
  ASSERT_EQ(ink->pathCount(), 3);
  ASSERT_NE(ink->path(0), nullptr);
  EXPECT_EQ(ink->path(0)->count(), 3);
  EXPECT_EQ(ink->path(0)->x(2), 20.0f);
  EXPECT_EQ(ink->path(1), nullptr);
  ASSERT_NE(ink->path(2), nullptr);
  EXPECT_EQ(ink->path(2)->count(), 0);  // an odd length empties the list

  auto* many = static_cast<PdfInkAnnot*>(byNum(8));
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(many->pathCount(), PdfInkAnnot::kMaxPaths);

  auto* poly = static_cast<PdfPolyAnnot*>(byNum(9));
  ASSERT_NE(poly, nullptr);
  ASSERT_NE(poly->vertices(), nullptr);
  EXPECT_EQ(poly->vertices()->count(), 3);
  EXPECT_EQ(poly->kind(), kPdfAnnotPolygon);
}

TEST_F(PdfAnnotModelTest, ChangesStampADateMarkTheObjectAndMoveEveryPoint) {
  ASSERT_TRUE(open("[4 0 R 5 0 R]",
                   {"<< /Subtype /Line /Rect [0 0 100 100] /L [10 10 90 90] /M (D:19990101) >>",
                    "<< /Subtype /Ink /Rect [0 0 100 100] /InkList [[0 0 10 10]] >>"}));
  PdfAnnot* line = byNum(4);
  ASSERT_NE(line, nullptr);
  // One call does three things checked below: it renews the M date, marks the object as modified
  // in the table and stores the new text there.
  line->setContents("Hello");
  Obj m;
  line->dict()->lookup("M", m.get());
  ASSERT_TRUE(m->isString());
  EXPECT_NE(Text(m->string), "D:19990101");
  // The current date is not known to the test, so just the prefix is compared; it fits the years
  // 2000 to 2099.
  EXPECT_EQ(std::strncmp(m->string->getCString(), "D:20", 4), 0);
  const PdfXRefEntry* e = doc->getXRef()->getEntry(4);
  ASSERT_NE(e, nullptr);
  EXPECT_NE(e->modified, 0);
  // The neighbour was not touched, so it must not carry the mark.
  EXPECT_EQ(doc->getXRef()->getEntry(5)->modified, 0);
  // The table's copy holds the new text.
  Obj fetched, contents;
  doc->getXRef()->fetch(4, 0, fetched.get());
  ASSERT_TRUE(fetched->isDict());
  fetched->dict->lookup("Contents", contents.get());
  ASSERT_TRUE(contents->isString());
  // Plain ASCII is stored as UTF-16BE: two bytes of mark and two for each of the five letters, 12
  // in all.
  EXPECT_EQ(Text(contents->string), std::string("\xFE\xFF\0H\0e\0l\0l\0o", 12));
  // A text with its own byte-order mark gets no second one.
  line->setTitle("\xEF\xBB\xBFHi");
  Obj title;
  line->dict()->lookup("T", title.get());
  ASSERT_TRUE(title->isString());
  // The three bytes EF BB BF are dropped and FE FF is written in their place, which leaves 2 + 4 =
  // 6 bytes.
  EXPECT_EQ(Text(title->string), std::string("\xFE\xFF\0H\0i", 6));

  // The line's points and the rectangle move together: x 10 + 5 = 15, y 90 - 5 = 85, and the lower
  // edge 0 - 5 = -5. The rectangle is not held inside the page.
  line->moveBy(5, -5);
  const float* p = static_cast<PdfLineAnnot*>(line)->points();
  EXPECT_EQ(p[0], 15.0f);
  EXPECT_EQ(p[3], 85.0f);
  EXPECT_EQ(line->rect()[0], 5.0f);
  EXPECT_EQ(line->rect()[1], -5.0f);
  auto* ink = static_cast<PdfInkAnnot*>(byNum(5));
  ASSERT_NE(ink, nullptr);
  ink->moveBy(1, 2);
  EXPECT_EQ(ink->path(0)->x(1), 11.0f);
  EXPECT_EQ(ink->path(0)->y(1), 12.0f);
  Obj inkList;
  // The move must also reach the dictionary, not just the parsed points; the first x there goes
  // from 0 to 1.
  ink->dict()->lookup("InkList", inkList.get());
  ASSERT_TRUE(inkList->isArray());
  Obj first, x0;
  inkList->array->get(0, first.get());
  ASSERT_TRUE(first->isArray());
  first->array->get(0, x0.get());
  EXPECT_EQ(x0->getNum(), 1.0);
}

// The page starts without annotations, and the ones made here are not looked up through the list.
// Each comes from a create call and is given back with release().
TEST_F(PdfAnnotModelTest, NewMarkupsAndNotesCarryTheirEntriesAndAppearances) {
  ASSERT_TRUE(open("[]", {}));
  PdfXRef* xref = doc->getXRef();
  const float rect[4] = {10, 10, 110, 30};
  // Upper row first, then lower, left to right in each row: the corner order in which the
  // appearance code is exercised here.
  const float quad[8] = {10, 30, 110, 30, 10, 10, 110, 10};
  PdfTextMarkupAnnot* hl =
      PdfTextMarkupAnnot::create(xref, rect, kPdfAnnotHighlight, quad, 1, doc->getCatalog());
  ASSERT_NE(hl, nullptr);
  // The colour is set before the appearance is built, because the drawing takes its fill colour
  // from it: FFFF00 becomes 1.00 1.00 0.00 rg.
  hl->setColor(0xFFFFFF00u);
  ASSERT_TRUE(hl->buildAppearance());
  const std::string outer = appearanceText(hl);
  // The outer form just selects the graphics state GS0 and draws the nested form Fm0; the shape
  // itself is in the nested one.
  EXPECT_NE(outer.find("/GS0 gs"), std::string::npos) << outer;
  EXPECT_NE(outer.find("/Fm0 Do"), std::string::npos) << outer;
  // The inner form: the quadrilateral with curved ends in the colour.
  {
    Obj ap, res, xo, fm, bm;
    const PdfObject* n = hl->appearance();
    ASSERT_TRUE(n->isStream());
    PdfDict* d = n->stream->getDict();
    d->lookup("Resources", res.get());
    ASSERT_TRUE(res->isDict());
    res->dict->lookup("XObject", xo.get());
    ASSERT_TRUE(xo->isDict());
    xo->dict->lookup("Fm0", fm.get());
    ASSERT_TRUE(fm->isStream());
    const std::string inner = ReadAll(fm->stream);
    EXPECT_NE(inner.find("1.00 1.00 0.00 rg"), std::string::npos) << inner;
    EXPECT_NE(inner.find("10.00 10.00 m"), std::string::npos) << inner;
    // The path starts at the lower left, curves up the left end to 10, 30 and then runs along the
    // top edge to the upper right corner.
    EXPECT_NE(inner.find(" c\n110.00 30.00 l"), std::string::npos) << inner;
    Obj gs, gs0;
    res->dict->lookup("ExtGState", gs.get());
    ASSERT_TRUE(gs->isDict());
    gs->dict->lookup("GS0", gs0.get());
    ASSERT_TRUE(gs0->isDict());
    gs0->dict->lookup("BM", bm.get());
    // Multiply darkens what lies beneath instead of covering it, so black text stays readable
    // through the highlight.
    EXPECT_TRUE(bm->isName("Multiply"));
  }
  Obj sub;
  hl->dict()->lookup("Subtype", sub.get());
  EXPECT_TRUE(sub->isName("Highlight"));
  Obj qp;
  hl->dict()->lookup("QuadPoints", qp.get());
  ASSERT_TRUE(qp->isArray());
  EXPECT_EQ(qp->array->getLength(), 8);
  // Objects 1 to 3 are the catalog, page tree and page, so a new object must get a higher number.
  EXPECT_GT(hl->refNum(), 3);
  hl->release();

  // A strike-out draws from a form of its own: the box from 0, 0 and the
  // matrix onto the rectangle, the line through the middle of its quad.
  PdfTextMarkupAnnot* so =
      PdfTextMarkupAnnot::create(xref, rect, kPdfAnnotStrikeOut, quad, 1, doc->getCatalog());
  ASSERT_NE(so, nullptr);
  ASSERT_TRUE(so->buildAppearance());
  {
    const std::string line = appearanceText(so);
    // The quad spans y 10 to 30, so its middle is 20. Less the rectangle's origin of 10 that gives
    // 10 in the form's own coordinates, with x running from 0 to 100.
    EXPECT_NE(line.find("0.00 10.00 m\n100.00 10.00 l\nS"), std::string::npos) << line;
    const PdfObject* n = so->appearance();
    ASSERT_TRUE(n->isStream());
    Obj box, matrix;
    n->stream->getDict()->lookup("BBox", box.get());
    n->stream->getDict()->lookup("Matrix", matrix.get());
    ASSERT_TRUE(box->isArray());
    ASSERT_TRUE(matrix->isArray());
    // The matrix shifts by 10, 10, which takes the box 0 0 100 20 onto the rectangle 10 10 110 30.
    const float wantBox[4] = {0, 0, 100, 20}, wantMatrix[6] = {1, 0, 0, 1, 10, 10};
    for (int i = 0; i < 4; ++i) {
      Obj v;
      box->array->get(i, v.get());
      EXPECT_EQ(v->getNum(), wantBox[i]) << "BBox " << i;
    }
    for (int i = 0; i < 6; ++i) {
      Obj v;
      matrix->array->get(i, v.get());
      EXPECT_EQ(v->getNum(), wantMatrix[i]) << "Matrix " << i;
    }
  }
  so->release();

  const float noteRect[4] = {20, 20, 40, 40};
  PdfTextAnnot* note = PdfTextAnnot::createStickyNote(xref, noteRect, doc->getCatalog(), 0xFF0000FFu);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->getIcon(), kPdfNoteIconComment);
  Obj name, f, cd, type, c;
  note->dict()->lookup("Name", name.get());
  EXPECT_TRUE(name->isName("Comment"));
  note->dict()->lookup("F", f.get());
  ASSERT_TRUE(f->isInt());
  // 24 is 8 + 16, NoZoom and NoRotate: the icon keeps its size and stays upright when the page is
  // zoomed or turned.
  EXPECT_EQ(f->intg, 24);
  note->dict()->lookup("CreationDate", cd.get());
  EXPECT_TRUE(cd->isString());
  note->dict()->lookup("Type", type.get());
  EXPECT_TRUE(type->isName("Annot"));
  note->dict()->lookup("C", c.get());
  ASSERT_TRUE(c->isArray());
  EXPECT_EQ(c->array->getLength(), 3);
  EXPECT_EQ(note->getDisplayColor(), 0xFF0000FFu);
  // No buildAppearance() call was needed; the note has its icon as soon as it is created.
  ASSERT_TRUE(note->hasAppearance());
  const std::string icon = appearanceText(note);
  EXPECT_NE(icon.find("0.00000 0.00000 1.00000 rg"), std::string::npos) << icon;
  note->release();

  const float boxRect[4] = {10, 100, 150, 140};
  PdfFreeTextAnnot* box =
      PdfFreeTextAnnot::create(xref, boxRect, "Caf\xC3\xA9 (1)", 0xFFFF0000u, doc->getCatalog());
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->defaultAppearance(), nullptr);
  EXPECT_NE(Text(box->defaultAppearance()).find("/Helv 12 Tf"), std::string::npos)
      << Text(box->defaultAppearance());
  const std::string text = appearanceText(box);
  // The two UTF-8 bytes of the accented e become the single byte E9, written as octal 351. The
  // parentheses of the text are escaped so that they do not end the string operand.
  EXPECT_NE(text.find("(Caf\\351 \\(1\\)) Tj"), std::string::npos) << text;
  box->release();
}

TEST_F(PdfAnnotModelTest, WidgetsBuildTextFieldsFromTheirInheritedEntries) {
  ASSERT_TRUE(open("[4 0 R 6 0 R]",
                   {
                       // 4: a text widget whose value and DA come from its parent.
                       "<< /Type /Annot /Subtype /Widget /Rect [10 10 110 30] /Parent 5 0 R "
                       "/MK << /BC [1 0 0] /BG [0.9] >> >>",
                       "<< /FT /Tx /T (name) /V (Hello \\(x\\)) /DA (/Helv 10 Tf 0 0 1 rg) /Q 1 /Kids "
                       "[4 0 R] >>",
                       // 6: a widget whose Parent chain loops.
                       "<< /Type /Annot /Subtype /Widget /Rect [10 50 110 70] /Parent 7 0 R >>",
                       "<< /Parent 8 0 R /FT /Tx /V (Loop) >>",
                       "<< /Parent 7 0 R >>",
                   },
                   "/AcroForm << /Fields [5 0 R 7 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv "
                   "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"));
  auto* w = static_cast<PdfWidgetAnnot*>(byNum(4));
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->field(), nullptr);
  // The widget has no FT or Q of its own; both values come from its parent, object 5, where Tx
  // gives type 1 and Q is 1.
  EXPECT_EQ(w->field()->type, 1);
  EXPECT_EQ(w->field()->q, 1);
  w->generateAppearance();
  ASSERT_TRUE(w->hasAppearance());
  const std::string ap = appearanceText(w);
  EXPECT_NE(ap.find("/Tx BMC"), std::string::npos) << ap;
  EXPECT_NE(ap.find("EMC"), std::string::npos) << ap;
  EXPECT_NE(ap.find("(Hello \\(x\\)) Tj"), std::string::npos) << ap;
  // Size 10 and the blue fill come from the parent's DA, which wins over the form-wide DA with its
  // size 0 and black.
  EXPECT_NE(ap.find("/Helv 10"), std::string::npos) << ap;
  EXPECT_NE(ap.find("0 0 1 rg"), std::string::npos) << ap;

  auto* loop = static_cast<PdfWidgetAnnot*>(byNum(6));
  ASSERT_NE(loop, nullptr);
  ASSERT_NE(loop->field(), nullptr);
  // The chain runs 6, 7, 8 and back to 7. FT is found at 7, so the type is known although the
  // chain never reaches a root.
  EXPECT_EQ(loop->field()->type, 1);
  loop->generateAppearance();  // ends, whatever it makes

  PdfString bytes("a(b)\\\x01\xE9");
  PdfString out;
  PdfWidgetAnnot::writeLiteralString(&bytes, &out);
  // Parentheses and the backslash get a backslash, and the bytes 01 and E9 become octal. Three
  // full digits keep a digit that follows from being read as part of the escape.
  EXPECT_EQ(Text(&out), "(a\\(b\\)\\\\\\001\\351)");
}

TEST_F(PdfAnnotModelTest, ChoiceFieldsSelectTheOptionsTheirValueOrIndicesName) {
  struct Case {
    const char* name;
    const char* entries;  // Opt, V and I
    const char* selected;
  } const cases[] = {
      {"V names a text", "/Opt [(a) (b) (c)] /V (b)", "010"},
      {"V names an export value", "/Opt [[(x) (Ex)] [(y) (Why)]] /V (y)", "01"},
      {"V names a pair's text", "/Opt [[(x) (Ex)] [(y) (Why)]] /V (Ex)", "10"},
      {"V of several", "/Opt [(a) (b) (c) (d)] /V [(d) (b)]", "0101"},
      {"I without V", "/Opt [(a) (b) (c) (d)] /I [0 2]", "1010"},
      {"V and I differ: V stands", "/Opt [(a) (b) (c)] /V (c) /I [0 1]", "001"},
      {"I out of range or not numbers", "/Opt [(a) (b)] /I [-1 5 (x) 1.5 1]", "01"},
      {"V naming nothing", "/Opt [(a) (b)] /V (z)", "00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case opens a new document, so the old pair is freed first, list before document.
    // Clearing the pointers matters: if open() fails before it sets the list, TearDown would
    // otherwise delete the old one twice.
    delete list;
    list = nullptr;
    delete doc;
    doc = nullptr;
    ASSERT_TRUE(open("[4 0 R]",
                     {std::string("<< /Type /Annot /Subtype /Widget /Rect [10 10 110 60] /FT /Ch "
                                  "/DA (/Helv 10 Tf 0 g) ") +
                      c.entries + " >>"},
                     "/AcroForm << /Fields [4 0 R] /DR << /Font << /Helv << /Type /Font "
                     "/Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"));
    auto* w = static_cast<PdfWidgetAnnot*>(byNum(4));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->field(), nullptr);
    std::string got;
    // One character per option, so the comparison checks the number of options as well as the
    // selection. For /I [-1 5 (x) 1.5 1] with two options just the last index is usable, which
    // gives 01.
    for (int32_t i = 0; i < w->field()->optionCount; ++i) {
      got += w->field()->selected[i] ? '1' : '0';
    }
    EXPECT_EQ(got, c.selected);
  }
}

TEST_F(PdfAnnotModelTest, TextMarkupAppearancesNestTheirFormsAndLeaveTheFilesAP) {
  // 4..7: markups that all carry an AP of their own (object 8).
  ASSERT_TRUE(open("[4 0 R 5 0 R 6 0 R 7 0 R]",
                   {"<< /Subtype /Highlight /Rect [0 0 60 30] /C [1 1 0] "
                    "/QuadPoints [10 20 50 20 10 10 50 10] /AP << /N 8 0 R >> >>",
                    "<< /Subtype /Highlight /Rect [0 0 60 30] /C [1 1 0] /CA 0.5 "
                    "/QuadPoints [10 20 50 20 10 10 50 10] /AP << /N 8 0 R >> >>",
                    "<< /Subtype /Highlight /Rect [0 0 60 30] "
                    "/QuadPoints [10 10 50 10 10 20 50 20] /AP << /N 8 0 R >> >>",
                    "<< /Subtype /Underline /Rect [0 0 60 30] /C [0 0 1] "
                    "/QuadPoints [10 20 50 20 10 10 50 10] /AP << /N 8 0 R >> >>",
                    "<< /Length 0 >> stream\nendstream"}));
  // The form named Fm0 in a form's resources, and that state GS0.
  auto inner = [](const PdfObject* form, PdfObject* fm, PdfObject* gs0) {
    // These three holders are released on return, while fm and gs0 are filled in for the caller.
    // False means that some level of the nesting is missing, and then the two outputs must not be
    // used.
    Obj res, xo, gs;
    if (!form->isStream()) return false;
    form->stream->getDict()->lookup("Resources", res.get());
    if (!res->isDict()) return false;
    res->dict->lookup("XObject", xo.get());
    res->dict->lookup("ExtGState", gs.get());
    if (!xo->isDict() || !gs->isDict()) return false;
    xo->dict->lookup("Fm0", fm);
    gs->dict->lookup("GS0", gs0);
    return fm->isStream() && gs0->isDict();
  };
  auto has = [](const PdfObject* d, const char* key) {
    // A missing key is looked up as null, so absent and null count as the same here.
    Obj v;
    d->dict->lookup(key, v.get());
    return !v->isNull();
  };
  // The quad is 10 high and its ends bulge by a quarter of that: x 10 - 2.5 = 7.5 on the left and
  // 50 + 2.5 = 52.5 on the right, with control points at y 12.5 and 17.5. The string must outlive
  // the table below, which keeps pointers into it.
  const std::string yellowQuad =
      "1.00 1.00 0.00 rg\n10.00 10.00 m\n7.50 12.50 7.50 17.50 10.00 20.00 c\n50.00 20.00 l\n"
      "52.50 17.50 52.50 12.50 50.00 10.00 c\nf\n";
  struct Case {
    int32_t num;
    float alpha;             // the outer state's CA, 1 for none
    const char* innermost;   // the quad's drawing
  } cases[] = {
      {4, 1.0f, yellowQuad.c_str()},
      {5, 0.5f, yellowQuad.c_str()},
      // y1 below y3: the ends still bulge outwards; no colour, no operator.
      {6, 1.0f,
       "10.00 20.00 m\n7.50 22.50 7.50 7.50 10.00 10.00 c\n50.00 10.00 l\n"
       "52.50 7.50 52.50 22.50 50.00 20.00 c\nf\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num);
    auto* hl = static_cast<PdfTextMarkupAnnot*>(byNum(c.num));
    ASSERT_NE(hl, nullptr);
    ASSERT_TRUE(hl->buildAppearance());
    const PdfObject* outer = hl->appearance();
    ASSERT_TRUE(outer->isStream());
    Obj fm, gs0;
    ASSERT_TRUE(inner(outer, fm.get(), gs0.get()));
    Obj ca, fm2, gs2;
    // Points at the form that draws the quad: the first nested one without opacity, the second
    // with it. fm2 is declared outside the branch so that the pointer stays valid until the
    // drawing is read.
    const PdfObject* last = fm.get();
    gs0->dict->lookup("CA", ca.get());
    if (c.alpha == 1.0f) {
      EXPECT_TRUE(ca->isNull());
      EXPECT_TRUE(has(gs0.get(), "BM"));
    } else {
      // Opacity outside, the multiplying group inside.
      ASSERT_TRUE(ca->isNum());
      EXPECT_FLOAT_EQ(float(ca->getNum()), c.alpha);
      // CA covers stroking and ca filling. The highlight is a fill, so CA alone would leave it
      // opaque.
      EXPECT_TRUE(has(gs0.get(), "ca"));
      EXPECT_FALSE(has(gs0.get(), "BM"));
      Obj group, bm;
      fm->stream->getDict()->lookup("Group", group.get());
      EXPECT_TRUE(group->isDict());
      ASSERT_TRUE(inner(fm.get(), fm2.get(), gs2.get()));
      gs2->dict->lookup("BM", bm.get());
      EXPECT_TRUE(bm->isName("Multiply"));
      last = fm2.get();
    }
    EXPECT_EQ(ReadAll(last->stream), c.innermost);
    // The new appearance lives in memory only: a stream set straight into
    // the dictionary could not be saved once the annotation is changed (the
    // value writer refuses a stream inside a dictionary), so the file's AP
    // stays as it was.
    Obj ap, n;
    hl->dict()->lookup("AP", ap.get());
    ASSERT_TRUE(ap->isDict());
    // lookupNF returns the reference itself; a resolving lookup would give the stream and hide
    // whether it is still object 8.
    ap->dict->lookupNF("N", n.get());
    ASSERT_TRUE(n->isRef());
    EXPECT_EQ(n->ref.num, 8);
    // Building an appearance for display does not count as a change, so the annotation stays
    // unmarked.
    EXPECT_EQ(doc->getXRef()->getEntry(c.num)->modified, 0);
  }
  // So does an underline's.
  auto* ul = static_cast<PdfTextMarkupAnnot*>(byNum(7));
  ASSERT_NE(ul, nullptr);
  ASSERT_TRUE(ul->buildAppearance());
  Obj ap, n;
  ul->dict()->lookup("AP", ap.get());
  ASSERT_TRUE(ap->isDict());
  ap->dict->lookupNF("N", n.get());
  ASSERT_TRUE(n->isRef());
  EXPECT_EQ(n->ref.num, 8);
}

TEST_F(PdfAnnotModelTest, ButtonsDrawTheirStateDotOrCheckMark) {
  // has lists pieces the generated content must contain, lacks those it must not. Ff 32768 is the
  // radio flag; without it the button is a check box. The dot is centred at 10, 5, so it starts at
  // 12, 5, and its curve handles are about 0.55 of the radius, 1.10.
  struct Case {
    const char* what;
    const char* widget;
    std::vector<std::string> has, lacks;
  } const cases[] = {
      // A radio button on 20 x 10 without caption: a dot of radius 2 in BC.
      {"radio on", "/Rect [0 0 20 10] /FT /Btn /Ff 32768 /V /On /AS /On /MK << /BC [1 0 0] >>",
       {"1.00 0.00 0.00 rg\n12.00 5.00 m\n12.00 6.10 11.10 7.00 10.00 7.00 c\n"}, {}},
      {"radio off", "/Rect [0 0 20 10] /FT /Btn /Ff 32768 /V /Off /AS /Off /MK << /BC [1 0 0] >>",
       {}, {" rg\n"}},
      // A check box: the ZapfDingbats check mark, in a font of its own when
      // the form's fonts lack one.
      {"check on", "/Rect [0 0 20 20] /FT /Btn /V /Yes /AS /Yes /DA (/Helv 0 Tf 0 g)",
       {"/ZaDb ", "(3) Tj\n", "BT\n", "ET\nQ\n"}, {"/Tx BMC", "/Helv"}},
      {"check off", "/Rect [0 0 20 20] /FT /Btn /V /Off /AS /Off /DA (/Helv 0 Tf 0 g)", {},
       {"BT\n", "(3)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    delete list;
    list = nullptr;
    delete doc;
    doc = nullptr;
    // The states On and Yes in the AP point to an empty stream, so a dot or check mark found below
    // can only come from the generated appearance.
    ASSERT_TRUE(open("[4 0 R]",
                     {std::string("<< /Type /Annot /Subtype /Widget /Border [0 0 0] "
                                  "/AP << /N << /On 5 0 R /Yes 5 0 R >> >> ") +
                          c.widget + " >>",
                      "<< /Length 0 >> stream\nendstream"},
                     "/AcroForm << /Fields [4 0 R] /DR << /Font << /Helv << /Type /Font "
                     "/Subtype /Type1 /BaseFont /Helvetica >> >> >> >>"));
    auto* w = static_cast<PdfWidgetAnnot*>(byNum(4));
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->field(), nullptr);
    w->generateAppearance();
    // The off states need an appearance as well, one without the mark, so this is checked before
    // the pieces are searched.
    ASSERT_TRUE(w->hasAppearance());
    const std::string ap = appearanceText(w);
    for (const std::string& piece : c.has) EXPECT_NE(ap.find(piece), std::string::npos) << piece << "\n" << ap;
    for (const std::string& piece : c.lacks) EXPECT_EQ(ap.find(piece), std::string::npos) << piece << "\n" << ap;
  }
}

}  // namespace
