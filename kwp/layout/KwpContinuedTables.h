// Tables continued across lines: the parts of one split table are table
// frames (type 15) anchored by consecutive object-anchor characters and
// sharing a table id. These queries read the document model only.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;
class KwpLine;

namespace KwpLayout {

bool isSameTable(const KwpFrame* a, const KwpFrame* b);
int32_t isInContinuedTable(KwpDoc* doc, KwpLine* line, int32_t index);
// Non-zero when the line's last character and the following line's first
// character anchor parts of the same table.
int32_t tableContinuesAcross(KwpDoc* doc, KwpLine* line, KwpLine* following);
KwpLine* firstLineOfTableChain(KwpDoc* doc, KwpLine* line);
KwpLine* lastLineOfTableChain(KwpDoc* doc, KwpLine* line);
KwpLine* prevNonEmptyLine(KwpLine* line);
KwpLine* nextNonEmptyLine(KwpLine* line);

}  // namespace KwpLayout
