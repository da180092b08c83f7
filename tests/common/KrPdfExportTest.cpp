// The export forwarders: the target is made on the first begin (only with an
// installed writer), reused by a second begin, gone after the end; drawing
// outside an export reaches nothing. And file times as calendar dates.
#include <gtest/gtest.h>

#include "common/context/KrEngineContext.h"
#include "common/services/KrPdfExport.h"
#include "common/services/KrSummaryInfo.h"
#include "tests/common/KrRecordingExportTarget.h"

namespace {

class PdfExportForwarders : public ::testing::Test {
 protected:
  void SetUp() override {
    m_previous = KrGetContext();
    KrSetContext(&m_context);
  }
  void TearDown() override { KrSetContext(m_previous); }
  KrEngineContext m_context;
  KrEngineContext* m_previous = nullptr;
};

TEST_F(PdfExportForwarders, WithoutAWriterNothingIsMadeAndTheBeginAnswersNotWritten) {
  KrSetPdfExportTargetFactory(nullptr);
  EXPECT_EQ(KrPdfExportBeginDocument("/tmp/x.pdf.qpk", nullptr, 1), 0);
  EXPECT_EQ(KrPdfExportCurrentTarget(), nullptr);
  EXPECT_EQ(KrPdfExportStartPage(10, 10), 0);
  EXPECT_EQ(KrPdfExportEndDocument(1), 0);
  // The base target writes nothing and refuses the document.
  PdfExportTarget base;
  EXPECT_EQ(base.beginDocument("x", nullptr, 0), 0);
}

TEST_F(PdfExportForwarders, TheTargetLivesFromTheBeginToTheEnd) {
  RecordingExportScope scope;
  KrRecordingExportLog& log = KrRecordingExportLog::get();
  KrPdfExportLine(1, 2, 3, 4);  // no target: ignored
  EXPECT_TRUE(log.calls.empty());
  ASSERT_EQ(KrPdfExportBeginDocument("doc", nullptr, 3), 1);
  PdfExportTarget* target = KrPdfExportCurrentTarget();
  ASSERT_NE(target, nullptr);
  // A second begin reuses the target.
  ASSERT_EQ(KrPdfExportBeginDocument("doc", nullptr, 3), 1);
  EXPECT_EQ(KrPdfExportCurrentTarget(), target);
  EXPECT_EQ(log.made, 1);
  EXPECT_EQ(KrPdfExportStartPage(20, 30), 1);
  KrPdfExportLine(1, 2, 3, 4);
  KrPdfExportFinishPage();
  EXPECT_EQ(KrPdfExportEndDocument(0), 0);  // ended as failed: nothing written
  EXPECT_EQ(KrPdfExportCurrentTarget(), nullptr);
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_EQ(log.joined(),
            "begin doc 3\nbegin doc 3\npage 20x30\nline 1.0 2.0 3.0 4.0\nfinish\nend 0\n");
}

TEST_F(PdfExportForwarders, TeardownDestroysATargetLeftBehind) {
  RecordingExportScope scope;
  ASSERT_EQ(KrPdfExportBeginDocument("doc", nullptr, 1), 1);
  KrPdfExportReleaseTarget();
  EXPECT_EQ(KrPdfExportCurrentTarget(), nullptr);
  EXPECT_EQ(KrRecordingExportLog::get().destroyed, 1);
  EXPECT_EQ(KrRecordingExportLog::get().count("end"), 0);
}

TEST(FileTimeToDateTime, CalendarDates) {
  struct Case {
    uint64_t time;
    uint16_t y, mo, d, h, mi, s;
  } cases[] = {
      {0, 1601, 1, 1, 0, 0, 0},
      {129749924960000000ull, 2012, 2, 29, 12, 34, 56},
      {130014719990000000ull, 2012, 12, 31, 23, 59, 59},
      {94405824000000000ull, 1900, 3, 1, 0, 0, 0},  // 1900 is no leap year
  };
  for (const Case& c : cases) {
    KrDateTime t{};
    t.dayOfWeek = 7;
    t.milliseconds = 9;
    KrFileTimeToDateTime(&c.time, &t);
    EXPECT_EQ(t.year, c.y) << c.time;
    EXPECT_EQ(t.month, c.mo) << c.time;
    EXPECT_EQ(t.day, c.d) << c.time;
    EXPECT_EQ(t.hour, c.h) << c.time;
    EXPECT_EQ(t.minute, c.mi) << c.time;
    EXPECT_EQ(t.second, c.s) << c.time;
    EXPECT_EQ(t.dayOfWeek, 7);  // left as it was
    EXPECT_EQ(t.milliseconds, 9);
  }
  KrDocProperties props;
  KrDateTime none{};
  EXPECT_FALSE(props.createdDate(&none));
  KrSummaryInfo summary;
  KrDocSummaryInfo docSummary;
  summary.created = {0xE3C5E000u, 0x01CCF6E2u};  // a time in 2012
  ASSERT_EQ(props.set(&summary, &docSummary), 1);
  KrDateTime created{};
  ASSERT_TRUE(props.createdDate(&created));
  EXPECT_EQ(created.year, 2012);
}

}  // namespace
