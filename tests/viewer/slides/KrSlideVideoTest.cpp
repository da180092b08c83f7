// Videos on slides: the selected video's path and rectangle and the video
// touched in the show, over a deck built here with a video frame, an audio
// frame and a text box.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "common/text/KrString.h"
#include "image/KrOleObject.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/layout/OleObjectRecord.h"
#include "tests/kwp/KwpModelFixture.h"
#include "platform/BSettings.h"
#include "ppt/PresentationLoader.h"
#include "tests/ppt/PptxTestDeck.h"
#include "viewer/state/KrEngineTempFolder.h"
#include "viewer/slides/KrSlideManager.h"
#include "viewer/slides/PaintKwpSlideVideo.h"

namespace {

class SlideVideo : public KwpModelTest {
 protected:
  void SetUp() override {
    KwpModelTest::SetUp();
    KrGetContext()->m_pKwpDocument = doc();
    doc()->newDocument(kKwpDocPptx, 7);
    ASSERT_EQ(doc()->insertSlidePage(2), 1);
    KwpView& v = doc()->m_view;
    // One twip is one pixel; slides are not placed on a canvas.
    v.resX = v.resY = 1440;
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
    doc()->m_selFrames.clear(false);
    KwpModelTest::TearDown();
  }
  // A media frame of the kind (1 audio, 3 video) on slide 1 naming the file.
  KwpFrame* media(int32_t kind, const std::u16string& path, const KrRect& rect) {
    KwpFrame* f = doc()->createFrame(kKwpFrameEmbedded);
    f->m_rect = rect;
    f->setPage(doc()->getPageAt(1), 0);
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
  EXPECT_EQ(KrGetSlideShowVideoInfo(3000, 3000, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

// Videos stored in the deck's package are written into the engine's
// temporary folder once, under a name of the engine's own, and that file
// answers; names outside the package answer as they stand.
class SlideVideoExtraction : public SlideVideo {
 protected:
  void SetUp() override {
    SlideVideo::SetUp();
    char base[] = "/tmp/kr-video-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    m_dir = base;
    impNativeSetTempPathUtf8(base);
    // A package holding two media parts; the slide itself is not built.
    PptxTestDeck deck("");
    deck.parts["ppt/media/media1.mp4"] = "moving pictures";
    deck.parts["ppt/media/clip.mp4;rm -rf"] = "odd name";
    m_loader = new PresentationLoader();
    ASSERT_EQ(m_loader->open(deck.write("video.pptx").c_str()), 1);
    doc()->m_pPresentationLoader = m_loader;
  }
  void TearDown() override {
    doc()->m_pPresentationLoader = nullptr;
    delete m_loader;
    KrCleanEngineTempFolder();
    std::system(("rm -rf '" + m_dir + "'").c_str());
    SlideVideo::TearDown();
  }
  std::string pathOf(KwpFrame* f, int32_t* answer) {
    char path[kKrVideoPathBytes] = {};
    *answer = ViewerGetSelectedVideoPath(doc(), path, f);
    return path;
  }
  static std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string m_dir;
  PresentationLoader* m_loader = nullptr;
};

TEST_F(SlideVideoExtraction, APackagedVideoIsWrittenOnceIntoTheEnginesFolder) {
  const std::string folder = KrEngineTempFolder();
  const struct {
    const char16_t* name;
    const char* bytes;  // the file's bytes; null: the name answers as it is
    const char* file;   // the file's name in the folder
  } cases[] = {
      {u"ppt/media/media1.mp4", "moving pictures", "video-%d.mp4"},
      {u"/ppt/media/media1.mp4", "moving pictures", "video-%d.mp4"},
      // Nothing of an odd part name but a plain extension reaches the file.
      {u"ppt/media/clip.mp4;rm -rf", "odd name", "video-%d.bin"},
      {u"file:///C:/clips/a.mov", nullptr, nullptr},
      {u"ppt/media/missing.mp4", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    KwpFrame* f = media(3, c.name, KrRect(0, 0, 100, 100));
    int32_t answer = 0;
    const std::string path = pathOf(f, &answer);
    EXPECT_EQ(answer, f->m_nId);
    if (c.bytes == nullptr) {
      std::string name;
      for (const char16_t* u = c.name; *u != 0; ++u) name.push_back(static_cast<char>(*u));
      EXPECT_EQ(path, name);
      continue;
    }
    char expected[64];
    std::snprintf(expected, sizeof expected, c.file, f->m_nId);
    EXPECT_EQ(path, folder + expected);
    EXPECT_EQ(contents(path), c.bytes);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Asked again, the same file answers and nothing more is written.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(pathOf(f, &answer), path);
    EXPECT_EQ(::access(path.c_str(), F_OK), -1);
  }
}

TEST_F(SlideVideoExtraction, AFileInTheWayIsNeverWrittenThrough) {
  KwpFrame* f = media(3, u"ppt/media/media1.mp4", KrRect(0, 0, 100, 100));
  const std::string folder = KrEngineTempFolder();
  // Every name the engine would try is taken by a link to a file elsewhere.
  const std::string victim = m_dir + "/victim";
  { std::ofstream(victim) << "keep"; }
  for (int i = 0; i < 16; ++i) {
    const std::string name = folder + "video-" + std::to_string(f->m_nId) +
                             (i > 0 ? "-" + std::to_string(i) : std::string()) + ".mp4";
    ASSERT_EQ(::symlink(victim.c_str(), name.c_str()), 0);
  }
  int32_t answer = -9;
  EXPECT_EQ(pathOf(f, &answer), "");
  EXPECT_EQ(answer, 0);  // the video cannot be played
  EXPECT_EQ(contents(victim), "keep");
  EXPECT_EQ(static_cast<OleObjectRecord*>(f->content())->m_nExtractError, 1);
}

TEST_F(SlideVideo, AFrameOverAVideoStandsForItInTheShow) {
  // A play mark laid over the video, and one beside it.
  KwpFrame* mark = doc()->createFrame(kKwpFramePicture);
  mark->m_rect = KrRect(2000, 2500, 2500, 3000);
  mark->setPage(doc()->getPageAt(1), 0);
  doc()->m_floatFrames.insertByOrder(mark, kKwpOrderAppend);
  int32_t box[4] = {-7, -7, -7, -7};
  char path[kKrVideoPathBytes] = {};
  // Unmarked, the frame on top hides the video.
  EXPECT_EQ(KrGetSlideShowVideoInfo(2200, 2700, &box[0], &box[1], &box[2], &box[3], path), 0);
  EXPECT_EQ(box[0], -7);
  mark->m_nVideoCover = 1;
  EXPECT_EQ(KrGetSlideShowVideoInfo(2200, 2700, &box[0], &box[1], &box[2], &box[3], path), m_video->m_nId);
  EXPECT_EQ(box[0], 1000);
  EXPECT_STREQ(path, "/tmp/\xEC\x98\x81\xEC\x83\x81.mp4");
}

}  // namespace
