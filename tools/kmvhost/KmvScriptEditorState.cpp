/*
 * Asks the engine library for parts of the open document's editing state and prints the answers as
 * labelled lines on the run's output. Each query looks its exports up by name, passes them local
 * buffers and formats what comes back. The queries share no state and do not call one another, so
 * none depends on an earlier one. A missing export ends a query as not done before it prints
 * anything. An engine with nothing to report usually gives a printed "none" that still counts as
 * done, though the slide animation query answers not done instead.
 */
#include "tools/kmvhost/KmvScriptEditorState.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kmvhost/KmvEngine.h"
#include "tools/kmvhost/KmvScriptRun.h"

namespace {

KmvActionResult missing(const char* name) {
  return KmvActionResult::notDone(std::string("the library has no ") + name);
}

// A name the engine filled, on one line and quoted.
std::string quoted(const char* text) {
  // Double quotes and newlines become spaces rather than escapes, so a"b prints as "a b" and the
  // name cannot end its quoted field early. The text must be zero-terminated, which callers ensure
  // by writing a zero into the last byte of the name field first.
  std::string s = "\"";
  for (const char* p = text; *p != 0; ++p) s += *p == '"' || *p == '\n' ? ' ' : *p;
  return s + "\"";
}

}  // namespace

// The function type must match the export exactly, because a lookup by name cannot check it. The
// eight outputs are printed in the order they are passed, so reordering the arguments would
// mislabel the values.
KmvActionResult KmvQueryPaper(KmvScriptContext& run) {
  using Fn = int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);
  auto paper = run.engine().entry<Fn>("KrGetPaperLayout_Editor");
  if (paper == nullptr) return missing("KrGetPaperLayout_Editor");
  int32_t v[8] = {};
  if (paper(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) != 1) {
    std::fprintf(run.out(), "paper none\n");
    return KmvActionResult::done();
  }
  std::fprintf(run.out(), "paper orientation %d size %d margins %d columns %d left %d top %d right %d bottom %d\n",
               v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
  return KmvActionResult::done();
}

// All four exports are required before either list is read, so a partial library prints no fonts
// at all. Each list is then read in two steps: the count sizes the buffers, and the names call
// fills them.
KmvActionResult KmvQueryFonts(KmvScriptContext& run) {
  const KmvEngine& e = run.engine();
  auto usedCount = e.entry<int32_t (*)(int16_t*)>("KrGetUseFontCount_Editor");
  auto used = e.entry<int32_t (*)(char**)>("KrGetUseFontName_Editor");
  auto systemCount = e.entry<int32_t (*)(int16_t*)>("KrGetSystemFontCount_Editor");
  auto system = e.entry<int32_t (*)(char**)>("KrGetSystemFontName_Editor");
  if (usedCount == nullptr || used == nullptr || systemCount == nullptr || system == nullptr) {
    return missing("font queries");
  }
  struct List {
    const char* label;
    int32_t (*count)(int16_t*);
    int32_t (*names)(char**);
  } lists[] = {{"used", usedCount, used}, {"system", systemCount, system}};
  // Starting from zero means a count call that writes nothing is treated as an empty list. A list
  // with no positive count is skipped, but its count still appears in the closing line.
  int16_t counts[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    lists[k].count(&counts[k]);
    if (counts[k] <= 0) continue;
    // 32 bytes a name, as the host gives them.
    std::vector<char> buffers(static_cast<size_t>(counts[k]) * 32, 0);
    std::vector<char*> table(static_cast<size_t>(counts[k]));
    // The engine receives an array of pointers into one block: name 0 starts at byte 0, name 1 at
    // 32, name 2 at 64. The block must outlive the printing loop, since the table owns nothing.
    for (size_t i = 0; i < table.size(); ++i) table[i] = buffers.data() + 32 * i;
    lists[k].names(table.data());
    for (char* name : table) {
      // Ends a name that fills its whole 32-byte slot, which would otherwise run on into the next
      // slot when quoted.
      name[31] = 0;
      std::fprintf(run.out(), "font %s %s\n", lists[k].label, quoted(name).c_str());
    }
  }
  std::fprintf(run.out(), "fonts used %d system %d\n", counts[0], counts[1]);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryGuides(KmvScriptContext& run) {
  using Fn = int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);
  auto grid = run.engine().entry<Fn>("KrGetGridInfo_Editor");
  if (grid == nullptr) return missing("KrGetGridInfo_Editor");
  int32_t v[7] = {};
  if (grid(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != 1) {
    std::fprintf(run.out(), "guides none\n");
    return KmvActionResult::done();
  }
  std::fprintf(run.out(), "guides grid %d %d %d %d smart %d sides %d centre %d\n", v[0], v[1], v[2], v[3], v[4],
               v[5], v[6]);
  return KmvActionResult::done();
}

// The answers are stored by position, so the order of the names must stay in step with the labels
// in the final print. One absent export drops the whole line, even if earlier ones have already
// been called.
KmvActionResult KmvQueryDocState(KmvScriptContext& run) {
  const KmvEngine& e = run.engine();
  const char* const names[5] = {"KrGetProtectStatus_Editor", "KrGetOriProtectStatus_Editor", "KrGetViewOption_Editor",
                                "KrGetCompatibilityModeVersion_Editor", "KrGetTextWrap_Editor"};
  int32_t v[5];
  for (int i = 0; i < 5; ++i) {
    auto fn = e.entry<int32_t (*)()>(names[i]);
    if (fn == nullptr) return missing(names[i]);
    v[i] = fn();
  }
  std::fprintf(run.out(), "doc-state protect %d original %d view-option %d compatibility %d wrap %d\n", v[0], v[1],
               v[2], v[3], v[4]);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryEditStatus(KmvScriptContext& run) {
  auto status = run.engine().entry<int32_t (*)(int32_t*)>("KrGetEditStauts_Editor");
  if (status == nullptr) return missing("KrGetEditStauts_Editor");
  int32_t word = 0;
  // The return value is printed, not tested, so the word is decoded whatever the answer. A word of
  // 17 (0x11) gives undo 1, redo 0, modified 1, chart 0.
  const int32_t answer = status(&word);
  // A workbook answers the bits of its history, its modified state and its
  // chart; a word-processor document its edit-status mask (its undo and
  // redo bits the other way round: 0x2 undo, 0x1 redo).
  std::fprintf(run.out(), "edit-status answer %d word %d undo %d redo %d modified %d chart %d\n", answer, word,
               (word & 0x1) != 0, (word & 0x2) != 0, (word & 0x10) != 0, (word & 0x200000) != 0);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryCellLine(KmvScriptContext& run) {
  auto line = run.engine().entry<void (*)(int32_t*, int32_t*, int32_t*)>("KrGetDrawCellLineProperty_Editor");
  if (line == nullptr) return missing("KrGetDrawCellLineProperty_Editor");
  // The export returns nothing, so a type or width still printed as -1 shows that the engine left
  // it alone.
  int32_t type = -1, width = -1, colour = -1;
  line(&type, &width, &colour);
  std::fprintf(run.out(), "cell-line type %d width %d colour %06X\n", type, width,
               static_cast<unsigned>(colour) & 0xFFFFFFu);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryStyle(KmvScriptContext& run, int32_t id) {
  auto style = run.engine().entry<int32_t (*)(int32_t, uint8_t*)>("KrGetFontStyleAttr_Editor");
  if (style == nullptr) return missing("KrGetFontStyleAttr_Editor");
  // 512 bytes of name, then nine words.
  std::vector<uint8_t> record(548, 0);
  style(id, record.data());
  // Bounds the name to its 512-byte field, so reading it as text cannot run into the words behind
  // it.
  record[511] = 0;
  const char* name = reinterpret_cast<const char*>(record.data());
  // The call's own result is ignored; an empty name is what marks a style as absent. This line
  // prints the requested id, while a found style prints the id from its record.
  if (name[0] == 0) {
    std::fprintf(run.out(), "style %d none\n", id);
    return KmvActionResult::done();
  }
  int32_t words[9];
  for (int i = 0; i < 9; ++i) {
    const uint8_t* p = record.data() + 512 + 4 * i;
    // Assembles each word from little-endian bytes, so neither alignment nor host byte order
    // matters. The top byte is widened to unsigned before its shift, which keeps values such as FF
    // FF FF FF (-1) from overflowing a signed int.
    words[i] = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
  }
  std::fprintf(run.out(), "style %d %s size %d align %d\n", words[0], quoted(name).c_str(), words[1], words[5]);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryAnimations(KmvScriptContext& run, int32_t slide) {
  const KmvEngine& e = run.engine();
  auto count = e.entry<int32_t (*)(int32_t, int32_t*)>("KrGetSlideAnimationCount_Editor");
  auto list = e.entry<int32_t (*)(int32_t, int32_t, int32_t*)>("KrGetSlideAnimationList_Editor");
  if (count == nullptr || list == nullptr) return missing("slide animation queries");
  int32_t n = 0;
  // The upper limit caps the buffer at 4096 records of 16 words, whatever count the engine
  // reports.
  if (count(slide, &n) != 1 || n < 0 || n > 4096) return KmvActionResult::notDone("no such slide");
  std::vector<int32_t> records(static_cast<size_t>(n) * 16, 0);
  // A slide without animations skips the list call and simply prints a count of 0.
  if (n > 0 && list(slide, n, records.data()) != 1) return KmvActionResult::notDone("the list is shorter");
  for (int32_t i = 0; i < n; ++i) {
    const int32_t* r = records.data() + 16 * i;
    std::fprintf(run.out(),
                 "animation %d code %d direction %d options %d %d %d category %d start %d timing %d %d click %d "
                 "kind %d id %d\n",
                 r[2], r[4], r[5], r[6], r[7], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15]);
  }
  std::fprintf(run.out(), "animations %d\n", n);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryTransition(KmvScriptContext& run, int32_t slide) {
  auto info = run.engine().entry<int32_t (*)(int32_t, int32_t*)>("KrGetTransitionEffectInfo");
  auto none = run.engine().entry<int32_t (*)(int32_t, int32_t)>("KrIsNoneEffect");
  if (info == nullptr || none == nullptr) return missing("KrGetTransitionEffectInfo");
  int32_t r[5] = {};
  const int32_t answer = info(slide, r);
  // Success is 0 here, unlike the paper, grid and animation calls, where it is 1.
  if (answer != 0) {
    std::fprintf(run.out(), "transition none %d\n", answer);
    return KmvActionResult::done();
  }
  std::fprintf(run.out(), "transition %d effect %d duration %d click %d time %d after %d plays %d\n", slide, r[0],
               r[1], r[2], r[3], r[4], none(5, slide) == 0 ? 1 : 0);
  return KmvActionResult::done();
}

KmvActionResult KmvQueryEditState(KmvScriptContext& run) {
  const KmvEngine& e = run.engine();
  const char* const names[5] = {"KrGetTopUndoDataInfo", "KrGetTopRedoDataInfo",
                                "KrGetCurrentFontStyleAttr_Editor",
                                "KrGetWordEditorImageShow_Editor", "KrGetFrameCroppingMode_Editor"};
  int32_t v[5];
  for (int i = 0; i < 5; ++i) {
    auto fn = e.entry<int32_t (*)()>(names[i]);
    if (fn == nullptr) return missing(names[i]);
    v[i] = fn();
  }
  auto cells = e.entry<int32_t (*)(int16_t*, int32_t)>("KrGetCellMarkRectInfo");
  if (cells == nullptr) return missing("KrGetCellMarkRectInfo");
  // Room for 64 rectangles, four 16-bit values each.
  std::vector<int16_t> rects(256, 0);
  // The capacity is passed in 16-bit values (256), not in rectangles or bytes.
  const int32_t n = cells(rects.data(), static_cast<int32_t>(rects.size()));
  std::fprintf(run.out(), "edit-state undo %d redo %d style %d image-show %d crop %d cells %d",
               v[0], v[1], v[2], v[3], v[4], n);
  // The reported count may exceed the buffer: with 70 cells the line says 70 but lists 64
  // rectangles. A negative count lists none.
  for (int32_t i = 0; i < n && i < 64; ++i) {
    const int16_t* r = rects.data() + 4 * i;
    std::fprintf(run.out(), " [%d %d %d %d]", r[0], r[1], r[2], r[3]);
  }
  std::fputc('\n', run.out());
  return KmvActionResult::done();
}

KmvActionResult KmvQueryImage(KmvScriptContext& run) {
  auto info = run.engine().entry<void (*)(int32_t*, int32_t*, int32_t*)>("KrGetImageInfo");
  if (info == nullptr) return missing("KrGetImageInfo");
  // The engine leaves the outputs as they are for a document that is no
  // picture.
  int32_t kind = -1, width = -1, height = -1;
  info(&kind, &width, &height);
  // Only when all three values keep their -1 preset is there no picture; one changed value is
  // enough to print the line.
  if (kind == -1 && width == -1 && height == -1) {
    std::fprintf(run.out(), "image none\n");
  } else {
    std::fprintf(run.out(), "image kind %d width %d height %d\n", kind, width, height);
  }
  return KmvActionResult::done();
}

KmvActionResult KmvQueryShades(KmvScriptContext& run) {
  using Fn = int32_t (*)(int32_t, uint32_t, uint32_t*, uint32_t*, uint32_t*);
  auto shades = run.engine().entry<Fn>("B_GetGradientDrawColorInfo");
  if (shades == nullptr) return missing("B_GetGradientDrawColorInfo");
  // The engine's colours keep red in the low byte: 4080C0 as BBGGRR.
  const uint32_t colour = 0xC08040;
  std::fprintf(run.out(), "shades");
  // Lighter shades come first, then darker. A refusal of one half prints "none" for it and still
  // asks for the other.
  for (int bright = 1; bright >= 0; --bright) {
    uint32_t c[3] = {0, 0, 0};
    if (shades(bright, colour, &c[0], &c[1], &c[2]) == 0) {
      std::fprintf(run.out(), " %s none", bright ? "light" : "dark");
      continue;
    }
    std::fprintf(run.out(), " %s", bright ? "light" : "dark");
    // Bytes are printed from the lowest up, turning the engine's order into RRGGBB: 0xC08040 would
    // print as 4080C0.
    for (uint32_t v : c) {
      std::fprintf(run.out(), " %02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    }
  }
  std::fputc('\n', run.out());
  return KmvActionResult::done();
}
