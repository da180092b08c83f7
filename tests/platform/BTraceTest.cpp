/*
 * Captures both output streams around the trace calls and expects them empty, whether the format
 * comes with several arguments or with none.
 */
#include <gtest/gtest.h>

#include "platform/BTrace.h"

namespace {

TEST(BTraceTest, AcceptsAnyArgumentsAndPrintsNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  BTrace("%s[%d] %s %f %p\n", "file.cpp", 12, "text", 1.5, nullptr);
  BTrace("no arguments\n");
  BGLTrace("%s[%d] gl %x\n", "gl.cpp", 3, 0xFFu);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
