// The engine's version numbers and its fixed view-control answers.
#include <gtest/gtest.h>

#include "viewer/host/KrVersion.h"

namespace {

TEST(KrVersionTest, VersionNumbers) {
  EXPECT_EQ(KrGetMajorVersion(), 5);
  EXPECT_EQ(KrGetReleaseVersion(), 10);
  EXPECT_EQ(KrGetInterfaceVersion(), 1);
}

TEST(KrVersionTest, ViewControlSettingsStayFixed) {
  KrSetFrameDetectionArea(40);
  KrSetCtrlMargin(12);
  KrSetRotCtrlHeight(30);
  EXPECT_EQ(KrGetFrameDetectionArea(), 0);
  EXPECT_EQ(KrGetCtrlMargin(), 0);
  EXPECT_EQ(KrGetRotCtrlHeight(), 0);
}

}  // namespace
