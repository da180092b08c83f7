// The content-stream interpreter has no operators to register yet.
#include "pdf/PdfOperatorTable.h"

#include <new>

#include "common/KrEngineContext.h"

void PdfOperatorTable::init(KrEngineContext* context) {
  if (context->m_pPdfOperatorTable == nullptr) {
    context->m_pPdfOperatorTable = new (std::nothrow) PdfOperatorTable();
  } else {
    *context->m_pPdfOperatorTable = PdfOperatorTable{};
  }
}

void PdfOperatorTable::release(KrEngineContext* context) {
  delete context->m_pPdfOperatorTable;
  context->m_pPdfOperatorTable = nullptr;
}

void PdfOperatorTable::install() {
  KrSetContextPartHooks(kKrPartPdfOperators, &PdfOperatorTable::init, &PdfOperatorTable::release);
}
