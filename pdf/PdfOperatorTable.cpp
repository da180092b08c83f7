/*
 * Ties the operator tables to the engine context's life: install registers the hooks, init
 * allocates the object once and has PdfGfx fill it, and release nulls the pointer so that init can
 * run again.
 */
#include "pdf/PdfOperatorTable.h"

#include <new>

#include "common/context/KrEngineContext.h"
#include "pdf/gfx/PdfGfx.h"

void PdfOperatorTable::init(KrEngineContext* context) {
  if (context->m_pPdfOperatorTable == nullptr) {
    context->m_pPdfOperatorTable = new (std::nothrow) PdfOperatorTable();
  }
  PdfGfx::buildOperatorTables(context);
}

void PdfOperatorTable::release(KrEngineContext* context) {
  delete context->m_pPdfOperatorTable;
  context->m_pPdfOperatorTable = nullptr;
}

void PdfOperatorTable::install() {
  KrSetContextPartHooks(kKrPartPdfOperators, &PdfOperatorTable::init, &PdfOperatorTable::release);
}
