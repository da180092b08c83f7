// DOCX fields: page-number and page-count fields of footers become page
// cells (in the section's number format), body fields keep their cached
// results, nested fields past the stack's depth read as text, and sections
// restart the page numbering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/KrEngineContext.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpDocFixture.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpLine.h"
#include "kwp/KwpLinkedText.h"
#include "kwp/KwpPage.h"
#include "kwp/KwpRangeList.h"
#include "officex/docx/DocxLoader.h"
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open("<w:p>" + run("body") + "</w:p>" + sectPr(c.numbering), c.footer);
    EXPECT_EQ(footer(), c.expected);
  }
}

TEST_F(DocxFieldTest, BodyPageFieldsKeepTheirCachedResult) {
  open("<w:p>" + run("p") + complexField("PAGE", "3") + simpleField("NUMPAGES", "4") + "</w:p>" +
           sectPr(""),
       "<w:p>" + run("f") + "</w:p>");
  EXPECT_EQ(body(), "p34\n");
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
