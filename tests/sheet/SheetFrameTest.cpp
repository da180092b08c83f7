// The sheet frame's page open: a workbook's pages are its visible sheets;
// unreadable files fail with the status the host tells apart; encrypted
// packages open with their passwords; the frame slot never keeps a failed
// workbook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "KrCorpusFiles.h"
#include "XlsxFixture.h"
#include "common/context/KrEngineContext.h"
#include "common/KrTestHeap.h"
#include "sheet/window/xlsFormulaRangeInfoWindow.h"
#include "sheet/seams/SheetPainterSeam.h"
#include "common/services/KrSummaryInfo.h"
#include "platform/KrIcuConverters.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameListeners.h"
#include "sheet/ranges/xlsFormatChange.h"
#include "sheet/book/xlsPivotTable.h"
#include "sheet/book/xlsSheet.h"
#include "sheet/book/xlsSheetObj.h"
#include "storage/KrDecryptContext.h"
#include "storage/KrOffCrypt.h"
#include "xml_parser/OoxmlPackage.h"

namespace {

bool OpenDecrypted(OoxmlPackage* package, const char* path) {
  return package->open(KrString(path));
}

class SheetFrameTest : public KrTestHeap {
 protected:
  void SetUp() override {
    KrTestHeap::SetUp();
    KrOffCrypt::setPackageOpener(OpenDecrypted);
    KrGetContext()->m_status.nStatus = 1;
  }
  void TearDown() override {
    CloseSheetFrame();
    KrDestroyDecryptContext();
    for (const std::string& p : temps_) std::remove(p.c_str());
    KrTestHeap::TearDown();
  }
  std::string temp(const std::string& name, const std::string& bytes) {
    const std::string path = "/tmp/sheet-frame-" + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    temps_.push_back(path);
    return path;
  }
  std::vector<std::string> temps_;
};

}  // namespace

TEST_F(SheetFrameTest, PagesAreTheVisibleSheets) {
  XlsxFixture f;
  f.workbook =
      "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" "
      "state=\"hidden\" "
      "r:id=\"rId2\"/><sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>";
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>", "<sheetData/>",
              "<sheetData><row r=\"40\"><c r=\"M40\"><v>3</v></c></row></sheetData>"};
  const std::string path = temp("three.xlsx", f.build());
  static const struct {
    int32_t page;
    int32_t sheet;
    int32_t lastRow, lastCol;
  } kCases[] = {{1, 0, 0, 0}, {2, 2, 39, 12}, {3, 0, 0, 0}, {99, 0, 0, 0}};
  for (const auto& c : kCases) {
    SheetPageRequest request;
    ASSERT_EQ(OpenSheetDocument(path.c_str(), c.page, &request), 1) << c.page;
    EXPECT_EQ(request.status, 1);
    EXPECT_EQ(request.pageCount, 2);
    EXPECT_EQ(request.sheetIndex, c.sheet) << c.page;
    EXPECT_EQ(request.area.row2, c.lastRow) << c.page;
    EXPECT_EQ(request.area.col2, c.lastCol) << c.page;
    // A page is a sheet of A4 paper (the default) at least, with the default
    // margins around the area.
    EXPECT_GE(request.pageWidthTwips, 11906);
    EXPECT_GE(request.pageHeightTwips, request.heightTwips + 2 * 1440);
    EXPECT_EQ(request.marginLeftTwips, 1080);
    EXPECT_EQ(request.marginTopTwips, 1440);
  }
  // The viewer's loaded flag follows the frame.
  EXPECT_EQ(GetSheetConfigFlagA(), 1);
  // The frame reads each sheet once and knows when all are read.
  ASSERT_NE(GetSheetFrame(), nullptr);
  EXPECT_TRUE(GetSheetFrame()->isAllVisibleSheetsRead());
  EXPECT_EQ(GetSheetFrame()->readNextSheet(), 0);
  // The sheet on view holds a cell.
  EXPECT_EQ(SheetHasContent(), 1);
  // The pivot display state lives from the frame's making to its release.
  ASSERT_NE(shPivotTableEventProcessor::state(), nullptr);
  EXPECT_EQ(shPivotTableEventProcessor::state()->flags[1], 1);  // reset for the opened document
  CloseSheetFrame();
  EXPECT_EQ(GetSheetConfigFlagA(), 0);
  EXPECT_EQ(shPivotTableEventProcessor::state(), nullptr);
  EXPECT_EQ(SheetHasContent(), 0);  // no frame
}

TEST_F(SheetFrameTest, ServicesReachTheSheetOnView) {
  {
    xlsFrame bare;  // nothing open: the defaults
    EXPECT_EQ(bare.getActiveSheet(), nullptr);
    EXPECT_EQ(bare.getSelectionRangeCount(), 0);
    EXPECT_EQ(bare.getSelectionRange(0), nullptr);
    EXPECT_EQ(bare.setZoomPercent(5000), 0);
    EXPECT_EQ(bare.getZoomPercent(), 10000);
    EXPECT_EQ(bare.renameActiveSheet(KrString("X")), 0);
    EXPECT_EQ(bare.getActiveSheetName().length(), 0);
  }
  XlsxFixture f;
  f.workbook = "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Two\" sheetId=\"2\" r:id=\"rId2\"/>";
  f.sheets = {"<sheetViews><sheetView workbookViewId=\"0\" zoomScale=\"150\"><selection activeCell=\"C4\" "
              "sqref=\"C4\"/></sheetView></sheetViews><sheetData/>",
              "<sheetData/>"};
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(temp("services.xlsx", f.build()).c_str(), 1, &request), 1);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->getActiveSheet(), nullptr);
  EXPECT_EQ(frame->getZoomPercent(), 15000);
  EXPECT_EQ(frame->getSelectionRangeCount(), 1);
  EXPECT_EQ(frame->getActiveRow(), 3);
  EXPECT_EQ(frame->getActiveCol(), 2);
  EXPECT_EQ(frame->setZoomPercent(7500), 1);
  EXPECT_EQ(frame->getZoomPercent(), 7500);
  EXPECT_EQ(frame->getPaneInfo(1), frame->getPaneInfo(1));
  EXPECT_NE(frame->getPaneInfo(1), frame->getPaneInfo(0));
  EXPECT_FALSE(frame->isModified());
  EXPECT_EQ(frame->renameActiveSheet(KrString("Two")), -1);  // the other sheet's name
  EXPECT_EQ(frame->renameActiveSheet(KrString("First")), 1);
  EXPECT_TRUE(frame->isModified());
  EXPECT_EQ(KrString::compare(frame->getActiveSheetName(), KrString("First")), 0);
  // Undo limits are held within 0-50; 0 (or below) switches undo off. An
  // opened document starts with 10.
  EXPECT_EQ(frame->getUndoLimit(), 10);
  frame->setUndoLimit(0);
  EXPECT_EQ(frame->resetUndo(), 0);
  frame->setUndoLimit(80);
  EXPECT_EQ(frame->getUndoLimit(), 50);
  EXPECT_EQ(frame->resetUndo(), 1);
  frame->setUndoLimit(-3);
  EXPECT_FALSE(frame->hasUndoManager());
  CloseSheetFrame();
  // Token classes fold onto their base identifiers.
  EXPECT_EQ(xlsTokenBaseId(0x44), 0x24);
  EXPECT_EQ(xlsTokenBaseId(0x64), 0x24);
  EXPECT_EQ(xlsTokenBaseId(0x24), 0x24);
  EXPECT_EQ(xlsTokenBaseId(0x80), 0x80);
}

TEST_F(SheetFrameTest, AnEmptySheetHasNoContent) {
  XlsxFixture f;
  f.sheets = {"<sheetData/>"};
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(temp("empty.xlsx", f.build()).c_str(), 1, &request), 1);
  EXPECT_EQ(SheetHasContent(), 0);
  CloseSheetFrame();
}

TEST_F(SheetFrameTest, UnreadableFilesFailAndLeaveNoFrame) {
  XlsxFixture noWorkbook;
  noWorkbook.withWorkbook = false;
  const std::string whole = KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  ASSERT_FALSE(whole.empty());
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {{"no-workbook.xlsx", noWorkbook.build()},
                {"truncated.xlsx", whole.substr(0, whole.size() / 3)},
                {"text.xlsx", "not a package at all"},
                {"empty.xlsx", ""}};
  for (const auto& c : kCases) {
    SheetPageRequest request;
    KrGetContext()->m_status.nStatus = 1;
    EXPECT_EQ(OpenSheetDocument(temp(c.name, c.bytes).c_str(), 1, &request), 0) << c.name;
    EXPECT_EQ(request.status, -4) << c.name;
    EXPECT_EQ(KrGetContext()->m_status.nStatus, -4) << c.name;
    EXPECT_EQ(GetSheetFrame(), nullptr) << c.name;
  }
  SheetPageRequest request;
  EXPECT_EQ(OpenSheetDocument("/no/such/folder/book.xlsx", 1, &request), 0);
  EXPECT_EQ(OpenSheetDocument(nullptr, 1, &request), 0);
  EXPECT_EQ(OpenSheetDocument(temp("ok.xlsx", whole).c_str(), 0, &request),
            0);  // pages count from 1
  // The next open works, its progress word set to 100 as it starts.
  KrGetContext()->m_status.nProgress = 0;
  EXPECT_EQ(OpenSheetDocument(temp("ok.xlsx", whole).c_str(), 1, &request), 1);
  EXPECT_EQ(request.pageCount, 3);
  EXPECT_EQ(KrGetContext()->m_status.nProgress, 100);
}

// The editor's open takes an XLSX package (an encrypted one too) in place
// of the frame's workbook; anything else fails with the open's status and
// leaves the workbook there, and a null path, request or page 0 answers 0
// with the status word 0 before anything is read or made.
TEST_F(SheetFrameTest, TheEditorsOpenReplacesTheWorkbookOrLeavesIt) {
  const std::string whole = KrReadFile(KrCorpusDir() + "/xlsx/SampleSS.xlsx");
  ASSERT_FALSE(whole.empty());
  SheetPageRequest request;
  KrGetContext()->m_status.nStatus = 1;
  EXPECT_EQ(OpenSheetDocumentEx(temp("ok.xlsx", whole).c_str(), 0, &request), 0);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, 0);
  KrGetContext()->m_status.nStatus = 1;
  EXPECT_EQ(OpenSheetDocumentEx(nullptr, 1, &request), 0);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, 0);
  EXPECT_EQ(OpenSheetDocumentEx(temp("ok.xlsx", whole).c_str(), 1, nullptr), 0);
  EXPECT_EQ(GetSheetFrame(), nullptr);
  // Without a frame the open makes one; the status word becomes 16 unless
  // it holds 1 or 32.
  KrGetContext()->m_status.nStatus = 0;
  ASSERT_EQ(OpenSheetDocumentEx(temp("ok.xlsx", whole).c_str(), 1, &request), 1);
  EXPECT_EQ(request.pageCount, 3);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, 16);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  XlsxFixture two;
  two.workbook = "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B\" sheetId=\"2\" r:id=\"rId2\"/>";
  two.sheets = {"<sheetData/>", "<sheetData/>"};
  const std::string xls = KrReadFile(KrCorpusDir() + "/xls/SimpleWithStyling.xls");
  ASSERT_FALSE(xls.empty());
  XlsxFixture noWorkbook;
  noWorkbook.withWorkbook = false;
  static const struct {
    const char* name;
    std::string bytes;
    int32_t status;
  } kFailures[] = {{"short.xlsx", "PK\x03", -4},
                   {"text.xlsx", "not a package at all", -4},
                   {"no-workbook.xlsx", noWorkbook.build(), -4},
                   {"plain.xls", xls, -4}};
  for (const auto& c : kFailures) {
    KrGetContext()->m_status.nStatus = 32;
    EXPECT_EQ(OpenSheetDocumentEx(temp(c.name, c.bytes).c_str(), 1, &request), 0) << c.name;
    EXPECT_EQ(request.status, c.status) << c.name;
    EXPECT_EQ(KrGetContext()->m_status.nStatus, c.status) << c.name;
    EXPECT_EQ(GetSheetFrame(), frame) << c.name;
    EXPECT_EQ(frame->getVisibleSheetCount(), 3) << c.name;
  }
  // A status word of 32 (or 1) stays after a success.
  KrGetContext()->m_status.nStatus = 32;
  ASSERT_EQ(OpenSheetDocumentEx(temp("two.xlsx", two.build()).c_str(), 1, &request), 1);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, 32);
  EXPECT_EQ(GetSheetFrame(), frame);
  EXPECT_EQ(frame->getVisibleSheetCount(), 2);
  EXPECT_EQ(request.pageCount, 2);
  // The encrypted package opens with the default password.
  ASSERT_EQ(OpenSheetDocumentEx((KrCorpusDir() + "/encrypted/poi-protect.xlsx").c_str(), 1, &request), 1);
  EXPECT_GE(frame->getVisibleSheetCount(), 1);
}

TEST_F(SheetFrameTest, EncryptedPackagesOpenWithTheirPasswords) {
  static const struct {
    const char* file;
    const char* password;  // null: none given
    int32_t status;
  } kCases[] = {
      {"poi-protect.xlsx", nullptr, 1},  // the default password
      {"msoffcrypto-example_password.xlsx", nullptr, -5},
      {"msoffcrypto-example_password.xlsx", "wrong", -22},
      {"msoffcrypto-example_password.xlsx", "Password1234_", 1},
      {"poi-extenxls_pwd123.xlsx", "pwd123", 1},  // standard encryption
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.file) + " " + (c.password ? c.password : "<none>"));
    CloseSheetFrame();
    KrDestroyDecryptContext();
    KrGetContext()->m_status.nStatus = 1;
    if (c.password != nullptr) {
      ASSERT_TRUE(KrGetDecryptContext(0)->setPassword(c.password));
    }
    SheetPageRequest request;
    const int32_t result =
        OpenSheetDocument((KrCorpusDir() + "/encrypted/" + c.file).c_str(), 1, &request);
    EXPECT_EQ(result, c.status == 1 ? 1 : 0);
    EXPECT_EQ(request.status, c.status);
    if (c.status == 1) {
      EXPECT_GE(request.pageCount, 1);
      // The workbook knows it came encrypted once its sheet is read.
      ASSERT_NE(GetSheetFrame(), nullptr);
      EXPECT_NE(GetSheetFrame()->getBook()->fileFlags & xlsBook::kFileEncrypted, 0u);
    }
  }
}

// The page takes the sheet's paper and margins.
TEST_F(SheetFrameTest, PagesTakeThePaperAndMarginsOfTheSheet) {
  static const struct {
    const char* setup;
    int32_t width, height, left, top;
  } kCases[] = {
      {"", 11906, 16838, 1080, 1440},
      {"<pageMargins left=\"0.25\" right=\"0.25\" top=\"0.5\" bottom=\"0.5\" header=\"0.3\" "
       "footer=\"0.3\"/>",
       11906, 16838, 360, 720},
      {"<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
       "footer=\"0.3\"/>"
       "<pageSetup paperSize=\"1\" orientation=\"portrait\"/>",
       12240, 15840, 1008, 1080},
      {"<pageMargins left=\"-1\" right=\"99\" top=\"x\" bottom=\"0.5\" header=\"0\" footer=\"0\"/>"
       "<pageSetup paperSize=\"999\"/>",
       11906, 16838, 1080, 1440},
      // A page setup without a paper size prints on Letter.
      {"<pageSetup orientation=\"portrait\"/>", 12240, 15840, 1080, 1440},
  };
  int32_t n = 0;
  for (const auto& c : kCases) {
    XlsxFixture f;
    f.sheets = {std::string("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>") +
                c.setup};
    CloseSheetFrame();
    SheetPageRequest request;
    ASSERT_EQ(OpenSheetDocument(temp("setup" + std::to_string(n++) + ".xlsx", f.build()).c_str(), 1,
                                &request),
              1);
    EXPECT_EQ(request.pageWidthTwips, c.width) << c.setup;
    EXPECT_EQ(request.pageHeightTwips, c.height) << c.setup;
    EXPECT_EQ(request.marginLeftTwips, c.left) << c.setup;
    EXPECT_EQ(request.marginTopTwips, c.top) << c.setup;
  }
}

TEST_F(SheetFrameTest, XlsWorkbooksOpenPageByPage) {
  const std::string path = KrCorpusDir() + "/xls/TwoSheetsOneHidden.xls";
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  EXPECT_EQ(request.pageCount, 1);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->getXlsBook(), nullptr);
  EXPECT_EQ(frame->getXlsxBook(), nullptr);
  // The only visible page is read: nothing is left to load.
  EXPECT_EQ(SheetGetNearestUnloadedSheet(), -1);
  EXPECT_EQ(frame->readNextSheet(), 0);
  CloseSheetFrame();
  EXPECT_EQ(SheetGetNearestUnloadedSheet(), -1);

  // Three visible sheets: background loading goes next, then previous.
  const std::string three = KrCorpusDir() + "/xls/SimpleWithStyling.xls";
  ASSERT_EQ(OpenSheetDocument(three.c_str(), 2, &request), 1);
  frame = GetSheetFrame();
  EXPECT_EQ(request.pageCount, 3);
  EXPECT_EQ(SheetGetNearestUnloadedSheet(), frame->getSheetOfPage(3));
  EXPECT_EQ(frame->readNextSheet(), 1);
  EXPECT_EQ(SheetGetNearestUnloadedSheet(), frame->getSheetOfPage(1));
  EXPECT_EQ(frame->readNextSheet(), 1);
  EXPECT_TRUE(frame->isAllVisibleSheetsRead());

  // Headings make the page larger by their bands.
  const int32_t width = request.widthTwips, height = request.heightTwips;
  frame->setHeadingMode(1);
  ASSERT_EQ(OpenSheetDocument(three.c_str(), 2, &request), 1);
  EXPECT_GT(request.widthTwips, width);
  EXPECT_GT(request.heightTwips, height);
}

TEST_F(SheetFrameTest, EncryptedXlsNeedsItsPassword) {
  const std::string path = KrCorpusDir() + "/encrypted/poi-password.xls";
  SheetPageRequest request;
  EXPECT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 0);
  EXPECT_EQ(request.status, -5);
  EXPECT_EQ(GetSheetFrame(), nullptr);
  KrGetDecryptContext(0)->setPassword("nope");
  EXPECT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 0);
  EXPECT_EQ(request.status, -22);
  KrGetDecryptContext(0)->setPassword("password");
  EXPECT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
  EXPECT_EQ(request.status, 1);
}

TEST_F(SheetFrameTest, WorkbookPropertiesGoToTheCurrentSheet) {
  // Package core properties (XLSX) and compound-file summary information
  // (XLS, 8-bit texts in code page 1252: ICU converts them, as at start-up).
  loadUCNVlib();
  static const struct {
    const char* file;
    const char* author;
    const char* title;  // null: none
  } kCases[] = {
      {"xlsx/Booleans.xlsx", "Nick Burch", nullptr},
      {"xlsx/ConditionalFormattingSamples.xlsx", nullptr, "Conditional Formatting Samples"},
      {"xls/ContinueRecordProblem.xls", "Daniel Stephens", "POI-Poison Worksheet"},
      {"xls/1900DateWindowing.xls", "Dan Sherman", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.file);
    const std::string path = KrCorpusDir() + "/" + c.file;
    SheetPageRequest request;
    ASSERT_EQ(OpenSheetDocument(path.c_str(), 1, &request), 1);
    xlsSheet* sheet = GetSheetFrame()->getCurrentSheet();
    ASSERT_NE(sheet, nullptr);
    const KrDocProperties* props = sheet->peekSummaryProperties();
    ASSERT_NE(props, nullptr) << "no properties read";
    auto text = [](const KrString& s) {
      const char* p = s.latin1();
      return std::string(p != nullptr ? p : "");
    };
    if (c.author != nullptr) {
      EXPECT_EQ(text(props->summary.author), c.author);
    }
    if (c.title != nullptr) {
      EXPECT_EQ(text(props->summary.title), c.title);
    }
    CloseSheetFrame();
  }
  // A package without properties parts opens with no record made.
  XlsxFixture f;
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(temp("plain.xlsx", f.build()).c_str(), 1, &request), 1);
  ASSERT_NE(GetSheetFrame()->getCurrentSheet(), nullptr);
}

namespace {

TEST(SheetFrameListenerTest, CallbacksAnswerAsTheirSlotsSay) {
  xlsDocWindowListener window;
  xlsListenerArgs args;
  args.a = 7, args.b = 11, args.e = -5;
  EXPECT_EQ(window.bookEvent5(args), 0);        // C3
  EXPECT_EQ(window.bookEvent6(args), 0);        // C4
  EXPECT_EQ(window.controllerEvent2(args), 11);  // C5: the second word
  EXPECT_EQ(window.controllerEvent5(args), 11);  // C19
  EXPECT_EQ(window.bookEvent12(args), -5);       // C21: the fifth word
  EXPECT_EQ(window.viewEvent1(args), 0);
  // C10 passes its two words on to C11 with the grid's size.
  window.bookEvent8(args);
  const xlsListenerArgs& r = window.lastRangeNotice();
  EXPECT_EQ(r.a, 7);
  EXPECT_EQ(r.b, 11);
  EXPECT_EQ(r.c, 32768);
  EXPECT_EQ(r.d, 65536);
  EXPECT_EQ(r.e, 256);
  EXPECT_EQ(r.h, -2);
  xlsDocWindowListener large(true);
  large.bookEvent8(args);
  EXPECT_EQ(large.lastRangeNotice().d, 1048576);
  EXPECT_EQ(large.lastRangeNotice().e, 16384);
  // The workbook interface's own bodies: the twelfth answers -1.
  struct Plain : xlsBookListener {};
  Plain plain;
  EXPECT_EQ(plain.bookEvent12(args), -1);
  EXPECT_EQ(plain.bookEvent5(args), 0);
}

TEST(SheetFrameListenerTest, TheFrameListenerMarksTheDocumentChanged) {
  xlsFrame frame;
  ASSERT_NE(frame.getListener(), nullptr);
  EXPECT_FALSE(frame.isDocChanged());
  xlsViewListener* view = frame.getListener();
  view->viewEvent1(xlsListenerArgs());  // C9
  EXPECT_TRUE(frame.isDocChanged());
  xlsDocWindowListener window;
  window.viewEvent1(xlsListenerArgs());  // the window's C9 does nothing
}

}  // namespace

TEST_F(SheetFrameTest, UsedExtentReachesTheLastValueAndObjectsPastIt) {
  XlsxFixture f;
  f.sheets = {
      "<sheetData><row r=\"3\"><c r=\"E3\"><v>1</v></c></row>"
      "<row r=\"10\"><c r=\"B10\"><v>2</v></c></row>"
      "<row r=\"12\"><c r=\"H12\"/></row></sheetData>"};
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(temp("extent.xlsx", f.build()).c_str(), 1, &request), 1);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  int32_t rows = -1, cols = -1;
  ASSERT_EQ(frame->checkMaxRC2Doc(&rows, &cols), 1);
  // Row 10 holds the last value; the blank H12 still widens the columns.
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(cols, 8);
  // An object starting inside the extent and reaching past it raises it;
  // one starting beyond it, or an empty one, does not.
  xlsSheet* sheet = frame->getCurrentSheet();
  auto add = [&](int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    auto* o = new xlsSheetObj(sheet);
    EXPECT_TRUE(sheet->getObjects()->add(o));
    o->anchor.row1 = r1, o->anchor.col1 = c1, o->anchor.row2 = r2, o->anchor.col2 = c2;
    o->anchor.dx2 = 512, o->anchor.dy2 = 128;
    return o;
  };
  add(30, 1, 40, 2);
  add(4, 4, 4, 4)->anchor.dx2 = 0;  // no width
  ASSERT_EQ(frame->checkMaxRC2Doc(&rows, &cols), 1);
  EXPECT_EQ(rows, 10);
  EXPECT_EQ(cols, 8);
  add(5, 1, 20, 11);
  ASSERT_EQ(frame->checkMaxRC2Doc(&rows, &cols), 1);
  EXPECT_EQ(rows, 21);
  EXPECT_EQ(cols, 12);
  CloseSheetFrame();
}

TEST_F(SheetFrameTest, FrameServicesForCommands) {
  xlsFrame empty;
  EXPECT_EQ(empty.newFormatChange(), nullptr);
  empty.refreshLayouts(10, 10);  // nothing laid out: nothing happens
  XlsxFixture f;
  f.sheets = {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"};
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(temp("services.xlsx", f.build()).c_str(), 1, &request), 1);
  xlsFrame* frame = GetSheetFrame();
  std::unique_ptr<xlsFormatChange> change(frame->newFormatChange());
  ASSERT_NE(change, nullptr);
  EXPECT_EQ(change->getPalette(), frame->getBook()->getPalette());
  EXPECT_EQ(change->getNumFormatContext(), frame->getBook()->getNumFormatContext());
  const uint8_t on[4] = {9, 9, 1, 0}, off[4] = {0, 0, 0, 1};
  frame->setFormulaRangeDrawFlags(on);
  EXPECT_TRUE(frame->isFormulaRangeFrameDrawn());
  EXPECT_FALSE(frame->isFormulaRangeHandleDrawn());
  frame->setFormulaRangeDrawFlags(off);
  EXPECT_FALSE(frame->isFormulaRangeFrameDrawn());
  EXPECT_TRUE(frame->isFormulaRangeHandleDrawn());
  frame->setFormulaRangeDrawFlags(nullptr);
  EXPECT_TRUE(frame->isFormulaRangeHandleDrawn());
  EXPECT_FALSE(xlsFormulaRangeState::framesDrawn());  // the ranges follow the switches
  EXPECT_TRUE(xlsFormulaRangeState::handlesDrawn());
  frame->setFormulaRangeDrawFlags(on);
  // The range colours: red, green, blue words from +4, stored red and blue swapped.
  uint8_t colours[32] = {0x49, 0x03};
  colours[4] = 0x33, colours[5] = 0x22, colours[6] = 0x11;    // 0x112233
  colours[28] = 0x66, colours[29] = 0x55, colours[30] = 0x44;  // 0x445566, the seventh
  frame->setFormulaRangeColors(colours);
  EXPECT_EQ(xlsFormulaRangeColors::get(0), 0x332211u);
  EXPECT_EQ(xlsFormulaRangeColors::get(6), 0x665544u);
  EXPECT_EQ(xlsFormulaRangeColors::get(1), 0u);
  xlsFormulaRangeColors::reset();
  xlsFormulaRangeState::setDrawSwitches(true, true);
  CloseSheetFrame();
}

TEST_F(SheetFrameTest, TheXlsPageOpenTakesOnlyXlsFiles) {
  const std::string three = KrCorpusDir() + "/xls/SimpleWithStyling.xls";
  XlsxFixture f;
  f.sheets = {"<sheetData/>"};
  const std::string xlsx = temp("not-xls.xlsx", f.build());
  struct Case {
    const char* what;
    std::string path;
    int32_t page;
    int32_t result, status, pageCount;
  };
  const Case cases[] = {
      {"an XLS file", three, 2, 1, 1, 3},
      {"a page beyond the sheets opens page 1", three, 9, 1, 1, 3},
      {"an XLSX package is for the other entry", xlsx, 1, 0, -4, 0},
      {"a missing file", "/nonexistent/book.xls", 1, 0, -4, 0},
  };
  for (const Case& c : cases) {
    SheetPageRequest request;
    EXPECT_EQ(OpenSheetDocumentB(c.path.c_str(), c.page, &request, false), c.result) << c.what;
    EXPECT_EQ(request.status, c.status) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(request.pageCount, c.pageCount) << c.what;
      EXPECT_NE(GetSheetFrame()->getXlsBook(), nullptr);
    } else {
      EXPECT_EQ(GetSheetFrame(), nullptr) << c.what;
    }
    CloseSheetFrame();
  }
  SheetPageRequest request;
  EXPECT_EQ(OpenSheetDocumentB(nullptr, 1, &request, false), 0);
  EXPECT_EQ(OpenSheetDocumentB(three.c_str(), 0, &request, false), 0);
  EXPECT_EQ(KrGetContext()->m_status.nStatus, 0);
  // Without reading: an empty workbook for the path, no sheet read.
  ASSERT_EQ(OpenSheetDocumentB(three.c_str(), 1, &request, true), 1);
  xlsFrame* frame = GetSheetFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->getDocumentPath(), three);
  ASSERT_NE(frame->getXlsBook(), nullptr);
  EXPECT_EQ(frame->getCurrentPage(), 0);
  EXPECT_FALSE(frame->isCurrentPageRead());
  // A read open of the same path afterwards reads the real workbook.
  ASSERT_EQ(OpenSheetDocumentB(three.c_str(), 1, &request, false), 1);
  EXPECT_EQ(request.pageCount, 3);
  CloseSheetFrame();
}

TEST_F(SheetFrameTest, TabsCountsAndTheNearestSheetToRead) {
  // Sheets 0-4; sheet 1 is hidden.
  XlsxFixture f;
  f.workbook =
      "<sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"
      "<sheet name=\"Hidden\" sheetId=\"2\" state=\"hidden\" r:id=\"rId2\"/>"
      "<sheet name=\"Three\" sheetId=\"3\" r:id=\"rId3\"/>"
      "<sheet name=\"\xED\x95\x9C\xEA\xB8\x80 sheet name that runs past thirty-one\" sheetId=\"4\" r:id=\"rId4\"/>"
      "<sheet name=\"Five\" sheetId=\"5\" r:id=\"rId5\"/>";
  f.sheets = {"<sheetData/>", "<sheetData/>", "<sheetData/>",
              "<sheetViews><sheetView rightToLeft=\"1\" workbookViewId=\"0\"/></sheetViews><sheetData/>",
              "<sheetData/>"};
  SheetPageRequest request;
  ASSERT_EQ(OpenSheetDocument(temp("tabs.xlsx", f.build()).c_str(), 3, &request), 1);
  xlsFrame* frame = GetSheetFrame();
  EXPECT_EQ(frame->getSheetCount(), 5);
  EXPECT_EQ(frame->getTabCount(), 4);
  const int32_t tabSheets[] = {0, 2, 3, 4};
  for (int32_t p = 0; p < 4; ++p) EXPECT_EQ(frame->getSheetIndexAtTab(p), tabSheets[p]) << p;
  EXPECT_EQ(frame->getSheetIndexAtTab(4), -1);
  EXPECT_EQ(frame->getSheetIndexAtTab(-1), -1);
  // Page 3 is sheet 3: it is current and read.
  EXPECT_EQ(frame->getCurrentSheetIndex(), 3);
  EXPECT_EQ(frame->getCurrentTabPosition(), 2);
  EXPECT_EQ(frame->countVisibleLoadedSheets(), 1);
  EXPECT_EQ(frame->countHiddenSheets(), 1);
  EXPECT_EQ(frame->countHiddenLoadedSheets(), 0);
  // Sheets 2 and 4 are both one step away: the one after goes first.
  EXPECT_EQ(frame->findNearestUnloadedTab(), 3);
  int32_t error = 0;
  EXPECT_EQ(frame->loadSheet(4, &error), 1);
  EXPECT_EQ(frame->getCurrentSheetIndex(), 4);
  EXPECT_EQ(frame->setCurrentSheet(3), 1);
  EXPECT_EQ(frame->findNearestUnloadedTab(), 1) << "sheet 2";
  EXPECT_EQ(frame->loadSheet(2, &error), 1);
  EXPECT_EQ(frame->setCurrentSheet(3), 1);
  // Sheet 0 is three steps back; the hidden sheet is never a tab.
  EXPECT_EQ(frame->findNearestUnloadedTab(), 0);
  EXPECT_EQ(frame->loadSheet(1, &error), 1);
  EXPECT_EQ(frame->getCurrentSheetIndex(), 3) << "a hidden sheet read does not become current";
  EXPECT_EQ(frame->countHiddenLoadedSheets(), 1);
  EXPECT_EQ(frame->loadSheet(0, &error), 1);
  EXPECT_EQ(frame->findNearestUnloadedTab(), -1);
  EXPECT_EQ(frame->countVisibleLoadedSheets(), 4);
  EXPECT_EQ(frame->loadSheet(9, &error), 0);
  EXPECT_EQ(frame->loadSheet(-1, &error), 0);

  // Names: hidden sheets left out; a null slot takes no name, and the
  // sheets after it wait on it.
  char a[93], b[93], c[93] = "untouched";
  char* slots[] = {a, b, nullptr, c};
  ASSERT_EQ(frame->getSheetNameList(slots, 4), 1);
  EXPECT_STREQ(a, "One");
  EXPECT_STREQ(b, "Three");
  EXPECT_STREQ(c, "untouched");
  EXPECT_EQ(frame->getSheetNameList(nullptr, 0), 0);
  xlsFrame::SheetInfo info{};
  ASSERT_EQ(frame->getSheetInfo(2, &info), 1);
  EXPECT_EQ(std::string(info.name), "\xED\x95\x9C\xEA\xB8\x80 sheet name that runs past th");
  EXPECT_EQ(info.rightToLeft, 1);
  EXPECT_EQ(info.hasPageBreaks, 0);
  EXPECT_EQ(frame->getSheetInfo(4, &info), 0);
  EXPECT_EQ(frame->getSheetInfo(0, nullptr), 0);

  // Renaming from a tab: the current sheet (0, read last) keeps its own
  // name with 1; another sheet's unchanged name is the sheet's 0.
  ASSERT_EQ(frame->getCurrentSheetIndex(), 0);
  EXPECT_EQ(frame->renameSheetAtTab(KrString("One"), 0), 1);
  EXPECT_EQ(frame->renameSheetAtTab(KrString("Three"), 1), 0);
  EXPECT_EQ(frame->renameSheetAtTab(KrString(""), 1), 0);
  EXPECT_EQ(frame->renameSheetAtTab(KrString("X"), 9), 0);
  EXPECT_EQ(frame->renameSheetAtTab(KrString("Uno"), 0), 1);
  EXPECT_EQ(KrString::compare(frame->getBook()->getSheet(0)->getName(), KrString("Uno")), 0);
  EXPECT_EQ(frame->renameSheetAtTab(KrString("Tres"), 1), 1);
  EXPECT_EQ(KrString::compare(frame->getBook()->getSheet(2)->getName(), KrString("Tres")), 0);

  // Tabs made again once every sheet counts as read.
  frame->rebuildTabList(1);
  EXPECT_EQ(frame->getTabCount(), 4);
  EXPECT_TRUE(frame->isAllVisibleSheetsRead());
  CloseSheetFrame();
}
