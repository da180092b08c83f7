// The edit-command processor's answers to the host: the change message and
// the standard answer of a key command, the event and code pairs of the
// caret family, undo that is refused, the fixed table and picture answers;
// and the rotation entries' refusals.
#include <gtest/gtest.h>

#include "viewer/screen/commands/KrCommandSeams.h"
#include "viewer/KrCommandTestSupport.h"
#include "viewer/dispatch/KrEditEventHandlers.h"

using kr_cmdtest::Cmd;
using kr_cmdtest::Codes;
using kr_cmdtest::Messages;

namespace {

class KrEditCommandTest : public kr_test::EngineFixture {
 protected:
  void SetUp() override {
    kr_test::EngineFixture::SetUp();
    Start();
    OpenDocument(1);
    Messages::get().take();
  }
};

TEST_F(KrEditCommandTest, KeyCommandsAnswerWithTheirCodeLessSevenAndTheStandardAnswer) {
  struct Row {
    uint16_t code;
    int32_t event;
    int32_t messageCode;
  } rows[] = {{279, 279, 272}, {276, 276, 269}, {273, 273, 266}, {343, 344, 314}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    Cmd c(row.code, row.code, 20);
    EXPECT_EQ(ProcessEngineEvent(c.get()), 1);
    const std::vector<kr_cmdtest::Message> got = Messages::get().take();
    ASSERT_EQ(Codes(got), (std::vector<int32_t>{row.messageCode, 8}));
    EXPECT_EQ(got[0].event, row.event);
  }
}

TEST_F(KrEditCommandTest, RefusedUndoStillTellsTheHostItsUndoWords) {
  for (uint16_t code : {263, 264}) {
    Cmd c(code, code, 12);
    ProcessEngineEvent(c.get());
    const std::vector<kr_cmdtest::Message> got = Messages::get().take();
    ASSERT_EQ(Codes(got), (std::vector<int32_t>{code == 263 ? 262 : 263})) << "no standard answer";
    EXPECT_EQ(got[0].event, code);
  }
}

TEST_F(KrEditCommandTest, FixedTableAndPictureAnswers) {
  Cmd table(513, 513, 40);
  ProcessEngineEvent(table.get());
  std::vector<kr_cmdtest::Message> got = Messages::get().take();
  ASSERT_EQ(Codes(got), (std::vector<int32_t>{514}));
  EXPECT_EQ(got[0].value, 2);
  Cmd picture(512, 512, 2112);
  ProcessEngineEvent(picture.get());
  got = Messages::get().take();
  ASSERT_EQ(Codes(got), (std::vector<int32_t>{513}));
  EXPECT_EQ(got[0].value, -1);
  // A formatting command is served; one that changes nothing (no style 0
  // to apply here) sends nothing.
  Cmd format(313, 313, 16);
  EXPECT_EQ(ProcessEngineEvent(format.get()), 1);
  EXPECT_TRUE(Messages::get().take().empty());
}

TEST_F(KrEditCommandTest, RotationRefusesWhatItCannotDo) {
  doc.m_nRotation = 0;
  EXPECT_EQ(KrRotateTo(450), -1);
  EXPECT_EQ(KrRotateTo(360), -1) << "360 is 0, the rotation already";
  EXPECT_EQ(KrRotateTo(-90), -1);
  // A document without a view refuses through the view's rotate.
  EXPECT_EQ(KrRotateBy90(), -1);
  EXPECT_EQ(doc.m_nRotation, 0);
}

}  // namespace

namespace {

TEST_F(KrEditCommandTest, ARecordShorterThanItsLayoutIsRefused) {
  uint8_t record[600] = {};
  record[0] = 538 & 0xFF;
  record[1] = 538 >> 8;
  EXPECT_EQ(KrSetGUIEventSized(record, 100, kr_cmdtest::Callback), -259);
  EXPECT_EQ(KrSetGUIEventSized(record, 1, kr_cmdtest::Callback), -259);
  EXPECT_EQ(KrSetGUIEventSized(nullptr, 600, kr_cmdtest::Callback), -259);
  record[0] = 279 & 0xFF;
  record[1] = 279 >> 8;
  EXPECT_EQ(KrSetGUIEventSized(record, 15, kr_cmdtest::Callback), -259);
  EXPECT_EQ(KrSetGUIEventSized(record, 16, kr_cmdtest::Callback), 1) << "a caret move is taken";
}

}  // namespace
