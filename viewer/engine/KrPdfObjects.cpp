/*
 * Closes the PDF viewer first, then releases the export target.
 */
#include "viewer/engine/KrPdfObjects.h"

#include "common/services/KrPdfExport.h"
#include "pdf/PdfViewer.h"

void KrReleasePdfObjects() {
  PdfViewerClose();
  KrPdfExportReleaseTarget();
}
