// Silences split the decomposition into segments; plateaus do not.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bits.h"
#include "driver/segments.h"

namespace {

using Vec = std::vector<double>;
using emd::detail::Plan;
using emd::detail::SiftStatus;
using emd::detail::Workspace;

struct Rows final : emd::detail::RowSink {
    std::vector<Vec> rows;
    std::vector<int> iterations;
    std::size_t doubles = 0;
    bool add(const double *row, int count) noexcept override {
        rows.emplace_back(row, row + doubles);
        iterations.push_back(count);
        return true;
    }
};

Plan plan_of(emd::detail::Ending ending) {
    Plan p;
    p.ending = ending;
    p.max_imfs = 40;
    return p;
}

// The rows of x on the instants from, from + 1, ... by the whole-signal
// driver, or through the segments.
Rows decompose(Vec x, bool segments, emd::detail::Ending ending, int from = 0) {
    const int n = static_cast<int>(x.size());
    Vec t;
    for (int i = 0; i < n; ++i) t.push_back(from + i);
    Workspace w;
    EXPECT_TRUE(w.prepare(n, emd::detail::MeanKind::real_envelopes, ending));
    Rows r;
    r.doubles = x.size();
    emd::detail::Diagnostics d;
    const Plan p = plan_of(ending);
    const SiftStatus s = segments ? emd::detail::sift_real_segments(w, t.data(), x.data(), p, r, d)
                                  : emd::detail::sift_real(w, t.data(), x.data(), p, r, d);
    EXPECT_EQ(s, SiftStatus::done);
    return r;
}

Vec tones(int n, double offset, double slow) {
    Vec x;
    for (int i = 0; i < n; ++i)
        x.push_back(offset + std::sin(2 * M_PI * i / 23) + slow * std::sin(2 * M_PI * i / 140));
    return x;
}

TEST(Segments, PlateausKeepTheWholeSignalsRows) {
    Vec clipped, quantised, rectified, step(200, 0.0);
    for (int i = 0; i < 1200; ++i) {
        clipped.push_back(std::fmax(-0.6, std::fmin(0.6, std::sin(2 * M_PI * i / 300) + 0.1 * std::sin(i * 0.9))));
        quantised.push_back(std::round(4 * std::sin(2 * M_PI * i / 1200)) + 0.25 * std::round(std::sin(2 * M_PI * i / 97)));
        rectified.push_back(std::fmax(0.0, std::sin(2 * M_PI * i / 100)));
    }
    const Vec above = tones(600, 5.0, 0.5);  // a silent start below all of the sound: a step
    step.insert(step.end(), above.begin(), above.end());
    const struct {
        const char *name;
        Vec x;
    } cases[] = {{"clipped", clipped}, {"quantised", quantised}, {"rectified", rectified}, {"step", step}};
    for (const auto &c : cases)
        for (auto ending : {emd::detail::Ending::stopping_test, emd::detail::Ending::fixed_iterations}) {
            const Rows whole = decompose(c.x, false, ending), split = decompose(c.x, true, ending);
            ASSERT_EQ(split.rows.size(), whole.rows.size()) << c.name;
            EXPECT_EQ(split.iterations, whole.iterations) << c.name;
            for (std::size_t k = 0; k < whole.rows.size(); ++k)
                EXPECT_TRUE(emdtest::same_bits(split.rows[k], whole.rows[k])) << c.name << " row " << k;
        }
}

TEST(Segments, EachSegmentIsDecomposedOnItsOwnAndTheRowsLineUp) {
    // A tone, a silence at 0.25, three tones over a slow wave, a silent tail.
    Vec a;
    for (int i = 0; i < 300; ++i) a.push_back(0.25 + std::sin(2 * M_PI * i / 20));
    Vec b = tones(500, 0.25, 1.0);
    for (int i = 0; i < 500; ++i) b[i] += 0.5 * std::sin(2 * M_PI * i / 6.3) + 0.002 * (i + 1);
    Vec x = a;
    x.insert(x.end(), 200, 0.25);
    x.insert(x.end(), b.begin(), b.end());
    x.insert(x.end(), 100, 0.25);
    for (auto ending : {emd::detail::Ending::stopping_test, emd::detail::Ending::fixed_iterations}) {
        const Rows split = decompose(x, true, ending);
        const Rows first = decompose(a, false, ending), second = decompose(b, false, ending, 500);
        const std::size_t imfs = std::max(first.rows.size(), second.rows.size()) - 1;
        ASSERT_NE(first.rows.size(), second.rows.size());  // one segment has fewer IMFs
        ASSERT_EQ(split.rows.size(), imfs + 1);
        for (std::size_t k = 0; k <= imfs; ++k) {
            const bool residue = k == imfs;
            // Each segment's row k, or its residue in the last row; zeros
            // where it has no IMF k, and in the silences.
            auto part = [&](const Rows &r) {
                const std::size_t m = r.doubles;
                return residue ? r.rows.back() : k + 1 < r.rows.size() ? r.rows[k] : Vec(m, 0.0);
            };
            Vec want = part(first);
            want.insert(want.end(), 200, residue ? 0.25 : 0.0);
            const Vec tail = part(second);
            want.insert(want.end(), tail.begin(), tail.end());
            want.insert(want.end(), 100, residue ? 0.25 : 0.0);
            EXPECT_TRUE(emdtest::same_bits(split.rows[k], want)) << "row " << k;
            const int most = std::max(k + 1 < first.rows.size() ? first.iterations[k] : 0,
                                      k + 1 < second.rows.size() ? second.iterations[k] : 0);
            EXPECT_EQ(split.iterations[k], residue ? 0 : most) << "row " << k;
        }
    }
}

}  // namespace
