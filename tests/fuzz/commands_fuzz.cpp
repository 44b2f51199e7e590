// Every host command through the simulated host, with arguments decoded
// from the fuzzer's bytes (emd_sift on a real command's T and X, with
// name-value pairs from the bytes after them; then memdc or memdc_fix on
// arguments of their own from the bytes after those). Whatever the
// arguments, a run ends, reports at most one error, and a decomposition of n
// samples has at most emd_rows_bound(n, NB_IMFS) rows, each of n samples (of
// every channel), all finite when T and X are.
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "fuzz_bytes.h"

namespace {

// What an optional argument is, so that its values come from near its limits.
enum class Option { stop, iterations, nb_imfs, nbphases };

// One command: its name, whether X is complex, its optional arguments in order.
struct Command {
    const char *name;
    bool complex;
    std::vector<Option> options;
};

const std::vector<Command> &commands() {
    static const std::vector<Command> table = {
        {"emdc", false, {Option::stop, Option::nb_imfs}},
        {"emdc_fix", false, {Option::iterations, Option::nb_imfs}},
        {"cemdc", true, {Option::stop, Option::nb_imfs, Option::nbphases}},
        {"cemdc_fix", true, {Option::iterations, Option::nb_imfs, Option::nbphases}},
        {"cemdc2", true, {Option::stop, Option::nb_imfs, Option::nbphases}},
        {"cemdc2_fix", true, {Option::iterations, Option::nb_imfs, Option::nbphases}},
    };
    return table;
}

// Values at and past each option's limits; counts stay small enough for
// every input to run in well under a second.
std::vector<double> option_value(emdfuzz::Bytes &in, Option kind) {
    switch (kind) {
    case Option::stop: {
        static const double v[] = {0.05, 1e-300, 0.999999, 0.5, 0.0, 1.0, -0.1, 2.0, 1e-3};
        const unsigned length = in.below(4);
        std::vector<double> s;
        for (unsigned k = 0; k < length; ++k) s.push_back(in.below(8) == 0 ? in.value(0.0) : v[in.below(9)]);
        return s;
    }
    case Option::iterations: {
        static const double v[] = {1, 2, 3, 10, 0, -1, 50, 2.5, 3e9, -2147483649.0, 2147483648.0, 200};
        return {in.below(8) == 0 ? in.value(0.0) : v[in.below(12)]};
    }
    case Option::nb_imfs: {
        static const double v[] = {0, 1, 2, 3, 500, 4294967295.0, 4294967296.0, -1, 2.5, 1e300};
        return {in.below(8) == 0 ? in.value(0.0) : v[in.below(10)]};
    }
    case Option::nbphases: {
        static const double v[] = {1, 2, 3, 4, 8, 0, -1, 2.5, 2147483648.0, 16};
        return {v[in.below(10)]};
    }
    }
    return {};
}

// Iterations past this, over many samples, would run for long without
// finding anything new: such inputs are cut to it.
double bounded_iterations(double v) { return v > 200 ? 200 : v; }

bool all_finite(const std::vector<double> &v) {
    for (double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// Samples whose rows fit the doubles: within 2^24 of the largest double an
// IMF's overshoot may not.
bool all_moderate(const std::vector<double> &v) {
    for (double x : v)
        if (!(std::fabs(x) <= 0x1p1000)) return false;
    return true;
}

// The largest signal an input may have: sifting costs about (rows bound)
// x (iterations per IMF) x n x directions, kept to a budget that runs in
// well under a second under the sanitizers.
std::size_t largest_n(double iterations_per_imf, double directions) {
    constexpr double kBudget = 2e6;
    for (std::size_t n = 512; n > 8; n /= 2)
        if (emd_rows_bound(n, 0) * iterations_per_imf * static_cast<double>(n) * directions <= kBudget) return n;
    return 8;
}

int check(const char *name, const emdh::Outcome &out, const std::vector<double> &t, const std::vector<double> &re,
          const std::vector<double> &im, std::size_t n, int nb_imfs);
void sift(emdfuzz::Bytes &in, int pairs, int t_rows, int t_cols, const std::vector<double> &t,
          const std::vector<double> &re, bool column, std::size_t n);
void multivariate(emdfuzz::Bytes &in, bool fixed);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    emdfuzz::Bytes in(data, size);
    const Command &command = commands()[in.below(static_cast<unsigned>(commands().size()))];

    // The optional arguments first, so that n can be fitted to the work they ask.
    struct Pushed {
        enum { matrix, none, text } how;
        std::vector<double> v;
    };
    std::vector<Pushed> optional;
    int nb_imfs = 0;
    double iterations_per_imf = 1000, directions = command.complex ? 4 : 1;
    const unsigned options = in.below(static_cast<unsigned>(command.options.size()) + 1);
    for (unsigned k = 0; k < options; ++k) {
        const Option kind = command.options[k];
        std::vector<double> v = option_value(in, kind);
        if (kind == Option::iterations && !v.empty()) {
            v[0] = bounded_iterations(v[0]);
            iterations_per_imf = v[0] >= 1 ? v[0] : 1;
        }
        if (kind == Option::nbphases && !v.empty() && v[0] >= 1 && v[0] <= 64) directions = v[0];
        const unsigned how = in.below(16);
        // An option pushed as [] takes its default: NB_IMFS then sets no limit.
        if (kind == Option::nb_imfs && how >= 2 && !v.empty() && v[0] >= 1 && v[0] < 2147483647.0)
            nb_imfs = static_cast<int>(v[0]);
        optional.push_back({how == 0 ? Pushed::text : how == 1 ? Pushed::none : Pushed::matrix, v});
    }
    if (command.options.empty() || command.options[0] != Option::iterations || options == 0)
        iterations_per_imf = command.options.empty() || command.options[0] != Option::iterations ? 1000 : 10;
    const std::size_t wanted = in.below(2) ? in.below(24) : in.byte() + in.below(2) * 256;
    const std::size_t most = largest_n(iterations_per_imf, directions);
    const std::size_t n = wanted < most ? wanted : most;

    emdh::Host host(emd_c_);
    // T: empty, a row, a column, or a matrix of another shape.
    std::vector<double> t;
    int t_rows = 0, t_cols = 0;
    const unsigned t_shape = in.below(8);
    if (t_shape >= 3) {
        t = in.instants(n);
        const int count = static_cast<int>(n);
        if (t_shape == 7) {
            t_rows = in.below(2) ? 0 : 2;
            t_cols = in.below(2) ? 0 : count / 2 + 1;
            t.resize(static_cast<std::size_t>(t_rows) * static_cast<std::size_t>(t_cols) + n);
        } else {
            t_rows = t_shape == 6 ? count : 1;
            t_cols = t_shape == 6 ? 1 : count;
        }
    }
    emdh_push_double(t_rows, t_cols, t.data());
    // X: of the command's kind mostly, a column sometimes.
    const std::vector<double> re = in.values(n);
    const std::vector<double> im = command.complex ? in.values(n) : std::vector<double>{};
    const bool column = in.below(4) == 0;
    const bool wrong_kind = in.below(16) == 0;
    const int rows = column ? static_cast<int>(n) : 1, cols = column ? 1 : static_cast<int>(n);
    if (command.complex != wrong_kind) {
        const std::vector<double> &imag = command.complex ? im : re;
        emdh_push_complex(rows, cols, re.data(), imag.data());
    } else {
        emdh_push_double(rows, cols, re.data());
    }
    for (const Pushed &p : optional) {
        if (p.how == Pushed::text)
            emdh_push_string("text");
        else if (p.how == Pushed::none)
            emdh_push_double(0, 0, nullptr);
        else
            emdh_push_double(1, static_cast<int>(p.v.size()), p.v.data());
    }
    const emdh::Outcome out = host.run(command.name, 1 + static_cast<int>(in.below(2)));
    if (std::getenv("EMD_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "%s n %zu, %u options: %s rows %d\n", command.name, n, options, out.error().c_str(),
                     out.outputs.empty() ? -1 : out.outputs[0].rows);
    // emd_sift on the same T and X (real), with pairs from the bytes left:
    // inputs that end before them decode as before.
    const int sift_pairs = command.complex ? 0 : static_cast<int>(in.below(6));
    if (sift_pairs > 0 && n <= largest_n(1000, 1)) sift(in, sift_pairs, t_rows, t_cols, t, re, column, n);
    const int verdict = check(command.name, out, t, re, im, n, nb_imfs);
    // memdc or memdc_fix from the bytes left after all that, likewise.
    const unsigned memd = in.below(3);
    if (memd != 0) multivariate(in, memd == 2);
    return verdict;
}

namespace {

// A run ends with at most one error, or with at most the rows bound of
// n-sample rows, finite when T and X are.
int check(const char *name, const emdh::Outcome &out, const std::vector<double> &t, const std::vector<double> &re,
          const std::vector<double> &im, std::size_t n, int nb_imfs) {
    if (out.errors.size() > 1) {
        std::fprintf(stderr, "%s: %zu errors\n", name, out.errors.size());
        std::abort();
    }
    if (!out.clean()) return 0;
    if (out.outputs.empty()) {
        std::fprintf(stderr, "%s: no error and no result\n", name);
        std::abort();
    }
    const emdh::Matrix &imfs = out.outputs[0];
    const int bound = emd_rows_bound(n, nb_imfs);
    if (imfs.rows < 1 || imfs.rows > bound || imfs.cols != static_cast<int>(n)) {
        std::fprintf(stderr, "%s: %d x %d rows for %zu samples (at most %d rows)\n", name, imfs.rows,
                     imfs.cols, n, bound);
        std::abort();
    }
    // Finite instants and samples give finite rows.
    if (all_finite(t) && all_moderate(re) && all_moderate(im) &&
        (!all_finite(imfs.real) || !all_finite(imfs.imag))) {
        std::fprintf(stderr, "%s: finite arguments, non-finite rows\n", name);
        if (std::getenv("EMD_FUZZ_VERBOSE") != nullptr)
            for (std::size_t i = 0; i < n; ++i)
                std::fprintf(stderr, "  %.17g %.17g %.17g\n", t.empty() ? -1.0 : t[i], re[i], im.empty() ? 0.0 : im[i]);
        std::abort();
    }
    return 0;
}

// Names (a few that are none) and values near each option's limits.
void sift(emdfuzz::Bytes &in, int pairs, int t_rows, int t_cols, const std::vector<double> &t,
          const std::vector<double> &re, bool column, std::size_t n) {
    static const char *const names[] = {"spline", "criterion", "stop", "sd", "s_number", "iterations",
                                        "max_iterations", "nb_imfs", "Spline", "masks", "amplitude", "phases", "fs"};
    static const char *const words[] = {"natural", "not-a-knot", "pchip", "akima", "threshold",
                                        "cauchy", "s_number", "fixed", "cubic", "", "auto"};
    static const double numbers[] = {1, 2, 3, 10, 0.2, 0, 1e-300, 0.999, -1, 2.5, 4294967296.0, 1e300};
    emdh::Host host(emd_c_);
    emdh_push_double(t_rows, t_cols, t.data());
    const int count = static_cast<int>(n);
    emdh_push_double(column ? count : 1, column ? 1 : count, re.data());
    for (int k = 0; k < pairs; ++k) {
        const unsigned name = in.below(13);
        if (in.below(16) != 0) emdh_push_string(names[name]);
        // A value of the option's kind mostly, valid mostly.
        const bool word = (name <= 1) != (in.below(8) == 0);
        const unsigned pick = in.below(4) == 0 ? in.below(12) : in.below(5);
        if (word) {
            emdh_push_string(words[name == 1 ? 4 + pick % 6 : name == 9 && pick != 0 ? 10 : pick % 10]);
        } else {
            const double v[2] = {numbers[pick], numbers[in.below(8)] / 20};
            emdh_push_double(1, 1 + static_cast<int>(in.below(2)), v);
        }
    }
    const emdh::Outcome out = host.run("emd_sift", 2);
    if (std::getenv("EMD_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "emd_sift n %zu, %d pairs: %s rows %d\n", n, pairs, out.error().c_str(),
                     out.outputs.empty() ? -1 : out.outputs[0].rows);
    check("emd_sift", out, t, re, {}, n, 0);
}

// memdc and memdc_fix: X of a few channels (n x N, a row, N x n, empty,
// complex or text), T of every kind, and STOP or the iteration count,
// NB_IMFS and NDIRS at and past their limits, given, empty, text or two
// values, with one argument too many at times.
void multivariate(emdfuzz::Bytes &in, bool fixed) {
    const char *const name = fixed ? "memdc_fix" : "memdc";
    static const int channel_counts[] = {1, 2, 3, 4, 2, 3, 6, 16};
    const int N = channel_counts[in.below(8)];
    static const double stops[] = {0.05, 1e-300, 0.999999, 0.5, 0.0, 1.0, -0.1, 2.0, 1e-3, NAN};
    static const double iterations[] = {0, 1, 2, 3, 10, -1, 2.5, 200, 3e9, 2147483648.0, NAN, 50};
    static const double counts[] = {0, 1, 2, 3, 500, 4294967295.0, 4294967296.0, -1, 2.5, 1e300, NAN, HUGE_VAL};
    static const double directions_given[] = {1, 2, 3, 4, 8, 16, 64, 0, -1, 2.5, 2147483647.0, 2147483648.0,
                                              NAN, HUGE_VAL, 5, 1};

    struct Pushed {
        enum { matrix, none, text, pair } how;
        std::vector<double> v;
    };
    std::vector<Pushed> optional;
    // 4: the three and one more.
    const unsigned options = in.below(5);
    int nb_imfs = 0;
    double per_imf = fixed ? 10 : 1000, directions = 0;
    for (unsigned k = 0; k < options && k < 3; ++k) {
        std::vector<double> v;
        if (k == 0 && !fixed) {
            const unsigned length = in.below(4);
            for (unsigned j = 0; j < length; ++j) v.push_back(in.below(8) == 0 ? in.value(0.0) : stops[in.below(10)]);
        } else {
            const double *table = k == 0 ? iterations : k == 1 ? counts : directions_given;
            const unsigned size = k == 0 ? 12 : k == 1 ? 12 : 16;
            v.push_back(in.below(8) == 0 ? in.value(0.0) : table[in.below(size)]);
        }
        // Many iterations or directions run long and find nothing new: cut
        // to a few, leaving the values past INT_MAX that are refused.
        if (k == 0 && fixed && v[0] > 200 && v[0] <= INT_MAX) v[0] = 200;
        if (k == 2 && v[0] > 64 && v[0] <= INT_MAX) v[0] = 64;
        const unsigned how = in.below(16);
        const bool plain = how >= 3;
        if (plain && k == 0 && fixed && v[0] >= 1) per_imf = v[0];
        if (plain && k == 1 && v[0] >= 1 && v[0] <= 4294967295.0 && v[0] == std::floor(v[0]))
            nb_imfs = v[0] >= INT_MAX ? INT_MAX : static_cast<int>(v[0]);
        if (plain && k == 2 && v[0] >= 1 && v[0] <= 64) directions = v[0];
        optional.push_back({how == 0 ? Pushed::text : how == 1 ? Pushed::none : how == 2 ? Pushed::pair
                                                                                        : Pushed::matrix,
                            v});
    }

    // The shape the command sees: samples and channels.
    const unsigned x_shape = in.below(8);
    const std::size_t wanted = in.below(2) ? in.below(24) : in.byte() + in.below(2) * 256;
    // X is n x N, a row of n, or N x n; a row is one channel.
    auto shape = [&](std::size_t n, int &rows, int &cols) {
        rows = x_shape == 5 ? 1 : x_shape == 6 ? N : static_cast<int>(n);
        cols = x_shape == 5 || x_shape == 6 ? static_cast<int>(n) : N;
    };
    auto seen = [&](std::size_t n, std::size_t &samples, std::size_t &channels) {
        int r, c;
        shape(n, r, c);
        samples = static_cast<std::size_t>(r == 1 ? c : r);
        channels = static_cast<std::size_t>(r == 1 ? 1 : c);
    };
    // Sifting costs about (rows bound) x (iterations per IMF) x n x
    // directions x (channels + 1), kept to a budget.
    constexpr double kBudget = 1e7;
    std::size_t n = wanted;
    for (;;) {
        std::size_t samples, channels;
        seen(n, samples, channels);
        const double d = directions != 0 ? directions : channels * 2.0 > 64 ? channels * 2.0 : 64;
        const double cost = emd_rows_bound(samples, 0) * per_imf * static_cast<double>(samples) * d *
                            (static_cast<double>(channels) + 1);
        if (n <= 2 || cost <= kBudget) break;
        n = n * 3 / 4;
    }
    std::size_t samples, channels;
    seen(n, samples, channels);

    emdh::Host host(emd_c_);
    // T: empty, a row, a column, one instant too many or too few, a matrix, text.
    const unsigned t_shape = in.below(8);
    std::vector<double> t;
    if (t_shape == 7 && in.below(2) == 0) {
        emdh_push_string("t");
    } else {
        const std::size_t off = t_shape != 6 ? samples : in.below(2) ? samples + 1 : samples - (samples > 0);
        const std::size_t length = t_shape < 3 ? 0 : off;
        if (t_shape == 7)
            t = in.instants(2 * (samples / 2 + 1));
        else if (length != 0)
            t = in.instants(length);
        const int count = static_cast<int>(t.size());
        if (t_shape == 7)
            emdh_push_double(2, count / 2, t.data());
        else if (t_shape == 5)
            emdh_push_double(count, count == 0 ? 0 : 1, t.data());
        else
            emdh_push_double(count == 0 ? 0 : 1, count, t.data());
    }
    const std::vector<double> x = in.values(samples * channels);
    int rows, cols;
    shape(n, rows, cols);
    if (x_shape == 7) {
        const unsigned odd = in.below(4);
        if (odd == 0)
            emdh_push_string("x");
        else if (odd == 1)
            emdh_push_complex(static_cast<int>(n), N, x.data(), x.data());
        else
            emdh_push_double(odd == 2 ? 0 : static_cast<int>(n), odd == 2 ? N : 0, nullptr);
    } else {
        emdh_push_double(rows, cols, x.data());
    }
    for (const Pushed &p : optional) {
        if (p.how == Pushed::text) {
            emdh_push_string("text");
        } else if (p.how == Pushed::none) {
            emdh_push_double(0, 0, nullptr);
        } else if (p.how == Pushed::pair && p.v.size() == 1) {
            const double two[2] = {p.v[0], p.v[0]};
            emdh_push_double(2, 1, two);
        } else {
            emdh_push_double(p.v.empty() ? 0 : 1, static_cast<int>(p.v.size()), p.v.data());
        }
    }
    if (options == 4) {
        const double one = 1;
        emdh_push_double(1, 1, &one);
    }
    const int lhs = 1 + static_cast<int>(in.below(3));
    const emdh::Outcome out = host.run(name, lhs);
    if (std::getenv("EMD_FUZZ_VERBOSE") != nullptr)
        std::fprintf(stderr, "%s %zu x %zu, %u options: %s rows %d\n", name, samples, channels, options,
                     out.error().c_str(), out.outputs.empty() ? -1 : out.outputs[0].rows);

    if (out.errors.size() > 1) {
        std::fprintf(stderr, "%s: %zu errors\n", name, out.errors.size());
        std::abort();
    }
    if (!out.clean()) return;
    if (out.outputs.size() != static_cast<std::size_t>(lhs)) {
        std::fprintf(stderr, "%s: no error and %zu results for %d\n", name, out.outputs.size(), lhs);
        std::abort();
    }
    // n x (N * rows), and the iterations of each IMF.
    const emdh::Matrix &imfs = out.outputs[0];
    const int bound = emd_rows_bound(samples, nb_imfs);
    const int made = channels == 0 ? 0 : imfs.cols / static_cast<int>(channels);
    if (imfs.rows != static_cast<int>(samples) || made < 1 || made > bound ||
        static_cast<std::size_t>(made) * channels != static_cast<std::size_t>(imfs.cols) ||
        (lhs > 1 && (out.outputs[1].rows != 1 || out.outputs[1].cols != made - 1))) {
        std::fprintf(stderr, "%s: %d x %d rows for %zu samples of %zu channels (at most %d rows)\n", name,
                     imfs.rows, imfs.cols, samples, channels, bound);
        std::abort();
    }
    if (all_finite(t) && all_moderate(x) && !all_finite(imfs.real)) {
        std::fprintf(stderr, "%s: finite arguments, non-finite rows\n", name);
        std::abort();
    }
}

}  // namespace
