/*
 * Turns script text into a list of checked steps, each pointing at its entry in an action table
 * and carrying converted argument values; nothing is run here. The whole-script parser feeds lines
 * one by one to the line parser, which walks a cursor over the line, looks the name up, fills
 * positional arguments in table order and then takes flags. Each word read goes through a
 * conversion chosen by its argument's kind. Errors travel back as text: the line parser adds the
 * action's usage to argument errors, and the script parser puts the script name and line number in
 * front.
 */
#include "tools/kmvhost/KmvScript.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 127 can be as plain char.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads one script line: words and quoted words, and whatever is left for
// a text argument.
class LineCursor {
 public:
  explicit LineCursor(const std::string& line) : m_line(line) {}

  void skipBlanks() {
    while (m_pos < m_line.size() && isBlank(m_line[m_pos])) ++m_pos;
  }
  // Moves past blanks as a side effect, so after a false answer the cursor stands on the first
  // character of the next word.
  bool atEnd() {
    skipBlanks();
    return m_pos >= m_line.size();
  }
  // The next word, quoted or bare; false with `error` set for a bad quote.
  bool word(std::string& out, std::string& error) {
    skipBlanks();
    out.clear();
    // Only a quote at the start of a word opens a quoted one; in a"b the quote is an ordinary
    // character.
    if (m_pos < m_line.size() && m_line[m_pos] == '"') return quoted(out, error);
    while (m_pos < m_line.size() && !isBlank(m_line[m_pos])) out.push_back(m_line[m_pos++]);
    return true;
  }
  // The rest of the line: one quoted argument, or the text as it stands
  // without the blanks at its ends.
  bool rest(std::string& out, std::string& error) {
    skipBlanks();
    if (m_pos < m_line.size() && m_line[m_pos] == '"') {
      if (!quoted(out, error)) return false;
      if (!atEnd()) {
        error = "unexpected text after the quoted argument";
        return false;
      }
      return true;
    }
    size_t end = m_line.size();
    while (end > m_pos && isBlank(m_line[end - 1])) --end;
    out = m_line.substr(m_pos, end - m_pos);
    m_pos = m_line.size();
    return true;
  }
  // Looks at the next word without taking it.
  std::string peekBare() {
    // Quotes are not interpreted here: for "a b" this gives the opening quote and a, whereas
    // word() would give a b.
    skipBlanks();
    size_t p = m_pos;
    std::string out;
    while (p < m_line.size() && !isBlank(m_line[p])) out.push_back(m_line[p++]);
    return out;
  }

 private:
  bool quoted(std::string& out, std::string& error) {
    ++m_pos;  // the opening quote
    while (m_pos < m_line.size()) {
      const char c = m_line[m_pos++];
      if (c == '"') {
        // Text glued to the closing quote, as in "a"b, is refused rather than split into two
        // arguments.
        if (m_pos < m_line.size() && !isBlank(m_line[m_pos])) {
          error = "a quoted argument must end at a blank";
          return false;
        }
        return true;
      }
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      // A backslash as the last character has nothing to escape, so the line is reported as an
      // unclosed quote.
      if (m_pos >= m_line.size()) break;
      const char e = m_line[m_pos++];
      switch (e) {
        case '"':
          out.push_back('"');
          break;
        case '\\':
          out.push_back('\\');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 't':
          out.push_back('\t');
          break;
        default:
          error = std::string("unknown escape \\") + e;
          return false;
      }
    }
    error = "a quoted argument is not closed";
    return false;
  }

  // A reference, so the string given to the constructor must outlive the cursor.
  const std::string& m_line;
  size_t m_pos = 0;
};

// Takes an optional sign and decimal digits only. The digits are checked first because strtoll
// itself would skip leading blanks and stop quietly at trailing text such as 12x.
bool parseInteger(const std::string& text, int64_t& out) {
  if (text.empty()) return false;
  size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k) {
    if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
  }
  // strtoll sets errno on overflow but does not clear it on success, so an older error would
  // otherwise look like a failure.
  errno = 0;
  out = std::strtoll(text.c_str(), nullptr, 10);
  return errno == 0;
}

bool parsePageNumber(const std::string& text, int& out) {
  int64_t v = 0;
  // The parse comes first because it refuses empty text, which makes looking at text[0]
  // meaningful. Signs are refused outright, so +3 is no page number.
  if (!parseInteger(text, v) || text[0] == '-' || text[0] == '+' || v < 1 || v > INT_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

// Splits at the first dash: 4 gives 4 to 4, 4-9 gives 4 to 9, and 4- gives 4 to INT_MAX. Refused
// are -4 (empty first page), 9-4 (backwards) and 1-2-3 (the remainder 2-3 is not a number).
bool parsePages(const std::string& text, int& first, int& last) {
  const size_t dash = text.find('-');
  if (dash == std::string::npos) {
    if (!parsePageNumber(text, first)) return false;
    last = first;
    return true;
  }
  if (!parsePageNumber(text.substr(0, dash), first)) return false;
  if (dash + 1 == text.size()) {
    last = INT_MAX;
    return true;
  }
  return parsePageNumber(text.substr(dash + 1), last) && last >= first;
}

// The index of `word` among the choices "a|b|c" (any letter case), or -1.
long choiceIndex(const char* choices, const std::string& word) {
  const std::string want = lower(word);
  long index = 0;
  const char* p = choices;
  while (p != nullptr && *p != '\0') {
    const char* bar = std::strchr(p, '|');
    const std::string choice = bar ? std::string(p, bar) : std::string(p);
    if (lower(choice) == want) return index;
    ++index;
    p = bar ? bar + 1 : nullptr;
  }
  return -1;
}

std::string listChoices(const char* choices) {
  std::string out = choices;
  // Stepping by 2 resumes the search just after the inserted comma and blank: a|b|c becomes a, b|c
  // and then a, b, c.
  for (size_t i = 0; (i = out.find('|', i)) != std::string::npos; i += 2) out.replace(i, 1, ", ");
  return out;
}

bool isFlagOf(const KmvScriptAction& action, const std::string& word, size_t& index) {
  for (size_t i = 0; i < action.args.size(); ++i) {
    // Only the typed word is lowered, so a flag's name in the table has to be lower case to match.
    if (action.args[i].kind == KmvArg::kFlag && lower(word) == action.args[i].name) {
      index = i;
      return true;
    }
  }
  return false;
}

bool convert(const KmvArgSpec& spec, const std::string& word, KmvArgValue& value,
             std::string& error) {
  value.present = true;
  value.text = word;
  switch (spec.kind) {
    case KmvArg::kInteger:
      if (!parseInteger(word, value.number)) {
        error = "bad number '" + word + "' for " + spec.name;
        return false;
      }
      // Both bounds are themselves accepted.
      if (value.number < spec.min || value.number > spec.max) {
        error = std::string(spec.name) + " must be from " + std::to_string(spec.min) + " to " +
                std::to_string(spec.max) + ", not " + word;
        return false;
      }
      return true;
    case KmvArg::kPages:
      if (!parsePages(word, value.first, value.last)) {
        error = "bad page range '" + word + "' (FIRST, FIRST-LAST or FIRST-)";
        return false;
      }
      return true;
    case KmvArg::kChoice:
      // Actions receive the position in the list, so with choices a|b|c the word B gives 1;
      // reordering a choice list changes the numbers its action sees.
      value.number = choiceIndex(spec.choices, word);
      if (value.number < 0) {
        error = "unknown " + std::string(spec.name) + " '" + word + "' (one of " +
                listChoices(spec.choices) + ")";
        return false;
      }
      return true;
    case KmvArg::kWord:
      if (word.empty()) {
        error = std::string("empty ") + spec.name;
        return false;
      }
      return true;
    // Text may be empty here, so a quoted empty argument is accepted, unlike for a word.
    case KmvArg::kText:
    case KmvArg::kFlag:
      return true;
  }
  return true;
}

}  // namespace

const KmvScriptAction* KmvFindScriptAction(const std::string& name) {
  for (const KmvScriptAction& action : KmvScriptActions()) {
    if (name == action.name) return &action;
  }
  return nullptr;
}

std::string KmvScriptUsage(const KmvScriptAction& action) {
  std::string out = action.name;
  for (const KmvArgSpec& spec : action.args) {
    out += ' ';
    if (spec.kind == KmvArg::kFlag || spec.optional) {
      out += std::string("[") + spec.name + "]";
    } else {
      out += spec.name;
    }
  }
  return out;
}

bool KmvParseScriptLine(const std::string& text, const std::vector<KmvScriptAction>& actions,
                        KmvScriptStep& step, std::string& error) {
  std::string line = text;
  // std::getline removes only the line feed, so a script with CRLF line ends leaves a carriage
  // return that would stick to the last argument.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  step = KmvScriptStep();
  step.source = line;
  LineCursor cursor(line);
  if (cursor.atEnd() || cursor.peekBare()[0] == '#') return true;
  // The action's name is a bare word.
  std::string name = cursor.peekBare();
  // A quoted name is refused before word() could unquote it and let it match an action.
  if (name[0] == '"') {
    error = "unknown action '" + name + "'";
    return false;
  }
  if (!cursor.word(name, error)) return false;
  name = lower(name);
  for (const KmvScriptAction& action : actions) {
    // The step keeps a pointer into `actions`, so that vector must stay alive and unchanged while
    // the step is used.
    if (name == action.name) step.action = &action;
  }
  if (step.action == nullptr) {
    error = "unknown action '" + name + "'";
    return false;
  }
  const KmvScriptAction& action = *step.action;
  // One value per table argument, at the same index, so an argument left out still has its slot,
  // with present false.
  step.args.assign(action.args.size(), KmvArgValue());
  const std::string usage = " (usage: " + KmvScriptUsage(action) + ")";
  // Positional arguments, in order.
  size_t i = 0;
  for (; i < action.args.size() && action.args[i].kind != KmvArg::kFlag; ++i) {
    const KmvArgSpec& spec = action.args[i];
    size_t flag = 0;
    // With X2 and Y2 both optional and Y2 marked withPrevious, giving X2 makes Y2 required, while
    // leaving out X2 lets Y2 be absent too.
    const bool required = !spec.optional || (spec.withPrevious && i > 0 && step.args[i - 1].present);
    // A flag's word ends the optional arguments without being consumed, so the flag loop reads it
    // later. Since the peeked word keeps its quotes, quoting it passes the same word as a value
    // instead. A required argument takes the word whatever it is.
    if (cursor.atEnd() || (spec.optional && isFlagOf(action, cursor.peekBare(), flag))) {
      if (!required) continue;
      error = std::string("missing ") + spec.name + usage;
      return false;
    }
    std::string word;
    const bool read =
        spec.kind == KmvArg::kText ? cursor.rest(word, error) : cursor.word(word, error);
    if (!read) return false;
    if (!convert(spec, word, step.args[i], error)) {
      error += usage;
      return false;
    }
  }
  // Flags, in any order, each at most once.
  while (!cursor.atEnd()) {
    std::string word;
    if (!cursor.word(word, error)) return false;
    size_t flag = 0;
    // Anything left after the positional arguments has to be a flag, so a surplus value ends up
    // here.
    if (!isFlagOf(action, word, flag)) {
      error = "unexpected argument '" + word + "'" + usage;
      return false;
    }
    if (step.args[flag].present) {
      error = "'" + word + "' given twice" + usage;
      return false;
    }
    step.args[flag].present = true;
    step.args[flag].text = action.args[flag].name;
  }
  return true;
}

// Steps are appended to `steps`, which is not cleared; on failure those parsed before the bad line
// remain in it, so callers must check the result before using them.
bool KmvParseScript(std::istream& in, const std::string& name,
                    const std::vector<KmvScriptAction>& actions, std::vector<KmvScriptStep>& steps,
                    std::string& error) {
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    KmvScriptStep step;
    std::string why;
    if (!KmvParseScriptLine(line, actions, step, why)) {
      error = name + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    // Skipped lines have already been counted, so the numbers in steps and messages match the
    // script as an editor shows it.
    if (step.action == nullptr) continue;
    step.line = number;
    steps.push_back(std::move(step));
  }
  // The loop ends alike at the end of the input and on a read error; bad() tells them apart, so a
  // partly read script is not taken for a complete one.
  if (in.bad()) {
    error = name + ": cannot read the script";
    return false;
  }
  return true;
}
