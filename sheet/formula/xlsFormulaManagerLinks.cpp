// The formula manager's external links: link entries, the sheet spans of
// 3-D references through them, and the calculation groups of workbooks
// that reach each other.
#include <algorithm>
#include <cstring>
#include <set>
#include <tuple>

#include "sheet/formula/biff/xlsBiffFormula.h"
#include "sheet/formula/xls3DRefToken.h"
#include "sheet/formula/xlsFormula.h"
#include "sheet/formula/xlsFormulaCell.h"
#include "sheet/formula/xlsFormulaManager.h"
#include "sheet/formula/xlsSheetRange.h"
#include "sheet/formula/xlsSupBook.h"
#include "sheet/formula/xlsRecalcWalker.h"
#include "sheet/book/xlsBook.h"
#include "sheet/notes/xlsName.h"

namespace {

// Sheet numbers are signed 16-bit values, so both special values are negative and a test for
// "below 0" catches either. A span holds this one at both ends when no sheet of it is left.
constexpr int16_t kNoSheet = static_cast<int16_t>(-1);     // 65535 as stored
// Kept apart from kNoSheet on purpose: renumbering and the clamp in rebuildLinks carry this value
// through, and markLinksOf takes a span whose first sheet is -2 as reached by whatever reference
// names its link.
constexpr int16_t kBookLevel = static_cast<int16_t>(-2);   // 65534 as stored

// Folds ASCII letters alone. Other bytes, such as those of UTF-8 sequences, have to be identical.
bool sameCaseless(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x >= 'a' && x <= 'z' ? x - 32 : x) != (y >= 'a' && y <= 'z' ? y - 32 : y)) return false;
  }
  return true;
}

// The name formulas write for a link: without the control units (the path
// markers of binary files).
std::string writtenName(const std::string& name) {
  std::string written;
  for (char c : name)
    if (static_cast<unsigned char>(c) >= 0x20) written.push_back(c);
  return written;
}

// Whether formula text names the link's workbook as "[name]".
bool textNamesLink(const std::string& text, const xlsSupBook& link) {
  // Either spelling is enough, because the stored name may hold control units that the display
  // name or the formula text does not. An empty name is passed over, so "[]" cannot match.
  for (const std::string& name : {writtenName(link.getName()), link.getDisplayName()}) {
    if (name.empty() || text.size() < name.size() + 2) continue;
    for (size_t at = text.find('['); at != std::string::npos; at = text.find('[', at + 1)) {
      // With the name "abc" and the text "[ABC]S!A1", at is 0 and text[4] is the "]", so the three
      // characters between are compared. Testing the bracket first keeps "abc" from matching
      // "[abcd]". The loop goes on to later brackets because one formula can name several
      // workbooks.
      if (at + name.size() + 1 < text.size() && text[at + name.size() + 1] == ']' &&
          sameCaseless(text.substr(at + 1, name.size()), name))
        return true;
    }
  }
  return false;
}

}  // namespace

// Returns the link that matches, or appends one, and enters the user as a referrer either way;
// rebuildLinks later joins calculation groups from these referrers. The table owns the link, so
// the returned pointer lasts until dropUnusedLinks releases it.
xlsSupBook* xlsFormulaManager::findOrCreateLink(xlsBook* book, int32_t kind, const std::string& name,
                                                xlsBook* user) {
  for (size_t i = 0; i < links_.size(); ++i) {
    xlsSupBook* link = links_[i].get();
    if (!link->matches(book, kind, name)) continue;
    // Outside a sweep, mark is the link's position in the table. dropUnusedLinks reuses the field
    // for its own -1 and -2, so the position has to be read before the next sweep.
    link->mark = static_cast<int32_t>(i);
    link->addReferrer(user);
    return link;
  }
  auto link = std::make_unique<xlsSupBook>(this);
  link->setKind(kind);
  link->setBook(book);
  // An open workbook supplies its own name and sheet names, and the name argument then plays no
  // part in the new link.
  if (book != nullptr) {
    std::string own;
    appendUtf8(own, book->name);
    link->setName(own);
    for (int32_t i = 0; i < book->getCount(); ++i) {
      std::string sheet;
      if (book->getSheet(i) != nullptr) appendUtf8(sheet, book->getSheet(i)->getName());
      // The entry's place in the link is whatever findOrAddSheet returns, so the sheet's number in
      // the workbook is stored in the entry itself.
      const int32_t at = link->findOrAddSheet(sheet);
      if (xlsSupBook::SheetItem* item = link->getSheetItem(at)) item->index = i;
    }
  } else {
    link->setName(name);
  }
  link->mark = static_cast<int32_t>(links_.size());
  link->addReferrer(user);
  links_.push_back(std::move(link));
  // A new link can join two calculation groups, so the groups count as out of date until
  // rebuildLinks runs.
  linksDirty_ = true;
  return links_.back().get();
}

// Matches the link and both ends exactly and does not reorder them: 2:0 and 0:2 would become two
// spans. Callers that want one span per set of sheets pass the lower number first.
xlsSheetRange* xlsFormulaManager::findOrCreateSheetSpan(xlsSupBook* link, int16_t firstSheet,
                                                        int16_t lastSheet) {
  for (size_t i = 0; i < spans_.size(); ++i) {
    xlsSheetRange* span = spans_[i].get();
    if (span->getLink() == link && span->getFirstSheet() == firstSheet &&
        span->getLastSheet() == lastSheet) {
      span->mark = static_cast<int32_t>(i);
      return span;
    }
  }
  spans_.push_back(std::make_unique<xlsSheetRange>(link, firstSheet, lastSheet));
  spans_.back()->mark = static_cast<int32_t>(spans_.size() - 1);
  return spans_.back().get();
}

// For a new link the name is read from the workbook, which is why an empty one can be passed here.
xlsSheetRange* xlsFormulaManager::findOrCreateBookSpan(xlsBook* book, int16_t firstSheet,
                                                       int16_t lastSheet, xlsBook* user) {
  return findOrCreateSheetSpan(findOrCreateLink(book, 0, std::string(), user), firstSheet, lastSheet);
}

xlsSupBook* xlsFormulaManager::getLink(int32_t i) const {
  return i >= 0 && i < getLinkCount() ? links_[static_cast<size_t>(i)].get() : nullptr;
}

xlsSheetRange* xlsFormulaManager::getSheetSpan(int32_t i) const {
  return i >= 0 && i < getSheetSpanCount() ? spans_[static_cast<size_t>(i)].get() : nullptr;
}

// Follows one sheet moving from one position to another. For 1 to 3, sheet 1 becomes 3, sheets 2
// and 3 become 1 and 2, and the others keep their numbers.
void xlsFormulaManager::moveSheetSpans(xlsBook* book, int32_t from, int32_t to) {
  if (book == nullptr || from == to) return;
  auto move = [from, to](int16_t i) -> int16_t {
    // The special values -1 and -2 are not positions and must survive the move.
    if (i < 0) return i;
    if (i == from) return static_cast<int16_t>(to);
    if (to < from && i >= to && i < from) return static_cast<int16_t>(i + 1);
    if (from < to && i > from && i <= to) return static_cast<int16_t>(i - 1);
    return i;
  };
  for (size_t k = spans_.size(); k-- > 0;) {
    xlsSheetRange* span = spans_[k].get();
    // Only the spans into the workbook whose sheet moved.
    if (span->getLink() == nullptr || span->getLink()->getBook() != book) continue;
    int16_t a = move(span->getFirstSheet()), b = move(span->getLastSheet());
    // A move can turn the ends round. With sheet 1 moved to 3, the span 1:2 maps to 3 and 1 and is
    // stored as 1:3.
    if (a >= 0 && b >= 0 && a > b) std::swap(a, b);
    span->setSheets(a, b);
  }
}

// Cuts the deleted block first..last out of the spans into this workbook, and does so for a
// negative mode alone. When 2..3 goes, 1:2 becomes 1:1, 3:5 becomes 4:5, 2:3 becomes kNoSheet and
// 1:5 stays. The numbers left are still those from before the deletion; nothing is shifted down
// here.
void xlsFormulaManager::deleteSheetSpans(xlsBook* book, int32_t first, int32_t last, int32_t mode,
                                         LinkListener* listener) {
  if (book == nullptr || mode >= 0) return;
  if (first > last) std::swap(first, last);
  for (size_t k = spans_.size(); k-- > 0;) {
    xlsSheetRange* span = spans_[k].get();
    xlsSupBook* link = span->getLink();
    if (link == nullptr || link->getBook() != book) continue;
    const int32_t a = span->getFirstSheet(), b = span->getLastSheet();
    if (a < 0 || b < 0) continue;
    const bool overlaps = a <= last && b >= first;
    const bool contains = a < first && b > last;  // the block lies strictly inside
    if (!overlaps || contains) continue;
    // The listener is told before setSheets, so it can still read the old ends of the span.
    if (listener != nullptr) listener->spanCut(link, span);
    // Past the overlap and containment tests, a span sticks out of the block on one side at most,
    // so the order of these two cases does not matter.
    if (a < first)
      span->setSheets(static_cast<int16_t>(a), static_cast<int16_t>(first - 1));
    else if (b > last)
      span->setSheets(static_cast<int16_t>(last + 1), static_cast<int16_t>(b));
    else
      span->setSheets(kNoSheet, kNoSheet);
  }
  setLinksDirty();
}

// The table gives the new number for each old one and may itself hold -1 or -2. With {2, 0, 1},
// the span 0:1 maps to 2 and 0 and is stored as 0:2.
void xlsFormulaManager::renumberSheetSpans(const xlsSupBook* link,
                                           const std::vector<int32_t>& newIndexOfOld) {
  const int32_t oldCount = static_cast<int32_t>(newIndexOfOld.size());
  auto renumber = [&](int32_t i) -> int32_t {
    if (i < 0) return i;
    if (oldCount == 0) return -1;
    // A number past the table takes the last entry instead of reading out of bounds: with three
    // entries, sheet 7 is treated as sheet 2.
    return newIndexOfOld[static_cast<size_t>(std::min(i, oldCount - 1))];
  };
  for (const std::unique_ptr<xlsSheetRange>& span : spans_) {
    if (span->getLink() != link) continue;
    int32_t a = renumber(span->getFirstSheet()), b = renumber(span->getLastSheet());
    // A special value at one end is spread to both, with -2 winning over -1, so a span never mixes
    // a sheet number with a special value.
    if (a == -2 || b == -2) {
      a = b = -2;
    } else if (a < 0 || b < 0) {
      a = b = -1;
    } else if (a > b) {
      std::swap(a, b);
    }
    span->setSheets(static_cast<int16_t>(a), static_cast<int16_t>(b));
  }
}

// The order matters: relink settles which workbook each link has, the groups are built from those
// workbooks, and the clamp at the end applies to links still without one. With a null set no user
// stays and no group is made.
void xlsFormulaManager::rebuildLinks(const xlsBookSet* set) {
  auto inSet = [set](const xlsBook* b) { return set != nullptr && set->indexOf(b) >= 0; };
  // Users that left the set are forgotten; each link finds its workbook
  // again by name.
  for (size_t k = links_.size(); k-- > 0;) {
    xlsSupBook* link = links_[k].get();
    // Counts down because removing a referrer shortens the list being walked.
    for (int32_t i = link->getReferrerCount() - 1; i >= 0; --i) {
      if (!inSet(link->getReferrer(i))) link->removeReferrer(link->getReferrer(i));
    }
    link->relink(set);
  }
  // Every workbook starts in a group of its own; a workbook a link reaches
  // takes the link's users into its group.
  calcGroups_.clear();
  for (int32_t i = 0; set != nullptr && i < set->getCount(); ++i) {
    xlsBook* b = static_cast<xlsBook*>(set->getAt(i));
    if (b != nullptr) calcGroups_[b] = std::make_shared<xlsCalcGroup>(b);
  }
  for (size_t k = links_.size(); k-- > 0;) {
    xlsSupBook* link = links_[k].get();
    xlsBook* target = link->getBook();
    // A workbook outside the set has no group, so its link joins nobody.
    if (target == nullptr || calcGroups_.count(target) == 0) continue;
    for (int32_t i = 0; i < link->getReferrerCount(); ++i) {
      xlsBook* user = link->getReferrer(i);
      auto it = calcGroups_.find(user);
      if (it == calcGroups_.end()) continue;
      std::shared_ptr<xlsCalcGroup> group = calcGroups_[target];
      // The shared pointer keeps the absorbed group alive: the loop below replaces the map's
      // references to it while its member list is still being read.
      std::shared_ptr<xlsCalcGroup> other = it->second;
      if (other == group) continue;
      // mergeGroup: the user's group joins the target's; all of it must
      // compute again.
      group->merge(*other);
      // All members are redirected, not just this user. If A uses B and B uses C, B's group takes
      // in A first and C's group then takes in both, so A must be moved along with B.
      for (xlsBook* member : other->getBooks()) calcGroups_[member] = group;
      group->dirty = 1;
      for (xlsBook* member : group->getBooks()) markBookDirty(member);
    }
  }
  // Spans of links without a workbook stay inside the sheet names known.
  for (const std::unique_ptr<xlsSheetRange>& span : spans_) {
    xlsSupBook* link = span->getLink();
    if (link == nullptr || link->getBook() != nullptr) continue;
    // A link with no sheet names gives -1 here, which makes both ends negative. With three names
    // top is 2, so 1:5 becomes 1:2 and 4:6 becomes 2:2.
    const int32_t top = link->getSheetCount() - 1;
    int32_t a = span->getFirstSheet(), b = span->getLastSheet();
    const bool bookLevel = a == -2 && b == -2;
    a = std::min(a, top);
    b = std::min(b, top);
    if (a > b) std::swap(a, b);
    if (a < 0 || b < 0)
      span->setSheets(bookLevel ? kBookLevel : kNoSheet, bookLevel ? kBookLevel : kNoSheet);
    else
      span->setSheets(static_cast<int16_t>(a), static_cast<int16_t>(b));
  }
  linksDirty_ = false;
}

// A workbook without a group is returned as a group of one, so the result is never empty. The
// vector is a copy and stays usable after the groups are rebuilt.
std::vector<xlsBook*> xlsFormulaManager::getCalcGroup(xlsBook* book) const {
  auto it = calcGroups_.find(book);
  if (it == calcGroups_.end() || it->second == nullptr) return std::vector<xlsBook*>(1, book);
  const xlsPointerArray<xlsBook>& books = it->second->getBooks();
  return std::vector<xlsBook*>(books.begin(), books.end());
}

// Unlike getCalcGroup, a workbook that stands alone gives nullptr. The pointer belongs to the map,
// which rebuildLinks clears.
const xlsCalcGroup* xlsFormulaManager::findCalcGroup(const xlsBook* book) const {
  auto it = calcGroups_.find(book);
  return it == calcGroups_.end() || it->second == nullptr || it->second->getCount() < 2
             ? nullptr
             : it->second.get();
}

// Keeping a span has to keep its link too, since the span points at it. In a sweep, -1 on a link
// means not reached and -2 means reached.
void xlsFormulaManager::markSpan(xlsSheetRange* span) {
  if (span == nullptr) return;
  span->markUsed();
  if (span->getLink() != nullptr && span->getLink()->mark == -1) span->getLink()->mark = -2;
}

// Marks what one formula reaches. References into the user's own sheets are matched by the sheet
// numbers in the token, those into other workbooks by the text in front of the cell.
void xlsFormulaManager::markLinksOf(const xlsFormula& formula, xlsBook* user) {
  for (const xlsToken& t : formula.tokens) {
    if (t.sheetText.empty() || t.sheetText[0] != '[') {
      // A 3-D reference into the user's own sheets.
      if ((t.code == kPtgRef3d || t.code == kPtgArea3d) && t.sheet1 >= 0) {
        for (const std::unique_ptr<xlsSheetRange>& span : spans_) {
          if (span->getLink() != nullptr && span->getLink()->getBook() == user &&
              span->getFirstSheet() == t.sheet1 && span->getLastSheet() == t.sheet2)
            markSpan(span.get());
        }
      }
      continue;
    }
    const xls3DRefToken ref(&t);
    if (!ref.isExternal()) continue;
    // "[Book]Jan:Mar" gives Jan and Mar; "[Book]Jan" has no colon and gives Jan for both ends.
    const std::string sheets = t.sheetText.substr(t.sheetText.find(']') + 1);
    const size_t colon = sheets.find(':');
    const std::string firstName = sheets.substr(0, colon);
    const std::string lastName = colon == std::string::npos ? firstName : sheets.substr(colon + 1);
    for (const std::unique_ptr<xlsSupBook>& link : links_) {
      if (!textNamesLink(t.sheetText, *link)) continue;
      // Marked before a span is looked for, so the link stays even if none of its spans fits. The
      // loop does not stop at the first hit: links with the same written name are all kept.
      if (link->mark == -1) link->mark = -2;
      // Its span, by the link's sheet names.
      const int32_t a = link->indexOfSheet(firstName), b = link->indexOfSheet(lastName);
      for (const std::unique_ptr<xlsSheetRange>& span : spans_) {
        if (span->getLink() != link.get()) continue;
        // The text may name the sheets in either order while the span holds the lower number
        // first, hence the min and max.
        if ((span->getFirstSheet() == std::min(a, b) && span->getLastSheet() == std::max(a, b)) ||
            span->getFirstSheet() == -2)
          markSpan(span.get());
      }
    }
  }
}

// A mark and sweep over links and spans. It returns true when something was released, and raw
// pointers to the released entries are invalid from then on. While busy_ is set it touches
// nothing.
bool xlsFormulaManager::dropUnusedLinks(const xlsBookSet* set) {
  if (busy_) return false;
  for (const std::unique_ptr<xlsSupBook>& link : links_) link->mark = -1;
  for (const std::unique_ptr<xlsSheetRange>& span : spans_) span->mark = -1;
  // The workbooks of the set: their formula cells and all their defined
  // names (a name no cell reaches yet may be reached by the next edit).
  for (int32_t i = 0; set != nullptr && i < set->getCount(); ++i) {
    xlsBook* book = static_cast<xlsBook*>(set->getAt(i));
    if (book == nullptr) continue;
    xlsRecalcWalker::visitFormulaCells(book, [this, book](xlsFormulaCell* cell, int32_t, int32_t,
                                                          int32_t) {
      if (cell->formula() != nullptr) markLinksOf(*cell->formula(), book);
    });
    for (int32_t n = 0; n < book->getNameCount(); ++n) {
      xlsObj* o = book->getNameAt(n);
      // The class name is checked before the cast because getNameAt hands out a plain xlsObj.
      if (o == nullptr || std::strcmp(o->getClassName(), "xlsName") != 0) continue;
      const xlsName* name = static_cast<const xlsName*>(o);
      if (name->getFormula() != nullptr) markLinksOf(*name->getFormula(), book);
      // Text not compiled yet keeps every link it names.
      if (name->getPendingText().find('[') == std::string::npos) continue;
      for (const std::unique_ptr<xlsSupBook>& link : links_) {
        if (textNamesLink(name->getPendingText(), *link)) {
          if (link->mark == -1) link->mark = -2;
          for (const std::unique_ptr<xlsSheetRange>& span : spans_)
            if (span->getLink() == link.get()) markSpan(span.get());
        }
      }
    }
  }
  // The codecs reading or writing a file hold the links of their tables.
  for (xlsBiffFormula* codec : *codecs_) {
    for (const xlsBiffSupBook& sb : codec->getSupBooks()) {
      if (sb.link == nullptr) continue;
      if (sb.link->mark == -1) sb.link->mark = -2;
      for (const std::unique_ptr<xlsSheetRange>& span : spans_)
        if (span->getLink() == sb.link) markSpan(span.get());
    }
  }
  // A span through an unmarked link is released with it. So is one that
  // came to name the sheets of an earlier span of its link (a relink's
  // clamp or renumbering, a sheet deletion's cut): look-ups find the
  // earlier one alone, and the marks, which go by sheets, cannot tell the
  // two apart.
  const size_t before = links_.size() + spans_.size();
  std::set<std::tuple<const xlsSupBook*, int16_t, int16_t>> seen;
  // Spans go before links because this test reads the mark of the span's link. The short circuit
  // matters as well: a span dropped for its marks never enters seen, so it cannot push out a later
  // span that is in use.
  spans_.erase(std::remove_if(spans_.begin(), spans_.end(),
                              [&seen](const std::unique_ptr<xlsSheetRange>& span) {
                                return span->mark == -1 ||
                                       (span->getLink() != nullptr && span->getLink()->mark == -1) ||
                                       !seen.emplace(span->getLink(), span->getFirstSheet(), span->getLastSheet())
                                            .second;
                              }),
               spans_.end());
  const size_t linksBefore = links_.size();
  links_.erase(std::remove_if(links_.begin(), links_.end(),
                              [](const std::unique_ptr<xlsSupBook>& link) { return link->mark == -1; }),
               links_.end());
  // The calculation groups were made from the links.
  if (links_.size() != linksBefore) linksDirty_ = true;
  linksKept_ = links_.size() + spans_.size();
  return links_.size() + spans_.size() != before;
}
