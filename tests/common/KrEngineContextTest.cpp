/*
 * Checks the engine context: its starting values, the functions that read and write it, what
 * init() resets, and how its scheduler, platform key and optional parts are made and released.
 * Most accessors take no context and work on the one set with KrSetContext, so the fixture
 * installs a fresh context before each test and clears the pointer afterwards. The later suites
 * build contexts themselves because they test construction and destruction. Part hooks outlive any
 * single context, so the test that installs them must also remove them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "common/context/KibTry.h"
#include "common/context/KrEngineContext.h"
#include "platform/BMemory.h"
#include "thread/KrThreadManager.h"
#include "viewer/state/KrDocView.h"

namespace {

class KrEngineContextTest : public ::testing::Test {
 protected:
  void SetUp() override { KrSetContext(&ctx); }
  void TearDown() override { KrSetContext(nullptr); }
  // The member is built before SetUp and destroyed after TearDown, so the current pointer is set
  // only while the object exists.
  KrEngineContext ctx;
};

TEST_F(KrEngineContextTest, NewContextHasNoEngineStarted) {
  EXPECT_EQ(KrGetPageCount(), 0);
  EXPECT_EQ(KrGetFileFormat(), 0);
  EXPECT_EQ(KrGetHostFormatCode(), 0);
  EXPECT_EQ(ctx.m_pDocument, nullptr);
  EXPECT_EQ(ctx.m_pKwpDocument, nullptr);
  EXPECT_EQ(ctx.m_pHeap, nullptr);
  EXPECT_EQ(ctx.m_heapSettings.largePool, nullptr);
  EXPECT_EQ(ctx.m_heapSettings.smallPool, nullptr);
  EXPECT_EQ(ctx.m_pWorker, nullptr);
  EXPECT_EQ(ctx.m_pfnEventProcess, nullptr);
  for (KrEngineCommand* slot : ctx.m_queue) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(ctx.m_recentAction.nCode, -1);
  EXPECT_EQ(ctx.m_recentAction.nTick, 0u);
  EXPECT_EQ(ctx.m_nDeviceResolution, 200);
  EXPECT_EQ(ctx.m_nResolution, 200);
  EXPECT_EQ(ctx.m_nScreenWidth, 0);
  EXPECT_EQ(ctx.m_nScreenHeight, 0);
  EXPECT_STREQ(KrGetDocumentPath(), "");
  EXPECT_EQ(ctx.m_status.nStatus, 0);
  // The context stores its own address, here and in the owner field of each thread slot. It must
  // therefore stay where it was constructed; a byte copy would point back to the old object.
  EXPECT_EQ(ctx.m_pSelf, &ctx);
  EXPECT_EQ(ctx.m_nContextTag, 1000);
  EXPECT_EQ(ctx.m_nHostStateTag, 2);
  EXPECT_EQ(ctx.m_hostThreadState.m_pInnermostFrame, nullptr);
  // No scheduler until the thread code asks for one; the host record stands in.
  EXPECT_EQ(ctx.m_pThreadManager, nullptr);
  EXPECT_EQ(KrFindThreadState(&ctx), &ctx.m_hostThreadState);
  for (const KrThreadSlot& slot : ctx.m_threadSlots) {
    EXPECT_EQ(slot.pHolder, nullptr);
    EXPECT_EQ(slot.pOwner, &ctx);
  }
  EXPECT_EQ(ctx.m_cSeparator, '\\');
}

TEST_F(KrEngineContextTest, LaidOutDefaults) {
  EXPECT_EQ(ctx.m_viewSettings.nWords[0], 1);
  EXPECT_EQ(ctx.m_viewSettings.nWords[3], 25);
  EXPECT_EQ(ctx.m_viewSettings.nColours[0], 0xFFFFFFu);
  EXPECT_EQ(ctx.m_viewSettings.nColours[7], 0x969600u);
  EXPECT_EQ(ctx.m_viewSettings.nPair[0], 20);
  EXPECT_EQ(ctx.m_viewSettings.nValue, 200);
  EXPECT_EQ(ctx.m_docOptions.nWords[0], 180);
  EXPECT_EQ(ctx.m_docOptions.nHalf, 100);
  EXPECT_EQ(ctx.m_docOptions.nByte, 1);
  const int32_t misc[4] = {3, 80, 864, -1};
  EXPECT_EQ(std::memcmp(ctx.m_nMiscWords, misc, sizeof misc), 0);
  // The state table has 8 bytes per row and the names count rows from one, so row8 starts at 7 * 8
  // = 56 and row12 at 11 * 8 = 88.
  const uint8_t row8[8] = {0x00, 0x07, 0x07, 0x08, 0x0B, 0x07, 0x09, 0x0A};
  EXPECT_EQ(std::memcmp(ctx.m_stateTable + 7 * 8, row8, 8), 0);
  const uint8_t row12[8] = {0x00, 0x00, 0x0B, 0x08, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(ctx.m_stateTable + 11 * 8, row12, 8), 0);
  EXPECT_EQ(ctx.m_nKwpListHeads[0], -1);
  EXPECT_EQ(ctx.m_nKwpListHeads[1], 12);
  EXPECT_EQ(ctx.m_nSheetWords[1], -1);
  EXPECT_EQ(ctx.m_nSheetWords[2], 2);
  EXPECT_TRUE(ctx.m_kwpRect.isEmpty());
}

TEST_F(KrEngineContextTest, CidOrderingTable) {
  struct Row {
    const char* name;
    int32_t entries;
    int32_t bytes;
  };
  // The byte size is four times the number of entries, for example 29065 * 4 = 116260, so the two
  // columns must change together. The order is fixed too, since the rows are compared by index.
  const Row rows[] = {{"Adobe-GB1", 29065, 116260},
                      {"Adobe-CNS1", 18847, 75388},
                      {"Adobe-Japan1", 15445, 61780},
                      {"Adobe-Korea1", 18353, 73412}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_STREQ(ctx.m_cidOrderings[i].szName, rows[i].name);
    EXPECT_EQ(ctx.m_cidOrderings[i].nEntries, rows[i].entries);
    EXPECT_EQ(ctx.m_cidOrderings[i].nBytes, rows[i].bytes);
  }
}

TEST_F(KrEngineContextTest, DocumentClassAndFlag) {
  EXPECT_EQ(KrGetDocumentClass(nullptr), 0);
  EXPECT_EQ(KrIsDocumentFlag1(nullptr), 0);
  KrDocView document;
  document.m_nDocumentClass = 2;
  // The flag is bit 1, with value 2, so a word of 0x0001 answers 0.
  document.m_wFlags = 0x0001;
  EXPECT_EQ(KrGetDocumentClass(&document), 2);
  EXPECT_EQ(KrIsDocumentFlag1(&document), 0);
  document.m_wFlags = 0x0002;
  EXPECT_EQ(KrIsDocumentFlag1(&document), 1);
}

TEST_F(KrEngineContextTest, ModeBitSettersAnswerThePreviousState) {
  struct Case {
    uint16_t before;
    int on;
    int previous;
    uint16_t after;
  };
  // The bits switched together are 0x7080, which includes bit 13 besides the three in the name.
  // The previous state counts as on only when the whole group was set, so 0x1080 answers 0. Bits
  // outside the group are kept: 0x7081 switched off leaves 0x0001.
  const Case cases[] = {
      {0x0000, 1, 0, 0x7080}, {0x7080, 1, 1, 0x7080}, {0x1080, 1, 0, 0x7080},
      {0x7081, 0, 1, 0x0001}, {0x3000, 0, 0, 0x0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    ctx.m_nModeFlags = c.before;
    EXPECT_EQ(KrSetModeBits7_12_14(c.on), c.previous);
    EXPECT_EQ(ctx.m_nModeFlags, c.after);
  }
  ctx.m_nModeFlags = 0;
  EXPECT_EQ(KrSetModeBit12(1), 0);
  EXPECT_EQ(KrSetModeBit12(1), 1);
  EXPECT_EQ(KrIsModeBit12(), 1);
  EXPECT_EQ(KrSetModeBit12(0), 1);
  EXPECT_EQ(KrIsModeBit12(), 0);
  // The second argument is a mask, 0x0081 being bits 0 and 7; bit 14, asked for last, stays clear.
  KrSetModeFlags(1, 0x0081);
  EXPECT_EQ(KrIsExportDrawing(), 1);
  EXPECT_EQ(KrIsModeBit7(), 1);
  EXPECT_EQ(KrHasModeFlags(0x4000), 0);
}

TEST_F(KrEngineContextTest, AccessorsReadAndWriteTheCurrentContext) {
  KrSetPageCount(12);
  KrSetFileFormat(200);  // stored as a signed byte
  KrSetViewerWordA(5);
  KrSetViewerWordB(-6);
  EXPECT_EQ(ctx.m_docOptions.nPageCount, 12);
  // 200 does not fit a signed byte and reads back as 200 - 256 = -56.
  EXPECT_EQ(KrGetFileFormat(), -56);
  EXPECT_EQ(KrGetViewerWordA(), 5);
  EXPECT_EQ(KrGetViewerWordB(), -6);
  ctx.m_docOptions.nHostFormatCode = -2;
  ctx.m_docOptions.nHostFormatDetail = 0xFFFE;
  EXPECT_EQ(KrGetHostFormatCode(), -2);
  EXPECT_EQ(KrGetHostFormatDetail(), 0xFFFE);

  // Without a context setters do nothing and getters answer 0, but the path is null and not the
  // empty string of a new context. The page count of 12 afterwards shows that the 3 was not stored
  // anywhere.
  KrSetContext(nullptr);
  KrSetPageCount(3);
  EXPECT_EQ(KrGetPageCount(), 0);
  EXPECT_EQ(KrGetDocumentPath(), nullptr);
  EXPECT_EQ(KrSetModeBits7_12_14(1), 0);
  KrSetContext(&ctx);
  EXPECT_EQ(KrGetPageCount(), 12);
}

int32_t HostCallback(void*, intptr_t, void*) { return 0; }

TEST_F(KrEngineContextTest, InitResetsStateAndKeepsLiveFrames) {
  ctx.m_status.nStatus = -1;
  ctx.m_nDeviceResolution = 300;
  ctx.m_docOptions.nPageCount = 9;
  // init() runs while an exception frame is open. It must leave the innermost frame pointer alone,
  // or the KibRaise that follows could not find its way to this KIB_CATCH. The state set above is
  // deliberately different from the defaults, so a reset can be seen.
  KIB_TRY(&ctx) {
    ctx.init(HostCallback);
    EXPECT_EQ(ctx.m_hostThreadState.m_pInnermostFrame, &KIB_FRAME);
    KibRaise(&ctx, 2);
  }
  KIB_CATCH(failure) { EXPECT_EQ(failure.code(), 2); }
  EXPECT_EQ(ctx.m_pfnEventProcess, &HostCallback);
  EXPECT_EQ(ctx.m_status.nStatus, 0);
  EXPECT_EQ(ctx.m_nDeviceResolution, 200);
  // Document options outlive a re-initialisation; close clears them.
  EXPECT_EQ(ctx.m_docOptions.nPageCount, 9);
}

TEST(KrEngineContextBlockTest, PlacementInABMallocBlock) {
  void* block = BMalloc(sizeof(KrEngineContext));
  ASSERT_NE(block, nullptr);
  // The block is raw memory, so the constructor and destructor are called by hand, and the
  // destructor must run before BFree takes the memory away.
  auto* ctx = new (block) KrEngineContext;
  KrSetContext(ctx);
  ctx->init(HostCallback);
  EXPECT_EQ(ctx->m_pSelf, ctx);
  EXPECT_EQ(KrGetPageCount(), 0);
  ctx->~KrEngineContext();
  // The destroyed context no longer counts as the current one.
  EXPECT_EQ(KrGetContext(), nullptr);
  BFree(block);
}

TEST(KrEngineContextBlockTest, ContextsGiveTheirPlatformObjectsBack) {
  // More contexts than the platform has thread-specific keys: each one must
  // give its key back when destroyed, and its scheduler with its lock.
  for (int i = 0; i < 2000; ++i) {
    KrEngineContext ctx;
    ASSERT_TRUE(ctx.m_bThreadRecordKey) << i;
    // Every other context also makes a scheduler, so destruction is exercised both with and
    // without one.
    if (i % 2 == 0) {
      ASSERT_NE(KrContextThreadManager(&ctx), nullptr) << i;
    }
  }
}

TEST(KrEngineContextSchedulerTest, TheSchedulerIsMadeOnFirstUseWithTheHostRecordCurrent) {
  KrEngineContext ctx;
  KrThreadManager* manager = KrContextThreadManager(&ctx);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(ctx.m_pThreadManager, manager);
  EXPECT_EQ(KrContextThreadManager(&ctx), manager) << "one scheduler per context";
  EXPECT_EQ(manager->m_pHostRecord, &ctx.m_hostThreadState);
  // Making the scheduler starts no threading: the host record is the current one and the enabled
  // flag is 0.
  EXPECT_EQ(manager->m_pCurrent, &ctx.m_hostThreadState);
  EXPECT_EQ(manager->m_bEnabled, 0);
  EXPECT_EQ(KrFindThreadState(&ctx), &ctx.m_hostThreadState);
  // A re-initialisation keeps the scheduler (start-up runs init() again).
  ctx.init(nullptr);
  EXPECT_EQ(ctx.m_pThreadManager, manager);
  EXPECT_EQ(KrContextThreadManager(nullptr), nullptr);
}

// The hooks are plain function pointers with no user data, so the counts have to be static. They
// keep their values between tests and must be reset before use.
struct PartLog {
  static int made;
  static int freed;
  static void Make(KrEngineContext*) { ++made; }
  static void Free(KrEngineContext*) { ++freed; }
};
int PartLog::made = 0;
int PartLog::freed = 0;

TEST(KrEngineContextPartsTest, APartIsMadeAtEveryInitAndFreedOnceWithTheContext) {
  PartLog::made = PartLog::freed = 0;
  // The hooks go in before the context exists, because the constructor already calls Make.
  KrSetContextPartHooks(kKrPartChartTags, PartLog::Make, PartLog::Free);
  {
    KrEngineContext ctx;
    EXPECT_EQ(PartLog::made, 1) << "the constructor initialises";
    ctx.init(nullptr);
    // A second init() calls Make again without a Free in between, so a hook must cope with a
    // context whose part already exists.
    EXPECT_EQ(PartLog::made, 2);
    EXPECT_EQ(PartLog::freed, 0);
  }
  EXPECT_EQ(PartLog::freed, 1);
  // Without this, every context built later in the process would still call PartLog.
  KrSetContextPartHooks(kKrPartChartTags, nullptr, nullptr);
  // Out-of-range parts are ignored.
  KrSetContextPartHooks(static_cast<KrContextPart>(kKrContextPartCount), PartLog::Make, nullptr);
  KrSetContextPartHooks(static_cast<KrContextPart>(-1), PartLog::Make, nullptr);
  { KrEngineContext ctx; }
  // One more context has come and gone by now. Unchanged counts show that neither the removed
  // hooks nor the two out-of-range ones were called.
  EXPECT_EQ(PartLog::made, 2);
  EXPECT_EQ(PartLog::freed, 1);
}

}  // namespace
