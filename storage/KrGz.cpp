// The gzip read layer: zlib 1.2.7's gzread state machine (look for a
// header, decode, look again for a next member) over a memory block or an
// engine file. Input comes in 8,192-byte pieces, output is decoded into a
// 16,384-byte buffer or straight into a large caller buffer.
#include "storage/KrGz.h"

#include <zlib.h>

#include <cstring>
#include <new>

#include "common/context/KrHeap.h"

namespace {

constexpr int32_t kModeRead = 7247;
constexpr int32_t kLook = 0;
constexpr int32_t kGzip = 2;
constexpr uint32_t kWant = 8192;

}  // namespace

// The compressed side lies in strm.next_in and strm.avail_in, pointing into in; the decoded side
// is have bytes at next, usually inside out. Input comes from file when it is set, else from
// block.
struct KrGzState {
  KrFile* file = nullptr;  // borrowed
  const uint8_t* block = nullptr;
  uint32_t blockLength = 0;
  uint32_t blockPosition = 0;
  uint8_t blockEnd = 0;
  // Decoded bytes not yet handed out; Fetch may run only when this is 0, as it decodes over out.
  uint32_t have = 0;
  uint8_t* next = nullptr;
  int64_t pos = 0;
  int32_t mode = kModeRead;
  // 0 until Look has allocated; then in holds size bytes and out twice as many.
  uint32_t size = 0;
  uint32_t want = kWant;
  uint8_t* in = nullptr;
  uint8_t* out = nullptr;
  int32_t direct = 0;
  int32_t how = kLook;
  int64_t start = 0;
  // The source has run dry. strm.avail_in may still count unread input, so the end of data needs
  // both tests.
  int32_t eof = 0;
  int32_t past = 0;
  int64_t skip = 0;
  int32_t seek = 0;
  int32_t err = kKrGzOk;
  const char* msg = nullptr;
  z_stream strm;
  uint8_t inflateReady = 0;
};

namespace {

void SetError(KrGzState* state, int32_t err, const char* msg) {
  state->err = err;
  state->msg = msg;
  // Any error but a truncation drops the waiting output.
  if (err != kKrGzOk && err != kKrGzBufError) state->have = 0;
}

// Source reads: a memory block copies what remains and flags a short read.
int32_t SourceRead(KrGzState* state, uint8_t* buffer, uint32_t n) {
  if (state->file != nullptr) return KrFileRead(state->file, buffer, static_cast<int32_t>(n));
  const uint32_t left = state->blockLength - state->blockPosition;
  const uint32_t take = n < left ? n : left;
  if (take != 0) std::memcpy(buffer, state->block + state->blockPosition, take);
  state->blockPosition += take;
  if (take < n) state->blockEnd = 1;
  return static_cast<int32_t>(take);
}

bool SourceSeek(KrGzState* state, int64_t to) {
  if (state->file != nullptr) {
    return to >= 0 && to <= 0x7FFFFFFF && KrFileSeek(state->file, static_cast<int32_t>(to), 0) == 0;
  }
  if (to < 0) to = 0;
  if (to > state->blockLength) to = state->blockLength;
  state->blockPosition = static_cast<uint32_t>(to);
  state->blockEnd = 0;
  return true;
}

int64_t SourceTell(KrGzState* state) {
  if (state->file != nullptr) return KrFileTell(state->file);
  return state->blockPosition;
}

// Reads up to len bytes, looping until the source has no more.
int32_t Load(KrGzState* state, uint8_t* buffer, uint32_t len, uint32_t* have) {
  *have = 0;
  int32_t got;
  do {
    got = SourceRead(state, buffer + *have, len - *have);
    if (got <= 0) break;
    *have += static_cast<uint32_t>(got);
  } while (*have < len);
  if (got < 0) {
    SetError(state, kKrGzErrno, "read error");
    return -1;
  }
  if (got == 0) state->eof = 1;
  return 0;
}

int32_t Avail(KrGzState* state) {
  if (state->err != kKrGzOk && state->err != kKrGzBufError) return -1;
  if (state->eof == 0) {
    z_stream& strm = state->strm;
    // The unread rest moves to the front so the new bytes join it: with 1 byte left, up to 8,191
    // are read after it. Callers come with at most 1 byte, so Load always has room; a zero length
    // would look like the end of the source.
    if (strm.avail_in != 0) std::memmove(state->in, strm.next_in, strm.avail_in);
    uint32_t got = 0;
    if (Load(state, state->in + strm.avail_in, state->size - strm.avail_in, &got) == -1) return -1;
    strm.avail_in += got;
    strm.next_in = state->in;
  }
  return 0;
}

// Keeps the buffers and the inflate state; Look resets inflate at the next header. Clearing err
// lets a truncated stream be read again after a backward seek.
void Reset(KrGzState* state) {
  state->have = 0;
  state->eof = 0;
  state->past = 0;
  state->how = kLook;
  state->seek = 0;
  SetError(state, kKrGzOk, nullptr);
  state->pos = 0;
  state->strm.avail_in = 0;
}

// Looks for a gzip header at the input; anything else ends the data.
int32_t Look(KrGzState* state) {
  z_stream& strm = state->strm;
  if (state->size == 0) {
    state->in = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(state->want)));
    state->out = static_cast<uint8_t*>(KrMalloc(static_cast<int32_t>(state->want << 1)));
    if (state->in == nullptr || state->out == nullptr) {
      if (state->in != nullptr) KrFree(state->in);
      if (state->out != nullptr) KrFree(state->out);
      state->in = state->out = nullptr;
      SetError(state, kKrGzMemError, "out of memory");
      return -1;
    }
    state->size = state->want;
    if (state->inflateReady) inflateEnd(&strm);
    std::memset(&strm, 0, sizeof strm);
    state->inflateReady = 0;
    // 15 is the largest window and the added 16 makes zlib expect a gzip wrapper, so inflate
    // checks the header, the CRC and the length.
    if (inflateInit2(&strm, 15 + 16) != Z_OK) {
      KrFree(state->in);
      KrFree(state->out);
      state->in = state->out = nullptr;
      state->size = 0;
      SetError(state, kKrGzMemError, "out of memory");
      return -1;
    }
    state->inflateReady = 1;
  }
  // The test below needs two bytes, and a member can end with just one byte left in the buffer.
  if (strm.avail_in < 2) {
    if (Avail(state) == -1) return -1;
    if (strm.avail_in == 0) return 0;
  }
  if (strm.avail_in > 1 && strm.next_in[0] == 31 && strm.next_in[1] == 139) {
    inflateReset(&strm);
    state->how = kGzip;
    state->direct = 0;
    return 0;
  }
  // Not a member: the data ends here (after a member: trailing bytes).
  strm.avail_in = 0;
  state->eof = 1;
  state->have = 0;
  return 0;
}

// Decodes into whatever next_out and avail_out the caller set: out for Fetch, the reader's own
// buffer for a large read. It stops when that room is full, the member ends or the input runs out.
int32_t Decomp(KrGzState* state) {
  z_stream& strm = state->strm;
  const uint32_t had = strm.avail_out;
  int ret = Z_OK;
  do {
    if (strm.avail_in == 0 && Avail(state) == -1) return -1;
    if (strm.avail_in == 0) {
      // Not returned as -1: bytes decoded before the cut are still counted below and delivered,
      // and SetError keeps have for this code.
      SetError(state, kKrGzBufError, "unexpected end of file");
      break;
    }
    ret = inflate(&strm, Z_NO_FLUSH);
    if (ret == Z_STREAM_ERROR || ret == Z_NEED_DICT) {
      SetError(state, kKrGzStreamError, "internal error: inflate stream corrupt");
      return -1;
    }
    if (ret == Z_MEM_ERROR) {
      SetError(state, kKrGzMemError, "out of memory");
      return -1;
    }
    if (ret == Z_DATA_ERROR) {
      SetError(state, kKrGzDataError, strm.msg != nullptr ? strm.msg : "compressed data error");
      return -1;
    }
  } while (strm.avail_out != 0 && ret != Z_STREAM_END);
  // With 16,384 bytes of room and 16,000 left over, 384 were decoded and next steps back 384 from
  // next_out.
  state->have = had - strm.avail_out;
  state->next = strm.next_out - state->have;
  if (ret == Z_STREAM_END) state->how = kLook;
  return 0;
}

int32_t Fetch(KrGzState* state) {
  z_stream& strm = state->strm;
  // Finding a header yields no bytes, nor does an empty member, so the loop goes on until there is
  // output or no input.
  do {
    if (state->how == kLook) {
      if (Look(state) == -1) return -1;
      if (state->how == kLook) return 0;
    } else {
      strm.avail_out = state->size << 1;
      strm.next_out = state->out;
      if (Decomp(state) == -1) return -1;
    }
  } while (state->have == 0 && (!state->eof || strm.avail_in != 0));
  return 0;
}

int32_t Skip(KrGzState* state, int64_t len) {
  while (len != 0) {
    if (state->have != 0) {
      const uint32_t n = static_cast<int64_t>(state->have) > len ? static_cast<uint32_t>(len) : state->have;
      state->have -= n;
      state->next += n;
      state->pos += n;
      len -= n;
    } else if (state->eof && state->strm.avail_in == 0) {
      // Running out of data is not an error: pos stays at the end, and the read that follows gets
      // 0 bytes.
      break;
    } else if (Fetch(state) == -1) {
      return -1;
    }
  }
  return 0;
}

// The mode needs an r and no +, w or a; other letters are passed over, so rb is fine.
KrGzState* NewState(const char* mode) {
  if (mode == nullptr) return nullptr;
  bool read = false;
  for (const char* m = mode; *m; ++m) {
    if (*m == '+') return nullptr;
    if (*m == 'r') read = true;
    if (*m == 'w' || *m == 'a') return nullptr;  // only reading states are made
  }
  if (!read) return nullptr;
  void* room = KrMalloc(static_cast<int32_t>(sizeof(KrGzState)));
  if (room == nullptr) return nullptr;
  KrGzState* state = new (room) KrGzState();
  std::memset(&state->strm, 0, sizeof state->strm);
  return state;
}

}  // namespace

// The block is borrowed, not copied, and must outlive the state.
KrGzState* KrGzOpen(const void* block, uint32_t length, const char* mode) {
  if (block == nullptr && length != 0) return nullptr;
  KrGzState* state = NewState(mode);
  if (state == nullptr) return nullptr;
  state->block = static_cast<const uint8_t*>(block);
  state->blockLength = length;
  state->start = 0;
  Reset(state);
  return state;
}

KrGzState* KrGzOpenFile(KrFile* file, const char* mode) {
  if (file == nullptr) return nullptr;
  KrGzState* state = NewState(mode);
  if (state == nullptr) return nullptr;
  state->file = file;
  // The gzip data may begin inside the file; a backward seek returns to this place.
  state->start = SourceTell(state);
  if (state->start < 0) state->start = 0;
  Reset(state);
  return state;
}

int32_t KrGzRead(KrGzState* state, void* buffer, int32_t length) {
  if (state == nullptr || state->mode != kModeRead) return -1;
  if (state->err != kKrGzOk && state->err != kKrGzBufError) return -1;
  if (length < 0) {
    SetError(state, kKrGzDataError, "requested length does not fit in int");
    return -1;
  }
  if (length == 0) return 0;
  // KrGzSeek only notes the distance; the decoding it costs is paid here.
  if (state->seek) {
    state->seek = 0;
    if (Skip(state, state->skip) == -1) return -1;
  }
  uint8_t* buf = static_cast<uint8_t*>(buffer);
  uint32_t len = static_cast<uint32_t>(length);
  int32_t got = 0;
  do {
    uint32_t n;
    if (state->have != 0) {
      n = state->have > len ? len : state->have;
      std::memcpy(buf, state->next, n);
      state->next += n;
      state->have -= n;
    } else if (state->eof && state->strm.avail_in == 0) {
      state->past = 1;
      break;
    } else if (state->how == kLook || len < (state->size << 1)) {
      // A request under 16,384 bytes, or one before the header is found, goes through out. A
      // 40,000-byte first read takes 16,384 bytes that way and the other 23,616 straight into the
      // caller's buffer, if the member is long enough.
      if (Fetch(state) == -1) return -1;
      continue;
    } else {
      state->strm.avail_out = len;
      state->strm.next_out = buf;
      if (Decomp(state) == -1) return -1;
      n = state->have;
      // Decomp counted these bytes in have, but they already lie in the caller's buffer.
      state->have = 0;
    }
    len -= n;
    buf += n;
    got += static_cast<int32_t>(n);
    state->pos += n;
  } while (len != 0);
  return got;
}

// Works out the move relative to pos, counting a pending skip: at pos 100 with 50 pending, offset
// 10 from the current place gives 60 and answers 160. A target past the end is not noticed here.
int64_t KrGzSeek(KrGzState* state, int64_t offset, int32_t origin) {
  if (state == nullptr || state->mode != kModeRead) return -1;
  if (state->err != kKrGzOk && state->err != kKrGzBufError) return -1;
  if (origin != 0 && origin != 1) return -1;
  if (origin == 0) {
    offset -= state->pos;
  } else if (state->seek) {
    offset += state->skip;
  }
  state->seek = 0;
  if (offset < 0) {
    // Backward: rewind to the start and skip forward.
    offset += state->pos;
    if (offset < 0) return -1;
    if (!SourceSeek(state, state->start)) return -1;
    // Reset puts pos back to 0, so offset is now the whole way from the start: from pos 100 to 30
    // means skipping 30.
    Reset(state);
  }
  if (offset != 0) {
    state->seek = 1;
    state->skip = offset;
  }
  return state->pos + offset;
}

int64_t KrGzTell(KrGzState* state) {
  if (state == nullptr || state->mode != kModeRead) return -1;
  return state->pos + (state->seek ? state->skip : 0);
}

int32_t KrGzError(KrGzState* state, const char** message) {
  if (state == nullptr) {
    if (message != nullptr) *message = nullptr;
    return kKrGzStreamError;
  }
  if (message != nullptr) *message = state->msg;
  return state->err;
}

int32_t KrGzClose(KrGzState* state) {
  if (state == nullptr) return kKrGzStreamError;
  if (state->inflateReady) inflateEnd(&state->strm);
  if (state->in != nullptr) KrFree(state->in);
  if (state->out != nullptr) KrFree(state->out);
  // Read out before the state goes; only a truncation is passed on.
  const int32_t err = state->err == kKrGzBufError ? kKrGzBufError : kKrGzOk;
  state->~KrGzState();
  KrFree(state);
  return err;
}

// Starts with room for twice the input and doubles: 100 bytes that decode to 500 use buffers of
// 200, 400 and 800. On success the caller gets the buffer; each failure answers 0 and leaves out
// alone.
uint32_t GunzipMemory(const void* block, uint32_t length, uint8_t** out) {
  if (block == nullptr || length == 0 || out == nullptr) return 0;
  KrGzState* state = KrGzOpen(block, length, "rb");
  if (state == nullptr) return 0;
  uint64_t capacity = static_cast<uint64_t>(length) * 2;
  if (capacity > 0x7FFFFFFF) capacity = 0x7FFFFFFF;
  uint8_t* buffer = static_cast<uint8_t*>(KrCalloc(1, static_cast<int32_t>(capacity)));
  if (buffer == nullptr) {
    KrGzClose(state);
    return 0;
  }
  uint64_t used = 0;
  for (;;) {
    const uint32_t room = static_cast<uint32_t>(capacity - used);
    const int32_t got = KrGzRead(state, buffer + used, static_cast<int32_t>(room));
    if (got < 0) {
      KrFree(buffer);
      KrGzClose(state);
      return 0;
    }
    used += static_cast<uint32_t>(got);
    // KrGzRead falls short only at the end of the data. If the data fills the buffer exactly, one
    // more round with a larger buffer reads 0 bytes.
    if (static_cast<uint32_t>(got) < room) break;
    // Full: double (sizes stay below 2^31).
    if (capacity >= 0x7FFFFFFF) {
      KrFree(buffer);
      KrGzClose(state);
      return 0;
    }
    uint64_t bigger = capacity * 2;
    if (bigger > 0x7FFFFFFF) bigger = 0x7FFFFFFF;
    uint8_t* grown = static_cast<uint8_t*>(KrCalloc(1, static_cast<int32_t>(bigger)));
    if (grown == nullptr) {
      KrFree(buffer);
      KrGzClose(state);
      return 0;
    }
    std::memcpy(grown, buffer, used);
    KrFree(buffer);
    buffer = grown;
    capacity = bigger;
  }
  KrGzClose(state);
  if (used == 0) {
    KrFree(buffer);
    return 0;
  }
  *out = buffer;
  return static_cast<uint32_t>(used);
}
