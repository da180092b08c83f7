// The frame's side of the host's name box: the text shown for the
// selection, and a reference or defined name typed into it.
#include <algorithm>
#include <cstring>

#include "common/text/KrUtf8.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/frame/xlsFrame.h"
#include "sheet/frame/xlsFrameTouch_p.h"
#include "sheet/window/xlsDocWindow.h"
#include "sheet/window/xlsNameBox.h"
#include "sheet/window/xlsSheetController.h"
#include "sheet/window/xlsSheetView.h"
#include "sheet/ranges/xlsA1Reference.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsName.h"
#include "sheet/book/xlsSheet.h"

namespace {

// A whole reference text (nothing after it): true with the normalised range.
bool ParseReference(const std::string& text, xlsRange* out) {
  xlsRangeRef ref;
  if (text.empty() || readA1Reference(text.c_str(), text.size(), &ref) != text.size()) return false;
  *out = xlsRange(std::min(ref.row1, ref.row2), std::min(ref.col1, ref.col2),
                  std::max(ref.row1, ref.row2), std::max(ref.col1, ref.col2));
  return true;
}

// The text of the cell being edited, into *text: false when none is.
bool EditText(xlsDocWindow* window, KrString* text) {
  xlsSheetController* controller = window != nullptr ? window->getController() : nullptr;
  if (controller == nullptr || !controller->isEditing()) return false;
  *text = controller->editor()->getText();
  return true;
}

}  // namespace

bool xlsFrame::isStretchingSelection() const {
  // A cell or handle drag holds its touch item until its release.
  return m_pTouch != nullptr && m_pTouch->captured != nullptr &&
         (m_pTouch->captured == &m_pTouch->cell || m_pTouch->captured == &m_pTouch->handle);
}

std::string xlsFrame::getNameBoxText() {
  KrString edit;
  const bool editing = EditText(getDocWindow(), &edit);
  return xlsNameBox::toHostText(
      xlsNameBox::computeText(getSheetView(), isStretchingSelection(), editing ? &edit : nullptr));
}

void xlsFrame::refreshNameBox() {
  xlsSheetView* view = getSheetView();
  if (view == nullptr) return;
  KrString edit;
  const bool editing = EditText(getDocWindow(), &edit);
  view->refreshNameBox(isStretchingSelection(), editing ? &edit : nullptr);
}

int32_t xlsFrame::goToNameBoxText(const char* text) {
  xlsSheetView* view = getSheetView();
  xlsSheet* sheet = view != nullptr ? view->getSheet() : nullptr;
  xlsDocWindow* window = getDocWindow();
  if (text == nullptr || sheet == nullptr || window == nullptr) return 0;
  const size_t length = strnlen(text, 1024);
  if (length == 0 || length >= 1024) return 0;
  std::string typed(text, length);
  xlsRange range;
  bool found = ParseReference(typed, &range);
  if (!found && getBook() != nullptr) {
    // A defined name seen from this sheet whose reference lies on it.
    const KrString nameText = hostText(text, -1);
    const xlsName* name = getBook()->findName(nameText, sheet->getSheetIndex());
    if (name != nullptr && name->getFormula() != nullptr) {
      std::string refers = name->getFormula()->toText();
      const size_t bang = refers.rfind('!');
      bool here = true;
      if (bang != std::string::npos) {
        std::string part = refers.substr(0, bang);
        if (part.size() >= 2 && part.front() == '\'' && part.back() == '\'')
          part = part.substr(1, part.size() - 2);
        std::string own;
        KrAppendUtf16AsUtf8(&own, reinterpret_cast<const uint16_t*>(sheet->getName().unicode()),
                            static_cast<size_t>(sheet->getName().length()));
        here = part == own;
        refers = refers.substr(bang + 1);
      }
      found = here && refers.find(',') == std::string::npos && ParseReference(refers, &range);
    }
  }
  if (!found) return 0;
  if (isCellEditing()) leaveEditing(true);
  if (!window->selectRange(range.row1, range.col1, range.row2, range.col2)) return 0;
  view->ensureVisible(range.row1, range.col1);
  refreshNameBox();
  redraw(true);
  return 1;
}
