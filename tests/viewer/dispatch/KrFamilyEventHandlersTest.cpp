// The sheet, document-chart and PDF event families: each listed type has a
// handler and the command code and length it posts; types of no family
// have none.
#include <gtest/gtest.h>

#include <cstdint>

#include "viewer/dispatch/KrFamilyEventHandlers.h"
#include "viewer/state/KrEngineCommand.h"

namespace {

struct FamilyRow {
  uint16_t type;
  uint16_t code;
  uint32_t minLength32;  // at least the header and what the row copies
};

TEST(KrFamilyEventHandlers, ListedTypesPostTheirCommand) {
  const FamilyRow rows[] = {
      // Sheet events: most post their own type.
      {768, 768, 24},   {772, 772, 12},   {773, 773, 120},  {789, 789, 768},
      {794, 798, 24},   {795, 799, 24},   {800, 800, 1552}, {802, 802, 12},   {803, 803, 12},
      {817, 817, 1100}, {841, 820, 40},   {848, 822, 1040}, {849, 823, 4180}, {850, 824, 24},
      // Charts of word documents and slides.
      {543, 543, 14380}, {576, 576, 12},
      // PDF navigation.
      {1538, 54, 24},   {1539, 55, 24},   {1540, 53, 20},   {1542, 1538, 48}, {1543, 1539, 16},
      {1544, 1540, 16}, {1555, 1555, 12},
      // The pen's marking commands and the marking test at a point.
      {1282, 1282, 12}, {1288, 1288, 16}, {1289, 1289, 16}, {1290, 1290, 12}, {1292, 1292, 12},
  };
  for (const FamilyRow& r : rows) {
    SCOPED_TRACE(r.type);
    uint16_t code = 0, length = 0;
    ASSERT_TRUE(KrFamilyCommandOf(r.type, &code, &length));
    EXPECT_NE(KrFamilyHandlerOf(r.type), nullptr);
    EXPECT_EQ(code, r.code);
    EXPECT_GE(length, KrCommandSize(r.minLength32));
  }
}

TEST(KrFamilyEventHandlers, CommandsWithoutPayloadAreOnlyTheirHeader) {
  // The pen's clear-all and marking commands carry nothing of the event.
  for (uint16_t type : {772, 774, 576, 1281, 1282, 1290, 1292, 1555}) {
    SCOPED_TRACE(type);
    uint16_t code = 0, length = 0;
    ASSERT_TRUE(KrFamilyCommandOf(type, &code, &length));
    EXPECT_EQ(length, KrCommandSize(12));
  }
}

TEST(KrFamilyEventHandlers, OtherTypesHaveNoHandlerHere) {
  // Types of the word-processor editing family (299, 320, 343) are served there.
  for (uint16_t type : {0, 2, 5, 20, 263, 284, 299, 320, 343, 544, 1536, 1541, 1545, 1552, 9999, 65535}) {
    SCOPED_TRACE(type);
    uint16_t code = 7, length = 7;
    EXPECT_FALSE(KrFamilyCommandOf(type, &code, &length));
    EXPECT_EQ(KrFamilyHandlerOf(type), nullptr);
  }
  // Null outputs are allowed.
  EXPECT_TRUE(KrFamilyCommandOf(543, nullptr, nullptr));
}

}  // namespace
