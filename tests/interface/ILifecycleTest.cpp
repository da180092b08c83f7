// Settings, version, document-state and do-nothing host functions, and the
// view-mode event that depends on the page's rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "IFakeJni.h"
#include "common/context/KrEngineContext.h"
#include "interface/ILifecycle.h"
#include "interface/IViewEvents.h"
#include "interface/implementNative.h"
#include "platform/BSettings.h"
#include "viewer/state/KrDocView.h"
#include "viewer/events/KrGUIEvent.h"

namespace {

// Calls the exported host functions directly with a fake JNI environment and checks what reaches
// the engine's settings, buffers and events. The fixture resets the settings after each test, and
// nothing else: a test that sets the engine context, the GUI event hook or the host event function
// puts it back to null itself. The two hooks stand in for the engine's event processing and keep
// the event type, which they take from the first two bytes of the record.
class ILifecycleTest : public ::testing::Test {
 protected:
  void TearDown() override { BResetSettings(); }
  FakeJni jni;
};

TEST_F(ILifecycleTest, SettingsReachThePlatformSettings) {
  ISetHeapSize(jni.env(), nullptr, 64);
  // The host gives the heap size in mebibytes and the engine keeps bytes: 64 becomes 67108864.
  EXPECT_EQ(BGetAvailableMemSize(), 64u * 1048576u);
  ISetLocale(jni.env(), nullptr, 3);
  EXPECT_EQ(BGetLocale(), 3u);
  setTempFolder(jni.env(), nullptr, jni.str("/tmp/e3-settings/"));
  EXPECT_STREQ(BGetTempPath(), "/tmp/e3-settings/");
  setTempFolder(jni.env(), nullptr, nullptr);  // a null folder changes nothing
  EXPECT_STREQ(BGetTempPath(), "/tmp/e3-settings/");
  // Counts string characters still borrowed from JNI; the folder calls, the null one included,
  // must leave none behind.
  EXPECT_EQ(jni.openChars(), 0);
}

TEST_F(ILifecycleTest, FontAndBookmarkPathCallsKeepTheBuffers) {
  std::strcpy(impNativeGetFontPathBuffer(), "/fonts/own.ttf");
  // Copied into a string because the function returns the buffer itself; comparing that pointer
  // with itself later would prove nothing.
  std::string bookmark = impNativeGetBookmarkPathBuffer();
  EXPECT_EQ(ISetFontPath(jni.env(), nullptr, jni.str("/elsewhere/x.ttf")), 0);
  EXPECT_EQ(ISetBookmarkPath(jni.env(), nullptr, jni.str("/elsewhere/")), 0);
  EXPECT_STREQ(impNativeGetFontPathBuffer(), "/fonts/own.ttf");
  EXPECT_EQ(impNativeGetBookmarkPathBuffer(), bookmark);
}

TEST_F(ILifecycleTest, EngineVersionByOption) {
  // Options 1 to 3 each have an answer; values just outside that range and negative ones give 0.
  const struct {
    jint option, answer;
  } cases[] = {{1, 5}, {2, 1}, {3, 10}, {0, 0}, {4, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(IGetEngineVersion(c.option), c.answer) << c.option;
}

TEST_F(ILifecycleTest, DocumentStateWithoutAnEngine) {
  KrSetContext(nullptr);
  EXPECT_EQ(IGetDocType(jni.env(), nullptr), 0);
  EXPECT_EQ(IDocumentModified(jni.env(), nullptr), 0);
  // The page query answers -1 while the engine is not ready: not "modified".
  EXPECT_EQ(IPageModified(jni.env(), nullptr, 0), 0);
  ISetForceDocumentModified(jni.env(), nullptr, 1);
}

TEST_F(ILifecycleTest, ExportsWithoutEffect) {
  EXPECT_EQ(IGetShapeStyleNum(jni.env(), nullptr), 0);
  EXPECT_EQ(IGetTableDrawMode(jni.env(), nullptr), 0);
  IChangeDisplay(jni.env(), nullptr);
  IPivotScreen(jni.env(), nullptr);
  IGetShapeTextBoxInfo(jni.env(), nullptr);

  jobject bitmap =
      jni.object({{{"nX", 1}, {"nY", 2}, {"nPage", 3}, {"bSPos", 4}, {"bResult", 5}}, {}});
  EXPECT_EQ(IPDFGetExtBitmap(jni.env(), nullptr, bitmap), 0);
  // The vector compares order as well as content: the five fields are read once each, in this
  // order, although the call answers 0.
  EXPECT_EQ(jni.intReads(),
            (std::vector<std::string>{"nX:I", "nY:I", "nPage:I", "bSPos:I", "bResult:I"}));
  // References taken while reading the bitmap object must be given back.
  EXPECT_EQ(jni.localRefs(), 0);
  EXPECT_EQ(IPDFGetExtBitmap(jni.env(), nullptr, nullptr), 0);
}

uint16_t g_viewModeType = 0;
int32_t viewModeHook(const void* record, KrEventProcessFn) {
  std::memcpy(&g_viewModeType, record, 2);
  return 1;
}

// Mode 1 becomes the rotated variant (17) while the page is turned by 90 or
// 270 degrees.
TEST_F(ILifecycleTest, ViewModeOneFollowsThePageRotation) {
  auto ctx = std::make_unique<KrEngineContext>();
  KrDocView document;
  document.m_bLoaded = 1;
  ctx->m_pDocument = &document;
  KrSetContext(ctx.get());
  KrSetGUIEventHook(viewModeHook);
  const struct {
    int32_t rotation;
    uint16_t type;
  } cases[] = {{0, 16}, {90, 17}, {180, 16}, {270, 17}};
  for (const auto& c : cases) {
    document.m_nRotation = c.rotation;
    // Cleared for each row, so that a call that sends no event shows up as type 0 instead of the
    // previous row's type.
    g_viewModeType = 0;
    EXPECT_EQ(ISetViewMode(jni.env(), nullptr, 1), 1);
    EXPECT_EQ(g_viewModeType, c.type) << c.rotation;
  }
  KrSetGUIEventHook(nullptr);
  // The context holds a plain pointer to a local that is destroyed before the context is, so it is
  // detached first.
  ctx->m_pDocument = nullptr;
  KrSetContext(nullptr);
}

// A list instead of one value, so that an extra or a missing event is noticed too.
std::vector<uint16_t> g_switchTypes;
int32_t switchHook(const void* record, KrEventProcessFn) {
  uint16_t type;
  std::memcpy(&type, record, 2);
  g_switchTypes.push_back(type);
  return 1;
}
int32_t hostA(void*, intptr_t, void*) { return 0; }

// Handles cross as 64-bit values; switching answers 1 only when the handle
// became current and sends the old handle its suspend event.
TEST_F(ILifecycleTest, InterfaceHandles) {
  KrSetContext(nullptr);
  KrSetGUIEventHook(switchHook);
  BEventProcess = hostA;
  jlong first = IInitInterfaceHandle(jni.env(), nullptr);
  jlong second = IInitInterfaceHandle(jni.env(), nullptr);
  ASSERT_NE(first, 0);
  ASSERT_NE(second, 0);
  EXPECT_NE(first, second);
  // Creating handles does not make either of them current; that takes ISetInterfaceHandle.
  EXPECT_EQ(IGetInterfaceHandleValue(jni.env(), nullptr), 0);
  EXPECT_EQ(ISetInterfaceHandle(jni.env(), nullptr, first), 1);
  EXPECT_EQ(IGetInterfaceHandleValue(jni.env(), nullptr), first);
  EXPECT_EQ(ISetInterfaceHandle(jni.env(), nullptr, first), 0);  // already current
  EXPECT_EQ(ISetInterfaceHandle(jni.env(), nullptr, 0), 0);
  // Drops whatever the first switch sent, so that the list below holds just the events of going
  // from first to second.
  g_switchTypes.clear();
  EXPECT_EQ(ISetInterfaceHandle(jni.env(), nullptr, second), 1);
  EXPECT_EQ(g_switchTypes, std::vector<uint16_t>{47});
  EXPECT_EQ(IGetInterfaceHandleValue(jni.env(), nullptr), second);
  // Deleting the current handle leaves none current; the engine does not fall back to first, which
  // still exists.
  IDeleteInterfaceHandle(jni.env(), nullptr, second);
  EXPECT_EQ(IGetInterfaceHandleValue(jni.env(), nullptr), 0);
  IDeleteInterfaceHandle(jni.env(), nullptr, first);
  EXPECT_EQ(IGetInterfaceHandleValue(jni.env(), nullptr), 0);
  IDeleteInterfaceHandle(jni.env(), nullptr, 0);
  KrSetGUIEventHook(nullptr);
  BEventProcess = nullptr;
}

}  // namespace
