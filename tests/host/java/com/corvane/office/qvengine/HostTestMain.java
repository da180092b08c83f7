package com.corvane.office.qvengine;

import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * Drives the engine's host binding from a real JVM, one group per run:
 * java ... com.corvane.office.qvengine.HostTestMain <group>. Exits non-zero on any failure.
 */
public final class HostTestMain {
  private static int failures;
  private static String current = "";

  static void check(boolean ok, String what) {
    if (!ok) {
      ++failures;
      System.out.println("FAILED " + current + ": " + what);
    }
  }

  static void equal(Object expected, Object actual, String what) {
    boolean same = expected == null ? actual == null
        : expected instanceof int[] ? Arrays.equals((int[]) expected, (int[]) actual)
        : expected instanceof byte[] ? Arrays.equals((byte[]) expected, (byte[]) actual)
        : expected instanceof short[] ? Arrays.equals((short[]) expected, (short[]) actual)
        : expected instanceof Object[] ? Arrays.equals((Object[]) expected, (Object[]) actual)
        : expected.equals(actual);
    check(same, what + ": expected " + show(expected) + ", got " + show(actual));
  }

  private static String show(Object o) {
    if (o instanceof int[]) return Arrays.toString((int[]) o);
    if (o instanceof byte[]) return Arrays.toString((byte[]) o);
    if (o instanceof short[]) return Arrays.toString((short[]) o);
    if (o instanceof Object[]) return Arrays.toString((Object[]) o);
    return String.valueOf(o);
  }

  private static String repeat(char c, int n) {
    char[] a = new char[n];
    Arrays.fill(a, c);
    return new String(a);
  }

  /** The host as it starts: record 1 holds the VM and the callback object. */
  private static QVCallback startHost() {
    QVCallback callback = new QVCallback();
    NativeBridge.installHost(1, callback);
    NativeBridge.installHost(2, null);
    equal(1, NativeBridge.setJNIEnv(1, 1), "SetJNIEnv loads the converters");
    return callback;
  }

  // ---- groups ---------------------------------------------------------------

  static void binding() {
    QVCallback callback = startHost();
    equal(new int[] {1, 1, 1, 1}, NativeBridge.bindingState(), "first SetJNIEnv");
    equal(4, NativeBridge.getResString(7, 10)[0], "record 1 reaches the host");

    // A later call without a record keeps it but takes the new functions.
    NativeBridge.setJNIEnv(2, 0);
    equal(new int[] {2, 2, 2, 1}, NativeBridge.bindingState(), "SetJNIEnv with a null record");
    int before = callback.resCalls;
    equal(0, NativeBridge.getResString(7, 10)[0], "no environment from the host: nothing");
    equal(before, callback.resCalls, "the host is not reached without an environment");

    NativeBridge.setJNIEnv(1, 0);
    equal(new int[] {1, 1, 1, 1}, NativeBridge.bindingState(), "functions back");
    equal(4, NativeBridge.getResString(7, 10)[0], "the kept record still reaches the host");

    NativeBridge.setJNIEnv(1, 2);
    equal(new int[] {1, 1, 1, 2}, NativeBridge.bindingState(), "a new record replaces it");
    equal(0, NativeBridge.getResString(7, 10)[0], "record 2 has no callback object");
    NativeBridge.setJNIEnv(1, 1);

    // Colours.
    int[][] toEngine = {{0, 0xFFFFFFFF}, {0xFF112233, 0x00332211}, {0x00112233, 0x00332211}};
    for (int[] c : toEngine) {
      equal(c[1], NativeBridge.changeBGRColor(c[0]), "changeBGRColor " + Integer.toHexString(c[0]));
    }
    int[][] toHost = {{0xFFFFFFFF, 0}, {0x00FCFCFC, 0}, {0x00332211, 0xFF112233},
        {0xFFFFFFFE, 0xFFFEFFFF}};
    for (int[] c : toHost) {
      equal(c[1], NativeBridge.changeRGBColor(c[0]), "changeRGBColor " + Integer.toHexString(c[0]));
    }
    int[] hostColours = {0, 0x00123456, 0x80123456, 0x7FFCFCFC, 0xFFFCFCFD};
    for (int host : hostColours) {
      int back = NativeBridge.changeRGBColor(NativeBridge.changeBGRColor(host));
      int expected = host == 0 || (host & 0xFFFFFF) == 0xFCFCFC ? 0 : host | 0xFF000000;
      equal(expected, back, "round trip " + Integer.toHexString(host));
    }

    NativeBridge.setOrientation(1);
    equal(1, NativeBridge.getOrientation(), "orientation");
    NativeBridge.setOrientation(0);
    equal(0, NativeBridge.getOrientation(), "orientation");

    // Ranges both ways.
    String rangeClass = "com/corvane/office/qvengine/QV$RANGE";
    QV.RANGE range = new QV.RANGE();
    int[] values = {1, 2, 3, 4, -5, 600, 70000, -8};
    equal(1, NativeBridge.rangeToJava(range, rangeClass, values), "range to Java");
    equal(values, range.values(), "range fields set in order");
    range.nRow1 = 11;
    range.nBottom = 88;
    int[] back = NativeBridge.rangeToNative(range, rangeClass);
    equal(new int[] {1, 11, 2, 3, 4, -5, 600, 70000, 88}, back, "range to the engine");
    // A class without one field: the IDs found still work, the missing one is skipped.
    QV.OLD_RANGE old = new QV.OLD_RANGE();
    old.nRow1 = 5;
    old.nRight = 9;
    equal(new int[] {0, 5, 0, 0, 0, 0, 0, 9, -1}, NativeBridge.rangeToNative(old,
        "com/corvane/office/qvengine/QV$OLD_RANGE"), "range class missing nBottom");

    // Bookclips both ways.
    QV.BOOKCLIP clip = new QV.BOOKCLIP();
    clip.szClipName = repeat('n', 300);
    clip.szFilePath = "/sdcard/문서/report.docx";
    byte[] record = NativeBridge.bookClipToNative(clip, new byte[1280]);
    byte[] name = Arrays.copyOfRange(record, 0, 256);
    byte[] expectName = new byte[256];
    Arrays.fill(expectName, 0, 255, (byte) 'n');
    equal(expectName, name, "a 300-byte clip name stores 255 bytes and a terminator");
    byte[] path = clip.szFilePath.getBytes(StandardCharsets.UTF_8);
    equal(path, Arrays.copyOfRange(record, 256, 256 + path.length), "path bytes");
    equal((byte) 0, record[256 + path.length], "path terminated");

    clip.szFilePath = repeat('p', 1500);
    clip.szClipName = null;
    byte[] initial = new byte[1280];
    Arrays.fill(initial, (byte) 0x55);
    record = NativeBridge.bookClipToNative(clip, initial);
    equal(Arrays.copyOfRange(initial, 0, 256), Arrays.copyOfRange(record, 0, 256),
        "a null name leaves the name part untouched");
    equal((byte) 'p', record[256 + 1022], "path cut at 1,023 bytes");
    equal((byte) 0, record[256 + 1023], "path terminator");

    byte[] engine = new byte[1280];
    byte[] clipName = "북클립 1".getBytes(StandardCharsets.UTF_8);
    System.arraycopy(clipName, 0, engine, 0, clipName.length);
    byte[] filePath = "/data/x.hwp".getBytes(StandardCharsets.UTF_8);
    System.arraycopy(filePath, 0, engine, 256, filePath.length);
    QV.BOOKCLIP out = new QV.BOOKCLIP();
    equal(1, NativeBridge.bookClipToJava(out, engine), "bookclip to Java");
    equal("북클립 1", out.szClipName, "clip name");
    equal("/data/x.hwp", out.szFilePath, "file path");
    // A name that fills its field and ends in a cut character.
    Arrays.fill(engine, 0, 256, (byte) 'a');
    engine[254] = (byte) 0xEB;
    engine[255] = (byte) 0xB6;
    NativeBridge.bookClipToJava(out, engine);
    equal(repeat('a', 254), out.szClipName, "unterminated name with a cut character");
  }

  static void strings() {
    startHost();
    Object[][] cases = {
        // text, capacity, expected count, expected bytes
        {"abcdefg", 5, 4, "abcd"}, {"abcdefg", 8, 7, "abcdefg"}, {"abcdefg", 7, 6, "abcdef"},
        {"abc", 1, 0, ""}, {"한글", 4, 3, "\uD55C"}, {"x", 15, 1, "x"}};
    for (Object[] c : cases) {
      byte[] dest = new byte[16];
      Arrays.fill(dest, (byte) '#');
      int n = NativeBridge.copyJstring2Utf8((String) c[0], (Integer) c[1], dest);
      equal(c[2], n, "CopyJstring2Utf8 count " + c[0] + "/" + c[1]);
      byte[] expect = ((String) c[3]).getBytes(StandardCharsets.UTF_8);
      equal(expect, Arrays.copyOf(dest, n), "CopyJstring2Utf8 bytes " + c[0] + "/" + c[1]);
      equal((byte) 0, dest[n], "terminated " + c[0] + "/" + c[1]);
      equal((byte) '#', dest[n + 1], "nothing written past the terminator");
    }
    for (Object[] c : new Object[][] {{null, 8}, {"", 8}, {"abc", 0}, {"abc", -3}}) {
      byte[] dest = new byte[16];
      Arrays.fill(dest, (byte) '#');
      equal(0, NativeBridge.copyJstring2Utf8((String) c[0], (Integer) c[1], dest),
          "copies nothing: " + c[0] + "/" + c[1]);
      equal((byte) '#', dest[0], "destination untouched: " + c[0] + "/" + c[1]);
    }
    equal(new String[] {"alpha", "βeta", null, "日本"}, NativeBridge.makeStringArray(),
        "MakeStringArray");
  }

  static void callbacks() {
    QVCallback callback = startHost();
    int[] r = NativeBridge.getResString(20, 10);
    equal(9, r[0], "capacity 10, 20 characters: 9 units");
    equal("ABCDEFGHI", new String(toChars(r, 1, 9)), "the units");
    equal(0xFFFF, r[10], "no terminator written");
    equal(0, NativeBridge.getResString(20, 1)[0], "capacity 1 copies nothing");
    equal(0, NativeBridge.getResString(0, 10)[0], "a null answer gives 0");
    equal(0, NativeBridge.getResString(666, 10)[0], "a throwing host gives 0");
    equal(5, NativeBridge.getResString(42, 10)[0], "the engine goes on after the exception");

    String[] fonts = new String[150];
    for (int i = 0; i < fonts.length; ++i) fonts[i] = "/system/fonts/Font" + i + ".ttf";
    fonts[3] = repeat('f', 2000);
    callback.fonts = fonts;
    String[] got = NativeBridge.getSystemFonts();
    equal(100, got.length, "150 host fonts report 100");
    equal("/system/fonts/Font99.ttf", got[99], "slot 100");
    equal(1023, got[3].length(), "a long path is cut to 1,023 bytes");
    callback.fonts = new String[] {"/a.ttf", null, "/c.ttf"};
    equal(new String[] {"/a.ttf", "", "/c.ttf"}, NativeBridge.getSystemFonts(),
        "a null entry leaves an empty slot");
    callback.fonts = null;
    equal(0, NativeBridge.getSystemFonts().length, "a null array counts as empty");
    callback.fonts = new String[] {"/a.ttf"};
    callback.throwOnFonts = true;
    equal(0, NativeBridge.getSystemFonts().length, "a throwing host counts as empty");
    callback.throwOnFonts = false;

    equal(1, NativeBridge.sheetFieldsUntouched(), "sheet getters without answers");
    equal(304, NativeBridge.sheetResult(3, 4), "sheet results reach the host function");
    NativeBridge.notifyHost();
  }

  private static char[] toChars(int[] a, int from, int n) {
    char[] c = new char[n];
    for (int i = 0; i < n; ++i) c[i] = (char) a[from + i];
    return c;
  }

  static void threads() {
    startHost();
    int mask = NativeBridge.attachFromNativeThread();
    String[] steps = {"detached before", "BAttachCurrentThread", "environment after attaching",
        "Java called from the thread", "BGetResString from the thread", "BDetachCurrentThread",
        "detached after"};
    for (int i = 0; i < steps.length; ++i) check((mask & (1 << i)) != 0, steps[i]);
  }

  static void scaler() {
    startHost();
    check(NativeBridge.registerImgUtil(new Object()) == 0, "an object without the methods");
    QVImageUtil util = new QVImageUtil();
    equal(1, NativeBridge.registerImgUtil(util), "registerImgUtilCallBack");

    short[] src = new short[8 * 6];
    for (int i = 0; i < src.length; ++i) src[i] = (short) (0x1000 + i);

    // 4 x 3 of the source (from (2, 1)) into an 8 x 6 region at (3, 2) of a 16 x 10 destination.
    short[] dest = new short[16 * 10];
    Arrays.fill(dest, (short) 7);
    equal(1, NativeBridge.scale(dest, 16, 10, 3, 2, 8, 6, src, 8, 6, 2, 1, 4, 3), "scale");
    short[] expect = new short[16 * 10];
    Arrays.fill(expect, (short) 7);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) expect[(2 + y) * 16 + 3 + x] = src[(1 + y / 2) * 8 + 2 + x / 2];
    }
    equal(expect, dest, "scaled pixels");
    check(util.allRecycled(), "every bitmap recycled");

    // 10 pixels over the right edge: half of the source goes into the remaining 10 pixels.
    dest = new short[20 * 4];
    equal(1, NativeBridge.scale(dest, 20, 4, 10, 0, 20, 4, src, 8, 6, 0, 0, 8, 4), "overhang");
    expect = new short[20 * 4];
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 10; ++x) expect[y * 20 + 10 + x] = src[y * 8 + x * 4 / 10];
    }
    equal(expect, dest, "only the remaining width, scaled proportionally");

    // Same size: the host answers with the very bitmap it was given.
    dest = new short[8 * 6];
    equal(1, NativeBridge.scale(dest, 8, 6, 0, 0, 8, 6, src, 8, 6, 0, 0, 8, 6), "same size");
    equal(src, dest, "copied through unchanged");
    check(util.allRecycled(), "the shared bitmap recycled once done");

    int calls = util.createCalls;
    dest = new short[8 * 6];
    short[] untouched = dest.clone();
    equal(0, NativeBridge.scale(dest, 8, 6, 0, 0, 8, 6, src, 8, 6, 0, 0, 8, 0), "zero height");
    equal(0, NativeBridge.scale(dest, 8, 6, 0, 0, 8, 6, src, 8, 6, 4, 0, 8, 6), "outside the source");
    equal(calls, util.createCalls, "the host is not asked");

    util.scaleAnswersNull = true;
    equal(0, NativeBridge.scale(dest, 8, 6, 0, 0, 4, 3, src, 8, 6, 0, 0, 8, 6), "no scaled bitmap");
    util.scaleAnswersNull = false;
    util.createFormat = android.graphics.Bitmap.FORMAT_RGBA_8888;
    equal(0, NativeBridge.scale(dest, 8, 6, 0, 0, 4, 3, src, 8, 6, 0, 0, 8, 6), "wrong format");
    util.createFormat = android.graphics.Bitmap.FORMAT_RGB_565;
    util.createThrows = true;
    equal(0, NativeBridge.scale(dest, 8, 6, 0, 0, 4, 3, src, 8, 6, 0, 0, 8, 6), "host throws");
    util.createThrows = false;
    equal(untouched, dest, "failures leave the destination untouched");
    check(util.allRecycled(), "failures recycle what they obtained");
  }

  static void converters() {
    startHost();
    check(NativeBridge.registerConversion(new Object()) == 0, "an object without the methods");
    QVTextConverter converter = new QVTextConverter();
    equal(1, NativeBridge.registerConversion(converter), "registerConversionCallBack");
    check(NativeBridge.conversionWordsSet(converter), "binding words 2 to 4");

    Object[][] cases = {
        {51949, "EUC-KR", "한국어 문서 편집기"},
        {932, "Shift_JIS", "日本語のテキスト、カタカナ"},
        {936, "GBK", "中文文本处理"},
        {950, "Big5", "繁體中文文件"},
        {1252, "windows-1252", "café €uro – naïve “quoted”"},
    };
    for (Object[] c : cases) {
      int codePage = (Integer) c[0];
      String text = (String) c[2];
      byte[] bytes = text.getBytes(Charset.forName((String) c[1]));
      equal(text, NativeBridge.multiByteToWide(codePage, bytes), c[1] + " to UTF-16");
      equal(bytes, NativeBridge.wideToMultiByte(codePage, text), c[1] + " from UTF-16");
    }
    NativeBridge.setLocale(44);
    equal("cp932", NativeBridge.codePage(0), "locale 44 selects cp932");
    byte[] sjis = "かな".getBytes(Charset.forName("Shift_JIS"));
    equal("かな", NativeBridge.multiByteToWide(0, sjis), "code page 0 follows the locale");
    NativeBridge.setLocale(1);
    equal("windows-949", NativeBridge.codePage(12345), "unknown code page");
  }

  static void settings() {
    startHost();
    NativeBridge.setTempPath("/tmp/kr-host-test/");
    equal("/tmp/kr-host-test/", utf8(NativeBridge.tempPath()), "temporary folder");
    NativeBridge.setTempPath("");
    equal("/tmp/kr-host-test/", utf8(NativeBridge.tempPath()), "an empty string keeps it");
    NativeBridge.setTempPath(repeat('t', 2000));
    equal(1023, NativeBridge.tempPath().length, "cut at 1,023 bytes");
    NativeBridge.setBookMarkPath("/tmp/kr-host-bm/");
    equal("/tmp/kr-host-bm/keloinfo.dat", utf8(NativeBridge.bookmarkPath()), "bookmark file");
    NativeBridge.setBookMarkPath("");
    equal("/tmp/kr-host-bm/keloinfo.dat", utf8(NativeBridge.bookmarkPath()), "empty keeps it");
    NativeBridge.setBookMarkPath(null);
    equal("/tmp/kr-host-bm/keloinfo.dat", utf8(NativeBridge.bookmarkPath()), "null keeps it");
    NativeBridge.setTempPath("/tmp/문서/");
    equal("/tmp/문서/", utf8(NativeBridge.tempPath()), "non-ASCII folder");
  }

  private static String utf8(byte[] b) {
    return new String(b, StandardCharsets.UTF_8);
  }

  // ---- lifecycle and event core, through the shipped library ----------------

  /** Compares the messages heard since the last check with {which, event, code[, payload]}. */
  private static void heard(String what, int[]... expected) {
    java.util.List<EngineBridge.Message> got = EngineBridge.take();
    boolean same = got.size() == expected.length;
    for (int i = 0; same && i < expected.length; ++i) {
      EngineBridge.Message m = got.get(i);
      int[] e = expected[i];
      same = m.which == e[0] && m.event == e[1] && m.code == e[2]
          && (e.length < 4 || m.first == e[3]);
    }
    StringBuilder want = new StringBuilder();
    for (int[] e : expected) want.append(Arrays.toString(e));
    check(same, what + ": expected messages " + want + ", got " + got);
    for (EngineBridge.Message m : got) check(m.onHostThread, what + ": " + m + " on the host thread");
  }

  static int start(int width, int height) {
    return EngineBridge.IInitialize(width, height, 0, 0, 0, 0, 0, 0);
  }

  static void lifecycle() throws java.io.IOException {
    EngineBridge.hostThread = Thread.currentThread();
    equal(1, EngineBridge.installHost(), "SetJNIEnv");
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("kr-host-lifecycle");
    EngineBridge.setTempFolder(folder + "/");
    final int[] idle = {1, 0, 10};
    final int[] busy = {1, 0, 9};
    final int[] started = {1, 0, 0, 1};
    final int[] refused = {1, 0, 0, 0};

    // No engine handle yet: nothing but the null-record check answers.
    equal(-259, EngineBridge.sendEvent(null, 1), "null record without a handle");
    equal(-256, EngineBridge.ITimer(), "ITimer without a handle");
    equal(-256, start(480, 800), "IInitialize without a handle");
    equal(0L, EngineBridge.IGetInterfaceHandleValue(), "no current handle");
    heard("nothing is sent without a handle");

    long a = EngineBridge.IInitInterfaceHandle();
    check(a != 0, "IInitInterfaceHandle gives a handle");
    equal(0L, EngineBridge.IGetInterfaceHandleValue(), "a new handle is not current");
    equal(1, EngineBridge.ISetInterfaceHandle(a), "ISetInterfaceHandle");
    equal(a, EngineBridge.IGetInterfaceHandleValue(), "the handle crosses as a 64-bit value");
    equal(0, EngineBridge.ISetInterfaceHandle(a), "already current");
    equal(0, EngineBridge.ISetInterfaceHandle(0), "no handle");
    heard("a handle that was not suspended is not resumed");

    // Not started: every event but start-up is refused, unknown ones too.
    equal(-256, EngineBridge.ITimer(), "ITimer before start-up");
    equal(-256, EngineBridge.IClose(0), "IClose before start-up");
    equal(-256, EngineBridge.IThreadSuspend(1), "suspend before start-up");
    equal(-256, EngineBridge.sendEvent(EngineBridge.event(50, 8), 1), "redraw before start-up");
    equal(-256, EngineBridge.sendEvent(EngineBridge.event(2000, 8), 1), "unknown type before start-up");
    equal(-259, EngineBridge.sendEvent(null, 1), "null record before start-up");
    heard("refusals before start-up send nothing");

    // Start-up refusals, each with the start-up message carrying 0.
    EngineBridge.ISetHeapSize(0);
    equal(-256, start(480, 800), "a budget below 1 MiB");
    heard("budget refused", refused);
    EngineBridge.ISetHeapSize(64);
    equal(-256, start(9, 800), "a 9-pixel width");
    heard("width refused", refused);
    equal(-256, start(480, 9), "a 9-pixel height");
    heard("height refused", refused);
    equal(-256, start(0, -5), "no screen");
    heard("empty screen refused", refused);
    equal(-256, EngineBridge.ITimer(), "still not started after the refusals");

    EngineBridge.ISetHeapSize(1);
    equal(1, start(10, 10), "exactly 1 MiB and a 10 x 10 screen");
    heard("started", started);
    equal(-256, start(480, 800), "a second start");
    heard("second start refused", refused);
    equal(1, EngineBridge.ITimer(), "the running engine is left alone");
    heard("ITimer with nothing to do", idle);

    for (int type : new int[] {105, 541, 581, 582, 584, 1570, 2000, 65535}) {
      equal(-259, EngineBridge.sendEvent(EngineBridge.event(type, 1200), 1), "unknown type " + type);
    }
    equal(-259, EngineBridge.sendEvent(null, 1), "null record while started");
    heard("unknown types send nothing");

    // Suspend (47) refuses events until resume (48).
    equal(1, EngineBridge.IThreadSuspend(1), "suspend");
    heard("suspend tells the host idle", idle);
    equal(-258, EngineBridge.ITimer(), "ITimer while suspended");
    equal(-258, EngineBridge.sendEvent(EngineBridge.event(50, 8), 1), "redraw while suspended");
    equal(-258, EngineBridge.IThreadSuspend(1), "a second suspend");
    equal(-258, start(480, 800), "IInitialize while suspended");
    equal(-258, EngineBridge.sendEvent(EngineBridge.event(2000, 8), 1), "unknown type while suspended");
    heard("refusals while suspended send nothing");
    equal(1, EngineBridge.IThreadSuspend(0), "resume");
    heard("resume tells the host busy", busy);
    equal(1, EngineBridge.ITimer(), "ITimer after resume");
    heard("idle again", idle);

    // IClose passes while suspended and ends the suspension.
    equal(1, EngineBridge.IThreadSuspend(1), "suspend before close");
    heard("suspended", idle);
    equal(1, EngineBridge.IClose(0), "IClose while suspended");
    heard("close: idle, then closed for event 4", idle, new int[] {1, 4, 6});
    equal(1, EngineBridge.ITimer(), "no longer suspended after IClose");
    heard("idle after close", idle);

    // Switching handles: the old handle hears suspend through its own callback, a suspended new
    // one hears resume through the new callback.
    long b = EngineBridge.createHandle();
    check(b != 0 && b != a, "a second handle");
    equal(1, EngineBridge.setHandle(b, 2), "switch to B with callback B");
    equal(b, EngineBridge.currentHandle(), "B is current");
    heard("A suspended through callback A; B was not suspended", idle);
    equal(-256, EngineBridge.ITimer(), "B is not started");
    equal(1, EngineBridge.sendEvent(EngineBridge.initRecord(320, 240), 2), "start B");
    heard("B started", new int[] {2, 0, 0, 1});
    equal(1, EngineBridge.sendEvent(EngineBridge.event(46, 8), 2), "B's timer");
    heard("B idle", new int[] {2, 0, 10});
    equal(1, EngineBridge.setHandle(a, 1), "back to A");
    heard("B suspended through callback B, A resumed through callback A",
        new int[] {2, 0, 10}, busy);
    equal(a, EngineBridge.IGetInterfaceHandleValue(), "A is current again");
    equal(1, EngineBridge.ITimer(), "A takes events again");
    heard("A idle", idle);
    equal(1, EngineBridge.ISetInterfaceHandle(b), "ISetInterfaceHandle to the suspended B");
    heard("A suspended, B resumed, both through the host's event process", idle, busy);
    equal(b, EngineBridge.IGetInterfaceHandleValue(), "B is current");
    equal(1, EngineBridge.ISetInterfaceHandle(a), "and back");
    heard("B suspended, A resumed", idle, busy);
    EngineBridge.IDeleteInterfaceHandle(b);
    equal(a, EngineBridge.IGetInterfaceHandleValue(), "deleting B leaves A current");
    EngineBridge.take();
    equal(1, EngineBridge.ITimer(), "A is resumed and started after B is deleted");
    heard("A idle after the delete", idle);

    // IClose and IFinalize, then a new start.
    equal(1, EngineBridge.IClose(0), "IClose");
    heard("close: idle, then closed for event 4", idle, new int[] {1, 4, 6});
    equal(1, EngineBridge.IFinalize(0), "IFinalize");
    heard("finalise: closed for event 1, idle, finalised", new int[] {1, 1, 6}, idle,
        new int[] {1, 1, 1});
    equal(-256, EngineBridge.ITimer(), "no events after finalise");
    equal(-256, EngineBridge.IClose(0), "IClose after finalise");
    heard("nothing sent after finalise");
    EngineBridge.ISetHeapSize(64);
    equal(1, start(480, 800), "the engine starts again");
    heard("started again", started);
    equal(1, EngineBridge.ITimer(), "timer after the new start");
    heard("idle after the new start", idle);

    // Document types by extension.
    Object[][] types = {
        {"/sdcard/a.doc", 1}, {"/sdcard/REPORT.DOCX", 1}, {"C:\\docs\\x.hwp", 1},
        {"notes.txt", 1}, {"page.mhtml", 1}, {"card.vcf", 1}, {"book.xls", 2}, {"data.csv", 2},
        {"deck.ppt", 4}, {"show.pps", 4}, {"deck.pptx", 4100}, {"t.potx", 4100},
        {"book.xlsx", 4098}, {"t.xltx", 4098}, {"paper.pdf", 8}, {"photo.JPEG", 16},
        {"scan.tiff", 16}, {"clip.emz", 16}, {"view.kmv", 0}, {"archive.zip", 0},
        {"no-extension", 0}, {"a.docxdocx", 0}, {"trailing.", 0}, {"", 0}, {null, 0}};
    for (Object[] t : types) {
      equal(t[1], EngineBridge.documentType((String) t[0]), "KrGetDocumentType " + t[0]);
    }

    EngineBridge.IDeleteInterfaceHandle(a);
    equal(0L, EngineBridge.IGetInterfaceHandleValue(), "deleting the current handle leaves none");
    equal(-256, EngineBridge.ITimer(), "no handle, no events");
    equal(-259, EngineBridge.sendEvent(null, 1), "null record after the last handle");
    EngineBridge.IDeleteInterfaceHandle(0);
    heard("deleting handles sends nothing to the host");

    String[] left = folder.toFile().list();
    equal(0, left == null ? -1 : left.length, "the engine leaves the host's folder empty");
    java.nio.file.Files.deleteIfExists(folder);
  }


  // ---- a document seen end to end ------------------------------------------

  /** Steps the timer until the engine reports it is idle (message 10); false after `limit`. */
  static boolean pumpUntilIdle(int limit) {
    for (int i = 0; i < limit; ++i) {
      if (EngineBridge.ITimer() == -256) return false;
      for (EngineBridge.Message m : EngineBridge.take()) {
        if (m.code == 10) return true;
      }
    }
    return false;
  }

  /** The open's answer (message 7) among `got`: its first word, or NO_PAYLOAD when none came. */
  private static int openAnswer(java.util.List<EngineBridge.Message> got) {
    for (EngineBridge.Message m : got) {
      if (m.code == 7) return m.first;
    }
    return EngineBridge.NO_PAYLOAD;
  }

  static int opened(String path, java.nio.file.Path folder) {
    EngineBridge.take();
    int status = EngineBridge.IOpen(path, 0, 0, 0, 0xFFFFFFFF, 0xFF000000, 0, 0, 0, 0, 0, 1, 0,
        folder + "/", folder + "/");
    if (status != 1) return status;
    java.util.List<EngineBridge.Message> got = new java.util.ArrayList<>();
    for (int i = 0; i < 2000 && openAnswer(got) == EngineBridge.NO_PAYLOAD; ++i) {
      EngineBridge.ITimer();
      got.addAll(EngineBridge.take());
    }
    return openAnswer(got);
  }

  /** Dark pixels of the host's copy of the screen (text is black on white). */
  private static int darkPixels() {
    int dark = 0;
    for (short p : EngineBridge.screen) {
      int v = p & 0xFFFF;
      int r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
      if (r < 12 && g < 24 && b < 12) ++dark;
    }
    return dark;
  }

  static void document() throws java.io.IOException {
    EngineBridge.hostThread = Thread.currentThread();
    equal(1, EngineBridge.installHost(), "SetJNIEnv");
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("kr-host-document");
    String sample = System.getProperty("kr.sample");
    check(sample != null, "the sample's path is given");
    long handle = EngineBridge.IInitInterfaceHandle();
    equal(1, EngineBridge.ISetInterfaceHandle(handle), "a current handle");
    EngineBridge.ISetHeapSize(256);
    final int width = 620, height = 877;  // a screen of the A4 page's shape
    equal(1, start(width, height), "start-up");

    // A missing file: a clear failure, and the engine takes the next open.
    int missing = opened(folder + "/no-such-file.txt", folder);
    check(missing != 1, "a missing file does not open (answer " + missing + ")");
    pumpUntilIdle(100);

    equal(1, opened(sample, folder), "the sample opens");
    check(pumpUntilIdle(100000), "the sample loads");
    int pages = EngineBridge.pageCount();
    check(pages >= 2 && pages < 100, "the sample has a few pages (" + pages + ")");
    EngineBridge.ISetViewMode(1);
    pumpUntilIdle(2000);
    for (int page = 1; page <= Math.min(pages, 2); ++page) {
      int before = EngineBridge.screens;
      int moved = EngineBridge.IMovePage(6, page);
      if (moved == -257) moved = EngineBridge.IReDraw(0);  // already on that page
      equal(1, moved, "show page " + page);
      pumpUntilIdle(2000);
      check(EngineBridge.screens > before, "page " + page + " came as a screen image");
      if (EngineBridge.screen == null) continue;
      equal(width, EngineBridge.screenWidth, "screen width");
      equal(height, EngineBridge.screenHeight, "screen height");
      equal(width * height, EngineBridge.screen.length, "the whole screen was copied");
      int dark = darkPixels();
      check(dark > 200, "page " + page + " shows text (" + dark + " dark pixels)");
      check(dark < width * height / 4, "page " + page + " is mostly paper (" + dark + ")");
    }
    for (EngineBridge.Message m : EngineBridge.take()) {
      check(m.onHostThread, "message " + m + " on the host thread");
    }

    equal(1, EngineBridge.IClose(0), "IClose");
    pumpUntilIdle(100);
    equal(1, EngineBridge.IFinalize(0), "IFinalize");
    EngineBridge.IDeleteInterfaceHandle(handle);
    String[] left = folder.toFile().list();
    equal(0, left == null ? -1 : left.length, "the engine leaves the host's folder empty");
    java.nio.file.Files.deleteIfExists(folder);
  }

  // ---- editing a text document from the host's keys ---------------------------

  private static final int CTRL = 0x1000;
  private static final int SHIFT = 0x1;

  private static void typeText(String text) {
    for (int i = 0; i < text.length(); ++i) {
      equal(1, EngineBridge.ICharInsert(0, text.charAt(i), 0), "type " + text.charAt(i));
    }
  }

  private static String allText() {
    EngineBridge.ISelectAll(0);
    String text = EngineBridge.markString();
    return text == null ? "" : text;
  }

  static void editing() throws java.io.IOException {
    EngineBridge.hostThread = Thread.currentThread();
    equal(1, EngineBridge.installHost(), "SetJNIEnv");
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("kr-host-editing");
    String corpus = System.getProperty("kr.corpus");
    java.nio.file.Path file = java.nio.file.Paths.get(corpus == null ? "" : corpus, "text",
        "sample-english.bom.txt");
    String path = java.nio.file.Files.exists(file) ? file.toString() : System.getProperty("kr.sample");
    long handle = EngineBridge.IInitInterfaceHandle();
    equal(1, EngineBridge.ISetInterfaceHandle(handle), "a current handle");
    EngineBridge.ISetHeapSize(256);
    equal(1, start(620, 877), "start-up");
    equal(1, opened(path, folder), "the text opens");
    check(pumpUntilIdle(100000), "the text loads");
    equal(0, EngineBridge.IDocumentModified(), "not modified after opening");

    String original = allText();
    check(original.length() > 10, "select all reads the text (" + original.length() + " characters)");
    if (path.endsWith("sample-english.bom.txt")) {
      check(original.startsWith("1\n00:00:06") && original.contains("About 2 months ago"),
          "the selected text is the file's text (" + tail(original) + ")");
    }
    // Ctrl+End, type, Backspace.
    equal(1, EngineBridge.ICaretMove(5, CTRL), "ctrl+End");
    typeText("abc");
    equal(1, EngineBridge.ICharInsert(2, 8, 1), "Backspace");
    String edited = allText();
    check(edited.endsWith("ab"), "the text ends with the typing (" + tail(edited) + ")");
    equal(original + "ab", edited, "the rest of the text is as it was");
    equal(1, EngineBridge.IDocumentModified(), "modified after typing");

    // Enter splits the paragraph, Backspace at its start joins it again.
    equal(1, EngineBridge.ICaretMove(5, CTRL), "ctrl+End");
    equal(1, EngineBridge.ICaretMove(2, 0), "left");
    equal(1, EngineBridge.ICharInsert(0, 13, 0), "Enter");
    check(allText().endsWith("a\nb"), "Enter split the paragraph (" + tail(allText()) + ")");
    equal(1, EngineBridge.ICaretMove(5, CTRL), "ctrl+End");
    equal(1, EngineBridge.ICaretMove(2, 0), "left, to the start of the new paragraph");
    equal(1, EngineBridge.ICharInsert(2, 8, 1), "Backspace joins");
    equal(edited, allText(), "the paragraphs are joined");

    // Shift+Left extends a selection that typing replaces.
    equal(1, EngineBridge.ICaretMove(5, CTRL), "ctrl+End");
    equal(1, EngineBridge.ICaretMove(2, SHIFT), "shift+left");
    equal("b", EngineBridge.markString(), "one character selected");

    // Undo to the end gives the original text; redo all gives the edit again.
    for (int i = 0; i < 20; ++i) EngineBridge.IRedoUndo(1);
    equal(original, allText(), "undo to the end");
    for (int i = 0; i < 20; ++i) EngineBridge.IRedoUndo(0);
    equal(edited, allText(), "redo all");

    // A string from the input method goes in at the caret.
    equal(1, EngineBridge.ICaretMove(5, CTRL), "ctrl+End");
    equal(1, EngineBridge.IInsertString("xyz", 1, 0, 3), "insert a string");
    check(allText().endsWith("abxyz"), "the string went in (" + tail(allText()) + ")");
    equal(1, EngineBridge.ICaretShow(0), "hide the caret");

    equal(1, EngineBridge.IClose(0), "IClose");
    pumpUntilIdle(100);
    equal(1, EngineBridge.IFinalize(0), "IFinalize");
    EngineBridge.IDeleteInterfaceHandle(handle);
    String[] left = folder.toFile().list();
    equal(0, left == null ? -1 : left.length, "the engine leaves the host's folder empty");
    java.nio.file.Files.deleteIfExists(folder);
  }

  private static String tail(String s) {
    return s.length() > 20 ? "..." + s.substring(s.length() - 20) : s;
  }

  // ---- search and selection in a PDF document --------------------------------

  /** The view point (x, y) of a page-unit point of page 1, through the engine. */
  private static int[] viewPoint(float x, float y) {
    int[] r = EngineBridge.pdfRectToView(1, x, y, x + 1, y + 1);
    check(r != null, "page units map to the view");
    return new int[] {r[0], r[1]};
  }

  static void pdf() throws java.io.IOException {
    EngineBridge.hostThread = Thread.currentThread();
    equal(1, EngineBridge.installHost(), "SetJNIEnv");
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("kr-host-pdf");
    String corpus = System.getProperty("kr.corpus");
    check(corpus != null, "the corpus is given");
    long handle = EngineBridge.IInitInterfaceHandle();
    equal(1, EngineBridge.ISetInterfaceHandle(handle), "a current handle");
    EngineBridge.ISetHeapSize(256);
    equal(1, start(600, 600), "start-up");
    equal(1, opened(corpus + "/pdf/pdfium-hello_world.pdf", folder), "the PDF opens");
    pumpUntilIdle(2000);
    String text = EngineBridge.pdfText(1);
    equal("Goodbye, world!\nHello, world!\n", text, "the page's text, read from the top");

    // A word found, the view stays usable; a missing one ends the search.
    check(EngineBridge.ISearchStart("world", 0, 0, 0, 0) >= 0, "a search for a word");
    pumpUntilIdle(2000);
    equal("world", EngineBridge.markString(), "the hit in view is the copied text");
    check(EngineBridge.ISearchStart("zanzibar", 0, 0, 0, 0) >= 0, "a search for a missing word");
    pumpUntilIdle(2000);
    equal("", EngineBridge.markString(), "nothing found, nothing to copy");

    // A long press on "world" of "Hello, world!" (x 53 to 81 pt, baseline
    // 150 pt from the top: page units of 300 dpi) picks the word and tells
    // the host once; the copied text is the told one.
    EngineBridge.selections.clear();
    int[] p = viewPoint(66 * 300 / 72, 146 * 300 / 72);
    check(EngineBridge.IHIDAction(0, p[0], p[1], 0, 0, 0) >= 0, "press");
    check(EngineBridge.IHIDAction(3, p[0], p[1], 0, 0, 0) >= 0, "long press");
    check(EngineBridge.IHIDAction(2, p[0], p[1], 0, 0, 0) >= 0, "lift");
    pumpUntilIdle(2000);
    equal(1, EngineBridge.selections.size(), "one selection notice: " + EngineBridge.selections);
    if (!EngineBridge.selections.isEmpty()) {
      equal("1/1/world", EngineBridge.selections.get(0), "the notice: page, one line, the word");
      equal("world", EngineBridge.markString(), "the copied text is the told one");
    }
    for (EngineBridge.Message m : EngineBridge.take()) {
      check(m.onHostThread, "message " + m + " on the host thread");
    }

    equal(1, EngineBridge.IClose(0), "IClose");
    pumpUntilIdle(100);
    equal(1, EngineBridge.IFinalize(0), "IFinalize");
    EngineBridge.IDeleteInterfaceHandle(handle);
    java.nio.file.Files.deleteIfExists(folder);
  }

  // ---- the chart functions of a workbook ------------------------------------

  private static QV.RANGE range(int row1, int col1, int row2, int col2) {
    QV.RANGE r = new QV.RANGE();
    r.nRow1 = row1;
    r.nCol1 = col1;
    r.nRow2 = row2;
    r.nCol2 = col2;
    return r;
  }

  /** A one-sheet XLSX workbook of the rows (texts and numbers), written with the JDK's zip. */
  private static void writeWorkbook(java.nio.file.Path path, Object[][] rows) throws java.io.IOException {
    final String rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    StringBuilder sheet = new StringBuilder(
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (int r = 0; r < rows.length; ++r) {
      sheet.append("<row r=\"").append(r + 1).append("\">");
      for (int c = 0; c < rows[r].length; ++c) {
        String ref = (char) ('A' + c) + Integer.toString(r + 1);
        Object v = rows[r][c];
        if (v instanceof String) {
          sheet.append("<c r=\"").append(ref).append("\" t=\"inlineStr\"><is><t>").append(v)
              .append("</t></is></c>");
        } else {
          sheet.append("<c r=\"").append(ref).append("\"><v>").append(v).append("</v></c>");
        }
      }
      sheet.append("</row>");
    }
    sheet.append("</sheetData></worksheet>");
    String[][] parts = {
      {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
          + "content-types\"><Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
          + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel
          + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
          + "main\" xmlns:r=\"" + rel + "\"><sheets><sheet name=\"One\" sheetId=\"1\" r:id=\"rId1\"/>"
          + "</sheets></workbook>"},
      {"xl/worksheets/sheet1.xml", sheet.toString()},
    };
    try (java.util.zip.ZipOutputStream zip =
        new java.util.zip.ZipOutputStream(java.nio.file.Files.newOutputStream(path))) {
      for (String[] part : parts) {
        zip.putNextEntry(new java.util.zip.ZipEntry(part[0]));
        zip.write(part[1].getBytes(java.nio.charset.StandardCharsets.UTF_8));
        zip.closeEntry();
      }
    }
  }

  /** A chart inserted from a block of a workbook's cells, re-typed, re-titled and read back. */
  static void charts() throws java.io.IOException {
    EngineBridge.hostThread = Thread.currentThread();
    equal(1, EngineBridge.installHost(), "SetJNIEnv");
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("kr-host-charts");
    java.nio.file.Path data = java.nio.file.Files.createTempDirectory("kr-host-charts-data");
    java.nio.file.Path book = data.resolve("sales-" + ProcessHandle.current().pid() + ".xlsx");
    writeWorkbook(book, new Object[][] {{"Month", "Sales", "Costs"}, {"jan", 4, 3}, {"feb", 6, 2},
        {"mar", 9, 5}, {"apr", 7, 4}});
    long handle = EngineBridge.IInitInterfaceHandle();
    equal(1, EngineBridge.ISetInterfaceHandle(handle), "a current handle");
    EngineBridge.ISetHeapSize(256);
    equal(1, start(620, 877), "start-up");
    equal(1, opened(book.toString(), folder), "the workbook opens");
    check(pumpUntilIdle(100000), "the workbook loads");

    // Nothing is selected yet: the queries answer 0 and say so in nResult.
    QV.CHART_INFO none = new QV.CHART_INFO();
    none.nResult = 7;
    equal(0, EngineBridge.IGetChartInfo(none), "no chart to describe");
    equal(0, none.nResult, "nResult of the empty query");
    equal(0, EngineBridge.IGetChartInfo(null), "a null host object");

    // Columns of the block A1:C5, series in columns, with titles.
    QV.RANGE block = range(0, 0, 4, 2);
    equal(1, EngineBridge.ISheetInsertChart(0, block, 1, "Sales", "Month", "Amount", 4, 0, 0, 0, 1,
        0, 0, 1), "the insertion is queued");
    check(pumpUntilIdle(100000), "the insertion runs");
    QV.CHART_INFO info = new QV.CHART_INFO();
    equal(1, EngineBridge.IGetChartInfo(info), "the new chart is selected");
    equal(1, info.nResult, "nResult");
    equal(0, info.nChart, "a column chart");
    equal("Sales", info.szTitle, "title");
    equal("Month", info.szXAxis, "category axis title");
    equal("Amount", info.szYAxis, "value axis title");
    equal(1, info.nSeriesIn, "series in columns");
    check(java.util.Arrays.equals(new int[] {0, 0, 4, 2}, java.util.Arrays.copyOf(info.tRange.values(), 4)),
        "the chart's range " + java.util.Arrays.toString(info.tRange.values()));
    check(info.bPlotVisOnly, "visible cells only");

    // The insert-all function re-types the selected chart: no second chart.
    equal(1, EngineBridge.ISheetInsertAllChart(3, 2, block, 1, "Sales", "Month", "Amount", 4, 0,
        0, 1), "the re-typing is queued");
    check(pumpUntilIdle(100000), "the re-typing runs");
    QV.CHART_TYPE_INFO type = new QV.CHART_TYPE_INFO();
    equal(1, EngineBridge.IGetAllChartInfo(type), "the re-typed chart is still selected");
    equal(3, type.nMainType, "main type");
    equal(2, type.nSubType, "subtype");
    equal("Sales", type.szTitle, "the title stays");

    // Title and borders: the title hidden, the plot area framed.
    QV.CHART_TITLE_INFO title = new QV.CHART_TITLE_INFO();
    equal(1, EngineBridge.IGetChartTitleInfo(title), "the title query");
    check(title.bShowTitle, "the title shows");
    equal(1, EngineBridge.IChartTitleInfo(title.nChart, title.nChartStyle, 0, 1, 1, 1),
        "the title change is queued");
    check(pumpUntilIdle(100000), "the title change runs");
    QV.CHART_TITLE_INFO after = new QV.CHART_TITLE_INFO();
    equal(1, EngineBridge.IGetChartTitleInfo(after), "the title query again");
    check(!after.bShowTitle, "the title is hidden");
    check(after.bShowPlotBorder, "the plot area is framed");
    for (EngineBridge.Message m : EngineBridge.take()) {
      check(m.onHostThread, "message " + m + " on the host thread");
    }

    equal(1, EngineBridge.IClose(0), "IClose");
    pumpUntilIdle(100);
    equal(1, EngineBridge.IFinalize(0), "IFinalize");
    EngineBridge.IDeleteInterfaceHandle(handle);
    java.nio.file.Files.deleteIfExists(book);
    java.nio.file.Files.deleteIfExists(data);
    String[] left = folder.toFile().list();
    equal(0, left == null ? -1 : left.length, "the engine leaves the host's folder empty");
    java.nio.file.Files.deleteIfExists(folder);
  }

  public static void main(String[] args) {
    String[] groups = args.length > 0 ? args
        : new String[] {"binding", "strings", "callbacks", "threads", "scaler", "converters",
            "settings", "lifecycle"};
    for (String group : groups) {
      current = group;
      int before = failures;
      try {
        switch (group) {
          case "binding": binding(); break;
          case "strings": strings(); break;
          case "callbacks": callbacks(); break;
          case "threads": threads(); break;
          case "scaler": scaler(); break;
          case "converters": converters(); break;
          case "settings": settings(); break;
          case "lifecycle": lifecycle(); break;
          case "document": document(); break;
          case "editing": editing(); break;
          case "charts": charts(); break;
          case "pdf": pdf(); break;
          case "hostfunctions": HostFunctionsTest.run(); break;
          case "shapes": ShapePropertiesTest.run(); break;
          case "viewqueries": HostQueriesTest.viewQueries(); break;
          case "wordqueries": WordQueriesTest.run(); break;
          case "slidequeries": SlideQueriesTest.run(); break;
          default: check(false, "unknown group"); break;
        }
      } catch (Throwable t) {
        check(false, "threw " + t);
        t.printStackTrace(System.out);
      }
      System.out.println((failures == before ? "ok " : "FAILED ") + group);
    }
    System.exit(failures == 0 ? 0 : 1);
  }
}
