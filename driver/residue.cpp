/*
 * Takes an IMF out of a residue held as doubles, and supplies the measurements that decide whether
 * to do so. The array passes share one shape: a callback scans a block and leaves its answer in
 * that block's slot of a stack array, then a second callback folds the slots in block order into
 * the running result. Checking for a change comes before subtracting, because the subtraction
 * overwrites the residue. The hash of the new residue goes to ResidueHistory, which recognises a
 * recent one.
 */
#include "driver/residue.h"

#include <cmath>
#include <cstring>

#include "parallel/array_passes.h"

namespace emd::detail {

namespace {

// FNV-1a over 64-bit patterns: signed zeros and NaN payloads count. Each
// block is hashed on its own, the block hashes then hashed in order.
constexpr unsigned long long kHashBasis = 1469598103934665603ull;
constexpr unsigned long long kHashPrime = 1099511628211ull;

// Copies the bits with memcpy because comparing or converting the double would merge 0.0 with
// -0.0. The multiplication is unsigned, so overflow wraps and is well defined.
inline unsigned long long hash_step(unsigned long long h, double v) noexcept {
    unsigned long long bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (h ^ bits) * kHashPrime;
}

}  // namespace

bool imf_changes_residue(const double *residue, const double *imf, std::size_t count, int threads) noexcept {
    // A residue that stays is bit for bit the one it was (subtracting a
    // zero can flip the sign of a zero sample), so nothing is written
    // before this answer.
    bool changes = false;
    bool changed[kArrayChunk];
    auto check = [&](std::size_t b, std::size_t begin, std::size_t end) {
        std::size_t i = begin;
        for (; i < end; ++i) {
            const double before = residue[i];
            const double after = before - imf[i];
            // NaN never equals itself, so the second half accepts a sample that was NaN and stays
            // NaN. Rounding counts as no change: 1.0 - 1e-17 gives 1.0 again. Infinity less
            // infinity gives NaN, which is a change.
            const bool same = after == before || (after != after && before != before);
            if (!same) break;
        }
        // The scan stops early only at a changed sample, so an index short of the end means the
        // block has one.
        changed[b] = i < end;
    };
    blocks_in_chunks(count, threads, check, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) changes = changes || changed[b];
    });
    return changes;
}

unsigned long long subtract_imf_and_hash(double *residue, const double *imf, double *copy, std::size_t count,
                                         int threads) noexcept {
    unsigned long long block_hash[kArrayChunk];
    unsigned long long h = kHashBasis;
    auto write = [&](std::size_t b, std::size_t begin, std::size_t end) {
        unsigned long long k = kHashBasis;
        if (copy != nullptr) {
            for (std::size_t j = begin; j < end; ++j) {
                // The new value is held in v before either store, since copy may be imf itself and
                // writing it destroys the sample just read.
                const double v = residue[j] - imf[j];
                residue[j] = v;
                copy[j] = v;
                k = hash_step(k, v);
            }
        } else {
            for (std::size_t j = begin; j < end; ++j) {
                residue[j] -= imf[j];
                k = hash_step(k, residue[j]);
            }
        }
        block_hash[b] = k;
    };
    blocks_in_chunks(count, threads, write, [&](std::size_t blocks) {
        // This fold, the basis and the block split must match those in ResidueHistory::hash,
        // because hashes from both places are compared with each other.
        for (std::size_t b = 0; b < blocks; ++b) h = (h ^ block_hash[b]) * kHashPrime;
    });
    return h;
}

bool subtract_imf(double *residue, const double *imf, std::size_t count, int threads) noexcept {
    if (!imf_changes_residue(residue, imf, count, threads)) return false;
    subtract_imf_and_hash(residue, imf, nullptr, count, threads);
    return true;
}

ImfExtent imf_extent(const double *imf, const double *residue, std::size_t count, int threads) noexcept {
    ImfExtent found[kArrayChunk];
    ImfExtent e;
    auto scan = [&](std::size_t b, std::size_t begin, std::size_t end) {
        ImfExtent k;
        for (std::size_t i = begin; i < end; ++i) {
            const double a = std::fabs(imf[i]), r = std::fabs(residue[i]);
            // Written as a negation so that NaN, which fails every comparison, lands here together
            // with infinity.
            if (!(a < HUGE_VAL)) {
                k.reaches_number = k.reaches_number || r == r;
                k.reaches_finite = k.reaches_finite || r < HUGE_VAL;
            } else if (a > k.largest_imf) {
                k.largest_imf = a;
            }
            // A NaN residue fails the first comparison and is skipped; infinity passes here but
            // not in the next line.
            if (r > k.largest_residue && r <= HUGE_VAL) k.largest_residue = r;
            if (r > k.largest_finite_residue && r < HUGE_VAL) k.largest_finite_residue = r;
        }
        found[b] = k;
    };
    blocks_in_chunks(count, threads, scan, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) {
            const ImfExtent &k = found[b];
            e.reaches_number = e.reaches_number || k.reaches_number;
            e.reaches_finite = e.reaches_finite || k.reaches_finite;
            if (k.largest_imf > e.largest_imf) e.largest_imf = k.largest_imf;
            if (k.largest_residue > e.largest_residue) e.largest_residue = k.largest_residue;
            if (k.largest_finite_residue > e.largest_finite_residue)
                e.largest_finite_residue = k.largest_finite_residue;
        }
    });
    return e;
}

// With a largest residue of 1024 the bound is 2^-42. An all-zero IMF is negligible even against an
// all-zero residue, as the comparison admits equality.
bool negligible_imf(const ImfExtent &e) noexcept {
    if (e.reaches_number) return false;
    return e.largest_imf <= std::ldexp(e.largest_residue, -52);
}

bool negligible_imf(const double *imf, const double *residue, std::size_t count, int threads) noexcept {
    return negligible_imf(imf_extent(imf, residue, count, threads));
}

// The comparison is strict: against a largest finite residue of 3, an IMF peak of 6 is accepted
// and 6.5 has escaped.
bool imf_escaped(const ImfExtent &e) noexcept {
    return e.reaches_finite || e.largest_imf > std::ldexp(e.largest_finite_residue, 1);
}

unsigned long long ResidueHistory::hash(const double *residue, std::size_t count, int threads) noexcept {
    unsigned long long block_hash[kArrayChunk];
    unsigned long long h = kHashBasis;
    auto hash_block = [&](std::size_t b, std::size_t begin, std::size_t end) {
        unsigned long long k = kHashBasis;
        for (std::size_t i = begin; i < end; ++i) k = hash_step(k, residue[i]);
        block_hash[b] = k;
    };
    blocks_in_chunks(count, threads, hash_block, [&](std::size_t blocks) {
        for (std::size_t b = 0; b < blocks; ++b) h = (h ^ block_hash[b]) * kHashPrime;
    });
    return h;
}

bool ResidueHistory::seen_before(const double *residue, std::size_t count, int threads) noexcept {
    return seen_before(hash(residue, count, threads));
}

// The search runs before the store, so a residue cannot match its own entry. The slots form a
// ring: the ninth hash overwrites the first. Only hashes are compared, so two different residues
// with equal hashes would also count as seen.
bool ResidueHistory::seen_before(unsigned long long h) noexcept {
    bool seen = false;
    for (int k = 0; k < kept_; ++k) seen = seen || hashes_[k] == h;
    hashes_[next_] = h;
    next_ = (next_ + 1) % kKept;
    if (kept_ < kKept) ++kept_;
    return seen;
}

}  // namespace emd::detail
