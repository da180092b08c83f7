// FunctionType 4: the calculator program is read once into a flat array of
// instructions and run on a fixed stack of 100 values per evaluation. Type
// mismatches, an empty stack, division by zero and counts beyond the stack
// never trap: the operand primitives give 0 or false, and stack operations
// out of range do nothing. Block nesting is bounded when reading.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "pdf/base/PdfDict.h"
#include "pdf/base/PdfFoundation.h"
#include "pdf/base/PdfObject.h"
#include "pdf/gfx/PdfFunction.h"
#include "pdf/stream/PdfStream.h"

namespace {

constexpr int32_t kStackSize = 100;
// Both the reader and the interpreter count nesting from 0 at the outermost block. parseBlock
// refuses a program that goes deeper than this, while RunBlock only skips the block.
constexpr int32_t kMaxBlockDepth = 100;

// kJump marks the reserved slots behind a conditional. The two that stay kJump carry code
// positions in their value and are read only by the conditional in front of them.
enum : int32_t { kInt = 1, kReal = 2, kOp = 3, kJump = 4 };
// Conditionals and the block end share the kOp value field with the indexes into kOpNames, so
// their numbers must stay above 39.
enum : int32_t { opIf = 40, opIfElse = 41, opReturn = 42 };

// Sorted: binary search relies on this order.
const char* const kOpNames[40] = {
    "abs",   "add",  "and",  "atan", "bitshift", "ceiling", "copy",  "cos",   "cvi",      "cvr",
    "div",   "dup",  "eq",   "exch", "exp",      "false",   "floor", "ge",    "gt",       "idiv",
    "index", "le",   "ln",   "log",  "lt",       "mod",     "mul",   "ne",    "neg",      "not",
    "or",    "pop",  "roll", "round", "sin",     "sqrt",    "sub",   "true",  "truncate", "xor"};

// Splits the program text into braces, numbers and names, one token per call, each overwriting the
// last in tok.
struct Tokenizer {
  PdfStream* str;
  char tok[256];
  // False at the end of the data.
  bool next() {
    int c;
    for (;;) {
      c = str->getChar();
      if (c == -1 || c == 255) return false;
      if (c == '%') {
        while ((c = str->getChar()) != -1 && c != 255 && c != '\r' && c != '\n') {
        }
        if (c == -1 || c == 255) return false;
        continue;
      }
      if (!(c == 32 || (c >= 9 && c <= 13))) break;
    }
    int n = 0;
    tok[n++] = char(c);
    if (c == '{' || c == '}') {
      tok[n] = 0;
      return true;
    }
    // The first character decides which characters may follow. The character that ends a token is
    // only looked at, not taken, so "2{" gives "2" and then "{" without a space between them.
    bool number = (c >= '0' && c <= '9') || c == '.' || c == '-';
    for (;;) {
      c = str->lookChar();
      bool more = number ? ((c >= '0' && c <= '9') || c == '.' || c == '-')
                         : ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
      if (!more || c == -1) break;
      str->getChar();
      // A longer token is still consumed to its end but keeps only its first 255 characters,
      // leaving room for the final zero.
      if (n < 255) tok[n++] = char(c);
    }
    tok[n] = 0;
    return true;
  }
};

struct Value {
  int32_t kind;  // 0 boolean, 1 integer, 2 real
  union {
    int32_t i;
    float f;
  };
};

// Grows downwards: v[sp] is the top and v[sp + 1] the entry below it. sp runs from 100 (empty) to
// 0 (full), and a push on a full stack is dropped.
struct Stack {
  Value v[kStackSize];
  int32_t sp = kStackSize;  // empty

  bool empty() const { return sp >= kStackSize; }
  int32_t depth() const { return kStackSize - sp; }
  void pushInt(int32_t x) {
    if (sp > 0) v[--sp].kind = 1, v[sp].i = x;
  }
  void pushReal(double x) {
    if (sp > 0) v[--sp].kind = 2, v[sp].f = float(x);
  }
  void pushBool(bool b) {
    if (sp > 0) v[--sp].kind = 0, v[sp].i = b ? 1 : 0;
  }
  bool topIs(int32_t kind) const { return !empty() && v[sp].kind == kind; }
  bool topTwoInts() const {
    return depth() >= 2 && v[sp].kind == 1 && v[sp + 1].kind == 1;
  }
  bool topTwoNums() const {
    return depth() >= 2 && v[sp].kind != 0 && v[sp + 1].kind != 0;
  }
  // A boolean on top gives 0 and stays where it is; only a number is consumed. With true below 1,
  // add therefore takes the 1, reads 0 for the boolean and pushes 1.0 above it.
  double popNum() {
    if (empty() || v[sp].kind == 0) return 0;
    const Value& x = v[sp++];
    return x.kind == 1 ? double(x.i) : double(x.f);
  }
  // A real is not converted: it gives 0 and stays on the stack, as any other mismatch does here
  // and in popBool.
  int32_t popInt() { return topIs(1) ? v[sp++].i : 0; }
  bool popBool() { return topIs(0) ? v[sp++].i != 0 : false; }
};

// The divisor is pi at single precision, which puts the result off by about 3 parts in 100
// million. A quarter turn still becomes exactly 90 once pushReal rounds it to float.
double Degrees(double r) { return r * 180.0 / 3.1415927410125732; }

// Runs from pos to the opReturn that closes the block. Nested blocks are recursive calls on the
// same stack, so their results stay for the caller. The positions stored by parseBlock point
// forwards, so a program cannot loop.
void RunBlock(const PdfPSInstr* code, int32_t codeSize, int32_t pos, Stack& s, int32_t depth) {
  if (depth > kMaxBlockDepth) return;
  while (pos >= 0 && pos < codeSize) {
    const PdfPSInstr& in = code[pos];
    if (in.kind == kInt) {
      s.pushInt(in.i);
      ++pos;
      continue;
    }
    if (in.kind == kReal) {
      s.pushReal(in.f);
      ++pos;
      continue;
    }
    if (in.kind != kOp) {
      ++pos;
      continue;
    }
    switch (in.i) {
      case opReturn:
        return;
      case opIf: {
        if (pos + 2 >= codeSize) return;
        // Layout of a conditional: the operator at pos, the start of the else block at pos + 1,
        // the position to continue from at pos + 2, and the first block from pos + 3. A top entry
        // that is not a boolean skips the block and stays on the stack.
        if (s.topIs(0) && s.popBool()) RunBlock(code, codeSize, pos + 3, s, depth + 1);
        pos = code[pos + 2].i;
        continue;
      }
      case opIfElse: {
        if (pos + 2 >= codeSize) return;
        // Anything but a boolean counts as false and selects the else block. The condition is
        // popped before either block runs, so the block sees the operands below it.
        bool cond = s.topIs(0) ? s.popBool() : false;
        RunBlock(code, codeSize, cond ? pos + 3 : code[pos + 1].i, s, depth + 1);
        pos = code[pos + 2].i;
        continue;
      }
      case 0:  // abs
      case 28:  // neg
        if (s.topIs(1)) {
          int32_t& x = s.v[s.sp].i;
          // Negating as unsigned makes the smallest integer wrap to itself; negating it as a
          // signed value would be undefined.
          x = in.i == 0 ? (x < 0 ? int32_t(0u - uint32_t(x)) : x) : int32_t(0u - uint32_t(x));
        } else {
          double x = s.popNum();
          s.pushReal(in.i == 0 ? std::fabs(x) : -x);
        }
        break;
      case 1:   // add
      case 36:  // sub
      case 26:  // mul
        // Two integers give an integer that wraps modulo 2^32, so 2147483647 1 add gives
        // -2147483648. One real operand is enough to make the result real. The top entry is the
        // second operand, hence b is popped first.
        if (s.topTwoInts()) {
          uint32_t b = uint32_t(s.popInt()), a = uint32_t(s.popInt());
          s.pushInt(int32_t(in.i == 1 ? a + b : in.i == 36 ? a - b : a * b));
        } else {
          double b = s.popNum(), a = s.popNum();
          s.pushReal(in.i == 1 ? a + b : in.i == 36 ? a - b : a * b);
        }
        break;
      case 10: {  // div
        double b = s.popNum(), a = s.popNum();
        // The result is real even for two integers: 7 2 div gives 3.5.
        s.pushReal(b != 0 ? a / b : 0);
        break;
      }
      case 19: {  // idiv
        int32_t b = s.popInt(), a = s.popInt();
        // Division by -1 is done as a negation, because the smallest integer divided by -1
        // overflows.
        s.pushInt(b == 0 ? 0 : b == -1 ? int32_t(0u - uint32_t(a)) : a / b);
        break;
      }
      case 25: {  // mod
        int32_t b = s.popInt();
        if (s.empty()) {
          s.pushInt(0);
        } else if (s.topIs(1)) {
          int32_t a = s.popInt();
          // The remainder takes the sign of the dividend: -5 3 mod gives -2. A divisor of -1
          // leaves no remainder and is kept away from %, which is undefined for the smallest
          // integer.
          s.pushInt(b == 0 || b == -1 ? 0 : a % b);
        } else {
          s.pushInt(0);
        }
        break;
      }
      case 2:   // and
      case 30:  // or
      case 39:  // xor
        // Two integers are combined bit by bit. All other operands are read as booleans, where a
        // number counts as false and is left on the stack.
        if (s.topTwoInts()) {
          int32_t b = s.popInt(), a = s.popInt();
          s.pushInt(in.i == 2 ? a & b : in.i == 30 ? a | b : a ^ b);
        } else {
          bool b = s.popBool(), a = s.popBool();
          s.pushBool(in.i == 2 ? a && b : in.i == 30 ? a || b : a != b);
        }
        break;
      case 29:  // not
        if (s.topIs(1)) {
          s.v[s.sp].i = ~s.v[s.sp].i;
        } else {
          s.pushBool(!s.popBool());
        }
        break;
      case 4: {  // bitshift
        int32_t shift = s.popInt();
        // Unsigned, so a right shift fills with zeros: 40 -2 bitshift gives 10. Shifts of 32 or
        // more either way are answered with 0 here, since C++ does not define them.
        uint32_t v = uint32_t(s.popInt());
        if (shift > 0) {
          v = shift >= 32 ? 0 : v << shift;
        } else if (shift < 0) {
          v = shift <= -32 ? 0 : v >> -shift;
        }
        s.pushInt(int32_t(v));
        break;
      }
      case 12:  // eq
      case 27:  // ne
      {
        bool eq;
        if (s.topTwoInts()) {
          // The two pops may run in either order, which equality does not mind. Operators whose
          // operands differ in role pop into named variables instead.
          eq = s.popInt() == s.popInt();
        } else if (s.topTwoNums()) {
          // Reached when at least one number is real, so 4 and 4.0 compare equal.
          eq = s.popNum() == s.popNum();
        } else {
          eq = s.popBool() == s.popBool();
        }
        s.pushBool(in.i == 12 ? eq : !eq);
        break;
      }
      case 17:  // ge
      case 18:  // gt
      case 21:  // le
      case 24:  // lt
      {
        double b, a;
        // Both branches compare as doubles, which hold every 32-bit integer exactly.
        if (s.topTwoInts()) {
          b = s.popInt(), a = s.popInt();
        } else {
          b = s.popNum(), a = s.popNum();
        }
        s.pushBool(in.i == 17 ? a >= b : in.i == 18 ? a > b : in.i == 21 ? a <= b : a < b);
        break;
      }
      case 3: {  // atan
        double den = s.popNum(), num = s.popNum();
        double d = Degrees(std::atan2(num, den));
        // atan2 gives -180 to 180 degrees, and negative angles are moved up a full turn: -1 0 atan
        // gives 270.
        s.pushReal(d < 0 ? d + 360 : d);
        break;
      }
      case 34:  // sin
      case 7:   // cos
      {
        float x = float(s.popNum()) * 3.1415927f / 180.0f;
        s.pushReal(in.i == 34 ? std::sin(x) : std::cos(x));
        break;
      }
      case 14: {  // exp
        double e = s.popNum(), b = s.popNum();
        double r = std::pow(b, e);
        // Zero to a negative power and a negative base with a fractional exponent have no finite
        // result and give 0. The logarithms and the square root below follow the same rule.
        s.pushReal(std::isfinite(r) ? r : 0);
        break;
      }
      case 22:  // ln
      case 23:  // log
      case 35:  // sqrt
      {
        double x = s.popNum();
        double r = in.i == 22 ? std::log(x) : in.i == 23 ? std::log10(x) : std::sqrt(x);
        s.pushReal(std::isfinite(r) ? r : 0);
        break;
      }
      case 5:   // ceiling
      case 16:  // floor
      case 33:  // round
      case 38:  // truncate
        // An integer is already whole and keeps its integer type; only reals are rounded, and they
        // stay real.
        if (!s.topIs(1)) {
          double x = s.popNum();
          double r = in.i == 5    ? std::ceil(x)
                     : in.i == 16 ? std::floor(x)
                     : in.i == 33 ? (x >= 0 ? std::floor(x + 0.5) : std::ceil(x - 0.5))
                                  : (x >= 0 ? std::floor(x) : std::ceil(x));
          s.pushReal(r);
        }
        break;
      case 8:  // cvi
        if (!s.topIs(1)) {
          double x = s.popNum();
          // The limits are applied before the cast, because casting a double outside the int32_t
          // range is undefined. Inside them the fraction is dropped, so -2.7 becomes -2.
          s.pushInt(x >= 2147483647.0 ? 2147483647 : x <= -2147483648.0 ? INT32_MIN : int32_t(x));
        }
        break;
      case 9:  // cvr
        if (!s.topIs(2)) s.pushReal(s.popNum());
        break;
      case 37:  // true
        s.pushBool(true);
        break;
      case 15:  // false
        s.pushBool(false);
        break;
      case 31:  // pop
        if (!s.empty()) ++s.sp;
        break;
      case 11:  // dup
        if (!s.empty() && s.sp > 0) {
          s.v[s.sp - 1] = s.v[s.sp];
          --s.sp;
        }
        break;
      case 6: {  // copy
        int32_t n = s.popInt();
        // The count itself is already popped, so depth() covers only the operands. n <= sp makes
        // sure that the copies fit into the free part of the stack.
        if (n >= 0 && n <= s.depth() && n <= s.sp) {
          // Source and destination lie next to each other without overlap, and the group keeps its
          // order.
          for (int32_t i = 0; i < n; ++i) s.v[s.sp - n + i] = s.v[s.sp + i];
          s.sp -= n;
        }
        break;
      }
      case 13:  // exch
        if (s.depth() >= 2) {
          Value t = s.v[s.sp];
          s.v[s.sp] = s.v[s.sp + 1];
          s.v[s.sp + 1] = t;
        }
        break;
      case 32: {  // roll
        int32_t j = s.popInt();
        int32_t n = s.popInt();
        if (n < 1 || n > s.depth()) break;
        // This needs the check above that n is at least 1. A remainder can be negative in C++, so
        // -1 with n = 3 stays -1 here and becomes 2 two lines on.
        j %= n;
        if (j == 0) break;
        if (j < 0) j += n;
        // Positive j moves the top entry down into the group.
        Value tmp[kStackSize];
        for (int32_t i = 0; i < n; ++i) tmp[i] = s.v[s.sp + i];  // tmp[0] is the top
        // For a b c 3 1 roll, tmp holds c, b, a. c goes to offset (0 + 3 - 1) % 3 = 2, b to 0 and
        // a to 1, which leaves c a b with b on top.
        for (int32_t i = 0; i < n; ++i) s.v[s.sp + (i + n - j) % n] = tmp[i];
        break;
      }
      case 20: {  // index
        int32_t i = s.popInt();
        // An index of 0 is the entry that was on top before the index was pushed, so 0 index acts
        // like dup.
        if (i >= 0 && i < s.depth() && s.sp > 0) {
          Value t = s.v[s.sp + i];
          s.v[--s.sp] = t;
        }
        break;
      }
      default:
        break;
    }
    ++pos;
  }
}

}  // namespace

PdfPostScriptFunction::PdfPostScriptFunction(PdfObject* obj, PdfDict* dict) {
  // The range is required because transform clamps each output to it. On every early return m_ok
  // is not set here.
  if (!initBase(dict) || !m_hasRange || !obj->isStream()) return;
  PdfStream* str = obj->stream;
  str->reset();
  Tokenizer t{str, {0}};
  int32_t pos = 0;
  // parseBlock starts behind an opening brace, so the outermost one is consumed here. Text after
  // its closing brace is not read.
  bool good = t.next() && std::strcmp(t.tok, "{") == 0 && parseBlock(&t, &pos, 0);
  str->close();
  if (good) m_ok = 1;
}

PdfPostScriptFunction::~PdfPostScriptFunction() { PdfMem::free(m_code); }

// Writes one instruction, growing the array by 64 entries when needed. One growth step is enough
// because parseBlock advances the position by one per call.
bool PdfPostScriptFunction::store(int32_t pos, int32_t kind, int32_t value) {
  if (pos >= m_codeSize) {
    if (m_codeSize > (1 << 20)) return false;  // a program that large is hostile
    int32_t size = m_codeSize + 64;
    // Kept apart from m_code until it is known to be good, so that a failed growth leaves the old
    // array for the destructor to free.
    void* p = PdfMem::reallocArray(m_code, size, sizeof(PdfPSInstr));
    if (p == nullptr) {
      PdfSetError(-1);
      return false;
    }
    m_code = static_cast<PdfPSInstr*>(p);
    m_codeSize = size;
  }
  m_code[pos].kind = kind;
  m_code[pos].i = value;
  return true;
}

// Reads from behind an opening brace up to the matching closing one and appends the instructions
// at *pos. The recursive calls share the tokenizer and *pos, so nested blocks land in line between
// the instructions around them. Data that ends before the closing brace fails the whole program.
bool PdfPostScriptFunction::parseBlock(void* tokenizer, int32_t* pos, int32_t depth) {
  if (depth > kMaxBlockDepth) return false;
  Tokenizer& t = *static_cast<Tokenizer*>(tokenizer);
  for (;;) {
    if (!t.next()) return false;
    const char* tok = t.tok;
    char c = tok[0];
    if ((c >= '0' && c <= '9') || c == '.' || c == '-') {
      if (std::strchr(tok, '.') != nullptr) {
        float f = float(std::strtod(tok, nullptr));
        int32_t bits;
        // The real travels through store as its bit pattern in the integer field, and RunBlock
        // reads it back as in.f.
        std::memcpy(&bits, &f, 4);
        if (!store((*pos)++, kReal, bits)) return false;
      } else {
        if (!store((*pos)++, kInt, int32_t(std::strtol(tok, nullptr, 10)))) return false;
      }
    } else if (c == '{') {
      int32_t p = *pos;
      // The operator follows its blocks in the text but must precede them in the code, so three
      // slots are reserved now and filled in once the blocks are read.
      for (int k = 0; k < 3; ++k) {
        if (!store((*pos)++, kJump, 0)) return false;
      }
      if (!parseBlock(&t, pos, depth + 1)) return false;
      if (!t.next()) return false;
      int32_t elseStart = -1;
      if (std::strcmp(t.tok, "{") == 0) {
        elseStart = *pos;
        if (!parseBlock(&t, pos, depth + 1)) return false;
        if (!t.next()) return false;
      }
      // The slots are reached through the index p, not a pointer kept from before, since reading
      // the blocks may have moved m_code. if needs exactly one block and ifelse two.
      if (std::strcmp(t.tok, "if") == 0 && elseStart < 0) {
        m_code[p].kind = kOp, m_code[p].i = opIf;
      } else if (std::strcmp(t.tok, "ifelse") == 0 && elseStart >= 0) {
        m_code[p].kind = kOp, m_code[p].i = opIfElse;
        m_code[p + 1].i = elseStart;
      } else {
        return false;
      }
      // With {1} {2} ifelse at position 0, the first block fills 3 and 4, the else block starts at
      // 5 and ends at 6, and execution continues at 7.
      m_code[p + 2].i = *pos;
    } else if (c == '}') {
      return store((*pos)++, kOp, opReturn);
    } else {
      // The index found is the operator number that RunBlock switches on, so changing kOpNames
      // means renumbering the cases. if and ifelse are not in the table, so without a block before
      // them they fail here.
      int32_t lo = 0, hi = 39, found = -1;
      while (lo <= hi) {
        int32_t mid = (lo + hi) / 2;
        int cmp = std::strcmp(tok, kOpNames[mid]);
        if (cmp == 0) {
          found = mid;
          break;
        }
        if (cmp < 0) {
          hi = mid - 1;
        } else {
          lo = mid + 1;
        }
      }
      if (found < 0 || !store((*pos)++, kOp, found)) return false;
    }
  }
}

PdfFunction* PdfPostScriptFunction::copy() {
  PdfPostScriptFunction* f = new PdfPostScriptFunction();
  if (f == nullptr) return nullptr;
  f->copyBase(*this);
  // The whole allocated array is duplicated, including unused slots at its end, so that both
  // objects can free their own.
  f->m_code = static_cast<PdfPSInstr*>(PdfMem::allocArray(m_codeSize, sizeof(PdfPSInstr)));
  if (f->m_code == nullptr && m_codeSize > 0) {
    PdfSetError(-1);
    delete f;
    return nullptr;
  }
  if (m_codeSize > 0) std::memcpy(f->m_code, m_code, sizeof(PdfPSInstr) * size_t(m_codeSize));
  f->m_codeSize = m_codeSize;
  f->m_ok = m_ok;
  return f;
}

void PdfPostScriptFunction::transform(const float* in, float* out) const {
  Stack s;
  // The last input ends up on top, the order in which the program expects its operands.
  for (int32_t i = 0; i < m_inputs; ++i) s.pushReal(in[i]);
  RunBlock(m_code, m_codeSize, 0, s, 0);
  // The last output is on top, so results are collected backwards. A missing result reads as 0 and
  // is then clamped like the others; surplus entries further down are ignored.
  for (int32_t j = m_outputs - 1; j >= 0; --j) {
    float v = float(s.popNum());
    out[j] = v < m_range[j][0] ? m_range[j][0] : v > m_range[j][1] ? m_range[j][1] : v;
  }
}
