// The painter's default font context. Fonts sit above the painter, so the
// font layer installs how a default context is made and destroyed; until it
// does, a painter has no font until one is selected.
#pragma once

class KrFontContext;
class KrPainterAbstract;

struct KrDefaultFontHooks {
  KrFontContext* (*make)();               // null when none can be made
  void (*destroy)(KrFontContext* font);
};
// `hooks` must outlive their use (a static table); null removes them.
void KrSetDefaultFontHooks(const KrDefaultFontHooks* hooks);

// `font` is being destroyed: a painter that has it selected goes back to
// its default font context.
void KrPainterFontEnded(KrPainterAbstract* painter, const KrFontContext* font);
