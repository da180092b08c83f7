package com.corvane.office.qvengine;

import android.graphics.Bitmap;
import java.util.List;

/**
 * The shape-format panel from a real JVM: the host's group objects filled as the host fills them
 * (colours in long fields, flags in booleans, the arrow and picture details in their nested
 * objects, a fill bitmap) go through ISetShapeProperty, and the getters write every field of their
 * objects. With a workbook open the record reaches the engine (which works on it between a busy
 * and an idle notice) unless its fill bitmap is of a format the engine does not take, which sends nothing. The JVM
 * runs with -Xcheck:jni: a wrong field type, a pending exception or a leaked local reference
 * fails the run.
 */
final class ShapePropertiesTest {
  private ShapePropertiesTest() {}

  /** Every group filled with values a panel sends. */
  private static final class Groups {
    QV.SHAPE_QUICK_STYLE quick = new QV.SHAPE_QUICK_STYLE();
    QV.SHAPE_FILL fill = new QV.SHAPE_FILL();
    QV.SHAPE_LINE_COLOR lineColor = new QV.SHAPE_LINE_COLOR();
    QV.SHAPE_LINE_STYLE lineStyle = new QV.SHAPE_LINE_STYLE();
    QV.SHAPE_SHADOW shadow = new QV.SHAPE_SHADOW();
    QV.SHAPE_REFLECTION reflection = new QV.SHAPE_REFLECTION();
    QV.SHAPE_GLOW glow = new QV.SHAPE_GLOW();
    QV.SHAPE_SOFTEDGE softEdge = new QV.SHAPE_SOFTEDGE();
    QV.SHAPE_3D_FORMAT format3D = new QV.SHAPE_3D_FORMAT();
    QV.SHAPE_3D_ROTATION rotation3D = new QV.SHAPE_3D_ROTATION();
    QV.SHAPE_PICTURE_CORRECTION correction = new QV.SHAPE_PICTURE_CORRECTION();
    QV.SHAPE_CROPPING cropping = new QV.SHAPE_CROPPING();
    QV.SHAPE_SIZE size = new QV.SHAPE_SIZE();

    Groups(int fillSelector, Bitmap bitmap) {
      quick.nQuickStyleFrameType = 0;
      quick.nShapePreset = 49;
      fill.nFillSelector = fillSelector;
      fill.nSolidColor = 0xFF336699L;
      fill.nSolidTransparency = 20;
      fill.nGradientStartColor = 0xFF0000L;
      fill.nGradientEndColor = 0x00FF00L;
      fill.nGradientType = 1;
      fill.nGradientDirection = 4;
      fill.stPictureTextureDetail.nPictureTextureType = 3;
      fill.stPictureTextureDetail.szPictureFilePath = null;
      fill.stPictureTextureDetail.pBitmapData = bitmap;
      lineColor.nLineColorSelector = 1;
      lineColor.nSolidColor = 0x102030L;
      lineStyle.nWidth = 40;
      lineStyle.nCompoundType = 1;
      lineStyle.nDashType = 2;
      lineStyle.stArrow.nBeginType = 2;
      lineStyle.stArrow.nEndType = 5;
      shadow.nPreset = 1;
      shadow.nColor = 0;  // the automatic colour on the way in
      shadow.nTransparency = 60;
      shadow.nSize = 100f;
      shadow.nBlur = 4f;
      shadow.nAngle = 45f;
      shadow.nDistance = 3f;
      reflection.nPreset = 2;
      reflection.nSize = 35f;
      glow.nPreset = 6;
      glow.nColor = 0x4D50C0L;
      glow.nSize = 8f;
      softEdge.nPreset = 1;
      softEdge.nSize = 2.5f;
      format3D.nBevelTopType = 5;
      format3D.nBevelBottomType = 6;
      format3D.nBackDepth = 12f;
      rotation3D.nPreset = 4;
      rotation3D.nXRotation = 315f;
      correction.nBrightness = -20f;
      correction.nContrast = 40f;
      cropping.nCropSelector = 0;
      size.nWidth = 25.4f;
      size.nHeight = 12.7f;
      size.nRotation = 30f;
      size.bFlip = true;
      size.nRotationPreset = 0;
    }

    void send(int mask) {
      EngineBridge.ISetShapeProperty(mask, quick, fill, lineColor, lineStyle, shadow, reflection, glow,
          softEdge, format3D, rotation3D, correction, null, null, cropping, size);
    }
  }

  /** The commands the engine worked on since the last call (busy notices, answers for event 342). */
  private static int shapeAnswers() {
    int n = 0;
    boolean idle = false;
    for (int i = 0; i < 400 && !idle; ++i) {
      if (EngineBridge.ITimer() == -256) break;
      List<EngineBridge.Message> got = EngineBridge.take();
      for (EngineBridge.Message m : got) {
        // The engine works on a command between a busy (9) and an idle (10) notice.
        if (m.event == 342 || m.code == 9) ++n;
        if (m.code == 10) idle = true;
      }
    }
    return n;
  }

  /** The getters into fresh objects: each field the cleared group gives. */
  private static void readClearedGroups(String state) {
    QV.SHAPE_FILL fill = new QV.SHAPE_FILL();
    fill.nFillSelector = 3;
    fill.nSolidColor = 77;
    EngineBridge.IGetShapeFillInfo(fill);
    HostTestMain.equal(0, fill.nFillSelector, state + ": no fill kind");
    // The engine's colour 0 comes back opaque black, sign-extended.
    HostTestMain.equal((long) 0xFF000000, fill.nSolidColor, state + ": the cleared colour");
    HostTestMain.equal((long) 0xFF000000, fill.nGradientEndColor, state + ": the cleared end colour");

    QV.SHAPE_LINE_STYLE line = new QV.SHAPE_LINE_STYLE();
    line.nWidth = 9;
    line.stArrow.nEndType = 4;
    EngineBridge.IGetShapeLineStyleInfo(line);
    HostTestMain.equal(0, line.nWidth, state + ": no line width");
    HostTestMain.equal(0, line.stArrow.nEndType, state + ": the nested arrow written too");

    QV.SHAPE_SIZE size = new QV.SHAPE_SIZE();
    size.bFlip = true;
    size.nWidth = 5f;
    EngineBridge.IGetShapeSizeInfo(size);
    HostTestMain.equal(false, size.bFlip, state + ": the flip flag");
    HostTestMain.equal(0f, size.nWidth, state + ": the width");

    QV.SHAPE_QUICK_STYLE quick = new QV.SHAPE_QUICK_STYLE();
    quick.nQuickStyleFrameType = 2;
    EngineBridge.IGetShapeQuickStyleInfo(quick);
    HostTestMain.equal(2, quick.nQuickStyleFrameType, state + ": the frame kind asked for stays");

    EngineBridge.IGetShapeLineColorInfo(new QV.SHAPE_LINE_COLOR());
    EngineBridge.IGetShapeShadowInfo(new QV.SHAPE_SHADOW());
    EngineBridge.IGetShapeReflectionInfo(new QV.SHAPE_REFLECTION());
    EngineBridge.IGetShapeGlowInfo(new QV.SHAPE_GLOW());
    EngineBridge.IGetShapeSoftEdgeInfo(new QV.SHAPE_SOFTEDGE());
    EngineBridge.IGetShape3DFormatInfo(new QV.SHAPE_3D_FORMAT());
    EngineBridge.IGetShape3DRotationInfo(new QV.SHAPE_3D_ROTATION());
    EngineBridge.IGetShapePictureCorrectionInfo(new QV.SHAPE_PICTURE_CORRECTION());

    QV.GRADIENT_DRAW_COLOR shades = new QV.GRADIENT_DRAW_COLOR();
    shades.lSelectedColor = 0x808080L;
    shades.bBright = true;
    shades.bSupport = true;
    EngineBridge.IGetGradientDrawColorInfo(shades);
    HostTestMain.equal(false, shades.bSupport, state + ": no object, no shades");
    HostTestMain.equal(0L, shades.lColor1, state + ": the shades stay as they were");

    // Objects of another class and null objects are passed over.
    EngineBridge.IGetShapeFillInfo(new Object());
    EngineBridge.IGetShapeSizeInfo(null);
  }

  static void run() throws java.io.IOException {
    EngineBridge.hostThread = Thread.currentThread();
    HostTestMain.equal(1, EngineBridge.installHost(), "SetJNIEnv");
    java.nio.file.Path folder = java.nio.file.Files.createTempDirectory("kr-host-shapes");
    String corpus = System.getProperty("kr.corpus");
    HostTestMain.check(corpus != null, "the corpus is given");
    long handle = EngineBridge.IInitInterfaceHandle();
    HostTestMain.equal(1, EngineBridge.ISetInterfaceHandle(handle), "a current handle");
    EngineBridge.ISetHeapSize(256);
    HostTestMain.equal(1, HostTestMain.start(620, 877), "start-up");
    HostTestMain.pumpUntilIdle(200);

    readClearedGroups("nothing open");
    new Groups(1, null).send(0x7FFF);
    new Groups(3, new Bitmap(4, 4, Bitmap.FORMAT_RGBA_8888)).send(0x2);
    HostTestMain.pumpUntilIdle(200);
    EngineBridge.take();

    HostTestMain.equal(1, HostTestMain.opened(corpus + "/xlsx/WithDrawing.xlsx", folder), "the workbook opens");
    HostTestMain.pumpUntilIdle(20000);
    EngineBridge.take();

    // Every group, each fill kind: the record reaches the engine.
    for (int selector = 0; selector <= 4; ++selector) {
      new Groups(selector, null).send(0x7FFF);
      HostTestMain.check(shapeAnswers() > 0, "fill kind " + selector + " reaches the engine");
    }
    // A fill bitmap the engine takes is sent with its pixels locked and unlocked again; one of
    // a format it does not take, or one recycled, sends nothing.
    Bitmap pixels = new Bitmap(8, 8, Bitmap.FORMAT_RGB_565);
    new Groups(3, pixels).send(0x2);
    HostTestMain.check(shapeAnswers() > 0, "a 565 fill bitmap is sent");
    new Groups(3, new Bitmap(8, 8, 3)).send(0x2);
    HostTestMain.equal(0, shapeAnswers(), "a bitmap of another format sends nothing");
    Bitmap recycled = new Bitmap(8, 8, Bitmap.FORMAT_RGBA_8888);
    recycled.recycle();
    new Groups(3, recycled).send(0x2);
    HostTestMain.equal(0, shapeAnswers(), "a recycled bitmap sends nothing");
    // The bitmap is a picture fill only: other fill kinds ignore it.
    new Groups(1, recycled).send(0x2);
    HostTestMain.check(shapeAnswers() > 0, "a solid fill ignores the bitmap");
    // Missing group objects read as zero groups.
    EngineBridge.ISetShapeProperty(0x7FFF, null, null, null, null, null, null, null, null, null, null, null,
        null, null, null, null);
    HostTestMain.check(shapeAnswers() > 0, "a record of empty groups is sent");
    HostTestMain.check(EngineBridge.ISetCroppingMode(1, 0) != -259, "the cropping record has a handler");
    shapeAnswers();

    // No object is selected: the queries read the cleared groups.
    readClearedGroups("a workbook");
    HostTestMain.equal(1, EngineBridge.IClose(0), "IClose");
    HostTestMain.pumpUntilIdle(200);
    HostTestMain.equal(1, EngineBridge.IFinalize(0), "IFinalize");
    EngineBridge.IDeleteInterfaceHandle(handle);
    java.nio.file.Files.deleteIfExists(folder);
  }
}
