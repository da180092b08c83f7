// The viewer's search of an open workbook, page by page: a find moves to
// the page of its hit and keeps the search text (at most 255 bytes, cut on
// a character), runs out after its hits with "no further match", goes
// backwards, and replace-all answers with its count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/book/xlsBook.h"
#include "sheet/book/xlsSheet.h"
#include "storage/KrDecryptContext.h"
#include "tests/sheet/XlsxPackageFixture.h"
#include "tests/viewer/SheetViewTestSupport.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/sheet/SheetFindReplaceStep.h"
#include "viewer/screen/sheetpages/SheetPage.h"
#include "viewer/screen/extent/ViewerLifecycle.h"
#include "viewer/screen/cache/PageCache.h"
#include "image/KrDib.h"

namespace {

// Command 13 as the sheet search's handler builds it.
std::vector<uint8_t> FindCommand(const std::string& text, const std::string& replacement, int32_t options) {
  std::vector<uint8_t> bytes(KrCommandSize(768));
  KrInitCommand(bytes.data(), 13, KrCommandSize(768), 45, nullptr);
  uint8_t* p = KrPayload(bytes.data());
  std::memcpy(p, text.data(), std::min<size_t>(text.size(), 256));
  std::memcpy(p + 256, replacement.data(), std::min<size_t>(replacement.size(), 255));
  KrPutI32(p, kSheetFindOptions, options);
  return bytes;
}

const KrEngineCommand* Cmd(const std::vector<uint8_t>& bytes) {
  return reinterpret_cast<const KrEngineCommand*>(bytes.data());
}

class SheetFindStep : public SheetViewFixture {
 protected:
  bool open(const XlsxFixture& f) { return openWorkbook(f, TempName("sheet-find-step")); }
  static std::string Cell(const char* ref, const std::string& text) {
    return std::string("<c r=\"") + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
  }
};

}  // namespace

TEST_F(SheetFindStep, FindsPageByPageAndRunsOutAfterItsHits) {
  XlsxFixture f;
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<sheetData><row r=\"1\">" + Cell("A1", "start") + "</row></sheetData>",
              "<sheetData><row r=\"3\">" + Cell("C3", "a needle here") + "</row></sheetData>"};
  ASSERT_TRUE(open(f));
  const auto find = FindCommand("needle", "", 0);
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(find), true), kSheetFindFound);
  EXPECT_EQ(view->m_nCurPage, 2);
  EXPECT_EQ(GetSheetFrame()->getActiveRow(), 2);
  EXPECT_EQ(GetSheetFrame()->getActiveCol(), 2);
  EXPECT_STREQ(SheetLastSearchText(), "needle");
  // The only hit again once the walk came round; backwards too.
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(find), false), kSheetFindFound);
  EXPECT_EQ(view->m_nCurPage, 2);
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("needle", "", 8)), false), kSheetFindFound);
  EXPECT_EQ(view->m_nCurPage, 2);
  // A text found nowhere: nothing, the search text cleared.
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("pin", "", 0)), false), kSheetFindOver);
  EXPECT_STREQ(SheetLastSearchText(), "");
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("pin", "", 0)), false), kSheetFindNothing);
  // After a stop the search begins anew.
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(find), false), kSheetFindFound);
  SheetFindReplaceStop(view.get());
  EXPECT_STREQ(SheetLastSearchText(), "");
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(find), false), kSheetFindFound);
}

TEST_F(SheetFindStep, ALongSearchTextIsKeptCutOnACharacter) {
  // 128 two-byte characters fill the whole 256-byte text field.
  std::string text;
  for (int i = 0; i < 128; ++i) text += "\xC3\xA9";
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"2\">" + Cell("B2", text) + "</row></sheetData>"};
  ASSERT_TRUE(open(f));
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand(text, "", 0)), true), kSheetFindFound);
  EXPECT_EQ(std::string(SheetLastSearchText()), text.substr(0, 254));
}

TEST_F(SheetFindStep, ReplaceAllAnswersItsCount) {
  XlsxFixture f;
  std::string rows;
  for (int r = 1; r <= 3; ++r) rows += "<row r=\"" + std::to_string(r) + "\">" + Cell(("A" + std::to_string(r)).c_str(), "ox") + "</row>";
  f.sheets = {"<sheetData>" + rows + "</sheetData>"};
  ASSERT_TRUE(open(f));
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("ox", "cow", 16)), false), kSheetReplacedAll);
  EXPECT_EQ(SheetLastReplaceCount(), 3);
  EXPECT_EQ(view->m_nReplaceCount, 3);
  xlsSheet* sheet = GetSheetFrame()->getBook()->getSheet(0);
  EXPECT_EQ(sheet->getPlainTextString(2, 0).length(), 3);
  // Nothing left: no match, a count of 0.
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("ox", "cow", 16)), false), kSheetFindNothing);
  EXPECT_EQ(SheetLastReplaceCount(), 0);
}

// The request's format blocks (+512 find, +632 replace, 120 bytes each):
// the host's empty blocks leave a plain find; a find block asking for bold
// text passes the plain hit on page 1 for the bold one on page 2.
TEST_F(SheetFindStep, FormatBlocksOfTheRequestNarrowTheFind) {
  XlsxFixture f;
  f.workbook =
      "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" "
      "r:id=\"rId2\"/>";
  f.styles =
      "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
      "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
      "patternType=\"gray125\"/></fill></fills>"
      "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs>"
      "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" "
      "applyFont=\"1\"/></cellXfs>";
  f.sheets = {"<sheetData><row r=\"1\">" + Cell("B1", "needle") + "</row></sheetData>",
              "<sheetData><row r=\"2\"><c r=\"D2\" s=\"1\" "
              "t=\"inlineStr\"><is><t>needle</t></is></c></row></sheetData>"};
  ASSERT_TRUE(open(f));
  auto withBlocks = [](std::vector<uint8_t> bytes, bool bold) {
    uint8_t* p = KrPayload(bytes.data());
    for (size_t block : {kSheetFindFormat, kSheetReplaceFormat}) {
      KrPutI32(p, block + 60, -1);
      KrPutI32(p, block + 108, -1);
      p[block] = p[block + 1] = 0xFF;
    }
    if (bold) {
      KrPutI32(p, kSheetFindFormat + 76, 1 << 5);
      p[kSheetFindFormat + 64] = 1;
    }
    return bytes;
  };
  const auto plain = withBlocks(FindCommand("needle", "", 0), false);
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(plain), true), kSheetFindFound);
  EXPECT_EQ(view->m_nCurPage, 1);
  EXPECT_EQ(GetSheetFrame()->getActiveCol(), 1);
  SheetFindReplaceStop(view.get());
  const auto bold = withBlocks(FindCommand("needle", "", 0), true);
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(bold), true), kSheetFindFound);
  EXPECT_EQ(view->m_nCurPage, 2);
  EXPECT_EQ(GetSheetFrame()->getActiveRow(), 1);
  EXPECT_EQ(GetSheetFrame()->getActiveCol(), 3);
}

// A hit off the screen is scrolled into it; a hit back at the top brings
// the screen back up.
TEST_F(SheetFindStep, TheHitIsScrolledIntoTheScreen) {
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\">" + Cell("A1", "top") + "</row><row r=\"200\">" +
              Cell("C200", "needle") + "</row></sheetData>"};
  ASSERT_TRUE(open(f));
  xlsFrame* frame = GetSheetFrame();
  const int32_t height = KrGetContext()->m_nScreenHeight;
  auto shown = [&] {
    KrRect cell;
    if (frame->getCellPageRect(frame->getActiveRow(), frame->getActiveCol(), 96, 96, 10000,
                               &cell) != 1)
      return false;
    return cell.top >= view->m_nScrollY && cell.bottom < view->m_nScrollY + height;
  };
  EXPECT_EQ(view->m_nScrollY, 0);
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("needle", "", 0)), true),
            kSheetFindFound);
  EXPECT_EQ(frame->getActiveRow(), 199);
  EXPECT_GT(view->m_nScrollY, 0);
  EXPECT_TRUE(shown());
  SheetFindReplaceStop(view.get());
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("top", "", 0)), true),
            kSheetFindFound);
  EXPECT_EQ(frame->getActiveRow(), 0);
  EXPECT_TRUE(shown());
}

namespace {

std::vector<int32_t> g_heard;  // the values of the search messages heard

int32_t Heard(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m->nCode == 13) g_heard.push_back(m->nValue);
  return 1;
}

}  // namespace

// A replace-all batch tells the host once of the sheet its walk enters
// (value 32, the search's page word on that sheet's page); a find keeps
// the page it searches in the same word.
TEST_F(SheetFindStep, ReplaceAllTellsTheHostOfTheSheetItEnters) {
  XlsxFixture f;
  f.workbook =
      "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" "
      "r:id=\"rId2\"/>";
  std::string rows;
  for (int r = 1; r <= 120; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\">" +
            Cell(("A" + std::to_string(r)).c_str(), "ox") + "</row>";
  f.sheets = {"<sheetData>" + rows + "</sheetData>",
              "<sheetData><row r=\"2\">" + Cell("B2", "ox") + "</row></sheetData>"};
  ASSERT_TRUE(open(f));
  auto command = [](int32_t options) {
    std::vector<uint8_t> bytes = FindCommand("ox", "cow", options);
    KrInitCommand(bytes.data(), 13, KrCommandSize(768), 45, &Heard);
    uint8_t* p = KrPayload(bytes.data());
    std::memcpy(p, "ox", 2);
    std::memcpy(p + 256, "cow", 3);
    KrPutI32(p, kSheetFindOptions, options);
    return bytes;
  };
  g_heard.clear();
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(command(16)), false), kSheetReplacedAll);
  EXPECT_EQ(SheetLastReplaceCount(), 100);
  EXPECT_EQ(g_heard, std::vector<int32_t>({32}));
  EXPECT_EQ(KrGetViewerWordA(), 1);
  ASSERT_EQ(ViewerSelectSheet(view.get(), 2), 1);
  g_heard.clear();
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(command(16)), false), kSheetReplacedAll);
  EXPECT_EQ(SheetLastReplaceCount(), 1);
  EXPECT_EQ(g_heard, std::vector<int32_t>({32}));
  EXPECT_EQ(KrGetViewerWordA(), 2);
  // A find from page 2 that finds its hit on page 1 searched page 1 last.
  g_heard.clear();
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(command(0)), true), kSheetFindFound);
  EXPECT_EQ(view->m_nCurPage, 1);
  EXPECT_EQ(KrGetViewerWordA(), 1);
}

// A find that runs out ends the search whole: the frame's search is over
// (the next request starts from the active cell), and the pages the walk
// rendered leave the cache, their images with them.
TEST_F(SheetFindStep, ARunOutSearchEndsTheFramesSearchAndReleasesItsPages) {
  XlsxFixture f;
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<sheetData><row r=\"1\">" + Cell("A1", "needle") + "</row></sheetData>",
              "<sheetData><row r=\"2\">" + Cell("B2", "other") + "</row></sheetData>"};
  ASSERT_TRUE(open(f));
  ASSERT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("needle", "", 0)), true), kSheetFindFound);
  EXPECT_TRUE(GetSheetFrame()->hasFindMode());
  KrDib image;
  ASSERT_TRUE(image.create(8, 8, 16));
  for (int32_t page : {1, 2}) ASSERT_EQ(PageCache::storePage(view.get(), page, &image), 1);
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("absent", "", 0)), false), kSheetFindOver);
  EXPECT_FALSE(GetSheetFrame()->hasFindMode());
  for (int32_t page : {1, 2}) {
    std::unique_ptr<KrDib> kept(PageCache::getThumbnail(view.get(), page));
    EXPECT_TRUE(kept == nullptr) << "page " << page;
  }
  // A new search finds the first hit again.
  EXPECT_EQ(SheetFindReplaceStep(view.get(), Cmd(FindCommand("needle", "", 0)), false), kSheetFindFound);
  EXPECT_EQ(view->m_nCurPage, 1);
}
