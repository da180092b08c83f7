// The host's bitmap events of a workbook: pictures made and deleted, and
// the begin count that decides when the state reaches the host's buffer.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/KrTestHeap.h"
#include "image/KrDib.h"
#include "viewer/screen/sheetpages/SheetBitmaps.h"

namespace {

class SheetBitmapsTest : public KrTestHeap {};

void* State(uintptr_t s) { return reinterpret_cast<void*>(s); }

}  // namespace

TEST_F(SheetBitmapsTest, BeginsAndEndsReachTheBufferOnlyWhenTheyBalance) {
  // Each step: the state sent, the byte the buffer holds after it (0xEE:
  // untouched since the last store) and the begins still open.
  static const struct {
    uintptr_t state;
    uint8_t buffer;
    int32_t begins;
  } kSteps[] = {
      {4, 4, 1},      // the first begin is stored
      {4, 0xEE, 2},   // a second begin is not
      {1, 0xEE, 1},   // an end that leaves one open is not
      {1, 1, 0},      // the end that balances them is
      {2, 2, 0},      // an end too many is stored and the count stays at 0
      {4, 4, 1},      // so the next begin is a first one again
      {0x101, 1, 0},  // only the low byte is the state
  };
  for (const auto& step : kSteps) {
    uint8_t buffer = 0xEE;
    EXPECT_EQ(SheetBitmapEvent(&buffer, 1, State(step.state)), nullptr);
    EXPECT_EQ(buffer, step.buffer) << step.state;
    EXPECT_EQ(SheetBitmapBegins(), step.begins) << step.state;
  }
  // Ends without begins never drive the count below 0.
  for (int i = 0; i < 5; ++i) SheetBitmapEvent(nullptr, 1, State(1));
  EXPECT_EQ(SheetBitmapBegins(), 0);
}

TEST_F(SheetBitmapsTest, PicturesAreMadeAndDeletedAndOtherEventsAnswerNothing) {
  void* picture = SheetBitmapEvent(nullptr, 3, nullptr);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(SheetBitmapEvent(nullptr, 4, picture), nullptr);
  EXPECT_EQ(SheetBitmapEvent(nullptr, 4, nullptr), nullptr);
  uint8_t buffer = 0xEE;
  EXPECT_EQ(SheetBitmapEvent(&buffer, 2, State(4)), nullptr);
  EXPECT_EQ(SheetBitmapEvent(&buffer, 99, State(4)), nullptr);
  EXPECT_EQ(buffer, 0xEE);
  // Without a workbook there is nothing to draw.
  int32_t w = 10, h = 10;
  EXPECT_EQ(SheetGetHeaderBitmap(nullptr, 0, 0, &w, &h, true), nullptr);
  EXPECT_EQ(SheetGetContentsBitmap(nullptr, nullptr, 0, 0, 10, 10), nullptr);
}
