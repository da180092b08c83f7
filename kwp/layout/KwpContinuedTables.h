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
// The table frame the line's last character anchors when the following
// line's first character anchors a part of the same table; null otherwise.
KwpFrame* tableContinuesAcross(KwpDoc* doc, KwpLine* line, KwpLine* following);
KwpLine* firstLineOfTableChain(KwpDoc* doc, KwpLine* line);
// The first line, from `line` on, after which no table continues
// (continuedTableAfter).
KwpLine* lastLineOfTableChain(KwpDoc* doc, KwpLine* line);
// The table part that continues a table of the line: the later of the first
// two table anchors of the line that are parts of one table, else the first
// table anchored in the next line that holds characters when it continues the
// line's last table anchor (that anchor's line and index are recorded in its
// frame). Null when none.
KwpFrame* continuedTableAfter(KwpDoc* doc, KwpLine* line);
// The first table anchored in the line whose part has more than one row.
KwpFrame* firstMultiRowTable(KwpDoc* doc, KwpLine* line);
KwpLine* prevNonEmptyLine(KwpLine* line);
KwpLine* nextNonEmptyLine(KwpLine* line);
// The frame of the first table anchored in the next line after `line` that
// holds characters, when it is a part of `tableFrame`'s table with at least
// one row (it is first put on that line's page); else null.
KwpFrame* findContinuedTable(KwpDoc* doc, KwpFrame* tableFrame, KwpLine* line);

}  // namespace KwpLayout
