// The directions of the multivariate mean: unit vectors on the sphere of
// the channels' space, spread by a Hammersley point set.
#ifndef EMD_CORE_MULTIVARIATE_DIRECTIONS_H
#define EMD_CORE_MULTIVARIATE_DIRECTIONS_H

namespace emd::detail {

// The default number of directions for this many channels: max(64, 2N).
int default_directions(int channels) noexcept;

// OUT: v[d * channels + c], component c of direction d < count.
//
// Point d of the Hammersley set of `count` points in dimension N - 1 is
// (d / count, phi_2(d), phi_3(d), phi_5(d), ...), phi_p the radical inverse
// in the p-th prime base; its coordinates become the angles of hyperspherical
// coordinates: the first one scaled to [0, 2 pi) is the last angle (the
// azimuth), the others scaled to [0, pi] the polar ones, and
//   v_0 = cos a_1, v_k = sin a_1 ... sin a_k cos a_(k+1), v_(N-1) = sin a_1 ... sin a_(N-1).
// Every step is an IEEE basic operation or the library's own correctly
// rounded cosine and sine, so the directions are the same bits on every
// platform. One channel has the one direction (1), repeated.
void hammersley_directions(int channels, int count, double *v) noexcept;

}  // namespace emd::detail

#endif  // EMD_CORE_MULTIVARIATE_DIRECTIONS_H
