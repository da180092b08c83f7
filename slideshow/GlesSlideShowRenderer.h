// GlesSlideShowRenderer: the slide show's OpenGL ES 2.0 renderer behind the
// view's GlesSlideShow. One program draws every transition; four textures
// hold the old slide, the new slide and the two object layers of the layered
// transitions. A station (one slide change) starts with initStation or
// updateStation and advances one frame per nextStation, its progress taken
// from the engine clock, until its duration has passed; a wait after it moves
// the show on by itself when the slide says so.
//
// Pictures are the engine's packed 16-bit RGB 565 DIBs, rows top first and
// packed without padding; textures get them bottom row first, so texture
// coordinate (x/W, y/H) shows slide pixel (x, H - 1 - y) in the y-up frame
// of the show.
//
// All operations run on the thread that owns the current GL context; the
// object takes no locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kwp/view/GlesSlideShow.h"

class GlesSlideShowRenderer : public GlesSlideShow {
 public:
  GlesSlideShowRenderer();
  ~GlesSlideShowRenderer() override;

  // ---- GlesSlideShow ----
  uint8_t initStation(KrBitmapInfoHeader* target, int32_t x, int32_t y, KrDib* slideBitmap,
                      int32_t sfType, int32_t nDuration, uint8_t bAdvanceOnClick,
                      int32_t nAfterTime, uint8_t bAutoAdvance, intptr_t hNotify) override;
  uint8_t updateStation(int32_t sfType, int32_t nDuration, uint8_t bAdvanceOnClick,
                        int32_t nAfterTime, uint8_t bAutoAdvance, int32_t direction) override;
  uint8_t nextStation() override;
  void stopStation(bool notify) override;
  void destroy() override;
  bool isEffect() const override;
  bool isPlaying() const override;
  bool canPlay() const override;
  KrDib* slideBitmap() override { return m_pSlideBitmap; }
  bool isFinishWait() override;
  void createTextureSlots() override;
  void clearTextureSlots() override;
  KrDib* textureSlot(int32_t index) override;
  void setHost(const GlesShowHost* host) override;
  bool isWaiting() const override { return m_isWaiting != 0; }
  bool isReverse() const override { return m_bReverse != 0; }
  int32_t animatedPictureCount() const override {
    return m_animSet.textures.empty() ? 0 : m_nAnimPictures;
  }

  // ---- object-animation station (GlesSlideShowAnimation.cpp) ----
  void clearAnimation(bool freeTextures) override;
  void setFrameAnimating() override { m_bFrameAnimating = 1; }
  std::vector<SlideAnimationItem>* animEntries() override { return &m_animEntries; }
  PictureSet* animSet() override { return &m_animSet; }
  PictureSet* staticSet() override { return &m_staticSet; }
  KrDib* bgPicture() override { return &m_bgPicture; }
  void prepareAnimation() override;
  void buildGroups() override;
  std::vector<KrDib*>* addPicturePairs(int32_t n) override;
  KrDib* altPicture(int32_t index) override;
  bool needsAltPicture(int32_t index) const override;
  bool isKind68Emphasis(int32_t index) const override;
  void setToAnimation(bool on) override { m_bToAnimation = on ? 1 : 0; }
  uint8_t startAnimation(int32_t sfType, int32_t nDuration, uint8_t bAdvanceOnClick,
                         int32_t nAfterTime, uint8_t bAutoAdvance) override;
  bool uploadAnimationTextures();
  uint8_t animationStep();
  uint8_t drawEntry(int32_t i);
  void drawStaticObject(int32_t i);
  void drawCurrentObject(float x, float y);
  // The changed look of the current record at opacity a, (w, h) its size.
  void drawAlt(float a, float w, float h);
  static void randomEntryKind(SlideAnimationItem* record);
  // The effects of the record kinds (GlesSlideShowObjectEffects.cpp).
  void runObjectEffect();
  void drawEmphasisEffect();
  void drawFadeFlightZoomEffect();
  void drawMotionEffect();  // GlesSlideShowObjectMotions.cpp
  // Reveals (GlesSlideShowObjectReveals.cpp): pieces of the current
  // picture, in picture pixels from its lower-left corner.
  void drawRevealEffect();
  void drawPictureQuad(const float* c1, const float* c2, const float* c3, const float* c4,
                       bool bind);
  void drawPictureRect(float x0, float y0, float x1, float y1);
  void drawPictureRing(const float* points, float k, int32_t n, bool centred);
  void drawObjectFan(const float* positions, const float* texCoords, int32_t count);
  // Whether the current record's picture reached the GL.
  bool currentPictureUploaded() const;
  const int16_t* buildShuffle(int32_t n);
  const int16_t* buildBlockShuffle(int32_t n, int32_t block);
  const int16_t* buildWindowShuffle(int32_t n, int32_t rowLen, int32_t window);
  // Cells of the tiled transitions: a pointy-topped hexagon of height s and
  // a rhombus; with `flip` the picture is mirrored left to right in them.
  void drawHexCell(float cx, float cy, float s, bool flip);
  void drawDiamondCell(float cx, float cy, float hw, float hh, bool flip);
  // The top fifth of the slide one pixel row at a time, fading out (the
  // reflections of the gallery).
  void drawFadingEdgeRows();
  // A fan morphed between flat points (x, y pairs) and a shape (x, y in
  // pixels, z in units of H), drawn and drawn again turned half about the
  // slide centre; false when its arrays cannot be had.
  bool drawMorphedFan(const float* shape, const float* flat, const int16_t* indices, int32_t count);

  // ---- the effect record of a station, in the slide's order ----
  struct Effect {
    int32_t sfType;
    int32_t nDuration;
    int32_t bAdvanceOnClick;  // low byte: carried, not read
    int32_t nAfterTime;
    uint8_t bAutoAdvance;
  };

  // False for the layered ids (59 to 62, 104 to 125).
  static bool SlideTransitionIsPlain(int32_t id);
  // 16-bit pixels into RGB (3 bytes) or RGBA (4 bytes) rows, bottom row
  // first; the alpha from an 8-bit plane of the same rows or the constant.
  static void convertRgb565(uint8_t* dest, const KrBitmapInfoHeader* dib, int32_t width,
                            int32_t height);
  static void convertRgb565Alpha(uint8_t* dest, const KrBitmapInfoHeader* dib, int32_t width,
                                 int32_t height, const uint8_t* alpha, uint8_t constantAlpha);
  // Column-major 4 x 4 matrices.
  static void buildRotationMatrix(float angle, float x, float y, float z, float* out);
  static void multiplyMatrix(const float* a, const float* b, float* out);

  // The conversion buffer: at least `size` bytes (null for 0 or when memory
  // runs out; the buffer then stays as it was). It only grows.
  uint8_t* pixelBuffer(size_t size);

  // ---- program (GlesSlideShowProgram.cpp) ----
  // Builds and selects the program: false when a shader does not compile or
  // the program does not link (nothing is kept then).
  bool initGLES2();
  // One compiled shader, or 0.
  static uint32_t GlesCompileShader(uint32_t type, const char* source);

  // ---- step helpers and toolkit (GlesSlideShowToolkit.cpp) ----
  void resetFrame();
  void setCameraDistance(float distance);
  void setPosOffset(float x, float y, float z);
  void addPosOffset(float dx, float dy, float dz);
  float bounceValue(float scale, float t);
  // A corner: x, y, z in slide pixels, then the slide-picture point (tx, ty)
  // whose colour it shows.
  struct Corner {
    float x, y, z, tx, ty;
  };
  // One textured quad from four corners; `flip` takes the other winding and
  // diagonal for the page turns (ids 139 to 142) and changes nothing else.
  void drawQuad3D(const Corner& c1, const Corner& c2, const Corner& c3, const Corner& c4,
                  bool flip);
  void bindTextureUnits();
  void drawFanArrays(const float* positions, const float* texCoords, int32_t count);
  void drawInterleavedQuad(const float* vertices);
  void drawFullSlide();
  void drawFullThenBind(uint32_t textureA, uint32_t textureB);
  void drawRect(float x0, float y0, float x1, float y1, bool flip = false);
  void drawQuadCorners(const float* c1, const float* c2, const float* c3, const float* c4,
                       bool flip);
  void setRotationPivot(float x, float y, float depth, bool aspect);
  void setModelViewProjection(float ax, float ay, float az, float push);
  void set2DScale(float sx, float sy, float cx, float cy);
  float directedProgress() const { return m_bReverse ? 1.0f - m_fProgress : m_fProgress; }
  bool buildStepTable(int32_t mode, int32_t n, int32_t total);
  const float* buildEllipseTable(int32_t n, float a, float b);
  void* ensureBuffer(void** buffer, size_t capacityBytes, size_t bytes);
  void markSlowFirstStep(int32_t id);
  void freeScratch();
  void setUniform1(int32_t location, float v);

  // ---- transitions ----
  void none();
  void drawFadeTransition();
  void drawCutThroughBlack();
  void drawFlashTransition();
  void drawLayerWipeTransition();
  void drawWipeTransition();
  void drawSplitTransition();
  void drawShapeTransition();
  void drawWheelTransition();
  void drawPushTransition();
  void drawSpinZoomTransition();
  void drawZoomTransition();
  void drawSwapTransition();
  void drawRippleTransition();
  void drawDissolveTransition();     // GlesSlideShowTiles.cpp
  void drawRandomBarsTransition();
  void drawCombTransition();
  void drawPrismStripsTransition();
  void drawCheckerFlipTransition();
  void drawCellSweepFlipTransition();
  void drawHexFlyTransition();
  // The 3-D transitions.
  void drawTiltSlideOut();  // GlesSlideShowTilt.cpp
  void drawTiltSlideIn();
  void tiltTimes(int32_t* t, int32_t* T, int32_t* t1, int32_t* t2) const;
  void tiltDirection(float* dx, float* dy) const;
  float tiltTravel(float r) const;
  void drawLayerSlide();  // GlesSlideShowLayerMotion.cpp
  void drawLayerZoom();
  void drawLayerDoors();
  // Cross-fades the backgrounds at the raw progress and gives the incoming
  // and outgoing content layers of the station's direction.
  void crossFadeBackgrounds(int32_t* in, int32_t* out);
  void drawCubeTurn();  // GlesSlideShowCube.cpp
  void drawPageLift();  // GlesSlideShowPageLift.cpp
  void drawPageTurn();  // GlesSlideShowPageTurn.cpp
  // Bends a corner of the turning page about its roll; y never changes.
  void rollVertex(float q, float P, float x0, float s, Corner* c, float n, float m) const;
  void drawCurlIn();  // GlesSlideShowCurl.cpp
  void drawCurlOff();
  // Rolls a corner about the cylinder of radius r whose axis is the fold
  // line of slope m at k of the sweep `span`.
  void curlVertex(float k, float m, float span, Corner* corner, float r) const;
  // Draws the moving picture in bands across the fold line; `tiltIn` tilts
  // every corner about the top edge as the unrolling slide does.
  void curlSweep(float k, int32_t moving, bool tiltIn);
  void drawPaperPlane();  // GlesSlideShowPaperPlane.cpp
  void drawFanLift();     // GlesSlideShowGridWarp.cpp
  void drawCurtains();
  // The eased step table at the phase fraction num / len (1,001 entries,
  // total 5,000): rising from 0 to 1, and its mirror falling into 1.
  float easeIn(float num, float len) const;
  float easeOut(float num, float len) const;
  void drawClothFlyAway();  // GlesSlideShowCloth.cpp
  void drawCrumple();       // GlesSlideShowFold.cpp
  void drawPaperBird();
  void drawShatter();  // GlesSlideShowShatter.cpp
  // Whole slides turned (GlesSlideShowDoors.cpp).
  void drawDoorsTransition();
  void drawBoxTurnTransition();
  void drawCardFlipTransition();
  void drawTileVortexTransition();  // GlesSlideShowVortex.cpp
  void drawShredTransition();
  void freeShredTable();
  void drawGalleryTransition();  // GlesSlideShowGallery.cpp
  void drawLayerGalleryTransition();
  // Where the gallery's wall stands at this step: the phase (0 turning
  // away, 1 sliding, 2 turning back), its turn in degrees, the eased offset
  // of the slide phase, the spacing of the slides and the side they move to
  // (1 right, -1 left), and the x of the vertical axis the wall turns
  // about; false when the step table cannot be had.
  struct GalleryPose {
    int32_t phase = 0;
    float angle = 0, off = 0, dist = 0, sign = 1, pivotX = 0;
  };
  bool galleryPose(GalleryPose* pose);
  void drawWheelSwingTransition();  // GlesSlideShowContentTurn.cpp
  void drawCentreTurnTransition();
  void drawBoxFaceTurnTransition();

  // ---- station control (GlesSlideShowStation.cpp) ----
  void stopInternal(int32_t mode);
  // Draws the frame of the station's id; false when no renderer is built for
  // it (the station then ends at once).
  bool drawEffect(int32_t id);
  // Whether a renderer is built for the id.
  static bool HasRenderer(int32_t id);

  // ---- texture uploads ----
  bool setCurrentBackTexture(bool forceBack);
  bool uploadSlideTextures();
  void clearScreenPictures();
  int32_t viewportY() const;
  void notifyRedraw();
  static void fillBlack(KrBitmapInfoHeader* dib);
  // Milliseconds since a raw tick of the engine clock (wraps cleanly).
  static int32_t elapsedMs(uint32_t sinceTick);

  // ---- state; fields in the order of the renderer's record where kept ----
  float m_fProgress = 0.0f;
  uint8_t m_bObjectShown = 0;
  float m_fObjectOffsetX = 0.0f, m_fObjectOffsetY = 0.0f;
  uint8_t m_bObjectOffset = 0;
  uint8_t m_b3DCamera = 0;
  uint8_t m_bToAnimation = 0;
  KrDib* m_pSlideBitmap = nullptr;           // owned
  KrBitmapInfoHeader* m_lpsi = nullptr;      // borrowed: the host's target picture
  KrBitmapInfoHeader* m_pNewDib = nullptr;   // borrowed from m_pSlideBitmap
  KrBitmapInfoHeader* m_pBackDib = nullptr;  // owned: the picture on screen
  uint8_t m_bFrameAnimating = 0;
  float m_fObjectOffset3DX = 0.0f, m_fObjectOffset3DY = 0.0f;
  uint8_t m_bReverse = 0;
  uint8_t m_bInitial = 0;
  int32_t m_texBack = -1, m_texFront = -1, m_texLayer[2] = {-1, -1};
  float m_fWidth = 0.0f, m_fHeight = 0.0f;
  Effect m_tEffect = {0, 200, 0, 0, 0};
  int32_t m_nStepCount = 0;
  uint32_t m_nStartTick = 0;  // raw engine ticks (microseconds)
  int32_t m_nIndex = -1;
  uint8_t m_isWaiting = 0;
  KrDib* m_aSlot[4] = {nullptr, nullptr, nullptr, nullptr};  // owned
  KrBitmapInfoHeader* m_pLayerDib[4] = {nullptr, nullptr, nullptr, nullptr};
  bool m_bLayerOwned[4] = {false, false, false, false};  // the black ones initStation made
  int32_t m_program = -1, m_vertexShader = -1, m_fragmentShader = -1;
  // Locations.
  int32_t u_MVPMatrix = -1, a_Position = -1, a_texCoord = -1, u_2DScale = -1,
          u_2DScalePosition = -1, u_3DRotPosition = -1, u_tex0Map = -1, u_tex1Map = -1,
          u_alpha = -1, u_inccolour = -1, u_mulcolour = -1, u_bwratio = -1, u_blratio = -1,
          u_cmratio = -1, u_cnratio = -1, u_posoffset = -1, u_cameradist = -1;
  float m_mProjection[16] = {};
  float m_mModel[16] = {};
  float m_fCameraDist = 2.0f;
  float m_fPivotDepth = 0.0f;
  int32_t m_x = 0, m_y = 0;
  uint32_t m_nWaitStartTick = 0;  // raw engine ticks
  int32_t m_nShuffleLen = 0;
  int16_t* m_pShuffle = nullptr;  // owned
  int32_t m_nEllipseLen = 0;
  float m_fEllipseA = 0.0f, m_fEllipseB = 0.0f;
  float* m_pEllipse = nullptr;  // owned, (x, y) pairs
  intptr_t m_hNotify = 0;
  int32_t m_nStepTableCap = 0, m_nStepTableLen = 0;
  int32_t* m_pStepTable = nullptr;  // owned
  // The shred's tear lines: 49 x boundaries from W down, then 24 heights;
  // kept from the first step of a shred station to the station's end.
  float* m_pShredTable = nullptr;  // owned
  uint8_t* m_pPixels = nullptr;     // owned (BMalloc)
  size_t m_nPixelsSize = 0;

  // The show's per-engine values, kept with the one renderer.
  bool g_isFirstPlay = false;
  bool g_isMemErr = false;
  float m_cornerAngle[4] = {};
  float m_corner[4][2] = {};

  GlesShowHost m_host;
  // The object-animation step.
  std::vector<std::vector<int32_t>> m_groups;  // record indices per animated object
  std::vector<KrDib*> m_altPictures;           // owned: each record's changed look
  PictureSet m_animSet;
  PictureSet m_staticSet;
  KrDib m_bgPicture;
  std::vector<SlideAnimationItem> m_animEntries;
  const SlideAnimationItem* m_pCurEntry = nullptr;
  int32_t m_nCurPicture = 0;
  float m_fObjectW = 0.0f, m_fObjectH = 0.0f;
  int32_t m_nAnimTotal = 0;
  int32_t m_nAnimPictures = 0;
  float m_fLandingProgress = 0.0f;
  // Whether each texture of the sets holds a picture (a picture without
  // pixels, or one beyond the GL's size, is never drawn).
  std::vector<uint8_t> m_animUploaded;
  std::vector<uint8_t> m_staticUploaded;

  // Sizes the program was built for (u_fWidth, u_fHeight).
  float m_fProgramWidth = 0.0f, m_fProgramHeight = 0.0f;
  int32_t u_fWidth = -1, u_fHeight = -1;
};

// Installs the renderer as the maker of the view's GlesSlideShow. Called once
// at start-up by the host interface; calling it again does no harm.
void SlideShowInstall();
