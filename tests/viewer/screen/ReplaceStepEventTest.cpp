// The word processor's one-step find and replace driven the host's way: a
// plain text opened through the event entry, then GUI event 535 records
// (the operation, the direction and two UTF-16 texts) find the next match
// and replace it, and the host hears each step's result.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/context/KrEngineContext.h"
#include "kwp/model/caret/KwpCaret.h"
#include "kwp/model/document/KwpDoc.h"
#include "kwp/model/text/KwpLine.h"
#include "tests/viewer/KrDispatcherTestSupport.h"
#include "thread/KrThreadManager.h"
#include "viewer/dispatch/KrEditEventHandlers.h"

namespace {

using kr_test::Event;
using kr_test::Recorder;

using kr_test::OpenRecord;

// Event 535: +2 the operation (0 find next, 1 replace), +6 the direction
// (1 forward, 2 backward), +18 the find text and +278 the replacement, each
// UTF-16 in 130 units.
Event StepRecord(uint16_t op, int32_t direction, const std::u16string& find,
                 const std::u16string& replace) {
  Event e(535, 538);
  e.u16(2, op).i32(6, direction);
  std::memcpy(&e.bytes.at(18), find.data(), find.size() * 2);
  std::memcpy(&e.bytes.at(278), replace.data(), replace.size() * 2);
  return e;
}

class ReplaceStepEventTest : public kr_test::OpeningFixture {
 protected:
  // Opens a text of one line and waits for its load.
  bool Open(const std::string& line) {
    // One file per test: the tests of this binary may run side by side.
    const std::string path =
        testing::TempDir() + "krstep-" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    std::ofstream(path, std::ios::binary) << line << "\n";
    if (kr_test::Send(OpenRecord(path)) != 1) return false;
    for (int ticks = 0; ticks < 2000 && !Settled(); ++ticks) kr_test::Send(Event(46, 8));
    Recorder::get().takeMessages();
    return Settled();
  }
  // Sends a step and returns the value of its answer (event 535, code
  // 535), -1 when none came.
  int32_t Step(const Event& e) {
    if (kr_test::Send(e) != 1) return -1;
    for (int ticks = 0; ticks < 200; ++ticks) {
      for (const auto& m : Recorder::get().takeMessages()) {
        if (m.event == 535 && m.code == 535) return m.value;
      }
      kr_test::Send(Event(46, 8));
    }
    return -1;
  }
  std::string Text() {
    std::string s;
    KwpDoc* doc = ctx->m_pKwpDocument;
    for (KwpLine* l = doc != nullptr ? doc->getFirstBodyLine() : nullptr; l != nullptr; l = l->nextInFlow()) {
      for (int32_t i = 0; i < l->getCount(); ++i) {
        const uint16_t c = l->getAt(i)->code;
        if (c >= 32 && c < 127) s += static_cast<char>(c);
      }
    }
    return s;
  }
};

TEST_F(ReplaceStepEventTest, FindThenReplaceStepsAnswerTheHost) {
  ASSERT_TRUE(Open("one cat two cat three"));
  // Find: the first match is selected (1); replace: it becomes dog and the
  // next match is selected (51); replace again: the last one goes and the
  // run has nothing more (2 or 16 end it).
  EXPECT_EQ(Step(StepRecord(0, 1, u"cat", u"")), 1);
  EXPECT_EQ(Step(StepRecord(1, 1, u"cat", u"dog")), 51);
  EXPECT_EQ(Text(), "one dog two cat three");
  const int32_t last = Step(StepRecord(1, 1, u"cat", u"dog"));
  EXPECT_TRUE(last == 51 || last == 16 || last == 2) << last;
  EXPECT_EQ(Text(), "one dog two dog three");
  // No find text, or an operation other than 0 and 1: nothing is done and
  // the host hears nothing.
  EXPECT_EQ(Step(StepRecord(0, 1, u"", u"")), -1);
  EXPECT_EQ(Step(StepRecord(7, 1, u"dog", u"cat")), -1);
  EXPECT_EQ(Text(), "one dog two dog three");
  // A record shorter than its fields is refused before it is queued.
  Event small = StepRecord(0, 1, u"dog", u"");
  EXPECT_EQ(KrSetGUIEventSized(small.data(), 100, kr_test::CallbackA), -259);
}

// A step run that comes back to where it started says so: forwards with
// 50, backwards it ends with 16. A run whose next match lies after the
// start on the start line goes on.
TEST_F(ReplaceStepEventTest, AStepThatComesRoundToItsStartSaysSo) {
  ASSERT_TRUE(Open("one cat two"));
  EXPECT_EQ(Step(StepRecord(0, 1, u"cat", u"")), 1);
  EXPECT_EQ(Step(StepRecord(0, 1, u"cat", u"")), 50);
  ASSERT_TRUE(Open("one cat two"));
  EXPECT_EQ(Step(StepRecord(0, 2, u"cat", u"")), 1);
  EXPECT_EQ(Step(StepRecord(0, 2, u"cat", u"")), 16);
  // Replacing with a longer text: the second match moved on by the
  // difference and is not taken for the start.
  ASSERT_TRUE(Open("cat cat cat"));
  EXPECT_EQ(Step(StepRecord(0, 1, u"cat", u"")), 1);
  EXPECT_EQ(Step(StepRecord(1, 1, u"cat", u"mouse")), 51);
  EXPECT_EQ(Step(StepRecord(1, 1, u"cat", u"mouse")), 51);
  EXPECT_EQ(Text(), "mouse mouse cat");
  // A run that starts after the caret's first match: going on past the
  // text's end it meets a match before its start on the start line, and
  // has come round there.
  ASSERT_TRUE(Open("cat one cat"));
  KwpDoc* doc = ctx->m_pKwpDocument;
  ASSERT_NE(doc, nullptr);
  KwpLine* line = doc->getFirstBodyLine();
  ASSERT_NE(line, nullptr);
  doc->m_caret.setLine(line, 5, kKwpCaretInsert, false, false);
  EXPECT_EQ(Step(StepRecord(0, 1, u"cat", u"")), 1);
  EXPECT_EQ(doc->m_caret.anchorOffset, 8);
  EXPECT_EQ(Step(StepRecord(0, 1, u"cat", u"")), 50);
}

}  // namespace
