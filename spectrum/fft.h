// Discrete Fourier transform of any length, on Eigen's FFT module.
//
// Eigen's default backend (kissfft) factors n and runs one butterfly per
// factor; factors other than 2, 3, 4 and 5 go through a generic butterfly
// that costs p operations per sample for a factor p, so a large prime
// length would cost O(n^2). Such lengths are computed by Bluestein's
// algorithm instead: the DFT written as a convolution with a chirp,
// evaluated by power-of-two transforms of at least 2n - 1 points.
#ifndef EMD_SPECTRUM_FFT_H
#define EMD_SPECTRUM_FFT_H

#include <complex>
#include <cstddef>
#include <vector>

#include <unsupported/Eigen/FFT>

namespace emd::detail {

using Complex = std::complex<double>;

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

    // The largest prime factor that Eigen's own transform is trusted with;
    // lengths with a larger one take the Bluestein road.
    static constexpr std::size_t kLargestDirectFactor = 61;

private:
    void bluestein(const Complex *in, Complex *out);

    std::size_t n_;
    std::size_t m_ = 0;           // Bluestein: the power-of-two length, 0 when unused
    Eigen::FFT<double> fft_;
    std::vector<Complex> chirp_;  // w[j] = exp(-i pi j^2 / n), j < n
    std::vector<Complex> kernel_; // transform of the conjugate chirp wrapped around m
    std::vector<Complex> a_, b_;  // scratch of m values
    std::vector<Complex> conj_;   // scratch of n values for the inverse
};

// The largest prime factor of n (1 for n <= 1).
std::size_t largest_prime_factor(std::size_t n) noexcept;

}  // namespace emd::detail

#endif  // EMD_SPECTRUM_FFT_H
