// Discrete Fourier transform of any length, on Eigen's FFT module.
//
// Eigen's default backend (kissfft) factors n and runs one butterfly per
// factor; factors other than 2, 3, 4 and 5 go through a generic butterfly
// that costs p operations per sample for a factor p, so a large prime
// length would cost O(n^2). Such lengths are computed by Bluestein's
// algorithm instead: the DFT written as a convolution with a chirp,
// evaluated by transforms of at least 2n - 1 points whose length has no
// prime factor above 5.
//
// kissfft also walks the whole array once per factor, which leaves the
// cache behind for large n: long transforms are split in two by the
// four-step algorithm (n = n1 n2: n1 transforms of n2 points, twiddles,
// n2 transforms of n1 points, with blocked transposes between them), so
// that Eigen only ever sees lengths that fit the cache.
#ifndef EMD_SPECTRUM_FFT_H
#define EMD_SPECTRUM_FFT_H

#include <complex>
#include <cstddef>
#include <vector>

#include <unsupported/Eigen/FFT>

namespace emd::detail {

using Complex = std::complex<double>;

// exp(-2 pi i e / order) for 0 <= e < order, as the product of two entries
// of tables of about sqrt(order) values each (a full table would take 16
// bytes per sample).
class Roots {
public:
    Roots() = default;
    explicit Roots(std::size_t order);
    std::size_t block() const noexcept { return block_; }
    // e = high * block() + low.
    Complex at(std::size_t high, std::size_t low) const noexcept { return high_[high] * low_[low]; }
    Complex at(std::size_t e) const noexcept { return at(e / block_, e % block_); }

private:
    std::size_t block_ = 1;
    std::vector<Complex> high_, low_;
};

// The transform of one length, by Eigen, or by the four-step split when
// the length is long and splits into two factors of some size.
class ComplexFft {
public:
    explicit ComplexFft(std::size_t length);
    std::size_t size() const noexcept { return length_; }
    bool splits() const noexcept { return n1_ != 0; }
    // out[k] = sum_j in[j] exp(-+2 pi i j k / length), the inverse divided
    // by length. in and out hold length values and must not overlap.
    void run(const Complex *in, Complex *out, bool inverse);

    // Lengths from here on are split when they can be.
    static constexpr std::size_t kSplitFrom = std::size_t{1} << 15;

private:
    std::size_t length_;
    std::size_t n1_ = 0, n2_ = 0;  // length = n1 n2, n1 <= n2; 0 when not split
    Eigen::FFT<double> fft_;
    Roots roots_;                  // order length: the twiddles between the two passes
    std::vector<Complex> work_;    // length values
};

// A plan for one length, made once and executed on any number of arrays.
// Eigen keeps twiddle tables inside its FFT object, so a plan belongs to
// one thread at a time; make one per thread.
class FftPlan {
public:
    // May throw std::bad_alloc.
    explicit FftPlan(std::size_t n);

    std::size_t size() const noexcept { return n_; }
    bool uses_bluestein() const noexcept { return m_ != 0; }

    // out[k] = sum_j in[j] exp(-2 pi i j k / n), k < n (forward), or
    // (1 / n) sum_j in[j] exp(+2 pi i j k / n) (inverse). in and out hold n
    // values and must not overlap.
    void forward(const Complex *in, Complex *out);
    void inverse(const Complex *in, Complex *out);

    // The same for a real sequence, whose spectrum is Hermitian: on entry x
    // holds n reals; on exit half holds bins 0 .. n / 2. The inverse takes
    // those bins (the imaginary parts of bin 0 and, for even n, of bin n / 2
    // are taken as 0) and writes the n reals. An even length goes through a
    // complex transform of n / 2 points (even and odd samples as real and
    // imaginary parts).
    void forward_real(const double *x, Complex *half);
    void inverse_real(const Complex *half, double *x);

    // The largest prime factor that Eigen's own transform is trusted with;
    // lengths with a larger one take the Bluestein road.
    static constexpr std::size_t kLargestDirectFactor = 61;

private:
    void bluestein(const Complex *in, Complex *out);

    std::size_t n_;
    std::size_t m_ = 0;           // Bluestein: the convolution's length, 0 when unused
    ComplexFft fft_;              // length n, or m for Bluestein
    std::vector<Complex> chirp_;  // w[j] = exp(-i pi j^2 / n), j < n
    std::vector<Complex> kernel_; // transform of the conjugate chirp wrapped around m
    std::vector<Complex> a_, b_;  // scratch of m values
    std::vector<Complex> conj_;   // scratch of n values for the inverse
    std::vector<Complex> full_, out_;  // scratch of n values for the real transforms

    // Even n without Bluestein: the half-length transform and exp(-2 pi i k / n).
    std::vector<ComplexFft> half_fft_;  // none or one
    Roots half_roots_;
};

// The largest prime factor of n (1 for n <= 1).
std::size_t largest_prime_factor(std::size_t n) noexcept;

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_FFT_H
