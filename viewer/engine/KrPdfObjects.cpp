#include "viewer/engine/KrPdfObjects.h"

#include "common/KrPdfExport.h"
#include "pdf/PdfViewer.h"

void KrReleasePdfObjects() {
  PdfViewerClose();
  KrPdfExportReleaseTarget();
}
