// What of the host binding needs no JVM: colour conversion, the UTF-8 end
// repair, the scaler's geometry and copies, the failure values of the host
// services while the host gave no environment or record, and SIGUSR1.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/services/KrHostHooks.h"
#include "interface/KrHostCallbacks.h"
#include "interface/implementNative.h"
#include "interface/nativeImgUtil.h"
#include "interface/nativeImgUtil_p.h"
#include "viewer/host/KrHostCallPosters.h"

namespace {

// Exercises the parts of the host binding that work on plain values, and the host services in the
// states where no JVM can be reached. The NoHost fixture clears the four host globals around each
// of its tests; SetJNIEnv fills them again and also installs the hooks through which engine code
// calls the host. Those hooks are separate state that the fixture leaves alone, so a test that
// removes them must install them again before it ends. The signal test changes the handlers of the
// whole process.
TEST(BindingColour, HostToEngineAndBack) {
  struct Case {
    uint32_t in, out;
  };
  // Host colour 0 means automatic and maps to 0xFFFFFFFF. Other values lose their top byte and
  // have their outer colour bytes exchanged, so 0xFF112233 and 0x00112233 give the same result.
  const Case toEngine[] = {{0, 0xFFFFFFFF},
                           {0xFF112233, 0x00332211},
                           {0x00112233, 0x00332211},
                           {0x80FCFCFC, 0x00FCFCFC}};
  for (const Case& c : toEngine) EXPECT_EQ(changeBGRColor(c.in), c.out) << std::hex << c.in;
  // Only the exact value 0xFFFFFFFF is automatic: 0xFFFFFFFE is converted like a normal colour,
  // its low bytes FF FF FE turned round and the top byte forced to FF. The grey 0xFCFCFC also
  // becomes 0.
  const Case toHost[] = {{0xFFFFFFFF, 0},
                         {0x00FCFCFC, 0},
                         {0x00332211, 0xFF112233},
                         {0xFFFFFFFE, 0xFFFEFFFF},
                         {0, 0xFF000000}};
  for (const Case& c : toHost) EXPECT_EQ(changeRGBColor(c.in), c.out) << std::hex << c.in;
}

TEST(BindingColour, RoundTripForcesAlphaExceptReservedGrey) {
  for (uint32_t host : {0x01020304u, 0x00ABCDEFu, 0x7F000001u, 0xFFFFFFFFu, 0x12FCFCFCu, 0u}) {
    uint32_t back = changeRGBColor(changeBGRColor(host));
    // The two values that come back as 0 are host 0 and the grey. The rest return with full alpha:
    // 0x7F000001 goes over as 0x00010000 and comes back as 0xFF000001.
    uint32_t expected = host == 0 || (host & 0xFFFFFF) == 0xFCFCFC ? 0 : (host | 0xFF000000u);
    EXPECT_EQ(back, expected) << std::hex << host;
  }
}

TEST(CorrectUtf8, RepairsTheEnd) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The lead byte says how many continuation bytes must follow: one for C3, two for E2, three for
  // F0. If the count at the end of the text differs, the lead byte goes together with what follows
  // it.
  const Case cases[] = {
      {"ab\xE2\x82", "ab"},                    // two bytes of a three-byte character
      {"ab\xE2\x82\xAC", "ab\xE2\x82\xAC"},    // complete
      {"a\x82\xAC", "a"},                      // stray continuation bytes
      {"\x82\xAC", ""},                        // nothing but continuations
      {"ab\xC3", "ab"},                        // lead byte alone
      {"x\xC3\xA9", "x\xC3\xA9"},              // complete two-byte character
      {"x\xF0\x9F\x98", "x"},                  // three of four bytes
      {"x\xE2\x82\xAC\xAC", "x"},              // one continuation too many for E2
      {"x\xC0\x80\x80\x80\x80\x80\x80", "x"},  // more than five continuations
      {"plain", "plain"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The repair works in place, so it needs a writable copy that includes the terminating 0.
    std::vector<char> text(c.in, c.in + std::strlen(c.in) + 1);
    CorrectUTF8Data(text.data());
    EXPECT_STREQ(text.data(), c.out) << c.in;
  }
  CorrectUTF8Data(nullptr);
}

TEST(JniHelpers, SmallHelpers) {
  const uint16_t text[] = {'a', 0xAC00, 'b', 0};
  // Counts 16-bit units up to the 0, not bytes; a null pointer counts as empty.
  EXPECT_EQ(u16len(text), 3);
  EXPECT_EQ(u16len(nullptr), 0);
  EXPECT_EQ(toLower('A'), 'a');
  EXPECT_EQ(toLower('Z'), 'z');
  EXPECT_EQ(toLower('a'), 'a');
  EXPECT_EQ(toLower('@'), '@');
  EXPECT_EQ(toLower(0xC0), 0xC0);  // only ASCII letters
}

TEST(ScalerGeometry, ClipsInProportion) {
  struct Case {
    const char* what;
    // Four values for the region in the destination (x, y, width, height), then four for the
    // source in the same order.
    KrScaleRects in;
    bool ok;
    KrScaleRects out;
  };
  // Destination 100 x 50 in every case.
  const Case cases[] = {
      {"inside", {10, 10, 40, 20, 0, 0, 20, 10}, true, {10, 10, 40, 20, 0, 0, 20, 10}},
      {"10 px over the right edge",
       {70, 0, 40, 20, 0, 0, 20, 10},
       true,
       {70, 0, 30, 20, 0, 0, 15, 10}},
      {"over the bottom edge", {0, 40, 10, 20, 0, 0, 10, 20}, true, {0, 40, 10, 10, 0, 0, 10, 10}},
      {"off the left edge", {-10, 0, 40, 20, 0, 0, 20, 10}, true, {0, 0, 30, 20, 5, 0, 15, 10}},
      {"off the top edge", {0, -5, 10, 20, 0, 2, 10, 20}, true, {0, 0, 10, 15, 0, 7, 10, 15}},
      {"right of the destination", {100, 0, 10, 10, 0, 0, 10, 10}, false, {}},
      {"left of the destination", {-10, 0, 10, 10, 0, 0, 10, 10}, false, {}},
      {"zero source height", {0, 0, 10, 10, 0, 0, 10, 0}, false, {}},
      {"zero region width past the edge", {120, 0, 0, 10, 0, 0, 10, 10}, false, {}},
      {"source cut to nothing", {99, 0, 100, 10, 0, 0, 10, 10}, false, {}},
  };
  for (const Case& c : cases) {
    // Clipped in place, hence the copy. A region at 70 with width 40 ends at 110, so 30 of 40
    // remain and the source shrinks from 20 to 15. At -10 a quarter is lost on the left, so the
    // source starts at 5. At 99 with width 100 one pixel remains, whose share of a source 10 wide
    // rounds down to 0, and the clip is refused.
    KrScaleRects r = c.in;
    ASSERT_EQ(KrClipScaleRects(r, 100, 50), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(r.regionX, c.out.regionX) << c.what;
    EXPECT_EQ(r.regionY, c.out.regionY) << c.what;
    EXPECT_EQ(r.regionWidth, c.out.regionWidth) << c.what;
    EXPECT_EQ(r.regionHeight, c.out.regionHeight) << c.what;
    EXPECT_EQ(r.srcX, c.out.srcX) << c.what;
    EXPECT_EQ(r.srcY, c.out.srcY) << c.what;
    EXPECT_EQ(r.srcWidth, c.out.srcWidth) << c.what;
    EXPECT_EQ(r.srcHeight, c.out.srcHeight) << c.what;
  }
}

TEST(ScalerGeometry, RowCopyMatchesPerPixelCopy) {
  std::vector<uint16_t> src(12 * 7);
  // Values from 5 to 3076, each different and none equal to the fill 0xEEEE, so a misplaced pixel
  // cannot go unnoticed.
  for (size_t i = 0; i < src.size(); ++i) src[i] = uint16_t(i * 37 + 5);
  struct Case {
    int destStep, srcStep, width, rows;
  };
  for (const Case& c :
       {Case{5, 5, 5, 7}, Case{9, 12, 5, 7}, Case{12, 12, 12, 7}, Case{6, 12, 6, 3}}) {
    // Three pixels more than the rows need. With the fill value they reveal a write past the end,
    // and likewise one into the gap between rows when the step is wider than the copy.
    std::vector<uint16_t> fast(size_t(c.destStep) * c.rows + 3, 0xEEEE), slow = fast;
    KrCopyPixelRows(fast.data(), c.destStep, src.data(), c.srcStep, c.width, c.rows);
    for (int y = 0; y < c.rows; ++y)
      for (int x = 0; x < c.width; ++x) slow[y * c.destStep + x] = src[y * c.srcStep + x];
    EXPECT_EQ(fast, slow) << c.destStep << "/" << c.srcStep;
  }
}

// Each test starts with no host at all, as before SetJNIEnv.
class NoHost : public ::testing::Test {
 protected:
  void SetUp() override {
    BEventProcess = nullptr;
    BPreviewEventProcess = nullptr;
    getJNIEnv = nullptr;
    gJNIHandle = nullptr;
  }
  // Tests pass records that live on their own stack; clearing the globals keeps them from pointing
  // there afterwards.
  void TearDown() override { SetUp(); }
};

int32_t eventA(void*, intptr_t, void*) { return 1; }
int32_t eventB(void*, intptr_t, void*) { return 2; }
// A getter that exists but finds no environment, a different case from having no getter at all.
JNIEnv* noEnv() { return nullptr; }
// Weights the arguments differently so that their order shows: (3, 4) gives 304, exchanged they
// would give 403.
int32_t sheetResult(int32_t a, int32_t b) { return a * 100 + b; }

TEST_F(NoHost, SetJnienvKeepsTheRecordGivenNull) {
  KrHostBinding first{}, second{};
  SetJNIEnv(eventA, eventA, noEnv, &first);
  EXPECT_EQ(gJNIHandle, &first);
  // Only the record survives a null; the three function pointers are overwritten even with null.
  SetJNIEnv(eventB, nullptr, nullptr, nullptr);
  EXPECT_EQ(gJNIHandle, &first);
  EXPECT_EQ(BEventProcess, &eventB);
  EXPECT_EQ(BPreviewEventProcess, nullptr);
  EXPECT_EQ(getJNIEnv, nullptr);
  SetJNIEnv(eventA, eventB, noEnv, &second);
  EXPECT_EQ(gJNIHandle, &second);
  EXPECT_EQ(BPreviewEventProcess, &eventB);
}

TEST_F(NoHost, ServicesAnswerTheirFailureValues) {
  EXPECT_EQ(KrHostEnv(), nullptr);
  uint16_t units[8] = {7, 7, 7, 7, 7, 7, 7, 7};
  EXPECT_EQ(BGetResString(53, units, 8), 0);
  EXPECT_EQ(units[0], 7);

  int32_t count = 99, flags[2] = {5, 5}, sizes[2] = {5, 5};
  void* pointers[2] = {nullptr, nullptr};
  // The count is written as 0, while the arrays keep what the caller had in them.
  BGetSystemFont(&count, flags, pointers, sizes);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(flags[0], 5);

  EXPECT_EQ(BAttachCurrentThread(), 0);
  EXPECT_EQ(BDetachCurrentThread(), 0);
  KrHostBinding noVm{};
  SetJNIEnv(eventA, eventA, noEnv, &noVm);  // a record, but no VM and no environment
  EXPECT_EQ(BAttachCurrentThread(), 0);
  EXPECT_EQ(BDetachCurrentThread(), 0);
  EXPECT_EQ(BGetResString(53, units, 8), 0);
  EXPECT_EQ(BSendSheetResultToUI(3, 4), 0);
  EXPECT_EQ(registerConversionCallBack(nullptr, nullptr), 0);

  char text[kKrSheetTextCapacity];
  // A recognisable fill, so that text[0] still being q shows the failed calls wrote nothing at the
  // start of the buffer.
  std::memset(text, 'q', sizeof text);
  EXPECT_EQ(BOnGetFormulaFieldText(text), 0);
  EXPECT_EQ(BOnGetSystemTime(text, 0, 0), 0);
  EXPECT_EQ(BOnGetSystemLongDate(text, 0, 0, 0), 0);
  EXPECT_EQ(text[0], 'q');
  int32_t start = 11, end = 12, s[4] = {9, 9, 9, 9};
  BOnGetFormulaFieldSelection(&start, &end);
  EXPECT_EQ(start, 11);
  EXPECT_EQ(end, 12);
  // Unlike the selection call above, which leaves its outputs alone, this one sets its four
  // outputs to 0 on failure.
  BOnGetSheetScrollIInfo(&s[0], &s[1], &s[2], &s[3]);
  EXPECT_EQ(std::vector<int32_t>(s, s + 4), std::vector<int32_t>(4, 0));

  // Nothing to deliver to, nothing to crash on.
  const uint16_t word[] = {'t', 'e', 'x', 't'};
  EXPECT_EQ(BSpellCheck(word, 4, 0, 0), 0);
  BSetPermission("owner", 1, 2);
  BOnSetNameBoxText("A1");
  BOnSetFormulaFieldText("=1+1", 4);
  const int32_t range[4] = {1, 2, 3, 4};
  BOnSetDataRange(range);
  EXPECT_EQ(BCoreNotify(1, 2, 3), 0);
  EXPECT_EQ(BCoreNotify2(1, 2, 3), 0);
}

TEST_F(NoHost, SheetResultsReachTheHostFunction) {
  KrHostBinding binding{};
  binding.m_pfnSheetResult = sheetResult;
  SetJNIEnv(eventA, eventA, noEnv, &binding);
  EXPECT_EQ(BSendSheetResultToUI(3, 4), 304);
  // The engine reaches the host through the hooks SetJNIEnv installed.
  EXPECT_EQ(SheetSendResultToUI(3), BSendSheetResultToUI(3, 0));
  // Removes only the hooks; the binding with its result function stays set, so the 0 below comes
  // from the missing hooks.
  KrSetHostCallbackHooks(nullptr);
  EXPECT_EQ(SheetSendResultToUI(3), 0) << "without the hooks nothing reaches the host";
  KrInstallHostCallbackHooks();
  EXPECT_EQ(SheetSendResultToUI(3), BSendSheetResultToUI(3, 0));
}

TEST_F(NoHost, EngineThreadsAttachToNothingWithoutAHostVm) {
  KrHostBinding noVm{};
  SetJNIEnv(eventA, eventA, noEnv, &noVm);
  EXPECT_EQ(KrHostAttachThread(), 0);
  EXPECT_EQ(KrHostDetachThread(), 0);
  // Starts at -1, so that the 0 expected below must have been written by the call.
  int32_t count = -1;
  int32_t flags[4];
  void* pointers[4];
  int32_t sizes[4];
  KrHostGetSystemFont(&count, flags, pointers, sizes);
  EXPECT_EQ(count, 0);
  KrSetHostHooks(nullptr);
  count = -1;
  KrHostGetSystemFont(&count, flags, pointers, sizes);
  EXPECT_EQ(count, 0);
  // Restores the hooks removed above, because the fixture's TearDown does not.
  KrInstallHostCallbackHooks();
}

TEST_F(NoHost, ScalerFailsWithoutTouchingTheDestination) {
  std::vector<uint16_t> dest(16 * 16, 0x1234), src(8 * 8, 0xF800);
  EXPECT_EQ(AndroidScaler(dest.data(), 16, 16, 0, 0, 16, 16, src.data(), 8, 8, 0, 0, 8, 8), 0);
  EXPECT_EQ(AndroidScaler(dest.data(), 16, 16, 0, 0, 16, 16, src.data(), 8, 8, 0, 0, 8, 0), 0);
  // A source rectangle outside the source buffer is refused before the host is asked.
  EXPECT_EQ(AndroidScaler(dest.data(), 16, 16, 0, 0, 16, 16, src.data(), 8, 8, 4, 0, 8, 8), 0);
  // Starting one row down, the source would end at row 9 of a buffer with 8 rows.
  EXPECT_EQ(AndroidScaler(dest.data(), 16, 16, 0, 0, 16, 16, src.data(), 8, 8, 0, 1, 8, 8), 0);
  EXPECT_EQ(dest, std::vector<uint16_t>(16 * 16, 0x1234));
}

TEST(AutoFilter, StateMapping) {
  struct Case {
    uint32_t state;
    int32_t mapped;
  };
  // State 0 maps to 2 and 1 to itself; anything else, the largest value included, gives 0.
  for (const Case& c : {Case{0, 2}, Case{1, 1}, Case{5, 0}, Case{2, 0}, Case{0xFFFFFFFF, 0}}) {
    EXPECT_EQ(KrAutoFilterHostState(c.state), c.mapped) << c.state;
  }
  int32_t state = 5;
  // Without an environment the command returns before it changes the state, and a null state is
  // accepted too.
  callback_AutoFilterCommand(nullptr, &state);
  callback_AutoFilterCommand(nullptr, nullptr);
  EXPECT_EQ(state, 5);
}

TEST(Signals, Usr1IsAbsorbedOthersGetTheirDefault) {
  // Has to come before raise(): the default action of SIGUSR1 ends the process.
  regSignal();
  ASSERT_EQ(raise(SIGUSR1), 0);  // the process is still here

  struct sigaction custom {};
  // A handler of its own goes in first, so that finding SIG_DFL afterwards proves that
  // _signal_usr1 reset it. The function is called directly, without raising SIGUSR2.
  custom.sa_handler = [](int) {};
  ASSERT_EQ(sigaction(SIGUSR2, &custom, nullptr), 0);
  _signal_usr1(SIGUSR2);
  struct sigaction now {};
  // With a null new action, sigaction only reports the current one.
  ASSERT_EQ(sigaction(SIGUSR2, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(Orientation, StoredAsGiven) {
  setOrientation(1);
  EXPECT_EQ(getOrientation(), 1);
  setOrientation(0);
  EXPECT_EQ(getOrientation(), 0);
}

}  // namespace
