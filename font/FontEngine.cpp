/*
 * Creates, fills and tears down the per-context font engine, and answers questions about its table
 * of faces. Get builds a handle and an engine, then LoadFaces opens FreeType, the compiled-in
 * faces and the host's fonts, and only a fully loaded engine is stored in the context. Host faces
 * may enter the table closed, with just a path, family and style; Face opens such an entry on
 * demand, and the queries that need glyphs go through it. Changes to the table take a new face set
 * serial, so measurements kept elsewhere can be seen as stale. Release undoes everything in
 * reverse: faces, then library, then allocator, then handle.
 */
#include "font/FontEngine.h"

#include <freetype/ftmodapi.h>
#include <freetype/ttnameid.h>
#include <ft2build.h>

#include <atomic>
#include <cstring>
#include <new>

#include "common/arrays/KrArray.h"
#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "common/services/KrHostHooks.h"
#include "font/FontBuiltinData.h"
#include "font/FontEngineHandle.h"
#include "font/FontEngine_p.h"
#include "font/FontFreeType_p.h"
#include "platform/BSettings.h"
#include "platform/KrFontStandIns.h"
#include "platform/KrSystemFontList.h"

namespace {

const char* const kUsedFontNames[8] = {"Times New Roman", "Arial", "Tahoma", "Courier New",
                                       "Verdana",         "Gulim", "Dotum",  "Batang"};
// Replacements for entries 5 to 7 of kUsedFontNames, in the same order and in UTF-8.
const char* const kUsedFontNamesKo[3] = {"\xEA\xB5\xB4\xEB\xA6\xBC", "\xEB\x8F\x8B\xEC\x9B\x80",
                                         "\xEB\xB0\x94\xED\x83\x95"};

// i must be 0 to 7. With locale 1 the last three names come from the Korean table: i = 6 gives
// kUsedFontNamesKo[1], while i = 4 still gives "Verdana".
const char* UsedFontName(int i) {
  if (i >= 5 && BGetLocale() == 1) return kUsedFontNamesKo[i - 5];
  return kUsedFontNames[i];
}

// The position is the substitute's index both in builtinFaces and for GetFontData kind 3, so
// reordering this table changes what both of them answer. Entry 0 is the one that also has bold
// and italic images.
const FontBuiltinImage* const kRegularImages[8] = {&kFontBuiltin_HYTRSerif, &kFontBuiltin_HYAGothic,
                                                   &kFontBuiltin_HYTGothic, &kFontBuiltin_HYCGothic,
                                                   &kFontBuiltin_HYVGothic, &kFontBuiltin_HYGulim,
                                                   &kFontBuiltin_HYDotum,   &kFontBuiltin_HYBatang};

}  // namespace

// Converts a UTF-8 name into out, which is terminated even when name is null. Answers 0 without
// writing when out is null or capacity is not positive.
int32_t FontNameToUnicode(const char* name, uint16_t* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = 0;
  if (name == nullptr) return 0;
  int32_t n = KrMultiByteToWideChar(kFontNameCodePage, name, -1, out, capacity);
  // An empty name is no conversion failure, so it does not enter the byte-wise path.
  if (n <= 0 && name[0] != 0) {
    // Not UTF-8: take the bytes as Latin-1.
    n = 0;
    while (name[n] != 0 && n < capacity - 1) {
      // The cast keeps a signed char from being sign-extended: byte 0xE9 must become U+00E9, not
      // 0xFFE9. The loop stops at capacity - 1 to leave room for the terminator.
      out[n] = static_cast<uint8_t>(name[n]);
      ++n;
    }
    out[n] = 0;
  }
  return n < 0 ? 0 : n;
}

int32_t FontUnicodeToName(const uint16_t* name, int32_t length, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  out[0] = 0;
  if (name == nullptr || length <= 0) return 0;
  int32_t n = KrWideCharToMultiByte(kFontNameCodePage, name, length, out, capacity);
  if (n < 0) n = 0;
  // Gives up the last unit for the terminator when the conversion filled the whole buffer: with
  // capacity 32 and n = 32, n becomes 31 and out[31] is the zero.
  if (n >= capacity) n = capacity - 1;
  out[n] = 0;
  return n;
}

// Throws instead of answering null, so that the constructor never runs on a null block; Get
// catches the exception and turns it into a null handle.
void* FontEngine::operator new(size_t size) {
  void* p = FontTryAuxAlloc(static_cast<int32_t>(size));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void FontEngine::operator delete(void* p) { FontAuxFree(p); }

void FontEngine::NewFaceSetSerial() {
  // One counter serves all engines. Were it a member, two engines would both count from 1, and a
  // measurement remembered for one would look current for the other.
  static std::atomic<uint32_t> last{0};
  faceSetSerial = ++last;
}

FontEngine::FontEngine() {
  NewFaceSetSerial();
  charmapIndex = static_cast<uint8_t*>(FontTryAuxAlloc(kMaxFaces));
  if (charmapIndex != nullptr) std::memset(charmapIndex, 0, kMaxFaces);
  cache = new GlyphCache();
}

FontEngine::~FontEngine() {
  // The FreeType allocator was created with this engine as its user and outlives it, because
  // Release closes the library after deleting the engine. The pointer is cut first so that no
  // later allocator call reaches a dying engine.
  if (handle != nullptr && handle->memory != nullptr) handle->memory->user = nullptr;
  // A face that was never opened has a null entry in faces and faceStreams but still owns its path
  // and family strings, so these are freed for every index.
  for (int i = 0; i < faceCount; ++i) {
    CloseFace(faces[i], faceStreams[i]);
    FontAuxFree(facePath[i]);
    FontAuxFree(faceFamilyName[i]);
  }
  for (FT_Face& f : builtinFaces) CloseFace(f, nullptr);
  CloseFace(serifBold, nullptr);
  CloseFace(serifItalic, nullptr);
  CloseFace(serifBoldItalic, nullptr);
  CloseFace(timesFull, nullptr);
  delete cache;
  FontAuxFree(charmapIndex);
  FontAuxFree(faceNameW);
  FontAuxFree(fallbackMemo);
  FontAuxFree(advanceMemo);
}

FontEngineHandle* FontEngine::Current() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pFontEngine == nullptr) return nullptr;
  return ctx->m_pFontEngine->handle;
}

FontEngineHandle* FontEngine::Get() {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr) return nullptr;
  if (ctx->m_pFontEngine != nullptr) return ctx->m_pFontEngine->handle;
  // The handle comes before the engine because LoadFaces keeps the library and the allocator in
  // it.
  void* block = FontTryAuxAlloc(sizeof(FontEngineHandle));
  if (block == nullptr) return nullptr;
  auto* h = new (block) FontEngineHandle();
  FontEngine* engine = nullptr;
  try {
    engine = new FontEngine();
  } catch (const std::bad_alloc&) {
    engine = nullptr;
  }
  // An engine without its cache or charmap table is unusable. It is not attached to the handle
  // yet, so it is deleted here and Release only has the bare handle to dispose of.
  if (engine == nullptr || engine->cache == nullptr || engine->charmapIndex == nullptr) {
    delete engine;
    Release(h);
    return nullptr;
  }
  // Both directions must be linked before LoadFaces, which finds the library through
  // engine->handle. From here on Release(h) deletes the engine too.
  h->engine = engine;
  engine->handle = h;
  if (engine->LoadFaces() == 0) {
    Release(h);
    return nullptr;
  }
  h->owner = nullptr;
  // Published only after loading succeeded, so a failed attempt leaves the context empty and the
  // next Get tries again.
  ctx->m_pFontEngine = engine;
  return h;
}

// The order matters: deleting the engine closes its faces, which need a live library, and
// FT_Done_Library returns its blocks through the allocator, which therefore goes last.
void FontEngine::Release(FontEngineHandle* h) {
  if (h == nullptr) return;
  KrEngineContext* ctx = KrGetContext();
  // The context is cleared only if it points at this very engine; a handle whose loading failed
  // was never stored there.
  if (ctx != nullptr && h->engine != nullptr && ctx->m_pFontEngine == h->engine) {
    ctx->m_pFontEngine = nullptr;
  }
  delete h->engine;
  h->engine = nullptr;
  if (h->library != nullptr) FT_Done_Library(h->library);
  h->library = nullptr;
  FontDoneMemory(h->memory);
  h->memory = nullptr;
  // The handle was built by placement new in an auxiliary block, so its destructor is called by
  // hand and the block is freed separately.
  h->~FontEngineHandle();
  FontAuxFree(h);
}

// FreeType reads from data for as long as the face lives and does not copy it, so the caller must
// keep the bytes until the face is closed. Opens face 0 of the data; null on failure.
FT_Face FontEngine::OpenMemoryFace(const void* data, int32_t bytes) {
  if (handle == nullptr || handle->library == nullptr || data == nullptr || bytes <= 0) {
    return nullptr;
  }
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(handle->library, static_cast<const FT_Byte*>(data), bytes, 0, &face) !=
      0) {
    return nullptr;
  }
  face->generic.data = nullptr;
  face->generic.finalizer = nullptr;
  return face;
}

// On success the caller owns both the face and the stream, and the stream must outlive the face,
// which reads through it. On failure both are null and nothing is left to free.
FT_Face FontEngine::OpenFileFace(const char* path, FontFileStream** outStream) {
  *outStream = nullptr;
  if (handle == nullptr || handle->library == nullptr || path == nullptr || path[0] == 0) {
    return nullptr;
  }
  FT_Error error = 0;
  FontFileStream* stream = FontStreamOpen(path, &error);
  if (stream == nullptr) return nullptr;
  FT_Open_Args args;
  std::memset(&args, 0, sizeof args);
  args.flags = FT_OPEN_STREAM;
  args.stream = &stream->rec;
  FT_Face face = nullptr;
  if (FT_Open_Face(handle->library, &args, 0, &face) != 0) {
    // A stream passed in through FT_Open_Args stays the caller's, so FreeType does not free its
    // record when opening fails.
    FontStreamFree(stream);
    return nullptr;
  }
  face->generic.data = nullptr;
  face->generic.finalizer = nullptr;
  *outStream = stream;
  return face;
}

// The face goes first, since FreeType may still use the stream while closing it. The stream is
// null for faces opened from memory.
void FontEngine::CloseFace(FT_Face face, FontFileStream* stream) {
  if (face != nullptr) FT_Done_Face(face);
  FontStreamFree(stream);
}

// Classifies face n's family once, when it enters the table. Pass k = 0 tries the family itself,
// and pass k + 1 tries source k of KrFontStandInSourceOf, until a code is found or the names run
// out.
void FontEngine::NoteFaceFamily(int32_t n, const char* familyName) {
  NoteScriptFace(n);
  // The face's own family, or else the first document family it stands in
  // for that the classification knows.
  const int16_t saved = familyCode;
  uint16_t family[257];
  int32_t code = 0;
  const char* name = familyName;
  for (int32_t k = 0; name != nullptr && code == 0; ++k) {
    const int32_t len = FontNameToUnicode(name, family, 257);
    // ClassifyFamily works with familyCode, which belongs to the current text state. It is zeroed
    // before each try and put back after the loop, so adding a face does not change the current
    // family.
    familyCode = 0;
    code = ClassifyFamily(family, len, false);
    name = KrFontStandInSourceOf(familyName, k);
  }
  familyCode = saved;
  knownFamily[n] = code != 0;
}

// Takes ownership of face and stream. There is no bounds check here: the caller must have made
// sure that faceCount is below kMaxFaces.
int32_t FontEngine::AddOpenedFace(FT_Face face, FontFileStream* stream, const char* path) {
  const int32_t n = faceCount;
  faces[n] = face;
  faceStreams[n] = stream;
  faceState[n] = kFaceOpen;
  NoteFaceFamily(n, face->family_name);
  ++faceCount;
  // A new face may answer the current name.
  resolvedIsFaceName = 0;
  NewFaceSetSerial();
  return n;
}

// Enters a face without opening its file. The strings are copied, so the caller's buffers may be
// reused; answers the new index, or -1 when the table is full, an argument is null or memory runs
// out.
int32_t FontEngine::AddDeferredFace(const char* path, const char* family, int32_t style) {
  if (faceCount >= kMaxFaces || path == nullptr || family == nullptr) return -1;
  const int32_t n = faceCount;
  const size_t pathBytes = std::strlen(path) + 1, familyBytes = std::strlen(family) + 1;
  facePath[n] = static_cast<char*>(FontTryAuxAlloc(static_cast<int32_t>(pathBytes)));
  faceFamilyName[n] = static_cast<char*>(FontTryAuxAlloc(static_cast<int32_t>(familyBytes)));
  if (facePath[n] == nullptr || faceFamilyName[n] == nullptr) {
    FontAuxFree(facePath[n]);
    FontAuxFree(faceFamilyName[n]);
    // faceCount has not grown yet, so this slot will be used again and must not keep freed
    // pointers.
    facePath[n] = faceFamilyName[n] = nullptr;
    return -1;
  }
  std::memcpy(facePath[n], path, pathBytes);
  std::memcpy(faceFamilyName[n], family, familyBytes);
  faces[n] = nullptr;
  faceStreams[n] = nullptr;
  faceState[n] = kFaceDeferred;
  faceStyleBits[n] = static_cast<uint8_t>(style & 3);
  // Runs before faceCount grows, yet needs the family name at index n; FaceFamilyName therefore
  // checks against kMaxFaces and not faceCount.
  NoteFaceFamily(n, faceFamilyName[n]);
  ++faceCount;
  resolvedIsFaceName = 0;
  NewFaceSetSerial();
  return n;
}

// The face must be open. The last Microsoft charmap wins: platforms 1, 3, 3 give index 2. Without
// one the index is 0.
void FontEngine::RecordCharmap(int32_t i) {
  charmapIndex[i] = 0;
  for (int32_t m = 0; m < faces[i]->num_charmaps; ++m) {
    if (faces[i]->charmaps[m]->platform_id == TT_PLATFORM_MICROSOFT) {
      charmapIndex[i] = static_cast<uint8_t>(m);
    }
  }
}

// The gate to a table entry: a closed face is opened here once, with its charmap recorded, since
// the pass in LoadFaces skipped it. Null for an index out of range or a face that cannot be
// opened.
FT_Face FontEngine::Face(int32_t i) {
  if (i < 0 || i >= faceCount) return nullptr;
  if (faces[i] == nullptr && faceState[i] == kFaceDeferred) {
    FontFileStream* stream = nullptr;
    FT_Face face = OpenFileFace(facePath[i], &stream);
    if (face == nullptr) {
      // Gone or damaged since it was listed: the face stays unavailable.
      faceState[i] = kFaceBroken;
      return nullptr;
    }
    faces[i] = face;
    faceStreams[i] = stream;
    faceState[i] = kFaceOpen;
    RecordCharmap(i);
  }
  return faces[i];
}

const char* FontEngine::FaceFamilyName(int32_t i) const {
  if (i < 0 || i >= kMaxFaces) return nullptr;
  return faces[i] != nullptr ? faces[i]->family_name : faceFamilyName[i];
}

const char* FontEngine::FaceStyleName(int32_t i) const {
  return i >= 0 && i < faceCount && faces[i] != nullptr ? faces[i]->style_name : nullptr;
}

// While a face is closed the answer rests on the platform's description; once it is open, on the
// face itself.
int32_t FontEngine::FaceStyle(int32_t i) const {
  if (i < 0 || i >= faceCount) return 0;
  if (faces[i] == nullptr) return faceStyleBits[i];
  return (IsBoldFace(faces[i]) ? 1 : 0) | (IsItalicFace(faces[i]) ? 2 : 0);
}

bool FontEngine::FaceMaps(int32_t i, uint32_t c, bool selectCharmap) {
  if (i < 0 || i >= faceCount) return false;
  if (faces[i] == nullptr) {
    if (faceState[i] != kFaceDeferred) return false;
    // Only an answer of 0 rules the character out without opening the file. Any other answer is
    // checked below against the opened face.
    if (KrSystemFontCovers(facePath[i], c) == 0) return false;
  }
  FT_Face f = Face(i);
  if (f == nullptr) return false;
  // The bound matters for a face with no charmaps, whose recorded index is 0. The selection stays
  // in force on the face after this call.
  if (selectCharmap && charmapIndex[i] < f->num_charmaps) {
    FT_Set_Charmap(f, f->charmaps[charmapIndex[i]]);
  }
  return FT_Get_Char_Index(f, c) != 0;
}

int32_t FontEngine::OpenedFaceCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < faceCount; ++i) n += faces[i] != nullptr;
  return n;
}

// Used for the compiled-in faces. Unlike AddOpenedFace it neither classifies the family nor
// considers the face for the Thai and Arabic slots. The data must outlive the engine's face.
int32_t FontEngine::AddMemoryFace(const void* data, int32_t bytes) {
  if (faceCount >= kMaxFaces) return -1;
  FT_Face face = OpenMemoryFace(data, bytes);
  if (face == nullptr) return -1;
  const int32_t n = faceCount;
  faces[n] = face;
  faceStreams[n] = nullptr;
  faceState[n] = kFaceOpen;
  ++faceCount;
  NewFaceSetSerial();
  return n;
}

int32_t FontEngine::AddFaceFile(const char* path) {
  if (faceCount >= kMaxFaces || path == nullptr) return -1;
  FontFileStream* stream = nullptr;
  FT_Face face = OpenFileFace(path, &stream);
  if (face == nullptr) return -1;
  return AddOpenedFace(face, stream, path);
}

// Remembers the first Thai and the first Arabic face with its kind; later matches do not replace
// them, so table order decides. Thai families must match exactly, Arabic ones only contain the
// given text.
void FontEngine::NoteScriptFace(int32_t n) {
  const char* family = FaceFamilyName(n);
  if (family == nullptr) return;
  if (thaiFaceIndex == -1) {
    uint8_t kind = std::strcmp(family, "GP_Thai") == 0           ? 2
                   : std::strcmp(family, "GS_Thai") == 0         ? 3
                   : std::strcmp(family, "Droid Sans Thai") == 0 ? 1
                                                                 : 0;
    if (kind != 0) {
      thaiFaceIndex = n;
      thaiFaceKind = kind;
    }
  }
  if (arabicFaceIndex == -1) {
    uint8_t kind = std::strstr(family, "GS45_Arab") != nullptr           ? 1
                   : std::strstr(family, "Droid Sans Arabic") != nullptr ? 2
                   : std::strstr(family, "DroidNaskh") != nullptr        ? 3
                                                                         : 0;
    if (kind != 0) {
      arabicFaceIndex = n;
      arabicFaceKind = kind;
    }
  }
}

// Answers 1 when at least one host face was added, else 0. The library, the substitutes and the
// compiled-in table faces are created only where still absent.
int32_t FontEngine::LoadFaces() {
  if (handle == nullptr) return 0;
  // 1. The library, over the engine's own allocator.
  if (handle->library == nullptr) {
    if (handle->memory == nullptr) handle->memory = FontNewMemory(this);
    if (handle->memory == nullptr) return 0;
    FT_Library library = nullptr;
    if (FT_New_Library(handle->memory, &library) != 0) return 0;
    // FT_New_Library starts without any modules, so no font format could be opened before this
    // call.
    FT_Add_Default_Modules(library);
    handle->library = library;
  }
  // 2. Substitutes.
  for (int i = 0; i < kBuiltinCount; ++i) {
    if (builtinFaces[i] == nullptr) {
      builtinFaces[i] = OpenMemoryFace(kRegularImages[i]->data, kRegularImages[i]->size);
    }
  }
  if (serifBold == nullptr) {
    serifBold = OpenMemoryFace(kFontBuiltin_HYTRSerif_Bold.data, kFontBuiltin_HYTRSerif_Bold.size);
  }
  if (serifItalic == nullptr) {
    serifItalic =
        OpenMemoryFace(kFontBuiltin_HYTRSerif_Italic.data, kFontBuiltin_HYTRSerif_Italic.size);
  }
  if (serifBoldItalic == nullptr) {
    serifBoldItalic = OpenMemoryFace(kFontBuiltin_HYTRSerif_BoldItalic.data,
                                     kFontBuiltin_HYTRSerif_BoldItalic.size);
  }
  if (timesFull == nullptr) {
    timesFull =
        OpenMemoryFace(kFontBuiltin_TimesNewRomanFull.data, kFontBuiltin_TimesNewRomanFull.size);
  }
  // 3. The compiled-in faces of the table.
  if (faceCount == 0) {
    // The host faces must follow these in the table. Each index is -1 when its face failed to
    // open, and the later ones then move down by one.
    koreanFaceIndex = static_cast<int16_t>(
        AddMemoryFace(kFontBuiltin_EB_SinGothic.data, kFontBuiltin_EB_SinGothic.size));
    if (koreanFaceIndex != -1) {
      firstFaceData = kFontBuiltin_EB_SinGothic.data;
      firstFaceSize = kFontBuiltin_EB_SinGothic.size;
    }
    symbolFaceIndex =
        static_cast<int16_t>(AddMemoryFace(kFontBuiltin_HYSymbol.data, kFontBuiltin_HYSymbol.size));
    wingdingFaceIndex = static_cast<int16_t>(
        AddMemoryFace(kFontBuiltin_HYWingding.data, kFontBuiltin_HYWingding.size));
  }
  // 4.
  firstHostFace = static_cast<int16_t>((koreanFaceIndex != -1) + (symbolFaceIndex != -1) +
                                       (wingdingFaceIndex != -1) + (extraFaceIndex != -1));
  // 5. The host's fonts; without a host binding, this machine's font list.
  const int32_t before = faceCount;
  // Static because the tables are large, and because pointers refers into platformSlots, which
  // must not vanish when the block ends. A flag of 0 marks a file path, any other value marks font
  // data in memory with its size.
  static int32_t flags[256];
  static void* pointers[256];
  static int32_t sizes[256];
  int32_t count = 0;
  KrHostGetSystemFont(&count, flags, pointers, sizes);
  static char platformSlots[kKrSystemFontSlots][kKrSystemFontSlotBytes];
  if (count <= 0) {
    count = KrSystemFontListGet(&platformSlots[0][0], kKrSystemFontSlots, kKrSystemFontSlotBytes);
    for (int32_t i = 0; i < count; ++i) {
      flags[i] = 0;
      pointers[i] = platformSlots[i];
      sizes[i] = 0;
    }
  }
  // The loop is bounded by the room left: with three compiled-in faces before is 3, so at most 253
  // entries are considered, which also stays inside the 256-entry arrays.
  if (count > 0) {
    // 6.
    for (int32_t i = 0; i < count && i < kMaxFaces - before && faceCount < kMaxFaces; ++i) {
      FT_Face face = nullptr;
      FontFileStream* stream = nullptr;
      // Once a host face is open (the default face), a face the platform
      // describes waits until it is needed.
      char family[256];
      int32_t style = 0;
      // Until one host face is open, faceCount equals before and entries are opened at once; if
      // the first fails, the next is opened in its place. Entries that the platform cannot
      // describe are opened at once as well.
      if (flags[i] == 0 && faceCount > before &&
          KrSystemFontDescribe(static_cast<const char*>(pointers[i]), family, sizeof family,
                               &style)) {
        AddDeferredFace(static_cast<const char*>(pointers[i]), family, style);
        continue;
      }
      if (flags[i] != 0) {
        face = OpenMemoryFace(pointers[i], sizes[i]);
      } else {
        face = OpenFileFace(static_cast<const char*>(pointers[i]), &stream);
      }
      if (face == nullptr) continue;
      AddOpenedFace(face, stream, flags[i] != 0 ? nullptr : static_cast<const char*>(pointers[i]));
      if (i == 0 && flags[i] == 0) {
        // fontPath starts zero-filled and its last byte is not written, so even a path that is cut
        // stays terminated.
        std::strncpy(fontPath, static_cast<const char*>(pointers[i]), sizeof fontPath - 1);
      }
      // True only when none of the compiled-in faces entered the table, since they would have set
      // the first face already.
      if (faceCount == 1) {
        firstFaceData = pointers[i];
        firstFaceSize = sizes[i];
      }
    }
  } else {
    // 7.
    const void* data = BGetFontDataAddress();
    const int32_t dataSize = static_cast<int32_t>(BGetFontDataSize());
    if (data != nullptr && dataSize > 0 && faceCount < kMaxFaces) {
      if (FT_Face face = OpenMemoryFace(data, dataSize)) {
        AddOpenedFace(face, nullptr, nullptr);
        if (faceCount == 1) {
          firstFaceData = data;
          firstFaceSize = dataSize;
        }
      }
    }
    if (const char* path = BGetFontFilePath(); path != nullptr && path[0] != 0) {
      AddFaceFile(path);
      std::strncpy(fontPath, path, sizeof fontPath - 1);
    }
    AddFaceFile(BGetFontFilePath2());
    AddFaceFile(BGetFontFilePath3());
  }
  // 8.
  if (faceCount == 0 || faceCount == before) return 0;
  // 9. The last Microsoft charmap of each face.
  for (int32_t i = 0; i < faceCount; ++i) {
    // Closed faces have no charmaps to look at yet; Face records theirs on opening.
    if (faces[i] != nullptr) RecordCharmap(i);
  }
  // 10., 11.
  if (defaultFamilyCode == -1) MeasureDefaultFace();
  SetSize(20);
  // Taken again after the default face was measured, so that no measurement made during loading
  // passes for a current one.
  NewFaceSetSerial();
  return 1;
}

// Answers borrowed data that the caller must not free. Kind 0 answers the font path as text, with
// *outSize left at 0; an unknown kind or index gives null.
const void* FontEngine::GetFontData(int32_t kind, int32_t index, int32_t* outSize, int32_t style,
                                    int32_t* outStyle) {
  int32_t dummySize = 0, dummyStyle = 0;
  if (outSize == nullptr) outSize = &dummySize;
  if (outStyle == nullptr) outStyle = &dummyStyle;
  *outSize = 0;
  *outStyle = 0;
  const FontBuiltinImage* image = nullptr;
  switch (kind) {
    case 0:
      return fontPath;
    case 1:
      *outSize = firstFaceSize;
      return firstFaceData;
    case 2:
      image = &kFontBuiltin_EB_SinGothic;
      break;
    case 3:
      // Only the serif has images of its own styles. Index 0 with style 2 gives the italic image
      // and *outStyle 2; index 3 with style 1 gives the regular image and *outStyle 0, which tells
      // the caller that the style is not in the data.
      if (index == 0 && style >= 1 && style <= 3) {
        image = style == 1   ? &kFontBuiltin_HYTRSerif_Bold
                : style == 2 ? &kFontBuiltin_HYTRSerif_Italic
                             : &kFontBuiltin_HYTRSerif_BoldItalic;
        *outStyle = style;
      } else if (index >= 0 && index <= 7) {
        image = kRegularImages[index];
      }
      break;
    case 4:
      image = &kFontBuiltin_HYSymbol;
      break;
    case 5:
      image = &kFontBuiltin_HYWingding;
      break;
    default:
      break;
  }
  if (image == nullptr) return nullptr;
  *outSize = image->size;
  return image->data;
}

// Chooses among the host faces the one with the most glyphs that maps c; the first wins a tie.
// When none maps it the answer is firstHostFace, so the result does not prove that c is covered.
int32_t FontEngine::FindRichestFace(uint32_t c) {
  int32_t best = -1;
  long bestGlyphs = -1;
  for (int32_t i = firstHostFace; i < faceCount; ++i) {
    // For a space being openable is enough, which means that this call opens every closed host
    // face.
    const bool maps = c == 0x20 ? Face(i) != nullptr : FaceMaps(i, c, true);
    // Read after the test above, because that call may just have opened the face.
    FT_Face face = faces[i];
    if (maps && face->num_glyphs > bestGlyphs) {
      best = i;
      bestGlyphs = face->num_glyphs;
    }
  }
  return best == -1 ? firstHostFace : best;
}

const char* FontEngine::GetFaceFilePath(uint32_t c) {
  const int32_t i = FindRichestFace(c);
  // Faces opened from memory have no stream and so no path.
  if (i < 0 || i >= faceCount || faceStreams[i] == nullptr) return nullptr;
  return faceStreams[i]->path;
}

// The caller passes eight pointers, each null (skipped) or to at least 32 bytes.
int32_t FontEngine::GetUsedFontNames(char** names) {
  if (names == nullptr) return 0;
  for (int i = 0; i < 8; ++i) {
    if (names[i] == nullptr) continue;
    std::strncpy(names[i], UsedFontName(i), 31);
    names[i][31] = 0;
  }
  return 1;
}

namespace {

// A list entry is a pointer stored in raw bytes, hence the memcpy. Checking the unit after the
// compared part makes the match exact: "Arial" is not found in "Arial Black", where unit 5 is a
// space.
bool Listed(KrArray* list, const uint16_t* units, int32_t length) {
  const uint32_t n = list->size() / sizeof(void*);
  const int32_t cut = length < 255 ? length : 255;
  for (uint32_t i = 0; i < n; ++i) {
    const uint16_t* name = nullptr;
    std::memcpy(&name, list->at(i * sizeof(void*)), sizeof(void*));
    if (name != nullptr && std::memcmp(name, units, static_cast<size_t>(cut) * 2) == 0 &&
        name[cut] == 0) {
      return true;
    }
  }
  return false;
}

// Stores one name as a zero-filled block of 256 units, cut to 255 so that it stays terminated. The
// list holds only the pointer; after success the KrMalloc block belongs to the list's holder.
bool AppendName(KrArray* list, const uint16_t* units, int32_t length) {
  auto* buffer = static_cast<uint16_t*>(KrMalloc(512));
  if (buffer == nullptr) return false;
  std::memset(buffer, 0, 512);
  std::memcpy(buffer, units, static_cast<size_t>(length < 255 ? length : 255) * 2);
  const uint32_t at = list->size();
  if (!list->resize(at + sizeof(void*))) {
    KrFree(buffer);
    return false;
  }
  std::memcpy(list->at(at), &buffer, sizeof(void*));
  return true;
}

}  // namespace

void FontEngine::BuildFaceList(KrArray* list) {
  // A list that already has entries is left as it is, so calling again does not add the names
  // twice.
  if (list == nullptr || list->size() != 0) return;
  uint16_t units[257];
  // These eight come first whether or not the host has such fonts. A name that cannot be stored is
  // left out and the rest go on.
  for (int i = 0; i < 8; ++i) {
    const int32_t n = KrMultiByteToWideChar(kKrCodePageUtf8, UsedFontName(i), -1, units, 257);
    AppendName(list, units, n);
  }
  for (int32_t i = 0; i < faceCount; ++i) {
    if (i == koreanFaceIndex || i == symbolFaceIndex || i == wingdingFaceIndex ||
        i == extraFaceIndex) {
      continue;
    }
    const int32_t n = FontNameToUnicode(FaceFamilyName(i), units, 257);
    // A family of several faces (its styles) is listed once.
    if (n <= 0 || IsBuiltinFamilyName(units, n) || Listed(list, units, n)) continue;
    AppendName(list, units, n);
  }
}

// True only for the exact spelling of a listed family: a name that classifies as code 4 but is not
// written "Arial" gives false. Classification alone would be too wide here.
bool FontEngine::IsBuiltinFamilyName(const uint16_t* name, int32_t length) {
  // As in NoteFaceFamily, the current text's family code is set aside during the classification
  // and restored right after.
  const int16_t saved = familyCode;
  familyCode = 0;
  const int32_t code = ClassifyFamily(name, length, false);
  familyCode = saved;
  char utf8[1024];
  FontUnicodeToName(name, length, utf8, sizeof utf8);
  const char* canonical = nullptr;
  switch (code) {
    case 4:
      canonical = "Arial";
      break;
    case 2:
      canonical = "\xEA\xB5\xB4\xEB\xA6\xBC";
      break;
    case 3:
      canonical = "Times New Roman";
      break;
    case 1:
      canonical = "\xEB\xB0\x94\xED\x83\x95";
      break;
    case 6:
      canonical = "Tahoma";
      break;
    case 5:
      canonical = "Verdana";
      break;
    case 8:
      canonical = "\xEB\x8F\x8B\xEC\x9B\x80";
      break;
    case 100:
      canonical = "Courier New";
      break;
    default:
      return false;
  }
  return std::strcmp(utf8, canonical) == 0;
}
