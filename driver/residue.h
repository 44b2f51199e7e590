// Taking a finished IMF out of the running residue. Each pass runs over
// blocks on up to `threads` threads; the answers do not depend on them.
#ifndef EMD_DRIVER_RESIDUE_H
#define EMD_DRIVER_RESIDUE_H

#include <cstddef>

namespace emd::detail {

// residue[i] -= imf[i] for i < count, unless that would change no sample
// (each new value equal to the old one, or both NaN): then the residue is
// left exactly as it was and the result is false. An IMF that changes
// nothing would be found again and again, so the caller ends the
// decomposition instead of recording it. A complex signal passes its
// emd_complex arrays as 2n doubles.
bool subtract_imf(double *residue, const double *imf, std::size_t count, int threads = 1) noexcept;

// The two halves of subtract_imf, for a driver that hands the IMF over in
// between: whether residue - imf changes a sample; then residue[i] -=
// imf[i], the new residue also copied to `copy` when that is not null (it
// may be imf itself), in one pass that also forms the new residue's hash
// for ResidueHistory, which it returns.
bool imf_changes_residue(const double *residue, const double *imf, std::size_t count, int threads = 1) noexcept;
unsigned long long subtract_imf_and_hash(double *residue, const double *imf, double *copy, std::size_t count,
                                         int threads = 1) noexcept;

// What the two tests below weigh of an IMF against its residue, formed in
// one pass block by block (the same for any thread count).
struct ImfExtent {
    bool reaches_number = false;  // a NaN or infinite IMF sample where the residue is a number
    bool reaches_finite = false;  // ... where the residue is finite
    double largest_imf = 0.0;     // finite |imf[i]|
    double largest_residue = 0.0;  // |residue[i]|, infinities included
    double largest_finite_residue = 0.0;
};
ImfExtent imf_extent(const double *imf, const double *residue, std::size_t count, int threads = 1) noexcept;

// Is imf below the rounding of residue at its largest (every |imf[i]| at
// most 2^-52 times the largest finite |residue[i]|, and no NaN or infinity
// where the residue is a number)? Such an IMF is what sifting leaves of a residue that keeps
// extrema it cannot lose (a constant with a speck on it): it takes nothing
// out, and the decomposition ends instead of recording it.
bool negligible_imf(const ImfExtent &extent) noexcept;
bool negligible_imf(const double *imf, const double *residue, std::size_t count, int threads = 1) noexcept;

// Has the candidate grown past anything sifting the residue can give: a
// sample infinite or NaN where the residue's is finite, or larger than
// twice the residue's largest finite |sample|? That is an envelope
// feeding on itself over many iterations, not an IMF.
bool imf_escaped(const ImfExtent &extent) noexcept;

// The last few residues of a decomposition, by a hash of their bits: a
// residue the decomposition has already had means the IMFs since sum to
// nothing, and the IMFs would go round the same cycle for ever (patterns of
// one-ULP denormals do).
class ResidueHistory {
public:
    // Records residue; true when one of the last kKept residues had the
    // same bits.
    bool seen_before(const double *residue, std::size_t count, int threads = 1) noexcept;
    // The same for a residue whose hash is known.
    bool seen_before(unsigned long long hash) noexcept;
    // The hash seen_before compares: of the residue's bits, signed zeros
    // and NaN payloads included.
    static unsigned long long hash(const double *residue, std::size_t count, int threads = 1) noexcept;

private:
    static constexpr int kKept = 8;
    unsigned long long hashes_[kKept] = {};
    int kept_ = 0;
    int next_ = 0;
};

}  // namespace emd::detail

#endif  // EMD_DRIVER_RESIDUE_H
