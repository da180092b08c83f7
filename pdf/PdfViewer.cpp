#include "pdf/PdfViewer.h"

// No PDF viewer can be open yet: nothing handles events, nothing answers.
int32_t PdfViewerHandleEvent(const void*, KrEventProcessFn) { return 0; }

int32_t PdfViewerQuery(int32_t, int32_t, int32_t, int32_t, void*) { return 0; }
