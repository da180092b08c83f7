// The workbook summary the host asks for: title, author and last author of
// an XLSX package that has only its core properties part, of one without
// any, and the UTF-8 copy cut on a character boundary.
#include <gtest/gtest.h>

#include <string>

#include "sheet/frame/xlsFrame.h"
#include "tests/sheet/frame/OpenedWorkbookTest.h"

namespace {

const char* const kCoreRel =
    "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>";

std::string Core(const std::string& title) {
  return "<cp:coreProperties xmlns:cp=\"c\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>" +
         title +
         "</dc:title><dc:creator>Ann</dc:creator><cp:lastModifiedBy>Bob</cp:lastModifiedBy></"
         "cp:coreProperties>";
}

class SummaryDataTest : public OpenedWorkbookTest {
 protected:
  struct Summary {
    int32_t result;
    std::string title, author, lastAuthor;
  };
  Summary summaryOf(const XlsxFixture& f) {
    xlsFrame* frame = openPath(write(f, "summary"), false);
    EXPECT_NE(frame, nullptr);
    if (frame == nullptr) return {};
    char title[1024] = {}, author[1024] = {}, last[1024] = {};
    Summary s{frame->getSummaryData(title, author, last), title, author, last};
    CloseSheetFrame();
    return s;
  }
};

TEST_F(SummaryDataTest, CorePropertiesAloneReachTheHost) {
  XlsxFixture f;
  f.rootRels = kCoreRel;
  f.parts = {{"docProps/core.xml", Core("Quarterly \xED\x95\x9C")}};
  const Summary s = summaryOf(f);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.title, "Quarterly \xED\x95\x9C");
  EXPECT_EQ(s.author, "Ann");
  EXPECT_EQ(s.lastAuthor, "Bob");
}

TEST_F(SummaryDataTest, NoPropertiesGiveEmptyTexts) {
  const Summary s = summaryOf(XlsxFixture());
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.title + s.author + s.lastAuthor, "");
}

TEST_F(SummaryDataTest, ALongTitleIsCutOnACharacter) {
  // 600 three-byte characters: 1,023 bytes hold 341 of them.
  std::string title;
  for (int i = 0; i < 600; ++i) title += "\xED\x95\x9C";
  XlsxFixture f;
  f.rootRels = kCoreRel;
  f.parts = {{"docProps/core.xml", Core(title)}};
  const Summary s = summaryOf(f);
  EXPECT_EQ(s.title.size(), 341u * 3);
  EXPECT_EQ(s.title, title.substr(0, 341 * 3));
}

}  // namespace
