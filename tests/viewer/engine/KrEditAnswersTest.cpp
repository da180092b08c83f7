// What the edit-command processor tells the host after an edit that was
// done on a real document: the change message of each command, the
// standard answer (code 8) and the caret notice (284, 540) that follow.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/KrCorpusFiles.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "common/geometry/KrMath.h"
#include "common/services/KrUnits.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/tables/KwpTableSelection.h"
#include "kwp/model/frames/KwpObjRing.h"
#include <algorithm>
#include "kwp/model/text/KwpChar.h"
#include "kwp/model/text/KwpField.h"
#include "kwp/model/text/KwpFieldList.h"
#include "viewer/kwp/KrEditorTextQueries.h"
#include "kwp/model/text/KwpLine.h"
#include "viewer/kwp/PaintKwpMarking.h"
#include "viewer/dispatch/KrMemoCommand.h"
#include "platform/BSettings.h"
#include "viewer/dispatch/PaintKwpSave.h"
#include "viewer/state/KrContextAccess.h"
#include "viewer/state/KrDocView.h"
#include "common/context/KrEngineContext.h"
#include "viewer/screen/session/PaintKwp.h"
#include "viewer/kwp/KrEditorQueries.h"
#include "viewer/jobs/KrDocumentLoad.h"
#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/screen/commands/KrGuiEventHandlers.h"
#include "viewer/state/KrEngineCommand.h"

namespace {

using kr_test::HostMessage;
using kr_test::Recorder;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A command record of `payload` bytes with its code, origin and callback.
struct Command {
  std::vector<uint8_t> bytes;
  Command(uint16_t code, uint16_t origin, size_t payload)
      : bytes(kKrCommandPayloadOffset + payload, 0) {
    KrInitCommand(bytes.data(), code, static_cast<uint16_t>(bytes.size()), origin, kr_test::CallbackA);
  }
  Command& u16(size_t at, uint16_t v) {
    std::memcpy(bytes.data() + kKrCommandPayloadOffset + at, &v, 2);
    return *this;
  }
  Command& i32(size_t at, int32_t v) {
    std::memcpy(bytes.data() + kKrCommandPayloadOffset + at, &v, 4);
    return *this;
  }
  KrEngineCommand* get() { return reinterpret_cast<KrEngineCommand*>(bytes.data()); }
};

struct Heard {
  int32_t event, code, value;
  bool operator==(const Heard& o) const { return event == o.event && code == o.code && value == o.value; }
};

std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << "{" << h.event << ", " << h.code << ", " << h.value << "}";
}

// The messages of one command, without the busy and idle notices.
std::vector<Heard> Answers(Command& c) {
  Recorder::get().clear();
  ProcessEngineEvent(c.get());
  std::vector<Heard> out;
  for (const HostMessage& m : Recorder::get().takeMessages()) {
    if (m.code == 9 || m.code == 10) continue;
    // The standard answer's value depends on the command; the rest is the point.
    out.push_back({m.event, m.code, m.code == 8 ? 0 : m.value});
  }
  return out;
}

class EditAnswers : public kr_test::OpeningFixture {
 protected:
  void TearDown() override {
    KrCloseDocument();
    OpeningFixture::TearDown();
  }
  bool Load(const std::string& path) {
    if (!Exists(path)) return false;
    return KrLoadDocument(path.c_str(), nullptr, kr_test::CallbackA) == 1;
  }
};

// A table made at the caret, then edited: the table's own answer with the
// standard answer and the caret notice, the cell command's result, the
// style's answer, the table pen's answer.
TEST_F(EditAnswers, TableCommandsOnAWordProcessorDocument) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  Command table(513, 513, 40);
  table.u16(0, 2).u16(2, 3);
  EXPECT_EQ(Answers(table), (std::vector<Heard>{{513, 514, 0}, {513, 8, 0}, {284, 540, 2}}));
  Command row(525, 525, 20);
  row.u16(0, 3);  // a row below the caret's
  EXPECT_EQ(Answers(row), (std::vector<Heard>{{525, 525, 1}, {525, 8, 0}}));
  Command style(561, 561, 40);
  style.i32(0, 5);
  EXPECT_EQ(Answers(style), (std::vector<Heard>{{561, 561, 0}, {561, 8, 0}}));
  Command pen(578, 578, 12);
  EXPECT_EQ(Answers(pen), (std::vector<Heard>{{580, 596, 0}, {578, 8, 0}}));
}

// Leaving the view mode with a width and a height takes that screen size;
// without both, or on entering the mode, the screen keeps its size.
TEST_F(EditAnswers, LeavingTheViewModeWithASizeTakesTheNewScreenSize) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  const int32_t w0 = KrGetScreenWidth(), h0 = KrGetScreenHeight();
  ASSERT_GT(w0, 0);
  struct Case {
    uint16_t code;
    int32_t width, height;
    bool resized;
  } cases[] = {
      {257, 0, h0 - 100, false},
      {257, w0 - 100, 0, false},
      {256, w0 - 100, h0 - 100, false},
      {257, w0 - 100, h0 - 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    Command mode(c.code, c.code, 12);
    mode.i32(0, c.width).i32(4, c.height);
    Answers(mode);
    EXPECT_EQ(KrGetScreenWidth(), c.resized ? w0 - 100 : w0);
    EXPECT_EQ(KrGetScreenHeight(), c.resized ? h0 - 100 : h0);
  }
}

TEST_F(EditAnswers, ReadingAloudAnswersWhenItProducedText) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  Command speech(562, 562, 40);
  const std::vector<Heard> got = Answers(speech);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].event, 57) << "the text itself comes first";
  EXPECT_EQ(got[got.size() - 2], (Heard{562, 562, 0}));
  EXPECT_EQ(got.back(), (Heard{562, 8, 0}));
}

// A tap that puts the caret into the text: the action's answer, the
// standard answer, then the caret notice with the action.
TEST_F(EditAnswers, APointerActionThatLeavesACaretSendsTheCaretNotice) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  std::vector<Heard> heard;
  for (uint16_t action : {0, 2}) {  // press, release
    Command tap(284, 284, 28);
    tap.u16(0, action).u16(2, 120).u16(4, 120);
    const std::vector<Heard> got = Answers(tap);
    heard.insert(heard.end(), got.begin(), got.end());
  }
  ASSERT_FALSE(heard.empty());
  bool notice = false;
  for (size_t i = 0; i < heard.size(); ++i) {
    if (heard[i].event == 284 && heard[i].code == 540) {
      notice = true;
      ASSERT_GE(i, 2u);
      EXPECT_EQ(heard[i - 1].code, 8) << "after the standard answer";
      EXPECT_EQ(heard[i - 2].code, 277) << "after the action's answer";
      EXPECT_EQ(heard[i].value, heard[i - 2].value) << "with the action";
    }
  }
  EXPECT_TRUE(notice);
}

// Slide commands tell the host what changed; the standard answer follows
// only those whose host waits for it (the background colour, the new text
// box), not hiding a slide or slide management such as a duplicate.
TEST_F(EditAnswers, SlideCommandsSendTheirChangeMessages) {
  const std::string path = KrCorpusDir() + "/pptx/45545_Comment.pptx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  struct Case {
    uint16_t code;
    int32_t a, b;
    std::vector<Heard> heard;
  } cases[] = {
      {1039, 1, 0x0000FF, {{1039, 1038, 0}, {1039, 8, 0}}},
      {1040, 2, 1, {{1040, 1039, 0}}},
      {1024, 1, 0, {}},
      {1026, 0, 0, {{1026, 1026, 0}, {1026, 8, 0}, {284, 540, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Command command(c.code, c.code, 60);
    command.i32(0, c.a).i32(4, c.b);
    EXPECT_EQ(Answers(command), c.heard);
  }
}

}  // namespace

namespace {

// The memo command record of the host (KrMemoCmd).
int32_t Memo(KrMemoRecord* r, int32_t command, int32_t id, const char* text = nullptr) {
  *r = KrMemoRecord{};
  r->nCommand = command;
  r->nMemoId = id;
  r->pText = const_cast<char*>(text);
  r->nLength = text != nullptr ? static_cast<intptr_t>(std::strlen(text)) : 0;
  return KrMemoCmd(r, kr_test::CallbackA);
}

}  // namespace

// Operation 8 answers the active memo, whichever it is, not how many memos
// there are; operation 9 makes an existing memo (or none, -1) active.
TEST_F(EditAnswers, TheActiveMemoIsTheOneLastMadeActive) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KrMemoRecord r;
  ASSERT_EQ(Memo(&r, 2, 0, "first"), 1);
  const int32_t first = r.nMemoId;
  ASSERT_EQ(Memo(&r, 2, 0, "second"), 1);
  const int32_t second = r.nMemoId;
  ASSERT_NE(first, second);
  struct Step {
    int32_t activate, answer;
  } steps[] = {{first, 1}, {second, 1}, {-1, 1}, {second + 100, 0}};
  int32_t active = -1;
  for (const Step& s : steps) {
    EXPECT_EQ(Memo(&r, 9, s.activate), s.answer) << s.activate;
    if (s.answer == 1) active = s.activate;
    EXPECT_EQ(Memo(&r, 8, 0), 1);
    EXPECT_EQ(r.nMemoId, active) << s.activate;
  }
}

// The editor's memo entries serve word-processor documents; on a slide they
// answer 0 and change nothing, and the memo command serves the slide's memos.
TEST_F(EditAnswers, TheEditorsMemoEntriesServeWordDocumentsOnly) {
  struct Case {
    const char* path;
    bool served;
  } cases[] = {{"/docx/55733.docx", true}, {"/pptx/45545_Comment.pptx", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    if (!Load(KrCorpusDir() + c.path)) GTEST_SKIP() << "cannot open " << c.path;
    KrMemoRecord r;
    // The document's first memo, or a new one.
    int32_t id = Memo(&r, 13, 0) == 1 ? r.nMemoId : -1;
    if (id == -1 && Memo(&r, 2, 0, "note") == 1) id = r.nMemoId;
    if (id == -1 && !c.served) {
      // A slide without memos of its own: the entries still answer 0.
      EXPECT_EQ(KrGetMemoBufferLength_Editor(0), 0);
      EXPECT_EQ(KrDeleteMemo_Editor(0), 0);
      continue;
    }
    ASSERT_NE(id, -1);
    ASSERT_EQ(Memo(&r, 5, id), 1);
    const int32_t length = static_cast<int32_t>(r.nLength);
    ASSERT_GT(length, 0);
    EXPECT_EQ(KrGetMemoBufferLength_Editor(id), c.served ? length : 0);
    EXPECT_EQ(KrSetMemoString_Editor(id, "other text"), c.served ? id : 0);
    ASSERT_EQ(Memo(&r, 5, id), 1);
    EXPECT_EQ(static_cast<int32_t>(r.nLength) != length, c.served) << "the text changed only where the entry serves";
    if (!c.served) EXPECT_EQ(KrDeleteMemo_Editor(id), 0);
  }
}

// The slide size that fits an area: the slide at 100 % (width rounded,
// height through single precision and truncated), the smaller zoom held to
// 400 %, and the size at that zoom with both sides rounded.
TEST_F(EditAnswers, TheSlideManagerSizeFitsTheArea) {
  const std::string path = KrCorpusDir() + "/pptx/45545_Comment.pptx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  struct Case {
    int32_t slideW, slideH, areaW, areaH, width, height;
  } cases[] = {
      {14400, 10800, 480, 360, 480, 360},
      {14400, 10800, 4800, 3600, 3840, 2880},  // held to 400 %
      {14400, 10815, 480, 360, 480, 361},  // 720.99.. px at 100 % is 720: zoom 5000, 360.5 rounds up
  };
  for (const Case& c : cases) {
    doc->m_nSlideW = c.slideW;
    doc->m_nSlideH = c.slideH;
    int32_t w = -1, h = -1;
    EXPECT_EQ(KrGetPPTManagerScreenSize(c.areaW, c.areaH, &w, &h), 1) << c.slideH;
    EXPECT_EQ(w, c.width) << c.slideH;
    EXPECT_EQ(h, c.height) << c.slideH;
  }
}

// A picture under the point is an object of type 5, as the host's object
// menus expect, not the "any other frame" 6.
TEST_F(EditAnswers, APictureUnderThePointIsAPictureObject) {
  int checked = 0;
  for (const char* name : {"VariousPictures.docx", "WithGIF.docx", "testWORD_embedded_pics.docx"}) {
    const std::string path = KrCorpusDir() + "/docx/" + name;
    if (!Load(path)) continue;
    KwpDoc* doc = KwpDoc::current();
    ASSERT_NE(doc, nullptr);
    KwpPage* page = doc->getPageAt(1);
    for (KwpFrameList* ring : {page != nullptr ? page->bodyRing() : nullptr,
                               page != nullptr ? page->getFloatingRing() : nullptr}) {
      for (KwpFrame* f = ring != nullptr ? ring->first() : nullptr; f != nullptr; f = ring->next(f)) {
        if ((f->m_nFlags1 & 0x80) == 0 || f->isLine()) continue;
        KrRect r = f->m_rect;
        doc->m_view.docToScreenRect(page, &r);
        const int32_t x = r.left + (r.right - r.left) / 2, y = r.top + (r.bottom - r.top) / 2;
        if (doc->m_view.frameAtScreenPoint(KrPoint(x, y), false, 0) != f) continue;
        EXPECT_EQ(KrGetObjectType(x, y), (f->m_nFlags2 & 0x08) != 0 ? 17 : 5) << name;
        ++checked;
      }
    }
    KrCloseDocument();
  }
  if (checked == 0) GTEST_SKIP() << "no picture of a first page is on the screen";
}

// The slide and insertion sizes reach the host in millimetres; the device
// size of a slide is a presentation's only, at the view's two resolutions.
TEST_F(EditAnswers, SlideAndInsertionSizesAreInMillimetres) {
  const auto mm = [](int32_t twips) { return KrMulDiv(twips, 254, 14400); };
  {
    const std::string path = KrCorpusDir() + "/pptx/45545_Comment.pptx";
    if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
    KwpDoc* doc = KwpDoc::current();
    ASSERT_NE(doc, nullptr);
    doc->m_nSlideW = 14400;  // 10 x 7.5 inches
    doc->m_nSlideH = 10800;
    int32_t w = -1, h = -1;
    ASSERT_EQ(KrGetKWPSlideWidthHeight_Editor(&w, &h), 1);
    EXPECT_EQ(w, 254);
    EXPECT_EQ(h, 191);  // 190.5 rounds away from zero
    ASSERT_EQ(KrGetKWPDeviceSlideWidthHeight_Editor(&w, &h, 5000), 1);
    EXPECT_EQ(w, KrLogToPixelEx(14400, doc->m_view.resX, false, 5000));
    EXPECT_EQ(h, KrLogToPixelEx(10800, doc->m_view.resY, false, 5000));
    KrCloseDocument();
  }
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  int32_t w = -1, h = -1;
  EXPECT_EQ(KrGetKWPSlideWidthHeight_Editor(&w, &h), 0);
  EXPECT_EQ(KrGetKWPDeviceSlideWidthHeight_Editor(&w, &h, 10000), 0);
  EXPECT_EQ(w, -1);
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(KrGetKWPInsAvailAbleWidthHeight_Editor(&w, &h), 1);
  KwpFrame* frame = doc->m_caret.mode != kKwpCaretNone ? doc->m_caret.currentFrame() : nullptr;
  if (frame != nullptr) {
    EXPECT_EQ(w, mm(frame->getWidth(false, false, false)));
    EXPECT_EQ(h, mm(frame->getHeight(false, false, false)));
  } else {
    KwpPage* page = doc->getPageAt(doc->m_view.currentPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(w, mm(page->getWidth()));
    EXPECT_EQ(h, mm(page->getHeight()));
  }
  EXPECT_LT(w, 1000);  // millimetres, not twips
}

// A page image is made for the host unless the overlay layer is active.
TEST_F(EditAnswers, NoPageImageWhileTheOverlayIsActive) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KrDocView* view = KrGetDocument();
  ASSERT_NE(view, nullptr);
  KrEngineContext* ctx = KrGetContext();
  ASSERT_NE(ctx, nullptr);
  const uint8_t enabled = ctx->m_bThumbnailsEnabled;
  ctx->m_bThumbnailsEnabled = 1;
  KwpThumbnailRequest request;
  request.nPage = 1;
  request.nWidth = 60;
  request.nHeight = 80;
  struct Case {
    uint16_t overlay;
    int32_t answer;
  } cases[] = {{0x0100, 0}, {0x0001, 0}, {0, 1}};
  for (const Case& c : cases) {
    view->m_nOverlay = c.overlay;
    EXPECT_EQ(RenderPageImage_KWP(view, &request), c.answer) << c.overlay;
  }
  view->m_nOverlay = 0;
  ctx->m_bThumbnailsEnabled = enabled;
}

// Saving an unchanged document as text over the file it came from writes
// nothing and answers -19, unless the request's keep-modified byte asks
// for the save anyway; a target in capitals is text all the same.
TEST_F(EditAnswers, TextSavesOverTheSourceFollowTheKeepModifiedByte) {
  const std::string dir = ::testing::TempDir();
  const std::string source = dir + "/kr-save-source.txt";
  const std::string other = dir + "/kr-save-other.TXT";
  auto write = [](const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  };
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  // The text is written as UTF-16 (little-endian).
  auto utf16 = [](const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
      out.push_back(c);
      out.push_back('\0');
    }
    return out;
  };
  write(source, "first line\nsecond line\n");
  std::remove(other.c_str());
  ASSERT_TRUE(Load(source));
  ASSERT_EQ(KwpDoc::current() != nullptr && !KwpDoc::current()->isModified(), true);
  // The file changes behind the open document: a save that writes puts
  // the document's text back.
  write(source, "changed on disk\n");
  auto save = [](const std::string& path, uint8_t keep) {
    Command c(16, 16, 5136);
    std::memcpy(c.bytes.data() + kKrCommandPayloadOffset, path.c_str(), path.size() + 1);
    c.bytes[kKrCommandPayloadOffset + 5132] = keep;
    return SaveDocument_KWP(KrGetDocument(), c.get());
  };
  EXPECT_EQ(save(source, 0), -19) << "unchanged, over its source";
  EXPECT_EQ(read(source), "changed on disk\n") << "nothing written";
  EXPECT_EQ(save(source, 1), 1) << "kept modified: written";
  EXPECT_NE(read(source).find(utf16("second line")), std::string::npos);
  EXPECT_EQ(save(other, 0), 1) << "another target is written";
  EXPECT_NE(read(other).find(utf16("first line")), std::string::npos);
  std::remove(source.c_str());
  std::remove(other.c_str());
}

// Outside the Korean locale the caret's Korean face names reach the host by
// their Latin names; in it, as they are (a name of three-byte characters
// only used not to fit the conversion and came out empty).
TEST_F(EditAnswers, KoreanFaceNamesGoByTheirLatinNamesOutsideKorea) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  const char16_t gulim[] = u"\uAD74\uB9BC";  // the face the caret's character takes
  for (uint32_t i = 0; i < doc->m_fonts.count(); ++i) {
    doc->m_fonts.elementAt(i)->setFaceName(reinterpret_cast<const uint16_t*>(gulim));
  }
  const uint32_t locale = BGetLocale();
  struct Case {
    uint32_t locale;
    const char* name;
  } cases[] = {{2, "Gulim"}, {1, "\xEA\xB5\xB4\xEB\xA6\xBC"}};
  for (const Case& c : cases) {
    impNativeSetLocale(c.locale);
    KrFontAttInfo info{};
    ASSERT_EQ(KrGetFontAttInfo_Editor(&info), 1);
    EXPECT_STREQ(info.szFontName, c.name) << c.locale;
  }
  impNativeSetLocale(locale);
}

// The pen's word selection stops at spaces only: a plain space, or a field
// character shown as text that is a space; the other characters of a
// field's text (a link's words) belong to their word.
TEST_F(EditAnswers, PenWordGapsAreOnlySpaces) {
  // A cell's kind lives in the document's character records.
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  struct Case {
    uint16_t code;
    uint8_t kind, flags;
    int32_t gap;
  } cases[] = {
      {32, kKwpCharText, 0, 1},   {'a', kKwpCharText, 0, 0},    {32, kKwpCharField, 4, 1},
      {'a', kKwpCharField, 4, 0}, {32, kKwpCharField, 1, 0},    {32, kKwpCharMark, 4, 0},
  };
  for (const Case& c : cases) {
    KwpChar cell;
    cell.set(c.code, 0, c.kind, c.flags);
    EXPECT_EQ(IsWordGap_KWP(&cell), c.gap) << c.code << " kind " << int(c.kind) << " flags " << int(c.flags);
  }
  EXPECT_EQ(IsWordGap_KWP(nullptr), 0);
}

// A cell command applies to every cell of a block of cells (once per cell),
// to the caret's cell alone otherwise, and to none outside a table.
TEST_F(EditAnswers, ABlockOfCellsCountsItsCellsAndShowsItsHandles) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  if (KwpFrame* f = doc->m_caret.currentFrame()) {
    if (f->m_nType != kKwpFrameCell) EXPECT_EQ(KrGetApplyCellCount(), 0);
  }
  Command table(513, 513, 40);
  table.u16(0, 2).u16(2, 3);  // two rows of three cells at the caret
  Answers(table);
  KwpFrame* cellFrame = doc->m_caret.currentFrame();
  ASSERT_NE(cellFrame, nullptr);
  ASSERT_EQ(cellFrame->m_nType, kKwpFrameCell);
  EXPECT_EQ(KrGetApplyCellCount(), 1);
  KwpTableSelection& sel = doc->m_tableSel;
  sel.setView(&doc->m_view);
  ASSERT_TRUE(sel.selectWholeTable());
  EXPECT_EQ(KrGetApplyCellCount(), 6);
  // The host's selected-object record shows the block's handles: the bounds
  // of its cells on their page, in screen pixels.
  ASSERT_EQ(UpdateObjectInfo_KWP(), 1);
  const KwpSelectionRecord& rec = KrGetDocument()->m_kwpSelection;
  EXPECT_EQ(rec.nKind, 3);
  ASSERT_EQ(rec.nCount, 1);
  KrRect bounds = cellFrame->m_rect;
  for (KwpObjRing* ring : sel.rings()) {
    for (KwpObjNode* n = ring->firstNode(); n != nullptr; n = ring->nextNode(n)) {
      const KrRect& r = n->item->m_rect;
      bounds = KrRect(std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                      std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom));
    }
  }
  doc->m_view.docToScreenRect(cellFrame->storedPage(), &bounds);
  EXPECT_EQ(rec.rcHandles[0].left, bounds.left);
  EXPECT_EQ(rec.rcHandles[0].top, bounds.top);
  EXPECT_EQ(rec.rcHandles[0].right, bounds.right);
  EXPECT_EQ(rec.rcHandles[0].bottom, bounds.bottom);
}

// On a line of mixed writing directions the caret's character position is
// read at the anchor offset (unless there is none); elsewhere at the caret's.
TEST_F(EditAnswers, CharPosOfAMixedLineTakesTheAnchorOffset) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  KwpCaret& c = doc->m_caret;
  KwpLine* line = c.caretLine;
  for (int i = 0; line != nullptr && i < 200 && line->getCount() < 4; ++i) line = line->nextInFlow();
  if (line == nullptr || line->getCount() < 4) GTEST_SKIP() << "no line of text near the caret";
  c.setLine(line, 0, kKwpCaretInsert, false, false);
  int32_t x0 = 0, y0 = 0, x3 = 0, y3 = 0;
  ASSERT_EQ(KrGetCharPos_Editor(&x0, &y0), 1);
  c.setLine(line, 3, kKwpCaretInsert, false, false);
  ASSERT_EQ(KrGetCharPos_Editor(&x3, &y3), 1);
  ASSERT_NE(x0, x3);
  const uint8_t flags = line->m_nFlags1;
  c.setLine(line, 0, kKwpCaretInsert, false, false);
  c.anchorOffset = 3;
  int32_t x = 0, y = 0;
  ASSERT_EQ(KrGetCharPos_Editor(&x, &y), 1);
  EXPECT_EQ(x, x0);  // a plain line: the caret's offset
  line->m_nFlags1 = static_cast<uint8_t>(flags | 0x10);
  ASSERT_EQ(KrGetCharPos_Editor(&x, &y), 1);
  EXPECT_EQ(x, x3);
  c.anchorOffset = -1;
  ASSERT_EQ(KrGetCharPos_Editor(&x, &y), 1);
  EXPECT_EQ(x, x0);
  line->m_nFlags1 = flags;
}

// A selected frame's link: one of kind 1 (inside the document) is not for
// the host to follow, a web link is; a point on a frame whose text holds no
// link answers the frame's own web link.
TEST_F(EditAnswers, FrameLinksByKind) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  KwpPage* page = doc->getPageAt(1);
  ASSERT_NE(page, nullptr);
  KwpLine* first = page->getFirstTextLine();
  ASSERT_NE(first, nullptr);
  KwpFrame* frame = first->ownerFrame();
  ASSERT_NE(frame, nullptr);
  auto* field = new KwpField();
  field->linkKind = 1;
  field->target = KrString("Chapter2");
  field->displayText = KrString("see");
  field->linkWord = frame->m_nId;
  bool stored = false;
  doc->m_fields.add(field, &stored);
  ASSERT_TRUE(stored);
  frame->m_nFlags3 = static_cast<uint8_t>(frame->m_nFlags3 | 0x01);
  KrRect r = frame->m_rect;
  doc->m_view.docToScreenRect(frame->storedPage(), &r);
  doc->m_caret.setMode(kKwpCaretNone);
  doc->m_selFrames.append(frame);
  struct Case {
    int32_t kind;
    int32_t use;
  } cases[] = {{1, 0}, {2, 1}, {3, 1}, {4, 0}};
  for (const Case& c : cases) {
    field->linkKind = c.kind;
    int32_t use = -1, autoLink = 0, kind = 0, value = 0;
    uint8_t redraw = 0;
    std::vector<char> text(2083, 0), target(2083, 0);
    ASSERT_EQ(KrGetHyperLinkInfo_Editor(&use, text.data(), target.data(), &redraw, &autoLink, &kind, &value), 1)
        << c.kind;
    EXPECT_EQ(use, c.use) << c.kind;
    if (c.use == 1) EXPECT_STREQ(target.data(), "Chapter2");
  }
  doc->m_selFrames.remove(frame);
  field->linkKind = 2;
  std::vector<char> text(2083, 0), target(2083, 0);
  int32_t autoLink = 0, kind = 0, value = 0;
  const int32_t x = r.left + 2, y = r.top + 2;
  if (doc->m_view.frameAtScreenPoint(KrPoint(x, y), false, 0) != frame) GTEST_SKIP() << "the frame is not under its corner";
  EXPECT_EQ(KrGetHyperLinkInfoWithPos_Editor(x, y, text.data(), target.data(), &autoLink, &kind, &value), 1);
  EXPECT_STREQ(target.data(), "Chapter2");
}

// A link in the text: the host gets the text the run shows (not the text
// the link stored), and a link of kind 1 only when it is a phone number.
TEST_F(EditAnswers, TextLinksShowTheirRunAndPhoneNumbers) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  KwpLine* line = doc->m_caret.caretLine;
  for (int i = 0; line != nullptr && i < 200 && line->getCount() < 4; ++i) line = line->nextInFlow();
  if (line == nullptr || line->getCount() < 4) GTEST_SKIP() << "no line of text";
  auto* field = new KwpField();
  field->linkKind = KwpField::kWebAddress;
  field->target = KrString("http://example.org");
  field->displayText = KrString("stored");
  bool stored = false;
  const int32_t id = doc->m_fields.add(field, &stored);
  ASSERT_TRUE(stored);
  // The line's first three cells become the link's text, the fourth its end.
  const uint16_t shown[3] = {'a', 'b', 'c'};
  for (int32_t i = 0; i < 3; ++i) {
    KwpChar* c = line->getAt(i);
    c->set(shown[i], c->propIndex, kKwpCharField, 0x04);
  }
  KwpChar* end = line->getAt(3);
  end->set(static_cast<uint16_t>(id), end->propIndex, kKwpCharField, 0x02);
  doc->m_selFrames.clear(false);
  doc->m_caret.setLine(line, 1, kKwpCaretInsert, false, false);
  struct Case {
    int32_t kind;
    const char* target;
    int32_t use;
  } cases[] = {{KwpField::kWebAddress, "http://example.org", 1}, {1, "tel:0123", 1}, {1, "Chapter2", 0}};
  for (const Case& c : cases) {
    field->linkKind = c.kind;
    field->target = KrString(c.target);
    int32_t use = -1, autoLink = 0, kind = 0, value = 0;
    uint8_t redraw = 0;
    std::vector<char> text(2083, 0), target(2083, 0);
    ASSERT_EQ(KrGetHyperLinkInfo_Editor(&use, text.data(), target.data(), &redraw, &autoLink, &kind, &value), 1);
    EXPECT_EQ(use, c.use) << c.target;
    if (c.use == 1) {
      EXPECT_STREQ(text.data(), "abc") << c.target;
      EXPECT_STREQ(target.data(), c.target);
    }
  }
}

// The host's edit-status mask: what the caret, the history and the
// selection allow. A plain caret in text, a caret in a new table's cell
// after the edit (undo and modified now), then a block of the table's cells.
TEST_F(EditAnswers, EditStatusMaskFollowsCaretHistoryAndSelection) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  KwpLine* line = doc->m_caret.caretLine;
  ASSERT_NE(line, nullptr);
  doc->m_caret.setLine(line, 0, kKwpCaretInsert, false, false);
  int32_t status = 0;
  ASSERT_EQ(KrGetEditStauts_Editor(&status), 1);
  const uint32_t plain = static_cast<uint32_t>(status);
  EXPECT_EQ(plain & 0x3u, 0u) << std::hex << plain;      // no undo or redo yet
  EXPECT_EQ(plain & 0x10u, 0u) << std::hex << plain;     // not modified
  EXPECT_EQ(plain & 0x80008600u, 0x80008600u) << std::hex << plain;
  EXPECT_EQ(plain & 0x20u, 0u) << std::hex << plain;     // not in a table
  int32_t op[4] = {0, 0, 0, 0};
  KrGetKWPOpInfo_Editor(op);
  EXPECT_EQ(op[0], 1);
  EXPECT_EQ(static_cast<uint32_t>(op[1]) & ~0x40000u, plain);

  Command table(513, 513, 40);
  table.u16(0, 2).u16(2, 3);
  Answers(table);
  ASSERT_EQ(doc->m_caret.currentFrame()->m_nType, kKwpFrameCell);
  ASSERT_EQ(KrGetEditStauts_Editor(&status), 1);
  const uint32_t cell = static_cast<uint32_t>(status);
  EXPECT_EQ(cell & 0x2u, 0x2u) << std::hex << cell;      // the table can be undone
  EXPECT_EQ(cell & 0x10u, 0x10u) << std::hex << cell;    // modified
  EXPECT_EQ(cell & 0x80009620u, 0x80009620u) << std::hex << cell;

  KwpTableSelection& sel = doc->m_tableSel;
  sel.setView(&doc->m_view);
  ASSERT_TRUE(sel.selectWholeTable());
  ASSERT_EQ(KrGetEditStauts_Editor(&status), 1);
  const uint32_t block = static_cast<uint32_t>(status);
  EXPECT_EQ(block & 0xC00800u, 0xC00800u) << std::hex << block;
  EXPECT_EQ(block & 0x80000000u, 0u) << std::hex << block;  // the block took the caret's place
  KrGetKWPOpInfo_Editor(op);
  EXPECT_EQ(op[0], 7);
}

// The editor mode is the document's class while it may be edited, 0 while
// its edit lock or its password protects it.
TEST_F(EditAnswers, AProtectedDocumentIsNotInEditorMode) {
  const std::string path = KrCorpusDir() + "/docx/55733.docx";
  if (!Load(path)) GTEST_SKIP() << "cannot open " << path;
  KwpDoc* doc = KwpDoc::current();
  ASSERT_NE(doc, nullptr);
  const uint8_t lock = doc->m_bReadOnly, password = doc->m_bPasswordProtected;
  doc->m_bReadOnly = doc->m_bPasswordProtected = 0;
  EXPECT_EQ(KrGetEditorMode_Editor(), 1);
  doc->m_bReadOnly = 1;
  EXPECT_EQ(KrGetEditorMode_Editor(), 0);
  doc->m_bReadOnly = 0;
  doc->m_bPasswordProtected = 1;
  EXPECT_EQ(KrGetEditorMode_Editor(), 0);
  doc->m_bReadOnly = lock;
  doc->m_bPasswordProtected = password;
}
