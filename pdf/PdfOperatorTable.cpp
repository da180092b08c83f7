// The content-stream interpreter has no operators to register yet.
#include "pdf/PdfOperatorTable.h"

void PdfOperatorTable::init(KrEngineContext*) {}
