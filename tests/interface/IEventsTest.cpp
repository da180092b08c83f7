// The event-posting host functions, seen through the dispatcher's test hook:
// each row calls one function and states the record it must hand over
// (type, size, every listed field; every other byte 0).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "IFakeJni.h"
#include "interface/IDocumentEvents.h"
#include "interface/IEditEvents.h"
#include "interface/IPenMemoSpell.h"
#include "interface/IPrintEvents.h"
#include "interface/ISearchEvents.h"
#include "interface/ISheetChartEvents.h"
#include "interface/ISlideEvents.h"
#include "interface/IViewEvents.h"
#include "interface/implementNative.h"
#include "platform/BSettings.h"
#include "viewer/events/KrGUIEvent.h"

namespace {

constexpr int32_t kHookStatus = 4242;  // what the "engine" answers; must come back unchanged

// What the hook saw of the latest posting. runRows assigns a fresh Capture before a call, so calls
// counts that call's postings alone. heapTextSeen is separate from heapText because an empty
// string could mean either a null pointer or a pointer to an empty text.
struct Capture {
  int calls = 0;
  std::vector<uint8_t> bytes;
  KrEventProcessFn callback = nullptr;
  std::string heapText;
  bool heapTextSeen = false;
};

// Global because the hook is a plain function without a context argument, so it has no other way
// to reach the running test.
Capture g_capture;
// The hook gets a bare pointer with no length, so a test sets this before it calls a host
// function. Too small a value would leave the tail of the record unchecked.
size_t g_captureSize = 0;     // the record size the row expects; ASan reports a shorter record
bool g_takeHeapText = false;  // the record carries IEditDocument's heap text at +8
// What the hook returns. A value other than kHookStatus plays a dispatcher that refused the
// record, which also decides who frees the edit text.
int32_t g_hookStatus = kHookStatus;

// Takes the place of the dispatcher. The record is copied at once, because the comparison runs
// after the host function has returned and its record may be gone by then. The callback is stored
// and not called.
int32_t captureHook(const void* record, KrEventProcessFn callback) {
  ++g_capture.calls;
  const uint8_t* bytes = static_cast<const uint8_t*>(record);
  g_capture.bytes.assign(bytes, bytes + g_captureSize);
  g_capture.callback = callback;
  if (g_takeHeapText) {
    char* text = nullptr;
    // The pointer is copied out with memcpy, so no alignment is assumed and its size follows the
    // build: 4 bytes on 32-bit, 8 on 64-bit, where it fills +8 to +15 of the 16-byte record.
    std::memcpy(&text, bytes + 8, sizeof text);
    if (text != nullptr) {
      g_capture.heapTextSeen = true;
      g_capture.heapText = text;
      // The engine owns the text once it accepted the record.
      if (g_hookStatus == kHookStatus) std::free(text);
    }
    // An address differs from run to run, so it is blanked in the copy and the row can expect
    // zeros there. The text it led to is compared on its own through heapText.
    std::memset(g_capture.bytes.data() + 8, 0, sizeof text);
  }
  return g_hookStatus;
}

int32_t hostCallback(void*, intptr_t, void*) { return 0; }

// One expected value in a record. Bytes that no Field of a row covers are expected to be 0, so a
// row lists the nonzero ones and a stray write elsewhere fails.
struct Field {
  uint32_t offset;
  int width;  // 1, 2 or 4 bytes; 0 for a text with its terminator
  uint32_t value;
  std::string text;
};
Field u8(uint32_t offset, uint32_t value) { return {offset, 1, value, {}}; }
Field u16(uint32_t offset, uint32_t value) { return {offset, 2, value, {}}; }
// Takes 64 bits so that a row can write -1 as well as 0xFFFFFFFF; either ends as the four bytes FF
// FF FF FF.
Field i32(uint32_t offset, int64_t value) { return {offset, 4, uint32_t(value), {}}; }
Field txt(uint32_t offset, std::string text) { return {offset, 0, 0, std::move(text)}; }

// One host call and the record it has to produce. call gets the FakeJni made for that row, so
// strings and arrays built in the lambda belong to it and nothing carries over to the next row.
struct Row {
  std::string name;
  std::function<jint(FakeJni&)> call;
  uint16_t type;
  size_t size;
  std::vector<Field> fields;
  std::string heapText = {};  // IEditDocument's expected text; empty: none
};

// Builds the whole record from zeros: the type goes into the first two bytes, low byte first, then
// the fields in list order, a later one overwriting an earlier one. Type 790, which is 0x316,
// becomes 16 03. Offsets are not checked against row.size, so a row has to keep its fields inside
// it.
std::vector<uint8_t> expectedBytes(const Row& row) {
  std::vector<uint8_t> bytes(row.size, 0);
  bytes[0] = uint8_t(row.type);
  bytes[1] = uint8_t(row.type >> 8);
  for (const Field& f : row.fields) {
    if (f.width == 0) {
      // One byte more than the text is copied, the terminator, which needs room too: 2082
      // characters at +2085 end exactly at the 4168 bytes of their record.
      std::memcpy(bytes.data() + f.offset, f.text.c_str(), f.text.size() + 1);
    } else {
      for (int i = 0; i < f.width; ++i) bytes[f.offset + i] = uint8_t(f.value >> (8 * i));
    }
  }
  return bytes;
}

// The first differing offset, for a readable failure.
std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
    if (got[i] != want[i]) {
      return "+" + std::to_string(i) + ": got " + std::to_string(got[i]) + ", want " +
             std::to_string(want[i]);
    }
  }
  return got.size() == want.size() ? "" : "size differs";
}

// Puts the hook and a callback in place for each test and takes them out afterwards. The hook,
// BEventProcess, the orientation and the settings are process-wide, so a test that left them
// changed would affect the ones after it.
class IEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_capture = Capture();
    g_takeHeapText = false;
    g_hookStatus = kHookStatus;
    BEventProcess = hostCallback;
    KrSetGUIEventHook(captureHook);
  }
  void TearDown() override {
    KrSetGUIEventHook(nullptr);
    BEventProcess = nullptr;
    // IOpen, INewDocument and IChangeScreen store the orientation, and the first two also the
    // locale and paths. Without the reset, rows such as "ISetViewMode 1 unrotated" would run under
    // whatever an earlier test left.
    setOrientation(0);
    BResetSettings();
  }

  // Runs each row in a fresh FakeJni and checks four things: the dispatcher's status came back
  // unchanged, one record was posted, its bytes match, and the Java side was left with no held
  // characters, local references or pending exception.
  void runRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      g_capture = Capture();
      g_captureSize = row.size;
      // These are the types IEditDocument posts. A further type that carries heap text at +8 has
      // to be listed here; otherwise its address would be compared as record bytes and the hook
      // would not free the text.
      g_takeHeapText = row.type == 285 || row.type == 286 || row.type == 287 || row.type == 336 ||
                       row.type == 337 || row.type == 338 || row.type == 345;
      FakeJni jni;
      EXPECT_EQ(row.call(jni), kHookStatus);
      // Fatal, so it leaves runRows: the rows after a failing one are not run, and the bytes of a
      // record that never came are not compared.
      ASSERT_EQ(g_capture.calls, 1);
      EXPECT_EQ(g_capture.callback, hostCallback);
      std::vector<uint8_t> want = expectedBytes(row);
      EXPECT_TRUE(g_capture.bytes == want) << firstDifference(g_capture.bytes, want);
      EXPECT_EQ(g_capture.heapTextSeen, !row.heapText.empty());
      EXPECT_EQ(g_capture.heapText, row.heapText);
      EXPECT_EQ(jni.openChars(), 0);
      EXPECT_EQ(jni.localRefs(), 0);
      EXPECT_FALSE(jni.exceptionPending());
    }
  }
};

const std::string kLong1100(1100, 'p');

TEST_F(IEventsTest, LifecycleAndDocumentRecords) {
  // The record of an export cut at its limit. Page numbers lie from +1040 in steps of 4, so the
  // 1024th sits at 1040 + 4 * 1023 = 5132, and the count follows at +5136. One page more would
  // overwrite the count.
  std::vector<Field> export1024 = {u8(1032, 1), i32(5136, 1024)};
  for (int i = 0; i < 1024; ++i) export1024.push_back(i32(1040 + 4 * i, 1000 + i));
  std::vector<jint> pages1500;
  for (int i = 0; i < 1500; ++i) pages1500.push_back(1000 + i);

  // Several rows pass values wider than their field to pin the cut: 0x105 is stored as 5, 0x10002
  // as 2. IEditDocument picks the event type by its first number; 2, 3 and 6 pass the text on,
  // while 0, 1 and 5 must leave the pointer null although they are given "x". The last text is one
  // character of three UTF-8 bytes, which must arrive unconverted.
  runRows({
      {"IInitialize",
       [](FakeJni& j) { return IInitialize(j.env(), nullptr, 1080, 1920, 3, 4, 0x105, 6, 7, 0); },
       0,
       44,
       {i32(4, 6), i32(8, 1080), i32(12, 1920), i32(16, 5), i32(20, 4), u16(24, 3), i32(28, 7)}},
      {"IInitialize resolution",
       [](FakeJni& j) { return IInitialize(j.env(), nullptr, 10, 20, 0x10002, 0, 1, 0, 0, 320); },
       0,
       44,
       {i32(8, 10), i32(12, 20), i32(16, 1), u16(24, 2), i32(36, 320)}},
      {"IFinalize",
       [](FakeJni& j) { return IFinalize(j.env(), nullptr, 9); },
       1,
       8,
       {u16(2, 1), i32(4, 9)}},
      {"IOpen",
       [](FakeJni& j) {
         // Colours change their byte order on the way: 0xFF112233 loses its top byte and swaps the
         // outer two of the rest, giving 0x00332211. The 1 before the final 5 is the locale, which
         // goes into the settings and not into the record; the 5 itself is stored at +1072.
         return IOpen(j.env(), nullptr, j.str("/sd/a.doc"), 2, 3, 0x10004, int32_t(0xFF112233),
                      0x00445566, 7, 8, 9, 10, 11, 1, 5, nullptr, nullptr);
       },
       2,
       1352,
       {txt(2, "/sd/a.doc"), u16(1026, 4), i32(1036, 0x00332211), i32(1040, 0x00665544),
        i32(1044, 7), i32(1048, 8), i32(1052, 9), i32(1056, 10), i32(1060, 11), i32(1064, 2),
        i32(1068, 3), i32(1072, 5)}},
      {"IOpen long path",
       [](FakeJni& j) {
         // A colour of 0 is sent as 0xFFFFFFFF, not as 0. The cut path takes +2 to +1024 and its
         // terminator +1025, right before the field at +1026.
         return IOpen(j.env(), nullptr, j.str(kLong1100), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0,
                      nullptr, nullptr);
       },
       2,
       1352,
       {txt(2, std::string(1023, 'p')), i32(1036, 0xFFFFFFFF), i32(1040, 0xFFFFFFFF)}},
      {"IOpenEx",
       [](FakeJni& j) { return IOpenEx(j.env(), nullptr, j.str("/sd/p.docx"), j.str("s3cret")); },
       3,
       2056,
       {txt(2, "/sd/p.docx"), txt(1026, "s3cret")}},
      {"IOpenEx no password",
       [](FakeJni& j) { return IOpenEx(j.env(), nullptr, j.str("/sd/p.docx"), nullptr); },
       3,
       2056,
       {txt(2, "/sd/p.docx")}},
      {"IClose", [](FakeJni& j) { return IClose(j.env(), nullptr, 4); }, 4, 8, {i32(4, 4)}},
      {"INewDocument",
       [](FakeJni& j) {
         return INewDocument(j.env(), nullptr, j.str("/sd/new.docx"), 2, 3, 0x10004, 5, 1, 7,
                             nullptr, nullptr);
       },
       261,
       1056,
       {txt(2, "/sd/new.docx"), u16(1026, 4), i32(1028, 5), i32(1032, 2), i32(1036, 3),
        i32(1040, 7)}},
      {"ISaveDocument",
       [](FakeJni& j) { return ISaveDocument(j.env(), nullptr, j.str("/sd/out.doc"), 0x103); },
       262,
       5144,
       {txt(2, "/sd/out.doc"), u8(1032, 1), u8(5140, 3)}},
      {"IExportPDF pages",
       [](FakeJni& j) {
         // The count wins over a longer array: three of the four pages are sent, and the 7 must
         // not show up at +1052. Export shares type and size with ISaveDocument.
         return IExportPDF(j.env(), nullptr, j.str("/sd/o.pdf"), 3, j.ints({4, 5, 6, 7}));
       },
       262,
       5144,
       {txt(2, "/sd/o.pdf"), u8(1032, 1), i32(5136, 3), i32(1040, 4), i32(1044, 5), i32(1048, 6)}},
      {"IExportPDF all pages",
       [](FakeJni& j) { return IExportPDF(j.env(), nullptr, j.str("/sd/o.pdf"), 0, nullptr); },
       262,
       5144,
       {txt(2, "/sd/o.pdf"), u8(1032, 1)}},
      // A count beyond the host's array takes what the array holds.
      {"IExportPDF short array",
       [](FakeJni& j) {
         return IExportPDF(j.env(), nullptr, j.str("/o.pdf"), 5, j.ints({8, 9}));
       },
       262,
       5144,
       {txt(2, "/o.pdf"), u8(1032, 1), i32(5136, 2), i32(1040, 8), i32(1044, 9)}},
      {"IExportPDF null array",
       [](FakeJni& j) { return IExportPDF(j.env(), nullptr, j.str("/o.pdf"), 5, nullptr); },
       262,
       5144,
       {txt(2, "/o.pdf"), u8(1032, 1)}},
      {"IExportPDF negative count",
       [](FakeJni& j) {
         // A negative count is treated as no pages, although an array is given, so the record
         // equals the one for all pages.
         return IExportPDF(j.env(), nullptr, j.str("/o.pdf"), -3, j.ints({8, 9}));
       },
       262,
       5144,
       {txt(2, "/o.pdf"), u8(1032, 1)}},
      {"IExportPDF cut at 1024",
       [&pages1500](FakeJni& j) {
         return IExportPDF(j.env(), nullptr, j.str("/o.pdf"), 2000, j.ints(pages1500));
       },
       262, 5144,
       [&] {
         auto f = export1024;
         f.push_back(txt(2, "/o.pdf"));
         return f;
       }()},
      {"IEditDocument 0",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, 0, 9, j.str("x")); },
       286,
       16,
       {}},
      {"IEditDocument 1",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, 1, 9, j.str("x")); },
       285,
       16,
       {}},
      {"IEditDocument 2",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, 2, 0x10009, j.str("hello")); },
       287,
       16,
       {u16(6, 9)},
       "hello"},
      {"IEditDocument 3",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, 3, 1, j.str("abc")); },
       336,
       16,
       {u16(6, 1)},
       "abc"},
      {"IEditDocument 4 null text",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, 4, 1, nullptr); },
       337,
       16,
       {}},
      {"IEditDocument 5",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, 5, 1, j.str("x")); },
       345,
       16,
       {}},
      {"IEditDocument 6",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, 6, 2, j.str("\xEA\xB0\x80")); },
       338,
       16,
       {u16(6, 2)},
       "\xEA\xB0\x80"},
  });
}

// Where a function picks the event type from an argument, the rows also pin what becomes of the
// others. IMovePage sends its page number only with type 11, used here for 9 and -1, and drops 77
// for 0, 3 and 5. IHIDAction puts 4 at +16, but 1000 leaves +16 at 0 and sets +24 to 1.
// IPopupOffset stores its third and fourth values in swapped order.
TEST_F(IEventsTest, ViewAndNavigationRecords) {
  // A named vector, since the ISetPageMap rows are computed and appended below. IScroll 7 and -1
  // negate both distances: 10 and -4 become -10 and 4. INT32_MIN has no positive counterpart in 32
  // bits and must come back as itself, which a plain signed minus does not guarantee in C++.
  std::vector<Row> rows = {
      {"IMovePage 0", [](FakeJni& j) { return IMovePage(j.env(), nullptr, 0, 77); }, 5, 12, {}},
      {"IMovePage 3", [](FakeJni& j) { return IMovePage(j.env(), nullptr, 3, 77); }, 8, 12, {}},
      {"IMovePage 5", [](FakeJni& j) { return IMovePage(j.env(), nullptr, 5, 77); }, 10, 12, {}},
      {"IMovePage 9",
       [](FakeJni& j) { return IMovePage(j.env(), nullptr, 9, 77); },
       11,
       12,
       {i32(4, 77)}},
      {"IMovePage -1",
       [](FakeJni& j) { return IMovePage(j.env(), nullptr, -1, 78); },
       11,
       12,
       {i32(4, 78)}},
      {"IZoomInOut in",
       [](FakeJni& j) { return IZoomInOut(j.env(), nullptr, 1, 150); },
       12,
       56,
       {i32(28, 150)}},
      {"IZoomInOut out",
       [](FakeJni& j) { return IZoomInOut(j.env(), nullptr, 0, 150); },
       13,
       56,
       {i32(28, 150)}},
      {"ISetZoom 0",
       [](FakeJni& j) { return ISetZoom(j.env(), nullptr, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11); },
       14,
       56,
       {i32(4, 2), i32(8, 3), i32(12, 4), i32(16, 5), i32(20, 6), i32(24, 8), i32(28, 7),
        i32(32, 9), i32(36, 10), i32(40, 11)}},
      {"ISetZoom 1",
       [](FakeJni& j) { return ISetZoom(j.env(), nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11); },
       15,
       56,
       {i32(8, 3), i32(12, 4), i32(16, 5), i32(20, 6)}},
      {"ISetViewMode 1 unrotated",
       [](FakeJni& j) { return ISetViewMode(j.env(), nullptr, 1); },
       16,
       56,
       {}},
      {"ISetViewMode 2", [](FakeJni& j) { return ISetViewMode(j.env(), nullptr, 2); }, 17, 56, {}},
      {"ISetViewMode 3", [](FakeJni& j) { return ISetViewMode(j.env(), nullptr, 3); }, 18, 56, {}},
      {"ISetViewMode 4", [](FakeJni& j) { return ISetViewMode(j.env(), nullptr, 4); }, 19, 56, {}},
      {"ISetViewMode 5", [](FakeJni& j) { return ISetViewMode(j.env(), nullptr, 5); }, 20, 56, {}},
      {"ISetViewMode 7", [](FakeJni& j) { return ISetViewMode(j.env(), nullptr, 7); }, 541, 56, {}},
      {"ISetViewMode 6", [](FakeJni& j) { return ISetViewMode(j.env(), nullptr, 6); }, 29, 56, {}},
      {"ISetViewMode -3",
       [](FakeJni& j) { return ISetViewMode(j.env(), nullptr, -3); },
       29,
       56,
       {}},
      {"IScroll 2",
       [](FakeJni& j) { return IScroll(j.env(), nullptr, 2, 22, 33, 44, 0x155); },
       23,
       20,
       {i32(4, 22), u8(16, 0x55)}},
      {"IScroll 6",
       [](FakeJni& j) { return IScroll(j.env(), nullptr, 6, 22, 33, 44, 1); },
       27,
       20,
       {i32(8, 33), i32(12, 44), u8(16, 1)}},
      {"IScroll 7",
       [](FakeJni& j) { return IScroll(j.env(), nullptr, 7, 22, 10, -4, 1); },
       28,
       20,
       {i32(8, -10), i32(12, 4)}},
      {"IScroll -1 INT_MIN",
       [](FakeJni& j) { return IScroll(j.env(), nullptr, -1, 0, INT32_MIN, 0, 0); },
       28,
       20,
       {i32(8, INT32_MIN)}},
      {"IRotatePage 0",
       [](FakeJni& j) { return IRotatePage(j.env(), nullptr, 0, 90); },
       30,
       8,
       {i32(4, 90)}},
      {"IRotatePage 1", [](FakeJni& j) { return IRotatePage(j.env(), nullptr, 1, 90); }, 31, 8, {}},
      {"IRotatePage 2", [](FakeJni& j) { return IRotatePage(j.env(), nullptr, 2, 90); }, 32, 8, {}},
      {"IRotatePage -1",
       [](FakeJni& j) { return IRotatePage(j.env(), nullptr, -1, 90); },
       32,
       8,
       {}},
      {"IChangeScreen",
       [](FakeJni& j) { return IChangeScreen(j.env(), nullptr, 1, 2, 3, 4, 5); },
       44,
       28,
       {i32(4, 2), i32(8, 3), i32(12, 4), i32(16, 5), i32(24, 1)}},
      {"ITimer", [](FakeJni& j) { return ITimer(j.env(), nullptr); }, 46, 8, {}},
      {"ISlideShowContinue",
       [](FakeJni& j) { return ISlideShowContinue(j.env(), nullptr); },
       46,
       8,
       {i32(4, 1)}},
      {"IThreadSuspend 1",
       [](FakeJni& j) { return IThreadSuspend(j.env(), nullptr, 1); },
       47,
       8,
       {i32(4, 1)}},
      {"IThreadSuspend 0",
       [](FakeJni& j) { return IThreadSuspend(j.env(), nullptr, 0); },
       48,
       8,
       {}},
      {"IThreadSuspend 2",
       [](FakeJni& j) { return IThreadSuspend(j.env(), nullptr, 2); },
       48,
       8,
       {i32(4, 2)}},
      {"ICancel", [](FakeJni& j) { return ICancel(j.env(), nullptr, 3); }, 49, 8, {i32(4, 3)}},
      {"IReDraw", [](FakeJni& j) { return IReDraw(j.env(), nullptr, 1); }, 50, 8, {i32(4, 1)}},
      {"IThumbnail",
       [](FakeJni& j) { return IThumbnail(j.env(), nullptr, 1, 2, 3, 4, 5); },
       54,
       1052,
       {i32(4, 1), i32(8, 2), i32(12, 3), i32(16, 4), i32(20, 5)}},
      {"IFlick",
       [](FakeJni& j) { return IFlick(j.env(), nullptr, -5, 6); },
       61,
       16,
       {i32(4, -5), i32(8, 6)}},
      {"IGetRulerbarImage",
       [](FakeJni& j) { return IGetRulerbarImage(j.env(), nullptr, 3, 4); },
       105,
       1152,
       {u8(2, 1), i32(4, 3), i32(8, 4), i32(12, 1)}},
      {"IScrollAndFitToWidth",
       [](FakeJni& j) { return IScrollAndFitToWidth(j.env(), nullptr, 1, 2, 3); },
       111,
       20,
       {i32(4, 1), i32(8, 2), i32(12, 3), i32(16, 4648)}},
      {"IChangeViewMode 1",
       [](FakeJni& j) { return IChangeViewMode(j.env(), nullptr, 1, 2, 3, 0x104, 5, 6); },
       257,
       16,
       {i32(4, 2), i32(8, 3), u8(12, 4), u8(13, 5), u8(14, 6)}},
      {"IChangeViewMode 2",
       [](FakeJni& j) { return IChangeViewMode(j.env(), nullptr, 2, 2, 3, 4, 5, 6); },
       260,
       16,
       {i32(4, 2), i32(8, 3), u8(12, 4), u8(13, 5), u8(14, 6)}},
      {"IChangeViewMode 9",
       [](FakeJni& j) { return IChangeViewMode(j.env(), nullptr, 9, 0, 0, 0, 0, 1); },
       256,
       16,
       {u8(14, 1)}},
      {"ISetModeStatus 0",
       [](FakeJni& j) { return ISetModeStatus(j.env(), nullptr, 0); },
       256,
       16,
       {}},
      {"ISetModeStatus 1",
       [](FakeJni& j) { return ISetModeStatus(j.env(), nullptr, 1); },
       257,
       16,
       {}},
      {"ISetWebMode",
       [](FakeJni& j) { return ISetWebMode(j.env(), nullptr, 1); },
       258,
       16,
       {i32(4, 1)}},
      {"ISetPrintMode",
       [](FakeJni& j) { return ISetPrintMode(j.env(), nullptr, 2); },
       259,
       16,
       {i32(4, 2)}},
      {"IHIDAction",
       [](FakeJni& j) { return IHIDAction(j.env(), nullptr, 1, 2, 3, 4, 5, 6); },
       284,
       36,
       {i32(4, 1), i32(8, 2), i32(12, 3), i32(16, 4), i32(28, 5), i32(32, 6)}},
      {"IHIDAction 1000",
       [](FakeJni& j) { return IHIDAction(j.env(), nullptr, 1, 2, 3, 1000, 5, 6); },
       284,
       36,
       {i32(4, 1), i32(8, 2), i32(12, 3), i32(24, 1), i32(28, 5), i32(32, 6)}},
      {"ISetScreenMode 0",
       [](FakeJni& j) { return ISetScreenMode(j.env(), nullptr, 0); },
       292,
       8,
       {}},
      {"ISetScreenMode 1",
       [](FakeJni& j) { return ISetScreenMode(j.env(), nullptr, 1); },
       293,
       8,
       {}},
      {"IEditPageRedrawBitmap",
       [](FakeJni& j) { return IEditPageRedrawBitmap(j.env(), nullptr, 7); },
       522,
       8,
       {i32(4, 7)}},
      {"IPopupOffset",
       [](FakeJni& j) { return IPopupOffset(j.env(), nullptr, 1, 2, 3, 4, 5); },
       533,
       24,
       {i32(4, 1), i32(8, 2), i32(12, 4), i32(16, 3), i32(20, 5)}},
      {"IGetPageThumbnail",
       [](FakeJni& j) {
         // The first number goes behind the next three: 1 lands at +16, while 2, 3 and 4 fill +4
         // to +12.
         return IGetPageThumbnail(j.env(), nullptr, 1, 2, 3, 4, j.str("/t/img.png"), 6);
       },
       545,
       1060,
       {i32(4, 2), i32(8, 3), i32(12, 4), i32(16, 1), txt(20, "/t/img.png"), i32(1056, 6)}},
      {"IGetPageThumbnail long path",
       [](FakeJni& j) {
         return IGetPageThumbnail(j.env(), nullptr, 0, 0, 0, 0, j.str(kLong1100), 0);
       },
       545,
       1060,
       {txt(20, std::string(1023, 'p'))}},
      {"INoMarginView",
       [](FakeJni& j) { return INoMarginView(j.env(), nullptr, 1); },
       553,
       8,
       {i32(4, 1)}},
      {"IClearFrameSet",
       [](FakeJni& j) { return IClearFrameSet(j.env(), nullptr, 2); },
       563,
       8,
       {i32(4, 2)}},
      {"ISetGuides",
       [](FakeJni& j) { return ISetGuides(j.env(), nullptr, 3, 0x10007); },
       568,
       24,
       {i32(4, 3), u16(18, 7), u16(20, 7), u16(22, 7)}},
      {"ISetPageMode",
       [](FakeJni& j) { return ISetPageMode(j.env(), nullptr, 2); },
       1545,
       8,
       {i32(4, 2)}},
  };
  // ISetPageMap: +4 a4, +8 a3, +24 a5 and +28 a6 always, then by mode.
  const std::vector<std::vector<Field>> byMode = {{i32(12, 12), i32(16, 1), i32(20, 1)},
                                                  {i32(12, 12), i32(20, 1)},
                                                  {i32(12, 1), i32(16, 2)},
                                                  {i32(20, 1)},
                                                  {i32(16, 2)},
                                                  {}};
  // Indexed by mode, like byMode: modes 0, 1 and 5 post type 42, modes 2 to 4 type 43.
  const uint16_t modeTypes[] = {42, 42, 43, 43, 43, 42};
  for (int mode = 0; mode <= 5; ++mode) {
    // Shared by all six modes. The arguments after the mode are 12 to 16, and 14 goes before 13.
    // Mode 0 then adds 12 at +12 and 1 at both +16 and +20, while mode 5 adds nothing and so drops
    // the 12.
    std::vector<Field> fields = {i32(4, 14), i32(8, 13), i32(24, 15), i32(28, 16)};
    fields.insert(fields.end(), byMode[mode].begin(), byMode[mode].end());
    // mode is captured by value because the lambda runs later, in runRows, when the loop variable
    // is gone.
    rows.push_back(
        {"ISetPageMap " + std::to_string(mode),
         [mode](FakeJni& j) { return ISetPageMap(j.env(), nullptr, mode, 12, 13, 14, 15, 16); },
         modeTypes[mode], 36, fields});
  }
  runRows(rows);
}

TEST_F(IEventsTest, SearchBookmarkAndHyperlinkRecords) {
  // Some arguments are translated, not copied: IBookMarkOnOff turns 5 into 1, ISearchStart turns
  // its final 1 into 16 at +144, and IBookmarkEditor keeps 2 at +2 but sends 0 for 3. Type 45
  // comes in two sizes, 292 bytes for the text searches and 504 for ISheetFindReplace, so the type
  // alone does not tell how long the record is.
  runRows({
      {"IBookMarkOnOff on",
       [](FakeJni& j) { return IBookMarkOnOff(j.env(), nullptr, 5); },
       34,
       1036,
       {i32(4, 1)}},
      {"IBookMarkOnOff off",
       [](FakeJni& j) { return IBookMarkOnOff(j.env(), nullptr, 0); },
       34,
       1036,
       {}},
      {"ISaveBookMark", [](FakeJni& j) { return ISaveBookMark(j.env(), nullptr); }, 35, 1036, {}},
      {"IApplyBookMark", [](FakeJni& j) { return IApplyBookMark(j.env(), nullptr); }, 36, 1036, {}},
      {"IRemoveBookMark",
       [](FakeJni& j) { return IRemoveBookMark(j.env(), nullptr, j.str("mark")); },
       37,
       1036,
       {txt(12, "mark")}},
      {"IRemoveAllBookMark",
       [](FakeJni& j) { return IRemoveAllBookMark(j.env(), nullptr); },
       37,
       1036,
       {i32(8, 1)}},
      {"ISearchStart",
       [](FakeJni& j) { return ISearchStart(j.env(), nullptr, j.str("find"), 2, 3, 4, 1); },
       45,
       292,
       {txt(2, "find"), i32(132, 2), i32(136, 3), i32(140, 4), i32(144, 16)}},
      {"ISearchStart long text",
       [](FakeJni& j) {
         return ISearchStart(j.env(), nullptr, j.str(std::string(200, 'f')), 0, 0, 0, 0);
       },
       45,
       292,
       {txt(2, std::string(127, 'f'))}},
      {"ISetReplace",
       [](FakeJni& j) {
         // The last argument is cut to 16 bits, 0x10006 to 6. The replacement has a place of its
         // own at +164; the row after this one shows that null leaves it empty.
         return ISetReplace(j.env(), nullptr, j.str("a"), 2, 3, 4, j.str("b"), 0x10006);
       },
       45,
       292,
       {txt(2, "a"), i32(132, 2), i32(136, 3), i32(140, 4), u16(152, 6), txt(164, "b")}},
      {"ISetReplace null replacement",
       [](FakeJni& j) { return ISetReplace(j.env(), nullptr, j.str("a"), 0, 0, 0, nullptr, 1); },
       45,
       292,
       {txt(2, "a"), u16(152, 1)}},
      {"ISheetFindReplace",
       [](FakeJni& j) { return ISheetFindReplace(j.env(), nullptr, j.str("x"), j.str("y"), 9); },
       45,
       504,
       {txt(2, "x"), txt(130, "y"), u16(260, 0xFFFF), i32(320, -1), i32(368, -1), u16(380, 0xFFFF),
        i32(440, -1), i32(488, -1), i32(500, 9)}},
      {"ISheetFindReplace find only",
       [](FakeJni& j) { return ISheetFindReplace(j.env(), nullptr, j.str("x"), nullptr, 0); },
       45,
       504,
       {txt(2, "x"), u16(260, 0xFFFF), i32(320, -1), i32(368, -1), u16(380, 0xFFFF), i32(440, -1),
        i32(488, -1)}},
      {"ISheetInsertChart",
       [](FakeJni& j) {
         // The fake range also has nLeft, which must not reach the record: only the four row and
         // column numbers are expected, at +4 to +16.
         jobject range = j.object({{{"nRow1", 1}, {"nCol1", 2}, {"nRow2", 5}, {"nCol2", 3}, {"nLeft", 9}}, {}});
         // The null title leaves its text field zero. After it, 4 and 1 are stored in 16 bits
         // each, and the 2 becomes 1 at +324, since that byte is a flag. 26 follows at +328, and
         // the closing 0 and 1 at +330 and +331.
         return ISheetInsertChart(j.env(), nullptr, 3, range, 1, j.str("T"), j.str("X"), nullptr, 4, 1, 2, 0, 1,
                                  26, 0, 1);
       },
       790,
       352,
       {u16(2, 3), i32(4, 1), i32(8, 2), i32(12, 5), i32(16, 3), u16(36, 1), txt(38, "T"), txt(132, "X"),
        u16(320, 4), u16(322, 1), u8(324, 1), u8(326, 1), u16(328, 26), u8(331, 1)}},
      {"ISheetInsertAllChart",
       [](FakeJni& j) {
         // Two numbers precede the range in this record, so it starts at +8 where
         // ISheetInsertChart has it at +4. Column 0 belongs at +12 and needs no entry in the list.
         // Of the three titles only the last is given, and it must land in its own field at +230.
         jobject range = j.object({{{"nRow1", 7}, {"nCol1", 0}, {"nRow2", 9}, {"nCol2", 4}}, {}});
         return ISheetInsertAllChart(j.env(), nullptr, 0, 21, range, 0, nullptr, nullptr, j.str("Y"), 5, 9, 1, 0);
       },
       808,
       348,
       {u16(4, 21), i32(8, 7), i32(16, 9), i32(20, 4), txt(230, "Y"), u16(324, 5), u16(326, 9), u8(328, 1)}},
      {"IChartTitleInfo",
       [](FakeJni& j) { return IChartTitleInfo(j.env(), nullptr, 2, 26, 1, 0, 7, 1); },
       796,
       10,
       {u16(2, 2), u16(4, 26), u8(6, 1), u8(8, 1), u8(9, 1)}},
      {"IChartDataLabelInfo",
       [](FakeJni& j) { return IChartDataLabelInfo(j.env(), nullptr, 1, 0x1F, -1, 1, 99, 2); },
       798,
       14,
       {u16(2, 1), u16(4, 0x1F), u16(6, 0xFFFF), u8(8, 1), u16(10, 30), u16(12, 2)}},
      {"IChartAxesInfo with absent arrays",
       [](FakeJni& j) {
         // Of the six numbers in the first array five are taken; the sixth, 9, would land at +36
         // and must not. A shorter array fills what it has, so {6} sets +88 alone, and an absent
         // one leaves its part zero.
         return IChartAxesInfo(j.env(), nullptr, 1, nullptr, nullptr, j.ints({2, 1, 4, 0, 3, 9}), nullptr, nullptr,
                               j.ints({6}));
       },
       797,
       112,
       {u16(2, 1), i32(16, 2), i32(20, 1), i32(24, 4), i32(32, 3), i32(88, 6)}},
      {"IChartFontInfo",
       [](FakeJni& j) { return IChartFontInfo(j.env(), nullptr, j.str("Courier New"), 1.5f); },
       799,
       40,
       {txt(2, "Courier New"), i32(36, 0x3FC00000)}},  // 1.5f
      {"IChartStyleInfo", [](FakeJni& j) { return IChartStyleInfo(j.env(), nullptr, 9, 5); }, 818, 8,
       {u16(2, 9), u16(4, 5)}},
      {"IChartChangeDataRange",
       [](FakeJni& j) { return IChartChangeDataRange(j.env(), nullptr, 1); },
       804,
       8,
       {u16(2, 1), i32(4, 1)}},
      {"ISearchStop", [](FakeJni& j) { return ISearchStop(j.env(), nullptr); }, 51, 8, {u16(2, 1)}},
      {"IFindWordStart",
       [](FakeJni& j) { return IFindWordStart(j.env(), nullptr, 3, 4); },
       52,
       16,
       {u16(2, 1), i32(4, 1), i32(8, 3), i32(12, 4)}},
      {"IFindWordNext",
       [](FakeJni& j) { return IFindWordNext(j.env(), nullptr, 5); },
       52,
       16,
       {u16(2, 1), i32(4, 5)}},
      {"IFindWordNextByPos",
       [](FakeJni& j) { return IFindWordNextByPos(j.env(), nullptr, 6, 7); },
       52,
       16,
       {u16(2, 1), i32(4, 1), i32(8, 6), i32(12, 7)}},
      {"IFindWordStop", [](FakeJni& j) { return IFindWordStop(j.env(), nullptr); }, 52, 16, {}},
      {"IHyperLink",
       [](FakeJni& j) { return IHyperLink(j.env(), nullptr, 1, 2, 3); },
       53,
       20,
       {i32(4, 2), i32(8, 1), i32(12, 2), i32(16, 3)}},
      {"IHyperLinkEnd", [](FakeJni& j) { return IHyperLinkEnd(j.env(), nullptr); }, 53, 20, {}},
      {"IApplyBookClip",
       [](FakeJni& j) {
         // The strings are read from the host object's own fields. The name takes 256 bytes from
         // +2 and the path 1024 from +258, which adds up to the 1282 bytes of the record.
         return IApplyBookClip(
             j.env(), nullptr,
             j.object({{}, {{"szClipName", j.str("clip")}, {"szFilePath", j.str("/b/c.doc")}}}));
       },
       60,
       1282,
       {txt(2, "clip"), txt(258, "/b/c.doc")}},
      {"IApplyBookClip long name",
       [](FakeJni& j) {
         // This object has no szFilePath at all, so the path stays empty, while the 300-character
         // name is cut to 255 and its terminator falls on +257.
         return IApplyBookClip(j.env(), nullptr,
                               j.object({{}, {{"szClipName", j.str(std::string(300, 'n'))}}}));
       },
       60,
       1282,
       {txt(2, std::string(255, 'n'))}},
      {"IApplyBookClip null",
       [](FakeJni& j) { return IApplyBookClip(j.env(), nullptr, nullptr); },
       60,
       1282,
       {}},
      {"IBookmarkEditor 2",
       [](FakeJni& j) { return IBookmarkEditor(j.env(), nullptr, 2, j.str("bm")); },
       531,
       132,
       {u16(2, 2), txt(4, "bm")}},
      {"IBookmarkEditor 3",
       [](FakeJni& j) { return IBookmarkEditor(j.env(), nullptr, 3, j.str("bm")); },
       531,
       132,
       {txt(4, "bm")}},
      {"IHyperlinkEditor",
       [](FakeJni& j) {
         return IHyperlinkEditor(j.env(), nullptr, j.str("text"), j.str("http://x"));
       },
       532,
       4168,
       {txt(2, "text"), txt(2085, "http://x")}},
      {"IHyperlinkEditor long",
       [](FakeJni& j) {
         // Both texts are cut to 2082 characters plus a terminator. The first ends at +2084,
         // directly before the second at +2085, and the second ends with the record: 2085 + 2083 =
         // 4168.
         return IHyperlinkEditor(j.env(), nullptr, j.str(std::string(3000, 't')),
                                 j.str(std::string(3000, 'u')));
       },
       532,
       4168,
       {txt(2, std::string(2082, 't')), txt(2085, std::string(2082, 'u'))}},
  });
}

TEST_F(IEventsTest, PrintRecords) {
  // Four functions share one 2228-byte record of type 40 and differ in which fields they fill, so
  // each row also proves that the fields it does not list stay 0.
  runRows({
      {"ISetPrint",
       [](FakeJni& j) { return ISetPrint(j.env(), nullptr, 1, 2, 3, j.str("/s.doc"), 5); },
       40,
       2228,
       {i32(4, 1), i32(8, 2), i32(12, 3), txt(16, "/s.doc"), i32(1040, 5)}},
      {"ISetPrintEx",
       [](FakeJni& j) {
         return ISetPrintEx(j.env(), nullptr, 1, 2, 3, j.str("/s.doc"), 5, j.str("1-3"),
                            j.str("/o.pdf"), 8, 9, 10, 11);
       },
       40,
       2228,
       {i32(4, 1), i32(8, 2), i32(12, 3), txt(16, "/s.doc"), i32(1040, 5), txt(1052, "1-3"),
        txt(1180, "/o.pdf"), i32(2212, 8), i32(2216, 9), i32(2220, 10), i32(2224, 11)}},
      {"ISetThumbnailByPrint",
       [](FakeJni& j) {
         // The 32 at +1044 appears in this row alone, and no argument has that value, so the
         // function adds it itself. The first two numbers start at +8 here, not at +4.
         return ISetThumbnailByPrint(j.env(), nullptr, 1, 2, j.str("/s.doc"), 4, j.str("pb"),
                                     j.str("/o.png"), 7, 8);
       },
       40,
       2228,
       {i32(8, 1), i32(12, 2), txt(16, "/s.doc"), i32(1040, 4), i32(1044, 32), txt(1052, "pb"),
        txt(1180, "/o.png"), i32(2204, 7), i32(2208, 8)}},
      {"ISaveThumbnailAt",
       [](FakeJni& j) {
         return ISaveThumbnailAt(j.env(), nullptr, 1, 2, 3, 4, 5, j.str("/o.jpg"), 7);
       },
       40,
       2228,
       {i32(4, 1), i32(8, 2), i32(12, 3), i32(2204, 4), i32(2208, 5), txt(1180, "/o.jpg"),
        i32(1040, 7)}},
      {"ISetPrintEx long texts",
       [](FakeJni& j) {
         // Each text is cut right before the next field: 16 + 1024 = 1040, 1052 + 128 = 1180 and
         // 1180 + 1024 = 2204. A limit one byte larger would overwrite the neighbour.
         return ISetPrintEx(j.env(), nullptr, 0, 0, 0, j.str(kLong1100), 0,
                            j.str(std::string(200, 'b')), j.str(kLong1100), 0, 0, 0, 0);
       },
       40,
       2228,
       {txt(16, std::string(1023, 'p')), txt(1052, std::string(127, 'b')),
        txt(1180, std::string(1023, 'p'))}},
  });
}

// The text colour stays as the host gave it only for an extension that
// contains "txt" (case-sensitive); every other path converts it.
TEST_F(IEventsTest, OpenTextColourByExtension) {
  // The telling path is /sd/a.txt.doc: txt appears in the name, but the part after the last dot is
  // doc, so the colour is converted and raw is false.
  struct Case {
    const char* path;
    bool raw;
  } cases[] = {
      {"/sd/notes.txt", true}, {"/sd/a.mytxt", true}, {"/sd/NOTES.TXT", false},
      {"/sd/noext", false},    {"/sd/a.doc", false},  {"/sd/a.txt.doc", false},
  };
  g_captureSize = sizeof(uint8_t) * 1352;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakeJni jni;
    g_capture = Capture();
    IOpen(jni.env(), nullptr, jni.str(c.path), 0, 0, 0, 0, 0x00445566, 0, 0, 0, 0, 0, 1, 0, nullptr,
          nullptr);
    ASSERT_EQ(g_capture.calls, 1);
    uint32_t colour;
    std::memcpy(&colour, g_capture.bytes.data() + 1040, 4);
    EXPECT_EQ(colour, c.raw ? 0x00445566u : 0x00665544u);
  }
}

// Argument values no event stands for answer -259 and post nothing (a
// cleared record would be a start-up request).
TEST_F(IEventsTest, SlideAndSlideShowRecords) {
  // Adapts functions that return void to the row's signature. The status check in runRows then
  // passes by itself, so for these rows the proof lies in the record alone.
  auto post = [](std::function<void(FakeJni&)> f) {
    return [f](FakeJni& j) {
      f(j);
      return kHookStatus;  // the functions that answer nothing
    };
  };
  // ISlideManage maps 0, 3 and 9 to types 1030, 1027 and 1048, so the types do not simply follow
  // the argument. ISlideNoteInput stores a byte length: the five letters of "notes" give 10 at +4
  // and 16-bit units from +12. With null text or length 0 neither is written. IInsertTextBox adds
  // 1500 and 500 of its own, and IStopSlideEffect reuses type 1038 of ISlideShowPlay with 6 at +4.
  runRows({
      {"ISlideManage 0", [](FakeJni& j) { return ISlideManage(j.env(), nullptr, 0, 5, 6); }, 1030, 12,
       {i32(4, 5), i32(8, 6)}},
      {"ISlideManage 3", [](FakeJni& j) { return ISlideManage(j.env(), nullptr, 3, 2, 4); }, 1027, 12,
       {i32(4, 2), i32(8, 4)}},
      {"ISlideManage 9", [](FakeJni& j) { return ISlideManage(j.env(), nullptr, 9, 1, 0); }, 1048, 12,
       {i32(4, 1)}},
      {"IInsertTextBox", [](FakeJni& j) { return IInsertTextBox(j.env(), nullptr, 7); }, 1026, 24,
       {i32(12, 1500), i32(16, 500), i32(20, 7)}},
      {"ISlideNoteInput without text",
       [](FakeJni& j) { return ISlideNoteInput(j.env(), nullptr, 3, nullptr, 5); }, 1031, 4112,
       {i32(8, 3)}},
      {"ISlideNoteInput with text",
       [](FakeJni& j) { return ISlideNoteInput(j.env(), nullptr, 3, j.str("notes"), 5); }, 1031, 4112,
       {i32(4, 10), i32(8, 3), u16(12, 'n'), u16(14, 'o'), u16(16, 't'), u16(18, 'e'), u16(20, 's')}},
      {"ISlideNoteInput with no length",
       [](FakeJni& j) { return ISlideNoteInput(j.env(), nullptr, 3, j.str("notes"), 0); }, 1031, 4112,
       {i32(8, 3)}},
      {"ISlideObjStart", [](FakeJni& j) { return ISlideObjStart(j.env(), nullptr, 1, 2, 3); }, 1032, 36,
       {i32(4, 3), i32(8, 1), i32(12, 2)}},
      {"ISlideShow",
       [](FakeJni& j) { return ISlideShow(j.env(), nullptr, 1280, 720, 2, 640, 360, JNI_TRUE, JNI_TRUE); },
       1034, 36,
       {i32(4, 2), i32(8, 1280), i32(12, 720), i32(16, 640), i32(20, 360), u8(24, 1), u8(32, 1)}},
      {"ISlideObjStartEx", [](FakeJni& j) { return ISlideObjStartEx(j.env(), nullptr, 1, 2, 3, 4); }, 1036,
       36, {i32(4, 4), i32(8, 1), i32(12, 2), i32(28, 3)}},
      {"IGetMasterSlideImage", [](FakeJni& j) { return IGetMasterSlideImage(j.env(), nullptr, 4, 5); },
       1037, 36, {i32(8, 4), i32(12, 5)}},
      {"ISlideShowPlay", [](FakeJni& j) { return ISlideShowPlay(j.env(), nullptr, 5, 3, 9, JNI_TRUE); },
       1038, 20, {i32(4, 5), i32(8, 3), i32(12, 9), u8(16, 1)}},
      {"IStopSlideEffect", [](FakeJni& j) { return IStopSlideEffect(j.env(), nullptr); }, 1038, 20,
       {i32(4, 6)}},
      {"ISetSlideBackgroundColor",
       [](FakeJni& j) { return ISetSlideBackgroundColor(j.env(), nullptr, 2, 0x112233); }, 1039, 12,
       {i32(4, 2), i32(8, 0x332211)}},
      {"ISetSlideHide", [](FakeJni& j) { return ISetSlideHide(j.env(), nullptr, 2, 1); }, 1040, 12,
       {i32(4, 2), i32(8, 1)}},
      {"ISetSlideShowEffect",
       post([](FakeJni& j) { ISetSlideShowEffect(j.env(), nullptr, 1, 2, 3, 4, 5, 6, 7); }), 1042, 36,
       {i32(4, 1), i32(12, 2), i32(16, 3), i32(20, 4), i32(24, 5), i32(28, 6), i32(32, 7)}},
      {"ISetSlideAnimationAdd",
       post([](FakeJni& j) { ISetSlideAnimationAdd(j.env(), nullptr, 1, 2, 3, 4, 5, 6, 7, 8); }), 1043, 64,
       {i32(4, 1), i32(16, 2), i32(20, 3), i32(24, 4), i32(28, 5), i32(32, 6), i32(36, 7), i32(40, 8)}},
      {"ISetPPTSlideGLSync", [](FakeJni& j) { return ISetPPTSlideGLSync(j.env(), nullptr); }, 1056, 8, {}},
  });
  FakeJni jni;
  // runRows left calls at 1, so the capture is cleared before the refusals. -1 and 10 lie on
  // either side of the accepted arguments seen above, and both must be turned away before anything
  // is posted.
  g_capture = Capture();
  EXPECT_EQ(ISlideManage(jni.env(), nullptr, 10, 1, 1), -259);
  EXPECT_EQ(ISlideManage(jni.env(), nullptr, -1, 1, 1), -259);
  EXPECT_EQ(g_capture.calls, 0);
}

// The pen and spelling events. The spelling records carry the address of
// the word's units, which a null string leaves 0.
TEST_F(IEventsTest, PenAndSpellingRecords) {
  std::vector<jint> xs, ys, pressures, times;
  // What 150 points must shrink to: four arrays of 100 ints from +4, +404, +804 and +1204, with
  // the count at +1604. The steps of 1000 between the arrays make a mix-up visible: point 7 is 7,
  // 1007, 2007 and 3007.
  std::vector<Field> hundred = {i32(1604, 100)};
  for (int i = 0; i < 150; ++i) {
    xs.push_back(i), ys.push_back(1000 + i), pressures.push_back(2000 + i), times.push_back(3000 + i);
    // Points 100 to 149 are fed in but not expected; one x more would fall on +404, the place of
    // the first y.
    if (i < 100) {
      hundred.push_back(i32(4 + 4 * i, i));
      hundred.push_back(i32(404 + 4 * i, 1000 + i));
      hundred.push_back(i32(804 + 4 * i, 2000 + i));
      hundred.push_back(i32(1204 + 4 * i, 3000 + i));
    }
  }
  // ISpellCheckWrong answers 1 and not the hook's 4242. The check on that is made in here, and the
  // wrapper hands runRows the status it asks for, so the record is still compared.
  auto answersOne = [](std::function<jint(FakeJni&)> f) {
    return [f](FakeJni& j) {
      EXPECT_EQ(f(j), 1);  // whatever the dispatcher answered
      return kHookStatus;
    };
  };
  // ISetPenMode keeps 3 and 22 at +2 but sends 18 as 0. ISetPenColor swaps the outer colour bytes,
  // and 0 becomes -1. IReplaceWrongSpell states the length of its first word, 7 for "recieve", and
  // accepts a null second one.
  runRows({
      {"ISetCorvaPenShow", [](FakeJni& j) { return ISetCorvaPenShow(j.env(), nullptr, 3); }, 108, 8, {i32(4, 3)}},
      {"ICorvaPenAllErase", [](FakeJni& j) { return ICorvaPenAllErase(j.env(), nullptr); }, 109, 8, {}},
      {"ISetMarkingByPen", [](FakeJni& j) { return ISetMarkingByPen(j.env(), nullptr, 1, 2, 3, 4); }, 585, 20,
       {i32(4, 1), i32(8, 2), i32(12, 3), i32(16, 4)}},
      {"ISetPenMode 3", [](FakeJni& j) { return ISetPenMode(j.env(), nullptr, 3, 7); }, 1280, 8,
       {u16(2, 3), u16(4, 7)}},
      {"ISetPenMode 18", [](FakeJni& j) { return ISetPenMode(j.env(), nullptr, 18, 7); }, 1280, 8, {u16(4, 7)}},
      {"ISetPenMode 22", [](FakeJni& j) { return ISetPenMode(j.env(), nullptr, 22, 0x10007); }, 1280, 8,
       {u16(2, 22), u16(4, 7)}},
      {"ISetClearAllPen", [](FakeJni& j) { return ISetClearAllPen(j.env(), nullptr, 1); }, 1281, 8, {i32(4, 1)}},
      {"ISetPenColor", [](FakeJni& j) { return ISetPenColor(j.env(), nullptr, int32_t(0xFF112233)); }, 1283, 8,
       {i32(4, 0x00332211)}},
      {"ISetPenColor none", [](FakeJni& j) { return ISetPenColor(j.env(), nullptr, 0); }, 1283, 8,
       {i32(4, -1)}},
      {"ISetPenSize", [](FakeJni& j) { return ISetPenSize(j.env(), nullptr, 40); }, 1285, 8, {i32(4, 40)}},
      {"ISetPenTransparency", [](FakeJni& j) { return ISetPenTransparency(j.env(), nullptr, 50); }, 1286, 8,
       {i32(4, 50)}},
      {"ISetPenPosition 150 points",
       [&](FakeJni& j) {
         return ISetPenPosition(j.env(), nullptr, j.ints(xs), j.ints(ys), j.ints(pressures), j.ints(times), 150);
       },
       1291, 1608, hundred},
      // A count past the arrays' ends takes only what the shortest holds.
      {"ISetPenPosition short arrays",
       [](FakeJni& j) {
         // The y array holds two numbers, so two points are sent and the count at +1604 says 2,
         // not 5. The third x, pressure and time must stay out.
         return ISetPenPosition(j.env(), nullptr, j.ints({1, 2, 3}), j.ints({4, 5}), j.ints({6, 7, 8}),
                                j.ints({9, 10, 11}), 5);
       },
       1291, 1608, {i32(4, 1), i32(8, 2), i32(404, 4), i32(408, 5), i32(804, 6), i32(808, 7), i32(1204, 9),
                    i32(1208, 10), i32(1604, 2)}},
      {"ISetPenPosition no arrays",
       [](FakeJni& j) { return ISetPenPosition(j.env(), nullptr, nullptr, nullptr, nullptr, nullptr, 5); }, 1291,
       1608, {}},
      {"ISpellCheckWrong",
       answersOne([](FakeJni& j) { return ISpellCheckWrong(j.env(), nullptr, nullptr, 2, 0x103, 4, 5, 6, 7, 8); }),
       581, 40, {i32(8, 2), u8(12, 3), i32(16, 4), i32(20, 5), i32(24, 6), i32(28, 7), i32(32, 8), i32(36, 1)}},
      {"IReplaceWrongSpell",
       [](FakeJni& j) { return IReplaceWrongSpell(j.env(), nullptr, j.str("recieve"), nullptr); }, 582, 16,
       {i32(8, 7)}},
      {"ISpellCheckScreen", [](FakeJni& j) { return ISpellCheckScreen(j.env(), nullptr, 1); }, 584, 8, {i32(4, 1)}},
  });
}

// The values lie one step outside the ranges the record tests use, such as 6 and -1 for
// ISetPageMap, which takes 0 to 5. IMovePage and ISetViewMode behave differently: there an
// unlisted number falls back to a default event and is posted.
TEST_F(IEventsTest, UnlistedArgumentsAreRefusedWithoutPosting) {
  struct Case {
    const char* name;
    std::function<jint(FakeJni&)> call;
  } cases[] = {
      {"ISetPageMap 6", [](FakeJni& j) { return ISetPageMap(j.env(), nullptr, 6, 1, 2, 3, 4, 5); }},
      {"ISetPageMap -1",
       [](FakeJni& j) { return ISetPageMap(j.env(), nullptr, -1, 1, 2, 3, 4, 5); }},
      {"ISetModeStatus 2", [](FakeJni& j) { return ISetModeStatus(j.env(), nullptr, 2); }},
      {"ISetModeStatus -1", [](FakeJni& j) { return ISetModeStatus(j.env(), nullptr, -1); }},
      {"ISetScreenMode 2", [](FakeJni& j) { return ISetScreenMode(j.env(), nullptr, 2); }},
      {"ISetScreenMode -1", [](FakeJni& j) { return ISetScreenMode(j.env(), nullptr, -1); }},
      {"IEditDocument 7",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, 7, 1, j.str("x")); }},
      {"IEditDocument -1",
       [](FakeJni& j) { return IEditDocument(j.env(), nullptr, -1, 1, j.str("x")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeJni jni;
    g_capture = Capture();
    EXPECT_EQ(c.call(jni), -259);
    EXPECT_EQ(g_capture.calls, 0);
    EXPECT_EQ(jni.openChars(), 0);
  }
}

// A record the dispatcher refuses before any handler saw it leaves the edit
// text with the caller, which frees it (the leak checker sees the rest).
TEST_F(IEventsTest, EditDocumentTextFreedWhenRefused) {
  // Set by hand since runRows is not used: 16 bytes hold the pointer at +8 on either word size,
  // and g_takeHeapText makes the hook follow it.
  g_captureSize = 16;
  g_takeHeapText = true;
  for (int32_t refusal : {-256, -258, -259, -260}) {
    SCOPED_TRACE(refusal);
    // With this status the hook copies the text but leaves it allocated, so freeing it falls to
    // IEditDocument. A leak would not change any value compared here.
    g_hookStatus = refusal;
    FakeJni jni;
    g_capture = Capture();
    EXPECT_EQ(IEditDocument(jni.env(), nullptr, 2, 1, jni.str("dropped")), refusal);
    EXPECT_EQ(g_capture.heapText, "dropped");
  }
}

TEST_F(IEventsTest, OpenAndNewDocumentStoreTheirSettingsFirst) {
  FakeJni jni;
  g_captureSize = 1352;
  // The 2 is the locale and the 5 the orientation, which the settings keep as a plain flag, hence
  // the 1 expected from getOrientation.
  IOpen(jni.env(), nullptr, jni.str("/sd/a.doc"), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5,
        jni.str("/tmp/e3-open-temp/"), jni.str("/tmp/e3-open-bm/"));
  EXPECT_EQ(getOrientation(), 1);
  EXPECT_EQ(BGetLocale(), 2u);
  EXPECT_STREQ(BGetTempPath(), "/tmp/e3-open-temp/");
  // The file name keloinfo.dat is appended to the directory the host passed, whereas the temp path
  // is kept as given.
  EXPECT_STREQ(BGetBookmarkPath(), "/tmp/e3-open-bm/keloinfo.dat");

  g_captureSize = 1056;
  INewDocument(jni.env(), nullptr, jni.str("/sd/n.docx"), 0, 0, 0, 0, 3, 0,
               jni.str("/tmp/e3-new-temp/"), nullptr);
  // Falls from 1, left by IOpen above, back to 0, and the locale moves from 2 to 3: a new document
  // replaces the stored values and does not only fill unset ones.
  EXPECT_EQ(getOrientation(), 0);
  EXPECT_EQ(BGetLocale(), 3u);
  EXPECT_STREQ(BGetTempPath(), "/tmp/e3-new-temp/");
  EXPECT_EQ(jni.openChars(), 0);
}

TEST_F(IEventsTest, ChangeScreenStoresTheOrientationFlag) {
  FakeJni jni;
  g_captureSize = 28;
  // The angle is reduced to a flag, so 90 is stored as 1; the second call shows that 0 clears it
  // again.
  IChangeScreen(jni.env(), nullptr, 90, 1, 2, 3, 4);
  EXPECT_EQ(getOrientation(), 1);
  IChangeScreen(jni.env(), nullptr, 0, 1, 2, 3, 4);
  EXPECT_EQ(getOrientation(), 0);
}

}  // namespace

TEST_F(IEventsTest, EditingRecords) {
  // Longer than the 513 characters that IInsertString keeps: from +2 they reach +514, the
  // terminator is at +515 and the first number at +516.
  const std::string longText(600, 'w');
  // 0x1001 combines two key flags, which become separate ints at +8 and +12. The tab and the caret
  // move pass both on; the letter 65 drops them. Delete with count 0 is sent with count 1 at +6.
  // The rows named "other" show ICaretMark and IBulletNumbering posting a fallback event, 517 and
  // 565, where other functions refuse. ISetCroppingMode cuts 0x101 to 1 and 0x1FF to 0xFF.
  runRows({
      {"ICharInsert tab with both flags",
       [](FakeJni& j) { return ICharInsert(j.env(), nullptr, 0, 9, 0x1001); }, 273, 16,
       {u16(2, 9), i32(8, 1), i32(12, 1)}},
      {"ICharInsert letter: no flags",
       [](FakeJni& j) { return ICharInsert(j.env(), nullptr, 0, 65, 0x1001); }, 273, 16,
       {u16(2, 65)}},
      {"ICharInsert delete with count 0",
       [](FakeJni& j) { return ICharInsert(j.env(), nullptr, 2, 8, 0); }, 275, 16,
       {u16(2, 8), u16(6, 1)}},
      {"ICharInsert compose", [](FakeJni& j) { return ICharInsert(j.env(), nullptr, 1, 0xAC00, 0); },
       274, 16, {u16(2, 0xAC00)}},
      {"ICaretMove end with shift and control",
       [](FakeJni& j) { return ICaretMove(j.env(), nullptr, 5, 0x1001); }, 281, 16,
       {i32(8, 1), i32(12, 1)}},
      {"ICaretMark other", [](FakeJni& j) { return ICaretMark(j.env(), nullptr, 7, 3); }, 517, 4,
       {u16(2, 3)}},
      {"IBulletNumbering other", [](FakeJni& j) { return IBulletNumbering(j.env(), nullptr, 5, 3, 1); },
       565, 8, {}},
      {"IBulletNumbering numbering", [](FakeJni& j) { return IBulletNumbering(j.env(), nullptr, 1, 3, 2); },
       521, 8, {u16(2, 3), u8(4, 2)}},
      {"IRedoUndo undo", [](FakeJni& j) { return IRedoUndo(j.env(), nullptr, 1); }, 263, 8, {i32(4, 1)}},
      {"IRedoUndo redo", [](FakeJni& j) { return IRedoUndo(j.env(), nullptr, 0); }, 264, 8, {}},
      {"ICaretShow", [](FakeJni& j) { return ICaretShow(j.env(), nullptr, 1); }, 514, 32, {u8(20, 1)}},
      {"ISelectAll", [](FakeJni& j) { return ISelectAll(j.env(), nullptr, 2); }, 288, 8, {i32(4, 2)}},
      {"IInsertString cut to 513 bytes",
       [&](FakeJni& j) { return IInsertString(j.env(), nullptr, j.str(longText.c_str()), 1, 2, 3); },
       538, 528, {txt(2, std::string(513, 'w')), i32(516, 1), i32(520, 2), i32(524, 3)}},
      {"ISetHeaderFooterOption",
       [](FakeJni& j) { return ISetHeaderFooterOption(j.env(), nullptr, 1, 0, 1, 0); }, 354, 132,
       {i32(4, 16), u8(108, 1), u8(110, 1)}},
      {"ISetHaderFooterAction",
       [](FakeJni& j) { return ISetHaderFooterAction(j.env(), nullptr, 2, 5, 7); }, 354, 132,
       {i32(4, 14), i32(76, 2), i32(80, 5), i32(88, 2), i32(92, 7), i32(100, 1)}},
      {"ISetCroppingMode", [](FakeJni& j) { return ISetCroppingMode(j.env(), nullptr, 0x101, 0x1FF); },
       342, 1876, {u8(2, 1), i32(4, 0x2000), i32(1788, 1), i32(1792, 1), i32(1796, 0xFF)}},
  });
  // Argument values with no event type post nothing.
  g_capture = Capture();
  FakeJni jni;
  EXPECT_EQ(ICaretMove(jni.env(), nullptr, 8, 0), -259);
  EXPECT_EQ(IParagraphAlign(jni.env(), nullptr, 7), -259);
  EXPECT_EQ(g_capture.calls, 0);
}

namespace {

// A host bitmap of 6 x 2 pixels in an Android pixel format, with pixels.
jobject HostBitmap(FakeJni& jni, jint format) {
  FakeJni::Object buffer;
  // Six by two pixels at 4 bytes each, 48 in all, matching mRowBytes of 24. The same buffer serves
  // every format tried; its content is not compared, only that an address is sent.
  buffer.direct.assign(6 * 2 * 4, 0x40);
  FakeJni::Object bitmap;
  bitmap.ints = {{"mWidth", 6}, {"mHeight", 2}, {"mRowBytes", 24}, {"mFormat", format}};
  bitmap.children["mBuffer"] = jni.object(buffer);
  return jni.object(bitmap);
}

// Reads four bytes low byte first, whatever the alignment and the machine's byte order. The top
// byte is made unsigned before the shift by 24, because 0x80 or more would otherwise move into the
// sign bit of int. The caller has to keep at + 3 inside the vector.
uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

}  // namespace

TEST_F(IEventsTest, PicturesGoOutWithTheirPathOrTheirLockedBitmap) {
  // Path given, bitmap null: the bitmap fields from +1028 to +1040 must stay 0, and 0x105 is cut
  // to the byte 5.
  runRows({
      {"IImageInsert with a path",
       [](FakeJni& j) { return IImageInsert(j.env(), nullptr, j.str("/sd/a.png"), nullptr, 3, 4, 0x105); }, 512,
       2096, {txt(2, "/sd/a.png"), i32(1044, 3), i32(1048, 4), u8(1052, 5)}},
  });
  // A bitmap: its platform format as the record's code, its size and its
  // pixels' address; formats the record has no code for send nothing.
  const struct {
    // posts is 1 or 0, and code is the number expected at +1032. Platform formats 1, 4, 7 and 8
    // map to codes 1 to 4; where nothing is posted, code is not looked at.
    jint androidFormat;
    int posts;
    uint32_t code;
  } formats[] = {{1, 1, 1}, {4, 1, 2}, {7, 1, 3}, {8, 1, 4}, {2, 0, 0}, {3, 0, 0}, {5, 0, 0}, {9, 0, 0}};
  for (const auto& f : formats) {
    SCOPED_TRACE(testing::Message() << "format " << f.androidFormat);
    g_capture = Capture();
    g_captureSize = 2096;
    FakeJni jni;
    const jint status = IImageInsert(jni.env(), nullptr, nullptr, HostBitmap(jni, f.androidFormat), 3, 4, 1);
    // Fatal because a record that was expected but not posted would leave bytes empty, and the
    // reads below would run past its end.
    ASSERT_EQ(g_capture.calls, f.posts);
    if (f.posts == 0) continue;
    EXPECT_EQ(status, kHookStatus);
    const std::vector<uint8_t>& b = g_capture.bytes;
    EXPECT_EQ(b[2], 0);  // no path
    EXPECT_NE(Word(b, 1028), 0u);
    EXPECT_EQ(Word(b, 1032), f.code);
    EXPECT_EQ(Word(b, 1036), 6u);
    EXPECT_EQ(Word(b, 1040), 2u);
    EXPECT_EQ(Word(b, 1044), 3u);
    EXPECT_EQ(b[1052], 1);
  }
  // A video: its own path and flag travel with the picture's.
  g_capture = Capture();
  g_captureSize = 2096;
  FakeJni jni;
  IVideoInsert(jni.env(), nullptr, jni.str("/sd/poster.png"), nullptr, 1, 2, 3, jni.str("/sd/clip.mp4"), 9);
  ASSERT_EQ(g_capture.calls, 1);
  const std::vector<uint8_t>& b = g_capture.bytes;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[2])), "/sd/poster.png");
  // The video's path has a field of its own at +1068, past the picture's, so both paths travel in
  // one record; the 9 is reduced to the flag 1 at +2092.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1068])), "/sd/clip.mp4");
  EXPECT_EQ(b[2092], 1);
  EXPECT_EQ(jni.openChars(), 0);
}
