// The in-memory copy of the current document that KrFileOpen serves when the
// document's own path is opened again. Off until a size limit is set.
#pragma once

#include <cstdint>

// Documents up to `bytes` long are copied into memory on their first open.
void KrSetDocumentMemoryLimit(int32_t bytes);
// Drops the copy and its "too large" mark (document close; the copy lives in
// the main pool, which goes with the document).
void KrFreeDocumentMemoryCopy();
// The temporary-folder flag that KrMakeDir and KrRemoveDir keep.
int32_t KrIsTempFolderPresent();
// Gives back everything the file layer keeps for the current context (the
// memory copy, the shared and reusable work buffers); engine teardown.
void KrReleaseFileLayer();
