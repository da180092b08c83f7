// The GUI-event handler table, row by row: the command each event type
// posts and its least length, the guard that refuses it, and whether the
// event answers 1 even when the queue refuses the record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/context/KrEventQueue.h"
#include "viewer/KrDispatcherTestSupport.h"

using namespace kr_test;

namespace {

// None; R ready; RT ready and no page-thumbnail run; S not suspended; SD
// not suspended and a loaded document.
enum Guard { kNone, kR, kRT, kS, kSD };

// One row ties the event type the host sends to the command code found in the dispatched record.
// The two can differ: event 28 posts code 19, and events 30, 31 and 32 share code 7. The tests
// below walk the whole table, so a new row is covered by each of them without further code.
struct Row {
  uint16_t type;
  uint16_t code;
  uint32_t size32;  // the least 32-bit-target length: a record that keeps the
                    // event's own offsets may be longer
  Guard guard;
  // Matters when the queue is full: event 292 then still answers 1, while event 288 answers -261.
  // The record is dropped in both cases.
  bool alwaysOne;
};

// The slide note's input (event 1031) runs as command 1030, and
// ISlideManage's kind 0 (event 1030) as command 1031.

constexpr Row kRows[] = {
    {28, 19, 28, kRT, false}, {30, 7, 16, kRT, false}, {31, 7, 16, kRT, false}, {32, 7, 16, kRT, false}, {33, 8, 28, kNone, false},
    {39, 21, 24, kRT, false}, {52, 18, 24, kRT, false}, {53, 20, 24, kRT, false}, {56, 27, 16, kR, false}, {57, 26, 40, kR, false},
    {59, 28, 16, kR, false}, {60, 29, 1292, kNone, false}, {61, 30, 24, kR, false}, {71, 50, 44, kSD, false},
    {106, 59, 28, kR, false}, {108, 61, 16, kR, false}, {109, 62, 12, kNone, false}, {288, 288, 12, kNone, false},
    {110, 63, 836, kR, false}, {111, 64, 28, kR, false}, {112, 65, 12, kR, false},
    {256, 256, 24, kR, false}, {257, 257, 24, kR, false}, {258, 258, 24, kR, false}, {259, 259, 24, kR, false}, {260, 260, 24, kR, false},
    {263, 263, 12, kNone, false}, {264, 264, 12, kNone, false}, {308, 308, 12, kNone, false},
    {265, 265, 12, kNone, false}, {266, 266, 12, kNone, false}, {267, 267, 12, kNone, false}, {268, 268, 12, kNone, false},
    {269, 269, 12, kNone, false}, {270, 270, 12, kNone, false}, {271, 271, 12, kNone, false},
    {272, 272, 20, kNone, false}, {273, 273, 20, kNone, false}, {274, 274, 20, kNone, false}, {275, 275, 20, kNone, false},
    {276, 276, 20, kNone, false}, {277, 277, 20, kNone, false}, {278, 278, 20, kNone, false}, {279, 279, 20, kNone, false},
    {280, 280, 20, kNone, false}, {281, 281, 20, kNone, false}, {282, 282, 20, kNone, false}, {283, 283, 20, kNone, false},
    {344, 343, 20, kNone, false}, {284, 284, 32, kNone, false},
    {285, 285, 28, kNone, false}, {286, 286, 28, kNone, false}, {287, 287, 28, kNone, false}, {336, 336, 28, kNone, false},
    {337, 337, 28, kNone, false}, {338, 338, 28, kNone, false}, {345, 344, 28, kNone, false}, {360, 360, 28, kNone, false},
    {289, 289, 76, kNone, false}, {290, 290, 76, kNone, false}, {307, 307, 76, kNone, false},
    {292, 292, 12, kNone, true}, {293, 293, 12, kNone, true}, {304, 304, 12, kNone, true}, {356, 356, 12, kNone, true},
    {294, 294, 76, kNone, true}, {309, 309, 76, kNone, true}, {295, 295, 28, kNone, true}, {296, 296, 24, kNone, true},
    {297, 297, 16, kNone, true}, {298, 298, 24, kNone, true}, {299, 299, 68, kNone, false}, {310, 310, 68, kNone, false},
    {300, 300, 24, kNone, false}, {301, 301, 12, kNone, false}, {302, 302, 12, kNone, false}, {303, 303, 20, kNone, false},
    {305, 305, 68, kNone, true}, {306, 306, 44, kNone, true}, {311, 311, 20, kNone, true}, {313, 313, 16, kNone, false},
    {320, 320, 16, kNone, true}, {343, 341, 16, kNone, true}, {322, 322, 16, kNone, true}, {323, 323, 16, kNone, true},
    {327, 327, 16, kNone, true}, {328, 328, 16, kNone, true}, {329, 329, 16, kNone, true}, {324, 324, 16, kNone, true},
    {325, 325, 16, kNone, true}, {326, 326, 40, kNone, false}, {340, 326, 40, kNone, false}, {342, 340, 1888, kNone, true},
    {352, 352, 16, kNone, false}, {353, 353, 400, kNone, false}, {354, 354, 140, kNone, true}, {355, 355, 24, kNone, true},
    {358, 358, 24, kNone, true}, {357, 357, 24, kNone, false}, {359, 359, 88, kNone, false}, {361, 361, 12, kNone, true},
    {512, 512, 2112, kNone, false}, {513, 513, 40, kNone, false}, {514, 514, 32, kNone, false},
    {515, 515, 16, kNone, false}, {516, 516, 16, kNone, false}, {517, 517, 16, kNone, false}, {518, 518, 16, kNone, false},
    {519, 519, 12, kNone, false}, {520, 520, 16, kNone, false}, {521, 521, 16, kNone, false}, {565, 565, 16, kNone, false},
    {522, 522, 12, kNone, false}, {523, 523, 12, kNone, false}, {524, 524, 12, kNone, false},
    {525, 525, 20, kNone, false}, {526, 526, 20, kNone, false}, {527, 527, 20, kNone, false}, {528, 528, 20, kNone, false},
    {546, 546, 20, kNone, false}, {547, 547, 20, kNone, false}, {548, 548, 20, kNone, false},
    {529, 529, 12, kNone, false}, {530, 530, 12, kNone, false}, {531, 531, 144, kNone, false}, {532, 532, 4180, kNone, false},
    {533, 533, 24, kNone, false}, {534, 534, 40, kNone, false}, {544, 544, 40, kNone, false}, {535, 535, 548, kNone, false},
    {537, 537, 24, kNone, true}, {538, 538, 536, kNone, true}, {539, 539, 16, kNone, true}, {540, 540, 20, kNone, true},
    {542, 542, 44, kNone, true}, {543, 543, 14680, kNone, true}, {549, 549, 16, kNone, false}, {550, 550, 52, kNone, false},
    {551, 551, 12, kNone, false}, {552, 552, 12, kNone, false}, {553, 553, 12, kNone, false}, {563, 563, 12, kNone, false},
    {560, 560, 24, kNone, false}, {561, 561, 40, kNone, false}, {562, 562, 40, kNone, false}, {564, 564, 20, kNone, false},
    {566, 566, 20, kNone, false}, {567, 567, 20, kNone, false}, {568, 568, 32, kNone, false}, {569, 569, 536, kNone, false},
    {576, 576, 12, kNone, true}, {577, 577, 20, kNone, false}, {578, 578, 12, kNone, false}, {579, 579, 12, kNone, false},
    {580, 580, 12, kNone, false}, {585, 585, 28, kR, false}, {592, 592, 40, kR, false},
    {595, 595, 16, kNone, false},
    {768, 768, 24, kNone, false}, {769, 769, 24, kNone, false}, {770, 770, 32, kNone, false}, {806, 806, 32, kNone, false},
    {771, 771, 16, kNone, false}, {772, 772, 12, kNone, false}, {774, 774, 12, kNone, false}, {775, 775, 12, kNone, false},
    {776, 776, 12, kNone, false}, {784, 784, 12, kNone, false}, {785, 785, 12, kNone, false}, {786, 786, 12, kNone, false},
    {788, 788, 12, kNone, false}, {791, 791, 12, kNone, false}, {773, 773, 120, kNone, false},
    {777, 777, 16, kNone, false}, {778, 778, 16, kNone, false}, {779, 779, 16, kNone, false}, {780, 780, 16, kNone, false},
    {781, 781, 16, kNone, false}, {782, 782, 16, kNone, false}, {783, 783, 16, kNone, false}, {787, 787, 28, kNone, false},
    {789, 789, 768, kRT, false}, {793, 793, 768, kRT, false}, {790, 790, 364, kNone, false}, {792, 792, 16, kNone, false},
    {794, 798, 24, kNone, false}, {795, 799, 24, kNone, false}, {796, 794, 20, kNone, false}, {797, 795, 120, kNone, false},
    {798, 796, 24, kNone, false}, {799, 797, 48, kNone, false}, {800, 800, 1552, kRT, false}, {801, 801, 12, kRT, false},
    {802, 802, 12, kRT, false}, {803, 803, 12, kRT, false}, {804, 804, 16, kNone, false}, {807, 807, 16, kNone, false},
    {808, 808, 356, kNone, false}, {809, 809, 232, kNone, false}, {817, 817, 1100, kR, false}, {818, 818, 16, kNone, false},
    {819, 819, 16, kNone, false}, {820, 821, 184, kNone, false}, {841, 820, 40, kRT, false}, {848, 822, 1040, kNone, false},
    {849, 823, 4180, kNone, false}, {850, 824, 24, kNone, false},
    {1024, 1024, 20, kNone, false}, {1025, 1025, 20, kNone, false}, {1027, 1027, 20, kNone, false},
    {1028, 1028, 20, kNone, false}, {1029, 1029, 20, kNone, false}, {1030, 1031, 20, kNone, false},
    {1041, 1041, 20, kNone, false}, {1046, 1046, 20, kNone, false}, {1047, 1047, 20, kNone, false},
    {1048, 1048, 20, kNone, false}, {1026, 1026, 32, kNone, false}, {1031, 1030, 4120, kNone, false},
    {1032, 1032, 44, kNone, false}, {1033, 1033, 44, kNone, false}, {1034, 1034, 44, kNone, false},
    {1035, 1035, 44, kNone, false}, {1036, 1036, 44, kNone, false}, {1037, 1037, 44, kNone, false},
    {1049, 1049, 44, kNone, false}, {1038, 1038, 28, kNone, false}, {1039, 1039, 20, kNone, false},
    {1040, 1040, 20, kNone, false}, {1042, 1042, 40, kNone, false}, {1043, 1043, 72, kNone, false},
    {1044, 1044, 72, kNone, false}, {1045, 1045, 72, kNone, false}, {1056, 1056, 12, kNone, false},
    {1280, 1280, 20, kR, false}, {1281, 1281, 12, kR, false}, {1282, 1282, 12, kR, false}, {1290, 1290, 12, kR, false},
    {1292, 1292, 12, kR, false}, {1283, 1283, 16, kR, false}, {1284, 1284, 16, kR, false}, {1285, 1285, 16, kR, false},
    {1286, 1286, 16, kR, false}, {1287, 1287, 16, kR, false}, {1289, 1289, 16, kR, false}, {1288, 1288, 20, kR, false},
    {1291, 1291, 1616, kR, false}, {1538, 54, 24, kS, false}, {1539, 55, 24, kS, false}, {1540, 53, 20, kR, false},
    {1542, 1538, 48, kR, false}, {1543, 1539, 16, kS, false}, {1544, 1540, 16, kR, false}, {1545, 1541, 16, kS, false},
    {1555, 1555, 12, kR, false},
};

// One started engine serves all rows of a test, so a row is only independent of the one before it
// if Fresh runs first.
class HandlerTable : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Start();
  }
  // Brings back the state in which each guard passes: document loaded, no thumbnail run, not
  // suspended, nothing queued. A condition added to the guards has to be reset here too, or one
  // row's refusal leaks into the next.
  void Fresh() {
    // Assigns a new KrDocView and sets it loaded, which undoes the m_bLoaded = 0 of the "document
    // not loaded" refusal.
    OpenDocument(1);
    ctx->m_gesture.clear();
    ctx->m_ThumbRequest.nState = 0;
    ctx->m_bSuspended = 0;
    KrQueueClear();
    Recorder::get().clear();
  }
  // Fills the queue's 32 slots with records no command serves.
  void FillQueue() {
    // 4000 is neither a type nor a code in kRows, so a filler that gets dispatched can't be
    // mistaken for the record of the row under test.
    KrEngineCommand filler{};
    filler.nCode = 4000;
    // The filler is a bare header. The observer copies nLength bytes from a dispatched record, so
    // the length must not claim a payload that isn't there.
    filler.nLength = kKrCommandHeaderSize;
    filler.nEventType = 4000;
    // Posting is expected to answer 1 until no slot is free. Nothing in the loop drains the queue,
    // so the first other answer is what ends it.
    while (KrQueuePost(&filler) == 1) {
    }
  }
};

TEST_F(HandlerTable, EveryRowPostsItsCommand) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.type);
    Fresh();
    // The event is zero apart from its type. Its 16000 bytes exceed the largest size32 in the
    // table (14680, event 543), so one size does for all rows.
    EXPECT_EQ(Send(Event(row.type, 16000)), 1);
    const auto run = Recorder::get().takeDispatched();
    // The assertion guards the run[0] reads below. When it fails it leaves the test, so later rows
    // go unchecked, whereas a failed EXPECT lets the loop go on.
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].code, row.code);
    // The record keeps the host's event type beside the command code. That tells apart rows which
    // post the same code, such as events 326 and 340, both code 326.
    EXPECT_EQ(run[0].eventType, row.type);
    // size32 is a 32-bit-target length, so it goes through KrCommandSize before it is compared
    // with the length of the record in this build.
    EXPECT_GE(run[0].length, KrCommandSize(row.size32));
  }
}

// Breaks one condition at a time from a passing state, so the status can be traced to that
// condition alone. A kRT row is tried twice, unloaded and with thumbnails running; a kS row only
// once, suspended.
TEST_F(HandlerTable, GuardsRefuseAndPostNothing) {
  for (const Row& row : kRows) {
    if (row.guard == kNone) continue;
    SCOPED_TRACE(row.type);
    struct Refusal {
      const char* name;
      bool applies;
      // A plain function pointer suffices because the lambdas capture nothing; the context and the
      // document are passed in.
      void (*set)(KrEngineContext*, KrDocView*);
      int32_t status;
    };
    // Rows with kNone were skipped above, so "not kS" here means kR, kRT or kSD, the guards that
    // need a loaded document. Suspension has its own status, -258; the other two refusals share
    // -257.
    const Refusal refusals[] = {
        {"document not loaded", row.guard != kS,
         [](KrEngineContext*, KrDocView* d) { d->m_bLoaded = 0; }, -257},
        {"suspended", row.guard == kS || row.guard == kSD,
         [](KrEngineContext* c, KrDocView*) { c->m_bSuspended = 1; }, -258},
        {"page thumbnails running", row.guard == kRT,
         [](KrEngineContext* c, KrDocView*) { c->m_ThumbRequest.nState = 2; }, -257},
    };
    for (const Refusal& r : refusals) {
      if (!r.applies) continue;
      SCOPED_TRACE(r.name);
      Fresh();
      // Has to follow Fresh, which would otherwise reset the very condition being broken.
      r.set(ctx, &doc);
      EXPECT_EQ(Send(Event(row.type, 16000)), r.status);
      EXPECT_TRUE(Recorder::get().takeDispatched().empty());
      // An empty dispatch list would also fit a record that was posted but has not run yet.
      // Finding nothing in the queue rules that out.
      EXPECT_EQ(KrQueuePeekNewest(), nullptr);
    }
  }
}

// The view modes and the stream open empty the queue before they post.
bool ClearsTheQueueFirst(uint16_t type) { return (type >= 256 && type <= 260) || type == 817; }

TEST_F(HandlerTable, AFullQueueIsReportedUnlessTheRowAnswersOne) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.type);
    // For these types a full queue is no obstacle: the fillers are discarded before the post, so
    // the event answers 1 and exactly one record runs. Had the fillers survived, they would show
    // up in the dispatched list and the count would not be 1.
    if (ClearsTheQueueFirst(row.type)) {
      Fresh();
      FillQueue();
      EXPECT_EQ(Send(Event(row.type, 16000)), 1);
      const auto run = Recorder::get().takeDispatched();
      ASSERT_EQ(run.size(), 1u) << "only the new record is left to run";
      EXPECT_EQ(run[0].eventType, row.type);
      continue;
    }
    Fresh();
    FillQueue();
    // Fresh has made all guards pass, so -261 can only come from the full queue and not from a
    // refusal.
    EXPECT_EQ(Send(Event(row.type, 16000)), row.alwaysOne ? 1 : -261);
    // Fillers may have been dispatched during the call, so the list need not be empty. What must
    // not appear is a record of this row's type, even where the answer was 1.
    for (const Dispatched& d : Recorder::get().takeDispatched()) EXPECT_NE(d.eventType, row.type);
    // The next row's Fresh would clear the queue as well, but after the last row no Fresh follows.
    KrQueueClear();
  }
}

TEST_F(HandlerTable, ALassoPathKeepsAtMostFiftyPoints) {
  // The counts cover a negative value, zero, a value in range, the limit, one past it and one far
  // beyond.
  for (const int32_t count : {-3, 0, 7, 50, 51, 5000}) {
    SCOPED_TRACE(count);
    Fresh();
    // The count is the last word of the event: 804 + 4 = 808 bytes.
    Event e(110, 808);
    // Point i is (i, -i), with x at 4 + 8i and y at 8 + 8i, so the values show which point landed
    // in a slot. Point 49 has its y at 400.
    for (int32_t i = 0; i < 50; ++i) e.i32(4 + 8 * size_t(i), i).i32(8 + 8 * size_t(i), -i);
    e.i32(804, count);
    ASSERT_EQ(Send(e), 1);
    const auto run = Recorder::get().takeDispatched();
    ASSERT_EQ(run.size(), 1u);
    int32_t kept = 0, lastY = 0;
    // Payload offsets lie 4 below the event's, as the points start at 4 in the event and at 0 in
    // the payload. The count moves from 804 to 800, and the y of point 49 from 400 to 396, which
    // is 8 * 49 + 4.
    std::memcpy(&kept, run[0].bytes.data() + kKrCommandPayloadOffset + 800, 4);
    std::memcpy(&lastY, run[0].bytes.data() + kKrCommandPayloadOffset + 8 * 49 + 4, 4);
    // The count is clamped to 0..50: -3 gives 0, 7 stays 7, and 51 and 5000 both give 50.
    EXPECT_EQ(kept, count < 0 ? 0 : count > 50 ? 50 : count);
    // Checked for each count, even 0: the last point is copied whatever the count says, and only
    // the count is limited.
    EXPECT_EQ(lastY, -49) << "the points keep the host's order";
  }
}

}  // namespace
