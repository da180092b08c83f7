// Embedded-object records of object frames and their copies.
#include <gtest/gtest.h>

#include "KwpFrameFixture.h"
#include "kwp/layout/HwpObjectRecord.h"
#include "kwp/layout/KwpFrameBuild.h"
#include "kwp/layout/OleLinkRecord.h"
#include "kwp/layout/OleObjectRecord.h"

namespace {

using KwpObjectRecordTest = KwpFrameTest;

// Checks three kinds of embedded-object record, first alone and then as the content of a frame
// that is duplicated. Records are built with telling field values, copied through clone, a copy
// constructor or KwpLayout::duplicateFrame, and compared field by field. The extraction callbacks
// of the Hwp record are static state, so a test that registers them has to take them out again.
// The cases here show the link flag set by a lower-case "http:" or "file:" anywhere in the target:
// "xxhttp:" gives 1, "HTTP:upper" gives 0.
TEST_F(KwpObjectRecordTest, LinkFlagMarksFileAndWebTargets) {
  struct Case {
    const char* target;
    uint8_t flag;
  } cases[] = {
      {"http://example.com/a.xls", 1},
      {"see file:///tmp/x.doc", 1},
      {"ObjectPool/_123", 0},
      {"HTTP:upper", 0},
      {"", 0},
      {"xxhttp:", 1},
  };
  for (const Case& c : cases) {
    OleLinkRecord record(1, 4, KrString(c.target), 2, nullptr, 3);
    EXPECT_EQ(record.m_nLinkFlag, c.flag) << c.target;
  }
}

TEST_F(KwpObjectRecordTest, ClonesCopyTheirFieldsAndOwnTheirNames) {
  OleObjectRecord object(3, 1, new KrString("Obj"), 11, 22);
  OleObjectRecord* copy = OleObjectRecord::clone(&object);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->kind(), 3);
  EXPECT_EQ(copy->storageMode(), 1);
  EXPECT_EQ(copy->m_nWordA, 11);
  EXPECT_EQ(copy->m_nWordB, 22);
  ASSERT_NE(copy->name(), nullptr);
  // Equal text in a separate string: the copy is deleted below while the original still holds its
  // own name.
  EXPECT_NE(copy->name(), object.name());
  EXPECT_EQ(KrString::compare(*copy->name(), KrString("Obj")), 0);
  delete copy;

  OleObjectRecord nameless(1, 0, nullptr, 0, 0);
  OleObjectRecord* bare = OleObjectRecord::clone(&nameless);
  EXPECT_EQ(bare->name(), nullptr);
  delete bare;
  EXPECT_EQ(OleObjectRecord::clone(nullptr), nullptr);

  OleLinkRecord link(5, 6, KrString("file:a"), 2, new KrString("L"), 9);
  OleLinkRecord* linkCopy = OleLinkRecord::clone(&link);
  EXPECT_EQ(linkCopy->m_nFirstWord, 5);
  EXPECT_EQ(linkCopy->kind(), 6);
  EXPECT_EQ(linkCopy->storageMode(), 2);
  EXPECT_EQ(linkCopy->m_nLastWord, 9);
  EXPECT_EQ(linkCopy->m_nLinkFlag, 1);
  EXPECT_EQ(KrString::compare(linkCopy->m_target, KrString("file:a")), 0);
  EXPECT_EQ(KrString::compare(*linkCopy->name(), KrString("L")), 0);
  delete linkCopy;
}

// The bases 300 and 500 tell which callback ran, and the added word shows which record it was
// given: word 7 makes 307 or 507.
int32_t extract30(const HwpObjectRecord& r) { return 300 + r.m_nWord; }
int32_t extract50(const HwpObjectRecord& r) { return 500 + r.m_nWord; }

TEST_F(KwpObjectRecordTest, HwpRecordsExtractByTheirSourceVersion) {
  HwpRecList records;
  const uint8_t bytes[] = {1, 2, 3};
  ASSERT_TRUE(records.append(0x10, 1, bytes, 3));
  HwpObjectRecord::setExtractors(extract30, extract50);
  struct Case {
    // Versions 3 and 5 select the first and the second callback; 4 and 0 select neither and
    // extract 0.
    int32_t version, result;
  } cases[] = {{3, 307}, {5, 507}, {4, 0}, {0, 0}};
  for (const Case& c : cases) {
    HwpObjectRecord record(7, KrString("pic"), records, c.version);
    EXPECT_EQ(record.kind(), 7);
    EXPECT_EQ(record.storageMode(), 1);
    EXPECT_EQ(record.extract(), c.result) << c.version;
  }
  // Clears the shared callbacks for later tests and sets up the next check: a version 5 record,
  // which gave 507 above, now extracts 0.
  HwpObjectRecord::setExtractors(nullptr, nullptr);
  HwpObjectRecord source(7, KrString("pic"), records, 5);
  HwpObjectRecord copy(source);
  EXPECT_EQ(copy.extract(), 0);  // no extraction registered
  EXPECT_EQ(copy.m_nSourceVersion, 5);
  EXPECT_EQ(copy.name(), nullptr);
  EXPECT_EQ(KrString::compare(copy.m_name, KrString("pic")), 0);
  ASSERT_EQ(copy.m_records.count(), 1u);
  const HwpRecList::Record* r = copy.m_records.recordAt(0);
  EXPECT_EQ(r->tag, 0x10);
  EXPECT_EQ(copy.m_records.bytesOf(*r)[2], 3);
}

TEST_F(KwpObjectRecordTest, DuplicatingAnObjectFrameCopiesItsRecordByKind) {
  struct Case {
    OleObject* record;
    int32_t recordClass;  // of the copy; -1 none
  } cases[] = {
      {new OleObjectRecord(5, 1, new KrString("o"), 1, 2), 1},
      {new OleLinkRecord(0, 2, KrString("http:x"), 1, nullptr, 0), 2},
      {new HwpObjectRecord(1, KrString("h"), HwpRecList(), 3), 7},
      {new OleObjectRecord(8, 1, nullptr, 0, 0), -1},  // kinds above 7 are not copied
      {new OleObjectRecord(7, 1, nullptr, 0, 0), -1},  // kind 7 of the wrong class
  };
  for (const Case& c : cases) {
    KwpFrame* frame = floating(kKwpFrameEmbedded, KrRect(0, 0, 100, 100));
    frame->setContent(c.record);
    KwpFrame* copy = KwpLayout::duplicateFrame(frame);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->m_nId, frame->m_nId);
    if (c.recordClass < 0) {
      // The frame is still duplicated when its record cannot be; it just comes without content.
      EXPECT_EQ(copy->content(), nullptr) << c.record->kind();
    } else {
      ASSERT_NE(copy->content(), nullptr);
      EXPECT_NE(copy->content(), frame->content());
      // static_cast makes no run-time check. The cast holds because the content set above derives
      // from OleObject.
      const OleObject* r = static_cast<const OleObject*>(static_cast<KwpObject*>(copy->content()));
      EXPECT_EQ(r->recordClass(), c.recordClass);
      EXPECT_EQ(r->kind(), c.record->kind());
    }
    delete copy;
  }
}

}  // namespace
