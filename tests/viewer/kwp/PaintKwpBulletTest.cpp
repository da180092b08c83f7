// The editor's bullet query: the caret paragraph's list definition, found
// by its 1-based numbering id, answers a bullet's kind or a numbering's
// kind less 10.
#include <gtest/gtest.h>

#include "kwp/KwpDocFixture.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/styles/KwpNumbering.h"
#include "viewer/kwp/PaintKwpQueries.h"

namespace {

class PaintKwpBulletTest : public KwpDocTestBase {};

TEST_F(PaintKwpBulletTest, CaretParagraphAnswersItsOwnListDefinition) {
  const KrString face = KrString::fromCodePage(65001, "Wingdings");
  doc()->m_numbering.addBuiltinBullets(face);     // ids 1-6: bullet kinds 1-6
  doc()->m_numbering.addBuiltinNumberings(face);  // ids 7-13: numbering kinds 11-17
  ASSERT_EQ(doc()->m_numbering.getCount(), 13);
  KwpLine* line = makeLine("text");
  doc()->m_caret.mode = kKwpCaretInsert;
  doc()->m_caret.caretLine = line;
  struct Case {
    int32_t id, mode, type;
  } cases[] = {
      {1, 0, 1},   {6, 0, 6},          // bullets answer their kind
      {7, 1, 1},   {9, 1, 3},          // numberings their kind less 10
      {13, 1, 7},                      // "1)"
      {0, -1, -1}, {14, -1, -1},       // none, and an id past the list
  };
  for (const Case& c : cases) {
    line->m_nNumberingId = c.id;
    int32_t mode = 99, type = 99;
    EXPECT_EQ(GetBulletType_KWP(&mode, &type), 1) << c.id;
    EXPECT_EQ(mode, c.mode) << c.id;
    EXPECT_EQ(type, c.type) << c.id;
  }
  // Without a caret in text the query answers 0 and type -1.
  doc()->m_caret.mode = 0;
  int32_t mode = 99, type = 99;
  EXPECT_EQ(GetBulletType_KWP(&mode, &type), 0);
  EXPECT_EQ(type, -1);
  doc()->m_caret.caretLine = nullptr;
  delete line;
}

}  // namespace
