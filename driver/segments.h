// Silence as a boundary. A silent stretch inside a recording (a gap between
// words, zero padding, a dropout) is not part of any oscillation: envelopes
// spanning it from the sound on either side overshoot into it and ring. So
// the sound between silences is decomposed segment by segment, each with
// the end extension at its own edges, and a silence is zero in every IMF
// and its own value in the residue.
//
// A silence is a run of at least 16 equal samples (complex: equal in both
// parts) that is
//   - long: at least twice the signal's typical extremum spacing (the
//     median gap between consecutive extrema, runs counted as the flat-run
//     rule lists them; pooled over both parts of a complex signal), and
//   - inside the sound: on each side that is not an end of the signal, the
//     ceil(L / 2) samples next to the run (L its length) hold samples both
//     above and below its value (in the real or the imaginary part).
// Any other run keeps the flat-run rule of core/runs.h: a clipped top has
// sound below it only, a quantisation step is short beside the extrema's
// spacing or has the sound on one side only next to it. A signal with no
// silence is decomposed whole, bit for bit as if the rule did not exist.
//
// The rows: IMF k of every segment in row k (zeros where a segment has
// fewer IMFs, and in the silences), as many IMF rows as the segment with
// the most, then the residue. A row's iterations are the most any segment
// spent on its IMF k. Each segment is decomposed with the plan as it is
// (its own stopping tests over its own samples, its own end); the
// progress callback sees each segment's IMFs in turn, and a stop hands
// over the rows of the segments so far, the rest left in the residue.
#ifndef EMD_DRIVER_SEGMENTS_H
#define EMD_DRIVER_SEGMENTS_H

#include "driver/sift.h"

namespace emd::detail {

// As sift_real and sift_complex; a workspace prepared for the whole
// signal, whose size is used when the signal has no silence.
SiftStatus sift_real_segments(Workspace &workspace, const double *t, double *residue, const Plan &plan,
                              RowSink &sink, Diagnostics &diagnostics) noexcept;
SiftStatus sift_complex_segments(Workspace &workspace, const double *t, emd_complex *residue, const Plan &plan,
                                 RowSink &sink, Diagnostics &diagnostics) noexcept;

}  // namespace emd::detail

#endif  // EMD_DRIVER_SEGMENTS_H
