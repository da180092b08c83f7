// Printing to images and page thumbnails on a real document: the print
// files at the quality code's page size, page lists, buffers, names that do
// not fit, the view put back afterwards; thumbnails and page images reach
// the host as message 1285 (files, buffers or pixels); page-range texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "common/context/KrEventQueue.h"
#include "font/FontEngine.h"
#include "image/KrDib.h"
#include "kwp/model/document/KwpPage.h"
#include "platform/KrSystemFontList.h"
#include "tests/viewer/ViewerOutputTestSupport.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrCommandState.h"
#include "viewer/screen/cache/PageCache.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/dispatch/PaintKwpSave.h"
#include "viewer/screen/cache/ViewerPaintSettings.h"
#include "viewer/screen/print/ViewerPrintPageList.h"
#include "viewer/sheet/ViewerScreenCompose.h"

using namespace kr_output_test;

namespace {

std::string Corpus(const std::string& name) { return KrCorpusDir() + "/" + name; }

// Width and height from a PNG file's header; false when it is no PNG.
bool PngSize(const std::string& bytes, int32_t* w, int32_t* h) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") != 0) return false;
  auto be = [&](size_t at) {
    return (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
           (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
  };
  *w = static_cast<int32_t>(be(16));
  *h = static_cast<int32_t>(be(20));
  return true;
}

class ViewerPrintTest : public OutputFixture {
 protected:
  void SetUp() override {
    OutputFixture::SetUp();
    const std::string source = Corpus("docx/Headers.docx");
    if (!Exists(source)) GTEST_SKIP() << "corpus file missing: " << source;
    ASSERT_TRUE(open(source, 15));
    m_out = m_dir + "/prints";
    ASSERT_EQ(mkdir(m_out.c_str(), 0700), 0);
  }

  // The print job's command: quality code, print option, a page-range text
  // (kept alive by the test) and the job's own page size.
  int32_t print(int32_t quality, uint32_t option, const char* pages = nullptr,
                const std::string& folder = std::string(), int32_t width = 0, int32_t height = 0) {
    const size_t settings = kKrPrintJobTextOffset + sizeof(void*);
    std::vector<uint8_t> record(settings + 24, 0);
    KrInitCommand(record.data(), 16, static_cast<uint16_t>(record.size()), 40, &Callback);
    uint8_t* payload = KrPayload(record.data());
    KrPutU16(payload, 0, 7);
    const std::string out = folder.empty() ? m_out : folder;
    std::memcpy(payload + 12, out.data(), std::min<size_t>(out.size(), 1023));
    KrPutI32(payload, 1036, quality);
    KrPutI32(payload, 1040, static_cast<int32_t>(option));
    KrPutPtr(record.data(), kKrPrintJobTextOffset, pages);
    KrPutI32(record.data(), settings, width);
    KrPutI32(record.data(), settings + 4, height);
    auto* command = reinterpret_cast<KrEngineCommand*>(record.data());
    KrRequestPrintOutput(0, 0, 7);
    return KrPrintJob(command);
  }
  std::string m_out;
};

TEST_F(ViewerPrintTest, EveryPageBecomesAPngOfTheQualityCodesSize) {
  const int32_t pages = m_doc->getPageCount();
  m_view->m_nZoom = 7000;
  m_view->m_nCurPage = 2;
  ASSERT_EQ(print(1, 2), 1);
  EXPECT_EQ(context()->m_status.nPrintState, 12292);
  for (int32_t p = 1; p <= pages; ++p) {
    char name[64];
    std::snprintf(name, sizeof name, "/printimg_%04d.png", p);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(ReadAll(m_out + name), &w, &h)) << name;
    EXPECT_EQ(w, 595);
    EXPECT_EQ(h, 841);
  }
  const auto notices = pageNotices();
  ASSERT_EQ(static_cast<int32_t>(notices.size()), pages);
  // The end of the print is told once, after the pages.
  EXPECT_EQ(endNotices(), 1);
  EXPECT_EQ(m_messages.back().value, 12292);
  EXPECT_EQ(notices[0].text, m_out + "/printimg_0001.png");
  // The view comes back as it was.
  EXPECT_EQ(m_view->m_nZoom, 7000);
  EXPECT_EQ(m_view->m_nCurPage, 2);
  EXPECT_EQ(context()->m_nCurScreenWidth, 480);
  EXPECT_EQ(context()->m_nResolution, 96);
}

TEST_F(ViewerPrintTest, QualityZeroUsesTheEngineResolutionAndAJobSizeWins) {
  ASSERT_EQ(print(0, 2, "1"), 1);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(ReadAll(m_out + "/printimg_0001.png"), &w, &h));
  EXPECT_EQ(w, 793);
  EXPECT_EQ(h, 1122);
  // A width of its own, the table's height.
  ASSERT_EQ(print(1, 2, "1", m_out, 300, 0), 1);
  ASSERT_TRUE(PngSize(ReadAll(m_out + "/printimg_0001.png"), &w, &h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 841);
}

TEST_F(ViewerPrintTest, AListPrintsOnlyItsPagesAndBuffersCountTwice) {
  ASSERT_GE(m_doc->getPageCount(), 3);
  ASSERT_EQ(print(1, 2, "3"), 1);
  EXPECT_TRUE(Exists(m_out + "/printimg_0001.png"));
  EXPECT_FALSE(Exists(m_out + "/printimg_0002.png"));
  m_messages.clear();
  // PNG buffers: the first record carries 2 (one for the image, one for the
  // record).
  ASSERT_EQ(print(1, 8, "1,2"), 1);
  const auto notices = pageNotices();
  ASSERT_EQ(notices.size(), 2u);
  KrPrintPageNotice first;
  std::memcpy(&first, notices[0].payload.data(), sizeof first);
  EXPECT_EQ(first.nNumber, 2);
  EXPECT_GT(first.nSize, 0);
  EXPECT_EQ(first.nWidth, 595);
}

TEST_F(ViewerPrintTest, ANameThatDoesNotFitIsNotWritten) {
  const std::string deep = m_out + "/" + std::string(240, 'd');
  ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  print(1, 2, "1", deep);
  const auto notices = pageNotices();
  ASSERT_EQ(notices.size(), 1u);
  KrPrintPageNotice n;
  std::memcpy(&n, notices[0].payload.data(), sizeof n);
  EXPECT_EQ(n.nDone, 0);
  EXPECT_EQ(ReadAll(deep + "/printimg_0001.png"), "");
}

TEST_F(ViewerPrintTest, ThumbnailsReachTheHostAsFilesBuffersAndPixels) {
  KrThumbRequest& t = context()->m_ThumbRequest;
  KwpThumbnailRequest r;
  r.nEvent = 545;
  r.pCallback = reinterpret_cast<void*>(&Callback);
  r.nPage = 1;
  r.nWidth = 100;
  r.nHeight = 140;
  // A PNG file in the request's folder.
  t.nRequestWord = 1 << 8;
  std::strncpy(t.szFileName, m_out.c_str(), sizeof t.szFileName - 1);
  ASSERT_EQ(PageThumbnail_KWP(m_view, &r), 1);
  auto delivered = messages(kKrThumbnailDelivered);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].value, 1);
  EXPECT_EQ(delivered[0].text, m_out + "/thumb_img001.png");
  int32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(ReadAll(m_out + "/thumb_img001.png"), &w, &h));
  EXPECT_LE(w, 100);
  EXPECT_LE(h, 140);
  // A JPEG buffer without a folder.
  m_messages.clear();
  t.nRequestWord = 2 << 8;
  t.szFileName[0] = 0;
  ASSERT_EQ(PageThumbnail_KWP(m_view, &r), 1);
  delivered = messages(kKrThumbnailDelivered);
  ASSERT_EQ(delivered.size(), 1u);
  KrThumbnailDelivery d;
  std::memcpy(&d, delivered[0].payload.data(), sizeof d);
  EXPECT_GT(d.nSize, 0);
  EXPECT_EQ(d.nFormat, 2);
  // Raw pixels.
  m_messages.clear();
  t.nRequestWord = 0;
  ASSERT_EQ(PageThumbnail_KWP(m_view, &r), 1);
  delivered = messages(kKrThumbnailDelivered);
  ASSERT_EQ(delivered.size(), 1u);
  std::memcpy(&d, delivered[0].payload.data(), sizeof d);
  EXPECT_NE(d.pImage, nullptr);
  EXPECT_GT(d.nWidth, 0);
}

TEST_F(ViewerPrintTest, APageImageFitsTheWantedSizeAndTellsTheHost) {
  KrThumbRequest& t = context()->m_ThumbRequest;
  t.nRequestWord = 1 << 8;
  std::strncpy(t.szFileName, m_out.c_str(), sizeof t.szFileName - 1);
  std::vector<uint8_t> record(kKrCommandPayloadOffset + 32, 0);
  KrInitCommand(record.data(), 545, static_cast<uint16_t>(record.size()), 545, &Callback);
  KrPutI32(KrPayload(record.data()), 0, 2);    // page
  KrPutI32(KrPayload(record.data()), 4, 200);  // width
  KrPutI32(KrPayload(record.data()), 8, 2);    // flags: a page image
  KrPutI32(KrPayload(record.data()), 12, 300);
  ASSERT_EQ(KrMakePageThumbnail(reinterpret_cast<KrEngineCommand*>(record.data())), 1);
  const auto delivered = messages(kKrThumbnailDelivered);
  ASSERT_EQ(delivered.size(), 1u);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(ReadAll(m_out + "/thumb_img002.png"), &w, &h));
  EXPECT_NEAR(w, 200, 1);
  EXPECT_LE(h, 300);
  EXPECT_EQ(messages(545).size(), 1u);
}

TEST(ViewerPageRange, TextsBecomePageLists) {
  struct Case {
    const char* text;
    std::vector<int32_t> pages;
  } cases[] = {
      {"1,3,5-7", {1, 3, 5, 6, 7}},
      {"7-5", {}},
      {"2-4-6", {2, 3, 4, 5, 6}},
      {"1 2", {12}},
      {"1a2,3", {1, 3}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ViewerPageList> list(ViewerParsePageRange(c.text));
    const std::vector<int32_t> got = list != nullptr ? list->pages : std::vector<int32_t>();
    EXPECT_EQ(got, c.pages) << c.text;
  }
  // A range of a billion pages is cut, not allocated.
  std::unique_ptr<ViewerPageList> huge(ViewerParsePageRange("1-999999999"));
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(static_cast<int32_t>(huge->pages.size()), kViewerPageListMax);
  EXPECT_EQ(ViewerParsePageRange(nullptr), nullptr);
}

// The two-page preview stacks the previous and the current page and writes
// each page's number beside its top right corner.
TEST_F(ViewerPrintTest, TwoPagePreviewWritesBothPageNumbers) {
  // A font engine for the test unless one runs already, and the page table
  // the preview records its pages in; both go when the test ends.
  struct Resources {
    KrDocView* view;
    FontEngineHandle* own = nullptr;
    ~Resources() {
      PageCache::destroy(view);
      if (own != nullptr) FontEngine::Release(own);
      KrSystemFontListSet(nullptr);
    }
  } resources{m_view};
  if (FontEngine::Current() == nullptr) {
    KrSystemFontListSet(nullptr);
    resources.own = FontEngine::Get();
    if (resources.own == nullptr) GTEST_SKIP() << "no font engine: no host face";
  }
  ASSERT_GE(PageCache::resize(m_view, m_doc->getPageCount()), 1);
  ASSERT_GE(m_doc->getPageCount(), 2);
  ViewerGetPaintSettings()->nNoRotation = 0;
  if (m_view->m_dibScreen.bBorrowed == 0) delete m_view->m_dibScreen.pDib;
  m_view->m_dibScreen.pDib = new KrDib();
  m_view->m_dibScreen.bBorrowed = 0;
  ASSERT_EQ(m_view->m_dibScreen.pDib->create(480, 800, 16), 1);
  m_view->m_nCurPage = 2;
  int32_t w = 0, h = 0;
  const uint8_t* bits = ViewerTwoPagePreview(m_view, &w, &h);
  ASSERT_NE(bits, nullptr);
  ASSERT_EQ(w, 480);
  ASSERT_EQ(h, 800);
  const KrDib* image = m_view->m_dibScreen.pDib;
  // The preview keeps where it drew each page in the page table.
  std::vector<KrRect> pages;
  for (int32_t page : {1, 2}) {
    const PageCacheEntry* e = PageCache::entry(m_view, page);
    ASSERT_NE(e, nullptr);
    pages.emplace_back(e->nWords[0], e->nWords[1], e->nWords[2], e->nWords[3]);
    ASSERT_GT(pages.back().right, pages.back().left);
  }
  EXPECT_LT(pages[0].bottom, pages[1].top) << "the previous page above the current one";
  auto darkIn = [image](const KrRect& r) {
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      for (int32_t xx = r.left; xx < r.right; ++xx) {
        const uint8_t* row = image->bits() + static_cast<int64_t>(y) * image->bytesPerLine(8);
        const uint32_t c = row[2 * xx] | row[2 * xx + 1] << 8;  // RGB 565
        if ((c >> 11) < 16 && ((c >> 5) & 0x3F) < 32 && (c & 0x1F) < 16) ++n;
      }
    }
    return n;
  };
  for (const KrRect& page : pages) {
    SCOPED_TRACE(page.top);
    EXPECT_GT(darkIn(KrRect(page.right + 5, page.top + 5, page.right + 35, page.top + 20)), 0)
        << "the page number is written beside the page";
    EXPECT_EQ(darkIn(KrRect(page.right + 40, page.top + 5, page.right + 60, page.top + 20)), 0)
        << "and nowhere further right";
  }
}

}  // namespace
