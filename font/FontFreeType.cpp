/*
 * Gives FreeType its memory and file access on top of the auxiliary pool and the BF file calls.
 * Memory requests go from the FT_Memory callbacks to FontEngine, with the engine carried in the
 * user field, and blocks go back through FontAuxFree. A file stream is opened and measured once,
 * then answers reads from a sliding window or straight from the file. Closing drops only the file
 * handle, so FontStreamFree must still follow to release the window, the path and the record.
 */
#include <cstring>
#include <new>

#include "common/context/KrEngineContext.h"
#include "common/context/KrHeap.h"
#include "font/FontEngine.h"
#include "font/FontFreeType_p.h"
#include "platform/BFile.h"

namespace {

// Runs an allocation that may end in the heap's termination; gives null
// instead and puts back what the termination recorded.
template <class F>
void* NoUnwind(F&& allocate) {
  KrEngineContext* ctx = KrGetContext();
  if (ctx == nullptr || ctx->m_pHeap == nullptr) return nullptr;
  // Both values are copied before the attempt because a termination overwrites them. Without the
  // restore in the handler, the context would still read as terminating after a request that
  // merely failed.
  const KrStatusBlock status = ctx->m_status;
  const uint8_t terminating = ctx->m_bTerminating;
  try {
    return allocate();
  } catch (...) {
    ctx->m_status = status;
    ctx->m_bTerminating = terminating;
    return nullptr;
  }
}

void* MemAlloc(FT_Memory memory, long size) {
  return FontEngine::Alloc(static_cast<FontEngine*>(memory->user), size);
}

void MemFree(FT_Memory memory, void* block) { FontAuxFree(block); }

// currentSize goes unused: the engine is given only the block and its new size.
void* MemRealloc(FT_Memory memory, long currentSize, long newSize, void* block) {
  return FontEngine::Realloc(static_cast<FontEngine*>(memory->user), block, newSize);
}

// Answers the bytes read at an absolute offset, or 0 on failure. Offsets above 0x7FFFFFFF are
// refused because the cast to a signed 32-bit seek position would not hold them.
unsigned long ReadFile(void* file, unsigned long offset, unsigned char* buffer,
                       unsigned long count) {
  if (offset > 0x7FFFFFFFul || BFseek(file, static_cast<int32_t>(offset), 0) != 0) return 0;
  // FreeType seeks with a zero count; only a real read may report an error.
  if (count == 0) return 0;
  int32_t n = BFread(buffer, 1, static_cast<int32_t>(count), file);
  return n > 0 ? static_cast<unsigned long>(n) : 0;
}

unsigned long StreamRead(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                         unsigned long count) {
  void* file = stream->descriptor.pointer;
  if (file == nullptr) return 0;
  auto* s = reinterpret_cast<FontFileStream*>(stream);
  const unsigned long window = FontFileStream::kWindowBytes;
  // Reads of 8192 bytes or more, half the window, bypass it and leave its contents valid for later
  // small reads.
  if (count == 0 || count >= window / 2 || s->window == nullptr || offset > 0x7FFFFFFFul) {
    return ReadFile(file, offset, buffer, count);
  }
  // The window is reloaded from the requested offset unless it holds the whole range. With bytes 0
  // to 16383 loaded, 8 bytes at 16380 would end at 16388, so the window moves to start at 16380.
  if (offset < s->windowOffset || offset + count > s->windowOffset + s->windowLength) {
    s->windowOffset = static_cast<uint32_t>(offset);
    s->windowLength = static_cast<uint32_t>(ReadFile(file, offset, s->window, window));
  }
  // A failed reload leaves windowLength at 0 and ends here. Near the end of the file the window
  // may hold less than was asked, and the count is then cut to what it has.
  if (offset < s->windowOffset || offset >= s->windowOffset + s->windowLength) return 0;
  const unsigned long have = s->windowOffset + s->windowLength - offset;
  const unsigned long n = count < have ? count : have;
  std::memcpy(buffer, s->window + (offset - s->windowOffset), n);
  return n;
}

// The cast back to FontFileStream relies on rec being its first member. Clearing the descriptor
// makes later reads answer 0, and closed keeps FontStreamFree from closing again.
void StreamClose(FT_Stream stream) {
  if (stream->descriptor.pointer != nullptr) BFclose(stream->descriptor.pointer);
  stream->descriptor.pointer = nullptr;
  stream->size = 0;
  stream->base = nullptr;
  reinterpret_cast<FontFileStream*>(stream)->closed = 1;
}

constexpr uintptr_t kSlotBold = 1;
constexpr uintptr_t kSlotRender = 2;

// generic.data holds the flag bits themselves, not an address, so it must not be dereferenced or
// used to store a pointer.
void SetFlag(FT_Face face, uintptr_t flag, bool on) {
  if (face == nullptr) return;
  uintptr_t bits = reinterpret_cast<uintptr_t>(face->generic.data);
  bits = on ? (bits | flag) : (bits & ~flag);
  face->generic.data = reinterpret_cast<void*>(bits);
}

}  // namespace

void* FontTryAuxAlloc(int32_t n) {
  if (n < 1) return nullptr;
  return NoUnwind([n] { return KrAuxMalloc(n); });
}

// A size below 1 answers null without touching p, so the caller still owns that block.
void* FontTryAuxRealloc(void* p, int32_t n) {
  if (n < 1) return nullptr;
  return NoUnwind([p, n] { return KrAuxRealloc(p, n); });
}

void FontAuxFree(void* p) {
  if (p != nullptr) KrAuxFree(p);
}

FT_Memory FontNewMemory(FontEngine* engine) {
  void* block = FontEngine::Alloc(engine, sizeof(FT_MemoryRec_));
  if (block == nullptr) return nullptr;
  FT_Memory memory = static_cast<FT_Memory>(block);
  memory->user = engine;
  memory->alloc = MemAlloc;
  memory->free = MemFree;
  memory->realloc = MemRealloc;
  return memory;
}

// The record is released through its own free callback, so FreeType must have finished with it by
// then.
void FontDoneMemory(FT_Memory memory) {
  if (memory != nullptr) memory->free(memory, memory);
}

FontFileStream* FontStreamOpen(const char* path, FT_Error* error) {
  *error = FT_Err_Ok;
  if (path == nullptr) {
    *error = FT_Err_Invalid_Stream_Handle;
    return nullptr;
  }
  void* file = BFopen(path, "rb");
  if (file == nullptr) {
    *error = FT_Err_Cannot_Open_Resource;
    return nullptr;
  }
  // The position at the end of the file is its size. Starting from -1 lets a failed seek and a
  // failed tell share one exit.
  int32_t size = -1;
  if (BFseek(file, 0, 2) == 0) size = BFtell(file);
  if (size < 0 || BFseek(file, 0, 0) != 0) {
    BFclose(file);
    *error = FT_Err_Cannot_Open_Resource;
    return nullptr;
  }
  const size_t pathLength = std::strlen(path);
  auto* stream = static_cast<FontFileStream*>(FontEngine::Alloc(nullptr, sizeof(FontFileStream)));
  char* copy = static_cast<char*>(FontEngine::Alloc(nullptr, static_cast<long>(pathLength + 1)));
  // FontAuxFree accepts null, so this one exit releases whichever of the two blocks was obtained.
  if (stream == nullptr || copy == nullptr) {
    FontAuxFree(stream);
    FontAuxFree(copy);
    BFclose(file);
    *error = FT_Err_Out_Of_Memory;
    return nullptr;
  }
  std::memcpy(copy, path, pathLength + 1);
  // Zeroing also makes the window empty, so the first small read loads it.
  std::memset(stream, 0, sizeof(FontFileStream));
  stream->path = copy;
  // Without the window the file is read piece by piece, as asked.
  stream->window = static_cast<uint8_t*>(FontEngine::Alloc(nullptr, FontFileStream::kWindowBytes));
  stream->rec.descriptor.pointer = file;
  stream->rec.pathname.pointer = copy;
  stream->rec.base = nullptr;
  stream->rec.pos = 0;
  stream->rec.size = static_cast<unsigned long>(size);
  stream->rec.read = StreamRead;
  stream->rec.close = StreamClose;
  return stream;
}

// Works whether or not FreeType has already closed the stream. The record is freed last because
// the other pointers are read from it.
void FontStreamFree(FontFileStream* stream) {
  if (stream == nullptr) return;
  if (!stream->closed) StreamClose(&stream->rec);
  FontAuxFree(stream->window);
  FontAuxFree(stream->path);
  FontAuxFree(stream);
}

void FontSetSlotBold(FT_Face face, bool on) { SetFlag(face, kSlotBold, on); }
bool FontSlotBold(FT_Face face) {
  return face != nullptr && (reinterpret_cast<uintptr_t>(face->generic.data) & kSlotBold) != 0;
}
void FontSetSlotRender(FT_Face face, bool on) { SetFlag(face, kSlotRender, on); }
