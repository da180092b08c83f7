package android.graphics;

import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/** The test host's bitmap: what the engine's bitmap layer reads, pixels in a direct buffer. */
public final class Bitmap {
  public static final int FORMAT_RGBA_8888 = 1;
  public static final int FORMAT_RGB_565 = 4;

  public final int mWidth;
  public final int mHeight;
  public final int mRowBytes;
  public final int mFormat;
  public ByteBuffer mBuffer; // null once recycled

  public Bitmap(int width, int height, int format) {
    mWidth = width;
    mHeight = height;
    mFormat = format;
    mRowBytes = width * (format == FORMAT_RGBA_8888 ? 4 : 2);
    mBuffer = ByteBuffer.allocateDirect(Math.max(1, mRowBytes * height)).order(ByteOrder.nativeOrder());
  }

  public boolean isRecycled() {
    return mBuffer == null;
  }

  public void recycle() {
    mBuffer = null;
  }

  public short getPixel(int x, int y) {
    return mBuffer.getShort(y * mRowBytes + x * 2);
  }

  public void setPixel(int x, int y, short value) {
    mBuffer.putShort(y * mRowBytes + x * 2, value);
  }
}
