// The exported slide and slide-show queries over no document, a text
// document and a presentation: each answers its fixed value where there is
// no deck or no such slide, and the deck's own values otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "kwp/model/document/KwpAnimation.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/document/KwpPage.h"
#include "kwp/model/frames/KwpFrame.h"
#include "kwp/model/frames/KwpFrameList.h"
#include "kwp/model/frames/KwpObjRing.h"
#include "kwp/slides/KwpSlideProperties.h"
#include "kwp/model/undo/KwpUndoSlides.h"
#include "tests/kwp/KwpModelFixture.h"
#include "viewer/state/KrDocView.h"
#include "viewer/state/KrEngineCommand.h"
#include "viewer/slides/KrSlideManager.h"
#include "viewer/slides/KrSlideShowDriving.h"

namespace {

enum class Doc { kNone, kText, kDeck };

class SlideQueries : public KwpModelTest {
 protected:
  void use(Doc d) {
    KrEngineContext* ctx = KrGetContext();
    ctx->m_pKwpDocument = doc();
    doc()->clear(true);
    if (d == Doc::kText) doc()->newDocument(kKwpDocText, 7);
    if (d == Doc::kDeck) {
      doc()->newDocument(kKwpDocPptx, 7);
      ASSERT_EQ(doc()->insertSlidePage(2), 1);
      doc()->getPageAt(2)->m_twoBytes[1] = 1;
      doc()->getPageAt(1)->m_nSlideLayout = 28;
      doc()->getPageAt(1)->m_nTransition = 58;
      doc()->getPageAt(1)->m_nTransitionDuration = 700;
      ASSERT_EQ(KwpSlideSetNotes(doc(), 1, u"Notes\r\nhere"), 1);
      ASSERT_EQ(KwpSlideSetBackgroundColour(doc(), 1, 0x00C08040), 1);
    }
    if (d == Doc::kNone) ctx->m_pKwpDocument = nullptr;
  }
  void TearDown() override {
    KrGetContext()->m_pKwpDocument = doc();
    KwpModelTest::TearDown();
  }
};

TEST_F(SlideQueries, FixedAnswersWithoutADeckAndTheDecksOwnOtherwise) {
  struct Row {
    Doc doc;
    int32_t slide;
    int32_t hidden, layout, background, effect, noteLength, animations, showing, last;
  };
  const Row rows[] = {
      {Doc::kNone, 1, 0, 0, -1, 0, 0, 0, 0, 1},
      {Doc::kText, 1, 0, 0, -1, 0, 0, 0, 0, 1},
      {Doc::kDeck, 1, 0, 4, 0x00C08040, 1, 13, 1, 0, 1},  // two paragraph ends of two units
      {Doc::kDeck, 2, 1, 7, -1, 1, 0, 1, 0, 1},  // a new slide's layout id 10
      {Doc::kDeck, 3, 0, 0, -1, 0, 0, 0, 0, 1},  // no such slide
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(static_cast<int>(r.doc)) + "/" + std::to_string(r.slide));
    use(r.doc);
    EXPECT_EQ(KrIsSlideHide_Editor(r.slide), r.hidden);
    EXPECT_EQ(KrGetSlideLayout_Editor(r.slide), r.layout);
    EXPECT_EQ(KrGetSlideBackgroundColor_Editor(r.slide), r.background);
    int32_t record[9] = {};
    EXPECT_EQ(KrGetSlideShowEffect_Editor(r.slide, record), r.effect);
    int32_t length = -1;
    // With a deck the length is answered (0 for a slide without notes).
    EXPECT_EQ(KrGetSlideNoteStringLen_editor(&length, r.slide), r.doc == Doc::kDeck ? 1 : 0);
    EXPECT_EQ(length, r.noteLength);
    int32_t count = -1;
    EXPECT_EQ(KrGetSlideAnimationCount_Editor(r.slide, &count), r.animations);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(KrIsSlideShowing(), r.showing);
    EXPECT_EQ(KrIsLastSlideShow(0), r.last);
    int32_t slide = -7, step = -7;
    EXPECT_EQ(KrGetSlideShowPlay(&slide, &step), 0);  // no viewer document: nothing written
    EXPECT_EQ(slide, -7);
    char path[16] = "x";
    EXPECT_EQ(KrGetSelectedVideoPath(path), -1);
    EXPECT_EQ(path[0], '\0');
    int32_t box[4] = {1, 2, 3, 4};
    EXPECT_EQ(KrGetSelectedVideoRect(&box[0], &box[1], &box[2], &box[3]), -1);
  }
}

TEST_F(SlideQueries, NotesComeWithoutTheirLastParagraphEnd) {
  use(Doc::kDeck);
  int32_t length = 0;
  ASSERT_EQ(KrGetSlideNoteStringLen_editor(&length, 1), 1);
  std::u16string buffer(static_cast<size_t>(length) + 1, u'?');
  ASSERT_EQ(KrGetSlideNoteString_Editor(reinterpret_cast<uint16_t*>(&buffer[0]), 1), 1);
  EXPECT_EQ(std::u16string(buffer.c_str()), u"Notes\r\nhere");
  EXPECT_EQ(KrGetSlideNoteString_Editor(reinterpret_cast<uint16_t*>(&buffer[0]), 2), 0);  // none
  EXPECT_EQ(buffer[0], u'\0');
  // The transition as stored (the random one stays 58) with its names.
  int32_t record[9] = {};
  ASSERT_EQ(KrGetSlideShowEffect_Editor(1, record), 1);
  EXPECT_EQ(record[1], 1);
  EXPECT_EQ(record[2], 58);
  EXPECT_EQ(record[3], 35);
  EXPECT_EQ(record[5], 700);
}

// The length the host sizes its buffer by counts the note's cells, a
// paragraph end as CR LF; the text comes without its last paragraph end
// (a note of nothing but that end keeps it) and never past that length.
TEST_F(SlideQueries, TheNoteLengthCountsCellsAndParagraphEnds) {
  use(Doc::kDeck);
  struct Row {
    const char16_t* notes;
    int32_t length;
    int32_t textAnswer;
    const char16_t* text;
  };
  const Row rows[] = {
      {u"", 0, 1, u""},  // one empty paragraph: no units for the buffer
      {u"a", 3, 1, u"a"},
      {u"a\r\nb", 6, 1, u"a\r\nb"},
      {u"a\r\n\r\nb", 8, 1, u"a\r\n\r\nb"},  // an empty paragraph between
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.notes, r.notes + std::char_traits<char16_t>::length(r.notes)));
    ASSERT_EQ(KwpSlideSetNotes(doc(), 2, r.notes), 1);
    int32_t length = -1;
    ASSERT_EQ(KrGetSlideNoteStringLen_editor(&length, 2), 1);
    EXPECT_EQ(length, r.length);
    std::u16string buffer(static_cast<size_t>(length) + 1, u'?');
    EXPECT_EQ(KrGetSlideNoteString_Editor(reinterpret_cast<uint16_t*>(&buffer[0]), 2), r.textAnswer);
    EXPECT_EQ(std::u16string(buffer.c_str()), std::u16string(r.text));
  }
}

// Moving an animation runs through the queued command: a number past the
// list is refused and nothing moves; a move inside it is one undo step.
TEST_F(SlideQueries, AnAnimationMovedPastTheListIsRefused) {
  use(Doc::kDeck);
  KwpAnimTree* tree = doc()->getPageAt(1)->ensureAnimTree();
  for (int32_t id : {11, 12}) {
    auto* e = new KwpAnimEffect();
    e->frameId = id;
    tree->add(e);
  }
  auto move = [](int32_t from, int32_t to) {
    alignas(8) uint8_t bytes[KrCommandSize(72)] = {};
    KrInitCommand(bytes, 1045, sizeof bytes, 1045, nullptr);
    KrPutI32(KrPayload(bytes), 0, 1);
    KrPutI32(KrPayload(bytes), 4, from);
    KrPutI32(KrPayload(bytes), 8, to);
    return KrRunSlideManager(reinterpret_cast<KrEngineCommand*>(bytes));
  };
  auto order = [&] {
    KwpAnimTree* t = doc()->getPageAt(1)->m_pAnimTiming;
    return std::to_string(t->effectAt(1)->frameId) + "," + std::to_string(t->effectAt(2)->frameId);
  };
  struct Case {
    int32_t from, to, answer;
    const char* order;
  };
  for (const Case& c : {Case{1, 3, 0, "11,12"}, Case{3, 1, 0, "11,12"}, Case{0, 1, 0, "11,12"},
                        Case{1, 1, 0, "11,12"}, Case{1, 2, 1, "12,11"}}) {
    EXPECT_EQ(move(c.from, c.to), c.answer) << c.from << "->" << c.to;
    EXPECT_EQ(order(), c.order) << c.from << "->" << c.to;
  }
  int32_t count = 0;
  KrGetSlideAnimationCount_Editor(1, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(doc()->m_undo.undo(doc(), &doc()->m_view), 1);
  EXPECT_EQ(order(), "11,12");
}

// The animation pane's add and change: a new effect goes on the one
// selected object, the host's codes become the stored preset and subtype
// (and read back the same), options a code does not take are refused, a
// change that changes nothing answers 0 and a change to no effect deletes.
TEST_F(SlideQueries, AnimationsAreAddedToTheSelectedObjectAndChanged) {
  use(Doc::kDeck);
  KwpPage* page = doc()->getPageAt(1);
  KwpFrame* box = doc()->createFrame(kKwpFrameTextBox);
  box->setContent(box->createContent(kKwpFrameTextBox));
  box->m_rect = KrRect(100, 100, 2000, 1000);
  box->setPage(page, 0);
  doc()->m_floatFrames.insertByOrder(box, kKwpOrderAppend);
  // slide, n, code, direction, option 2, option 3, option 4, category, start, timings.
  auto edit = [](std::initializer_list<int32_t> words) {
    alignas(8) uint8_t bytes[KrCommandSize(72)] = {};
    KrInitCommand(bytes, 1043, sizeof bytes, 1043, nullptr);
    const int32_t at[] = {0, 4, 12, 16, 20, 24, 28, 32, 36, 40, 44};
    int i = 0;
    for (int32_t w : words) KrPutI32(KrPayload(bytes), at[i++], w);
    return KrRunSlideManager(reinterpret_cast<KrEngineCommand*>(bytes));
  };
  auto count = [] {
    int32_t n = -1;
    KrGetSlideAnimationCount_Editor(1, &n);
    return n;
  };
  EXPECT_EQ(edit({1, 0, 3, 1, 0, 0, 0, 2, 0}), 0) << "nothing selected";
  doc()->m_selFrames.append(box);
  struct Row {
    std::initializer_list<int32_t> words;
    int32_t answer, count;
    int32_t code, direction, category, start, timingA;
  };
  const Row rows[] = {
      {{1, 0, 3, 9, 0, 0, 0, 2, 0}, 0, 0},           // a wipe has no direction 9
      {{1, 0, 36, 0, 0, 0, 0, 2, 0}, 0, 0},          // no such code
      {{1, 0, 3, 1, 0, 0, 0, 4, 0}, 0, 0},           // no such category
      {{1, 0, 0, 0, 0, 0, 0, 2, 0}, 0, 0},           // a new effect needs one
      {{1, 0, 3, 1, 0, 0, 0, 2, 1}, 1, 1, 3, 1, 2, 1},  // with the previous, on an empty slide
      {{1, 0, 33, 12, 0, 0, 0, 3, 0}, 1, 2, 33, 12, 3, 0},
      {{1, 2, 33, 12, 0, 0, 0, 3, 0, 500}, 1, 2, 33, 12, 3, 0, 500},
      {{1, 2, 33, 12, 0, 0, 0, 3, 0, 500}, 0, 2, 33, 12, 3, 0, 500},  // the same again
      {{1, 2, 9, 20, 0, 0, 0, 3, 2, 500}, 1, 2, 9, 20, 3, 2, 500},
      {{1, 1, 0, 0, 0, 0, 0, 2, 0}, 1, 1, 9, 20, 3, 2, 500},  // no effect: effect 1 goes
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(*(r.words.begin() + 2)) + " n " + std::to_string(*(r.words.begin() + 1)));
    EXPECT_EQ(edit(r.words), r.answer);
    ASSERT_EQ(count(), r.count);
    if (r.count == 0) continue;
    int32_t record[16] = {};
    ASSERT_EQ(KrGetSlideAnimation_Editor(1, r.count, record), 1);
    EXPECT_EQ(record[4], r.code);
    EXPECT_EQ(record[5], r.direction);
    EXPECT_EQ(record[9], r.category);
    EXPECT_EQ(record[10], r.start);
    EXPECT_EQ(record[11], r.timingA);
    EXPECT_EQ(record[15], box->m_nId);
  }
  // The effect left is the changed one, after its predecessor went: the
  // tree keeps one click group for it.
  EXPECT_EQ(page->m_pAnimTiming->clickCount(), 1);
  EXPECT_EQ(doc()->m_undo.undo(doc(), &doc()->m_view), 1);
  EXPECT_EQ(count(), 2) << "the delete undoes";
  doc()->m_selFrames.clear(false);
}

// The notes as UTF-8 (cut between characters), their length and their
// wide text; the transition record; each with its answer without a deck.
TEST_F(SlideQueries, NotesAsUtf8AndTheTransitionRecord) {
  use(Doc::kNone);
  char buffer[32] = "x";
  EXPECT_EQ(KrGetSlideNoteString(buffer, sizeof buffer, 1), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(KrGetSlideNoteStringLength(1), 0);
  EXPECT_EQ(KrGetSlideNoteStringEditor_Ex(1), nullptr);
  int32_t record[kKrTransitionWords] = {9, 9, 9, 9, 9};
  EXPECT_EQ(KrGetTransitionEffectInfo(1, record), -1);

  use(Doc::kDeck);
  EXPECT_EQ(KrGetSlideNoteStringLength(1), 13);  // the last paragraph end counted
  ASSERT_EQ(KrGetSlideNoteString(buffer, sizeof buffer, 1), 1);
  EXPECT_STREQ(buffer, "Notes\r\nhere");
  const uint16_t* wide = KrGetSlideNoteStringEditor_Ex(1);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide)), u"Notes\r\nhere");
  ASSERT_EQ(KwpSlideSetNotes(doc(), 1, u"\u00E9t\u00E9"), 1);  // two bytes a letter
  char four[5];
  ASSERT_EQ(KrGetSlideNoteString(four, sizeof four, 1), 1);
  EXPECT_STREQ(four, "\xC3\xA9t");  // the second letter does not fit whole
  EXPECT_EQ(KrGetSlideNoteString(buffer, sizeof buffer, 2), 0);  // a slide without notes

  EXPECT_EQ(KrGetTransitionEffectInfo(1, record), -4);  // no document on view
  KrDocView view;
  KrDocView* const before = KrGetContext()->m_pDocument;
  KrGetContext()->m_pDocument = &view;
  EXPECT_EQ(KrGetTransitionEffectInfo(1, record), 0);
  EXPECT_EQ(record[0], 58);
  EXPECT_EQ(record[1], 700);
  EXPECT_EQ(KrGetTransitionEffectInfo(3, record), -5);
  EXPECT_EQ(KrGetTransitionEffectInfo(0, record), -5);
  KrGetContext()->m_pDocument = before;
}

// Whether a move of the show plays an effect: the target's transition, a
// first effect that starts with its slide, and targets outside the deck.
TEST_F(SlideQueries, NoneEffectByTargetSlide) {
  use(Doc::kNone);
  EXPECT_EQ(KrIsNoneEffect(3, 0), 1);
  use(Doc::kDeck);
  doc()->m_view.currentPage = 1;
  struct Case {
    int32_t direction, page, answer;
  } cases[] = {
      {3, 0, 0},   // slide 1 has a transition
      {2, 0, 1},   // slide 2 has none
      {4, 0, 1},   // the last is slide 2
      {1, 0, 1},   // nothing before slide 1
      {5, 1, 0},
      {5, 9, 1},   // no such slide
      {7, 0, 0},   // the current slide again
  };
  for (const Case& c : cases) EXPECT_EQ(KrIsNoneEffect(c.direction, c.page), c.answer) << c.direction;
  auto* first = new KwpAnimEffect();
  first->startType = kKwpAnimWithPrevious;
  doc()->getPageAt(2)->ensureAnimTree()->add(first);
  EXPECT_EQ(KrIsNoneEffect(2, 0), 0);  // it starts with the slide
  EXPECT_EQ(KrStopFlicking(), 0);
}

// The animation records turn the stored presets back into the host's codes.
TEST_F(SlideQueries, AnimationRecordsCarryTheHostCodes) {
  use(Doc::kDeck);
  struct Stored {
    int32_t preset, subtype, category, start;
  } stored[] = {{1, 4, 2, kKwpAnimOnClick}, {62, 0, 2, kKwpAnimWithPrevious}, {3, 11, 3, kKwpAnimAfterPrevious},
                {99, 0, 1, kKwpAnimOnClick}};
  KwpAnimTree* tree = doc()->getPageAt(1)->ensureAnimTree();
  for (const Stored& s : stored) {
    auto* e = new KwpAnimEffect();
    e->preset = s.preset, e->subtype = s.subtype, e->category = s.category, e->startType = s.start;
    e->timingA = 500, e->timingB = 20, e->frameId = 4242;  // no such frame
    tree->add(e);
  }
  int32_t one[kKrSlideAnimWords];
  EXPECT_EQ(KrGetSlideAnimation_Editor(1, 0, one), 0);
  EXPECT_EQ(KrGetSlideAnimation_Editor(1, 5, one), 0);
  EXPECT_EQ(KrGetSlideAnimation_Editor(2, 1, one), 0);
  std::fill(one, one + kKrSlideAnimWords, -7);
  ASSERT_EQ(KrGetSlideAnimation_Editor(1, 3, one), 1);
  // word: 1 slide, 2 number, 4 code, 5 direction, 6 option 2, 9 category, 10 start, 11-13
  EXPECT_EQ(std::vector<int32_t>(one + 1, one + 14),
            (std::vector<int32_t>{1, 3, -7, 7, 21, 2, 0, 0, 3, 2, 500, 20, 1}));
  EXPECT_EQ(one[14], -7);  // no target frame: left as it was
  EXPECT_EQ(one[15], -7);

  int32_t list[4 * kKrSlideAnimWords] = {};
  EXPECT_EQ(KrGetSlideAnimationList_Editor(1, 5, list), 0);
  ASSERT_EQ(KrGetSlideAnimationList_Editor(1, 4, list), 1);
  const int32_t codes[4] = {3, 4, 7, 40}, directions[4] = {1, 18, 21, 0}, starts[4] = {0, 1, 2, 0};
  const int32_t clicks[4] = {1, 1, 1, 2};  // the first effect waits for a click
  for (int i = 0; i < 4; ++i) {
    const int32_t* r = list + kKrSlideAnimWords * i;
    EXPECT_EQ(r[2], i + 1);
    EXPECT_EQ(r[4], codes[i]) << i;
    EXPECT_EQ(r[5], directions[i]) << i;
    EXPECT_EQ(r[10], starts[i]) << i;
    EXPECT_EQ(r[13], clicks[i]) << i;
  }
}

// The handler reads no further than the host's record of each type (the
// sizes the host's slide functions send).
TEST(SlideManagerEvents, RecordSizesAreTheHostsOwn) {
  struct Row {
    uint16_t type;
    size_t size;
  };
  const Row rows[] = {{1024, 12}, {1025, 12}, {1027, 12}, {1028, 12}, {1029, 12}, {1039, 12},
                      {1040, 12}, {1041, 12}, {1026, 24}, {1031, 4112}, {1032, 36}, {1042, 36},
                      {1043, 64}, {1044, 64}, {1045, 64}, {1034, 0}, {7, 0}};
  for (const Row& r : rows) EXPECT_EQ(KrSlideManagerEventSize(r.type), r.size) << r.type;
}

}  // namespace
