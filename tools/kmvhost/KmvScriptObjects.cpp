// The object actions of a script on a word-processor document or a slide:
// selecting a floating object with a tap, dragging one of its handles,
// restacking it, and the selected object's place.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "interface/KrGUIEventRecords.h"
#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptSheetObjects.h"
#include "tools/kmvhost/KmvScriptRun.h"

namespace {

using A = KmvArg;

template <typename Fn>
Fn entry(KmvScriptContext& run, const char* name) {
  return reinterpret_cast<Fn>(run.engine().symbol(name));
}

constexpr int kObjectWords = 22;  // the engine's selected-object record

KmvActionResult pointer(KmvScriptContext& run, int action, long x, long y, int32_t keyState = 0) {
  KrHIDActionEvent r = KmvClearedRecord<KrHIDActionEvent>(kKrEvHIDAction);
  r.nArg1 = action;
  r.nArg2 = static_cast<int32_t>(x);
  r.nArg3 = static_cast<int32_t>(y);
  r.nArg4 = keyState;
  return run.send(&r);
}

// The selected-object record; false without the query or a selection.
bool selected(KmvScriptContext& run, int32_t out[kObjectWords], bool* haveQuery) {
  auto fn = entry<int32_t (*)(int32_t*)>(run, "KrGetSelectedObject_Editor");
  std::memset(out, 0, sizeof(int32_t) * kObjectWords);
  *haveQuery = fn != nullptr;
  return fn != nullptr && fn(out) == 1 && out[0] > 0;
}

// The handle names in the order of their engine codes 2 to 10, then the
// adjustment handles (codes 36 to 43).
constexpr const char* kHandles = "l|r|t|b|tl|tr|br|bl|rotate|adjust1|adjust2|adjust3|adjust4|adjust5|adjust6|adjust7|adjust8";
constexpr long kFirstAdjustName = 9;

// The screen point of a handle of the selected object: the corners and
// edge middles of its rectangle turned about its centre by its rotation.
void handlePoint(const int32_t rec[kObjectWords], long which, long* x, long* y) {
  const double l = rec[11], t = rec[12], r = rec[13], b = rec[14];
  const double cx = (l + r) / 2, cy = (t + b) / 2;
  double hx = cx, hy = cy;
  switch (which) {
    case 0: hx = l, hy = cy; break;
    case 1: hx = r, hy = cy; break;
    case 2: hx = cx, hy = t; break;
    case 3: hx = cx, hy = b; break;
    case 4: hx = l, hy = t; break;
    case 5: hx = r, hy = t; break;
    case 6: hx = r, hy = b; break;
    case 7: hx = l, hy = b; break;
    default: hx = rec[15], hy = rec[16]; break;
  }
  const double a = rec[6] * 3.14159265358979323846 / 180.0;
  const double dx = hx - cx, dy = hy - cy;
  *x = std::lround(cx + dx * std::cos(a) - dy * std::sin(a));
  *y = std::lround(cy + dx * std::sin(a) + dy * std::cos(a));
}

// A press held at (x, y), eight moves to (x + dx, y + dy) and the release,
// the moves and the release with the key state.
KmvActionResult dragBy(KmvScriptContext& run, long x, long y, long dx, long dy, int32_t keyState = 0) {
  KmvActionResult r = pointer(run, 0, x, y);
  for (int i = 1; i <= 8 && r.status == KmvActionResult::kDone; ++i)
    r = pointer(run, 1, x + dx * i / 8, y + dy * i / 8, keyState);
  return r.status == KmvActionResult::kDone ? pointer(run, 2, x + dx, y + dy, keyState) : r;
}

// The host's insert-shape command (296, 16 bytes: +4 the drawing tool),
// then a drag from (x1, y1) to (x2, y2): the release makes the shape.
KmvActionResult drawShape(KmvScriptContext& run, long kind, long x1, long y1, long x2, long y2) {
  static const int32_t kTools[] = {6, 7, 4};  // rect, ellipse, line
  uint8_t record[16] = {};
  record[0] = 296 & 0xFF;
  record[1] = 296 >> 8;
  const uint32_t tool = static_cast<uint32_t>(kTools[kind]);
  for (int i = 0; i < 4; ++i) record[4 + i] = static_cast<uint8_t>(tool >> (8 * i));
  KmvActionResult r = run.send(record);
  if (r.status != KmvActionResult::kDone) return r;
  r = dragBy(run, x1, y1, x2 - x1, y2 - y1);
  if (r.status != KmvActionResult::kDone) return r;
  int32_t rec[kObjectWords];
  bool haveQuery = false;
  if (!selected(run, rec, &haveQuery)) {
    return KmvActionResult::notDone(haveQuery ? "no shape was drawn"
                                              : "the library has no KrGetSelectedObject_Editor");
  }
  std::fprintf(run.out(), "draw-shape: type %d on page %d\n", rec[17], rec[1]);
  return KmvActionResult::done();
}

// The drawing tools of draw-frame by kind, and the points each takes.
struct FrameTool {
  int32_t tool;
  size_t minPoints, maxPoints;
  bool drag;  // a press at the first point, a release at the second
};
constexpr FrameTool kFrameTools[] = {
    {2, 2, 2, true},      // text
    {3, 2, 2, true},      // shape
    {10, 2, 2, true},     // connector
    {12, 3, 3, false},    // arc
    {8, 2, 1000, false},  // freeform
    {11, 3, 1000, false}, // curve
};

// The host's insert-shape command with the tool (and the preset of tool 3),
// then the points: dragged for the two-point tools, clicked one by one for
// the others; a polyline ends with a second click on its last point.
KmvActionResult drawFrame(KmvScriptContext& run, long kind, const std::string& text) {
  const FrameTool& t = kFrameTools[kind];
  std::vector<long> v;
  std::istringstream in(text);
  std::string word;
  while (in >> word && v.size() <= 2 * t.maxPoints + 1) {
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0' || n < 0 || n > 65535)
      return KmvActionResult::failed("draw-frame takes whole numbers 0 to 65535, not " + word);
    v.push_back(n);
  }
  long preset = 0;
  if (t.tool == 3 && v.size() == 5) {
    preset = v.back();
    v.pop_back();
  }
  if (v.size() % 2 != 0 || v.size() < 2 * t.minPoints || v.size() > 2 * t.maxPoints) {
    return KmvActionResult::failed("draw-frame takes " + std::to_string(t.minPoints) +
                                   (t.maxPoints > t.minPoints ? " or more" : "") + " points X Y");
  }
  uint8_t record[16] = {};
  record[0] = 296 & 0xFF;
  record[1] = 296 >> 8;
  for (int i = 0; i < 4; ++i) {
    record[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(t.tool) >> (8 * i));
    record[12 + i] = static_cast<uint8_t>(static_cast<uint32_t>(preset) >> (8 * i));
  }
  KmvActionResult r = run.send(record);
  if (r.status != KmvActionResult::kDone) return r;
  if (t.drag) {
    r = dragBy(run, v[0], v[1], v[2] - v[0], v[3] - v[1]);
  } else {
    for (size_t i = 0; i < v.size() && r.status == KmvActionResult::kDone; i += 2) {
      r = pointer(run, 0, v[i], v[i + 1]);
      if (r.status == KmvActionResult::kDone) r = pointer(run, 2, v[i], v[i + 1]);
    }
    if (r.status == KmvActionResult::kDone && t.maxPoints > 3) {
      r = pointer(run, 0, v[v.size() - 2], v.back());
      if (r.status == KmvActionResult::kDone) r = pointer(run, 2, v[v.size() - 2], v.back());
    }
  }
  if (r.status != KmvActionResult::kDone) return r;
  if (t.tool == 2) {
    // A new text box takes the caret, not the object selection.
    std::fprintf(run.out(), "draw-frame: text box, the caret in it\n");
    return KmvActionResult::done();
  }
  int32_t rec[kObjectWords];
  bool haveQuery = false;
  if (!selected(run, rec, &haveQuery)) {
    return KmvActionResult::notDone(haveQuery ? "no frame was drawn" : "the library has no KrGetSelectedObject_Editor");
  }
  std::fprintf(run.out(), "draw-frame: type %d on page %d\n", rec[17], rec[1]);
  return KmvActionResult::done();
}

}  // namespace

KmvActionResult KmvSelectObject(KmvScriptContext& run, long x, long y) {
  KmvActionResult r = pointer(run, 0, x, y);
  if (r.status == KmvActionResult::kDone) r = pointer(run, 2, x, y);
  if (r.status != KmvActionResult::kDone) return r;
  int32_t rec[kObjectWords];
  bool haveQuery = false;
  if (!selected(run, rec, &haveQuery)) {
    // What the engine finds there (0 text, 4 a table, 6 a frame, 7 a text frame ...).
    auto kind = entry<int32_t (*)(int32_t, int32_t)>(run, "KrGetObjectType");
    std::fprintf(run.out(), "select: no object at %ld %ld (kind %d)\n", x, y,
                 kind != nullptr ? kind(static_cast<int32_t>(x), static_cast<int32_t>(y)) : -1);
    return haveQuery ? KmvActionResult::done() : KmvActionResult::notDone("the library has no KrGetSelectedObject_Editor");
  }
  std::fprintf(run.out(), "select: object on page %d\n", rec[1]);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryObject(KmvScriptContext& run) {
  int32_t rec[kObjectWords];
  bool haveQuery = false;
  if (!selected(run, rec, &haveQuery)) {
    if (!haveQuery) return KmvActionResult::notDone("the library has no KrGetSelectedObject_Editor");
    std::fprintf(run.out(), "object none\n");
    return KmvActionResult::done();
  }
  std::fprintf(run.out(),
               "object count %d page %d rect %d %d %d %d rotation %d flip %d order %d of %d placement %d "
               "screen %d %d %d %d type %d\n",
               rec[0], rec[1], rec[2], rec[3], rec[4], rec[5], rec[6], rec[7], rec[8], rec[9], rec[10],
               rec[11], rec[12], rec[13], rec[14], rec[17]);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryObjectInfo(KmvScriptContext& run) {
  // The selected-object record: 32-bit words, the animation flags as bytes
  // at 88 (104 bytes).
  auto fn = entry<int32_t (*)(uint8_t*)>(run, "KrGetSelectedObjectInfo_Editor");
  if (fn == nullptr) return KmvActionResult::notDone("the library has no KrGetSelectedObjectInfo_Editor");
  uint8_t r[104] = {};
  if (fn(r) != 1) {
    std::fprintf(run.out(), "object-info none\n");
    return KmvActionResult::done();
  }
  auto word = [&](int at) {
    return static_cast<int32_t>(uint32_t(r[at]) | uint32_t(r[at + 1]) << 8 | uint32_t(r[at + 2]) << 16 |
                                uint32_t(r[at + 3]) << 24);
  };
  std::fprintf(run.out(),
               "object-info kind %d flags %d size-mm %d %d at-mm %d %d rotation %d id %d movable %d rotatable %d "
               "picture %d glued %d %d animations %d\n",
               word(0), word(4), word(32), word(36), word(40), word(44), word(48), word(52), word(60), word(64),
               word(80), word(24), word(28), word(84));
  return KmvActionResult::done();
}

const std::vector<KmvScriptAction>& KmvObjectScriptActions() {
  static const std::vector<KmvScriptAction> table = {
      {"crop",
       {{A::kInteger, "L", false, -1000, 99},
        {A::kInteger, "T", false, -1000, 99},
        {A::kInteger, "R", false, -1000, 99},
        {A::kInteger, "B", false, -1000, 99}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // Percentages of the selected picture from each side; a workbook's
         // picture goes by its object command, as crop-object does.
         if (KmvOnWorkbook(run)) {
           return KmvSheetObjectCommand(run, 5, {a[0].number / 100.0, a[1].number / 100.0, a[2].number / 100.0,
                                                 a[3].number / 100.0});
         }
         auto fn = entry<int32_t (*)(int32_t, int32_t, int32_t, int32_t)>(run, "KrCropSelectedPicture_Editor");
         if (fn == nullptr) return KmvActionResult::notDone("the library has no KrCropSelectedPicture_Editor");
         if (fn(static_cast<int32_t>(a[0].number), static_cast<int32_t>(a[1].number), static_cast<int32_t>(a[2].number),
                static_cast<int32_t>(a[3].number)) != 1) {
           return KmvActionResult::notDone("no picture was cropped");
         }
         std::fprintf(run.out(), "crop: done\n");
         return KmvActionResult::done();
       }},

      {"crop-mode",
       {{A::kChoice, "on|commit|cancel|apply", false, 0, 0, "on|commit|cancel|apply"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // In crop mode the picture's handles (the handle action; a drag on
         // a workbook) move the crop's edges; commit (or apply) cuts the
         // picture, cancel leaves it.
         const int32_t i = a[0].number == 3 ? 1 : static_cast<int32_t>(a[0].number);
         if (KmvOnWorkbook(run)) return KmvWorkbookCropMode(run, i);
         static const int32_t modes[] = {1, 2, 0};
         static const char* const names[] = {"on", "commit", "cancel"};
         auto fn = entry<int32_t (*)(int32_t)>(run, "KrSetPictureCropMode_Editor");
         if (fn == nullptr) return KmvActionResult::notDone("the library has no KrSetPictureCropMode_Editor");
         if (fn(modes[i]) != 1) return KmvActionResult::notDone("the crop mode did not change");
         std::fprintf(run.out(), "crop-mode %s: done\n", names[i]);
         return KmvActionResult::done();
       }},

      {"screen-mode",
       {{A::kChoice, "pages|page", false, 0, 0, "pages|page"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // ISetScreenMode's record: 292 pages laid out by the view, 293 one
         // page; no payload.
         const uint16_t code = a[0].number == 0 ? 292 : 293;
         uint8_t r[12] = {};
         r[0] = static_cast<uint8_t>(code & 0xFF);
         r[1] = static_cast<uint8_t>(code >> 8);
         return run.send(r);
       }},

      {"quick-style",
       {{A::kChoice, "shape|shadow", false, 0, 0, "shape|shadow"}, {A::kInteger, "N", false, 0, 72}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // ISetShapeStyle's and ISetShadowStyle's record (294, 68 bytes):
         // +4 the mask, +48 the shape style, +52 the shadow style.
         uint8_t r[68] = {};
         r[0] = 294 & 0xFF;
         r[1] = 294 >> 8;
         const uint32_t mask = a[0].number == 0 ? 0x4000 : 0x2000;
         const uint32_t value = static_cast<uint32_t>(a[1].number);
         for (int i = 0; i < 4; ++i) {
           r[4 + i] = static_cast<uint8_t>(mask >> (8 * i));
           r[(a[0].number == 0 ? 48 : 52) + i] = static_cast<uint8_t>(value >> (8 * i));
         }
         return run.send(r);
       }},

      {"delete",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // The Delete key's record (event 275, forward, one character) on
         // the selected objects; a workbook's objects go by `delete-object`.
         int32_t rec[kObjectWords];
         bool haveQuery = false;
         if (!selected(run, rec, &haveQuery))
           return KmvActionResult::notDone(haveQuery ? "no object is selected"
                                                     : "the library has no KrGetSelectedObject_Editor");
         uint8_t r[16] = {};
         r[0] = 275 & 0xFF;
         r[1] = 275 >> 8;
         r[2] = 0x2E;
         r[6] = 1;
         KmvActionResult sent = run.send(r);
         if (sent.status != KmvActionResult::kDone) return sent;
         return selected(run, rec, &haveQuery) ? KmvActionResult::notDone("an object is still selected")
                                              : KmvActionResult::done();
       }},

      {"deselect",
       {},
       [](KmvScriptContext& run, const KmvArgs&) {
         // A tap on the text near the top of the object's page (past
         // the usual margins) ends the object selection.
         int32_t rec[kObjectWords];
         bool haveQuery = false;
         if (!selected(run, rec, &haveQuery)) return KmvActionResult::done();
         const long x = rec[18] + (rec[20] - rec[18]) * 22 / 100, y = rec[19] + (rec[21] - rec[19]) / 10;
         KmvActionResult r = pointer(run, 0, x, y);
         if (r.status == KmvActionResult::kDone) r = pointer(run, 2, x, y);
         if (r.status != KmvActionResult::kDone) return r;
         return selected(run, rec, &haveQuery) ? KmvActionResult::notDone("an object is still selected")
                                              : KmvActionResult::done();
       }},

      {"draw-shape",
       {{A::kChoice, "rect|ellipse|line", false, 0, 0, "rect|ellipse|line"},
        {A::kInteger, "X1", false, 0, 65535},
        {A::kInteger, "Y1", false, 0, 65535},
        {A::kInteger, "X2", false, 0, 65535},
        {A::kInteger, "Y2", false, 0, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         return drawShape(run, a[0].number, a[1].number, a[2].number, a[3].number, a[4].number);
       }},

      {"draw-frame",
       {{A::kChoice, "KIND", false, 0, 0, "text|shape|connector|arc|freeform|curve"},
        {A::kText, "X1 Y1 X2 Y2 ..."}},
       [](KmvScriptContext& run, const KmvArgs& a) { return drawFrame(run, a[0].number, a[1].text); }},

      {"handle",
       {{A::kChoice, "NAME", false, 0, 0, kHandles},
        {A::kInteger, "DX", false, -65535, 65535},
        {A::kInteger, "DY", false, -65535, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         int32_t rec[kObjectWords];
         bool haveQuery = false;
         if (!selected(run, rec, &haveQuery)) {
           return KmvActionResult::notDone(haveQuery ? "no object is selected"
                                                     : "the library has no KrGetSelectedObject_Editor");
         }
         long x = 0, y = 0;
         if (a[0].number >= kFirstAdjustName) {
           // The engine says where an adjustment handle stands.
           auto fn = entry<int32_t (*)(int32_t, int32_t*)>(run, "KrGetAdjustHandlePoint_Editor");
           int32_t xy[2] = {0, 0};
           if (fn == nullptr) return KmvActionResult::notDone("the library has no KrGetAdjustHandlePoint_Editor");
           if (fn(static_cast<int32_t>(a[0].number - kFirstAdjustName + 1), xy) != 1)
             return KmvActionResult::notDone("the object has no such adjustment handle");
           x = xy[0];
           y = xy[1];
         } else {
           handlePoint(rec, a[0].number, &x, &y);
         }
         return dragBy(run, x, y, a[1].number, a[2].number);
       }},

      {"move-object",
       {{A::kInteger, "DX", false, -65535, 65535}, {A::kInteger, "DY", false, -65535, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         // A workbook moves its selected drawing object by the object command.
         if (KmvOnWorkbook(run)) {
           return KmvSheetObjectCommand(run, 2, {static_cast<double>(a[0].number), static_cast<double>(a[1].number)});
         }
         int32_t rec[kObjectWords];
         bool haveQuery = false;
         if (!selected(run, rec, &haveQuery)) {
           return KmvActionResult::notDone(haveQuery ? "no object is selected"
                                                     : "the library has no KrGetSelectedObject_Editor");
         }
         // Pressed a quarter of the way in, clear of the middle and the handles.
         const long x = rec[11] + (rec[13] - rec[11]) / 4, y = rec[12] + (rec[14] - rec[12]) / 4;
         return dragBy(run, x, y, a[0].number, a[1].number);
       }},

      {"copy-object",
       {{A::kInteger, "DX", false, -65535, 65535}, {A::kInteger, "DY", false, -65535, 65535}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         int32_t rec[kObjectWords];
         bool haveQuery = false;
         if (!selected(run, rec, &haveQuery)) {
           return KmvActionResult::notDone(haveQuery ? "no object is selected"
                                                     : "the library has no KrGetSelectedObject_Editor");
         }
         // The move drag of move-object with the copy key state (4096).
         const long x = rec[11] + (rec[13] - rec[11]) / 4, y = rec[12] + (rec[14] - rec[12]) / 4;
         return dragBy(run, x, y, a[0].number, a[1].number, 4096);
       }},

      {"order",
       {{A::kChoice, "WHERE", false, 0, 0, "front|back|forward|backward"}},
       [](KmvScriptContext& run, const KmvArgs& a) {
         struct {
           uint16_t type;
           uint16_t order;
         } r = {297, static_cast<uint16_t>(a[0].number)};
         return run.send(&r);
       }},
  };
  return table;
}
