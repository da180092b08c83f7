// Private to the file layer: the engine-context fields that the file
// handles, folder getters and work buffers use, reached through one place.
// Every accessor answers null (or a neutral value) while no context exists.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kKrContextPathCapacity = 1024;

// The in-memory copy of the current document (the context's status block).
struct KrDocumentMemoryCopy {
  uint8_t* buffer;  // KrMalloc; null until loaded
  int32_t size;
  int32_t position;  // the shared cursor
  int32_t limit;     // larger documents are never copied
  uint8_t tooLarge;  // set once the document was found too large
};

// The context's scratch buffers.
struct KrFileContextBuffers {
  void* shared;    // 1 MiB, BMalloc, taken on first use
  void* reusable;  // BMalloc/BRealloc
  int32_t reusableSize;
};

// The file layer's own state of one context.
struct KrFileLayerState {
  KrDocumentMemoryCopy memoryCopy;
  KrFileContextBuffers buffers;
  uint8_t tempFolderExists;
};

KrDocumentMemoryCopy* KrFileContextMemoryCopy();
const char* KrFileContextDocumentPath();
int32_t KrFileContextActivity();
bool KrFileContextHasDocument();
// Path buffer 0 to 3 (kKrContextPathCapacity bytes each).
char* KrFileContextPathBuffer(int index);
void KrFileContextSetTempFolderExists(bool exists);
KrFileContextBuffers* KrFileContextWorkBuffers();
// Sets the context's status word outright (not first-failure-wins).
void KrFileContextSetStatus(int32_t status);
// The pixels of the current document's page bitmap when its capacity exceeds
// `size`, else null.
void* KrFileContextBitmapPixels(int32_t size);
