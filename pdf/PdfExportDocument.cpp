/*
 * The weak fallback returns 0 and yields to a strong definition.
 */
#include "pdf/PdfExportDocument.h"

__attribute__((weak)) int32_t PdfExportDocument(const char*, int32_t, int32_t) { return 0; }
