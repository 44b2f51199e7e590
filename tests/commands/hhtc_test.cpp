// hhtc and hhspectrumc through the simulated host: the results are the
// engine's, residue left out, laid out column by column as the host
// wants; edge shapes of IMF.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

using namespace emdtest;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Samples per row. The tests below use it for the sizes, the indices and the expected sums.
constexpr int kN = 200;

// Three rows (two IMFs and a residue), column-major for the host, and the
// same row-major for the engine.
struct Rows {
    // Value j of row k is at k + 3 * j in by_columns and imag_by_columns, and at k * kN + j in
    // by_rows. In pairs it takes two places, real part then imaginary part, from 2 * (k * kN + j).
    std::vector<double> by_columns, by_rows, imag_by_columns, pairs;
};

Rows three_rows() {
    Rows r;
    r.by_columns.resize(3 * kN);
    r.imag_by_columns.resize(3 * kN);
    for (int j = 0; j < kN; ++j) {
        // Two oscillations of amplitude 1 and 0.5, at 0.21 and 0.03 cycles per sample, and a slow
        // line as the residue.
        const double v[3] = {std::cos(2 * kPi * 0.21 * j), 0.5 * std::cos(2 * kPi * 0.03 * j + 0.1), 3.0 + 0.01 * j};
        // The minus sign makes the first complex row turn clockwise, a negative frequency; the
        // second row turns the other way.
        const double w[3] = {-std::sin(2 * kPi * 0.21 * j), 0.5 * std::sin(2 * kPi * 0.03 * j + 0.1), 1.0};
        for (int k = 0; k < 3; ++k) {
            r.by_columns[k + 3 * j] = v[k];
            r.imag_by_columns[k + 3 * j] = w[k];
        }
    }
    // The row loop is the outer one here, which is what turns the host's order into the engine's.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < kN; ++j) {
            r.by_rows.push_back(r.by_columns[k + 3 * j]);
            r.pairs.push_back(r.by_columns[k + 3 * j]);
            r.pairs.push_back(r.imag_by_columns[k + 3 * j]);
        }
    return r;
}

std::vector<double> uneven_t() {
    std::vector<double> t;
    // The sine changes a step by less than 0.03, so steps stay between 0.47 and 0.53 and T is
    // strictly increasing, as the commands require.
    for (int j = 0; j < kN; ++j) t.push_back(0.5 * j + 0.1 * std::sin(0.3 * j));
    return t;
}

// Computes the rows with the engine first, then sends the same data through the host and compares
// value by value, once for real and once for complex rows.
TEST(Hhtc, ReturnsTheEngineRowsWithoutTheResidue) {
    const std::vector<double> t = uneven_t();
    for (bool complex_rows : {false, true}) {
        SCOPED_TRACE(complex_rows ? "complex" : "real");
        const Rows r = three_rows();
        std::vector<double> amp(2 * kN), freq(2 * kN);
        // The engine is told 2 rows while the host gets 3. As the rows lie one after the other,
        // the residue at the end is simply not read.
        ASSERT_EQ(emd_hht(t.data(), complex_rows ? r.pairs.data() : r.by_rows.data(), kN, 2, complex_rows ? 1 : 0,
                          amp.data(), freq.data()),
                  EMD_OK);
        emdh::Host host(emd_c_);
        emdh_push_double(1, kN, t.data());
        if (complex_rows)
            emdh_push_complex(3, kN, r.by_columns.data(), r.imag_by_columns.data());
        else
            emdh_push_double(3, kN, r.by_columns.data());
        const emdh::Outcome out = host.run("hhtc", 2);
        ASSERT_TRUE(out.clean()) << out.error();
        ASSERT_EQ(out.outputs.size(), 2u);
        for (const emdh::Matrix &m : out.outputs) {
            EXPECT_EQ(m.rows, 2);
            EXPECT_EQ(m.cols, kN);
            EXPECT_FALSE(m.complex);
        }
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < kN; ++j) {
                // Exact equality is meant: the command has to return the engine's numbers, only
                // moved to the host's order. Row 1, sample 5 is at(1, 5) there and amp[205] here.
                ASSERT_EQ(out.outputs[0].at(k, j), amp[static_cast<std::size_t>(k * kN + j)]);
                ASSERT_EQ(out.outputs[1].at(k, j), freq[static_cast<std::size_t>(k * kN + j)]);
            }
        // The complex first row turns clockwise at 0.21 cycles per sample:
        // 0.42 per unit of T.
        if (complex_rows) EXPECT_NEAR(out.outputs[1].at(0, kN / 2), -0.42, 0.03);
    }
}

TEST(Hhtc, OneResultAndTheResidueAlone) {
    emdh::Host host(emd_c_);
    // Read column by column, the first row alternates 1 and -1 and the residue is 9 throughout, so
    // one row of 5 samples must come back.
    push({E(), M(2, 5, {1, 9, -1, 9, 1, 9, -1, 9, 1, 9})});
    emdh::Outcome out = host.run("hhtc", 1);
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs.size(), 1u);
    EXPECT_EQ(out.outputs[0].rows, 1);
    EXPECT_EQ(out.outputs[0].cols, 5);
    // Results are created after the arguments: with two arguments, the first result is at position
    // 3.
    EXPECT_EQ(out.created, std::vector<int>{3});

    // A decomposition with no IMF: empty results, no error.
    emdh_reset();
    // A single row is taken as the residue, which leaves no IMF to transform.
    push({E(), R({1, 2, 3, 4})});
    out = host.run("hhtc", 2);
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs.size(), 2u);
    EXPECT_EQ(out.outputs[0].rows, 0);
    EXPECT_EQ(out.outputs[1].cols, 0);
}

// Fills the engine's options with the same 16 bins over [0, 0.5] that the command gets as
// arguments, then compares the matrix and both axes.
TEST(Hhspectrumc, ReturnsTheEngineSpectrumAndItsAxes) {
    const std::vector<double> t = uneven_t();
    const Rows r = three_rows();
    emd_spectrum_options o;
    emd_spectrum_options_init(&o);
    o.nb_freq_bins = 16;
    o.fmin = 0.0;
    o.fmax = 0.5;
    emd_spectrum s{};
    // The row count is 3 here, residue included, whereas emd_hht above was given 2.
    ASSERT_EQ(emd_hilbert_spectrum(t.data(), r.by_rows.data(), kN, 3, 0, &o, &s), EMD_OK);

    emdh::Host host(emd_c_);
    emdh_push_double(1, kN, t.data());
    emdh_push_double(3, kN, r.by_columns.data());
    push({S(16), S(0.0), S(0.5)});
    const emdh::Outcome out = host.run("hhspectrumc", 3);
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs.size(), 3u);
    const emdh::Matrix &S_ = out.outputs[0], &taxis = out.outputs[1], &faxis = out.outputs[2];
    ASSERT_EQ(S_.rows, 16);
    ASSERT_EQ(S_.cols, s.nb_time_bins);
    ASSERT_EQ(taxis.rows, 1);
    ASSERT_EQ(taxis.cols, s.nb_time_bins);
    ASSERT_EQ(faxis.cols, 16);
    for (int f = 0; f < 16; ++f) {
        EXPECT_EQ(faxis.at(0, f), s.freq_axis[f]);
        for (int j = 0; j < s.nb_time_bins; ++j)
            ASSERT_EQ(S_.at(f, j), s.values[static_cast<std::size_t>(f) * s.nb_time_bins + j]);
    }
    for (int j = 0; j < s.nb_time_bins; ++j) EXPECT_EQ(taxis.at(0, j), s.time_axis[j]);
    // The spectrum is released only now, because the loops above still read its values and axes.
    emd_spectrum_free(&s);
    // Five arguments were pushed, so the three results follow at 6, 7 and 8.
    EXPECT_EQ(out.created, (std::vector<int>{6, 7, 8}));
}

TEST(Hhspectrumc, DefaultsAndBothSignsForComplexRows) {
    // 200 samples on 0..199: one time bin per sample; 128 bins over [0, 0.5]
    // for real rows, over [-0.5, 0.5] for complex ones.
    const Rows r = three_rows();
    emdh::Host host(emd_c_);
    push({E()});
    emdh_push_complex(3, kN, r.by_columns.data(), r.imag_by_columns.data());
    emdh::Outcome out = host.run("hhspectrumc", 3);
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs.size(), 3u);
    EXPECT_EQ(out.outputs[0].rows, 128);
    EXPECT_EQ(out.outputs[0].cols, kN);
    EXPECT_EQ(out.outputs[1].at(0, 0), 0.0);
    EXPECT_EQ(out.outputs[1].at(0, kN - 1), kN - 1.0);
    // The axis holds bin centres: a bin is 1/128 wide, so the first centre lies half of that above
    // -0.5.
    EXPECT_DOUBLE_EQ(out.outputs[2].at(0, 0), -0.5 + 0.5 / 128);
    // Clockwise at 0.21 and counter-clockwise at 0.03: most of the sum in
    // the bins of -0.21 and +0.03.
    const auto bin_sum = [&](double f) {
        // Bin that holds f, for f from -0.5 up to but not including 0.5. For -0.21 this is 0.29 *
        // 128 = 37.12, bin 37; for 0.03 it is 67.84, bin 67.
        const int k = static_cast<int>((f + 0.5) * 128);
        double sum = 0.0;
        for (int j = 0; j < kN; ++j) sum += out.outputs[0].at(k, j);
        return sum;
    };
    // Amplitude 1 over 200 time bins adds up to 200 at most in one bin row, so more than 160 is
    // asked. The next line asks more than 80 of 100 for amplitude 0.5.
    EXPECT_GT(bin_sum(-0.21), 0.8 * kN);
    EXPECT_GT(bin_sum(0.03), 0.8 * 0.5 * kN);

    emdh_reset();
    // Options given but empty count as left out: 128 bins again, and one time bin for each of the
    // 4 samples.
    push({E(), M(2, 4, {1, 0, -1, 0, 1, 0, -1, 0}), E(), E(), E()});
    out = host.run("hhspectrumc", 1);
    ASSERT_TRUE(out.clean()) << out.error();
    EXPECT_EQ(out.outputs[0].rows, 128);
    EXPECT_EQ(out.outputs[0].cols, 4);
}

}  // namespace

namespace {

// Checks that the METHOD text selects the engine's method and that the four results of
// imf_significance are the engine's fields, in order.
TEST(Hhtc, MethodAndSignificanceAreTheEngines) {
    const Rows r = three_rows();
    emdh::Host host(emd_c_);
    // hhtc(T, IMF, "dq"): the engine's direct quadrature.
    emd_hht_options o;
    emd_hht_options_init(&o);
    o.method = EMD_HHT_DQ;
    std::vector<double> amp(2 * kN), freq(2 * kN);
    // The null T stands for the 0-by-0 T pushed below; both calls must fall back to the same
    // instants for the frequencies to be equal.
    ASSERT_EQ(emd_hht_with(nullptr, r.by_rows.data(), kN, 2, 0, &o, amp.data(), freq.data()), EMD_OK);
    emdh_push_double(0, 0, nullptr);
    emdh_push_double(3, kN, r.by_columns.data());
    emdh_push_string("dq");
    emdh::Outcome out = host.run("hhtc", 2);
    ASSERT_TRUE(out.clean()) << out.error();
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < kN; ++j) ASSERT_EQ(out.outputs[1].at(k, j), freq[static_cast<std::size_t>(k * kN + j)]);

    // [significant, energy, period, bound] = imf_significance(IMF, 0.1): rows of one value per IMF.
    emd_significance s[2];
    // Two IMFs are passed here and three rows to the command, which has to leave the residue out
    // by itself.
    ASSERT_EQ(emd_imf_significance(r.by_rows.data(), kN, 2, 0.1, s), EMD_OK);
    emdh_reset();
    const double alpha = 0.1;
    emdh_push_double(3, kN, r.by_columns.data());
    emdh_push_double(1, 1, &alpha);
    out = host.run("imf_significance", 4);
    ASSERT_TRUE(out.clean()) << out.error();
    ASSERT_EQ(out.outputs.size(), 4u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(out.outputs[0].at(0, k), s[k].significant);
        EXPECT_EQ(out.outputs[1].at(0, k), s[k].energy);
        EXPECT_EQ(out.outputs[2].at(0, k), s[k].period);
        EXPECT_EQ(out.outputs[3].at(0, k), s[k].bound);
    }
    // The first IMF, 0.21 cycles per sample: a mean period near 1 / 0.21.
    EXPECT_NEAR(s[0].period, 1 / 0.21, 0.1);
    // The first IMF sets the noise level that the others are measured against, so it is not itself
    // reported as significant.
    EXPECT_EQ(s[0].significant, 0);
}

}  // namespace
