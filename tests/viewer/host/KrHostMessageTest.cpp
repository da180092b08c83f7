/*
 * Checks that host messages and calls reach the host callback, at once when posted on the host
 * side and through the host thread when posted on an engine thread, where the poster waits for the
 * answer. The callback records what it receives in the global g_host, which the fixture empties
 * before each test and which also names the host thread. A test that wants payload words sets
 * g_host.payloadWords first, to no more than the shortest block it will receive. Tests with an
 * engine thread pump the host side until the task has ended, and only then read the log.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <climits>
#include <cstring>
#include <iterator>
#include <vector>

#include "thread/KrSchedulerFixture.h"
#include "viewer/host/KrHostCall.h"
#include "viewer/host/KrHostCallPosters.h"
#include "viewer/host/KrHostMessage.h"
#include "viewer/host/KrHostMessagePosters.h"

namespace {

// One delivered message as the host saw it.
struct Delivery {
  int32_t event, code, value;
  intptr_t arg;
  std::vector<int32_t> words;  // the first payload words, copied while valid
  bool onHostThread;
  int32_t reentry;  // what an engine entry answered from inside the callback
};

struct HostLog {
  std::vector<Delivery> deliveries;
  pthread_t host{};
  // How many words the callback copies from a payload. At 0 it reads none, and a test then sees
  // empty words even if a payload came.
  size_t payloadWords = 0;
};
HostLog g_host;

// The answer 77 is arbitrary but easy to recognise, so a poster that returns it must have passed
// on the host's own answer.
int32_t HostCallback(void* message, intptr_t value, void* data) {
  const KrHostMessage* m = static_cast<const KrHostMessage*>(message);
  Delivery d{m->nEvent, m->nCode, m->nValue, value, {}, false, 0};
  if (m->pPayload && g_host.payloadWords) {
    const int32_t* words = static_cast<const int32_t*>(m->pPayload);
    d.words.assign(words, words + g_host.payloadWords);
  }
  d.onHostThread = pthread_equal(pthread_self(), g_host.host) != 0;
  // This runs while the delivery is still going on, so it records what an engine entry would
  // answer to a callback that calls back in.
  d.reentry = KrRefuseWhileDelivering();
  g_host.deliveries.push_back(d);
  return 77;
}

// A command record answered by the posters: code, length, originating event,
// the host callback, then payload bytes.
struct TestCommand {
  // The alignment lets the bytes be read as a KrEngineCommand. Eight payload bytes follow the
  // header and stay zero unless a test fills them.
  alignas(8) uint8_t bytes[kKrCommandPayloadOffset + 8] = {};
  TestCommand(uint16_t code, uint16_t event, KrEventProcessFn callback = &HostCallback) {
    // Code, total size and event are three 16-bit values at the very start. The size counts the
    // payload too.
    const uint16_t header[3] = {code, sizeof bytes, event};
    std::memcpy(bytes, header, sizeof header);
    std::memcpy(bytes + kKrCommandCallbackOffset, &callback, sizeof callback);
  }
  const KrEngineCommand* get() const { return reinterpret_cast<const KrEngineCommand*>(bytes); }
  uint8_t* payload() { return bytes + kKrCommandPayloadOffset; }
};

class KrHostMessageTest : public KrSchedulerTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first. The thread running this is then taken as the host thread,
    // since the test body and its pumping run on it as well.
    KrSchedulerTest::SetUp();
    g_host = HostLog{};
    g_host.host = pthread_self();
  }
};

TEST_F(KrHostMessageTest, OnTheHostSideAPosterCallsItsTargetAtOnce) {
  EXPECT_TRUE(KrIsOnHostSide());
  // The 77 shows that the callback had finished before the poster returned.
  EXPECT_EQ(PostEngineCall(46, 19, 0, &HostCallback, nullptr), 77);
  ASSERT_EQ(g_host.deliveries.size(), 1u);
  const Delivery& d = g_host.deliveries[0];
  EXPECT_EQ(d.event, 46);
  EXPECT_EQ(d.code, 19);
  EXPECT_EQ(d.value, 0);
  // The callback's second argument repeats the message code.
  EXPECT_EQ(d.arg, 19);
  EXPECT_TRUE(d.onHostThread);
  // On the host side the result comes back even with false as the last argument. An engine thread
  // would get 0.
  EXPECT_EQ(KrCallOnHost([] { return 5; }, false), 5);
  EXPECT_EQ(PostHostSync(0, nullptr), 0);
  EXPECT_EQ(NotifyHostFinalized(nullptr), 0);  // no callback: nothing sent
  EXPECT_EQ(g_host.deliveries.size(), 1u);
}

TEST_F(KrHostMessageTest, MessagesPostedOnAnEngineThreadReachTheHostThreadInOrder) {
  // PostMessage30 sends only two words, so copying three would read past its block.
  g_host.payloadWords = 2;  // the shortest block among these
  TestCommand command(3, 44);
  std::vector<int32_t> answers;
  // The task fills `answers` on the engine thread. The test reads it only after the task has
  // ended, so the two never use it at the same time.
  KrThreadHolder* task = NewTask([&](KrTestTask&) {
    EXPECT_FALSE(KrIsOnHostSide());
    answers.push_back(PostCallbackMessage(command.get(), 1, 2, 3));
    answers.push_back(PostMessage30(command.get(), 8, 9));
    answers.push_back(NotifyHostClosed(4, &HostCallback));
    answers.push_back(PostEngineCall(46, 19, 5, &HostCallback, nullptr));
    answers.push_back(PostHostSync(0, nullptr));
  });
  ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
  // Each post blocks until the host thread handles it, so waiting without pumping would never
  // finish.
  ASSERT_TRUE(PumpUntil([&] { return Ended(task); }));
  // Five posts give four deliveries, because PostHostSync has no callback to call. Its answer is
  // the 0 at the end of the list.
  ASSERT_EQ(g_host.deliveries.size(), 4u);
  struct Expected {
    int32_t event, code, value;
    std::vector<int32_t> words;
  };
  const Expected expected[] = {
      {44, 7, 0, {1, 2}}, {44, 30, 0, {8, 9}}, {4, 6, 0, {}}, {46, 19, 5, {}}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Delivery& d = g_host.deliveries[i];
    EXPECT_TRUE(d.onHostThread);
    EXPECT_EQ(d.event, expected[i].event);
    EXPECT_EQ(d.code, expected[i].code);
    EXPECT_EQ(d.value, expected[i].value);
    // The notices for closing and for the engine call have no words to compare here.
    if (!expected[i].words.empty()) {
      EXPECT_EQ(d.words, expected[i].words);
    }
  }
  // Each post waited for the host's answer.
  EXPECT_EQ(answers, (std::vector<int32_t>{77, 77, 77, 77, 0}));
}

TEST_F(KrHostMessageTest, AResultPosterOnAnEngineThreadAnswersWhatTheHostCallReturned) {
  bool ranOnHost = false;
  // The starting values differ from the results expected, so a call that never ran would be
  // noticed.
  int32_t withResult = 0, withoutResult = -1, resString = -1;
  KrThreadHolder* task = NewTask([&](KrTestTask&) {
    withResult = KrCallOnHost(
        [&] {
          ranOnHost = pthread_equal(pthread_self(), g_host.host) != 0;
          return 1234;
        },
        true);
    // The function returns 99, but with false the engine thread does not get the result and sees
    // 0.
    withoutResult = KrCallOnHost([] { return 99; }, false);
    uint16_t buffer[4] = {};
    resString = PostGetResString(1, buffer, 4);  // no host binding: nothing copied
  });
  ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
  ASSERT_TRUE(PumpUntil([&] { return Ended(task); }));
  EXPECT_TRUE(ranOnHost);
  EXPECT_EQ(withResult, 1234);
  EXPECT_EQ(withoutResult, 0);
  EXPECT_EQ(resString, 0);
}

TEST_F(KrHostMessageTest, ACallbackReEnteringTheEngineDuringDeliveryIsRefused) {
  EXPECT_FALSE(KrIsDeliveringHostMessage());
  EXPECT_EQ(KrRefuseWhileDelivering(), 0);
  // One notice is posted on the host side and one from an engine thread. Both ways have to mark
  // the delivery, or the callback could enter the engine again.
  NotifyHostCancelled(&HostCallback);  // host side
  KrThreadHolder* task = NewTask([&](KrTestTask&) { NotifyHostCancelled(&HostCallback); });
  ASSERT_EQ(KrStartEngineThread(manager(), task), 1);
  ASSERT_TRUE(PumpUntil([&] { return Ended(task); }));
  ASSERT_EQ(g_host.deliveries.size(), 2u);
  for (const Delivery& d : g_host.deliveries) {
    EXPECT_EQ(d.event, 49);
    EXPECT_EQ(d.code, 18);
    EXPECT_EQ(d.reentry, -257);
  }
  // The mark must be gone once delivery is over, or later engine entries would go on being
  // refused.
  EXPECT_FALSE(KrIsDeliveringHostMessage());
}

TEST_F(KrHostMessageTest, EditResultsCarryTheirMappedCodes) {
  struct Case {
    uint16_t command;
    int32_t message;  // -1: nothing sent
  };
  // The codes follow no single offset: 275 gives 268 and 289 gives 282, both 7 less, while 265,
  // 266 and 271 share 264, and 798 and 800 change places.
  const Case cases[] = {{274, -1},  {290, -1},  {266, 264}, {265, 264}, {271, 264}, {256, 256},
                        {30, 37},   {64, 57},   {275, 268}, {289, 282}, {307, 282}, {336, 280},
                        {798, 800}, {800, 798}, {806, 770}, {824, 821}, {792, -1},  {0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The log is emptied for each case, so one delivery means that this command sent it.
    g_host.deliveries.clear();
    TestCommand command(c.command, 285);
    uint8_t result[16] = {};
    PostEditResult(command.get(), result);
    if (c.message < 0) {
      EXPECT_TRUE(g_host.deliveries.empty());
    } else {
      ASSERT_EQ(g_host.deliveries.size(), 1u);
      EXPECT_EQ(g_host.deliveries[0].event, 285);
      EXPECT_EQ(g_host.deliveries[0].code, c.message);
    }
  }
  int mapped = 0;
  // Codes without a mapping give a negative value. The total catches an entry added or lost
  // outside the cases above.
  for (int32_t code = 0; code < 4096; ++code) mapped += KrEditResultCode(code) >= 0;
  EXPECT_EQ(mapped, 83);
}

TEST_F(KrHostMessageTest, EditResultsOfTheTableCommandsCopyTheirFields) {
  struct Case {
    uint16_t command;
    uint8_t byte14;  // what the result record holds at byte 14 afterwards
  };
  // Payload bytes 0 and 1 go to result bytes 12 and 13 for all four commands. Only byte 14
  // differs: 779 takes payload byte 2 (0x33), 782 takes byte 3 (0x44), and 780 and 781 leave it
  // alone.
  for (const Case c : {Case{779, 0x33}, Case{780, 0xEE}, Case{781, 0xEE}, Case{782, 0x44}}) {
    SCOPED_TRACE(c.command);
    TestCommand command(c.command, 285);
    const uint8_t payload[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(command.payload(), payload, sizeof payload);
    uint8_t result[16];
    // The filler 0xEE occurs nowhere in the payload, so a byte that still holds it was not
    // written.
    std::memset(result, 0xEE, sizeof result);
    PostEditResult(command.get(), result);
    EXPECT_EQ(result[12], 0x11);
    EXPECT_EQ(result[13], 0x22);
    EXPECT_EQ(result[14], c.byte14);
    EXPECT_EQ(result[15], 0xEE);
  }
}

TEST_F(KrHostMessageTest, CommandResultsAreSentOnlyForMappedCodesWithAResult) {
  struct Case {
    uint16_t command;
    int32_t message;
  };
  const Case cases[] = {{20, 21},     {1536, 1536}, {1538, 1538}, {1543, 1539}, {1545, 1541},
                        {1552, 1542}, {1555, 1545}, {1539, -1},   {21, -1}};
  int32_t result = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    g_host.deliveries.clear();
    TestCommand command(c.command, 262);
    PostCommandResult(command.get(), &result);
    // The count of one delivery below also proves that this second call, with no result, stayed
    // silent.
    PostCommandResult(command.get(), nullptr);  // never sends
    if (c.message < 0) {
      EXPECT_TRUE(g_host.deliveries.empty());
    } else {
      ASSERT_EQ(g_host.deliveries.size(), 1u);
      EXPECT_EQ(g_host.deliveries[0].code, c.message);
      EXPECT_EQ(g_host.deliveries[0].event, 262);
    }
  }
  EXPECT_EQ(PostCommandResult(nullptr, &result), 0);
}

TEST_F(KrHostMessageTest, BusyIsSuppressedWhileTheLastMessageWasBusy) {
  // Whether the last message was busy is remembered outside the fixture, so a "not busy" notice
  // first brings it to a known state. Its own delivery is then dropped from the log.
  NotifyHostBusy(false, 0, &HostCallback, 0);
  g_host.deliveries.clear();
  g_host.payloadWords = 2;
  // The first busy sends 9 and the second is held back. Both "not busy" notices send 10, as
  // repeats of those are not held back, and the last busy sends 9 again.
  const bool sequence[] = {true, true, false, false, true};
  for (bool busy : sequence) NotifyHostBusy(busy, 3, &HostCallback, 4);
  std::vector<int32_t> codes;
  for (const Delivery& d : g_host.deliveries) {
    codes.push_back(d.code);
    EXPECT_EQ(d.words, (std::vector<int32_t>{3, 4}));
  }
  EXPECT_EQ(codes, (std::vector<int32_t>{9, 10, 10, 9}));
}

TEST_F(KrHostMessageTest, FixedMessagesHaveTheirLayouts) {
  // One word is the most that can be read here, because the blocks may hold no more than a single
  // value.
  g_host.payloadWords = 1;
  TestCommand command(5, 40);
  int32_t block = 0;
  NotifyHostStartup(-8, &HostCallback);
  NotifyHostFinalized(&HostCallback);
  PostMessage14(command.get(), 6, 7);
  PostMessage15(command.get());
  PostMessage17(command.get(), 9);
  PostMessage2048(command.get(), 10);
  PostLoadDoneMessage(command.get());
  PostSheetLoadMessage(command.get(), &block);
  PostMessage59(command.get(), nullptr);
  struct Expected {
    int32_t event, code, value, word;  // word: first payload word, or kNone
  };
  constexpr int32_t kNone = INT32_MIN;
  // Most events come from the poster or from the command's 40. PostMessage15 is different: its
  // event is 41, and the command's 40 travels as the payload word.
  const Expected expected[] = {{0, 0, 0, -8},       {1, 1, 0, kNone}, {38, 14, 6, 7},
                               {41, 15, 0, 40},     {40, 17, 0, 9},   {40, 2048, 0, 10},
                               {339, 52, 0, kNone}, {341, 53, 0, 0},  {40, 59, 0, kNone}};
  ASSERT_EQ(g_host.deliveries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Delivery& d = g_host.deliveries[i];
    EXPECT_EQ(d.event, expected[i].event);
    EXPECT_EQ(d.code, expected[i].code);
    EXPECT_EQ(d.value, expected[i].value);
    if (expected[i].word == kNone) {
      // kNone means that no payload came at all, which differs from a payload whose first word is
      // 0, as in the sheet load message.
      EXPECT_TRUE(d.words.empty());
    } else {
      ASSERT_EQ(d.words.size(), 1u);
      EXPECT_EQ(d.words[0], expected[i].word);
    }
  }
}

}  // namespace
