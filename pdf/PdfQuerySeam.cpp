/*
 * Weak fallbacks answer 0 unless strong definitions are linked in.
 */
#include "pdf/PdfQuerySeam.h"

#define KR_PDF_WEAK __attribute__((weak))

KR_PDF_WEAK int32_t KrPdfQuery(int32_t, int32_t, int32_t) { return 0; }

KR_PDF_WEAK int32_t PdfRenderPage(void*, int32_t) { return 0; }
