// Reading aloud from the screen: a reading that starts afresh begins with the
// first line the screen shows whole (forward) or the last one it shows
// (backward), the spoken span is shown on the screen while it is read, and
// an empty chunk takes the span away. A fresh reading from the screen puts
// a pen or hand tool down; a reading that runs past the pages loaded so far
// asks the document for more.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"

#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpEnvState.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/caret/KwpView.h"
#include "tests/kwp/KwpModelFixture.h"
#include "viewer/state/KrDocView.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/kwp/PaintKwpSpeech.h"

namespace {

std::vector<std::string>* g_chunks = nullptr;

int32_t collect(void* message, intptr_t, void*) {
  const auto* m = static_cast<const KrHostMessage*>(message);
  if (m->nEvent != 57 || m->nCode != 26 || g_chunks == nullptr) return 0;
  const auto* chunk = static_cast<const KrSpeechChunk*>(m->pPayload);
  g_chunks->push_back(chunk->pText != nullptr ? std::string(chunk->pText, chunk->nLength) : std::string());
  return 0;
}

class SpeechOnScreen : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    m_env = new KwpEnvState();
    KrGetContext()->m_pEnvState = m_env;
    // A screen of 300 pixels, one twip a pixel.
    m_env->m_bHasSurfaceSize = 1;
    m_env->m_nSurfaceW = 400;
    m_env->m_nSurfaceH = 300;
    doc()->newDocument(kKwpDocText, 7);
    KwpPage* page = doc()->getPageAt(1);
    ASSERT_NE(page, nullptr);
    // Six paragraphs 200 twips apart, each 200 twips high (tops at 0, 200,
    // ..., baselines at 200, 400, ...), in a body frame at the page's top.
    m_body = doc()->createFrame(kKwpFrameBody);
    m_body->setContent(m_body->createContent(kKwpFrameBody));
    m_body->m_rect = KrRect(0, 0, 4000, 2000);
    m_body->setPage(page, 0);
    for (int i = 0; i < 6; ++i) {
      KwpLine* l = makeLine((std::string("para ") + char('1' + i) + "\n").c_str());
      l->getAt(l->getCount() - 1)->code = 10;
      l->m_nTop = 200 + 200 * i;
      l->m_nExtentA = 150;
      l->m_nExtentB = 50;
      m_body->linkedText()->append(l);
    }
    // Before the page's own (blank) body frame.
    page->bodyRing()->prepend(m_body);
    KwpView& v = doc()->m_view;
    v.resX = v.resY = 1440;
    v.zoom = 10000;
    m_view.m_nViewKind = 1;
    m_view.m_nCurPage = 1;
    g_chunks = &m_chunks;
  }
  void TearDown() override {
    g_chunks = nullptr;
    ReadAloud_KWP(&m_view, kSpeechReset, nullptr, 1);
    doc()->m_view.setFindHit(nullptr, 0, 0);
    KrGetContext()->m_pEnvState = nullptr;
    delete m_env;
    KwpModelTest::TearDown();
  }
  // The screen's top at y twips of the page.
  void scrollTo(int64_t y) { doc()->m_view.originY = doc()->m_view.pageY(1) + y; }
  std::string read(int32_t flags) {
    m_chunks.clear();
    ReadAloud_KWP(&m_view, flags, &collect, 0);
    return m_chunks.empty() ? "(none)" : m_chunks.back();
  }

  KwpEnvState* m_env = nullptr;
  KwpFrame* m_body = nullptr;
  KrDocView m_view;
  std::vector<std::string> m_chunks;
};

}  // namespace

TEST_F(SpeechOnScreen, AFreshReadingStartsWithTheLinesTheScreenShows) {
  const struct {
    const char* where;
    int64_t top;        // the screen's top on the page
    int32_t flags;
    const char* first;  // the first chunk, then the one after it
    const char* second;
  } cases[] = {
      {"at the top", 0, 0, "para 1", "para 2"},
      // Paragraph 3 starts at 400: a screen from 350 shows it whole first.
      {"half way down paragraph 2", 350, 0, "para 3", "para 4"},
      {"exactly on paragraph 4", 600, 0, "para 4", "para 5"},
      // Backwards, the last line whose baseline the screen (300 high) shows;
      // before the first paragraph nothing is left.
      {"backwards from the top", 0, 0x3000, "para 1", ""},
      {"backwards from 500", 500, 0x3000, "para 4", "para 3"},
  };
  for (const auto& c : cases) {
    ReadAloud_KWP(&m_view, kSpeechReset, nullptr, 1);
    scrollTo(c.top);
    EXPECT_EQ(read(c.flags), c.first) << c.where;
    // Reading on follows from the last chunk, wherever the screen is.
    scrollTo(0);
    EXPECT_EQ(read(c.flags), c.second) << c.where;
  }
}

TEST_F(SpeechOnScreen, TheSpokenSpanIsShownUntilReadingEnds) {
  const KwpView& v = doc()->m_view;
  EXPECT_EQ(read(0), "para 1");
  ASSERT_NE(v.findHitShown, 0);
  EXPECT_EQ(v.findHitLine, KwpFrame::firstLine(m_body));
  EXPECT_EQ(v.findHitStart, 0);
  EXPECT_EQ(v.findHitEnd, 7);  // "para 1" through its paragraph end
  EXPECT_EQ(read(0), "para 2");
  EXPECT_EQ(v.findHitLine, m_body->linkedText()->next(KwpFrame::firstLine(m_body)));
  // Past the last paragraph the chunk is empty and nothing is shown.
  for (int i = 0; i < 5 && read(0) != ""; ++i) {
  }
  EXPECT_EQ(v.findHitShown, 0);
  EXPECT_EQ(v.findHitLine, nullptr);
}

TEST_F(SpeechOnScreen, AFreshReadingFromTheScreenPutsThePointerToolDown) {
  KwpView& v = doc()->m_view;
  v.pointerMode = 15;  // drawing with the pen
  EXPECT_EQ(read(0), "para 1");
  EXPECT_EQ(v.pointerMode, 0);
  // Reading on leaves a tool taken up between two chunks alone.
  v.pointerMode = 15;
  EXPECT_EQ(read(0), "para 2");
  EXPECT_EQ(v.pointerMode, 15);
}

namespace {

// A plain text file of many one-line paragraphs: the loader lays it out a
// few pages at a time, so right after the open only its start is there.
class SpeechWhileLoading : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    m_env = new KwpEnvState();
    KrGetContext()->m_pEnvState = m_env;
    m_env->m_bHasSurfaceSize = 1;
    m_env->m_nSurfaceW = 400;
    m_env->m_nSurfaceH = 300;
    m_path = testing::TempDir() + "speech-while-loading.txt";
    std::FILE* f = std::fopen(m_path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int i = 1; i <= kParagraphs; ++i) std::fprintf(f, "line %d\r\n", i);
    std::fclose(f);
    m_view.m_nViewKind = 1;
    m_view.m_nCurPage = 1;
    g_chunks = &m_chunks;
  }
  void TearDown() override {
    g_chunks = nullptr;
    ReadAloud_KWP(&m_view, kSpeechReset, nullptr, 1);
    KrGetContext()->m_pEnvState = nullptr;
    delete m_env;
    std::remove(m_path.c_str());
    KwpModelTest::TearDown();
  }
  static constexpr int kParagraphs = 1500;
  KwpEnvState* m_env = nullptr;
  std::string m_path;
  KrDocView m_view;
  std::vector<std::string> m_chunks;
};

}  // namespace

TEST_F(SpeechWhileLoading, ReadingGoesOnIntoThePagesNotLoadedYet) {
  ASSERT_EQ(doc()->openFile(nullptr, m_path.c_str(), 7, 1), 1);
  ASSERT_FALSE(doc()->isLoaded()) << "the file should load in slices";
  const int32_t loadedAtOpen = doc()->getPageCount();
  m_chunks.clear();
  for (int i = 0; i < kParagraphs + 5; ++i) {
    ReadAloud_KWP(&m_view, 0, &collect, 0);
    if (m_chunks.empty() || m_chunks.back().empty()) break;
  }
  ASSERT_FALSE(m_chunks.empty());
  EXPECT_EQ(m_chunks.back(), "") << "reading ends with an empty chunk";
  m_chunks.pop_back();
  // Every paragraph once, in order, also those laid out on a page after
  // the reading had come to its end.
  ASSERT_EQ(m_chunks.size(), static_cast<size_t>(kParagraphs));
  for (size_t i = 0; i < m_chunks.size(); ++i) {
    ASSERT_EQ(m_chunks[i], "line " + std::to_string(i + 1));
  }
  EXPECT_GT(doc()->getPageCount(), loadedAtOpen);
}
