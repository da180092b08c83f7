// DOCX fields and comments: page-number and page-count fields of footers
// become page cells (in the section's number format), body fields keep
// their cached results, nested fields past the stack's depth read as text,
// sections restart the page numbering, and comments become memos.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "graphics/painter/KrPainter.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/base/KwpHyperlinkList.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/layout/KwpFieldText.h"
#include "kwp/layout/KwpGlyphRecord.h"
#include "kwp/model/text/KwpChar.h"
#include "kwp/base/KwpMemo.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/document/KwpRangeList.h"
#include "kwp/model/document/KwpSection.h"
#include "officex/docx/DocxLoader.h"
#include "tests/KrCorpusFiles.h"
#include "tests/officex/DocxTestPackage.h"
#include "tests/officex/DocxTestText.h"

namespace {

std::string run(const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }

// A complex field: begin, instruction, separator, cached result, end.
std::string complexField(const std::string& instruction, const std::string& result) {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
         "xml:space=\"preserve\">" +
         instruction + "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
         run(result) + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string simpleField(const std::string& instruction, const std::string& result) {
  return "<w:fldSimple w:instr=\"" + instruction + "\">" + run(result) + "</w:fldSimple>";
}

std::string sectPr(const std::string& extra) {
  return "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/>" + extra + "</w:sectPr>";
}

// Cell dump of a story: text as itself, a page cell as [code].
std::string cells(KwpDoc* doc, KwpLinkedText* text) {
  std::string s;
  for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr;
       l = text->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
      if (r.kind == kKwpCharText && r.kindFlags == 9) {
        s += "[" + std::to_string(c->code) + "]";
      } else if (c->code != 10) {
        DocxAppendUtf8(&s, c->code);
      }
    }
  }
  return s;
}

}  // namespace

class DocxFieldTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    context()->m_status.nStatus = 1;
  }

  void open(const std::string& body, const std::string& footer) {
    std::vector<DocxTestPart> parts;
    parts.push_back(
        {"rIdF", "footer", "footer1.xml",
         std::string("<?xml version=\"1.0\"?><w:ftr ") + kDocxWordNs + ">" + footer + "</w:ftr>"});
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_field.docx",
                                           DocxPackageBytes(DocxDocumentXml(body), parts));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1)
        << "status " << context()->m_status.nStatus << " " << doc()->m_nLoadStatus;
    ASSERT_TRUE(doc()->isLoaded());
  }

  std::string footer(int32_t page = 1) {
    KwpPage* p = doc()->getPageAt(page);
    KwpFrame* f = p != nullptr ? p->getFooterFrame() : nullptr;
    return f != nullptr ? cells(doc(), f->linkedText()) : "<none>";
  }
  std::string body() { return DocxTextOfLines(doc(), doc()->getFirstBodyLine()); }
};

namespace {
// Counts the lines and texts a page draws.
class StrokeCounter : public KrPainter {
 public:
  int lines = 0, texts = 0;
  int32_t drawText(const KrString*, int32_t, int32_t, int32_t) override {
    ++texts;
    return 1;
  }
  bool fillRect(int32_t, int32_t, int32_t, int32_t) override { return true; }
  void fillSolidRect(int32_t, int32_t, int32_t, int32_t, uint32_t) override {}
  void drawLine(int32_t, int32_t, int32_t, int32_t) override { ++lines; }
};
}  // namespace

// A footer of one empty paragraph stays invisible, unless the paragraph
// shows a border (a footer rule, which was left out).
TEST_F(DocxFieldTest, AFooterOfOneEmptyParagraphShowsItsBorder) {
  struct Case {
    const char* what;
    const char* footer;
    bool drawn;
  } cases[] = {
      {"bordered", "<w:p><w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"8\" w:space=\"1\" "
                   "w:color=\"000000\"/></w:pBdr></w:pPr></w:p>", true},
      {"bare", "<w:p/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open("<w:p>" + run("body") + "</w:p>" + sectPr(""), c.footer);
    KwpPage* page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->getFooterFrame(), nullptr);
    StrokeCounter counter;
    page->drawHeaderFooter(nullptr, &counter, &doc()->m_viewport);
    EXPECT_EQ(counter.lines > 0, c.drawn);
    EXPECT_EQ(counter.texts, 0);
  }
}

TEST_F(DocxFieldTest, FooterPageFieldsBecomePageCells) {
  struct Case {
    const char* name;
    std::string footer;
    std::string numbering;  // the section's w:pgNumType
    const char* expected;
  } cases[] = {
      {"simple PAGE with spaces", "<w:p>" + run("Page ") + simpleField(" PAGE ", "7") + "</w:p>",
       "", "Page [132]"},
      {"complex PAGE",
       "<w:p>" + complexField(" PAGE \\* MERGEFORMAT ", "7") + run(" end") + "</w:p>", "",
       "[132] end"},
      {"NUMPAGES", "<w:p>" + complexField("NUMPAGES", "9") + "</w:p>", "", "[136]"},
      // Field names are read whatever their case: the cached result of a
      // lower-case page field was shown on every page.
      {"lower-case page and numpages",
       "<w:p>" + complexField(" page ", "1") + run(" of ") + complexField("numpages \\* MERGEFORMAT", "5") + "</w:p>",
       "", "[132] of [136]"},
      {"mixed case, simple", "<w:p>" + simpleField(" Page ", "1") + simpleField("NumPages", "5") + "</w:p>", "",
       "[132][136]"},
      {"lower roman", "<w:p>" + simpleField("PAGE", "vii") + "</w:p>",
       "<w:pgNumType w:fmt=\"lowerRoman\"/>", "[133]"},
      {"upper roman", "<w:p>" + simpleField("PAGE", "VII") + "</w:p>",
       "<w:pgNumType w:fmt=\"upperRoman\"/>", "[134]"},
      {"number in dashes", "<w:p>" + simpleField("PAGE", "7") + "</w:p>",
       "<w:pgNumType w:fmt=\"numberInDash\"/>", "-[132]-"},
      {"a field without a result",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
       "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar "
       "w:fldCharType=\"end\"/></w:r></w:p>",
       "", "[132]"},
      {"other fields keep their result", "<w:p>" + complexField("AUTHOR", "Me") + "</w:p>", "",
       "Me"},
      {"a page field left open ends with its paragraph",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText>"
       "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
           run("7") + "</w:p><w:p>" + run("next") + "</w:p>",
       "", "[132]next"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("<w:p>" + run("body") + "</w:p>" + sectPr(c.numbering), c.footer);
    EXPECT_EQ(footer(), c.expected);
  }
}

// A later section's footer numbers its pages in that section's format: it
// was read with the first section's, and a roman front matter after a
// title page came out in arabic figures.
TEST_F(DocxFieldTest, ALaterSectionsFooterTakesThatSectionsNumberFormat) {
  const std::string title = "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/></w:sectPr></w:pPr>" +
                            run("title") + "</w:p>";
  open(title + "<w:p>" + run("body") + "</w:p>" + sectPr("<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"1\"/>"),
       "<w:p>" + simpleField("PAGE", "i") + "</w:p>");
  ASSERT_EQ(doc()->getPageCount(), 2);
  EXPECT_EQ(footer(2), "[133]");
}

TEST_F(DocxFieldTest, BodyPageFieldsKeepTheirCachedResult) {
  open("<w:p>" + run("p") + complexField("PAGE", "3") + simpleField("NUMPAGES", "4") + "</w:p>" +
           sectPr(""),
       "<w:p>" + run("f") + "</w:p>");
  EXPECT_EQ(body(), "p34\n");
}

// A legacy form check box keeps no result: its box was left out. It shows
// crossed when w:checked (or, without it, w:default) says so; a text form
// field's w:default is no check box's.
TEST_F(DocxFieldTest, FormCheckBoxesShowTheirBox) {
  auto box = [](const std::string& data) {
    return "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"C\"/>" + data +
           "</w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space=\"preserve\"> FORMCHECKBOX "
           "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar "
           "w:fldCharType=\"end\"/></w:r>";
  };
  open("<w:p>" + run("a") + box("<w:checkBox><w:sizeAuto/><w:default w:val=\"0\"/></w:checkBox>") +
           box("<w:checkBox><w:default w:val=\"1\"/></w:checkBox>") +
           box("<w:checkBox><w:default w:val=\"0\"/><w:checked/></w:checkBox>") +
           box("<w:checkBox><w:default w:val=\"1\"/><w:checked w:val=\"0\"/></w:checkBox>") +
           "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:checkBox/></w:ffData></w:fldChar>"
           "</w:r><w:r><w:instrText>FORMCHECKBOX</w:instrText></w:r><w:r><w:fldChar "
           "w:fldCharType=\"end\"/></w:r>" +
           complexField("FORMTEXT", "t") + "</w:p>" + sectPr(""),
       "<w:p>" + run("f") + "</w:p>");
  EXPECT_EQ(body(), "a\u2610\u2612\u2612\u2610\u2610t\n");
}

TEST_F(DocxFieldTest, FieldsNestedPastTheStackReadAsText) {
  std::string nested;
  for (int i = 0; i < 40; ++i) {
    nested +=
        "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText>"
        "</w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
  }
  nested += run("x");
  for (int i = 0; i < 40; ++i) nested += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
  // Unbalanced ends and separators are ignored.
  nested += "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + run("y") +
            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
  open("<w:p>" + run("body") + "</w:p>" + sectPr(""),
       "<w:p>" + nested + "</w:p><w:p>" + simpleField("PAGE", "1") + "</w:p>");
  // The outermost field shows the page; the fields inside its result (and
  // the starts past the stack) go with that result. After the damage,
  // fields work again.
  EXPECT_EQ(footer(), "[132]y[132]");
}

TEST_F(DocxFieldTest, SectionsRestartThePageNumbers) {
  const std::string second =
      "<w:p><w:pPr><w:sectPr><w:pgNumType w:start=\"5\"/></w:sectPr></w:pPr>" + run("one") +
      "</w:p>";
  open(second + "<w:p>" + run("two") + "</w:p>" +
           "<w:sectPr><w:pgNumType w:start=\"1\" w:fmt=\"lowerRoman\"/></w:sectPr>",
       "<w:p>" + simpleField("PAGE", "1") + "</w:p>");
  ASSERT_GE(doc()->getPageCount(), 2);
  const KwpRangeList& table = doc()->m_sections;
  ASSERT_EQ(table.count(), 2);
  EXPECT_EQ(table.getAt(0)->firstNumber, 5);
  EXPECT_EQ(table.getAt(1)->firstNumber, 1);
  EXPECT_EQ(table.getAt(1)->numberFormat, 2);
  EXPECT_EQ(table.getAt(1)->firstPage, 2);
  EXPECT_EQ(doc()->getSectionPageNumber(1), 5);
  EXPECT_EQ(doc()->getSectionPageNumber(2), 1);
}

// Comments: a memo per comment an anchor names, and its markers.
class DocxCommentTest : public KwpDocTestBase {
 protected:
  void SetUp() override {
    KwpDocTestBase::SetUp();
    DocxInstallReader();
    context()->m_status.nStatus = 1;
  }
  void open(const std::string& body, const std::string& comments) {
    std::vector<DocxTestPart> parts;
    parts.push_back({"rIdC", "comments", "comments.xml",
                     std::string("<?xml version=\"1.0\"?><w:comments ") + kDocxWordNs + ">" +
                         comments + "</w:comments>"});
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_comment.docx",
                                           DocxPackageBytes(DocxDocumentXml(body), parts));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    ASSERT_TRUE(doc()->isLoaded());
  }
  // The body with memo markers as <id and id>.
  std::string marked() {
    std::string s;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, c->propIndex);
        if (r.kind == kKwpCharMemo) {
          s += (r.kindFlags & 1) != 0 ? "<" + std::to_string(c->code)
                                      : std::to_string(c->code) + ">";
        } else if (c->code != 10) {
          DocxAppendUtf8(&s, c->code);
        } else {
          s += "/";
        }
      }
    }
    return s;
  }
  static std::string utf8(const KrString& s) {
    std::string out;
    for (int32_t i = 0; i < s.length(); ++i) DocxAppendUtf8(&out, s.at(i).ucs);
    return out;
  }
};

TEST_F(DocxCommentTest, CommentsBecomeMemosBetweenTheirMarkers) {
  const std::string comments =
      "<w:comment w:id=\"7\" w:author=\"A very long author name\" w:initials=\"AV\" "
      "w:date=\"2020-01-02T03:04:05Z\"><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t>"
      "</w:r></w:p></w:comment>"
      "<w:comment w:id=\"8\" w:author=\"B\"><w:p><w:r><w:t>only a reference</w:t></w:r></w:p>"
      "</w:comment>"
      "<w:comment w:id=\"9\" w:author=\"C\"><w:p/></w:comment>";
  open("<w:commentRangeStart w:id=\"7\"/><w:p>" + run("one") + "<w:commentRangeEnd w:id=\"7\"/>" +
           "<w:r><w:commentReference w:id=\"7\"/></w:r>" + run("two") +
           "<w:r><w:commentReference w:id=\"8\"/></w:r>" + "<w:commentRangeStart w:id=\"99\"/>" +
           run("three") + "<w:r><w:commentReference w:id=\"9\"/></w:r></w:p>",
       comments);
  // The range of 7 starts with the paragraph after its block-level start;
  // a reference after the range writes nothing more; 8 and 9 have no range
  // and get their two markers side by side; 99 names no comment.
  EXPECT_EQ(marked(), "<0one0>two<11>three<22>/");
  ASSERT_EQ(doc()->m_memos.getCount(), 3);
  struct Case {
    int32_t id;
    const char* text;
    const char* author;
  } cases[] = {{0, "a\nb", "A very lo"}, {1, "only a reference", "B"}, {2, "", "C"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    KwpMemo* memo = doc()->m_memos.findById(c.id);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(utf8(memo->text), c.text);
    EXPECT_EQ(utf8(memo->author), c.author);
  }
  EXPECT_EQ(utf8(doc()->m_memos.findById(0)->initials), "AV");
  EXPECT_EQ(utf8(doc()->m_memos.findById(0)->date), "2020-01-02T03:04:05Z");
}

TEST_F(DocxCommentTest, CorpusCommentKeepsItsText) {
  const std::string path = KrCorpusDir() + "/docx/comment.docx";
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  ASSERT_EQ(doc()->m_memos.getCount(), 1);
  KwpMemo* memo = doc()->m_memos.getAt(0);
  EXPECT_EQ(utf8(memo->text), "This is the first line\n\nThis is the second line");
  EXPECT_EQ(utf8(memo->author), "Unbekannt");
}

// Hyperlinks: the link's text cells, its end cell and its field.
class DocxLinkTest : public DocxCommentTest {
 protected:
  void openLinks(const std::string& body) {
    std::vector<DocxTestPart> parts;
    parts.push_back({"rIdL", "hyperlink", "https://example.org/a?b=1", "", true});
    parts.push_back({"rIdM", "hyperlink", "mailto:someone@example.org", "", true});
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_link.docx",
                                           DocxPackageBytes(DocxDocumentXml(body), parts));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    ASSERT_TRUE(doc()->isLoaded());
  }
  // The body with its own styles part.
  void openStyled(const std::string& body, const std::string& styles) {
    std::vector<DocxTestPart> parts;
    parts.push_back({"rIdS", "styles", "styles.xml", styles});
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_styled_links.docx",
                                           DocxPackageBytes(DocxDocumentXml(body), parts));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
    std::remove(path.c_str());
  }
  // The record of the first body character of the code, or null.
  const KwpCharProps* recordOf(char16_t code) {
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        if (c->code == code) return &KwpChar::recordIn(&doc()->m_charProps, c->propIndex);
      }
    }
    return nullptr;
  }
  // The body with link text in {} and end cells as #id.
  std::string linked() {
    std::string s;
    bool in = false;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const KwpChar* c = l->getAt(i);
        const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, c->propIndex);
        const bool text = r.kind == kKwpCharField && r.kindFlags == 196;
        if (text && !in) s += "{";
        if (!text && in) s += "}";
        in = text;
        if (r.kind == kKwpCharField && r.kindFlags == 194) {
          s += "#" + std::to_string(c->code);
        } else if (c->code != 10) {
          DocxAppendUtf8(&s, c->code);
        }
      }
    }
    return s;
  }
  KwpField* field(int32_t id) { return dynamic_cast<KwpField*>(doc()->m_fields.findById(id)); }
};

TEST_F(DocxLinkTest, HyperlinksBecomeLinkFields) {
  openLinks("<w:p>" + run("see ") + "<w:hyperlink r:id=\"rIdL\">" + run("the site") +
            "</w:hyperlink>" + run(" or ") + "<w:hyperlink r:id=\"rIdM\">" + run("mail") +
            "</w:hyperlink>" + run(" or ") + "<w:hyperlink w:anchor=\"_Toc1\">" + run("inside") +
            "</w:hyperlink>" + "<w:hyperlink r:id=\"rIdMissing\">" + run("!") + "</w:hyperlink>" +
            complexField(" HYPERLINK \"http://a.example\" \\o \"tip\" ", "field") + "</w:p>");
  // The anchor-only link and the unknown relationship stay plain text; the
  // field takes its quoted address, not the screen tip quoted after \o.
  EXPECT_EQ(linked(), "see {the site}#1 or {mail}#2 or inside!{field}#3");
  struct Case {
    int32_t id;
    int32_t kind;
    const char* target;
    const char* text;
  } cases[] = {{1, KwpField::kWebAddress, "https://example.org/a?b=1", "the site"},
               {2, KwpField::kMailAddress, "mailto:someone@example.org", "mail"},
               {3, KwpField::kWebAddress, "http://a.example", "field"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    KwpField* f = field(c.id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->linkKind, c.kind);
    EXPECT_EQ(utf8(f->target), c.target);
    EXPECT_EQ(utf8(f->displayText), c.text);
    EXPECT_EQ(utf8(f->fieldName), "HyperLink");
    EXPECT_EQ(utf8(f->extraText), "_blank");  // the target frame
  }
}

// Link text is drawn in the colour its run gives, from the Hyperlink style
// or set directly, black included; only text without a colour of its own
// is drawn blue. A link set in black was drawn blue.
TEST_F(DocxLinkTest, LinkTextKeepsTheColourItsRunGives) {
  const std::string styles =
      std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxWordNs +
      "><w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:rPr><w:color w:val=\"0563C1\"/>"
      "<w:u w:val=\"single\"/></w:rPr></w:style></w:styles>";
  const struct {
    const char* rPr;
    const char* like;  // the run outside a link whose colour it keeps; none: blue
  } kCases[] = {
      {"", nullptr},
      {"<w:color w:val=\"auto\"/>", nullptr},
      {"<w:color w:val=\"000000\"/>", "<w:color w:val=\"000000\"/>"},
      {"<w:color w:val=\"FF0000\"/>", "<w:color w:val=\"FF0000\"/>"},
      {"<w:rStyle w:val=\"Hyperlink\"/>", "<w:rStyle w:val=\"Hyperlink\"/>"},
      {"<w:rStyle w:val=\"Hyperlink\"/><w:color w:val=\"000000\"/>", "<w:color w:val=\"000000\"/>"},
      {"<w:rStyle w:val=\"Hyperlink\"/><w:color w:val=\"auto\"/>", nullptr},
  };
  std::string body;
  for (const auto& c : kCases) {
    body += std::string("<w:p><w:hyperlink r:id=\"rIdL\"><w:r><w:rPr>") + c.rPr +
            "</w:rPr><w:t>x</w:t></w:r></w:hyperlink><w:r><w:rPr>" + (c.like != nullptr ? c.like : "") +
            "</w:rPr><w:t>y</w:t></w:r></w:p>";
  }
  std::vector<DocxTestPart> parts;
  parts.push_back({"rIdL", "hyperlink", "https://example.org/", "", true});
  parts.push_back({"rIdS", "styles", "styles.xml", styles});
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_link_colour.docx",
                                         DocxPackageBytes(DocxDocumentXml(body), parts));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  KwpLine* l = doc()->getFirstBodyLine();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rPr);
    ASSERT_NE(l, nullptr);
    const KwpChar* link = nullptr;
    const KwpChar* plain = nullptr;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* cell = l->getAt(i);
      if (cell->code == 'x') link = cell;
      if (cell->code == 'y') plain = cell;
    }
    ASSERT_NE(link, nullptr);
    ASSERT_NE(plain, nullptr);
    const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, link->propIndex);
    ASSERT_EQ(r.kind, kKwpCharField);
    KwpGlyphRecord g;
    ASSERT_EQ(KwpLayout::prepareGlyph(doc(), &doc()->m_viewport, link, &r, &g), 1);
    const uint32_t expected =
        c.like != nullptr ? KwpChar::recordIn(&doc()->m_charProps, plain->propIndex).textColour : 0xFF0000u;
    EXPECT_EQ(g.textColour, expected);
    l = l->nextInFlow();
  }
}

// A link's text is underlined as its run says: a w:u "none" taken after
// the Hyperlink style's underline (directly or by a style based on it)
// leaves the text bare, a later underline brings it back. A link whose run
// said "none" was still drawn with its marker line.
TEST_F(DocxLinkTest, LinkTextKeepsTheUnderlineItsRunGives) {
  const std::string styles =
      std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxWordNs +
      "><w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:rPr><w:color w:val=\"0563C1\"/>"
      "<w:u w:val=\"single\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Bare\"><w:basedOn w:val=\"Hyperlink\"/><w:rPr>"
      "<w:u w:val=\"none\"/></w:rPr></w:style></w:styles>";
  const struct {
    const char* rPr;
    bool underlined;
  } kCases[] = {
      {"", true},
      {"<w:rStyle w:val=\"Hyperlink\"/>", true},
      {"<w:rStyle w:val=\"Hyperlink\"/><w:u w:val=\"none\"/>", false},
      {"<w:u w:val=\"none\"/>", false},
      {"<w:rStyle w:val=\"Bare\"/>", false},
      {"<w:rStyle w:val=\"Bare\"/><w:u w:val=\"double\"/>", true},
  };
  std::string body;
  for (const auto& c : kCases) {
    body += std::string("<w:p><w:hyperlink r:id=\"rIdL\"><w:r><w:rPr>") + c.rPr +
            "</w:rPr><w:t>x</w:t></w:r></w:hyperlink></w:p>";
  }
  std::vector<DocxTestPart> parts;
  parts.push_back({"rIdL", "hyperlink", "https://example.org/", "", true});
  parts.push_back({"rIdS", "styles", "styles.xml", styles});
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_link_underline.docx",
                                         DocxPackageBytes(DocxDocumentXml(body), parts));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  KwpLine* l = doc()->getFirstBodyLine();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.rPr);
    ASSERT_NE(l, nullptr);
    const KwpChar* link = nullptr;
    for (int32_t i = 0; i < l->getCount(); ++i) {
      if (l->getAt(i)->code == 'x') link = l->getAt(i);
    }
    ASSERT_NE(link, nullptr);
    const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, link->propIndex);
    ASSERT_EQ(r.kind, kKwpCharField);
    // The painter draws the marker line, or the underline of the style word.
    EXPECT_EQ(r.drawsMarkerLine() || (r.style & kKwpStyleUnderline) != 0, c.underlined);
    l = l->nextInFlow();
  }
}

// The entries of a table of contents are not coloured by the link style
// their runs name: they keep their paragraph's colour unless the run gives
// one itself; the same run outside the contents keeps the link colour (and
// only bold of its looks, as it links to a contents anchor).
// Word's entries (Hyperlink in the theme's link blue) were drawn blue.
TEST_F(DocxLinkTest, ContentsEntriesTakeTheirParagraphsColourNotTheLinkStyles) {
  const std::string styles =
      std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxWordNs +
      "><w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:rPr><w:color w:val=\"0563C1\"/>"
      "<w:u w:val=\"single\"/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"TOC2\"><w:rPr><w:color w:val=\"00FF00\"/></w:rPr>"
      "</w:style></w:styles>";
  auto entry = [](const char* pStyle, const char* rPr, char letter) {
    std::string p = "<w:p>";
    if (*pStyle != 0) p += std::string("<w:pPr><w:pStyle w:val=\"") + pStyle + "\"/></w:pPr>";
    return p + "<w:hyperlink w:anchor=\"_Toc1\"><w:r><w:rPr>" + rPr + "</w:rPr><w:t>" +
           std::string(1, letter) + "</w:t></w:r></w:hyperlink></w:p>";
  };
  const char* kLink = "<w:rStyle w:val=\"Hyperlink\"/><w:b/>";
  const std::string body =
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">"
      " TOC \\o \"1-3\" \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
      "<w:hyperlink w:anchor=\"_Toc0\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>a</w:t>"
      "</w:r></w:hyperlink></w:p>" +
      entry("", kLink, 'b') + entry("TOC2", kLink, 'c') +
      entry("", "<w:rStyle w:val=\"Hyperlink\"/><w:color w:val=\"FF8000\"/>", 'd') +
      entry("", "<w:color w:val=\"0000FF\"/>", 'e') +
      "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" + entry("", kLink, 'f') +
      entry("", "<w:color w:val=\"0000FF\"/><w:u w:val=\"single\"/><w:b/>", 'g');
  openStyled(body, styles);
  const struct {
    char letter;
    uint32_t colour;  // 0x00BBGGRR
    bool given;       // drawn in its colour even where link text turns blue
    uint16_t style;
  } kCases[] = {
      {'a', 0, false, 0},
      {'b', 0, false, kKwpStyleBold},
      {'c', 0x00FF00, true, kKwpStyleBold},
      {'d', 0x0080FF, true, 0},
      {'e', 0, true, 0},  // pure blue is black
      // After the field the paragraph's contents link still drops every look
      // but bold; its colour is no pure blue and stays.
      {'f', 0xC16305, true, kKwpStyleBold},
      {'g', 0, true, kKwpStyleBold},  // pure blue is black there too
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(1, c.letter));
    const KwpCharProps* found = recordOf(static_cast<char16_t>(c.letter));
    ASSERT_NE(found, nullptr);
    const KwpCharProps& r = *found;
    EXPECT_EQ(r.textColour & 0xFFFFFF, c.colour);
    EXPECT_EQ((r.extFlags & kKwpExtColourGiven) != 0, c.given);
    EXPECT_EQ(r.style & (kKwpStyleBold | kKwpStyleUnderline), c.style);
  }
}

// Inside a contents field the paragraph's style is applied once more over
// a run's own looks: an entry takes its style's size and slant (the default
// paragraph style's when the paragraph names none), and its face, over the
// run's and its character style's. The same runs after the field keep
// their own.
TEST_F(DocxLinkTest, ContentsEntriesTakeTheirParagraphStyleOverTheirOwnLooks) {
  const std::string styles =
      std::string("<?xml version=\"1.0\"?><w:styles ") + kDocxWordNs +
      "><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:rPr>"
      "<w:sz w:val=\"22\"/></w:rPr></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Hyperlink\"><w:rPr><w:sz w:val=\"28\"/></w:rPr>"
      "</w:style><w:style w:type=\"paragraph\" w:styleId=\"TOC1\"><w:rPr><w:rFonts w:ascii=\"Arial\" "
      "w:hAnsi=\"Arial\"/><w:i/><w:sz w:val=\"20\"/></w:rPr></w:style></w:styles>";
  const char* kOwn = "<w:rStyle w:val=\"Hyperlink\"/><w:i w:val=\"0\"/><w:sz w:val=\"32\"/>";
  auto entry = [&](const char* pStyle, char letter) {
    std::string p = "<w:p>";
    if (*pStyle != 0) p += std::string("<w:pPr><w:pStyle w:val=\"") + pStyle + "\"/></w:pPr>";
    return p + "<w:r><w:rPr>" + kOwn + "</w:rPr><w:t>" + std::string(1, letter) + "</w:t></w:r></w:p>";
  };
  const std::string body =
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">"
      " TOC \\o \"1-3\" \\h </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r></w:p>" +
      entry("TOC1", 'a') + entry("", 'b') + "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>" +
      entry("TOC1", 'c') + entry("", 'd');
  openStyled(body, styles);
  const KwpCharProps* arial = recordOf(u'a');
  const struct {
    char letter;
    int32_t size;
    bool italic, arial;
  } kCases[] = {
      {'a', 200, true, true}, {'b', 220, false, false}, {'c', 320, false, true}, {'d', 320, false, false}};
  ASSERT_NE(arial, nullptr);
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(1, c.letter));
    const KwpCharProps* r = recordOf(static_cast<char16_t>(c.letter));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->size, c.size);
    EXPECT_EQ((r->style & kKwpStyleItalic) != 0, c.italic);
    EXPECT_EQ(r->latinFont == arial->latinFont, c.arial);
  }
}

// Link targets lose what stands before a web address's scheme, and a
// leading "word/".
TEST_F(DocxLinkTest, LinkTargetsAreCleaned) {
  struct Case {
    const char* instruction;
    const char* target;
  } cases[] = {
      {" HYPERLINK \"http://a.example/x\" ", "http://a.example/x"},
      {" HYPERLINK \"\\\\lhttp://b.example\" ", "http://b.example"},
      {" HYPERLINK \"x\" ", "x"},
      {" HYPERLINK \"http://f.example\" \\t \"_blank\" \\o \"a tip\" ", "http://f.example"},
      {" HYPERLINK \"http://g.example\" \\o\"tip\" ", "http://g.example"},
      {" HYPERLINK \"zzhttps://c.example\" ", "https://c.example"},
      {" HYPERLINK \"word/media/d.docx\" ", "media/d.docx"},
      {" HYPERLINK \"see/word/e\" ", "see/word/e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    TearDown();
    SetUp();
    openLinks("<w:p>" + complexField(c.instruction, "link") + "</w:p>");
    KwpField* f = field(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(utf8(f->target), c.target);
  }
}

// Entries of a contents field keep only bold of their direct looks (pure
// blue becomes black); a macro button shows the text after its macro.
TEST_F(DocxLinkTest, ContentsEntriesAndMacroButtons) {
  const std::string looks =
      "<w:rPr><w:b/><w:i/><w:u w:val=\"single\"/><w:strike/><w:color w:val=\"0000FF\"/></w:rPr>";
  openLinks(
      "<w:p><w:r>" + looks + "<w:t>xa</w:t></w:r>" +
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> TOC \\o \"1-3\" "
      "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r>" +
      looks + "<w:t>yb</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r>" + looks +
      "<w:t>zc</w:t></w:r></w:p><w:p>" +
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> "
      "MACROBUTTON DoFieldClick [Click here] </w:instrText></w:r><w:r><w:fldChar "
      "w:fldCharType=\"end\"/></w:r>" +
      run("!") + "</w:p>");
  std::string text;
  std::vector<uint16_t> styles;
  std::vector<uint32_t> colours;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, c->propIndex);
      DocxAppendUtf8(&text, c->code);
      if (c->code == 'x' || c->code == 'y' || c->code == 'z') {
        styles.push_back(r.style);
        colours.push_back(r.textColour & 0xFFFFFF);
      }
    }
  }
  EXPECT_EQ(text, "xaybzc\n[Click here]!\n");
  // Before, in and after the contents field.
  ASSERT_EQ(styles.size(), 3u);
  const uint16_t all = kKwpStyleBold | kKwpStyleItalic | kKwpStyleUnderline | kKwpStyleStrike;
  EXPECT_EQ(styles[0] & all, all);
  EXPECT_EQ(styles[1] & all, kKwpStyleBold);
  EXPECT_EQ(styles[2] & all, all);
  EXPECT_EQ(colours[0], 0xFF0000u);
  EXPECT_EQ(colours[1], 0u);
  EXPECT_EQ(colours[2], 0xFF0000u);
}

// Bookmarks: link records named after them, their markers as [id and id].
std::string bookmarked(KwpDoc* doc) {
  std::string s;
  for (KwpLine* l = doc->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&doc->m_charProps, c->propIndex);
      if (r.kind == kKwpCharHyperlink) {
        s += (r.kindFlags & 1) != 0 ? "[" + std::to_string(c->code) : std::to_string(c->code) + "]";
      } else if (c->code != 10) {
        DocxAppendUtf8(&s, c->code);
      } else {
        s += "/";
      }
    }
  }
  return s;
}

TEST_F(DocxLinkTest, BookmarksBecomeNamedLinkMarkers) {
  const std::string longName = "Section_with_a_rather_long_name_that_is_cut_short";
  openLinks("<w:p>" + run("a") + "<w:bookmarkStart w:id=\"3\" w:name=\"intro\"/>" + run("b") +
            "<w:bookmarkStart w:id=\"4\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"4\"/>"
            "<w:bookmarkEnd w:id=\"3\"/><w:bookmarkEnd w:id=\"77\"/>" + run("c") +
            "<w:bookmarkStart w:id=\"5\" w:name=\"" + longName + "\"/>" + run("d") +
            "<w:bookmarkStart w:id=\"6\"/></w:p><w:p>" + run("e") + "<w:bookmarkEnd w:id=\"5\"/></w:p>");
  // _GoBack, an end without a start and a start without a name write
  // nothing; a bookmark may run over paragraphs.
  EXPECT_EQ(bookmarked(doc()), "a[0b0]c[1d/e1]/");
  KwpHyperlinkList& list = doc()->m_linkStore.m_hyperlinks;
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(utf8(list.at(0)->target), "intro");
  EXPECT_EQ(utf8(list.at(1)->target), longName.substr(0, 42));
  int32_t index = -1;
  KwpLinkRecord* intro = list.findByTarget(KrString("intro"), &index);
  ASSERT_NE(intro, nullptr);
  EXPECT_TRUE(list.locateMarkers(doc()->getFirstBodyLine(), intro));
  EXPECT_EQ(intro->start.line, doc()->getFirstBodyLine());
}

TEST_F(DocxLinkTest, CorpusBookmarksAreFoundByName) {
  const std::string path = KrCorpusDir() + "/docx/bookmarks.docx";
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  KwpHyperlinkList& list = doc()->m_linkStore.m_hyperlinks;
  ASSERT_EQ(list.count(), 2);
  for (const char* name : {"poi", "xwpf"}) {
    int32_t index = -1;
    KwpLinkRecord* r = list.findByTarget(KrString(name), &index);
    ASSERT_NE(r, nullptr) << name;
    EXPECT_TRUE(list.locateMarkers(doc()->getFirstBodyLine(), r)) << name;
  }
}

// Notes: footnotes in their page's note area, endnotes after the body.
class DocxNoteTest : public DocxCommentTest {
 protected:
  static std::string textOf(KwpDoc* doc, KwpLinkedText* text, int32_t* placed = nullptr) {
    std::string s;
    for (KwpLine* l = text != nullptr ? text->first() : nullptr; l != nullptr;
         l = text->nextInList(l)) {
      if (placed != nullptr && l->m_nTop != kKwpLineUnplaced) ++*placed;
      s += DocxTextOfLine(doc, l, 0);
    }
    return s;
  }
};

TEST_F(DocxNoteTest, CorpusFootnoteSitsInItsPagesNoteArea) {
  const std::string path = KrCorpusDir() + "/docx/footnotes.docx";
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  KwpPage* page = doc()->getPageAt(1);
  ASSERT_NE(page, nullptr);
  KwpFrame* area = page->getFootnoteFrame();
  ASSERT_NE(area, nullptr);
  int32_t placed = 0;
  const std::string text = textOf(doc(), area->linkedText(), &placed);
  EXPECT_NE(text.find("snoska"), std::string::npos) << text;
  EXPECT_GT(placed, 0);
  EXPECT_GT(area->m_rect.bottom - area->m_rect.top, 200);
}

TEST_F(DocxNoteTest, NotesAreNumberedInReferenceOrder) {
  auto note = [](const char* tag, const char* id, const char* type, const char* text) {
    return std::string("<w:") + tag + " w:id=\"" + id + "\"" +
           (type != nullptr ? std::string(" w:type=\"") + type + "\"" : std::string()) +
           "><w:p><w:r><w:" + tag + "Ref/></w:r>" + run(text) + "</w:p></w:" + tag + ">";
  };
  std::vector<DocxTestPart> parts;
  parts.push_back({"rIdF", "footnotes", "footnotes.xml",
                   std::string("<?xml version=\"1.0\"?><w:footnotes ") + kDocxWordNs + ">" +
                       note("footnote", "-1", "separator", "SEP") +
                       note("footnote", "0", "continuationSeparator", "CONT") +
                       note("footnote", "1", nullptr, "one") +
                       note("footnote", "2", nullptr, "two") + "</w:footnotes>"});
  parts.push_back({"rIdE", "endnotes", "endnotes.xml",
                   std::string("<?xml version=\"1.0\"?><w:endnotes ") + kDocxWordNs + ">" +
                       note("endnote", "5", nullptr, "e-five") +
                       note("endnote", "6", nullptr, "e-six") + "</w:endnotes>"});
  auto ref = [](const char* kind, const char* id) {
    return std::string("<w:r><w:") + kind + "Reference w:id=\"" + id + "\"/></w:r>";
  };
  const std::string body =
      "<w:p>" + run("a") + ref("footnote", "2") + run("b") + ref("endnote", "6") + "</w:p><w:p>" +
      run("c") + ref("footnote", "1") + ref("footnote", "9") + ref("endnote", "5") + "</w:p>" +
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p>" + run("cell") +
      ref("footnote", "1") + "</w:p></w:tc></w:tr></w:tbl><w:p>" + run("end") + "</w:p>";
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_notes.docx",
                                         DocxPackageBytes(DocxDocumentXml(body), parts));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  // References as [n] (footnotes) and <n> (endnotes), marks as (n).
  std::string marked;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, c->propIndex);
      const std::string n = std::to_string(c->code);
      if (r.kind == kKwpCharMark) {
        marked += r.kindFlags == 1   ? "[" + n + "]"
                  : r.kindFlags == 4 ? "<" + n + ">"
                                     : "(" + n + ")";
      } else if (r.kind != kKwpCharObject) {
        marked += c->code == 10 ? std::string("/") : std::string(1, static_cast<char>(c->code));
      }
    }
  }
  // The unknown note 9 writes nothing; the cell's reference is counted in
  // the table (its note already shown); the endnotes follow the body in
  // reference order.
  EXPECT_EQ(marked, "a[1]b<1>/c[2]<2>//end/(1)e-six/(2)e-five/");
  KwpFrame* area = doc()->getPageAt(1)->getFootnoteFrame();
  ASSERT_NE(area, nullptr);
  // The notes' flow, over every area it takes.
  std::string notes;
  for (KwpLine* l = KwpFrame::firstLine(area); l != nullptr; l = l->nextInFlow())
    notes += DocxTextOfLine(doc(), l, 0);
  EXPECT_EQ(notes, "\x01two\n\x02one\n");
}

// A custom mark (w:customMarkFollows) stands for its endnote's number: the
// body keeps the reference's number instead of the mark's text, and the
// mark's text in the note becomes the note's number mark. A footnote's
// mark, and body text equal to a mark, stay text.
TEST_F(DocxNoteTest, CustomMarksStandForTheirEndnotesNumbers) {
  auto t = [](const char* text) {
    return std::string("<w:r><w:t xml:space=\"preserve\">") + text + "</w:t></w:r>";
  };
  std::vector<DocxTestPart> parts;
  parts.push_back({"rIdF", "footnotes", "footnotes.xml",
                   std::string("<?xml version=\"1.0\"?><w:footnotes ") + kDocxWordNs +
                       "><w:footnote w:id=\"1\"><w:p>" + t("+") + t(" f") + "</w:p></w:footnote></w:footnotes>"});
  parts.push_back({"rIdE", "endnotes", "endnotes.xml",
                   std::string("<?xml version=\"1.0\"?><w:endnotes ") + kDocxWordNs +
                       "><w:endnote w:id=\"5\"><w:p>" + t("*") + t(" e*") +
                       "</w:p></w:endnote><w:endnote w:id=\"6\"><w:p><w:r><w:endnoteRef/></w:r>" + t("six") +
                       "</w:p></w:endnote></w:endnotes>"});
  const std::string body = "<w:p>" + t("a") +
                           "<w:r><w:endnoteReference w:customMarkFollows=\"1\" w:id=\"5\"/><w:t>*</w:t></w:r>" +
                           t("b*") + "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"1\"/><w:t>+</w:t></w:r>" +
                           "<w:r><w:endnoteReference w:id=\"6\"/></w:r></w:p>";
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_custom_marks.docx",
                                         DocxPackageBytes(DocxDocumentXml(body), parts));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  // References as [n] (footnotes) and <n> (endnotes), marks as (n).
  std::string marked;
  for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      const KwpChar* c = l->getAt(i);
      const KwpCharProps& r = KwpChar::recordIn(&doc()->m_charProps, c->propIndex);
      const std::string n = std::to_string(c->code);
      if (r.kind == kKwpCharMark) {
        marked += r.kindFlags == 1 ? "[" + n + "]" : r.kindFlags == 4 ? "<" + n + ">" : "(" + n + ")";
      } else if (r.kind != kKwpCharObject) {
        marked += c->code == 10 ? std::string("/") : std::string(1, static_cast<char>(c->code));
      }
    }
  }
  EXPECT_EQ(marked, "a<1>b*[1]+<2>/(1) e*/(2)six/");
}

TEST_F(DocxNoteTest, NotesHoldingTablesOpen) {
  const std::string table =
      "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p>" + run("cell") +
      "</w:p></w:tc></w:tr></w:tbl>";
  std::vector<DocxTestPart> parts;
  parts.push_back({"rIdF", "footnotes", "footnotes.xml",
                   std::string("<?xml version=\"1.0\"?><w:footnotes ") + kDocxWordNs +
                       "><w:footnote w:id=\"1\"><w:p>" + run("f") + "</w:p>" + table +
                       "</w:footnote></w:footnotes>"});
  parts.push_back({"rIdE", "endnotes", "endnotes.xml",
                   std::string("<?xml version=\"1.0\"?><w:endnotes ") + kDocxWordNs +
                       "><w:endnote w:id=\"1\">" + table + "</w:endnote></w:endnotes>"});
  const std::string body = "<w:p>" + run("a") +
                           "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference "
                           "w:id=\"1\"/></w:r></w:p>";
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_note_tables.docx",
                                         DocxPackageBytes(DocxDocumentXml(body), parts));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  // The endnote's table follows the body; the footnote's table stays a
  // table, laid out inside the note area.
  const std::string text = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_EQ(text.find("cell"), text.rfind("cell")) << text;
  EXPECT_NE(text.find("cell"), std::string::npos) << text;
  KwpFrame* area = doc()->getPageAt(1)->getFootnoteFrame();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(textOf(doc(), area->linkedText()), "f\ncell\n\n");
  KwpFrame* noteTable = nullptr;
  for (KwpLine* l = area->linkedText()->first(); l != nullptr && noteTable == nullptr;
       l = area->linkedText()->nextInList(l)) {
    for (int32_t i = 0; i < l->getCount(); ++i) {
      KwpFrame* f = doc()->findFrameById(l->getAt(i)->code);
      if (l->getAt(i)->getKind() == kKwpCharObject && f != nullptr && f->table() != nullptr)
        noteTable = f;
    }
  }
  ASSERT_NE(noteTable, nullptr);
  // Drawn where the area is, not where the note was first laid out.
  EXPECT_GE(noteTable->m_rect.top, area->m_rect.top);
  EXPECT_LE(noteTable->m_rect.bottom, area->m_rect.bottom);
}

// References in table cells (nested ones too) are numbered in reading
// order with the body's and their notes shown under the table.
TEST_F(DocxNoteTest, CellReferencesAreNumberedAndShown) {
  std::string notes;
  for (const char* id : {"1", "2", "3", "4"})
    notes += std::string("<w:footnote w:id=\"") + id + "\"><w:p><w:r><w:footnoteRef/></w:r>" +
             run((std::string("n") + id).c_str()) + "</w:p></w:footnote>";
  std::vector<DocxTestPart> parts;
  parts.push_back({"rIdF", "footnotes", "footnotes.xml",
                   std::string("<?xml version=\"1.0\"?><w:footnotes ") + kDocxWordNs + ">" + notes +
                       "</w:footnotes>"});
  auto ref = [](const char* id) {
    return std::string("<w:r><w:footnoteReference w:id=\"") + id + "\"/></w:r>";
  };
  auto table = [](const std::string& cells) {
    return "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/></w:tblGrid><w:tr><w:tc>" + cells +
           "</w:tc></w:tr></w:tbl>";
  };
  const std::string body = "<w:p>" + run("a") + ref("1") + "</w:p>" +
                           table("<w:p>" + run("x") + ref("3") + "</w:p>" +
                                 table("<w:p>" + run("y") + ref("2") + "</w:p>") + "<w:p/>") +
                           "<w:p>" + run("b") + ref("4") + "</w:p>";
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_cell_notes.docx",
                                         DocxPackageBytes(DocxDocumentXml(body), parts));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  EXPECT_EQ(DocxTextOfLines(doc(), doc()->getFirstBodyLine()),
            "a\x01\nx\x02\ny\x03\n\n\n\nb\x04\n");
  KwpFrame* area = doc()->getPageAt(1)->getFootnoteFrame();
  ASSERT_NE(area, nullptr);
  int32_t placed = 0;
  EXPECT_EQ(textOf(doc(), area->linkedText(), &placed), "\x01n1\n\x02n3\n\x03n2\n\x04n4\n");
  EXPECT_EQ(placed, 4);
  EXPECT_EQ(doc()->getPageCount(), 1);
}

TEST_F(DocxNoteTest, CorpusCellFootnoteShowsAtThePageFoot) {
  const std::string path = KrCorpusDir() + "/docx/table_footnotes.docx";
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  const std::string body = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
  EXPECT_NE(body.find("slove\x01"), std::string::npos) << body;
  KwpFrame* area = doc()->getPageAt(1)->getFootnoteFrame();
  ASSERT_NE(area, nullptr);
  int32_t placed = 0;
  const std::string text = textOf(doc(), area->linkedText(), &placed);
  EXPECT_NE(text.find("snoska"), std::string::npos) << text;
  EXPECT_GT(placed, 0);
}

// References in headers and footers count with the body's, in reading
// order (a section's headers come before its text); their notes show on
// the section's first page.
class DocxHeaderNoteTest : public DocxNoteTest {
 protected:
  static std::string ref(const char* kind, const char* id) {
    return std::string("<w:r><w:") + kind + "Reference w:id=\"" + id + "\"/></w:r>";
  }
  // Opens `body` with a header referencing footnote 1, endnote 7 and the
  // unknown footnote 9, and a footer referencing footnote 2.
  void openWithHeaderNotes(const std::string& body) {
    std::string notes;
    for (const char* id : {"1", "2", "3", "4"})
      notes += std::string("<w:footnote w:id=\"") + id + "\"><w:p><w:r><w:footnoteRef/></w:r>" +
               run((std::string("n") + id).c_str()) + "</w:p></w:footnote>";
    auto story = [](const char* tag, const std::string& content) {
      return std::string("<?xml version=\"1.0\"?><w:") + tag + " " + kDocxWordNs + ">" + content +
             "</w:" + tag + ">";
    };
    std::vector<DocxTestPart> parts;
    parts.push_back({"rIdF", "footnotes", "footnotes.xml",
                     std::string("<?xml version=\"1.0\"?><w:footnotes ") + kDocxWordNs + ">" + notes +
                         "</w:footnotes>"});
    parts.push_back({"rIdE", "endnotes", "endnotes.xml",
                     std::string("<?xml version=\"1.0\"?><w:endnotes ") + kDocxWordNs +
                         "><w:endnote w:id=\"7\"><w:p><w:r><w:endnoteRef/></w:r>" + run("e7") +
                         "</w:p></w:endnote></w:endnotes>"});
    parts.push_back({"rIdH", "header", "header1.xml",
                     story("hdr", "<w:p>" + run("h") + ref("footnote", "1") + ref("endnote", "7") +
                                      ref("footnote", "9") + "</w:p>")});
    parts.push_back({"rIdFt", "footer", "footer1.xml",
                     story("ftr", "<w:p>" + run("f") + ref("footnote", "2") + "</w:p>")});
    const std::string sectPr =
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rIdFt\"/></w:sectPr>";
    const std::string path = DocxWriteTemp(testing::TempDir() + "docx_header_notes.docx",
                                           DocxPackageBytes(DocxDocumentXml(body + sectPr), parts));
    ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  }
  // Checks the stories' marks, the body's start and the page's notes.
  void expectNotes(const std::string& bodyStart, const std::string& noteText) {
    KwpSection* section = doc()->getFirstBodyLine()->getSection();
    ASSERT_NE(section, nullptr);
    KwpFrame* header = section->frameAt(KwpSection::kHeader);
    KwpFrame* footer = section->frameAt(KwpSection::kFooter);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(footer, nullptr);
    // The unknown note writes nothing; the endnote counts as the body's.
    EXPECT_EQ(textOf(doc(), header->linkedText()), "h\x01\x01\n");
    EXPECT_EQ(textOf(doc(), footer->linkedText()), "f\x02\n");
    const std::string body = DocxTextOfLines(doc(), doc()->getFirstBodyLine());
    EXPECT_EQ(body.substr(0, bodyStart.size()), bodyStart);
    EXPECT_NE(body.find("\x01" "e7"), std::string::npos) << body;
    KwpFrame* area = doc()->getPageAt(1)->getFootnoteFrame();
    ASSERT_NE(area, nullptr);
    int32_t placed = 0;
    EXPECT_EQ(textOf(doc(), area->linkedText(), &placed), noteText);
    EXPECT_EQ(placed, static_cast<int32_t>(std::count(noteText.begin(), noteText.end(), '\n')));
    EXPECT_EQ(doc()->getPageCount(), 1);
  }
};

TEST_F(DocxHeaderNoteTest, HeaderNotesComeBeforeTheBodysAndTheFootersAfter) {
  openWithHeaderNotes("<w:p>" + run("a") + ref("footnote", "3") + "</w:p>");
  expectNotes("a\x03\n", "\x01n1\n\x02n2\n\x03n3\n");
}

TEST_F(DocxHeaderNoteTest, HeaderNotesWaitForTheLineAfterALeadingTable) {
  openWithHeaderNotes("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p>" +
                      run("c") + ref("footnote", "4") + "</w:p></w:tc></w:tr></w:tbl><w:p>" + run("b") +
                      ref("footnote", "3") + "</w:p>");
  expectNotes("c\x03\n\nb\x04\n", "\x01n1\n\x02n2\n\x03n4\n\x04n3\n");
}

TEST_F(DocxLinkTest, StoriesLookUpTheirOwnPartsLinks) {
  std::vector<DocxTestPart> parts;
  parts.push_back({"rIdF", "footer", "footer1.xml",
                   std::string("<?xml version=\"1.0\"?><w:ftr ") + kDocxWordNs +
                       "><w:p><w:hyperlink r:id=\"rIdX\"><w:r><w:t>site</w:t></w:r></w:hyperlink>"
                       "</w:p></w:ftr>"});
  // The footer's own relationships: rIdX names a web address there.
  parts.push_back(
      {"rIdR", "customXml", "_rels/footer1.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
       "package/2006/relationships\"><Relationship Id=\"rIdX\" Type=\"http://"
       "schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
       "Target=\"https://footer.example\" TargetMode=\"External\"/></Relationships>"});
  const std::string body = "<w:p>" + run("body") +
                           "</w:p><w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/>"
                           "</w:sectPr>";
  const std::string path = DocxWriteTemp(testing::TempDir() + "docx_story_link.docx",
                                         DocxPackageBytes(DocxDocumentXml(body), parts));
  ASSERT_EQ(doc()->openFile(nullptr, path.c_str(), 7, 0x7FFFFFFF), 1);
  KwpField* f = field(1);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(utf8(f->target), "https://footer.example");
  EXPECT_EQ(utf8(f->displayText), "site");
}
