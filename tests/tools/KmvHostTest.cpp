// The command-line host as its users run it (a process of its own over the
// shipped library): page images of each page's own size, the exit status
// and message of every way a file can fail to open, the folders --out
// makes, and a script replaying host actions that writes what the plain
// run writes.
#include <dirent.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/text/KrCharType.h"
#include "tests/KrCorpusFiles.h"
#include "tests/pdf/PdfWrittenFile.h"
#include "tests/tools/KmvHostRun.h"
#include "tools/kmvhost/KmvExitStatus.h"

namespace {

// The width and height in a PNG file's header; false when it is not one.
bool pngSize(const std::string& path, int& width, int& height) {
  const std::string b = KrReadFile(path);
  if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return false;
  auto be = [&](size_t at) {
    return (unsigned(uint8_t(b[at])) << 24) | (unsigned(uint8_t(b[at + 1])) << 16) |
           (unsigned(uint8_t(b[at + 2])) << 8) | unsigned(uint8_t(b[at + 3]));
  };
  width = int(be(16));
  height = int(be(20));
  return true;
}

// A one-page PDF with the given media box and /Rotate, showing one line.
std::string writePdf(const std::string& path, int width, int height, int rotate) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
          std::to_string(height) + "]" + (rotate ? " /Rotate " + std::to_string(rotate) : "") +
          " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
      "", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  const std::string content = "BT /F1 24 Tf 72 300 Td (Page) Tj ET";
  objects[3] =
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
  std::string out = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << out;
  return path;
}

std::string corpus(const std::string& name) { return KrCorpusDir() + "/" + name; }

// The files of a folder (full paths, sorted); none when it cannot be read.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') out.push_back(folder + "/" + e->d_name);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class KmvHost : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_dir.path().empty()); }
  const std::string& dir() const { return m_dir.path(); }
  TempDir m_dir;
};

// ---- Page images of the page's own size ------------------------------------

TEST_F(KmvHost, EveryPageImageHasItsPagesSize) {
  writePdf(dir() + "/portrait.pdf", 612, 792, 0);
  writePdf(dir() + "/turned.pdf", 612, 792, 90);
  writePdf(dir() + "/landscape.pdf", 842, 595, 0);
  struct Case {
    std::string file;
    std::string options;
    int page, width, height;
  };
  const Case cases[] = {
      // 4:3 and 16:9 slides of 10 and 13.33 inches.
      {corpus("pptx/SampleShow.pptx"), "", 1, 960, 720},
      {corpus("pptx/SampleShow.pptx"), "", 2, 960, 720},
      {corpus("pptx/SmartArt.pptx"), "", 1, 1280, 720},
      // Letter and A4 word-processor pages.
      {corpus("docx/DiffFirstPageHeadFoot.docx"), "", 1, 816, 1056},
      {corpus("docx/DiffFirstPageHeadFoot.docx"), "", 2, 816, 1056},
      {corpus("docx/Headers.docx"), "", 1, 794, 1123},
      {corpus("docx/DiffFirstPageHeadFoot.docx"), "--dpi 150", 1, 1275, 1650},
      {corpus("docx/DiffFirstPageHeadFoot.docx"), "--width 408", 1, 408, 528},
      // PDF pages at their crop box, turned by /Rotate.
      {dir() + "/portrait.pdf", "", 1, 816, 1056},
      {dir() + "/turned.pdf", "", 1, 1056, 816},
      {dir() + "/landscape.pdf", "", 1, 1122, 793},
      // A sheet page: A4 paper, or wider when its cells are.
      {corpus("xlsx/SampleSS.xlsx"), "", 1, 794, 1123},
      // A plain text has no page size of its own: an A4 page.
      {corpus("text/sample-english.bom.txt"), "", 1, 794, 1123},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.options + " page " + std::to_string(c.page));
    const std::string out = dir() + "/pages";
    std::system(("rm -rf " + quote(out)).c_str());
    const HostRun r = runHost(dir(), "--out " + quote(out) + " --pages " + std::to_string(c.page) +
                                         " " + c.options + " " + quote(c.file));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err;
    int w = 0, h = 0;
    char name[32];
    std::snprintf(name, sizeof name, "/page-%04d.png", c.page);
    ASSERT_TRUE(pngSize(out + name, w, h));
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

// The images of a parallel run are the serial run's, file by file.
TEST_F(KmvHost, ParallelPngWritingGivesTheSerialFiles) {
  const std::string doc = corpus("docx/DiffFirstPageHeadFoot.docx");
  ASSERT_EQ(runHost(dir(), "--jobs 0 --out serial " + quote(doc)).status, kKmvExitOk);
  ASSERT_EQ(runHost(dir(), "--jobs 4 --out parallel " + quote(doc)).status, kKmvExitOk);
  for (const char* name : {"/page-0001.png", "/page-0002.png"}) {
    const std::string serial = KrReadFile(dir() + "/serial" + name);
    ASSERT_FALSE(serial.empty()) << name;
    EXPECT_TRUE(KrReadFile(dir() + "/parallel" + name) == serial) << name << " differs";
  }
}

// A page rendered first, or first after an edit, is the page a run over the
// whole document draws. The first page of a run takes a zoom from the fit
// zoom (a landscape page widens the document's fit; an image width asked
// for): the view kept its scroll in the old zoom's pixels, and a page far
// down showed another part of the document.
TEST_F(KmvHost, APageRenderedAloneIsThatPageOfAWholeRun) {
  struct Case {
    std::string file, options;
    int page;
  };
  const Case cases[] = {
      {"doc/FloatingPictures.doc", "", 2},
      {"docx/HC031-Complicated-Document.docx", "--width 600", 9},
      {"rtf/rtfpipe-Issue39.rtf", "--width 600", 5},
      {"text/sample-polish.txt", "--dpi 150", 3},
  };
  char name[32];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.options + " page " + std::to_string(c.page));
    std::system(("rm -rf " + quote(dir() + "/all") + " " + quote(dir() + "/one")).c_str());
    const std::string doc = quote(corpus(c.file));
    ASSERT_EQ(runHost(dir(), "--out all " + c.options + " " + doc).status, kKmvExitOk);
    ASSERT_EQ(runHost(dir(), "--out one --pages " + std::to_string(c.page) + " " + c.options + " " + doc).status,
              kKmvExitOk);
    std::snprintf(name, sizeof name, "/page-%04d.png", c.page);
    const std::string whole = KrReadFile(dir() + "/all" + name);
    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(KrReadFile(dir() + "/one" + name) == whole) << "the page alone differs";
  }
  // After a floating picture is moved on page 6, that page rendered alone.
  const std::string edit = "goto 6\ngoto 6\nselect 130 545\nmove-object 100 0\n";
  std::ofstream(dir() + "/one.kmv") << edit << "render edited-one 6-6\n";
  std::ofstream(dir() + "/all.kmv") << edit << "render edited-all 1-8\n";
  const std::string doc = quote(corpus("doc/FloatingPictures.doc"));
  const HostRun one = runHost(dir(), "--script one.kmv " + doc);
  ASSERT_EQ(one.status, kKmvExitOk) << one.err << one.out;
  const HostRun all = runHost(dir(), "--script all.kmv " + doc);
  ASSERT_EQ(all.status, kKmvExitOk) << all.err << all.out;
  const std::string whole = KrReadFile(dir() + "/edited-all/page-0006.png");
  ASSERT_FALSE(whole.empty());
  EXPECT_TRUE(KrReadFile(dir() + "/edited-one/page-0006.png") == whole) << "the edited page alone differs";
}

// ---- Why a file does not open ----------------------------------------------

TEST_F(KmvHost, EachFailureHasItsStatusAndMessage) {
  const std::string enc = KrCorpusDir() + "/encrypted/";
  std::ofstream(dir() + "/notes.xyz") << "not a document kind the engine knows\n";
  std::system(("mkdir -p " + quote(dir() + "/folder.docx")).c_str());
  std::ofstream(dir() + "/right") << "Password1234_\n";
  std::ofstream(dir() + "/wrong") << "Password9999\n";
  std::ofstream(dir() + "/hello") << "hello\n";
  std::ofstream(dir() + "/badhello") << "goodbye\n";
  struct Case {
    std::string args;
    int status;
    const char* message;  // a part of the last stderr line
  };
  const Case cases[] = {
      {quote(dir() + "/absent.docx"), kKmvExitUnreadable, "cannot read the file"},
      {quote(dir() + "/folder.docx"), kKmvExitUnreadable, "is a folder, not a document"},
      {quote(dir() + "/notes.xyz"), kKmvExitUnknownKind, "not a document the engine opens"},
      {quote(enc + "msoffcrypto-example_password.docx"), kKmvExitNeedsPassword, "--password-file"},
      {"--password-file wrong " + quote(enc + "msoffcrypto-example_password.docx"),
       kKmvExitWrongPassword, "the password is wrong"},
      {"--password-file right " + quote(enc + "msoffcrypto-example_password.docx"), kKmvExitOk, ""},
      {quote(enc + "poi-Password_Protected-hello.ppt"), kKmvExitNeedsPassword, "password"},
      {"--password-file badhello " + quote(enc + "poi-Password_Protected-hello.ppt"),
       kKmvExitWrongPassword, "wrong"},
      {"--password-file hello " + quote(enc + "poi-Password_Protected-hello.ppt"), kKmvExitOk, ""},
      {quote(enc + "poi-xor-encryption-abc.xls"), kKmvExitNeedsPassword, "password"},
      {"--password-file - " + quote(enc + "msoffcrypto-example_password.docx"), kKmvExitOk, ""},
      {quote(corpus("pdf/hostile/pdfium-bug_1324189.pdf")), kKmvExitDamaged, "damaged"},
      // A Word 6 or Word 95 file is of a kind the engine does not open; it
      // was called damaged.
      {quote(corpus("doc/Word6.doc")), kKmvExitUnknownKind, "DOC from Word 97 on"},
      {quote(corpus("doc/Word95.doc")), kKmvExitUnknownKind, "not a document the engine opens"},
      {"--dpi 0 " + quote(corpus("docx/Headers.docx")), kKmvExitUsage, "--dpi takes a number"},
      {"--heap-mib 8 " + quote(corpus("docx/Headers.docx")), kKmvExitUsage,
       "--heap-mib takes a number from 16"},
      {"--frobnicate " + quote(corpus("docx/Headers.docx")), kKmvExitUsage, "unknown option"},
      {"", kKmvExitUsage, "no document"},
      {"--script " + quote(dir() + "/no-script"), kKmvExitUsage, "cannot read the script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const bool stdinPassword = c.args.rfind("--password-file - ", 0) == 0;
    const HostRun r =
        runHost(dir(), "--out out --pages 1 " + c.args, stdinPassword ? "Password1234_\n" : "");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The password never shows in what the host prints.
    EXPECT_EQ(r.err.find("Password1234_"), std::string::npos);
    EXPECT_EQ(r.out.find("Password1234_"), std::string::npos);
  }
}

// The host hands the engine the heap budget it is given: a long text that
// does not fit a small budget loads as far as it goes, and all of it with
// the default one.
TEST_F(KmvHost, TheHeapBudgetGivenBoundsHowFarALongTextLoads) {
  {
    std::ofstream text(dir() + "/long.txt");
    for (int line = 0; line < 40000; ++line) {
      text << "line " << line << " of a long plain text that a small heap cannot hold whole\n";
    }
  }
  std::ofstream(dir() + "/pages.kmv") << "summary\n";
  auto pages = [&](const std::string& budget) {
    const HostRun r = runHost(dir(), budget + "--script pages.kmv long.txt");
    EXPECT_EQ(r.status, kKmvExitOk) << r.err;
    const size_t at = r.out.find("pages ");
    return at == std::string::npos ? -1 : std::atoi(r.out.c_str() + at + 6);
  };
  const int small = pages("--heap-mib 16 "), whole = pages("");
  EXPECT_GT(small, 0);
  EXPECT_LT(small, whole);
  EXPECT_EQ(pages("--heap-mib 512 "), whole);
}

TEST_F(KmvHost, TheOutputFolderIsMadeWithTheFoldersAboveIt) {
  const std::string doc = corpus("docx/Headers.docx");
  HostRun r = runHost(dir(), "--out a/b/c --pages 1 " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  int w = 0, h = 0;
  EXPECT_TRUE(pngSize(dir() + "/a/b/c/page-0001.png", w, h));
  // A file where a folder should be is refused before any work.
  std::ofstream(dir() + "/plain") << "x";
  r = runHost(dir(), "--out plain/sub --pages 1 " + quote(doc));
  EXPECT_EQ(r.status, kKmvExitFailed);
  EXPECT_NE(r.err.find("plain is not a folder"), std::string::npos) << r.err;
}

// ---- Scripts -----------------------------------------------------------------

// Moving with keys, zooming and going to page 3 change nothing the render
// writes: the pages are those of a run that only opened the text for
// editing (its first key), byte for byte.
TEST_F(KmvHost, AScriptThatMovesAndZoomsRendersWhatThePlainRunWrites) {
  const std::string text = std::string(KR_SOURCE_ROOT) + "/tools/samples/sample.txt";
  std::ofstream(dir() + "/edit.kmv") << "key Down\nrender plain\n";
  ASSERT_EQ(runHost(dir(), "--script edit.kmv " + quote(text)).status, kKmvExitOk);
  std::ofstream(dir() + "/steps.kmv") << "# move about, then write every page\n"
                                         "key Down\nkey PageDown\nkey Right shift\n"
                                         "zoom 150\nscroll 0 40\ngoto 3\nwait\n"
                                         "query pages\nrender scripted\necho done\n";
  const HostRun r = runHost(dir(), "--script steps.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  EXPECT_NE(r.out.find("render: 4 pages written to scripted"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pages 4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("done\n"), std::string::npos) << r.out;
  for (int page = 1; page <= 4; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "/page-%04d.png", page);
    const std::string plain = KrReadFile(dir() + "/plain" + name);
    ASSERT_FALSE(plain.empty()) << name;
    EXPECT_TRUE(KrReadFile(dir() + "/scripted" + name) == plain) << name << " differs";
  }
}

TEST_F(KmvHost, AScriptSwitchesAViewerFileToTheReflowViewAndBack) {
  const std::string file = std::string(KR_SOURCE_ROOT) + "/tests/data/kmv/text.kmv";
  std::ofstream(dir() + "/flow.kmv") << "reflow on\nrender flowed 1\nreflow on\nreflow off\n"
                                        "render laid 1\nreflow off\ntap 120 120\necho end\n";
  const HostRun r = runHost(dir(), "--strict --script flow.kmv " + quote(file));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::string flowed = KrReadFile(dir() + "/flowed/page-0001.png");
  const std::string laid = KrReadFile(dir() + "/laid/page-0001.png");
  ASSERT_FALSE(flowed.empty());
  ASSERT_FALSE(laid.empty());
  EXPECT_FALSE(flowed == laid) << "the reflowed page is drawn anew";
}

TEST_F(KmvHost, ScriptFaultsAndRefusalsAreReportedWithTheirLine) {
  const std::string text = std::string(KR_SOURCE_ROOT) + "/tools/samples/sample.txt";
  // A bad line stops the script before its first action.
  std::ofstream(dir() + "/bad.kmv") << "render early\nzoom lots\n";
  HostRun r = runHost(dir(), "--script bad.kmv " + quote(text));
  EXPECT_EQ(r.status, kKmvExitUsage);
  EXPECT_NE(r.err.find("bad.kmv:2: bad number 'lots' for PERCENT"), std::string::npos) << r.err;
  EXPECT_TRUE(KrReadFile(dir() + "/early/page-0001.png").empty());
  // A page the document does not have is not done: the script goes on,
  // or stops with --strict.
  std::ofstream(dir() + "/far.kmv") << "goto 999\necho after\n";
  r = runHost(dir(), "--script far.kmv " + quote(text));
  EXPECT_EQ(r.status, kKmvExitOk) << r.err;
  EXPECT_NE(r.err.find("far.kmv:1: goto: "), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("after"), std::string::npos);
  r = runHost(dir(), "--strict --script far.kmv " + quote(text));
  EXPECT_EQ(r.status, kKmvExitNotDone) << r.err;
  EXPECT_EQ(r.out.find("after"), std::string::npos);
  // A script from standard input, opening its own document; a failed open
  // ends it with the open's status.
  r = runHost(dir(), "--script -", "open " + text + "\nquery pages\nopen " + dir() + "/none.txt\n");
  EXPECT_EQ(r.status, kKmvExitUnreadable) << r.err;
  EXPECT_NE(r.out.find("pages 4"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("-:3: open: "), std::string::npos) << r.err;
}

// Annotations drawn through the script, the page saved as a new PDF that
// draws as the annotated page did, and pictures made into a PDF.
TEST_F(KmvHost, AnnotatedPagesSaveAsPdfThatDrawsTheSame) {
  const std::string pdf = writePdf(dir() + "/doc.pdf", 612, 792, 0);
  ASSERT_EQ(runHost(dir(), "--out plain " + quote(pdf)).status, kKmvExitOk);
  // The page image is 816 x 1056 pixels; the text "Page" has its baseline
  // at y 656 from x 96.
  std::ofstream(dir() + "/a.kmv") << "annotate highlight 100 645 170 645\n"
                                     "annotate square 50 50 200 200\n"
                                     "annotate note 300 300 Hello there\n"
                                     "annotate ink 50 400 100 450 150 400\n"
                                     "query modified\n"
                                     "save-pages out.pdf 1\n"
                                     "render annotated\n"
                                     "save whole.pdf\n"
                                     "query modified\n"
                                     "images-to-pdf pics.pdf " +
                                         corpus("images/basn0g01.png") + " " +
                                         corpus("images/V5_24_Bit.bmp") + "\n";
  const HostRun r = runHost(dir(), "--strict --script a.kmv " + quote(pdf));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  EXPECT_NE(r.out.find("modified 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("save-pages: 1 pages to out.pdf"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("images-to-pdf: 2 pictures to pics.pdf"), std::string::npos) << r.out;
  const std::string out = dir() + "/out.pdf";
  EXPECT_TRUE(PdfQpdfChecks(out));
  const std::string bytes = KrReadFile(out);
  for (const char* kind : {"/Highlight", "/Square", "/Text", "/Popup", "/Ink"}) {
    EXPECT_NE(bytes.find(std::string("/Subtype ") + kind), std::string::npos) << kind;
  }
  // The saved page draws as the annotated one did, and not as the plain one.
  ASSERT_EQ(runHost(dir(), "--out saved " + quote(out)).status, kKmvExitOk);
  const std::string annotated = KrReadFile(dir() + "/annotated/page-0001.png");
  ASSERT_FALSE(annotated.empty());
  EXPECT_TRUE(KrReadFile(dir() + "/saved/page-0001.png") == annotated);
  EXPECT_FALSE(KrReadFile(dir() + "/plain/page-0001.png") == annotated);
  EXPECT_TRUE(PdfQpdfChecks(dir() + "/pics.pdf"));
  EXPECT_EQ(PdfQpdfPages(dir() + "/pics.pdf"), 2);
  // The save action writes the whole document with its annotations; the
  // changes are saved then.
  EXPECT_NE(r.out.find("save: whole.pdf written\nmodified 0\n"), std::string::npos) << r.out;
  EXPECT_TRUE(PdfQpdfChecks(dir() + "/whole.pdf"));
  EXPECT_NE(KrReadFile(dir() + "/whole.pdf").find("/Subtype /Ink"), std::string::npos);
  // Pages the document lacks are not saved.
  std::ofstream(dir() + "/b.kmv") << "save-pages bad.pdf 2-3\n";
  const HostRun bad = runHost(dir(), "--strict --script b.kmv " + quote(pdf));
  EXPECT_EQ(bad.status, kKmvExitNotDone) << bad.err;
  EXPECT_TRUE(KrReadFile(dir() + "/bad.pdf").empty());
}

// A workbook saves its print pages as PDF; a workbook file it has no
// writer for fails, leaves the old file as it was, and the engine goes on.
TEST_F(KmvHost, AWorkbookSavesAsPdfPagesAndRefusesAWorkbookTarget) {
  const std::string book = corpus("xlsx/SampleSS.xlsx");
  if (KrReadFile(book).empty()) GTEST_SKIP() << "corpus file missing: " << book;
  std::ofstream(dir() + "/keep.xlsx") << "original";
  std::ofstream(dir() + "/s.kmv") << "save keep.xlsx\nsave pages.pdf\nquery pages\n";
  const HostRun r = runHost(dir(), "--script s.kmv " + quote(book));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  EXPECT_NE(r.err.find("s.kmv:1: save: save failed (engine status 0)"), std::string::npos) << r.err;
  EXPECT_EQ(KrReadFile(dir() + "/keep.xlsx"), "original");
  EXPECT_NE(r.out.find("save: pages.pdf written\n"), std::string::npos) << r.out;
  EXPECT_TRUE(PdfQpdfChecks(dir() + "/pages.pdf"));
  EXPECT_NE(r.out.find("pages 3\n"), std::string::npos) << "the workbook stays open: " << r.out;
}

// The output actions: a document saved as text and as a web archive (both
// reopen), a kind without writer refused with the old file kept, the pages
// printed, the screen captured, the summary, a bookclip and a label, and a
// close and reopen.
TEST_F(KmvHost, AScriptSavesPrintsAndSummarisesADocument) {
  const std::string docx = KrCorpusDir() + "/docx/documentProperties.docx";
  if (KrReadFile(docx).empty()) GTEST_SKIP() << "corpus file missing: " << docx;
  std::ofstream(dir() + "/keep.docx") << "original";
  const std::string d = dir();
  std::ofstream(d + "/out.kmv") << "open " + docx + "\nsummary\n" + "save " + d + "/out.txt\n" +
                                       "save " + d + "/out.mht\n" + "save " + d + "/keep.docx\n" +
                                       "export-pdf " + d + "/out.pdf 1\n" + "print prints png\n" +
                                       "capture " + d + "/screen.png png\n" +
                                       "bookclip save first\nbookclip save first\n" +
                                       "label my document\nclose\n" + "open " + d +
                                       "/out.txt\nquery pages\n" + "open " + d +
                                       "/out.mht\nquery pages\n";
  const HostRun r = runHost(dir(), "--script out.kmv");
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  EXPECT_NE(r.out.find("title Hello World\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("author Paolo Mottadelli\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("words 2\n"), std::string::npos) << r.out;
  EXPECT_EQ(KrReadFile(dir() + "/out.txt").compare(0, 2, "\xFF\xFE"), 0);
  EXPECT_EQ(KrReadFile(dir() + "/out.mht").rfind("MIME-Version: 1.0", 0), 0u);
  EXPECT_EQ(KrReadFile(dir() + "/keep.docx"), "original");
  EXPECT_TRUE(KrReadFile(dir() + "/keep.docx.qbk").empty());
  EXPECT_NE(r.err.find("out.kmv:5: save: save failed"), std::string::npos) << r.err;
  // The first page exported through the PDF writer.
  EXPECT_NE(r.out.find("export-pdf: " + d + "/out.pdf written\n"), std::string::npos) << r.out;
  EXPECT_TRUE(PdfQpdfChecks(d + "/out.pdf"));
  EXPECT_EQ(PdfQpdfPages(d + "/out.pdf"), 1);
  EXPECT_NE(r.out.find("print: 1 pages written to prints\n"), std::string::npos) << r.out;
  int w = 0, h = 0;
  EXPECT_TRUE(pngSize(dir() + "/prints/printimg_0001.png", w, h));
  EXPECT_EQ(w, 793);  // A4 at the engine's 96 dpi
  EXPECT_EQ(h, 1122);
  EXPECT_TRUE(pngSize(dir() + "/screen.png", w, h));
  EXPECT_NE(r.err.find("out.kmv:10: bookclip: the name is taken"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("label"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("pages 1\npages 1\n"), std::string::npos) << r.out;
}

// A bookclip that takes the view to another page tells the host of the
// page change; one on the page shown tells it nothing.
TEST_F(KmvHost, ABookclipOnAnotherPageTellsTheHostOfThePageChange) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  if (KrReadFile(doc).empty()) GTEST_SKIP() << "corpus file missing: " << doc;
  std::ofstream(dir() + "/clip.kmv") << "goto 2\ngoto 2\nbookclip save there\nbookclip save here2\n"
                                        "host-messages on\nbookclip apply here2\necho same page\n"
                                        "goto 1\ngoto 1\nbookclip apply there\necho end\n";
  const HostRun r = runHost(dir(), "--script clip.kmv " + quote(doc));
  const std::string& out = r.out;
  const size_t same = out.find("same page\n"), end = out.find("end\n", same);
  ASSERT_NE(same, std::string::npos) << out;
  ASSERT_NE(end, std::string::npos) << out;
  const std::string notice = "host message: event 12 code 60 value 1\n";
  EXPECT_EQ(out.substr(0, same).find(notice), std::string::npos) << out;
  EXPECT_NE(out.substr(same, end - same).find(notice), std::string::npos) << out;
}

// A PDF document goes to its bookclip's page too; a name never saved leaves
// the page.
TEST_F(KmvHost, APdfBookclipTakesTheViewToItsPage) {
  const std::string doc = corpus("pdf/pdfium-bookmarks.pdf");
  if (KrReadFile(doc).empty()) GTEST_SKIP() << "corpus file missing: " << doc;
  std::ofstream(dir() + "/pdfclip.kmv") << "goto 2\nbookclip save there\ngoto 1\nquery page\n"
                                           "bookclip apply nowhere\nquery page\n"
                                           "bookclip apply there\nquery page\n";
  const HostRun r = runHost(dir(), "--script pdfclip.kmv " + quote(doc));
  EXPECT_NE(r.out.find("page 1\npage 1\npage 2\n"), std::string::npos) << r.out << r.err;
}

// A script edits a text: typing at the end, a deletion, a selection by key,
// typing over it, a string from the input method, undo and redo, each read
// back as the selected text of select-all.
TEST_F(KmvHost, AScriptEditsATextAndUndoesAndRedoesTheEdits) {
  const std::string doc = dir() + "/edit.txt";
  std::ofstream(doc) << "Hello world.\nSecond paragraph here.\n";
  std::ofstream(dir() + "/edit.kmv") << "query modified\n"
                                        "select-all\nquery selection\n"
                                        "key End ctrl\ntype abc\nquery modified\n"
                                        "key Back\nkey Left shift\nquery selection\n"
                                        "type Z\nselect-all\nquery selection\n"
                                        "key Home ctrl\ninsert \"x\\\\y \"\nkey Return\n"
                                        "select-all\nquery selection\n"
                                        "undo\nundo\nundo\nundo\nundo\nundo\n"
                                        "select-all\nquery selection\n"
                                        "redo\nselect-all\nquery selection\n"
                                        "caret-show 0\ncaret-show 1\nkey Escape\necho end\n";
  const HostRun r = runHost(dir(), "--script edit.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::string expected =
      "modified 0\n"
      "selection Hello world.\\nSecond paragraph here.\n"
      "modified 1\n"
      "selection b\n"
      "selection Hello world.\\nSecond paragraph here.aZ\n"
      "selection x\\\\y \\nHello world.\\nSecond paragraph here.aZ\n"
      "selection Hello world.\\nSecond paragraph here.\n"
      "selection Hello world.\\nSecond paragraph here.abc\n"
      "end\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("edit.kmv:31: key: the engine takes no Escape key"), std::string::npos)
      << r.err;
}

// A table inserted, typed in with Tab between its cells, grown by a row and
// two of its cells merged; undone step by step, the page is the page right
// after the insertion again, pixel for pixel (a render moves the caret to
// the page's top, so the inserted page comes from a run of its own). The
// other table actions run on it too and write their pages.
TEST_F(KmvHost, AScriptEditsATableAndUndoesBackToTheInsertedTable) {
  const std::string text = std::string(KR_SOURCE_ROOT) + "/tools/samples/sample.txt";
  std::ofstream(dir() + "/inserted.kmv") << "caret-show 1\ntable 3 3\nrender inserted 1\n";
  std::ofstream(dir() + "/table.kmv") << "caret-show 1\ntable 3 3\n"
                                         "type one\nkey Tab\ntype two\nkey Tab\ntype three\n"
                                         "row insert below\nkey Tab shift\nkey Left shift\nmerge\n"
                                         "render edited 1\ncaret-show 1\n"
                                         "undo\nundo\nundo\nundo\nundo\nrender undone 1\nquery table\n"
                                         "redo\nredo\nredo\nredo\nredo\ncaret-show 1\n"
                                         "column insert right\nsplit 2 2\nequal columns\n"
                                         "border 15 4 FF0000\ncell-fill #00FF00\ntable-style 5\n"
                                         "table-style 5 3\nrow delete\ncolumn delete\n"
                                         "table-draw on\ntable-draw off\n"
                                         "bookmark add here\nbookmark go here\nrender styled 1\n"
                                         "echo end\n";
  HostRun r = runHost(dir(), "--script inserted.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  r = runHost(dir(), "--script table.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::string inserted = KrReadFile(dir() + "/inserted/page-0001.png");
  const std::string edited = KrReadFile(dir() + "/edited/page-0001.png");
  const std::string styled = KrReadFile(dir() + "/styled/page-0001.png");
  ASSERT_FALSE(inserted.empty());
  ASSERT_FALSE(edited.empty());
  ASSERT_FALSE(styled.empty());
  EXPECT_FALSE(edited == inserted);
  EXPECT_TRUE(KrReadFile(dir() + "/undone/page-0001.png") == inserted)
      << "undo gives the inserted table's page back";
  EXPECT_NE(r.out.find("table 3 x 3 "), std::string::npos) << "the table is 3 x 3 again\n" << r.out;
  EXPECT_FALSE(styled == edited);
}

// A border of the caret's cell dragged with the pointer through the host:
// the table queries answer the inserted table, the row grows by the drag,
// and undo gives the page back pixel for pixel.
TEST_F(KmvHost, AScriptDragsATableBorderAndUndoesIt) {
  const std::string text = corpus("text/sample-english.bom.txt");
  std::ofstream(dir() + "/drag.kmv") << "query table\ncaret-show 1\ntable 3 3\nquery table\nrender before 1\n"
                                        "border-drag bottom 40\nquery table\nrender after 1\n"
                                        "border-drag right -60\nundo\nundo\nrender undone 1\nquery table\n"
                                        "echo end\n";
  const HostRun r = runHost(dir(), "--script drag.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("table none\ncell fill -1 colour -1 edges 0 width 0 style -1\nborder none\n"),
            std::string::npos)
      << "no table: the fixed answers\n" << r.out;
  EXPECT_NE(r.out.find("border none\nsplit 2 x 2 status 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("table 3 x 3 style 0 options 25 delete 0\n"), std::string::npos) << r.out;
  // A cell narrower and lower than its page splits up to ten ways, and the
  // caret in it enables the cell commands.
  const size_t inTable = r.out.find("split 10 x 10 status ");
  ASSERT_NE(inTable, std::string::npos) << r.out;
  EXPECT_NE(std::atoi(r.out.c_str() + inTable + 21), 0) << r.out;
  // The block of the caret's cell after the row drag and after the undo.
  std::vector<std::array<int, 4>> blocks;
  for (size_t at = r.out.find("block "); at != std::string::npos; at = r.out.find("block ", at + 1)) {
    std::array<int, 4> b{};
    if (std::sscanf(r.out.c_str() + at, "block %d %d %d %d", &b[0], &b[1], &b[2], &b[3]) == 4) blocks.push_back(b);
  }
  ASSERT_GE(blocks.size(), 2u) << r.out;
  const std::array<int, 4>& dragged = blocks.front();
  const std::array<int, 4>& undone = blocks.back();
  EXPECT_NEAR((dragged[3] - dragged[1]) - (undone[3] - undone[1]), 40, 2) << "the row took the drag\n" << r.out;
  EXPECT_EQ(dragged[1], undone[1]) << "the row's top stays";
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/after/page-0001.png") == before);
  EXPECT_TRUE(KrReadFile(dir() + "/undone/page-0001.png") == before) << "undo gives the page back";
  EXPECT_NE(r.out.rfind("table 3 x 3 style 0 options 25"), r.out.find("table 3 x 3 style 0 options 25")) << r.out;
}

// The table pen through the host: with it on, a pointer drag off the table
// draws a one-cell table there (the caret stands in it), and undo gives the
// page before the drawing back pixel for pixel.
TEST_F(KmvHost, ATablePenDragDrawsATableThatUndoTakesOut) {
  const std::string text = corpus("text/sample-english.bom.txt");
  std::ofstream(dir() + "/pen.kmv") << "caret-show 1\ntable 2 2\ntable-draw on\nrender before 1\ncaret-show 1\n"
                                       "drag 100 600 300 700\nquery table\nrender drawn 1\n"
                                       "undo\nrender undone 1\ntable-draw off\necho end\n";
  const HostRun r = runHost(dir(), "--script pen.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("table 1 x 1 "), std::string::npos) << "the caret is in the drawn table\n" << r.out;
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/drawn/page-0001.png") == before);
  EXPECT_TRUE(KrReadFile(dir() + "/undone/page-0001.png") == before) << "undo takes the drawn table out";
}

// Copied cells pasted into the text outside their table make a table of
// their own there, of the copied cells' rows and columns; one undo takes
// it out again.
TEST_F(KmvHost, CopiedCellsPastedIntoTheTextMakeATableOfTheirOwn) {
  const std::string text = corpus("text/sample-english.bom.txt");
  std::ofstream(dir() + "/cells.kmv") << "tap 200 130\ntable 2 2\ntype one\nkey Down shift\ncopy\n"
                                         "tap 300 400\nrender before 1\npaste\nquery table\nrender pasted 1\n"
                                         "undo\nrender undone 1\necho end\n";
  const HostRun r = runHost(dir(), "--script cells.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("table 2 x 1 "), std::string::npos) << "the column of two cells\n" << r.out;
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/pasted/page-0001.png") == before);
  EXPECT_TRUE(KrReadFile(dir() + "/undone/page-0001.png") == before) << "undo takes the pasted table out";
}

// ---- Presentations: the slide show and the slide manager ------------------

// The show steps through a deck to its end: the last-slide answer comes on
// the last slide, next there keeps it, and end stops the show.
TEST_F(KmvHost, ASlideShowStepsToTheEndOfADeck) {
  std::ofstream(dir() + "/show.kmv") << "slideshow start\nquery slideshow\n"
                                        "slideshow next\nquery slideshow\n"
                                        "slideshow next\nquery slideshow\n"
                                        "slideshow prev\nslideshow last\nquery slideshow\n"
                                        "slideshow goto 1\nquery slideshow\n"
                                        "slideshow end\nquery slideshow\nslideshow next\n";
  for (const char* deck : {"pptx/SampleShow.pptx", "ppt/SampleShow.ppt"}) {
    if (KrReadFile(corpus(deck)).empty()) GTEST_SKIP() << "corpus file missing: " << deck;
    const HostRun r = runHost(dir(), "--script show.kmv " + quote(corpus(deck)));
    ASSERT_EQ(r.status, kKmvExitOk) << deck << r.err;
    const std::string expected =
        "slideshow running 1 slide 1 step -1 last 0 next 0\n"
        "slideshow running 1 slide 2 step -1 last 1 next 0\n"
        "slideshow running 1 slide 2 step -1 last 1 next 0\n"  // next on the last slide keeps it
        "slideshow running 1 slide 2 step -1 last 1 next 0\n"
        "slideshow running 1 slide 1 step -1 last 0 next 0\n"
        "slideshow running 0 slide 1 step -1 last 1 next 0\n";  // the page shown before the show
    EXPECT_NE(r.out.find(expected), std::string::npos) << deck << "\n" << r.out;
  }
}

// During a show a fling steps the slides: the larger component decides
// (the horizontal one only when strictly larger), positive forward,
// negative back; the first slide has nothing before it.
TEST_F(KmvHost, AFlingDuringASlideShowStepsTheSlides) {
  const std::string deck = corpus("pptx/SampleShow.pptx");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "corpus file missing: " << deck;
  std::ofstream(dir() + "/flingshow.kmv") << "slideshow start\n"
                                             "fling 0 -800\nquery slideshow\n"
                                             "fling 0 800\nquery slideshow\n"
                                             "fling -900 5\nquery slideshow\n"
                                             "fling 9 9\nquery slideshow\n"
                                             "fling 5 -9\nquery slideshow\n";
  const HostRun r = runHost(dir(), "--script flingshow.kmv " + quote(deck));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::string expected =
      "slideshow running 1 slide 1 step -1 last 0 next 0\n"
      "slideshow running 1 slide 2 step -1 last 1 next 0\n"
      "slideshow running 1 slide 1 step -1 last 0 next 0\n"
      "slideshow running 1 slide 2 step -1 last 1 next 0\n"  // equal: the vertical one
      "slideshow running 1 slide 1 step -1 last 0 next 0\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
}

// The frame action plays a slide change on a surfaceless OpenGL ES context
// and writes N frames of the screen's size; the next one plays the change
// after it. Missing arguments stop the script with the reason.
TEST_F(KmvHost, SlideShowFramesAreWrittenFromTheRenderer) {
  const std::string deck = corpus("pptx/SampleShow.pptx");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "corpus file missing: " << deck;
  std::ofstream(dir() + "/frames.kmv") << "slideshow frame " << dir() << "/first 3\n"
                                       << "slideshow frame " << dir() << "/second 2\n"
                                       << "query slideshow\nslideshow end\n";
  const HostRun r = runHost(dir(), "--script frames.kmv " + quote(deck));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  if (r.err.find("no OpenGL ES context") != std::string::npos) GTEST_SKIP() << r.err;
  EXPECT_NE(r.out.find("slideshow frames 3 slide 1 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("slideshow frames 2 slide 2 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("slideshow running 1 slide 2 "), std::string::npos) << r.out;
  for (const char* frame : {"/first/frame-001.png", "/first/frame-003.png", "/second/frame-002.png"}) {
    png_image io{};
    io.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&io, (dir() + frame).c_str())) << frame;
    EXPECT_GT(io.width, 0u) << frame;
    EXPECT_GT(io.height, 0u) << frame;
    png_image_free(&io);
  }
  EXPECT_TRUE(KrReadFile(dir() + "/first/frame-004.png").empty());

  struct Bad {
    const char* script;
    const char* message;
  } bad[] = {{"slideshow frame\n", "DIR and a frame count"},
             {"slideshow frame out 0\n", "DIR and a frame count"},
             {"slideshow goto two\n", "N is not a slide number"}};
  for (const Bad& b : bad) {
    std::ofstream(dir() + "/bad.kmv") << b.script;
    const HostRun failed = runHost(dir(), "--script bad.kmv " + quote(deck));
    EXPECT_NE(failed.status, kKmvExitOk) << b.script;
    EXPECT_NE(failed.err.find(b.message), std::string::npos) << b.script << failed.err;
  }
}

// Slide pictures outside the show reach the host with their slide's
// proportions: one fitted into a box, one at its own size, the strip;
// the exact picture takes the size asked for.
TEST_F(KmvHost, SlidePicturesReachTheHost) {
  const std::string deck = corpus("pptx/SampleShow.pptx");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "corpus file missing: " << deck;
  std::ofstream(dir() + "/pictures.kmv") << "slideimage fitted 2 400 300 fitted.png\n"
                                            "slideimage native 0 0 0 native.png\n"
                                            "slideimage strip 0 300 400 strip\n"
                                            "slideimage fitted 9 400 300 none.png\n"
                                            "slideimage exact 2 400 100 exact.png\n";
  const HostRun r = runHost(dir(), "--script pictures.kmv " + quote(deck));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  struct Picture {
    std::string file, line;
    int width, height;
  };
  const Picture pictures[] = {
      {"fitted.png", "slideimage: slide 2 400x300 written to fitted.png", 400, 300},
      {"native.png", "slideimage: slide 1 960x720 written to native.png", 960, 720},
      {"strip/slide-1.png", "slideimage: slide 1 300x225 written to strip/slide-1.png", 300, 225},
      {"strip/slide-2.png", "slideimage: slide 2 300x225 written to strip/slide-2.png", 300, 225},
      // ISlideObjStartEx: the size asked for, whatever the slide's shape.
      {"exact.png", "slideimage: slide 2 400x100 written to exact.png", 400, 100},
  };
  for (const Picture& p : pictures) {
    EXPECT_NE(r.out.find(p.line), std::string::npos) << r.out;
    int w = 0, h = 0;
    ASSERT_TRUE(pngSize(dir() + "/" + p.file, w, h)) << p.file;
    EXPECT_EQ(w, p.width) << p.file;
    EXPECT_EQ(h, p.height) << p.file;
  }
  // A slide past the deck gives no picture and the script goes on.
  EXPECT_NE(r.err.find("slideimage: no slide picture came back"), std::string::npos) << r.err;
  std::ifstream none(dir() + "/none.png");
  EXPECT_FALSE(none.good());
}

// A show started with a second display plays as one without; a size that
// is no WIDTHxHEIGHT stops the script with its message.
TEST_F(KmvHost, AShowOnASecondDisplayPlays) {
  const std::string deck = corpus("pptx/SampleShow.pptx");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "corpus file missing: " << deck;
  std::ofstream(dir() + "/dual.kmv") << "slideshow start 1 1920x1080\nslideshow next\nquery slideshow\n"
                                        "slideshow end\nquery slideshow\nslideshow start 1 wide\n";
  const HostRun r = runHost(dir(), "--script dual.kmv " + quote(deck));
  EXPECT_NE(r.out.find("slideshow running 1 slide 2 step -1 last 1 next 0\nslideshow running 0 slide 1 step -1 last 1 next 0\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.status, kKmvExitOk);
  EXPECT_NE(r.err.find("the second display is not WIDTHxHEIGHT"), std::string::npos) << r.err;
}

// Decks whose media are sounds have no video: the queries answer "none",
// for the selection and for a touch in the show alike.
TEST_F(KmvHost, DecksWithSoundsOnlyHaveNoVideo) {
  std::ofstream(dir() + "/video.kmv") << "query video\nslideshow start\nquery video 100 100\nslideshow end\n";
  for (const char* name : {"pptx/EmbeddedAudio.pptx", "ppt/sound.ppt"}) {
    const std::string deck = corpus(name);
    if (KrReadFile(deck).empty()) GTEST_SKIP() << "corpus file missing: " << deck;
    const HostRun r = runHost(dir(), "--script video.kmv " + quote(deck));
    ASSERT_EQ(r.status, kKmvExitOk) << name << r.err;
    EXPECT_NE(r.out.find("video none -1\n"), std::string::npos) << name << "\n" << r.out;
    EXPECT_NE(r.out.find("video none 0\n"), std::string::npos) << name << "\n" << r.out;
  }
}

// The show plays a deck in its display order and skips a slide hidden
// meanwhile both ways.
TEST_F(KmvHost, ASlideHiddenDuringTheShowIsSkipped) {
  const std::string deck = corpus("ppt/incorrect_slide_order.ppt");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "corpus file missing: " << deck;
  std::ofstream(dir() + "/hide.kmv") << "slideshow start\nslideshow next\nquery slideshow\n"
                                        "slide hide 2 on\nslideshow prev\nquery slideshow\n"
                                        "slideshow next\nquery slideshow\nslideshow end\n"
                                        "query slide 2\n";
  const HostRun r = runHost(dir(), "--script hide.kmv " + quote(deck));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::string expected =
      "slideshow running 1 slide 2 step -1 last 0 next 0\n"
      "slideshow running 1 slide 1 step -1 last 0 next 0\n"
      "slideshow running 1 slide 3 step -1 last 1 next 0\n"
      "slide 2 hidden 1 ";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
}

// A duplicated slide moved to the front, undone twice, leaves the pages as
// they were; each slide property set reads back and undoes. A PPTX slide's
// layout answers as no layout of its own (7).
TEST_F(KmvHost, SlideCommandsAndPropertiesUndo) {
  const std::string deck = corpus("pptx/sample.pptx");
  if (KrReadFile(deck).empty()) GTEST_SKIP() << "corpus file missing: " << deck;
  std::ofstream(dir() + "/slides.kmv") << "render before\n"
                                          "slide duplicate 2\nslide move 3 1\nquery pages\n"
                                          "render during\nundo\nundo\nquery pages\nrender after\n"
                                          "slide note 2 \"First\\nSecond\"\nslide background 2 FF8000\n"
                                          "slide hide 2 on\nquery slide 2\nquery slide 1\n"
                                          "undo\nundo\nundo\nquery slide 2\n"
                                          "animation list 2\nanimation move 2 1 2\nslide delete 9\n";
  const HostRun r = runHost(dir(), "--script slides.kmv " + quote(deck));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::string expected =
      "pages 3\n"
      "render: 3 pages written to during\n"
      "pages 2\n"
      "render: 2 pages written to after\n"
      "slide 2 hidden 1 layout 7 background FF8000 transition 0 duration 0 note First\\nSecond\n"
      "slide 1 hidden 0 layout 7 background none transition 0 duration 0 note \n"
      "slide 2 hidden 0 layout 7 background none transition 0 duration 0 note \n"
      "animations 2: 0\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  for (const char* name : {"/page-0001.png", "/page-0002.png"}) {
    const std::string before = KrReadFile(dir() + "/before" + name);
    ASSERT_FALSE(before.empty()) << name;
    EXPECT_TRUE(KrReadFile(dir() + "/after" + name) == before) << name << " differs after undo";
  }
  // The copy of slide 2 went to the front, the first slide is second.
  EXPECT_TRUE(KrReadFile(dir() + "/during/page-0001.png") == KrReadFile(dir() + "/before/page-0002.png"));
  EXPECT_TRUE(KrReadFile(dir() + "/during/page-0002.png") == KrReadFile(dir() + "/before/page-0001.png"));
}

// Damaged decks that open can start a show and step to its end.
TEST_F(KmvHost, HostileDecksThatOpenPlayToTheEnd) {
  std::ofstream script(dir() + "/play.kmv");
  script << "slideshow start\n";
  for (int i = 0; i < 40; ++i) script << "slideshow next\n";
  script << "query slideshow\nslideshow prev\nslideshow end\necho played\n";
  script.close();
  int played = 0;
  for (const char* folder : {"pptx/hostile", "ppt/hostile"}) {
    for (const std::string& path : filesIn(corpus(folder))) {
      const HostRun r = runHost(dir(), "--script play.kmv " + quote(path));
      // A deck that does not open ends with its open status; one that opens
      // plays through without a crash.
      ASSERT_GE(r.status, 0) << path;
      if (r.status != kKmvExitOk) continue;
      EXPECT_NE(r.out.find("played\n"), std::string::npos) << path << r.err;
      ++played;
    }
  }
  if (played == 0) GTEST_SKIP() << "no hostile deck opened";
}

// Texts and documents exported to PDF through the export devices and the
// PDF writer: one PDF page per engine page, and the words in order where
// MuPDF is installed to read them back. The engine's own resolution (200
// dpi) keeps the text sizes whole.
TEST_F(KmvHost, DocumentsExportToPdfWithTheirPagesAndWords) {
  struct Case {
    std::string file;
    const char* words;
  };
  const std::vector<Case> cases = {
      {std::string(KR_SOURCE_ROOT) + "/tools/samples/sample.txt",
       "The engine opens this file as a plain-text document."},
      {corpus("text/sample-english.bom.txt"), "About 2 months ago I found myself on"},
      // Cyrillic goes to a fallback font of the Latin face, Han to a CID font.
      {corpus("text/sample-russian.txt"), "первых учеников"},
      {corpus("text/sample-chinese.txt"), "者，網路為礎；集天下知"},
      {corpus("docx/Headers.docx"), "Section 1"},
      {corpus("docx/VariousPictures.docx"), "Sheet with various pictures"},
      // Auto-size text boxes at the feet of its pages fit their text when
      // first drawn: the body text they let flow back took a page away while
      // the export was drawing.
      {corpus("doc/xjtuthesis-word-zh-manual.doc"), "中期检查表"},
  };
  std::string out;
  const bool mutool = PdfTestRun("command -v mutool", &out) == 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (KrReadFile(c.file).empty()) continue;
    // The page count the host hears before the export is the one after it,
    // and the file's.
    std::ofstream(dir() + "/x.kmv", std::ios::trunc)
        << "query pages\nexport-pdf x.pdf\nquery pages\n";
    const HostRun r = runHost(dir(), "--dpi 200 --strict --script x.kmv " + quote(c.file));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err;
    const size_t at = r.out.find("pages ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const int pages = std::atoi(r.out.c_str() + at + 6);
    const size_t after = r.out.find("pages ", at + 6);
    ASSERT_NE(after, std::string::npos) << r.out;
    EXPECT_EQ(std::atoi(r.out.c_str() + after + 6), pages);
    const std::string pdf = dir() + "/x.pdf";
    EXPECT_TRUE(PdfQpdfChecks(pdf));
    EXPECT_EQ(PdfQpdfPages(pdf), pages);
    if (!mutool) continue;
    PdfTestRun("mutool draw -q -F txt -o - " + quote(pdf) + " 2>/dev/null", &out);
    EXPECT_NE(out.find(c.words), std::string::npos) << out.substr(0, 400);
  }
}

// ---- Text commands ------------------------------------------------------------

// Non-overlapping occurrences of the pattern in the text, both folded
// through the engine's lower-casing table when asked.
size_t occurrences(std::u16string text, std::u16string pattern, bool fold) {
  if (fold) {
    for (char16_t& u : text) u = static_cast<char16_t>(KrToLowerW(u));
    for (char16_t& u : pattern) u = static_cast<char16_t>(KrToLowerW(u));
  }
  size_t n = 0;
  for (size_t at = text.find(pattern); at != std::u16string::npos; at = text.find(pattern, at + pattern.size())) ++n;
  return n;
}

std::string lineWith(const std::string& out, const std::string& prefix) {
  for (size_t at = out.find(prefix); at != std::string::npos; at = out.find(prefix, at + 1)) {
    if (at == 0 || out[at - 1] == '\n') return out.substr(at, out.find('\n', at) - at);
  }
  return std::string();
}

// Find, replace-all, find again and undo over a 300 KB text made of the
// English sample: the hit count is grep -o's, the replacement leaves no hit
// and undo gives the text back byte for byte.
TEST_F(KmvHost, FindReplaceAllAndUndoOverALargeText) {
  const std::string sample = KrReadFile(corpus("text/sample-english.bom.txt"));
  ASSERT_GT(sample.size(), 3u);
  std::string text = sample;
  const std::string body = sample.substr(3);
  while (text.size() < 300 * 1024) text += body;
  const std::string doc = dir() + "/large.txt";
  std::ofstream(doc, std::ios::binary) << text;
  size_t grep = 0;
  for (size_t at = text.find("the"); at != std::string::npos; at = text.find("the", at + 3)) ++grep;
  std::ofstream(dir() + "/find.kmv") << "select-all\nquery selection\n"
                                        "find-all the case\nfind the case\n"
                                        "replace-all the X\nfind-all the case\nfind the case\n"
                                        "undo\nfind-all the case\nselect-all\nquery selection\n";
  const HostRun r = runHost(dir(), "--script find.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::string counted = "find-all: " + std::to_string(grep) + " hits";
  EXPECT_NE(r.out.find(counted + "\n"), std::string::npos) << lineWith(r.out, "find-all");
  EXPECT_NE(r.out.find("find page 1 hit \"the\""), std::string::npos);
  EXPECT_NE(r.out.find("replace-all: " + std::to_string(grep) + " replaced\n"), std::string::npos)
      << lineWith(r.out, "replace-all");
  EXPECT_NE(r.out.find("find-all: 0 hits\nfind page 1 hit none"), std::string::npos);
  // The selection before and after: the same text.
  const size_t first = r.out.find("selection ");
  const size_t last = r.out.rfind("selection ");
  ASSERT_NE(first, last);
  EXPECT_EQ(r.out.substr(first, r.out.find('\n', first) - first),
            r.out.substr(last, r.out.find('\n', last) - last));
  EXPECT_GT(r.out.find('\n', first) - first, 300000u);
}

// Case-insensitive counts in Turkish and Polish texts match a reference
// lower-cased with the engine's table.
TEST_F(KmvHost, CaseInsensitiveCountsMatchTheLowerCasedReference) {
  struct Case {
    const char* file;
    const char* expected;  // the file's text in UTF-8
    const char* pattern;
  } cases[] = {
      {"text/sample-turkish.txt", "text/expected/sample-turkish.utf8.txt", "avrupa"},
      {"text/sample-turkish.txt", "text/expected/sample-turkish.utf8.txt", "\xC4\xB0stanbul"},
      {"text/sample-polish.txt", "text/expected/sample-polish.utf8.txt", "panel"},
      {"text/sample-polish.txt", "text/expected/sample-polish.utf8.txt", "urz\xC4\x85" "dzenie"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const std::u16string reference = KrUtf8ToUtf16(KrReadFile(corpus(c.expected)));
    ASSERT_FALSE(reference.empty());
    const size_t want = occurrences(reference, KrUtf8ToUtf16(c.pattern), true);
    std::ofstream(dir() + "/case.kmv") << "find-all " << c.pattern << "\n";
    const HostRun r = runHost(dir(), "--script case.kmv " + quote(corpus(c.file)));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err;
    EXPECT_EQ(lineWith(r.out, "find-all:"), "find-all: " + std::to_string(want) + " hits");
  }
}

// The text of a plain-text save (UTF-16 with a byte-order mark) whose
// characters are ASCII, paragraph ends as \n.
std::string savedAscii(const std::string& path) {
  const std::string bytes = KrReadFile(path);
  std::string out;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    if (bytes[i + 1] != 0) {
      out += '?';
    } else if (bytes[i] != '\r') {
      out += bytes[i];
    }
  }
  return out;
}

// Letter case over the selection, each mode then undo: the selection shows
// the changed text, then the text as it was.
TEST_F(KmvHost, LetterCaseChangesTheSelectionAndUndoes) {
  const std::string doc = dir() + "/case.txt";
  std::ofstream(doc, std::ios::binary) << "One two THREE\nfour Five six\n";
  const std::string before = "selection One two THREE\\nfour Five six";
  struct Case {
    const char* mode;
    const char* after;
  } cases[] = {
      {"upper", "selection ONE TWO THREE\\nFOUR FIVE SIX"},
      {"lower", "selection one two three\\nfour five six"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::ofstream(dir() + "/case.kmv") << "select-all\ncase " << c.mode
                                       << "\nselect-all\nquery selection\nundo\nselect-all\nquery selection\n";
    const HostRun r = runHost(dir(), "--script case.kmv --strict " + quote(doc));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    const size_t first = r.out.find("selection ");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(first, r.out.find('\n', first) - first), c.after);
    const size_t last = r.out.rfind("selection ");
    EXPECT_EQ(r.out.substr(last, r.out.find('\n', last) - last), before);
  }
  // The engine knows upper and lower case only (its other modes lower the
  // letters too): the action takes no other name.
  std::ofstream(dir() + "/title.kmv") << "select-all\ncase title\n";
  EXPECT_NE(runHost(dir(), "--script title.kmv --strict " + quote(doc)).status, kKmvExitOk);
  // Only the found word changes. A document opens for viewing: a key (the
  // select-all) opens it for editing before the find.
  std::ofstream(dir() + "/word.kmv")
      << "select-all\nfind Five\ncase upper\nselect-all\nquery selection\n";
  const HostRun r = runHost(dir(), "--script word.kmv --strict " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  EXPECT_EQ(lineWith(r.out, "selection"), "selection One two THREE\\nfour FIVE six");
}

// Five paragraphs numbered 1-5; deleting the second one's text and mark
// numbers the rest 2-4 (the deleted item's number text goes with it), undo
// gives the list back whole in one step, and numbering off leaves the plain
// text.
TEST_F(KmvHost, NumberedListRenumbersAfterAnItemIsDeleted) {
  const std::string doc = dir() + "/list.txt";
  std::ofstream(doc, std::ios::binary) << "alpha\nbravo\ncharlie\ndelta\necho\n";
  std::ofstream(dir() + "/list.kmv") << "select-all\nnumbering on\nsave " << dir() << "/n1.txt\n"
                                     << "find \"bravo\\n\"\nkey Delete\nsave " << dir() << "/n2.txt\n"
                                     << "undo\nsave " << dir() << "/n3.txt\n"
                                     << "select-all\nnumbering off\nsave " << dir() << "/n4.txt\n";
  const HostRun r = runHost(dir(), "--script list.kmv --strict " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_EQ(savedAscii(dir() + "/n1.txt"), "1.\talpha\n2.\tbravo\n3.\tcharlie\n4.\tdelta\n5.\techo");
  EXPECT_EQ(savedAscii(dir() + "/n2.txt"), "1.\talpha\n2.\tcharlie\n3.\tdelta\n4.\techo");
  EXPECT_EQ(savedAscii(dir() + "/n3.txt"), "1.\talpha\n2.\tbravo\n3.\tcharlie\n4.\tdelta\n5.\techo");
  EXPECT_EQ(savedAscii(dir() + "/n4.txt"), "alpha\nbravo\ncharlie\ndelta\necho");
}

// Numbering goes down the text counting each paragraph's number on from
// the one before and saving each label's undo place on from the last: the
// numbers and places are those of counting from the list's start. An empty
// paragraph gets no label, a deleted item, a level further in and an item
// taken off renumber the rest, and undo and redo give each text back.
TEST_F(KmvHost, ListNumbersCountOnFromTheParagraphBefore) {
  const std::string doc = dir() + "/items.txt";
  {
    std::ofstream out(doc, std::ios::binary);
    for (int i = 1; i <= 12; ++i) out << (i == 5 ? std::string() : "item " + std::to_string(i)) << "\n";
  }
  const std::string d = dir();
  std::ofstream(dir() + "/items.kmv") << "select-all\nnumbering on\nsave " << d << "/a.txt\n"
                                      << "find \"item 3\\n\"\nkey Delete\nsave " << d << "/b.txt\n"
                                      << "undo\nsave " << d << "/c.txt\nredo\nsave " << d << "/d.txt\n"
                                      << "find \"item 7\"\nindent more\nsave " << d << "/e.txt\n"
                                      << "find \"item 9\"\nindent more\nfind \"item 11\"\nnumbering off\n"
                                      << "save " << d << "/f.txt\nselect-all\nbullets on\nundo\nundo\n"
                                      << "save " << d << "/g.txt\n";
  const HostRun r = runHost(dir(), "--script items.kmv --strict " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::string numbered =
      "1.\titem 1\n2.\titem 2\n3.\titem 3\n4.\titem 4\n\n5.\titem 6\n6.\titem 7\n7.\titem 8\n8.\titem 9\n"
      "9.\titem 10\n10.\titem 11\n11.\titem 12";
  const std::string deleted =
      "1.\titem 1\n2.\titem 2\n3.\titem 4\n\n4.\titem 6\n5.\titem 7\n6.\titem 8\n7.\titem 9\n8.\titem 10\n"
      "9.\titem 11\n10.\titem 12";
  EXPECT_EQ(savedAscii(d + "/a.txt"), numbered);
  EXPECT_EQ(savedAscii(d + "/b.txt"), deleted);
  EXPECT_EQ(savedAscii(d + "/c.txt"), numbered);
  EXPECT_EQ(savedAscii(d + "/d.txt"), deleted);
  EXPECT_EQ(savedAscii(d + "/e.txt"),
            "1.\titem 1\n2.\titem 2\n3.\titem 4\n\n4.\titem 6\n4.1.\titem 7\n5.\titem 8\n6.\titem 9\n"
            "7.\titem 10\n8.\titem 11\n9.\titem 12");
  EXPECT_EQ(savedAscii(d + "/f.txt"),
            "1.\titem 1\n2.\titem 2\n3.\titem 4\n\n4.\titem 6\n4.1.\titem 7\n5.\titem 8\n5.1.\titem 9\n"
            "6.\titem 10\nitem 11\n7.\titem 12");
  EXPECT_EQ(savedAscii(d + "/g.txt"),
            "1.\titem 1\n2.\titem 2\n3.\titem 4\n\n4.\titem 6\n4.1.\titem 7\n5.\titem 8\n5.1.\titem 9\n"
            "6.\titem 10\n7.\titem 11\n8.\titem 12");
}

// Each formatting action reaches the engine, changes the document and
// answers; the text itself stays as it was. Taking the indent of a
// paragraph without one back answers unchanged.
TEST_F(KmvHost, FormattingActionsChangeTheDocumentButNotItsText) {
  const std::string doc = dir() + "/format.txt";
  std::ofstream(doc, std::ios::binary) << "alpha bravo\ncharlie delta\n";
  struct Case {
    const char* action;
    const char* answer;
  } cases[] = {
      {"bold", "bold: done"},           {"italic", "italic: done"},
      {"underline off", "underline: done"}, {"font Arial 14", "font: done"},
      {"align centre", "align: done"},  {"align right", "align: done"},
      {"align justify", "align: done"}, {"indent more", "indent: done"},
      {"indent less", "indent: unchanged"}, {"line-space 200", "line-space: done"},
      {"bullets on", "bullets: done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    std::ofstream(dir() + "/format.kmv") << "select-all\n" << c.action
                                         << "\nquery modified\nselect-all\nquery selection\n";
    const HostRun r = runHost(dir(), "--script format.kmv " + quote(doc));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    const std::string answer = c.answer;
    EXPECT_EQ(lineWith(r.out, answer.substr(0, answer.find(':') + 1)), answer);
    const bool changed = answer.find("unchanged") == std::string::npos;
    if (changed) EXPECT_EQ(lineWith(r.out, "modified"), "modified 1");
    // Bullets put their label text before each paragraph.
    if (std::string(c.action) != "bullets on") {
      EXPECT_EQ(lineWith(r.out, "selection"), "selection alpha bravo\\ncharlie delta");
    }
  }
}

}  // namespace

// ---- Touch editing through the script -----------------------------------------

// The value after `key ` on the first output line that starts with it.
std::string answer(const std::string& out, const std::string& key) {
  size_t at = out.rfind(key + " ");
  if (at == std::string::npos) return "";
  at += key.size() + 1;
  return out.substr(at, out.find('\n', at) - at);
}

// On a plain text: a tap puts the caret under the finger, a long press
// selects the word, a drag selects the span, and a copied word pasted at the
// line's end stands there twice. A render shows the selection.
TEST_F(KmvHost, TapsLongPressesAndDragsPlaceTheCaretAndSelect) {
  const std::string text = corpus("text/sample-english.bom.txt");
  // "About 2 months ago I found myself on" is the third line.
  std::ofstream(dir() + "/touch.kmv") << "tap 150 170\nquery caret\n"
                                         "long-press 150 170\nquery selection\ncopy\n"
                                         "key End\npaste\nkey Home shift\nquery selection\n"
                                         "drag 100 160 250 200\nquery selection\nrender marked 1\n";
  HostRun r = runHost(dir(), "--script touch.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  int x = 0, y = 0, w = 0, h = 0, kind = 0;
  ASSERT_EQ(std::sscanf(answer(r.out, "caret").c_str(), "%d %d %d %d kind %d", &x, &y, &w, &h, &kind), 5) << r.out;
  EXPECT_EQ(kind, 1);
  EXPECT_LE(std::abs(x - 150), 8) << "within a character of the tap";
  EXPECT_LE(y, 170);
  EXPECT_GE(y + h, 170);
  const size_t first = r.out.find("selection months\n");
  EXPECT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("selection About 2 months ago I found myself onmonths\n"), std::string::npos) << r.out;
  const std::string span = answer(r.out, "selection");
  EXPECT_NE(span.find("About 2 months ago"), std::string::npos) << span;
  EXPECT_NE(span.find("\\nthe comment"), std::string::npos) << span;
  // The marked page is not the plain one.
  ASSERT_EQ(runHost(dir(), "--out plain --pages 1 " + quote(text)).status, kKmvExitOk);
  const std::string marked = KrReadFile(dir() + "/marked/page-0001.png");
  ASSERT_FALSE(marked.empty());
  EXPECT_NE(marked, KrReadFile(dir() + "/plain/page-0001.png"));
}

// The caret the host is told of is a screen rectangle: a bar 2 pixels wide,
// the character's height in pixels and 3 more, 2 pixels above the text, at
// every zoom (it was kept in page twips and converted as a whole, so the
// bar was 1 pixel wide and its margin grew with the zoom).
TEST_F(KmvHost, TheCaretIsAScreenRectangleAtEveryZoom) {
  const std::string text = corpus("text/sample-english.bom.txt");
  std::ofstream(dir() + "/caret.kmv")
      << "tap 150 170\nquery caret\nzoom 200\nquery caret\nzoom 400\nquery caret\n";
  const HostRun r = runHost(dir(), "--script caret.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  std::vector<std::array<int, 4>> carets;
  for (size_t at = r.out.find("caret "); at != std::string::npos;
       at = r.out.find("caret ", at + 1)) {
    std::array<int, 4> c{};
    int kind = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "caret %d %d %d %d kind %d", &c[0], &c[1], &c[2],
                          &c[3], &kind),
              5)
        << r.out;
    carets.push_back(c);
  }
  ASSERT_EQ(carets.size(), 3u) << r.out;
  EXPECT_LE(std::abs(carets[0][0] - 150), 8) << "under the tap";
  const int zooms[] = {1, 2, 4};
  const int text100 = carets[0][3] - 3;  // the character's height at 100 %
  ASSERT_GT(text100, 8);
  for (size_t i = 0; i < carets.size(); ++i) {
    SCOPED_TRACE(zooms[i]);
    EXPECT_EQ(carets[i][2], 2) << "2 pixels wide";
    EXPECT_LE(std::abs(carets[i][3] - 3 - zooms[i] * text100), zooms[i])
        << "the text's height and 3 pixels";
  }
}

// Bookmarks and links of Word files, as their MANIFEST lines name them.
TEST_F(KmvHost, BookmarksAndLinksOfWordFilesAreAnswered) {
  struct Case {
    const char* file;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"docx/bookmarks.docx", {"bookmark poi\n"}},
      {"doc/pageref.doc", {"bookmark userref\n"}},
      {"docx/par-hyperlinks.docx", {"links 4\n", " http://yahoo.com/ ", " http://google.com/ ", " http://python.org/ "}},
      {"doc/hyperlink.doc", {"links 1\n", " http://testuri.org/ "}},
  };
  std::ofstream(dir() + "/marks.kmv") << "query bookmarks\nquery links 1\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const HostRun r = runHost(dir(), "--script marks.kmv " + quote(corpus(c.file)));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    for (const std::string& line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
  }
}

// Taps off every page, pages past the end and a paste of nothing are
// refused or do nothing, and the engine answers afterwards.
TEST_F(KmvHost, TouchesOffThePagesAndPagesPastTheEndAreRefused) {
  std::ofstream(dir() + "/hostile.kmv") << "paste\ntap 65535 65535\nlong-press 65535 0\n"
                                           "drag 65535 65535 0 65535\nquery touch 65535 65535\n"
                                           "query links 9999\nquery caret\nquery pages\n";
  const HostRun r = runHost(dir(), "--script hostile.kmv " + quote(corpus("text/sample-english.bom.txt")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("links 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("touch -\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pages 1\n"), std::string::npos) << r.out;
}

// The chunk lines "  N: text" a read-aloud action printed, in order.
std::vector<std::string> ReadChunks(const std::string& out) {
  std::vector<std::string> chunks;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    const size_t colon = line.find(": ");
    if (line.rfind("  ", 0) == 0 && colon != std::string::npos && colon > 2 &&
        line.find_first_not_of("0123456789", 2) == colon) {
      std::string chunk = line.substr(colon + 2);
      const std::string open = " (no break)";
      if (chunk.size() >= open.size() && chunk.compare(chunk.size() - open.size(), open.size(), open) == 0) {
        chunk.erase(chunk.size() - open.size());
      }
      chunks.push_back(chunk);
    }
    at = end + 1;
  }
  return chunks;
}

// Reading aloud gives every paragraph of the text once, in order, one chunk
// a paragraph (blank lines give none), then ends.
TEST_F(KmvHost, ReadingAloudGivesEachParagraphOnceInOrder) {
  struct Case {
    const char* file;
    const char* expected;  // the file's text in UTF-8
  } cases[] = {
      {"text/th-anthem.utf-8.txt", "text/expected/th-anthem.utf8.txt"},
      {"text/sample-arabic.txt", "text/expected/sample-arabic.utf8.txt"},
      {"text/sample-english.bom.txt", "text/expected/sample-english.bom.utf8.txt"},
  };
  std::ofstream(dir() + "/read.kmv") << "read-aloud\n";
  for (const Case& c : cases) {
    std::string text = KrReadFile(corpus(c.expected));
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> paragraphs;
    size_t at = 0;
    while (at <= text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string p = text.substr(at, end - at);
      p.erase(std::remove(p.begin(), p.end(), '\r'), p.end());
      std::replace(p.begin(), p.end(), '\t', ' ');
      if (!p.empty()) paragraphs.push_back(p);
      at = end + 1;
    }
    const HostRun r = runHost(dir(), "--script read.kmv " + quote(corpus(c.file)));
    ASSERT_EQ(r.status, kKmvExitOk) << c.file << r.err;
    EXPECT_EQ(ReadChunks(r.out), paragraphs) << c.file;
    EXPECT_NE(r.out.find("read-aloud: " + std::to_string(paragraphs.size()) + " chunks, end"),
              std::string::npos)
        << c.file << lineWith(r.out, "read-aloud");
  }
}

// Reading from the caret, on, backwards and reset: each request gives the
// paragraph the flags select; a reset puts the caret back where reading
// began; backwards past the first paragraph gives an empty chunk and ends
// the reading, so the next one starts at the top.
TEST_F(KmvHost, ReadingAloudFollowsTheCaretDirectionAndReset) {
  const std::string doc = dir() + "/speech.txt";
  std::ofstream(doc, std::ios::binary) << "alpha beta\n\ngamma delta\nepsilon\n";
  std::ofstream(dir() + "/speech.kmv") << "key Down\nkey Down\nquery caret\n"
                                          "read-aloud 1 caret\nread-aloud 1\nread-aloud 1 back\n"
                                          "read-aloud reset\nquery caret\n"
                                          "read-aloud 1 back\nread-aloud 1 back\nread-aloud 1 back\n"
                                          "read-aloud 1 back\nread-aloud\n";
  const HostRun r = runHost(dir(), "--script speech.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::vector<std::string> expected = {
      "gamma delta", "epsilon", "gamma delta",  // from the caret, on, back
      "epsilon", "gamma delta", "alpha beta",   // backwards from the end
      "alpha beta", "gamma delta", "epsilon",   // a new reading from the top
  };
  EXPECT_EQ(ReadChunks(r.out), expected) << r.out;
  const size_t first = r.out.find("caret ");
  const size_t second = r.out.find("caret ", r.out.find("read-aloud: reset"));
  ASSERT_NE(second, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(first, r.out.find('\n', first) - first),
            r.out.substr(second, r.out.find('\n', second) - second));
  EXPECT_NE(r.out.find("read-aloud: 0 chunks, end\n  0: alpha beta"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("read-aloud: 3 chunks, end"), std::string::npos) << r.out;
}

// Reading a table reads its cells in cell order where the table stands.
TEST_F(KmvHost, ReadingAloudReadsTableCellsInOrder) {
  std::ofstream(dir() + "/read.kmv") << "read-aloud\n";
  const HostRun r = runHost(dir(), "--script read.kmv " + quote(corpus("docx/HC029-Table-Merged-Cells.docx")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::vector<std::string> chunks = ReadChunks(r.out);
  const std::vector<std::string> numbers = {"100", "400", "200", "300", "500", "600"};
  auto at = std::search(chunks.begin(), chunks.end(), numbers.begin(), numbers.end());
  EXPECT_NE(at, chunks.end()) << r.out;
  EXPECT_NE(r.out.find(", end"), std::string::npos) << r.out;
}

// The viewer properties the host sets read back within their ranges: page
// edges in steps, colours with the top bits set as their defaults, out of
// range percentages, margins and thumbnail counts refused or capped, flags
// that only count when exactly 1, the dual display never on.
TEST_F(KmvHost, ViewerPropertiesReadBackWithinTheirRanges) {
  struct Case {
    const char* set;   // "NAME VALUE"
    const char* read;  // the value read back
  } cases[] = {
      {"byPageEdgeWidth 1", "2"},         {"byPageEdgeWidth 7", "4"},
      {"byPageEdgeWidth 0", "0"},         {"byPageEdgePosition 9", "3"},
      {"dwBgColor 268435456", "14474460"}, {"dwBgColor 255", "255"},
      {"dwPageMapViewColor 4294967295", "9917184"},
      {"nThumbnailPercent 0", "25"},      {"nThumbnailPercent 100", "25"},
      {"nThumbnailPercent 50", "50"},     {"bDualDisplay 1", "0"},
      {"nPageMargin 10", "10"},           {"nPageMargin 100000", "10"},
      {"nPageMargin -1", "10"},           {"bVariableScale 2", "0"},
      {"bVariableScale 1", "1"},          {"nMakeThumbnailPages 500", "100"},
      {"nUseBookmark 5", "1"},            {"nSearchMarkingMode 9", "1"},
      {"nDirectionAtComics 3", "0"},      {"nMaxBookclipValue 20", "20"},
  };
  std::string script;
  for (const Case& c : cases) script += std::string("property ") + c.set + "\n";
  std::ofstream(dir() + "/props.kmv") << script;
  const std::string doc = dir() + "/props.txt";
  std::ofstream(doc, std::ios::binary) << "text\n";
  const HostRun r = runHost(dir(), "--script props.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  size_t at = 0;
  for (const Case& c : cases) {
    const std::string set = c.set;
    const std::string expected = "property " + set.substr(0, set.find(' ')) + " " + c.read + "\n";
    const size_t found = r.out.find(expected, at);
    EXPECT_NE(found, std::string::npos) << c.set << "\n" << r.out;
    if (found != std::string::npos) at = found + expected.size();
  }
}

// Reading the record pages of a viewer file: one text line a request, each
// with its line-end space, on through the following pages to an empty
// answer; a reset starts again at the current page's first line.
TEST_F(KmvHost, ReadingTextOfRecordPagesGoesLineByLineThroughThePages) {
  std::ofstream(dir() + "/read.kmv") << "read-aloud\nread-aloud reset\ngoto 1\nread-aloud 1\n";
  const HostRun r = runHost(dir(), "--script read.kmv " + quote(std::string(KR_SOURCE_ROOT) + "/tools/samples/sample.kmv"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::vector<std::string> chunks = ReadChunks(r.out);
  ASSERT_GT(chunks.size(), 30u) << r.out;
  EXPECT_EQ(chunks.front(), "Un document de pages pr\xC3\xAAtes  ");
  EXPECT_NE(std::find(chunks.begin(), chunks.end(), "Formes  "), chunks.end()) << "a later page is read";
  for (const std::string& c : chunks) EXPECT_EQ(c.back(), ' ') << c;
  EXPECT_NE(r.out.find(", end\nread-aloud: reset\n"), std::string::npos) << r.out;
  EXPECT_EQ(chunks.back(), chunks.front()) << "after the reset the first page is read from its top";
}

// The focus reading mode through the host's text-to-speech string on a
// viewer file: entering once, the size and speed commands up to their
// limits, leaving, and nothing while the mode is off.
TEST_F(KmvHost, FocusReadingModeCommandsAnswerWithinTheirLimits) {
  struct Case {
    const char* action;
    int answer;
  } cases[] = {
      {"focus next", 0},    {"focus on", 1},     {"focus on", 0},      {"focus larger", 1},
      {"focus larger", 1},  {"focus larger", 2}, {"focus larger", 2},  {"focus smaller", 1},
      {"focus faster", 1},  {"focus faster", 2}, {"focus faster", 2},  {"focus slower", 1},
      {"focus off", 0},     {"focus larger", 0},
  };
  std::string script;
  for (const Case& c : cases) script += std::string(c.action) + "\n";
  std::ofstream(dir() + "/focus.kmv") << script;
  const HostRun r = runHost(dir(), "--script focus.kmv " + quote(std::string(KR_SOURCE_ROOT) + "/tools/samples/sample.kmv"));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  std::string expected;
  for (const Case& c : cases) expected += "focus: " + std::to_string(c.answer) + "\n";
  std::string answers;
  for (size_t at = r.out.find("focus: "); at != std::string::npos; at = r.out.find("focus: ", at + 1)) {
    answers += r.out.substr(at, r.out.find('\n', at) - at + 1);
  }
  EXPECT_EQ(answers, expected) << r.out;
}

// The memo of a Word file is listed with its text, edited, deleted and
// brought back by undo; a memo added at the caret is listed in text order;
// ids without a memo are refused.
TEST_F(KmvHost, MemosAreListedEditedDeletedAndRestoredByUndo) {
  std::ofstream(dir() + "/memo.kmv") << "memo list\nselect-all\nmemo text 0 edited words\nmemo list\n"
                                        "memo delete 0\nmemo list\nundo\nmemo list\n"
                                        "key Home ctrl\nmemo add a new note\nmemo list\n"
                                        "memo delete 99\nmemo text 42 x\n";
  const HostRun r = runHost(dir(), "--script memo.kmv " + quote(corpus("docx/comment.docx")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err;
  const std::string expected =
      "  0: This is the first line  This is the second line\nmemos: 1\n"
      "memo text 0: done\n  0: edited words\nmemos: 1\n"
      "memo delete 0: done\nmemos: 0\n"
      "  0: edited words\nmemos: 1\n"
      "memo added 1\n  1: a new note\n  0: edited words\nmemos: 2\n"
      "memo delete 99: no such memo\nmemo text 42: no such memo\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
}

// ---- Floating objects of a word-processor page ------------------------------

namespace {

// The "object ..." lines of a run, in order.
std::vector<std::string> objectLines(const std::string& out) {
  std::vector<std::string> lines;
  for (size_t at = out.find("object "); at != std::string::npos; at = out.find("object ", at + 1)) {
    if (at != 0 && out[at - 1] != '\n') continue;
    lines.push_back(out.substr(at, out.find('\n', at) - at));
  }
  return lines;
}

// The first page of a corpus file's second goto lands (the first after the
// open only settles the view); the floating picture in front of the text,
// near the foot of page 6, lies at (130, 545) on the screen. Its page is
// rendered after pages 4 and 5: rendered first after an edit, the page
// shown was cut from another part of the screen.
constexpr const char* kFloatingPicture =
    "goto 6\ngoto 6\nselect 130 545\nquery object\n";
// The same picture selected again, after a move to another page let go of
// it (from the page before, so that page 6 comes to the top of the screen
// again).
constexpr const char* kReselect = "goto 5\ngoto 6\nselect 130 545\n";

// An edit lifts the editing lock, and the editing view then draws the
// text-area guides: a page that an edit undone should leave as it was is
// compared with one drawn after an edit taken back, guides already on.
constexpr const char* kEditing = "type x\nundo\n";

}  // namespace

// A floating picture moved 100 pixels, turned 30 degrees and resized from a
// corner, then undone three times: the object and the page are as before.
TEST_F(KmvHost, AFloatingPictureMovedTurnedAndResizedUndoesExactly) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  // Rendering pages moves the view from page to page, and a move to a page
  // lets go of the selected frames: the edited pages are drawn by a run of
  // their own, and the undo run draws its pages last.
  const char* kEdits = "move-object 100 0\nquery object\nhandle rotate 40 12\nquery object\n"
                       "handle br 30 20\nquery object\n";
  std::ofstream(dir() + "/plain.kmv") << kFloatingPicture << "render plain 4-6\n";
  std::ofstream(dir() + "/edited.kmv") << kFloatingPicture << kEdits << "render edited 4-6\nquery object\n";
  std::ofstream(dir() + "/edit.kmv") << kFloatingPicture << kEdits
                                     << "undo\nquery object\nundo\nquery object\nundo\nquery object\n"
                                        "render undone 4-6\necho end\n";
  const HostRun plain = runHost(dir(), "--script plain.kmv " + quote(doc));
  ASSERT_EQ(plain.status, kKmvExitOk) << plain.err << plain.out;
  const HostRun edited = runHost(dir(), "--script edited.kmv " + quote(doc));
  ASSERT_EQ(edited.status, kKmvExitOk) << edited.err << edited.out;
  const std::vector<std::string> e = objectLines(edited.out);
  ASSERT_EQ(e.size(), 5u) << edited.out;
  EXPECT_EQ(e[4], "object none") << "the pages drawn, nothing stays selected";
  const HostRun r = runHost(dir(), "--script edit.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 7u) << r.out;
  int32_t v[4][6] = {};
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(std::sscanf(o[i].c_str(), "object count 1 page 6 rect %d %d %d %d rotation %d flip %d", &v[i][0],
                          &v[i][1], &v[i][2], &v[i][3], &v[i][4], &v[i][5]),
              6)
        << o[i];
  }
  EXPECT_NE(o[0].find("placement 0"), std::string::npos) << "a floating picture: " << o[0];
  // 100 pixels of a page 604 pixels wide for 12,240 twips.
  EXPECT_NEAR(v[1][0] - v[0][0], 2026, 25);
  EXPECT_EQ(v[1][1], v[0][1]);
  EXPECT_EQ(v[1][2] - v[1][0], v[0][2] - v[0][0]) << "a move keeps the size";
  EXPECT_EQ(v[2][4], 30);
  EXPECT_GT(v[3][2] - v[3][0], v[2][2] - v[2][0]) << "the corner drag made it wider";
  EXPECT_GT(v[3][3] - v[3][1], v[2][3] - v[2][1]);
  EXPECT_EQ(v[3][4], 30) << "a resize keeps the angle";
  // Undo gives each state back exactly, down to the first (the screen
  // place aside).
  for (std::string& line : o) line = line.substr(0, line.find(" screen"));
  EXPECT_EQ(o[4], o[2]);
  EXPECT_EQ(o[5], o[1]);
  EXPECT_EQ(o[6], o[0]);
  const std::string before = KrReadFile(dir() + "/plain/page-0006.png");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/edited/page-0006.png") == before);
  EXPECT_TRUE(KrReadFile(dir() + "/undone/page-0006.png") == before) << "the page is drawn as before";
}

// A Word picture placed below its paragraph's start and moved down stays
// where it was let go when its text is laid out again (its offset from the
// paragraph is taken anew), and undo puts it back.
TEST_F(KmvHost, AFloatingPictureMovedDownStaysWhereItWasLetGo) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  std::ofstream(dir() + "/down.kmv") << kFloatingPicture << "move-object 0 100\nquery object\n"
                                        "move-object 40 -60\nquery object\nundo\nundo\nquery object\n";
  const HostRun r = runHost(dir(), "--script down.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 4u) << r.out;
  int32_t v[4][4] = {};
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_EQ(std::sscanf(o[i].c_str(), "object count 1 page 6 rect %d %d %d %d", &v[i][0], &v[i][1], &v[i][2],
                          &v[i][3]),
              4)
        << o[i];
  }
  // 100 pixels of a page 604 pixels wide for 12,240 twips.
  EXPECT_NEAR(v[1][1] - v[0][1], 2026, 25) << "moved down";
  EXPECT_EQ(v[1][0], v[0][0]);
  EXPECT_NEAR(v[2][1] - v[1][1], -1216, 25) << "and up again";
  EXPECT_NEAR(v[2][0] - v[1][0], 810, 25);
  for (std::string& line : o) line = line.substr(0, line.find(" screen"));
  EXPECT_EQ(o[3], o[0]) << "undo puts it back";
}

// In crop mode a drag over the picture moves the crop rectangle over it:
// committed, the frame stands where the rectangle was let go with its size
// kept, the picture where it was; one undo puts it back.
TEST_F(KmvHost, ACropRectangleDraggedOverThePictureCommitsWhereItWasLetGo) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  std::ofstream(dir() + "/move.kmv") << kFloatingPicture
                                     << "crop-mode on\ndrag 132 520 162 520\ncrop-mode commit\nquery object\n"
                                        "undo\nquery object\n";
  const HostRun r = runHost(dir(), "--script move.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 3u) << r.out;
  int32_t v[2][4] = {};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(std::sscanf(o[i].c_str(), "object count 1 page 6 rect %d %d %d %d", &v[i][0], &v[i][1], &v[i][2],
                          &v[i][3]),
              4)
        << o[i];
  }
  // 30 pixels of a page 604 pixels wide for 12,240 twips.
  EXPECT_NEAR(v[1][0] - v[0][0], 608, 25) << o[1];
  EXPECT_EQ(v[1][2] - v[1][0], v[0][2] - v[0][0]) << "the size is kept";
  EXPECT_EQ(v[1][1], v[0][1]);
  for (std::string& line : o) line = line.substr(0, line.find(" screen"));
  EXPECT_EQ(o[2], o[0]) << "undone";
}

// The crop mode of a floating picture: its left handle dragged in and
// committed cuts the picture with its right edge kept, one undo step puts
// it back; a cancelled crop and a crop undone leave the page as it was.
TEST_F(KmvHost, APictureCroppedByItsHandlesInCropModeUndoesExactly) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  std::ofstream(dir() + "/plain.kmv") << kFloatingPicture << "render plain 4-6\n";
  std::ofstream(dir() + "/crop.kmv") << kFloatingPicture
                                     << "crop-mode on\nhandle l 20 0\ncrop-mode commit\nquery object\n"
                                        "undo\nquery object\n"
                                        "crop-mode on\nhandle br -15 -10\ncrop-mode cancel\nquery object\n"
                                        "render undone 4-6\ncrop-mode commit\necho end\n";
  std::ofstream(dir() + "/cropped.kmv") << kFloatingPicture
                                        << "crop-mode on\nhandle l 20 0\ncrop-mode commit\nrender cropped 4-6\n";
  const HostRun plain = runHost(dir(), "--script plain.kmv " + quote(doc));
  ASSERT_EQ(plain.status, kKmvExitOk) << plain.err << plain.out;
  const HostRun cropped = runHost(dir(), "--script cropped.kmv " + quote(doc));
  ASSERT_EQ(cropped.status, kKmvExitOk) << cropped.err << cropped.out;
  const HostRun r = runHost(dir(), "--script crop.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("crop-mode on: done\n"), std::string::npos) << r.out;
  EXPECT_NE((r.out + r.err).find("the crop mode did not change"), std::string::npos)
      << "after a cancel there is nothing to commit: " << r.out << r.err;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 4u) << r.out;
  int32_t v[2][4] = {};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_EQ(std::sscanf(o[i].c_str(), "object count 1 page 6 rect %d %d %d %d", &v[i][0], &v[i][1], &v[i][2],
                          &v[i][3]),
              4)
        << o[i];
  }
  // 20 pixels of a page 604 pixels wide for 12,240 twips.
  EXPECT_NEAR(v[1][0] - v[0][0], 405, 25) << o[1];
  EXPECT_EQ(v[1][1], v[0][1]);
  EXPECT_EQ(v[1][2], v[0][2]) << "the right edge stays";
  EXPECT_EQ(v[1][3], v[0][3]);
  for (std::string& line : o) line = line.substr(0, line.find(" screen"));
  EXPECT_EQ(o[2], o[0]) << "undone";
  EXPECT_EQ(o[3], o[0]) << "cancelled";
  const std::string before = KrReadFile(dir() + "/plain/page-0006.png");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/cropped/page-0006.png") == before);
  EXPECT_TRUE(KrReadFile(dir() + "/undone/page-0006.png") == before) << "the page is drawn as before";
}

// The selected-object record of the floating picture: a picture of 1,500 x
// 1,125 twips at (1,800, 10,275), in millimetres, turned with the object.
TEST_F(KmvHost, TheSelectedObjectRecordGivesThePicturesKindSizeAndTurn) {
  std::ofstream(dir() + "/info.kmv") << "query object-info\n" << kFloatingPicture
                                     << "query object-info\nhandle rotate 40 12\nquery object-info\necho end\n";
  const HostRun r = runHost(dir(), "--script info.kmv " + quote(corpus("doc/FloatingPictures.doc")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::string expected =
      "object-info kind 5 flags 0 size-mm 26 20 at-mm 32 176 rotation 0 id 28 movable 1 rotatable 1 picture 1 "
      "glued 0 0 animations 0\n";
  EXPECT_EQ(r.out.find("object-info none\n"), r.out.find("object-info")) << "nothing selected yet: " << r.out;
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("at-mm 32 176 rotation 30 id 28"), std::string::npos) << r.out;
}

// The host's screen modes reach the view's layout: one page keeps the page
// shown with the scroll back at the top; the view's own layout then starts
// at that page.
TEST_F(KmvHost, ScreenModesSetTheViewsLayout) {
  std::ofstream(dir() + "/mode.kmv") << "goto 3\ngoto 3\nquery page\nscreen-mode page\nquery page\n"
                                        "screen-mode pages\nquery page\nquery pages\necho end\n";
  const HostRun r = runHost(dir(), "--script mode.kmv " + quote(corpus("doc/FloatingPictures.doc")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("page 3\npage 3\npage 3\npages 8\nend\n"), std::string::npos) << r.out << r.err;
}

// A selected floating picture deleted, brought back by undo, deleted again
// by redo and brought back again: the object and the page are as before.
TEST_F(KmvHost, ADeletedFloatingPictureComesBackByUndo) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  std::ofstream(dir() + "/plain.kmv") << kFloatingPicture << "render plain 4-6\n";
  std::ofstream(dir() + "/delete.kmv") << kFloatingPicture
                                       << "delete\nquery object\nrender deleted 4-6\nundo\nquery object\n"
                                          "render undone 4-6\nredo\nquery object\nundo\nquery object\necho end\n";
  const HostRun plain = runHost(dir(), "--script plain.kmv " + quote(doc));
  ASSERT_EQ(plain.status, kKmvExitOk) << plain.err << plain.out;
  const HostRun r = runHost(dir(), "--script delete.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 5u) << r.out;
  for (std::string& line : o) line = line.substr(0, line.find(" screen"));
  EXPECT_NE(o[0].find("object count 1 page 6 "), std::string::npos) << o[0];
  EXPECT_EQ(o[1], "object none") << "deleted";
  EXPECT_EQ(o[2], o[0]) << "undo brings the picture back selected, at its place in the stacking order";
  EXPECT_EQ(o[3], "object none") << "redo deletes it again";
  EXPECT_EQ(o[4], o[0]);
  const std::string before = KrReadFile(dir() + "/plain/page-0006.png");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/deleted/page-0006.png") == before) << "the picture is gone from the page";
  EXPECT_TRUE(KrReadFile(dir() + "/undone/page-0006.png") == before) << "the page is drawn as before";
}

// A selected inline picture dragged to the end of the first line moves
// there in the text (the cat of VariousPictures.docx goes beside the
// title), still in line and selected; undo puts it back.
TEST_F(KmvHost, ADraggedInlinePictureMovesInTheText) {
  std::ofstream(dir() + "/drag.kmv") << "tap 340 450\nquery object\ndrag 340 450 258 104\nquery object\nundo\n"
                                        "deselect\ntap 340 450\nquery object\necho end\n";
  const HostRun r = runHost(dir(), "--script drag.kmv " + quote(corpus("docx/VariousPictures.docx")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 3u) << r.out;
  for (std::string& line : o) line = line.substr(0, line.find(" screen"));
  ASSERT_NE(o[0].find("object count 1 page 1 "), std::string::npos) << o[0];
  EXPECT_NE(o[0].find("placement 2"), std::string::npos) << o[0];
  EXPECT_NE(o[1], o[0]) << "the picture moved";
  EXPECT_NE(o[1].find("object count 1 page 1 "), std::string::npos) << o[1];
  EXPECT_NE(o[1].find("placement 2"), std::string::npos) << "still in line: " << o[1];
  int top[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    int left = 0;
    ASSERT_EQ(std::sscanf(o[i].c_str() + o[i].find("rect "), "rect %d %d", &left, &top[i]), 2) << o[i];
  }
  EXPECT_LT(top[1], top[0]) << "it stands on the title's line now";
  // Undo leaves the restored text selected; let go and tapped, it selects
  // the picture again.
  EXPECT_EQ(o[2].substr(0, o[2].find(" order")), o[0].substr(0, o[0].find(" order"))) << "undo brings it back to its place";
}

// The stacking order of a selected picture: to the front, to the back
// (behind the text), and back through undo; a tap on the text deselects.
TEST_F(KmvHost, AFloatingPictureRestacksAndUndoes) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  std::ofstream(dir() + "/order.kmv") << kFloatingPicture
                                      << "deselect\nquery object\ngoto 6\nselect 283 160\nquery object\n"
                                         "order front\nquery object\norder back\nquery object\nundo\n"
                                         "query object\nundo\nquery object\necho end\n";
  const HostRun r = runHost(dir(), "--script order.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 7u) << r.out;
  EXPECT_EQ(o[1], "object none") << "deselected";
  auto place = [](const std::string& line) {
    const size_t at = line.find(" order ");
    return at == std::string::npos ? std::string() : line.substr(at + 1, line.find(" screen") - at - 1);
  };
  // Second in the drawing's order: the file draws it over the picture
  // anchored after it.
  EXPECT_EQ(place(o[2]), "order 1 of 5 placement 0") << o[2];
  EXPECT_EQ(place(o[3]), "order 4 of 5 placement 0") << o[3];
  EXPECT_EQ(place(o[4]), "order 0 of 5 placement 1") << "sent back behind the text: " << o[4];
  EXPECT_EQ(o[5], o[3]);
  EXPECT_EQ(o[6], o[2]);
}

// A box, an ellipse and a line dragged out on a page: each becomes the
// selected frame of its type on the page where it was drawn, and undo
// takes it away again, leaving the page drawn as before.
TEST_F(KmvHost, ShapesDrawnWithThePointerUndoToThePageBefore) {
  const std::string doc = corpus("docx/VariousPictures.docx");
  std::ofstream(dir() + "/draw.kmv") << kEditing << "render before 1\nquery object\n"
                                        "draw-shape rect 120 150 260 230\nquery object\nrender drawn 1\n"
                                        "undo\nquery object\n"
                                        "draw-shape ellipse 380 420 300 300\nquery object\nundo\n"
                                        "draw-shape line 100 500 300 450\nquery object\nundo\n"
                                        "query object\nrender after 1\necho end\n";
  const HostRun r = runHost(dir(), "--script draw.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 6u) << r.out;
  EXPECT_EQ(o[0], "object none");
  struct Drawn {
    size_t line;
    int type;
    int screen[4];  // left, top, right, bottom
  };
  const Drawn drawn[] = {{1, 6, {120, 150, 260, 230}}, {3, 7, {300, 300, 380, 420}}, {4, 4, {100, 450, 300, 500}}};
  for (const Drawn& d : drawn) {
    SCOPED_TRACE(o[d.line]);
    int page = 0, count = 0, type = 0, sc[4] = {};
    ASSERT_EQ(std::sscanf(o[d.line].c_str(), "object count %d page %d", &count, &page), 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(page, 1);
    const size_t at = o[d.line].find(" screen ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(o[d.line].c_str() + at, " screen %d %d %d %d type %d", &sc[0], &sc[1], &sc[2], &sc[3], &type), 5);
    EXPECT_EQ(type, d.type);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(sc[k], d.screen[k], 1) << k;
  }
  EXPECT_EQ(o[2], "object none") << "undo took the box away";
  EXPECT_EQ(o[5], "object none");
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/drawn/page-0001.png") == before) << "the box shows";
  EXPECT_TRUE(KrReadFile(dir() + "/after/page-0001.png") == before) << "the page is drawn as before";
}

// The floating picture cropped by percents of its sides: its frame
// shrinks to the cut, the page shows the change, and undo gives the frame
// back exactly.
TEST_F(KmvHost, AFloatingPictureCropsFromItsSidesAndUndoes) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  std::ofstream(dir() + "/crop.kmv") << kFloatingPicture
                                     << "render plain 4-6\nquery object\n" << kReselect
                                     << "crop 10 20 30 0\nquery object\nrender cropped 4-6\n"
                                        "undo\n" << kReselect << "query object\necho end\n";
  const HostRun r = runHost(dir(), "--script crop.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("crop: done\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 4u) << r.out;
  // Drawing the pages moved the view across them, which let go of the
  // picture: it is selected again where it was.
  EXPECT_EQ(o[1], "object none");
  o.erase(o.begin() + 1);
  int rect[3][4] = {};
  for (int k = 0; k < 3; ++k) {
    const size_t at = o[k].find(" rect ");
    ASSERT_NE(at, std::string::npos) << o[k];
    ASSERT_EQ(std::sscanf(o[k].c_str() + at, " rect %d %d %d %d", &rect[k][0], &rect[k][1], &rect[k][2], &rect[k][3]), 4);
  }
  const int w = rect[0][2] - rect[0][0], h = rect[0][3] - rect[0][1];
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  EXPECT_EQ(rect[1][0], rect[0][0] + w * 10 / 100);
  EXPECT_EQ(rect[1][1], rect[0][1] + h * 20 / 100);
  EXPECT_EQ(rect[1][2], rect[0][2] - w * 30 / 100);
  EXPECT_EQ(rect[1][3], rect[0][3]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rect[2][i], rect[0][i]) << i;
  const std::string plain = KrReadFile(dir() + "/plain/page-0006.png");
  ASSERT_FALSE(plain.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/cropped/page-0006.png") == plain) << "the crop shows";
}

// A rounded rectangle drawn on the page: its first adjustment handle
// dragged sideways reshapes its corners and leaves its frame where it was;
// undo draws the page as before.
TEST_F(KmvHost, AnAdjustmentHandleDraggedReshapesTheShapeAndUndoes) {
  const std::string doc = corpus("docx/VariousPictures.docx");
  std::ofstream(dir() + "/adjust.kmv") << "draw-frame shape 100 200 500 500 2\nquery object\nrender before 1\n"
                                          "handle adjust1 60 0\nquery object\nrender adjusted 1\n"
                                          "undo\nrender after 1\necho end\n";
  const HostRun r = runHost(dir(), "--script adjust.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 2u) << r.out;
  EXPECT_EQ(o[1], o[0]) << "the frame stays as it was";
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(KrReadFile(dir() + "/adjusted/page-0001.png") == before) << "the corners changed";
  EXPECT_TRUE(KrReadFile(dir() + "/after/page-0001.png") == before);
}

// Quick styles and shadow presets from the shape-style command change how
// a drawn shape looks, each in its own way.
TEST_F(KmvHost, QuickStylesRestyleTheSelectedShape) {
  const std::string doc = corpus("docx/VariousPictures.docx");
  std::ofstream(dir() + "/styles.kmv") << "draw-frame shape 100 200 300 300 1\nrender plain 1\n"
                                          "quick-style shape 2\nrender filled 1\n"
                                          "quick-style shadow 1\nrender shadowed 1\n"
                                          "quick-style shadow 0\nrender unshadowed 1\necho end\n";
  const HostRun r = runHost(dir(), "--script styles.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::string plain = KrReadFile(dir() + "/plain/page-0001.png");
  const std::string filled = KrReadFile(dir() + "/filled/page-0001.png");
  const std::string shadowed = KrReadFile(dir() + "/shadowed/page-0001.png");
  ASSERT_FALSE(plain.empty());
  EXPECT_FALSE(filled == plain);
  EXPECT_FALSE(shadowed == filled);
  EXPECT_TRUE(KrReadFile(dir() + "/unshadowed/page-0001.png") == filled) << "the shadow goes again";
}

// A copy drag of the floating picture leaves it in place and drops a copy
// 100 px to the right, selected; undo takes the copy away again.
TEST_F(KmvHost, ACopyDragDropsACopyOfTheFloatingPicture) {
  const std::string doc = corpus("doc/FloatingPictures.doc");
  std::ofstream(dir() + "/copy.kmv") << kFloatingPicture
                                     << "copy-object 100 0\nquery object\nundo\nselect 130 545\nquery object\n"
                                        "echo end\n";
  const HostRun r = runHost(dir(), "--script copy.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 3u) << r.out;
  int rect[3][4] = {}, order[3][2] = {};
  for (int k = 0; k < 3; ++k) {
    const size_t at = o[k].find(" rect ");
    ASSERT_NE(at, std::string::npos) << o[k];
    ASSERT_EQ(std::sscanf(o[k].c_str() + at, " rect %d %d %d %d rotation %*d flip %*d order %d of %d", &rect[k][0],
                          &rect[k][1], &rect[k][2], &rect[k][3], &order[k][0], &order[k][1]),
              6)
        << o[k];
  }
  // 100 px at the host's zoom: the copy's left edge moved, its size kept.
  EXPECT_GT(rect[1][0], rect[0][0] + 1000) << o[1];
  EXPECT_EQ(rect[1][2] - rect[1][0], rect[0][2] - rect[0][0]);
  EXPECT_EQ(rect[1][1], rect[0][1]);
  EXPECT_EQ(order[1][1], order[0][1] + 1) << "one more floating frame on the page";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rect[2][i], rect[0][i]) << "the original stayed";
  EXPECT_EQ(order[2][1], order[0][1]) << "undo took the copy away";
}

// A connector drawn from one box to another glues to both: moving either
// box drags its end along (the other end stays), and undoing the moves
// puts it back. Freeforms, curves, arcs and preset shapes drawn point by
// point become frames of their own, each one undo step.
TEST_F(KmvHost, AConnectorDrawnBetweenTwoShapesFollowsEitherOneMoved) {
  const std::string doc = corpus("docx/VariousPictures.docx");
  std::ofstream(dir() + "/connect.kmv") << kEditing << "render before 1\n"
                                           "draw-shape rect 120 150 220 230\ndraw-shape rect 400 150 500 230\n"
                                           "draw-frame connector 218 190 402 190\nquery object\n"
                                           "select 130 160\nmove-object 0 100\nselect 310 240\nquery object\n"
                                           "select 410 160\nmove-object 0 200\nselect 310 340\nquery object\n"
                                           "undo\nundo\nselect 310 190\nquery object\n"
                                           "draw-frame freeform 150 400 250 450 350 400\nquery object\n"
                                           "draw-frame curve 150 500 250 550 350 500\nquery object\n"
                                           "draw-frame arc 400 600 450 550 500 600\nquery object\n"
                                           "draw-frame shape 350 650 450 700 5\nquery object\n"
                                           "undo\nundo\nundo\nundo\nundo\nundo\nundo\n"
                                           "render after 1\necho end\n";
  const HostRun r = runHost(dir(), "--script connect.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 8u) << r.out;
  auto screen = [](const std::string& line, int out[5]) {
    const size_t at = line.find(" screen ");
    return at != std::string::npos &&
           std::sscanf(line.c_str() + at, " screen %d %d %d %d type %d", &out[0], &out[1], &out[2], &out[3], &out[4]) == 5;
  };
  // The connector from the first box's right side to the second's left,
  // then with its start 100 px lower, then its end 200 px lower too, then
  // back where it was drawn.
  const int want[4][4] = {{220, 190, 400, 190}, {220, 190, 400, 290}, {220, 290, 400, 390}, {220, 190, 400, 190}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(o[k]);
    int sc[5] = {};
    ASSERT_TRUE(screen(o[k], sc));
    EXPECT_EQ(sc[4], 4) << "a line frame";
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sc[i], want[k][i], 1) << i;
  }
  const struct {
    int type;
    int rect[4];
  } drawn[] = {{3, {150, 400, 350, 450}}, {3, {150, 500, 350, 550}}, {10, {400, 550, 500, 650}}, {3, {350, 650, 450, 700}}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(o[4 + k]);
    int sc[5] = {};
    ASSERT_TRUE(screen(o[4 + k], sc));
    EXPECT_EQ(sc[4], drawn[k].type);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(sc[i], drawn[k].rect[i], 1) << i;
  }
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(KrReadFile(dir() + "/after/page-0001.png") == before) << "undo leaves the page as it was";
}

// The graphic attributes the object panels read: nothing selected (text,
// hyperlinks allowed), a floating picture (turnable, replaceable), a drawn
// box whose line and fill were set, and a drawn line (a drawing shape).
TEST_F(KmvHost, TheSelectionsGraphicAttributesFollowTheObject) {
  std::ofstream(dir() + "/pic.kmv") << "query attributes\n"
                                    << kFloatingPicture
                                    << "query attributes\nquery attributes kind\ndeselect\nquery attributes kind\n"
                                       "echo end\n";
  const HostRun pic = runHost(dir(), "--script pic.kmv " + quote(corpus("doc/FloatingPictures.doc")));
  ASSERT_EQ(pic.status, kKmvExitOk) << pic.err << pic.out;
  EXPECT_NE(pic.out.find("end\n"), std::string::npos) << pic.out;
  EXPECT_NE(pic.out.find("attributes kind 0 fill none gradient 0 line 000000 width 5 style 15 arrows 0x0 "),
            std::string::npos)
      << "the document's drawing defaults: " << pic.out;
  EXPECT_NE(pic.out.find("table-style 0 0 rotation 0 0 replace 0 link 1 media 0\n"), std::string::npos) << pic.out;
  const size_t picture = pic.out.find("attributes kind 15 ");
  ASSERT_NE(picture, std::string::npos) << pic.out;
  const std::string line = pic.out.substr(picture, pic.out.find('\n', picture) - picture);
  EXPECT_NE(line.find(" rotation 1 1 replace 1 link 1 media 0"), std::string::npos) << line;
  EXPECT_NE(pic.out.find("attributes kind 15\nattributes kind 0\n"), std::string::npos) << pic.out;

  std::ofstream(dir() + "/shapes.kmv") << "draw-shape rect 120 150 260 230\nformat line FF0000 40\n"
                                          "format fill 00FF00\nquery attributes\nundo\nundo\nundo\n"
                                          "draw-shape line 100 500 300 450\nquery attributes kind\n"
                                          "query attributes bogus\necho end\n";
  const HostRun shapes = runHost(dir(), "--script shapes.kmv " + quote(corpus("docx/VariousPictures.docx")));
  ASSERT_EQ(shapes.status, kKmvExitOk) << shapes.err << shapes.out;
  EXPECT_NE(shapes.out.find("attributes kind 6 fill 00FF00 gradient 0 line FF0000 width 40 style 15 "),
            std::string::npos)
      << shapes.out;
  EXPECT_NE(shapes.out.find("attributes kind 9\n"), std::string::npos) << "a line is a drawing shape: " << shapes.out;
  EXPECT_NE(shapes.err.find("attributes takes only kind"), std::string::npos) << shapes.err;
  EXPECT_NE(shapes.out.find("end\n"), std::string::npos) << shapes.out;

  // A workbook answers too: with no object selected, a new shape's look
  // with hyperlinks allowed.
  std::ofstream(dir() + "/sheet.kmv") << "query attributes\nquery attributes kind\necho end\n";
  const HostRun sheet = runHost(dir(), "--script sheet.kmv " + quote(corpus("xlsx/Tables.xlsx")));
  ASSERT_EQ(sheet.status, kKmvExitOk) << sheet.err << sheet.out;
  EXPECT_NE(sheet.out.find("attributes kind 0 fill "), std::string::npos) << sheet.out;
  EXPECT_NE(sheet.out.find(" rotation 0 0 replace 0 link 1 media 0\nattributes kind 0\n"), std::string::npos)
      << sheet.out;
  EXPECT_NE(sheet.out.find("end\n"), std::string::npos) << sheet.out;
}

// The editor-state queries read the document's own answers: the caret
// section's paper in millimetres, the eight fonts the engine substitutes,
// the protection and wrap state, a style by its id; a slide's animations
// and transition. Each answers "none" where the document has no such thing.
TEST_F(KmvHost, EditorStateQueriesReadTheDocumentsAnswers) {
  std::ofstream(dir() + "/state.kmv") << "query paper\nquery fonts\nquery doc-state\nquery style 1\nquery style 999\n"
                                         "query transition 1\necho end\n";
  HostRun r = runHost(dir(), "--script state.kmv " + quote(corpus("docx/bookmarks.docx")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("paper orientation 0 size 4 margins 3 columns 1 left 32 top 25 right 32 bottom 25\n"),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("font used \"Times New Roman\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fonts used 8 system "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("doc-state protect 0 original 0 view-option 0 compatibility 0 wrap -1\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("style 1 \"Standard\" size 10 align 0\nstyle 999 none\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("transition none -1\n"), std::string::npos) << r.out;

  std::ofstream(dir() + "/slides.kmv") << "query animations 1\nquery transition 1\nquery paper\necho end\n";
  r = runHost(dir(), "--script slides.kmv " + quote(corpus("pptx/keyframes.pptx")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("animation 1 code 40 direction 0 options 0 0 0 category 2 start 0 timing 3000 0 click 1 "),
            std::string::npos) << r.out;
  EXPECT_NE(r.out.find("animations 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("transition 1 effect 5 duration 1000 click 1 time 0 after 0 plays 1\n"), std::string::npos)
      << r.out;
}

// The host's direct calls of the script answer what the engine does: the
// font file query hands the host's buffer back, the export resolution is
// taken, a point maps onto the page of a view the host describes (extreme
// values map nothing and keep the point), and the slide show's timer runs
// only while a show does.
TEST_F(KmvHost, DirectHostCallsAnswerWhatTheEngineDid) {
  const struct {
    const char* document;
    const char* script;
    const char* expected;
  } kCases[] = {
      {"docx/Headers.docx",
       "font-file Arial\nexport-resolution 300\nmarking-margins 12 -40\n"
       "touch-info 100 200 0 0 620 877 10000\n"
       "touch-info 2147483647 -2147483648 -2147483648 2147483647 2147483647 -1 2147483647\n"
       // At half size: page 2's corner on the screen, then a point just left of
       // page 1, taken only with the outside flag (within the gap between
       // pages), and one far from every page, never taken.
       "zoom 50\ntouch-map 0 0 2 0\ntouch-map 190 200 1 1\ntouch-map 190 200 1 17\ntouch-map 100 200 1 17\n",
       "font-file buffer \"\"\nexport-resolution 1\ntouch-info 1 1500 3000\n"
       "touch-info 0 2147483647 -2147483648\n"
       "touch-map 1 198 573 2\ntouch-map 0 190 200 1\ntouch-map 1 -240 5880 1\ntouch-map 0 100 200 1\n"},
      {"pptx/sample.pptx",
       "slideshow-timer on\nslideshow start\nslideshow-timer on\nslideshow-timer off\n"
       "stop-slide-effect\nslideshow end\nslideshow-timer off\n",
       "slideshow-timer 0\nslideshow-timer 1\nslideshow-timer 1\nstop-slide-effect waiting 1\n"
       "slideshow-timer 0\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.document);
    const std::string doc = corpus(c.document);
    if (KrReadFile(doc).empty()) GTEST_SKIP() << "corpus file missing: " << doc;
    std::ofstream(dir() + "/calls.kmv") << c.script;
    const HostRun r = runHost(dir(), "--strict --script calls.kmv " + quote(doc));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    std::string answers;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(": ") == std::string::npos) answers += line + "\n";
    }
    EXPECT_EQ(answers, c.expected) << r.out;
  }
}

// The editing-state queries answer what the document holds: the newest
// undo and redo step's kind (2000 typing) move with undo; the caret's
// paragraph matches the plain text's first style once a tap has put the
// caret there; the picture switch is on; a document that is no picture
// leaves the picture query's values alone. The colour picker's shades
// need a selected object with a shape format (a slide's line has one).
TEST_F(KmvHost, EditStateQueriesFollowTheHistoryTheCaretAndTheSelection) {
  const std::string text = corpus("text/sample-english.bom.txt");
  const std::string slides = corpus("pptx/shapes.pptx");
  if (KrReadFile(text).empty() || KrReadFile(slides).empty())
    GTEST_SKIP() << "corpus files missing";
  std::ofstream(dir() + "/edit.kmv")
      << "query edit-state\ntap 200 150\ntype ab\nquery edit-state\nundo\n"
         "query edit-state\nquery image\nquery shades\n";
  HostRun r = runHost(dir(), "--strict --script edit.kmv " + quote(text));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("edit-state undo 0 redo 0 style -1 image-show 1 crop 0 cells 0\n"
                       "edit-state undo 2000 redo 0 style 0 image-show 1 crop 0 cells 0\n"
                       "edit-state undo 0 redo 2000 style 0 image-show 1 crop 0 cells 0\n"
                       "image none\nshades light none dark none\n"),
            std::string::npos)
      << r.out;

  std::ofstream(dir() + "/shades.kmv") << "select 100 150\nquery shades\n";
  r = runHost(dir(), "--strict --script shades.kmv " + quote(slides));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("shades light 96B6E8 C0D1F0 E0E8F7 dark 1C4975 2C6CAA 3781CA\n"),
            std::string::npos)
      << r.out;
}

// The host's new-document request closes the open document and opens the
// named file in its place (its pages, its kind); a file of a kind the
// request does not name is refused, and the document open before it is
// closed all the same (it stayed open).
TEST_F(KmvHost, ANewDocumentTakesThePlaceOfTheOpenOne) {
  const std::string first = corpus("docx/Headers.docx");
  const std::string second = corpus("docx/bookmarks.docx");
  if (KrReadFile(first).empty() || KrReadFile(second).empty()) GTEST_SKIP() << "corpus files missing";
  std::ofstream(dir() + "/new.kmv") << "query pages\nnew-document " << second
                                       << "\nquery pages\nquery kind\nnew-document "
                                       << corpus("pdf/pdfium-annots.pdf") << "\nquery pages\n";
  const HostRun r = runHost(dir(), "--script new.kmv " + quote(first));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("pages 3\nnew-document: 1 pages\npages 1\nkind docx (15)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("refused the new document (status -261)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("new.kmv:6: query: no document is open"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("kind docx (15)\npages 1\n"), std::string::npos)
      << "the document is closed: " << r.out;
}

// The resolution the host sets for exports is the one the next PDF export
// paints its pages at: a page's width in the file is its width in whole
// pixels at that resolution (A4, 11,906 twips, at zoom 36 %: round(11,906 x
// R / 4,000) pixels of 200 / R points), held to 72 to 600 dpi; without a
// setting the export paints at 400 dpi.
TEST_F(KmvHost, APdfExportPaintsItsPagesAtTheExportResolution) {
  const std::string doc = corpus("docx/Headers.docx");
  if (KrReadFile(doc).empty()) GTEST_SKIP() << "corpus file missing: " << doc;
  auto width = [](int32_t dpi) {
    const int64_t pixels = (int64_t{11906} * dpi + 2000) / 4000;
    return static_cast<double>(pixels) * 200.0 / dpi;
  };
  const struct {
    int asked;  // 0: not set
    int used;
  } kCases[] = {{0, 400}, {300, 300}, {200, 200}, {20, 72}, {5000, 600}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.asked);
    std::string script = c.asked > 0 ? "export-resolution " + std::to_string(c.asked) + "\n" : "";
    script += "export-pdf out.pdf 1\n";
    std::ofstream(dir() + "/export.kmv") << script;
    const HostRun r = runHost(dir(), "--strict --script export.kmv " + quote(doc));
    ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
    const std::string pdf = KrReadFile(dir() + "/out.pdf");
    // The page's own box (the page tree's comes first).
    const size_t tree = pdf.find("/MediaBox [");
    ASSERT_NE(tree, std::string::npos);
    const size_t page = pdf.find("/MediaBox [", tree + 1);
    ASSERT_NE(page, std::string::npos);
    double x0 = -1, y0 = -1, w = -1;
    ASSERT_EQ(std::sscanf(pdf.c_str() + page, "/MediaBox [%lf %lf %lf", &x0, &y0, &w), 3);
    EXPECT_NEAR(w, width(c.used), 0.001) << "painted at " << c.used << " dpi";
  }
}

// ISetObjDelete on a word-processor page: the selected shape goes in one
// undo step, the page is as before, and undo brings the shape back.
TEST_F(KmvHost, DeleteObjectTakesTheSelectedShapeInOneUndoStep) {
  const std::string doc = corpus("docx/VariousPictures.docx");
  std::ofstream(dir() + "/delete.kmv") << kEditing << "render before 1\n"
                                          "draw-shape rect 120 150 260 230\nquery object\nrender drawn 1\n"
                                          "delete-object\nquery object\nrender deleted 1\n"
                                          "undo\nquery object\necho end\n";
  const HostRun r = runHost(dir(), "--strict --script delete.kmv " + quote(doc));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  const std::vector<std::string> o = objectLines(r.out);
  ASSERT_EQ(o.size(), 3u) << r.out;
  EXPECT_EQ(o[0].rfind("object count 1 page 1", 0), 0u) << o[0];
  EXPECT_EQ(o[1], "object none");
  EXPECT_EQ(o[2].rfind("object count 1 page 1", 0), 0u) << "undo brings it back selected: " << o[2];
  const std::string before = KrReadFile(dir() + "/before/page-0001.png");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(KrReadFile(dir() + "/drawn/page-0001.png") != before);
  EXPECT_TRUE(KrReadFile(dir() + "/deleted/page-0001.png") == before);
}

// The web view needs the document's leave to reflow, which no reader gives:
// the request leaves the screen as it was; the print layout draws the pages
// as they were drawn. A workbook has neither.
TEST_F(KmvHost, WebAndPrintLayoutRequestsOfAWordDocument) {
  const std::string d = dir();
  std::ofstream(d + "/layout.kmv") << "capture " << d << "/a.png png\npage-layout web\ncapture " << d
                                   << "/b.png png\npage-layout print\ncapture " << d << "/c.png png\necho end\n";
  const HostRun r = runHost(d, "--script layout.kmv " + quote(corpus("docx/Headers.docx")));
  ASSERT_EQ(r.status, kKmvExitOk) << r.err << r.out;
  EXPECT_NE(r.out.find("end\n"), std::string::npos) << r.out;
  const std::string before = KrReadFile(d + "/a.png");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(KrReadFile(d + "/b.png") == before) << "the web view was refused";
  EXPECT_TRUE(KrReadFile(d + "/c.png") == before) << "the print layout shows the pages as before";
  std::ofstream(d + "/sheet.kmv") << "page-layout web\necho end\n";
  const HostRun sheet = runHost(d, "--script sheet.kmv " + quote(corpus("xlsx/123233_charts.xlsx")));
  EXPECT_NE(sheet.err.find("page-layout: not a word-processor document"), std::string::npos) << sheet.err;
}
