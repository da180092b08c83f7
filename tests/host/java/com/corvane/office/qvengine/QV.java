package com.corvane.office.qvengine;

/** The host's record classes, as the engine looks them up. */
public final class QV {
  private QV() {}

  /** A cell range and its rectangle on screen. */
  public static final class RANGE {
    public int nRow1, nCol1, nRow2, nCol2, nLeft, nTop, nRight, nBottom;

    public int[] values() {
      return new int[] {nRow1, nCol1, nRow2, nCol2, nLeft, nTop, nRight, nBottom};
    }
  }

  /** A range class of an older host, without the rectangle's bottom. */
  public static final class OLD_RANGE {
    public int nRow1, nCol1, nRow2, nCol2, nLeft, nTop, nRight;
  }

  /** A bookclip: its name and the file it belongs to. */
  public static final class BOOKCLIP {
    public String szClipName;
    public String szFilePath;
  }

  /** The chart-information object the chart query fills. */
  public static final class CHART_INFO {
    public int nResult, nType, nChart, nSeriesIn, nLegend, nDimension, nChartStyle;
    public RANGE tRange = new RANGE();
    public String szTitle, szXAxis, szYAxis;
    public boolean bStacked, bPercent, bCluster, bExternData, bPlotVisOnly;
  }

  /** The chart-type object: main type and subtype in place of the chart and its options. */
  public static final class CHART_TYPE_INFO {
    public int nResult, nType, nMainType, nSubType, nSeriesIn, nLegend, nChartStyle;
    public RANGE tRange = new RANGE();
    public String szTitle, szXAxis, szYAxis;
    public boolean bExternData, bPlotVisOnly;
  }

  /** The chart's title and borders. */
  public static final class CHART_TITLE_INFO {
    public int nResult, nType, nChart, nChartStyle;
    public boolean bShowTitle, bShowPlotBorder, bPlotVisOnly, bShowChartBorder;
  }

  /** The formula error of a cell and where its indicator is. */
  public static final class SHEET_FORMULA_ERR_INFO {
    public int nErrorType = -1;
    public RANGE tIndicatorPos = new RANGE();
  }

  // The shape-format panel's groups (field names as the engine reads them;
  // colours in long fields).
  public static final class SHAPE_QUICK_STYLE {
    public int nQuickStyleFrameType, nShapePreset, nLinePreset, nPicturePreset;
  }

  public static final class SHAPE_FILL_PICTURE_TEXTURE_DETAIL {
    public int nPictureTextureType;
    public String szPictureFilePath;
    public android.graphics.Bitmap pBitmapData;
  }

  public static final class SHAPE_FILL {
    public int nFillSelector, nSolidTransparency, nGradientType, nGradientDirection, nGradientAngle;
    public int nPictureTransparency;
    public long nSolidColor, nGradientStartColor, nGradientEndColor;
    public SHAPE_FILL_PICTURE_TEXTURE_DETAIL stPictureTextureDetail = new SHAPE_FILL_PICTURE_TEXTURE_DETAIL();
  }

  public static final class SHAPE_LINE_COLOR {
    public int nLineColorSelector, nSolidTransparency, nGradientPresetColors, nGradientType, nGradientDirection;
    public int nGradientAngle, nGradientStopNumbers;
    public long nSolidColor;
  }

  public static final class SHAPE_LINE_STYLE {
    public static final class SHAPE_LINE_ARROW {
      public int nBeginType, nEndType, nBeginSize, nEndSize;
    }

    public int nWidth, nCompoundType, nDashType, nCapType, nJoinType;
    public SHAPE_LINE_ARROW stArrow = new SHAPE_LINE_ARROW();
  }

  public static final class SHAPE_SHADOW {
    public int nPreset, nTransparency;
    public long nColor;
    public float nSize, nBlur, nAngle, nDistance;
  }

  public static final class SHAPE_REFLECTION {
    public int nPreset, nTransparency;
    public float nSize, nDistance, nBlur;
  }

  public static final class SHAPE_GLOW {
    public int nPreset, nTransparency;
    public long nColor;
    public float nSize;
  }

  public static final class SHAPE_SOFTEDGE {
    public int nPreset;
    public float nSize;
  }

  public static final class SHAPE_3D_FORMAT {
    public int nBevelTopType, nBevelBottomType, nSurfaceMaterial, nSurfaceLight;
    public float nBevelTopWidth, nBevelTopHeight, nBevelBottomWidth, nBevelBottomHeight, nBackDepth, nContourSize;
    public float nSurfaceAngle;
    public long nDepthColor, nContourColor;
  }

  public static final class SHAPE_3D_ROTATION {
    public int nPreset, n3DCameraType, nObjectPos;
    public float nXRotation, nYRotation, nZRotation, nPerspectiveAngle;
  }

  public static final class SHAPE_PICTURE_CORRECTION {
    public float nBrightness, nContrast;
  }

  public static final class SHAPE_CROPPING {
    public int nCropSelector, bCroppingMode, bCroppingApply, nShape;
    public float nPicturePositionWidth, nPicturePositionHeight, nPicturePositionOffsetX, nPicturePositionOffsetY;
    public float nCropPositionWidth, nCropPositionHeight, nCropPositionLeft, nCropPositionTop;
  }

  public static final class SHAPE_SIZE {
    public float nWidth, nHeight, nRotation;
    public boolean bFlip, bMirror;
    public int nRotationPreset;
  }

  public static final class GRADIENT_DRAW_COLOR {
    public long lSelectedColor, lColor1, lColor2, lColor3;
    public boolean bBright, bSupport;
  }

  /** The view's configuration and its scroll possibilities. */
  public static final class CONFIG_INFO {
    public static final class SCROLLINFO {
      public boolean possibleScrollLeft, possibleScrollUp, possibleScrollRight, possibleScrollDown;
      public boolean possibleScrollPrevPage, possibleScrollNextPage;
    }

    public int nCurPage, nTotalPages, bBGLoad, nZoomRatio, nRotateAngle, nMinZoom, nMaxZoom, nReflowState;
    public int nZoomLevel, bContinuousMode, nFitToWidthZoomValue, nFitToHeightZoomValue, nDocExtType, nOnlyOnePage;
    public SCROLLINFO scrollInfo = new SCROLLINFO();
  }

  /** The viewer properties and the page map's. */
  public static final class PROPERTIES {
    public static final class PAGEMAPPROPERTIES {
      public int bExternalPagemap, bBluringPagemap, nPagemapWidth, nPagemapHeight;
    }

    public int byPageEdgeWidth, byPageEdgePosition, bPageOutline, dwBgColor, dwEdgeColor, dwOutlineColor;
    public int dwPageMapColor, dwPageMapViewColor, nUseBookmark, nBookmarkType, nScrollType, nFrameBufferSwap;
    public int bMakeThumbnailImage, nMakeThumbnailPages, bVariableScale, bFixedWidth, nThumbnailPercent;
    public int nSearchMarkingMode, bDrawDirtyBitmap, bDualDisplay, nZoomPhase, nGrayLevelForImage, nDefLineSpace;
    public int nDefAlignment, nDefCharSpace, nMaxBookclipValue, nPageMargin, nSeperateModeAtComics;
    public int bUseOriginImageAtComics, nDirectionAtComics, dwSearchMarkSelectColor;
    public PAGEMAPPROPERTIES pagemapProperties = new PAGEMAPPROPERTIES();
  }
}
