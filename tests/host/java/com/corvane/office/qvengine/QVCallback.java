package com.corvane.office.qvengine;

/**
 * The host's callback object: the engine calls the methods that the host entered in its
 * method table (entry 2: system fonts, entry 53: resource strings).
 */
public final class QVCallback {
  public String[] fonts = new String[0];
  public boolean throwOnFonts;
  public int resCalls;

  public String GetResString(int id) {
    ++resCalls;
    if (id == 666) throw new IllegalStateException("resource table is gone");
    if (id == 0) return null;
    if (id == 20) return "ABCDEFGHIJKLMNOPQRST";
    return "res" + id;
  }

  public String[] GetSystemFontPathArray() {
    if (throwOnFonts) throw new IllegalStateException("font service down");
    return fonts;
  }

  /** Called from a native thread that the engine attached to the VM. */
  public static int onNativeThread(String tag) {
    return tag.equals("engine") ? 42 : -1;
  }
}
