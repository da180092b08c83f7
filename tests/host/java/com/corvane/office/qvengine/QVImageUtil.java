package com.corvane.office.qvengine;

import android.graphics.Bitmap;
import java.util.ArrayList;
import java.util.List;

/** The host's image utility: makes and scales RGB 565 bitmaps (nearest neighbour). */
public final class QVImageUtil {
  public final List<Bitmap> made = new ArrayList<>();
  public int createCalls;
  public int createFormat = Bitmap.FORMAT_RGB_565;
  public boolean scaleAnswersNull;
  public boolean createThrows;

  public Bitmap CreateBitmap(int width, int height) {
    ++createCalls;
    if (createThrows) throw new OutOfMemoryError("no bitmap memory");
    Bitmap b = new Bitmap(width, height, createFormat);
    made.add(b);
    return b;
  }

  public Bitmap ScaleBitmap(Bitmap source, int width, int height) {
    if (scaleAnswersNull) return null;
    // Like the platform's scaler: the same bitmap when the size does not change.
    if (width == source.mWidth && height == source.mHeight) return source;
    Bitmap b = new Bitmap(width, height, Bitmap.FORMAT_RGB_565);
    made.add(b);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        b.setPixel(x, y, source.getPixel(x * source.mWidth / width, y * source.mHeight / height));
      }
    }
    return b;
  }

  public boolean allRecycled() {
    for (Bitmap b : made) if (!b.isRecycled()) return false;
    return true;
  }
}
