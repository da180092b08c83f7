// The word-processor view's setting, layout kind and layout flags that the
// page thumbnail reads (0 without a word-processor document).
#include "kwp/model/caret/KwpView.h"
#include "kwp/model/document/KwpDoc.h"
#include "viewer/state/KrViewEntryNeeds.h"

namespace {

KwpDoc* WordDocumentOf(const KrDocView* document) {
  return document != nullptr ? KwpDoc::current() : nullptr;
}

}  // namespace

int32_t ViewerKwpViewSetting(KrDocView* document, int32_t n) {
  const KwpDoc* doc = WordDocumentOf(document);
  return doc != nullptr ? static_cast<int32_t>(doc->m_view.getOption(n)) : 0;
}

// The layout kind is the word-processor document's type (4 plain text);
// the layout flags its view-mode byte, bit 6 the continuous web layout.
int32_t ViewerKwpLayoutKind(KrDocView* document) {
  const KwpDoc* doc = WordDocumentOf(document);
  return doc != nullptr ? doc->m_nDocType : 0;
}

int32_t ViewerKwpLayoutFlags(KrDocView* document) {
  const KwpDoc* doc = WordDocumentOf(document);
  return doc != nullptr ? doc->m_flags[3] : 0;
}
