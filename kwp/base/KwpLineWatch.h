// KwpLineWatch keeps a line in view across work that may remove lines:
// line() turns null once a ring removes (and frees) it. Watches are kept per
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

  // Called by the rings as they free `line`.
  static void removed(const KwpLine* line);

 private:
  KwpLine* m_pLine;
  KwpLineWatch* m_pOuter;
};
