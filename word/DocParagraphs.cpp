#include "word/DocParagraphs.h"

#include <vector>

uint16_t DocParagraphs::pageFieldCell(const std::u16string& code) {
  size_t i = 0;
  while (i < code.size() && (code[i] == u' ' || code[i] == u'*')) ++i;
  size_t j = i;
  while (j < code.size() && code[j] != u' ' && code[j] != u'*' && code[j] != u'\\') ++j;
  const std::u16string word = code.substr(i, j - i);
  if (word == u"PAGE") return kPageNumberCell;
  if (word == u"NUMPAGES") return kPageCountCell;
  return 0;
}

uint16_t DocParagraphs::pageTypeCell(uint8_t type) {
  return type == 33 ? kPageNumberCell : type == 26 ? kPageCountCell : 0;
}

namespace {

// The code's first word is `word`.
bool FieldIs(const std::u16string& code, const char16_t* word) {
  size_t i = 0;
  while (i < code.size() && code[i] == u' ') ++i;
  const std::u16string w(word);
  return code.compare(i, w.size(), w) == 0 &&
         (i + w.size() == code.size() || code[i + w.size()] == u' ' || code[i + w.size()] == u'\\');
}

// A macro button of these macros shows the rest of its code as its text.
bool MacroShowsRest(const std::u16string& code) {
  if (!FieldIs(code, u"MACROBUTTON")) return false;
  for (const char16_t* marker : {u"HtmlResImg ", u"HtmlResAnchor ", u"DoFieldClick "}) {
    const size_t at = code.find(marker);
    if (at != std::u16string::npos && at >= 1) return true;
  }
  return false;
}

// The text an equation field without a result of its own lays out, read
// from its code: the switches' arguments as plain text. An overstrike (\o)
// shows the arguments not raised or lowered, so a phonetic guide
// (\o\ad(\s\up 9(guide),base)) shows its base; a fraction (\f) is "a/b",
// a radical (\r) "\u221Ax", brackets (\b) "(x)", a list (\l) "a,b",
// a displacement (\d) nothing, the others their arguments apart. Format
// switches (\* ...) show nothing. (The code itself was shown from its first
// bracket on.)
struct EquationReader {
  const std::u16string& code;
  size_t i = 0;
  static constexpr int32_t kMaxDepth = 16;

  explicit EquationReader(const std::u16string& c) : code(c) {}

  bool at(char16_t c) const { return i < code.size() && code[i] == c; }
  static bool letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
  void skipSpaces() {
    while (at(u' ')) ++i;
  }
  // A word or a quoted text (a format switch's argument).
  void skipToken() {
    skipSpaces();
    if (at(u'"')) {
      ++i;
      while (i < code.size() && code[i] != u'"') ++i;
      if (i < code.size()) ++i;
      return;
    }
    while (i < code.size() && code[i] != u' ' && code[i] != u'\\') ++i;
  }
  // A switch's letters, then the digits and spaces of its value ("\up 9").
  std::u16string switchName() {
    std::u16string name;
    while (i < code.size() && letter(code[i])) name.push_back(code[i++]);
    while (i < code.size() && (code[i] == u' ' || (code[i] >= u'0' && code[i] <= u'9') ||
                               code[i] == u'-')) {
      ++i;
    }
    return name;
  }
  // Text up to an argument's end (a comma or a closing bracket) or the end.
  std::u16string sequence(int32_t depth, bool inArguments, bool* shifted) {
    std::u16string out;
    while (i < code.size()) {
      const char16_t c = code[i];
      if (inArguments && (c == u',' || c == u')')) break;
      if (c != u'\\') {
        if (c == u'(') {
          // A bare bracket group.
          ++i;
          out.push_back(u'(');
          out += depth < kMaxDepth ? sequence(depth + 1, true, nullptr) : std::u16string();
          while (at(u',')) {
            ++i;
            out.push_back(u',');
            out += depth < kMaxDepth ? sequence(depth + 1, true, nullptr) : std::u16string();
          }
          if (at(u')')) ++i;
          out.push_back(u')');
          continue;
        }
        if (c == u')') {
          ++i;
          continue;
        }
        out.push_back(c);
        ++i;
        continue;
      }
      ++i;
      if (i >= code.size()) break;
      const char16_t next = code[i];
      if (next == u'*') {
        ++i;
        skipToken();
        continue;
      }
      if (!letter(next)) {
        // An escaped character stands for itself.
        out.push_back(next);
        ++i;
        continue;
      }
      const std::u16string function = switchName();
      bool raised = false;
      while (at(u'\\') && i + 1 < code.size() && letter(code[i + 1])) {
        ++i;
        const std::u16string option = switchName();
        if (option.compare(0, 2, u"up") == 0 || option.compare(0, 2, u"do") == 0) raised = true;
      }
      skipSpaces();
      std::vector<std::u16string> args;
      std::vector<bool> argsShifted;
      if (at(u'(')) {
        ++i;
        do {
          if (at(u',')) ++i;
          bool argShifted = false;
          args.push_back(depth < kMaxDepth ? sequence(depth + 1, true, &argShifted)
                                           : std::u16string());
          argsShifted.push_back(argShifted);
        } while (at(u','));
        if (at(u')')) ++i;
      }
      if (function == u"s" && raised && shifted != nullptr) *shifted = true;
      const char16_t f = function.empty() ? 0 : function[0];
      auto joined = [&](const char16_t* between) {
        std::u16string t;
        for (size_t k = 0; k < args.size(); ++k) {
          if (k > 0) t += between;
          t += args[k];
        }
        return t;
      };
      if (f == u'o' || f == u'O') {
        std::u16string base;
        for (size_t k = 0; k < args.size(); ++k) {
          if (!argsShifted[k]) base += args[k];
        }
        out += base.empty() ? joined(u"") : base;
      } else if (f == u'f' || f == u'F') {
        out += joined(u"/");
      } else if (f == u'r' || f == u'R') {
        out += u"\u221A";
        out += args.empty() ? std::u16string() : args.back();
      } else if (f == u'b' || f == u'B') {
        out += u"(" + joined(u",") + u")";
      } else if (f == u'l' || f == u'L') {
        out += joined(u",");
      } else if (f == u'd' || f == u'D') {
        // A displacement moves the next text; it shows none.
      } else {
        out += joined(u" ");
      }
    }
    return out;
  }
};

std::u16string EquationText(const std::u16string& code) {
  if (!FieldIs(code, u"EQ")) return std::u16string();
  EquationReader reader(code);
  while (reader.at(u' ')) ++reader.i;
  reader.i += 2;  // "EQ"
  std::u16string shown = reader.sequence(0, false, nullptr);
  // Without the spaces around it.
  const size_t first = shown.find_first_not_of(u' ');
  if (first == std::u16string::npos) return std::u16string();
  const size_t last = shown.find_last_not_of(u' ');
  return shown.substr(first, last - first + 1);
}

}  // namespace

bool DocParagraphs::isEmbedField(const std::u16string& code) {
  size_t i = 0;
  while (i < code.size() && code[i] == u' ') ++i;
  return code.compare(i, 5, u"EMBED") == 0 && (i + 5 == code.size() || code[i + 5] == u' ');
}

namespace {

// The first argument of a field code named `name`: a quoted string (quotes
// removed) or a word, past the switches. `withArgument` names the switches
// that take an argument of their own; `marking` the one whose presence is
// told through `marked` (0: none).
bool FieldArgument(const std::u16string& code, const char16_t* name, const char16_t* withArgument,
                   char16_t marking, std::u16string* out, bool* marked = nullptr) {
  out->clear();
  size_t i = 0;
  const size_t n = code.size();
  auto token = [&](std::u16string* t) {
    while (i < n && code[i] == u' ') ++i;
    if (i >= n) return false;
    t->clear();
    if (code[i] == u'"') {
      ++i;
      while (i < n && code[i] != u'"') t->push_back(code[i++]);
      if (i < n) ++i;
    } else {
      while (i < n && code[i] != u' ') t->push_back(code[i++]);
    }
    return true;
  };
  std::u16string word;
  if (!token(&word) || word != name) return false;
  while (token(&word)) {
    if (word.size() == 2 && word[0] == u'\\') {
      if (marking != 0 && word[1] == marking && marked != nullptr) *marked = true;
      for (const char16_t* a = withArgument; *a != 0; ++a) {
        if (word[1] == *a) {
          token(&word);
          break;
        }
      }
      continue;
    }
    *out = word;
    return !out->empty();
  }
  return false;
}

}  // namespace

bool DocParagraphs::hyperlinkTarget(const std::u16string& code, std::u16string* target, bool* bookmark) {
  // \o and \t take an argument of their own; with \l the target is a
  // bookmark of the document.
  bool local = false;
  const bool found = FieldArgument(code, u"HYPERLINK", u"ot", u'l', target, &local);
  if (bookmark != nullptr) *bookmark = local;
  return found;
}

bool DocParagraphs::includePictureSource(const std::u16string& code, std::u16string* source) {
  // \c names a graphics filter.
  return FieldArgument(code, u"INCLUDEPICTURE", u"c", 0, source);
}

int32_t DocParagraphs::sourceLinkKind(const std::u16string& source) {
  auto startsWith = [&](const char16_t* prefix) {
    const std::u16string p(prefix);
    return source.compare(0, p.size(), p) == 0;
  };
  if (startsWith(u"http://") || startsWith(u"https://")) return 2;
  if (startsWith(u"mailto:")) return 3;
  if (startsWith(u"_top")) return 0;
  return 1;
}

bool DocParagraphs::isTocField(const std::u16string& code) { return FieldIs(code, u"TOC"); }

std::vector<DocParagraph> DocParagraphs::split(const std::u16string& text, bool pageFields,
                                               const FieldTypes* types) {
  std::vector<DocParagraph> out;
  DocParagraph current;
  // The code of the innermost open field.
  std::u16string code;
  constexpr size_t kMaxCode = 1024;
  // The open hyperlink: the depth of its field (0: none), its start.
  int32_t linkDepth = 0;
  DocParagraph::Link link{0, 0, std::u16string()};
  // Whether each field begin of the text (in order) has its end: a link
  // whose field ends goes on over its result's paragraph ends, one left
  // open ends with its paragraph.
  std::vector<bool> closed;
  {
    std::vector<size_t> open;
    for (char16_t u : text) {
      if (u == 0x13) {
        open.push_back(closed.size());
        closed.push_back(false);
      } else if (u == 0x15 && !open.empty()) {
        closed[open.back()] = true;
        open.pop_back();
      }
    }
  }
  size_t nextBegin = 0;
  // The ordinal of each open field's begin; whether the open link's field ends.
  size_t beginOf[kMaxFieldDepth];
  bool linkCloses = false;
  // An included picture that starts the open hyperlink's result takes the
  // link over: the hyperlink then links no text of its own.
  bool linkTaken = false;
  bool linkCarried = false;  // the open link went on from an earlier paragraph
  // The depth of an included picture's field inside the open hyperlink
  // (0: none): its pictures link to the hyperlink's target by that
  // target's kind.
  int32_t pictureInLinkDepth = 0;
  auto closeLink = [&]() {
    link.end = static_cast<uint32_t>(current.text.size());
    if (link.end > link.begin && !linkTaken) current.links.push_back(link);
    linkDepth = 0;
  };
  // Per open field: its type from the field table (0 unknown).
  uint8_t type[kMaxFieldDepth];
  size_t nextType = 0;
  auto typeAt = [&](size_t at) -> uint8_t {
    if (types == nullptr) return 0;
    while (nextType < types->size() && (*types)[nextType].first < at) ++nextType;
    return nextType < types->size() && (*types)[nextType].first == at ? (*types)[nextType].second : 0;
  };
  auto pageCell = [&](size_t at, uint8_t fieldType) {
    uint16_t cell = pageTypeCell(fieldType);
    if (cell == 0) cell = pageFieldCell(code);
    code.clear();
    if (cell == 0) return false;
    current.pageCells.push_back(static_cast<uint32_t>(current.text.size()));
    current.text.push_back(static_cast<char16_t>(cell));
    current.source.push_back(static_cast<uint32_t>(at));
    return true;
  };
  // Per open field: true once its separator has been seen (its result shows).
  bool shown[kMaxFieldDepth];
  // Per open field: its separator's index when it is an EMBED field.
  uint32_t embedAt[kMaxFieldDepth];
  // Per open field: true for a table of contents (nothing in it links).
  bool toc[kMaxFieldDepth];
  // Per open field: true for a SHAPE field.
  bool shapeField[kMaxFieldDepth];
  // The open INCLUDEPICTURE field whose pictures link to their source: the
  // depth of its field (0: none), the source.
  int32_t pictureDepth = 0;
  std::u16string pictureSource;
  int32_t depth = 0;
  int32_t overflow = 0;  // begins past the cap: their marks change nothing
  // Text is hidden while any open field is still in its code part.
  auto hidden = [&]() {
    for (int32_t i = 0; i < depth; ++i) {
      if (!shown[i]) return true;
    }
    return false;
  };
  // Every field around the innermost one shows its result.
  auto enclosingShown = [&]() {
    for (int32_t k = 0; k + 1 < depth; ++k) {
      if (!shown[k]) return false;
    }
    return true;
  };
  auto inToc = [&]() {
    for (int32_t k = 0; k < depth; ++k) {
      if (toc[k] && shown[k]) return true;
    }
    return false;
  };
  auto addObject = [&](size_t at) {
    current.objects.emplace_back(static_cast<uint32_t>(current.text.size()),
                                 static_cast<uint32_t>(at));
    uint32_t embed = DocParagraph::kNoMark;
    for (int32_t k = depth - 1; k >= 0 && embed == DocParagraph::kNoMark; --k) embed = embedAt[k];
    current.objectEmbeds.push_back(embed);
    // A hyperlink around the picture wins over the picture's own source.
    current.objectLinks.push_back(linkDepth != 0     ? link.target
                                  : pictureDepth != 0 ? pictureSource
                                                      : std::u16string());
    current.objectLinksSource.push_back((linkDepth == 0 && pictureDepth != 0) ||
                                        (linkDepth != 0 && pictureInLinkDepth != 0));
    current.objectForms.push_back(0);
    bool inShape = false;
    for (int32_t k = 0; k < depth; ++k) inShape = inShape || (shapeField[k] && shown[k]);
    current.objectInShape.push_back(inShape);
  };
  auto endParagraph = [&](uint8_t flags, uint32_t end, bool carryLink) {
    // A link stops at the paragraph end; it starts again in the next
    // paragraph when its field's result goes on there.
    const int32_t carried = carryLink && linkCloses ? linkDepth : 0;
    if (linkDepth != 0) closeLink();
    current.breakFlags = flags;
    current.end = end;
    out.push_back(std::move(current));
    current = DocParagraph();
    if (carried != 0) {
      linkDepth = carried;
      linkCarried = true;
      link.begin = 0;
    }
  };
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    switch (c) {
      case 0x13:
        if (depth < kMaxFieldDepth) {
          beginOf[depth] = nextBegin;
          type[depth] = typeAt(i);
          embedAt[depth] = DocParagraph::kNoMark;
          toc[depth] = false;
          shapeField[depth] = false;
          shown[depth++] = false;
          code.clear();
        } else {
          ++overflow;
        }
        ++nextBegin;
        continue;
      case 0x14:
        if (overflow == 0 && depth > 0) {
          // A page field's result is replaced: it stays hidden.
          std::u16string target;
          bool bookmark = false;
          if (linkDepth == 0 && enclosingShown() && !inToc() && hyperlinkTarget(code, &target, &bookmark)) {
            linkDepth = depth;
            linkCloses = beginOf[depth - 1] < closed.size() && closed[beginOf[depth - 1]];
            linkTaken = false;
            linkCarried = false;
            link.begin = static_cast<uint32_t>(current.text.size());
            link.target = target;
            link.bookmark = bookmark;
          } else if (linkDepth != 0 && depth > linkDepth && pictureInLinkDepth == 0 &&
                     includePictureSource(code, &target)) {
            pictureInLinkDepth = depth;
            if (!linkCarried && current.text.size() == link.begin) linkTaken = true;
          }
          if (pictureDepth == 0 && linkDepth == 0 && enclosingShown() && !inToc() &&
              includePictureSource(code, &target)) {
            pictureDepth = depth;
            pictureSource = target;
          }
          if (isTocField(code)) toc[depth - 1] = true;
          if (FieldIs(code, u"SHAPE")) shapeField[depth - 1] = true;
          if (isEmbedField(code)) embedAt[depth - 1] = static_cast<uint32_t>(i);
          const bool dropDown = FieldIs(code, u"FORMDROPDOWN");
          if (!dropDown && !(pageFields && enclosingShown() && pageCell(i, type[depth - 1]))) {
            shown[depth - 1] = true;
          }
          // The field's cell is made: what its hidden result leaves in the
          // code makes no second one at its end.
          type[depth - 1] = 0;
        }
        continue;
      case 0x15:
        if (overflow > 0) {
          --overflow;
        } else if (depth > 0) {
          if (pageFields && !shown[depth - 1] && !code.empty() && enclosingShown()) {
            pageCell(i, type[depth - 1]);
          }
          if (!shown[depth - 1] && enclosingShown()) {
            for (char16_t u : EquationText(code)) {
              if (u < 32) continue;
              current.text.push_back(u);
              current.source.push_back(static_cast<uint32_t>(i));
            }
          }
          if (linkDepth == depth) closeLink();
          if (pictureDepth == depth) pictureDepth = 0;
          if (pictureInLinkDepth == depth || linkDepth == 0) pictureInLinkDepth = 0;
          --depth;
        }
        continue;
      default:
        break;
    }
    // Paragraph ends close the paragraph even inside a field code, so that a
    // broken field cannot swallow the rest of the story.
    if (c == 13 || c == 7) {
      endParagraph(0, static_cast<uint32_t>(i), c == 13);
      continue;
    }
    if (c == 12 || c == 14) {
      // A break right before a paragraph end marks that end.
      if (i + 1 < n && text[i + 1] == 13) {
        ++i;
      }
      endParagraph(c == 12 ? 1 : 2, static_cast<uint32_t>(i), true);
      continue;
    }
    if (hidden()) {
      // A check box's form character stands in its field's code.
      if (c == 1 && overflow == 0 && depth > 0 && !shown[depth - 1] && enclosingShown() &&
          (FieldIs(code, u"FORMCHECKBOX") || FieldIs(code, u"FORMDROPDOWN"))) {
        addObject(i);
        current.objectForms.back() = FieldIs(code, u"FORMCHECKBOX") ? 1 : 2;
        continue;
      }
      if (overflow == 0 && depth > 0 && !shown[depth - 1] && code.size() < kMaxCode) {
        code.push_back(c);
        // The rest of such a macro button's code is its text.
        if (c == u' ' && MacroShowsRest(code)) shown[depth - 1] = true;
      }
      continue;
    }
    if (c == 5) {
      current.commentRefs.emplace_back(static_cast<uint32_t>(current.text.size()),
                                       static_cast<uint32_t>(i));
      continue;
    }
    if (c == 1 || c == 8) {
      addObject(i);
      continue;
    }
    if (c == 2) {
      current.noteRefs.emplace_back(static_cast<uint32_t>(current.text.size()),
                                    static_cast<uint32_t>(i));
      continue;
    }
    if (c == 0) {
      // Word's page number character; the converter keeps it only where
      // its run marks it as a special character.
      current.pageCells.push_back(static_cast<uint32_t>(current.text.size()));
      current.text.push_back(static_cast<char16_t>(kPageNumberCell));
      current.source.push_back(static_cast<uint32_t>(i));
      continue;
    }
    if (c == 9 || c == 11 || c >= 32) {
      current.text.push_back(c);
    } else if (c == 0x1E) {
      current.text.push_back(u'-');
    } else {
      continue;
    }
    current.source.push_back(static_cast<uint32_t>(i));
    if (inToc()) {
      const uint32_t at = static_cast<uint32_t>(current.text.size() - 1);
      if (!current.tocRanges.empty() && current.tocRanges.back().second == at) {
        current.tocRanges.back().second = at + 1;
      } else {
        current.tocRanges.emplace_back(at, at + 1);
      }
    }
  }
  if (!current.text.empty()) endParagraph(0, DocParagraph::kNoMark, false);
  return out;
}
