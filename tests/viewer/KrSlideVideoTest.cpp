// Videos on slides: the selected video's path and rectangle and the video
// touched in the show, over a deck built here with a video frame, an audio
// frame and a text box.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/KrString.h"
#include "image/KrOleObject.h"
#include "kwp/KwpDoc.h"
#include "kwp/KwpFrame.h"
#include "kwp/KwpPage.h"
#include "kwp/layout/OleObjectRecord.h"
#include "tests/kwp/KwpModelFixture.h"
#include "viewer/KrSlideManager.h"
#include "viewer/PaintKwpSlideVideo.h"

namespace {

// The tests put one slide in front of the viewer's video queries and compare the answers with
// frames whose places are known. SetUp builds the document, hangs it on the global context and
// fixes the view's scale, then adds a video, an audio object and a text box to slide 1. The
// selection tests fill the document's selection list first, while the show test passes a point
// instead. Frames are recognised by their ids, which are known only at run time.
class SlideVideo : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    // The selection and show queries take no document argument, so they depend on this context
    // pointer.
    KrGetContext()->m_pKwpDocument = doc();
    doc()->newDocument(kKwpDocPptx, 7);
    ASSERT_EQ(doc()->insertSlidePage(2), 1);
    KwpView& v = doc()->m_view;
    // One twip is one pixel; slides are not placed on a canvas.
    v.resX = v.resY = 1440;
    // An inch has 1440 twips, so 1440 pixels per inch at this zoom let the rectangles below be
    // compared with the answers without conversion.
    v.zoom = 10000;
    v.layoutFlags = 0;
    v.currentPage = 1;
    m_video = media(3, u"/tmp/\uC601\uC0C1.mp4", KrRect(1000, 2000, 5000, 4000));
    m_audio = media(1, u"/tmp/sound.wav", KrRect(6000, 2000, 7000, 3000));
    m_text = doc()->createFrame(kKwpFrameTextBox);
    m_text->m_rect = KrRect(0, 6000, 3000, 7000);
    m_text->setPage(doc()->getPageAt(1), 0);
    m_text->setContent(m_text->createContent(kKwpFrameTextBox));
    doc()->m_floatFrames.insertByOrder(m_text, kKwpOrderAppend);
  }
  void TearDown() override {
    // The selection points at frames of the document, so it is emptied before the base fixture
    // tears down.
    doc()->m_selFrames.clear(false);
    KwpModelTest::TearDown();
  }
  // A media frame of the kind (1 audio, 3 video) on slide 1 naming the file.
  KwpFrame* media(int32_t kind, const std::u16string& path, const KrRect& rect) {
    KwpFrame* f = doc()->createFrame(kKwpFrameEmbedded);
    f->m_rect = rect;
    f->setPage(doc()->getPageAt(1), 0);
    // An empty path gives the record a null name instead of an empty string, which is how the test
    // of the unnamed video gets its case.
    KrString* name = path.empty() ? nullptr
                                  : new KrString(reinterpret_cast<const KrChar*>(path.data()),
                                                 static_cast<uint32_t>(path.size()));
    f->setContent(new OleObjectRecord(KrOleObject::kPackagePart, 1, name, 2, kind));
    doc()->m_floatFrames.insertByOrder(f, kKwpOrderAppend);
    return f;
  }
  void select(std::initializer_list<KwpFrame*> frames) {
    doc()->m_selFrames.clear(false);
    for (KwpFrame* f : frames) doc()->m_selFrames.append(f);
  }

  // The three rectangles do not overlap, so a touch can hit one of them at most.
  KwpFrame* m_video = nullptr;
  KwpFrame* m_audio = nullptr;
  KwpFrame* m_text = nullptr;
};

TEST_F(SlideVideo, TheSelectionDecidesPathAndRectangle) {
  struct Case {
    const char* where;
    std::initializer_list<KwpFrame*> selected;
    int32_t path;  // the answers; an index is given as 1000 + which frame
    int32_t rect;
    const char* text;
  };
  // Answers of 1000 and more are looked up here: 1002 becomes the id of frames[2], the text box.
  // Zero and negative answers are compared as they stand.
  KwpFrame* frames[] = {m_video, m_audio, m_text};
  const int32_t kVideo = 1000, kText = 1002;
  const Case cases[] = {
      {"nothing selected", {}, -1, -1, ""},
      {"the video", {m_video}, kVideo, kVideo, "/tmp/\xEC\x98\x81\xEC\x83\x81.mp4"},
      {"two objects", {m_video, m_text}, -3, -3, ""},
      {"a text box", {m_text}, kText, -2, ""},
      {"an audio object", {m_audio}, 0, -2, ""},
  };
  for (const Case& c : cases) {
    select(c.selected);
    char path[kKrVideoPathBytes];
    // The buffer starts full of x, so an expected empty text proves that the call wrote a
    // terminator even when it answered with an error.
    std::memset(path, 'x', sizeof path);
    int32_t box[4] = {-7, -7, -7, -7};
    auto index = [&](int32_t v) { return v >= 1000 ? frames[v - 1000]->m_nId : v; };
    EXPECT_EQ(KrGetSelectedVideoPath(path), index(c.path)) << c.where;
    EXPECT_STREQ(path, c.text) << c.where;
    EXPECT_EQ(KrGetSelectedVideoRect(&box[0], &box[1], &box[2], &box[3]), index(c.rect)) << c.where;
    if (c.rect >= 1000) {
      EXPECT_EQ(box[0], 1000);
      EXPECT_EQ(box[1], 2000);
      EXPECT_EQ(box[2], 5000);
      EXPECT_EQ(box[3], 4000);
    } else {
      EXPECT_EQ(box[0], -7) << c.where << ": nothing written on an error answer";
    }
  }
}

TEST_F(SlideVideo, ALongPathIsCutAtACharacterWhereTheBufferEnds) {
  // 400 Hangul syllables: 1,200 bytes of UTF-8 for a 1,024-byte buffer.
  KwpFrame* f = media(3, std::u16string(400, u'\uAC00'), KrRect(0, 0, 10, 10));
  char path[kKrVideoPathBytes];
  EXPECT_EQ(ViewerGetSelectedVideoPath(doc(), path, f), f->m_nId);
  const size_t n = std::strlen(path);
  // The terminator leaves 1023 bytes, and 1023 / 3 = 341 whole syllables fill them exactly.
  EXPECT_EQ(n, 1023u / 3 * 3);
  EXPECT_EQ(std::string(path, 3), "\xEA\xB0\x80");
  // A video whose record names no file: nothing to play.
  KwpFrame* unnamed = media(3, u"", KrRect(0, 0, 10, 10));
  EXPECT_EQ(ViewerGetSelectedVideoPath(doc(), path, unnamed), 0);
}

TEST_F(SlideVideo, TheShowFindsTheVideoUnderATouch) {
  struct Case {
    const char* where;
    int32_t x, y;
    bool found;
  };
  const Case cases[] = {
      {"inside the video", 3000, 3000, true},
      {"on the audio object", 6500, 2500, false},
      {"on the empty slide", 9000, 9000, false},
  };
  for (const Case& c : cases) {
    int32_t box[4] = {-7, -7, -7, -7};
    // The path starts empty and the box at -7, so a miss must leave both untouched.
    char path[kKrVideoPathBytes] = {};
    const int32_t answer = KrGetSlideShowVideoInfo(c.x, c.y, &box[0], &box[1], &box[2], &box[3], path);
    EXPECT_EQ(answer, c.found ? m_video->m_nId : 0) << c.where;
    EXPECT_EQ(box[0], c.found ? 1000 : -7) << c.where;
    EXPECT_EQ(std::string(path).empty(), !c.found) << c.where;
    EXPECT_EQ(VideoFindFrameAt(doc(), c.x, c.y), c.found ? m_video : nullptr) << c.where;
  }
  // Outside a presentation nothing is found.
  doc()->clear(true);
  doc()->newDocument(kKwpDocText, 7);
  // This point hit the video above, so only the kind of document makes the difference. The null
  // outputs are accepted because nothing is found to write.
  EXPECT_EQ(KrGetSlideShowVideoInfo(3000, 3000, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
