// A stroke generator with the interface and vertex order of
// agg::vcgen_stroke that can place the points of caps, round joins and
// miters on whole pixels (pixel-snap mode), so that the edges of horizontal
// and vertical parts of odd-width strokes fall on pixel boundaries and draw
// without an anti-aliased fringe. With the mode off every point is
// agg::math_stroke's.
#pragma once

#include <agg_array.h>
#include <agg_conv_adaptor_vcgen.h>
#include <agg_math_stroke.h>
#include <agg_vertex_sequence.h>


// Snaps a coordinate to whole pixels at 1/256-pixel precision: the value in
// 24.8 fixed point, rounded half away from zero, then floored to a pixel.
double KrSnapCoord(double v);

class KrSnapStrokeGen {
 public:
  typedef agg::vertex_sequence<agg::vertex_dist, 6> vertex_storage;
  typedef agg::pod_bvector<agg::point_d, 6> coord_storage;

  void line_cap(agg::line_cap_e lc) { m_stroke.line_cap(lc); }
  void line_join(agg::line_join_e lj) { m_stroke.line_join(lj); }
  void inner_join(agg::inner_join_e ij) { m_stroke.inner_join(ij); }
  void width(double w) { m_stroke.width(w); }
  void miter_limit(double ml) { m_stroke.miter_limit(ml); }
  void inner_miter_limit(double ml) { m_stroke.inner_miter_limit(ml); }
  void approximation_scale(double as) { m_stroke.approximation_scale(as); }
  void pixel_snap(bool on) { m_snap = on; }
  bool pixel_snap() const { return m_snap; }

  void remove_all();
  void add_vertex(double x, double y, unsigned cmd);
  void rewind(unsigned path_id);
  unsigned vertex(double* x, double* y);

 private:
  struct Out {
    double x, y;
    unsigned cmd;
  };
  void build();
  void cap(const agg::vertex_dist& e, const agg::vertex_dist& n, double len);
  void join(const agg::vertex_dist& v0, const agg::vertex_dist& v1, const agg::vertex_dist& v2,
            double len1, double len2);
  void roundCap(const agg::vertex_dist& e, const agg::vertex_dist& n, double len);
  void miter(const agg::vertex_dist& v0, const agg::vertex_dist& v1, const agg::vertex_dist& v2,
             double dx1, double dy1, double dx2, double dy2, agg::line_join_e lj, double mlimit,
             double dbevel, bool ax1, bool ax2);
  void arc(double x, double y, double a1x, double a1y, double a2x, double a2y);
  void add(double x, double y) { m_points.add(agg::point_d(x, y)); }
  void addSnapped(double x, double y) { add(KrSnapCoord(x), KrSnapCoord(y)); }
  void flush(unsigned& cmd);

  agg::math_stroke<coord_storage> m_stroke;
  vertex_storage m_src;
  coord_storage m_points;
  agg::pod_bvector<Out, 6> m_out;  // blocks from the geometry library's allocator
  unsigned m_next = 0;
  unsigned m_closed = 0;
  bool m_built = false;
  bool m_snap = false;
};

// agg::conv_stroke's counterpart over KrSnapStrokeGen.
template <class VS>
struct KrSnapStroke : agg::conv_adaptor_vcgen<VS, KrSnapStrokeGen> {
  typedef agg::conv_adaptor_vcgen<VS, KrSnapStrokeGen> base_type;
  explicit KrSnapStroke(VS& vs) : base_type(vs) {}
  void line_cap(agg::line_cap_e lc) { base_type::generator().line_cap(lc); }
  void line_join(agg::line_join_e lj) { base_type::generator().line_join(lj); }
  void inner_join(agg::inner_join_e ij) { base_type::generator().inner_join(ij); }
  void width(double w) { base_type::generator().width(w); }
  void miter_limit(double ml) { base_type::generator().miter_limit(ml); }
  void inner_miter_limit(double ml) { base_type::generator().inner_miter_limit(ml); }
  void approximation_scale(double as) { base_type::generator().approximation_scale(as); }
  void pixel_snap(bool on) { base_type::generator().pixel_snap(on); }
};
