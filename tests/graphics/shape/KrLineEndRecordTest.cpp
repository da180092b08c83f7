/*
 * Checks when a line end record counts as empty and which extent its size class gives.
 */
#include <gtest/gtest.h>

#include "common/KrTestHeap.h"
#include "graphics/shape/KrLineEndRecord.h"

class KrLineEndRecordTest : public KrTestHeap {};

TEST_F(KrLineEndRecordTest, EmptyUntilAValueIsSet) {
  KrLineEndRecord* r = new KrLineEndRecord;
  EXPECT_TRUE(r->isEmpty());
  r->m_nSecond = 1;
  EXPECT_FALSE(r->isEmpty());
  r->m_nSecond = 0;
  r->m_nFirst = -4;
  EXPECT_FALSE(r->isEmpty());
  delete r;
}

TEST_F(KrLineEndRecordTest, ExtentByTheLargerClass) {
  // Classes 1 to 9 act as a three by three grid whose larger coordinate picks 170, 283 or 567: 4
  // is (1,0), hence 283.
  struct Case {
    int32_t sizeClass, extent;
  } cases[] = {{0, 170}, {1, 170}, {2, 283}, {3, 567}, {4, 283}, {5, 283},
               {6, 567}, {7, 567}, {9, 567}, {10, 170}, {-3, 170}};
  KrLineEndRecord r;
  for (const Case& c : cases) {
    r.m_nSizeClass = c.sizeClass;
    EXPECT_EQ(r.extent(), c.extent) << c.sizeClass;
  }
}
