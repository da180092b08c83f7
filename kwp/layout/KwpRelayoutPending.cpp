#include "kwp/model/KwpLine.h"
#include "kwp/layout/KwpLayoutDriver.h"
#include "kwp/layout/KwpRelayout.h"

namespace KwpLayout {

void relayoutPendingLines(KwpDoc* doc, KwpLine* first, int32_t gap) {
  if (doc == nullptr || first == nullptr) return;
  // A flow holds far fewer lines; the count ends a ring that loops.
  int64_t budget = int64_t{1} << 26;
  int32_t laidOut = 0;
  for (KwpLine* l = first->getParaStart(); l != nullptr && budget-- > 0;) {
    if (!l->needsLayout()) {
      if (gap >= 0 && ++laidOut > gap) return;
      l = l->nextInFlow();
      continue;
    }
    laidOut = 0;
    KwpLine* end = relayoutFrom(doc, l->getParaStart());
    if (end == nullptr) return;
    l = end->nextInFlow();
  }
}

}  // namespace KwpLayout
