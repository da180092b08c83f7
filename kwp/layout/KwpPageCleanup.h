// Page-level clean-ups after layout moved text back: empty pages at the end
// of the document and note areas left without notes.
#pragma once

#include <cstdint>

class KwpDoc;
class KwpFrame;

namespace KwpLayout {

// Removes the pages without text or objects from the last page down to
// `pageNumber`, stopping at the first page that holds something; the
// document always keeps its first page. 1 when any page was removed.
int32_t removeEmptyTrailingPages(KwpDoc* doc, int32_t pageNumber);
// From a note area along the flow: each area without lines leaves its
// ring (and is deleted) and its page's wrap list is rebuilt. The number of
// areas removed.
int32_t removeEmptyNoteAreas(KwpFrame* noteArea);

}  // namespace KwpLayout
