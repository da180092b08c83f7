// KwpLineWatch keeps a line in view across work that may remove lines:
// line() turns null once the line is freed. Watches are kept per
// thread, on the stack of the code that holds them.
#pragma once

class KwpLine;

class KwpLineWatch {
 public:
  explicit KwpLineWatch(KwpLine* line);
  ~KwpLineWatch();
  KwpLineWatch(const KwpLineWatch&) = delete;
  KwpLineWatch& operator=(const KwpLineWatch&) = delete;
  KwpLine* line() const { return m_pLine; }
  // Watches `line` from now on instead.
  void reset(KwpLine* line) { m_pLine = line; }

  // Called as `line` is freed.
  static void removed(const KwpLine* line);

 private:
  KwpLine* m_pLine;
  KwpLineWatch* m_pOuter;
};
