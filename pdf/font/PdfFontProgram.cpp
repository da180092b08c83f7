/*
 * Opens a font program from memory or a file as a FreeType face, and answers glyph lookups, names
 * and outlines from it. The factories also attach one of the engine's own readers where the format
 * suits; outlines come from the Type 1 or TrueType reader when there is one, otherwise from
 * FreeType. outline() caches what loadOutline builds, under a limit per program and, if a
 * PdfGlyphBudget is set, a limit shared by the programs linked to it. Going over a limit frees
 * whole caches, so an outline pointer is lent for a short time. The bytes must outlive the face
 * and the readers opened on them.
 */
#include "pdf/font/PdfFontProgram.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "pdf/base/PdfFoundation.h"
#include "pdf/font/PdfCffFile.h"
#include "pdf/font/PdfFontDataCache.h"
#include "pdf/font/PdfPathHelpers.h"
#include "pdf/font/PdfTrueTypeFile.h"
#include "pdf/font/PdfType1FontFile.h"
#include "pdf/font/PdfVerticalSubst.h"
#include "skia/SkiaPath.h"

namespace {

// One FreeType library for the PDF fonts of the process, made on first use
// and kept (FreeType's own memory). Faces are created and destroyed under
// the lock: the library's driver list is shared.
std::mutex& LibraryLock() {
  static std::mutex lock;
  return lock;
}

// The initialiser runs once, so a failed FreeType start is not tried again: the null stays, and
// the callers test for it before they open a face.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

constexpr int32_t kMaxType1FileBytes = 4 << 20;

bool IsType1(FT_Face face) {
  const char* format = FT_Get_Font_Format(face);
  return format != nullptr && std::strcmp(format, "Type 1") == 0;
}

// A CFF program outside an sfnt wrapper (FontFile3 Type1C / CIDFontType0C).
bool IsBareCff(FT_Face face) {
  // FreeType reports "CFF" for OpenType files with CFF outlines too; the sfnt test keeps those
  // out.
  const char* format = FT_Get_Font_Format(face);
  return format != nullptr && std::strcmp(format, "CFF") == 0 && !FT_IS_SFNT(face);
}

}  // namespace

// Takes over `data` on every path, failures included: it is freed here, or by the program's
// destructor when open gives up.
PdfFontProgram* PdfFontProgram::fromMemory(uint8_t* data, int32_t length) {
  if (data == nullptr || length <= 0) {
    PdfMem::free(data);
    return nullptr;
  }
  PdfFontProgram* p = new PdfFontProgram();
  if (p == nullptr) {
    PdfMem::free(data);
    PdfSetError(-1);
    return nullptr;
  }
  // The bytes go to the process's shared copy (the document's block is
  // freed); without system memory the program keeps its own block.
  if (PdfSharedFontData* shared = PdfFontDataCache::instance().acquire(data, length)) {
    PdfMem::free(data);
    p->m_shared = shared;
    data = const_cast<uint8_t*>(shared->bytes);
  }
  return open(p, data, length);
}

// The caller keeps `bytes`. There is no block of the program's own to fall back on as in
// fromMemory, so failing to get a shared copy ends the load.
PdfFontProgram* PdfFontProgram::fromBytes(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return nullptr;
  PdfSharedFontData* shared = PdfFontDataCache::instance().acquire(bytes, length);
  if (shared == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  PdfFontProgram* p = new PdfFontProgram();
  if (p == nullptr) {
    PdfFontDataCache::instance().release(shared);
    PdfSetError(-1);
    return nullptr;
  }
  p->m_shared = shared;
  return open(p, const_cast<uint8_t*>(shared->bytes), length);
}

// Takes over p and deletes it when no face can be made. FreeType reads from `data` for as long as
// the face lives and makes no copy of it.
PdfFontProgram* PdfFontProgram::open(PdfFontProgram* p, uint8_t* data, int32_t length) {
  p->m_data = data;
  p->m_length = length;
  {
    std::lock_guard<std::mutex> hold(LibraryLock());
    FT_Library lib = Library();
    FT_Face face = nullptr;
    if (lib == nullptr || FT_New_Memory_Face(lib, data, length, 0, &face) != 0) face = nullptr;
    p->m_face = face;
  }
  // The repair runs without a face and outside the lock, then the face is tried once more on the
  // new bytes.
  if (p->m_face == nullptr && p->repairTrueType()) {
    std::lock_guard<std::mutex> hold(LibraryLock());
    FT_Library lib = Library();
    FT_Face face = nullptr;
    if (lib == nullptr || FT_New_Memory_Face(lib, p->m_data, p->m_length, 0, &face) != 0) face = nullptr;
    p->m_face = face;
  }
  if (p->m_face == nullptr) {
    delete p;
    return nullptr;
  }
  // A repair may have replaced the block these two described; the readers below must get the new
  // one.
  data = p->m_data, length = p->m_length;
  // TrueType outlines are drawn by the engine's own reader; FreeType keeps
  // the rest (maps, names) and draws the outlines only of a program that
  // reader refuses (CFF-flavoured, or lacking its outline tables).
  if (FT_IS_SFNT(p->m_face)) {
    PdfTrueTypeFile* tt = PdfTrueTypeFile::loadFromBuffer(data, length);
    if (tt != nullptr && tt->hasOutlines()) p->m_trueType = tt;
    else delete tt;
  }
  p->attachOwnReaders(data, length);
  return p;
}

PdfFontProgram* PdfFontProgram::fromFile(const char* path) {
  // FreeType maps the file itself: installed faces (a CJK face is several
  // megabytes) cost no engine memory.
  PdfFontProgram* p = new PdfFontProgram();
  if (p == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(LibraryLock());
    FT_Library lib = Library();
    FT_Face face = nullptr;
    if (lib == nullptr || FT_New_Face(lib, path, 0, &face) != 0) face = nullptr;
    p->m_face = face;
  }
  // The destructor copes with a program without a face, so delete is enough here.
  if (p->m_face == nullptr) {
    delete p;
    return nullptr;
  }
  // A Type 1 file (the standard 14 come as such) is small: it is read whole
  // so that the engine's own reader draws it.
  if (IsType1(p->m_face)) {
    int32_t length = 0;
    char* data = PdfReadFileAll(path, kMaxType1FileBytes, &length);
    // If the read fails, the program is still usable: the face stays open on the file and FreeType
    // draws the outlines. For other formats m_data stays null as well, which identity() takes into
    // account.
    if (data != nullptr) {
      p->m_data = reinterpret_cast<uint8_t*>(data);
      p->m_length = length;
      // Every document showing a standard font reads the same file.
      if (PdfSharedFontData* shared =
              PdfFontDataCache::instance().acquire(p->m_data, length)) {
        PdfMem::free(data);
        p->m_shared = shared;
        p->m_data = const_cast<uint8_t*>(shared->bytes);
      }
      p->attachOwnReaders(p->m_data, length);
    }
  }
  return p;
}

namespace {

// Collects a written font in one PdfMem block.
struct GrowBuffer {
  uint8_t* data = nullptr;
  int64_t length = 0, capacity = 0;
  bool failed = false;
};

// Sink for the font writer. The first failed growth sets `failed`, which turns later calls into
// no-ops, so the caller tests it once at the end.
void AppendToBuffer(void* context, const char* bytes, int32_t n) {
  auto* b = static_cast<GrowBuffer*>(context);
  if (b->failed || n <= 0) return;
  if (b->length + n > b->capacity) {
    // Doubles from 4096 until the piece fits: with 4000 bytes held and 5000 to add, 9000 are
    // needed and the capacity goes 4096, 8192, 16384.
    int64_t cap = b->capacity > 0 ? b->capacity : 4096;
    while (cap < b->length + n) cap *= 2;
    auto* p = static_cast<uint8_t*>(PdfMem::realloc(b->data, cap));
    if (p == nullptr) {
      b->failed = true;
      PdfSetError(-1);
      return;
    }
    b->data = p, b->capacity = cap;
  }
  std::memcpy(b->data + b->length, bytes, size_t(n));
  b->length += n;
}

}  // namespace

bool PdfFontProgram::repairTrueType() {
  // Only an sfnt FreeType refused: the repaired copy (tables it needs added,
  // glyph data laid out again) replaces the program's bytes.
  if (m_length < 12) return false;
  const uint32_t version = (uint32_t(m_data[0]) << 24) | (uint32_t(m_data[1]) << 16) |
                           (uint32_t(m_data[2]) << 8) | m_data[3];
  if (version != 0x00010000 && version != 0x74727565) return false;  // 1.0 or "true"
  PdfTrueTypeFile* tt = PdfTrueTypeFile::loadFromBuffer(m_data, m_length);
  if (tt == nullptr) return false;
  GrowBuffer out;
  // The result must also fit the int32_t m_length, hence the upper bound tested below.
  bool written = tt->writeTrueType(&AppendToBuffer, &out, nullptr, nullptr);
  delete tt;
  // A copy that is the original again (nothing to mend) is no help.
  if (!written || out.failed || out.length <= 0 || out.length > 0x7FFFFFFF ||
      (out.length == m_length && std::memcmp(out.data, m_data, size_t(m_length)) == 0)) {
    PdfMem::free(out.data);
    return false;
  }
  // Possible because no face exists yet and the reader was deleted above. It also clears m_shared,
  // so the new block counts as the program's own and is later freed by PdfMem::free.
  dropData();
  m_data = out.data;
  m_length = int32_t(out.length);
  return true;
}

void PdfFontProgram::attachOwnReaders(const uint8_t* data, int32_t length) {
  if (IsType1(m_face)) {
    // Glyphs the reader cannot give (or a program it finds none in) stay
    // with FreeType.
    PdfType1FontFile* t1 = PdfType1FontFile::fromMemory(data, length);
    if (t1 != nullptr && t1->numGlyphs() > 0) m_type1 = t1;
    else delete t1;
  } else if (IsBareCff(m_face)) {
    // Used by builtinEncodingName; loadOutline does not ask this reader, so bare CFF glyphs are
    // drawn by FreeType.
    m_cff = PdfCffFile::loadFromBuffer(data, length);
  }
}

PdfFontProgram::~PdfFontProgram() {
  // Leaving the budget first takes this program's bytes off the shared count; dropOutlines then
  // finds no budget and does not subtract them a second time.
  setBudget(nullptr);
  dropOutlines();
  PdfMem::free(m_outlines);
  delete m_vert;
  delete m_trueType;
  delete m_type1;
  delete m_cff;
  PdfMem::free(m_type1Glyphs);
  if (m_face != nullptr) {
    std::lock_guard<std::mutex> hold(LibraryLock());
    FT_Done_Face(m_face);
  }
  // Last, because the readers and the face above were opened on these bytes.
  dropData();
}

// Gives the bytes back the way they were obtained: a holder of the shared copy, or the program's
// own block. Clearing the fields makes a second call harmless.
void PdfFontProgram::dropData() {
  if (m_shared != nullptr)
    PdfFontDataCache::instance().release(m_shared);
  else
    PdfMem::free(m_data);
  m_shared = nullptr;
  m_data = nullptr;
  m_length = 0;
}

int32_t PdfFontProgram::numGlyphs() const { return int32_t(m_face->num_glyphs); }

// A checksum of the font's bytes where they are in memory. A face that FreeType reads from a file
// has none here, so its names, glyph count and stream size stand in for them.
uint32_t PdfFontProgram::identity() const {
  if (m_shared != nullptr) return m_shared->crc;
  uLong crc = crc32(0L, Z_NULL, 0);
  if (m_data != nullptr && m_length > 0) return uint32_t(crc32(crc, m_data, uInt(m_length)));
  auto add = [&](const char* s) {
    if (s != nullptr)
      crc = crc32(crc, reinterpret_cast<const Bytef*>(s), uInt(std::strlen(s) + 1));
  };
  add(m_face->family_name);
  add(m_face->style_name);
  uint8_t n[16];
  uint64_t g = uint64_t(m_face->num_glyphs);
  uint64_t size = m_face->stream != nullptr ? m_face->stream->size : 0;
  // Both numbers are written low byte first whatever the host's byte order: 258 glyphs give n[0] =
  // 2 and n[1] = 1.
  for (int k = 0; k < 8; ++k) n[k] = uint8_t(g >> (8 * k)), n[8 + k] = uint8_t(size >> (8 * k));
  return uint32_t(crc32(crc, n, sizeof n));
}

float PdfFontProgram::unitsPerEm() const {
  // A face without a scalable em reports 0; 1000 keeps callers from dividing by it.
  return m_face->units_per_EM > 0 ? float(m_face->units_per_EM) : 1000.0f;
}

// 0 stands for "not found" as well as for glyph 0, and is also the answer when the face has no
// names.
uint32_t PdfFontProgram::glyphOfName(const char* name) const {
  if (name == nullptr || !FT_HAS_GLYPH_NAMES(m_face)) return 0;
  return FT_Get_Name_Index(m_face, name);
}

bool PdfFontProgram::hasGlyphNames() const { return FT_HAS_GLYPH_NAMES(m_face); }

void PdfFontProgram::glyphName(uint32_t gid, char* buf, int32_t size) const {
  // `size` must be at least 1, as the terminator is written before anything is tested.
  buf[0] = 0;
  if (!FT_HAS_GLYPH_NAMES(m_face) || FT_Get_Glyph_Name(m_face, gid, buf, FT_UInt(size)) != 0)
    buf[0] = 0;
}

// Keeps two failures apart: -1 when the face has no such map or it cannot be selected, 0 when the
// map has no glyph for the code. The map stays selected in the face afterwards.
int32_t PdfFontProgram::lookupCmap(int32_t platform, int32_t encoding, uint32_t code) const {
  for (int32_t i = 0; i < m_face->num_charmaps; ++i) {
    FT_CharMap cm = m_face->charmaps[i];
    if (cm->platform_id == platform && cm->encoding_id == encoding) {
      if (FT_Set_Charmap(m_face, cm) != 0) return -1;
      return int32_t(FT_Get_Char_Index(m_face, code));
    }
  }
  return -1;
}

// Prefers (3,10), then the last (3,1), then the first map of platform 0. For maps (0,3), (3,1),
// (3,10) the answer is 2; without the third it is 1; with none of these it is -1.
int32_t PdfFontProgram::unicodeCmapIndex() const {
  int32_t last31 = -1, first0 = -1;
  for (int32_t i = 0; i < m_face->num_charmaps; ++i) {
    FT_CharMap cm = m_face->charmaps[i];
    if (cm->platform_id == 3 && cm->encoding_id == 10) return i;
    if (cm->platform_id == 3 && cm->encoding_id == 1) last31 = i;
    if (cm->platform_id == 0 && first0 < 0) first0 = i;
  }
  return last31 >= 0 ? last31 : first0;
}

uint32_t PdfFontProgram::lookupCmapAt(int32_t index, uint32_t code) const {
  if (index < 0 || index >= m_face->num_charmaps) return 0;
  FT_CharMap cm = m_face->charmaps[index];
  // The face's own current map is compared, since the other lookups here change it too. Repeated
  // lookups through one map skip the selection.
  if (m_face->charmap != cm && FT_Set_Charmap(m_face, cm) != 0) return 0;
  return FT_Get_Char_Index(m_face, code);
}

uint32_t PdfFontProgram::glyphOfBuiltinCode(uint32_t code) const {
  for (FT_Encoding enc : {FT_ENCODING_ADOBE_CUSTOM, FT_ENCODING_ADOBE_STANDARD,
                          FT_ENCODING_ADOBE_EXPERT, FT_ENCODING_ADOBE_LATIN_1}) {
    // The first encoding the face has decides, even if it gives glyph 0 for this code; the later
    // ones are not tried.
    if (FT_Select_Charmap(m_face, enc) == 0) return FT_Get_Char_Index(m_face, code);
  }
  return 0;
}

uint32_t PdfFontProgram::glyphOfUnicode(uint32_t u) const {
  if (FT_Select_Charmap(m_face, FT_ENCODING_UNICODE) != 0) return 0;
  return FT_Get_Char_Index(m_face, u);
}

bool PdfFontProgram::isBold() const {
  return m_face != nullptr && (m_face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
}

bool PdfFontProgram::isItalic() const {
  return m_face != nullptr && (m_face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
}

const char* PdfFontProgram::familyName() const {
  return m_face != nullptr && m_face->family_name != nullptr ? m_face->family_name : "";
}

bool PdfFontProgram::isType1() const { return m_face != nullptr && IsType1(m_face); }

bool PdfFontProgram::isCIDKeyed() const {
  // The call can fail for faces that are not CID fonts, so both its result and the flag are
  // tested.
  FT_Bool cid = 0;
  return FT_Get_CID_Is_Internally_CID_Keyed(m_face, &cid) == 0 && cid;
}

namespace {

// Counted over all programs of the process. They guard no other data, so relaxed additions are
// enough.
std::atomic<int64_t> gHits{0}, gMisses{0}, gEvictions{0};

// Gathers an outline's commands and points while FreeType walks it.
struct OutlineBuilder {
  uint8_t* ops;
  float* pts;
  int32_t nOps = 0, nPts = 0, capOps, capPts;
  // The current point: a conic needs it as its start, because the callbacks receive only the
  // control and end points.
  float lastX = 0, lastY = 0;
  bool open = false;

  bool room(int32_t ops_, int32_t pts_) const {
    return nOps + ops_ <= capOps && nPts + pts_ <= capPts;
  }
  void op(uint8_t o) { ops[nOps++] = o; }
  void pt(float x, float y) {
    pts[2 * nPts] = x, pts[2 * nPts + 1] = y;
    ++nPts;
  }
};

// A block for an outline of at most capPts points and capOps commands,
// with the builder pointed into it; null (error word -1) when memory runs out.
PdfGlyphOutline* NewOutline(int64_t capPts, int64_t capOps, OutlineBuilder* b) {
  // One block holds the header, then the points at 8 bytes each, then the commands at 1 byte, so a
  // single free releases everything. The floats come before the bytes so that they stay aligned.
  // For 10 points and 7 commands it is the header plus 87 bytes.
  int64_t bytes = int64_t(sizeof(PdfGlyphOutline)) + capPts * 2 * int64_t(sizeof(float)) + capOps;
  auto* o = static_cast<PdfGlyphOutline*>(PdfMem::alloc(bytes));
  if (o == nullptr) {
    PdfSetError(-1);
    return nullptr;
  }
  b->pts = reinterpret_cast<float*>(o + 1);
  b->ops = reinterpret_cast<uint8_t*>(b->pts + capPts * 2);
  b->capPts = int32_t(capPts);
  b->capOps = int32_t(capOps);
  return o;
}

// Closes the last contour and fills in the outline's header.
void FinishOutline(PdfGlyphOutline* o, OutlineBuilder& b, float advance) {
  // An outline without any move has no contour open and gets no close.
  if (b.open && b.nOps < b.capOps) b.op(PdfGlyphOutline::kClose);
  o->opCount = b.nOps;
  o->pointCount = b.nPts;
  o->advance = advance;
  o->ops = b.ops;
  o->points = b.pts;
}

// The outline callbacks of FreeType's decomposer, in its order (move-to,
// line-to, conic-to, cubic-to): each appends to the glyph's outline in font
// units (a conic becomes the cubic it equals) and answers 0.
int BMove(const FT_Vector* to, void* u) {
  auto* b = static_cast<OutlineBuilder*>(u);
  // Two commands, because a move may first have to close the contour before it. A non-zero answer
  // stops the decomposition, and loadOutline then frees the block.
  if (!b->room(2, 1)) return 1;
  if (b->open) b->op(PdfGlyphOutline::kClose);
  b->op(PdfGlyphOutline::kMove);
  b->pt(float(to->x), float(to->y));
  b->lastX = float(to->x), b->lastY = float(to->y);
  b->open = true;
  return 0;
}

int BLine(const FT_Vector* to, void* u) {
  auto* b = static_cast<OutlineBuilder*>(u);
  if (!b->room(1, 1)) return 1;
  b->op(PdfGlyphOutline::kLine);
  b->pt(float(to->x), float(to->y));
  b->lastX = float(to->x), b->lastY = float(to->y);
  return 0;
}

int BConic(const FT_Vector* c, const FT_Vector* to, void* u) {
  auto* b = static_cast<OutlineBuilder*>(u);
  if (!b->room(1, 3)) return 1;
  float x0 = b->lastX, y0 = b->lastY, cx = float(c->x), cy = float(c->y);
  float x = float(to->x), y = float(to->y);
  b->op(PdfGlyphOutline::kCubic);
  // Each cubic control point lies two thirds of the way from an end point to the conic's control
  // point. From (0,0) by (30,60) to (60,0) they are (20,40) and (40,40).
  b->pt(x0 + 2.0f / 3 * (cx - x0), y0 + 2.0f / 3 * (cy - y0));
  b->pt(x + 2.0f / 3 * (cx - x), y + 2.0f / 3 * (cy - y));
  b->pt(x, y);
  b->lastX = x, b->lastY = y;
  return 0;
}

int BCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
  auto* b = static_cast<OutlineBuilder*>(u);
  if (!b->room(1, 3)) return 1;
  b->op(PdfGlyphOutline::kCubic);
  b->pt(float(c1->x), float(c1->y));
  b->pt(float(c2->x), float(c2->y));
  b->pt(float(to->x), float(to->y));
  // Kept up to date for a conic that may follow.
  b->lastX = float(to->x), b->lastY = float(to->y);
  return 0;
}

}  // namespace

PdfGlyphCacheStats PdfGetGlyphCacheStats() {
  // Three separate loads: with other threads drawing, the numbers need not belong to one moment.
  return PdfGlyphCacheStats{gHits.load(), gMisses.load(), gEvictions.load()};
}

// setBudget(nullptr) unlinks the head of the list, so each round moves m_first on. Programs that
// live longer are left without a pointer to the dead budget.
PdfGlyphBudget::~PdfGlyphBudget() {
  while (m_first != nullptr) m_first->setBudget(nullptr);
}

// Moves the program between budgets with its cached bytes, so that m_used stays the sum of
// m_cacheBytes over the linked programs.
void PdfFontProgram::setBudget(PdfGlyphBudget* budget) {
  if (m_budget == budget) return;
  if (m_budget != nullptr) {
    m_budget->m_used -= m_cacheBytes;
    // Walking the links rather than the programs lets the head be removed like any other element.
    PdfFontProgram** link = &m_budget->m_first;
    while (*link != nullptr && *link != this) link = &(*link)->m_nextInBudget;
    if (*link == this) *link = m_nextInBudget;
    m_nextInBudget = nullptr;
  }
  m_budget = budget;
  if (budget != nullptr) {
    budget->m_used += m_cacheBytes;
    m_nextInBudget = budget->m_first;
    budget->m_first = this;
  }
}

// Ends the life of every pointer outline() has lent, the uncached one included. The slot array
// itself stays for reuse.
void PdfFontProgram::dropOutlines() {
  for (int32_t i = 0; i < m_outlineSlots; ++i) {
    PdfMem::free(m_outlines[i]);
    m_outlines[i] = nullptr;
  }
  if (m_budget != nullptr) m_budget->m_used -= m_cacheBytes;
  m_cacheBytes = 0;
  PdfMem::free(m_uncached);
  m_uncached = nullptr;
}

namespace {

// A glyph path of the engine's own readers as an outline: quadratic pieces
// become cubics, every contour is closed.
PdfGlyphOutline* OutlineOfPath(krskia::SkiaPath& path, float advance) {
  agg::path_storage& st = path.storage();
  int64_t n = st.total_vertices();
  if (n <= 0) return nullptr;
  // A move yields one point and up to two commands, and a curve of two or three vertices yields
  // three points and one command, so these sizes cover n vertices.
  int64_t capPts = 3 * n + 4, capOps = 2 * n + 4;
  OutlineBuilder b;
  PdfGlyphOutline* o = NewOutline(capPts, capOps, &b);
  if (o == nullptr) return nullptr;
  for (int64_t i = 0; i < n; ++i) {
    double x = 0, y = 0;
    unsigned cmd = st.vertex(unsigned(i), &x, &y);
    if (cmd == agg::path_cmd_move_to && b.room(2, 1)) {
      if (b.open) b.op(PdfGlyphOutline::kClose);
      b.op(PdfGlyphOutline::kMove);
      b.pt(float(x), float(y));
      b.open = true;
    } else if (cmd == agg::path_cmd_line_to && b.room(1, 1)) {
      b.op(PdfGlyphOutline::kLine);
      b.pt(float(x), float(y));
    } else if (cmd == agg::path_cmd_curve3 && i + 1 < n && b.room(1, 3)) {
      double ex = 0, ey = 0;
      // A curve is stored as its control points followed by its end point, one vertex each; the
      // index steps over them here.
      st.vertex(unsigned(++i), &ex, &ey);
      float cx = float(x), cy = float(y), x1 = float(ex), y1 = float(ey);
      b.op(PdfGlyphOutline::kCubic);
      b.pt(b.lastX + 2.0f / 3 * (cx - b.lastX), b.lastY + 2.0f / 3 * (cy - b.lastY));
      b.pt(x1 + 2.0f / 3 * (cx - x1), y1 + 2.0f / 3 * (cy - y1));
      b.pt(x1, y1);
      // x and y now hold the end point, which the common line at the bottom records as the current
      // point.
      x = ex, y = ey;
    } else if (cmd == agg::path_cmd_curve4 && i + 2 < n && b.room(1, 3)) {
      double x2 = 0, y2 = 0, ex = 0, ey = 0;
      st.vertex(unsigned(++i), &x2, &y2);
      st.vertex(unsigned(++i), &ex, &ey);
      b.op(PdfGlyphOutline::kCubic);
      b.pt(float(x), float(y));
      b.pt(float(x2), float(y2));
      b.pt(float(ex), float(ey));
      x = ex, y = ey;
    } else {
      // Other commands, such as polygon ends, and curves cut short by the end of the path add
      // nothing and leave the current point alone.
      continue;
    }
    b.lastX = float(x), b.lastY = float(y);
  }
  FinishOutline(o, b, advance);
  return o;
}

}  // namespace

const char* PdfFontProgram::builtinEncodingName(uint32_t code) const {
  // The encoding tables are indexed by a single byte code.
  if (code > 255) return nullptr;
  const char* const* enc = nullptr;
  if (m_type1 != nullptr) enc = m_type1->getEncoding();
  else if (m_cff != nullptr) enc = m_cff->getEncoding();
  return enc != nullptr ? enc[code] : nullptr;
}

// True means that the reader has answered, even with a null outline for an empty glyph. False
// sends the glyph to FreeType.
bool PdfFontProgram::loadType1Outline(uint32_t gid, PdfGlyphOutline** out) {
  *out = nullptr;
  if (m_type1Glyphs == nullptr) {
    // FreeType and the reader may number the glyphs apart (FreeType moves
    // .notdef to glyph 0): glyphs are matched by name, once.
    int32_t n = m_face->num_glyphs > 0x10000 ? 0x10000 : int32_t(m_face->num_glyphs);
    if (n <= 0) return false;
    m_type1Glyphs = static_cast<int32_t*>(PdfMem::allocArray(n, sizeof(int32_t)));
    if (m_type1Glyphs == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_type1GlyphCount = n;
    char name[128];
    for (int32_t g = 0; g < n; ++g) {
      glyphName(uint32_t(g), name, sizeof(name));
      // Stored plus one so that 0 can mean "no match": reader glyph 5 is kept as 6, and an index
      // of -1 becomes 0.
      m_type1Glyphs[g] = name[0] != 0 ? m_type1->glyphIndexByName(name) + 1 : 0;
    }
  }
  if (gid >= uint32_t(m_type1GlyphCount) || m_type1Glyphs[gid] == 0) return false;
  int32_t g = m_type1Glyphs[gid] - 1;
  krskia::SkiaPath* path = m_type1->buildGlyphPath(g);
  if (path != nullptr) {
    *out = OutlineOfPath(*path, float(m_type1->lastAdvance()));
    delete path;
  }
  return true;
}

PdfGlyphOutline* PdfFontProgram::loadOutline(uint32_t gid) {
  if (m_type1 != nullptr) {
    PdfGlyphOutline* o = nullptr;
    if (loadType1Outline(gid, &o)) return o;
  }
  if (m_trueType != nullptr) {
    // Unlike the Type 1 case there is no second try with FreeType: what this reader cannot build
    // has no outline.
    if (gid >= uint32_t(m_trueType->numGlyphs())) return nullptr;
    krskia::SkiaPath* path = m_trueType->buildGlyphPath(int32_t(gid));
    if (path == nullptr) return nullptr;
    PdfGlyphOutline* o = OutlineOfPath(*path, float(m_trueType->advanceWidth(int32_t(gid))));
    delete path;
    return o;
  }
  // Without scaling, coordinates and advance come in font units, to be read against unitsPerEm().
  if (FT_Load_Glyph(m_face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return nullptr;
  FT_GlyphSlot slot = m_face->glyph;
  // Bitmap glyphs and blank ones such as a space end here with null.
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points <= 0) return nullptr;
  // Every point becomes at most three (a conic's cubic), plus a close per
  // contour and a move per contour.
  int64_t capPts = int64_t(slot->outline.n_points) * 3 + slot->outline.n_contours + 4;
  // For 10 points in 2 contours this gives room for 36 points and 18 commands.
  int64_t capOps = int64_t(slot->outline.n_points) + 2 * int64_t(slot->outline.n_contours) + 4;
  OutlineBuilder b;
  PdfGlyphOutline* o = NewOutline(capPts, capOps, &b);
  if (o == nullptr) return nullptr;
  static const FT_Outline_Funcs kOutlineCallbacks = {&BMove, &BLine, &BConic, &BCubic, 0, 0};
  if (FT_Outline_Decompose(&slot->outline, &kOutlineCallbacks, &b) != 0) {
    PdfMem::free(o);
    return nullptr;
  }
  FinishOutline(o, b, float(slot->metrics.horiAdvance));
  return o;
}

// The result is lent until a cache is dropped or, for an outline kept in m_uncached, until the
// next one of that kind. Callers should finish with it before asking for another glyph.
const PdfGlyphOutline* PdfFontProgram::outline(uint32_t gid) {
  if (m_outlines == nullptr && m_face->num_glyphs > 0) {
    int32_t n = m_face->num_glyphs > 0x10000 ? 0x10000 : int32_t(m_face->num_glyphs);
    m_outlines = static_cast<PdfGlyphOutline**>(PdfMem::allocArray(n, sizeof(PdfGlyphOutline*)));
    if (m_outlines != nullptr) {
      std::memset(m_outlines, 0, size_t(n) * sizeof(PdfGlyphOutline*));
      m_outlineSlots = n;
    }
  }
  // If the slot array could not be allocated, m_outlineSlots is 0 and each glyph takes the
  // uncached way below.
  if (gid < uint32_t(m_outlineSlots) && m_outlines[gid] != nullptr) {
    gHits.fetch_add(1, std::memory_order_relaxed);
    return m_outlines[gid];
  }
  gMisses.fetch_add(1, std::memory_order_relaxed);
  PdfGlyphOutline* o = loadOutline(gid);
  // A null result is not recorded, so a blank glyph counts as a miss on each call.
  if (o == nullptr) return nullptr;
  int64_t bytes = int64_t(sizeof(PdfGlyphOutline)) + int64_t(o->pointCount) * 8 + o->opCount;
  // An outline above a quarter of the limit would push out too many others, so it is kept alone in
  // m_uncached, replacing the one before.
  if (gid >= uint32_t(m_outlineSlots) || bytes > kOutlineCacheBytes / 4) {
    PdfMem::free(m_uncached);
    m_uncached = o;
    return o;
  }
  if (m_cacheBytes + bytes > kOutlineCacheBytes) {
    gEvictions.fetch_add(1, std::memory_order_relaxed);
    // `o` must not be in its slot yet, or it would be freed here. As it takes at most a quarter of
    // the limit, it fits once the cache is empty.
    dropOutlines();
  }
  // Tested after the program's own limit, whose drop may already have lowered m_used. All linked
  // programs lose their outlines, this one included, so pointers lent by the others end here too.
  if (m_budget != nullptr && m_budget->m_used + bytes > m_budget->m_limit) {
    gEvictions.fetch_add(1, std::memory_order_relaxed);
    for (PdfFontProgram* p = m_budget->m_first; p != nullptr; p = p->m_nextInBudget) {
      p->dropOutlines();
    }
  }
  m_outlines[gid] = o;
  m_cacheBytes += bytes;
  if (m_budget != nullptr) m_budget->m_used += bytes;
  return o;
}

uint32_t PdfFontProgram::mapToVertGID(uint32_t g) {
  if (!m_vertTried) {
    // Set before the attempt, so a face without a usable table is not examined again for each
    // glyph.
    m_vertTried = true;
    FT_ULong len = 0;
    // With a null buffer FreeType reports just the table's length; the second call below copies
    // the table.
    if (FT_IS_SFNT(m_face) && FT_Load_Sfnt_Table(m_face, TTAG_GSUB, 0, nullptr, &len) == 0 &&
        len > 0 && len < (16u << 20)) {
      auto* data = static_cast<uint8_t*>(PdfMem::alloc(int64_t(len)));
      if (data != nullptr && FT_Load_Sfnt_Table(m_face, TTAG_GSUB, 0, data, &len) == 0) {
        m_vert = new PdfVerticalSubst(data, int32_t(len));
        if (m_vert != nullptr) m_vert->setupVerticalSubst("kana");
      } else {
        PdfMem::free(data);
      }
    }
  }
  // Without a substitution table the glyph is its own vertical form.
  if (m_vert == nullptr) return g;
  return m_vert->mapToVertGID(g) & 0xFFFF;
}
