// Instantaneous amplitude and frequency, and the Hilbert spectrum, through
// the engine's C interface, against signals whose answers are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "emd.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Hht {
    std::vector<double> amplitude, frequency;
};

Hht hht(const double *t, const std::vector<double> &rows, std::size_t n, int nrows, int is_complex) {
    Hht out{std::vector<double>(static_cast<std::size_t>(nrows) * n), std::vector<double>(static_cast<std::size_t>(nrows) * n)};
    EXPECT_EQ(emd_hht(t, rows.data(), n, nrows, is_complex, out.amplitude.data(), out.frequency.data()), EMD_OK);
    return out;
}

// Largest |got - expected(i)| over the samples [from, to).
template <class F>
double worst(const std::vector<double> &got, std::size_t from, std::size_t to, F expected) {
    double w = 0.0;
    for (std::size_t i = from; i < to; ++i) w = std::fmax(w, std::fabs(got[i] - expected(i)));
    return w;
}

// Instants that drift by up to a third of a step around an even grid.
std::vector<double> uneven_instants(std::size_t n, double step) {
    std::vector<double> t(n);
    for (std::size_t i = 0; i < n; ++i) t[i] = step * (static_cast<double>(i) + 0.3 * std::sin(0.05 * i));
    return t;
}

TEST(Hht, PureToneHasItsAmplitudeAndFrequencyAwayFromTheEnds) {
    // 2.5 cycles of a period that does not divide the span: the ends carry
    // the transform's wrap-around; the middle must be tight.
    const struct {
        const char *name;
        bool uneven;
        double step;
    } cases[] = {{"even T, unit steps", false, 1.0}, {"even T, millisecond steps", false, 1e-3},
                 {"uneven T", true, 1.0}, {"uneven T, millisecond steps", true, 1e-3}};
    const std::size_t n = 4001;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> t(n);
        for (std::size_t i = 0; i < n; ++i) t[i] = c.step * static_cast<double>(i);
        if (c.uneven) t = uneven_instants(n, c.step);
        const double f = 0.0173 / c.step, a = 2.5;
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = a * std::cos(2 * kPi * f * t[i] + 0.3);
        const Hht r = hht(t.data(), x, n, 1, 0);
        EXPECT_LT(worst(r.amplitude, n / 4, 3 * n / 4, [&](std::size_t) { return a; }), 2e-3 * a);
        EXPECT_LT(worst(r.frequency, n / 4, 3 * n / 4, [&](std::size_t) { return f; }), 2e-3 * f);
        for (std::size_t i = 0; i < n; ++i) ASSERT_TRUE(std::isfinite(r.frequency[i])) << i;
    }
}

TEST(Hht, WholeCyclesOnEvenInstantsAreExactToTheEnds) {
    const std::size_t n = 512;
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = 0.7 * std::sin(2 * kPi * 16.0 * i / n);
    const Hht r = hht(nullptr, x, n, 1, 0);
    EXPECT_LT(worst(r.amplitude, 0, n, [](std::size_t) { return 0.7; }), 1e-12);
    // The three-point derivative of an exactly linear phase.
    EXPECT_LT(worst(r.frequency, 0, n, [&](std::size_t) { return 16.0 / n; }), 1e-12);
}

TEST(Hht, LinearChirpHasItsLinearFrequency) {
    // f(t) = f0 + k t, phase 2 pi (f0 t + k t^2 / 2), on even and uneven T.
    const std::size_t n = 6000;
    const double f0 = 0.01, k = 0.12 / n;  // up to 0.13 cycles per sample
    for (bool uneven : {false, true}) {
        SCOPED_TRACE(uneven ? "uneven T" : "even T");
        std::vector<double> t(n);
        for (std::size_t i = 0; i < n; ++i) t[i] = static_cast<double>(i);
        if (uneven) t = uneven_instants(n, 1.0);
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = std::cos(2 * kPi * (f0 * t[i] + 0.5 * k * t[i] * t[i]));
        const Hht r = hht(t.data(), x, n, 1, 0);
        EXPECT_LT(worst(r.frequency, n / 5, 4 * n / 5, [&](std::size_t i) { return f0 + k * t[i]; }), 3e-3 * f0);
        EXPECT_LT(worst(r.amplitude, n / 5, 4 * n / 5, [](std::size_t) { return 1.0; }), 2e-2);
    }
}

TEST(Hht, ComplexRowsGiveSignedFrequencyWithoutATransform) {
    // Counter-clockwise turns positive, clockwise negative, exactly at every
    // sample (the phase is linear in t, on any spacing), also when the
    // turn per sample is beyond half a turn's wrap.
    const std::size_t n = 301;
    const std::vector<double> t = uneven_instants(n, 0.01);
    for (double f : {3.0, -3.0, -21.0}) {
        SCOPED_TRACE(f);
        std::vector<double> z(2 * n);
        for (std::size_t i = 0; i < n; ++i) {
            z[2 * i] = 0.5 * std::cos(2 * kPi * f * t[i]);
            z[2 * i + 1] = 0.5 * std::sin(2 * kPi * f * t[i]);
        }
        const Hht r = hht(t.data(), z, n, 1, 1);
        EXPECT_LT(worst(r.frequency, 0, n, [&](std::size_t) { return f; }), 1e-9 * std::fabs(f));
        EXPECT_LT(worst(r.amplitude, 0, n, [](std::size_t) { return 0.5; }), 1e-15);
    }
}

TEST(Hht, EveryRowOnItsOwn) {
    // Two rows in one call give what each gives alone.
    const std::size_t n = 257;
    std::vector<double> rows(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        rows[i] = std::sin(0.2 * i);
        rows[n + i] = 0.1 * std::cos(0.05 * i * i / n);
    }
    const Hht both = hht(nullptr, rows, n, 2, 0);
    const Hht second = hht(nullptr, std::vector<double>(rows.begin() + n, rows.end()), n, 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(both.amplitude[n + i], second.amplitude[i]);
        ASSERT_EQ(both.frequency[n + i], second.frequency[i]);
    }
}

TEST(Hht, ShortRowsAndBadArguments) {
    double amp[4] = {9, 9, 9, 9}, freq[4] = {9, 9, 9, 9};
    const double one[] = {-2.0};
    ASSERT_EQ(emd_hht(nullptr, one, 1, 1, 0, amp, freq), EMD_OK);
    EXPECT_EQ(amp[0], 2.0);
    EXPECT_EQ(freq[0], 0.0);
    const double z2[] = {1.0, 0.0, 0.0, 1.0};  // a quarter turn in one unit of T
    const double t2[] = {0.0, 1.0};
    ASSERT_EQ(emd_hht(t2, z2, 2, 1, 1, amp, freq), EMD_OK);
    EXPECT_DOUBLE_EQ(freq[0], 0.25);
    EXPECT_DOUBLE_EQ(freq[1], 0.25);

    const double x[] = {1.0, 2.0, 3.0};
    const double flat[] = {0.0, 1.0, 1.0}, nan_t[] = {0.0, NAN, 2.0}, inf_t[] = {0.0, 1.0, INFINITY};
    EXPECT_EQ(emd_hht(flat, x, 3, 1, 0, amp, freq), EMD_ERR_INSTANTS);
    EXPECT_EQ(emd_hht(nan_t, x, 3, 1, 0, amp, freq), EMD_ERR_INSTANTS);
    EXPECT_EQ(emd_hht(inf_t, x, 3, 1, 0, amp, freq), EMD_ERR_INSTANTS);
    EXPECT_EQ(emd_hht(nullptr, x, 0, 1, 0, amp, freq), EMD_ERR_SIZE);
    EXPECT_EQ(emd_hht(nullptr, x, 3, -1, 0, amp, freq), EMD_ERR_ARGUMENT);
    EXPECT_EQ(emd_hht(nullptr, nullptr, 3, 1, 0, amp, freq), EMD_ERR_ARGUMENT);
    EXPECT_EQ(emd_hht(nullptr, x, 3, 1, 0, amp, nullptr), EMD_ERR_ARGUMENT);
    EXPECT_EQ(emd_hht(nullptr, nullptr, 3, 0, 0, nullptr, nullptr), EMD_OK);
}

// The spectrum of rows (residue last), default options but those given.
struct Spectrum {
    emd_spectrum s{};
    explicit Spectrum(const double *t, const std::vector<double> &rows, std::size_t n, int nrows, int is_complex,
                      emd_spectrum_options o) {
        EXPECT_EQ(emd_hilbert_spectrum(t, rows.data(), n, nrows, is_complex, &o, &s), EMD_OK);
    }
    ~Spectrum() { emd_spectrum_free(&s); }
    double at(int f, int t) const { return s.values[static_cast<std::size_t>(f) * s.nb_time_bins + t]; }
};

emd_spectrum_options defaults() {
    emd_spectrum_options o;
    emd_spectrum_options_init(&o);
    return o;
}

TEST(HilbertSpectrum, MarginalOfTwoTonesPeaksAtBothFrequencies) {
    // Two IMFs, tones of 0.0525 and 0.2025 cycles per sample (the centres
    // of bins 10 and 40) with amplitudes 1 and 0.5, and a residue that must
    // add nothing.
    const std::size_t n = 2048;
    std::vector<double> rows(3 * n);
    for (std::size_t i = 0; i < n; ++i) {
        rows[i] = 0.5 * std::cos(2 * kPi * 0.2025 * i);
        rows[n + i] = std::cos(2 * kPi * 0.0525 * i);
        rows[2 * n + i] = 100.0 + i;
    }
    emd_spectrum_options o = defaults();
    o.nb_freq_bins = 100;  // bins 0.005 wide over [0, 0.5]
    const Spectrum sp(nullptr, rows, n, 3, 0, o);
    const emd_spectrum &s = sp.s;
    ASSERT_EQ(s.nb_freq_bins, 100);
    ASSERT_EQ(s.nb_time_bins, 1024);
    EXPECT_DOUBLE_EQ(s.fmin, 0.0);
    EXPECT_DOUBLE_EQ(s.fmax, 0.5);
    EXPECT_DOUBLE_EQ(s.freq_axis[10], 0.0525);
    // The two largest marginal bins are the tones', and they carry each
    // tone's whole amplitude sum.
    int first = 0;
    for (int k = 1; k < s.nb_freq_bins; ++k)
        if (s.marginal[k] > s.marginal[first]) first = k;
    int second = first == 0 ? 1 : 0;
    for (int k = 0; k < s.nb_freq_bins; ++k)
        if (k != first && s.marginal[k] > s.marginal[second]) second = k;
    EXPECT_EQ(first, 10);
    EXPECT_EQ(second, 40);
    EXPECT_NEAR(s.marginal[10], static_cast<double>(n), 0.02 * n);
    EXPECT_NEAR(s.marginal[40], 0.5 * n, 0.02 * n);
    double total = 0.0;
    for (int k = 0; k < s.nb_freq_bins; ++k) total += s.marginal[k];
    EXPECT_NEAR(total, 1.5 * n, 0.01 * n);
    // The marginal is the spectrum summed over time.
    double row10 = 0.0;
    for (int j = 0; j < s.nb_time_bins; ++j) row10 += sp.at(10, j);
    EXPECT_EQ(row10, s.marginal[10]);
}

TEST(HilbertSpectrum, TimeBinsSitOnTheSamplesAndComplexRowsGetBothSigns) {
    // A complex tone turning clockwise at -0.125 cycles per unit: one time
    // bin per sample centred on it, every sample in the bin of -0.125.
    const std::size_t n = 64;
    std::vector<double> t(n), rows(4 * n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        t[i] = 10.0 + 0.5 * i;
        rows[2 * i] = std::cos(-2 * kPi * 0.125 * t[i]);
        rows[2 * i + 1] = std::sin(-2 * kPi * 0.125 * t[i]);
    }
    emd_spectrum_options o = defaults();
    o.nb_freq_bins = 8;  // 0.25 wide over [-1, 1]
    o.energy = 1;
    const Spectrum sp(t.data(), rows, n, 2, 1, o);
    const emd_spectrum &s = sp.s;
    ASSERT_EQ(s.nb_time_bins, static_cast<int>(n));
    EXPECT_DOUBLE_EQ(s.fmin, -1.0);
    EXPECT_DOUBLE_EQ(s.fmax, 1.0);
    EXPECT_DOUBLE_EQ(s.tmin, 9.75);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_DOUBLE_EQ(s.time_axis[i], t[i]);
        EXPECT_NEAR(sp.at(3, static_cast<int>(i)), 1.0, 1e-12) << i;  // bin [-0.25, 0)
    }
    EXPECT_NEAR(s.marginal[3], static_cast<double>(n), 1e-9);
}

TEST(HilbertSpectrum, GivenRangeAndLogarithmicAxis) {
    const std::size_t n = 1000;
    std::vector<double> rows(2 * n, 1.0);
    for (std::size_t i = 0; i < n; ++i) rows[i] = std::cos(2 * kPi * 0.01 * i);
    emd_spectrum_options o = defaults();
    o.log_frequency = 1;
    o.nb_freq_bins = 3;
    o.nb_time_bins = 10;
    o.fmin = 0.001;
    o.fmax = 0.1;  // two decades in bins of 2/3 of a decade
    const Spectrum sp(nullptr, rows, n, 2, 0, o);
    EXPECT_EQ(sp.s.nb_time_bins, 10);
    EXPECT_NEAR(sp.s.freq_axis[0], 0.001 * std::pow(10.0, 1.0 / 3.0), 1e-15);
    EXPECT_NEAR(sp.s.freq_axis[1], 0.01, 1e-15);
    // Most of the tone of 0.01 in the middle bin, [0.0046, 0.0215).
    EXPECT_NEAR(sp.s.marginal[1], static_cast<double>(n), 0.02 * n);

    // Log axis with the range chosen: from the tone itself.
    emd_spectrum_options chosen = defaults();
    chosen.log_frequency = 1;
    const Spectrum auto_range(nullptr, rows, n, 2, 0, chosen);
    EXPECT_GT(auto_range.s.fmin, 0.0);
    EXPECT_LE(auto_range.s.fmin, 0.01);
    EXPECT_DOUBLE_EQ(auto_range.s.fmax, 0.5);
}

TEST(HilbertSpectrum, BadArgumentsLeaveAZeroedRecord) {
    const std::vector<double> rows(20, 1.0);
    emd_spectrum s;
    const auto with = [](auto change) {
        emd_spectrum_options o = defaults();
        change(o);
        return o;
    };
    const emd_spectrum_options bad[] = {
        with([](emd_spectrum_options &o) { o.nb_freq_bins = -1; }),
        with([](emd_spectrum_options &o) { o.nb_time_bins = -2; }),
        with([](emd_spectrum_options &o) { o.fmin = 0.3, o.fmax = 0.1; }),
        with([](emd_spectrum_options &o) { o.fmin = 0.0, o.fmax = NAN; }),
        with([](emd_spectrum_options &o) { o.fmin = 0.0, o.fmax = 0.5, o.log_frequency = 1; }),
    };
    for (const emd_spectrum_options &o : bad) {
        std::memset(&s, 0x5a, sizeof s);
        EXPECT_EQ(emd_hilbert_spectrum(nullptr, rows.data(), 10, 2, 0, &o, &s), EMD_ERR_ARGUMENT);
        EXPECT_EQ(s.values, nullptr);
    }
    const emd_spectrum_options unsized = with([](emd_spectrum_options &o) { o.size = 0; });
    EXPECT_EQ(emd_hilbert_spectrum(nullptr, rows.data(), 10, 2, 0, &unsized, &s), EMD_ERR_OPTIONS);
    EXPECT_EQ(s.values, nullptr);
    EXPECT_EQ(emd_hilbert_spectrum(nullptr, rows.data(), 10, 0, 0, nullptr, &s), EMD_ERR_ARGUMENT);
    EXPECT_EQ(emd_hilbert_spectrum(nullptr, rows.data(), 10, 2, 0, nullptr, nullptr), EMD_ERR_ARGUMENT);
    const double flat[] = {0, 1, 2, 3, 4, 5, 6, 7, 7, 9};
    EXPECT_EQ(emd_hilbert_spectrum(flat, rows.data(), 10, 2, 0, nullptr, &s), EMD_ERR_INSTANTS);
    EXPECT_EQ(s.values, nullptr);
    // The residue alone: an empty spectrum on the chosen axes.
    ASSERT_EQ(emd_hilbert_spectrum(nullptr, rows.data(), 10, 1, 0, nullptr, &s), EMD_OK);
    for (int k = 0; k < s.nb_freq_bins * s.nb_time_bins; ++k) ASSERT_EQ(s.values[k], 0.0);
    emd_spectrum_free(&s);
    EXPECT_EQ(s.values, nullptr);
    emd_spectrum_free(&s);
    emd_spectrum_free(nullptr);
}

}  // namespace
