// The engine's status words: the context's status word and the current
// word-processor document's result word hold 1 while no error happened; the
// first failure replaces 1 and later failures leave it.
#pragma once

#include <cstdint>

// Records the code in each status word that still holds 1; answers 0.
int32_t KrSetErrorCode(int32_t code);
// The current word-processor document's result word, or null while there is
// no such document.
int32_t* KrCurrentDocumentResultWord();
// The document model answers the current document's result word through this
// hook (null: no such document).
void KrSetDocumentResultWordHook(int32_t* (*hook)());
