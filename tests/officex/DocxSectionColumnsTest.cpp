// DOCX sections that change their columns at a continuous break: the new
// columns start below the text before them on the same page, the section
// the break ends is balanced over its columns, and text that runs on to
// the next page keeps the columns of the last group.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/text/KwpLine.h"
#include "kwp/model/text/KwpLinkedText.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/KwpLineGeometry.h"
#include "officex/docx/DocxLoader.h"
#include "tests/officex/DocxDocTest.h"
#include "tests/officex/DocxTestPackage.h"

namespace {

const std::string kLorem =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
    "labore et dolore magna aliqua. ";

std::string para(const std::string& text, const std::string& props = "") {
  return "<w:p><w:pPr>" + props + "</w:pPr><w:r><w:t xml:space=\"preserve\">" + text +
         "</w:t></w:r></w:p>";
}

// A section of `columns` columns that starts below the text before it.
std::string section(int32_t columns) {
  return "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar "
         "w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" "
         "w:footer=\"720\" w:gutter=\"0\"/><w:cols w:num=\"" +
         std::to_string(columns) + "\" w:space=\"720\"/></w:sectPr>";
}

// The text of a line, its letters only.
std::string letters(const KwpLine* l) {
  std::string s;
  for (int32_t i = 0; i < l->getCount(); ++i) {
    const uint16_t c = l->getAt(i)->code;
    if (c >= 32 && c < 127) s += static_cast<char>(c);
  }
  return s;
}

}  // namespace

class DocxSectionColumnsTest : public DocxDocTest {
 protected:
  void open(const std::string& body) { openBody(body, "docx_section_columns"); }

  // The body frames that hold the lines starting with `prefix`, in order.
  std::vector<KwpFrame*> framesOf(const std::string& prefix) {
    std::vector<KwpFrame*> out;
    for (KwpLine* l = doc()->getFirstBodyLine(); l != nullptr; l = l->nextInFlow()) {
      KwpFrame* f = l->ownerFrame();
      if (f == nullptr || letters(l).rfind(prefix, 0) != 0) continue;
      if (out.empty() || out.back() != f) out.push_back(f);
    }
    return out;
  }

  // The bottom of the frame's last line, in page coordinates.
  static int32_t textBottom(KwpFrame* f) {
    KwpLinkedText* t = f->linkedText();
    KwpLine* last = t != nullptr ? t->last() : nullptr;
    return last != nullptr ? f->m_rect.top + KwpLayout::getLineBottom(f, last) : f->m_rect.top;
  }
};

// One column, then a two-column section between continuous breaks, then one
// column again: the two columns stand side by side below the first text,
// about equally long, and the last text follows below both on the same
// page. The breaks were ignored and every section ran in one column.
TEST_F(DocxSectionColumnsTest, AContinuousBreakStartsBalancedColumnsBelowTheText) {
  std::string two;
  for (int32_t i = 0; i < 4; ++i) two += para("Two " + std::to_string(i) + " " + kLorem + kLorem);
  open(para("One " + kLorem) + para("One end", section(1)) + two + para("Two end", section(2)) +
       para("Last " + kLorem) + section(1));
  ASSERT_EQ(doc()->getPageCount(), 1);
  const std::vector<KwpFrame*> first = framesOf("One");
  const std::vector<KwpFrame*> columns = framesOf("Two");
  const std::vector<KwpFrame*> last = framesOf("Last");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(columns.size(), 2u) << "the section runs in its two columns";
  ASSERT_EQ(last.size(), 1u);
  KwpFrame* a = columns[0];
  KwpFrame* b = columns[1];
  EXPECT_EQ(a->m_rect.top, b->m_rect.top);
  EXPECT_LT(a->m_rect.right, b->m_rect.left) << "side by side";
  EXPECT_GE(a->m_rect.top, textBottom(first[0])) << "below the first section's text";
  EXPECT_LT(a->m_rect.top - textBottom(first[0]), 300) << "right below it";
  // Balanced: the columns end within a line of each other.
  EXPECT_LE(std::abs(textBottom(a) - textBottom(b)), 400);
  EXPECT_GT(last[0]->m_rect.right - last[0]->m_rect.left, 2 * (a->m_rect.right - a->m_rect.left))
      << "the last section is one column again";
  EXPECT_GE(last[0]->m_rect.top, std::max(textBottom(a), textBottom(b)));
  EXPECT_LT(last[0]->m_rect.top - std::max(textBottom(a), textBottom(b)), 500);
}

// A three-column section longer than its page: the next page goes on in
// three columns over its whole height.
TEST_F(DocxSectionColumnsTest, ColumnsRunningOnToTheNextPageKeepTheirCount) {
  std::string three;
  for (int32_t i = 0; i < 30; ++i) three += para("Three " + std::to_string(i) + " " + kLorem);
  open(para("Head", section(1)) + three + para("Three end", section(3)) + para("After") +
       section(1));
  ASSERT_EQ(doc()->getPageCount(), 2);
  std::map<int32_t, std::vector<KwpFrame*>> byPage;
  for (KwpFrame* f : framesOf("Three")) byPage[f->storedPage()->m_nPageNumber].push_back(f);
  ASSERT_EQ(byPage[1].size(), 3u);
  ASSERT_EQ(byPage[2].size(), 3u);
  KwpPage* second = doc()->getPageAt(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(byPage[2][0]->m_rect.top, second->getTopMargin()) << "from the top of the page";
  const std::vector<KwpFrame*> after = framesOf("After");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]->storedPage(), second);
}
