// The engine called directly (include/emd.h) against the six commands
// through the simulated host: the same rows bit for bit; its refusals;
// a reused workspace; the progress callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bits.h"
#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "signals.h"

namespace {

using Vec = std::vector<double>;
using emdtest::same_bits;

// Both helpers below return their result in this form, so the comparison can treat them alike. The
// imaginary rows stay empty for the real commands, and the error stays empty when a run succeeds.
struct Rows {
    std::vector<Vec> re, im;
    std::vector<int> iterations;  // IMFs only, as the host's second result
    std::string error;
};

// The real and imaginary parts must have equal length, because the complex paths read both at each
// index up to the length of the real part. The real commands read only the real part, so one case
// serves all six commands.
struct Case {
    const char *name;
    Vec t;  // empty: no time axis
    Vec re, im;
};

// The engine's rows as the host's (rows of re and im, the IMFs' counts).
Rows engine_rows(const char *command, const Case &c, int nb_imfs, double option) {
    // Kind and ending are read from the spelling of the command. A leading c means complex, the
    // ending _fix means fixed iterations, and the prefix cemdc2 means projections. So cemdc2_fix
    // gives projections with fixed iterations, and cemdc gives curves with the stopping test.
    const std::string name = command;
    const bool complex = name[0] == 'c';
    // The length check comes first because substr would get a wrapped start position for a name
    // shorter than four characters.
    const bool fixed = name.size() > 4 && name.substr(name.size() - 4) == "_fix";
    const int kind = !complex ? EMD_REAL : name.rfind("cemdc2", 0) == 0 ? EMD_COMPLEX_PROJECTIONS : EMD_COMPLEX_CURVES;
    emd_options o;
    emd_options_init(&o, fixed ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
    o.nb_imfs = nb_imfs;
    // An option of 0 leaves the value set by emd_options_init, just as host_rows then passes an
    // empty argument.
    if (fixed && option > 0) o.iterations = static_cast<int>(option);
    if (!fixed && option > 0) o.threshold = option;
    const std::size_t n = c.re.size();
    emd_workspace *ws = nullptr;
    Rows out;
    // The workspace gets the same phase count as the options, since a complex decomposition with a
    // different count is refused with EMD_ERR_WORKSPACE.
    int status = emd_workspace_create(&ws, n, kind, o.nbphases, 1);
    // Zeroed, so after a failed creation there are no rows to copy and nothing to free, and the
    // code below can run unchanged.
    emd_result r{};
    if (status == EMD_OK) {
        if (complex) {
            // The engine takes complex samples interleaved: real, imaginary, real, imaginary.
            Vec z;
            for (std::size_t i = 0; i < n; ++i) {
                z.push_back(c.re[i]);
                z.push_back(c.im[i]);
            }
            status = emd_decompose_complex(ws, c.t.empty() ? nullptr : c.t.data(), z.data(), &o, &r);
        } else {
            status = emd_decompose(ws, c.t.empty() ? nullptr : c.t.data(), c.re.data(), &o, &r);
        }
    }
    if (status != EMD_OK) out.error = emd_strerror(status);
    for (int k = 0; k < r.rows; ++k) {
        Vec re, im;
        for (std::size_t i = 0; i < n; ++i) {
            if (complex) {
                // Rows lie one after another, each with n pairs. With n 600, sample 2 of row 1 is
                // pair 602, so its parts are at 1204 and 1205.
                re.push_back(r.imfs[(k * n + i) * 2]);
                im.push_back(r.imfs[(k * n + i) * 2 + 1]);
            } else {
                re.push_back(r.imfs[k * n + i]);
            }
        }
        out.re.push_back(re);
        if (complex) out.im.push_back(im);
        // The last row is the residue, which the host's second result does not count, so three
        // rows give two counts.
        if (k + 1 < r.rows) out.iterations.push_back(r.iterations[k]);
    }
    emd_result_free(&r);
    emd_workspace_free(ws);
    return out;
}

// Pushes the arguments in the order the commands expect: instants, samples, the stopping option,
// then the number of IMFs. An argument left at its default is still pushed as an empty one, to
// keep the later ones in place.
Rows host_rows(const char *command, const Case &c, int nb_imfs, double option) {
    const std::string name = command;
    const bool complex = name[0] == 'c';
    emdh::Host host(emd_c_);
    if (c.t.empty())
        host.empty();
    else
        host.real(c.t);
    if (complex)
        host.complex(c.re, c.im);
    else
        host.real(c.re);
    if (option > 0) {
        // The fixed commands take the option as a scalar, the others as a vector that starts with
        // the threshold. The engine side changes only its threshold, so the second element has to
        // agree with the engine's defaults for the rows to match.
        if (name.find("_fix") != std::string::npos)
            host.scalar(option);
        else
            host.real({option, 0.05});
    } else {
        host.empty();
    }
    host.scalar(nb_imfs);
    const emdh::Outcome o = host.run(command, 2);
    Rows out;
    out.error = o.error();
    // Without both results there is nothing to index below; the caller sees the error text
    // instead.
    if (o.outputs.size() < 2) return out;
    for (int k = 0; k < o.outputs[0].rows; ++k) {
        out.re.push_back(o.outputs[0].row(k));
        if (complex) out.im.push_back(o.outputs[0].imag_row(k));
    }
    // The host hands the counts back as doubles in a single row.
    for (double v : o.outputs[1].row(0)) out.iterations.push_back(static_cast<int>(v));
    return out;
}

// Covers default and uneven instants, and signals that take unusual paths. The short case has only
// 9 samples, so code that uses these cases must take the length from the case and not assume 600.
std::vector<Case> signals() {
    std::vector<Case> cases;
    const int n = 600;
    const Vec x = emdtest::standard_signal(n);
    const Vec w = emdtest::noise(n, 7);
    Vec cosines(n), tone(n), shortx = {0, 1, 0, 2, 0, 1, 0, 3, 0};
    for (int i = 0; i < n; ++i) {
        cosines[i] = std::cos(2 * 3.141592653589793 * i / 50.0) + 0.3 * std::cos(0.9 * i);
        tone[i] = std::sin(2 * 3.141592653589793 * i / 40.0);
    }
    cases.push_back({"mix", {}, x, cosines});
    cases.push_back({"mix_uneven", emdtest::uneven_instants(n, 3), x, cosines});
    cases.push_back({"noise", {}, w, emdtest::noise(n, 8)});
    cases.push_back({"tone", {}, tone, cosines});  // passes the stopping test at once
    cases.push_back({"short", {}, shortx, shortx});  // too few extrema
    cases.push_back({"scaled_t", emdtest::uneven_instants(n, 5), w, x});
    // Shrinks the instants of the case just pushed, so this must stay directly after that push.
    for (double &v : cases.back().t) v *= 1e-3;
    return cases;
}

const char *const kCommands[] = {"emdc", "emdc_fix", "cemdc", "cemdc_fix", "cemdc2", "cemdc2_fix"};

TEST(Engine, RowsOfTheSixCommandsBitForBit) {
    struct Ask {
        int nb_imfs;
        double iterations;  // of the _fix commands; 0 = the default
        double threshold;   // of the others; 0 = the default
    };
    // Each ask carries an option for both families. The third, for example, runs emdc_fix with 3
    // iterations and emdc with threshold 0.3.
    const Ask asks[] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0.3}, {1, 1, 0.01}};
    for (const Case &c : signals())
        for (const char *command : kCommands)
            for (const Ask &ask : asks) {
                const double option = std::string(command).find("_fix") != std::string::npos ? ask.iterations
                                                                                             : ask.threshold;
                const std::string what = std::string(command) + " " + c.name + " nb_imfs " +
                                         std::to_string(ask.nb_imfs) + " option " + std::to_string(option);
                const Rows want = host_rows(command, c, ask.nb_imfs, option);
                const Rows got = engine_rows(command, c, ask.nb_imfs, option);
                ASSERT_EQ(want.error, "") << what;
                ASSERT_EQ(got.error, "") << what;
                // Stops the test on a mismatch, because the loop below indexes both sides by the
                // host's row count.
                ASSERT_EQ(got.re.size(), want.re.size()) << what;
                EXPECT_EQ(got.iterations, want.iterations) << what;
                for (std::size_t k = 0; k < want.re.size(); ++k) {
                    EXPECT_TRUE(same_bits(got.re[k], want.re[k])) << what << " row " << k;
                    if (!want.im.empty()) EXPECT_TRUE(same_bits(got.im[k], want.im[k])) << what << " row " << k;
                }
            }
}

// Checks the statuses one fault at a time: first creation, then options, instants, the kind of
// workspace, null pointers and capacity. Everything but the spoilt part is kept valid, so a status
// can come from one cause only.
TEST(Engine, RefusesBadArgumentsWithItsStatuses) {
    emd_workspace *ws = nullptr;
    EXPECT_EQ(emd_workspace_create(&ws, 0, EMD_REAL, 0, 1), EMD_ERR_SIZE);
    EXPECT_EQ(ws, nullptr);
    EXPECT_EQ(emd_workspace_create(&ws, 10, 7, 0, 1), EMD_ERR_ARGUMENT);
    // A complex kind needs a phase count above 0, while the real kind below is created with 0.
    EXPECT_EQ(emd_workspace_create(&ws, 10, EMD_COMPLEX_CURVES, 0, 1), EMD_ERR_ARGUMENT);
    EXPECT_EQ(emd_workspace_create(nullptr, 10, EMD_REAL, 0, 1), EMD_ERR_ARGUMENT);

    const int n = 50;
    const Vec x = emdtest::standard_signal(n);
    Vec z(2 * n, 1.0);
    ASSERT_EQ(emd_workspace_create(&ws, n, EMD_REAL, 0, 1), EMD_OK);
    emd_options o;
    emd_options_init(&o, EMD_STOPPING_TEST);
    emd_result r{};
    struct Bad {
        const char *name;
        void (*spoil)(emd_options &);
        int status;
    };
    const Bad bad[] = {
        {"threshold 0", [](emd_options &b) { b.threshold = 0; }, EMD_ERR_ARGUMENT},
        {"threshold 1", [](emd_options &b) { b.threshold = 1; }, EMD_ERR_ARGUMENT},
        {"threshold NaN", [](emd_options &b) { b.threshold = std::nan(""); }, EMD_ERR_ARGUMENT},
        {"tolerance -1", [](emd_options &b) { b.tolerance = -1; }, EMD_ERR_ARGUMENT},
        {"tolerance NaN", [](emd_options &b) { b.tolerance = std::nan(""); }, EMD_ERR_ARGUMENT},
        {"ending 5", [](emd_options &b) { b.ending = 5; }, EMD_ERR_ARGUMENT},
        {"iterations -1", [](emd_options &b) { b.ending = EMD_FIXED_ITERATIONS, b.iterations = -1; }, EMD_ERR_ARGUMENT},
        {"nb_imfs -1", [](emd_options &b) { b.nb_imfs = -1; }, EMD_ERR_ARGUMENT},
        {"no size (not made by its init)", [](emd_options &b) { b.size = 0; }, EMD_ERR_OPTIONS},
        {"the size of a longer record", [](emd_options &b) { b.size += sizeof(double); }, EMD_ERR_OPTIONS},
    };
    for (const Bad &b : bad) {
        // A fresh copy each time, so that the faults do not add up.
        emd_options spoilt = o;
        b.spoil(spoilt);
        EXPECT_EQ(emd_decompose(ws, nullptr, x.data(), &spoilt, &r), b.status) << b.name;
        EXPECT_EQ(r.rows, 0) << b.name;
        EXPECT_EQ(r.imfs, nullptr) << b.name;
    }
    Vec t(n);
    for (int i = 0; i < n; ++i) t[i] = i;
    // Two equal neighbours are enough for a refusal: instants must increase strictly.
    t[20] = t[19];
    EXPECT_EQ(emd_decompose(ws, t.data(), x.data(), &o, &r), EMD_ERR_INSTANTS);
    t[20] = std::nan("");
    EXPECT_EQ(emd_decompose(ws, t.data(), x.data(), &o, &r), EMD_ERR_INSTANTS);
    // Ordered, but an infinite end is no instant.
    for (int i = 0; i < n; ++i) t[i] = i;
    t[n - 1] = INFINITY;
    EXPECT_EQ(emd_decompose(ws, t.data(), x.data(), &o, &r), EMD_ERR_INSTANTS);
    // Puts the last instant back, so that only the first one is at fault.
    t[n - 1] = n - 1;
    t[0] = -INFINITY;
    EXPECT_EQ(emd_decompose(ws, t.data(), x.data(), &o, &r), EMD_ERR_INSTANTS);
    EXPECT_EQ(emd_decompose_complex(ws, nullptr, z.data(), &o, &r), EMD_ERR_WORKSPACE);
    EXPECT_EQ(emd_decompose(ws, nullptr, nullptr, &o, &r), EMD_ERR_ARGUMENT);
    EXPECT_EQ(emd_decompose(nullptr, nullptr, x.data(), &o, &r), EMD_ERR_ARGUMENT);

    // Caller-owned arrays must hold the bound.
    const int bound = emd_rows_bound(n, 0);
    Vec rows(static_cast<std::size_t>(bound) * n);
    std::vector<int> its(static_cast<std::size_t>(bound));
    emd_result mine{};
    mine.imfs = rows.data();
    mine.iterations = its.data();
    // One row less than the bound is refused whatever number of rows the signal would really give.
    mine.capacity = bound - 1;
    EXPECT_EQ(emd_decompose(ws, nullptr, x.data(), &o, &mine), EMD_ERR_CAPACITY);
    mine.capacity = bound;
    EXPECT_EQ(emd_decompose(ws, nullptr, x.data(), &o, &mine), EMD_OK);
    EXPECT_GE(mine.rows, 2);
    EXPECT_EQ(mine.owned, 0);
    emd_result_free(&mine);  // leaves caller-owned arrays alone
    emd_workspace_free(ws);

    ASSERT_EQ(emd_workspace_create(&ws, n, EMD_COMPLEX_PROJECTIONS, 4, 1), EMD_OK);
    // The workspace was made for 4 phases, so asking for 6 does not fit it.
    o.nbphases = 6;
    EXPECT_EQ(emd_decompose_complex(ws, nullptr, z.data(), &o, &r), EMD_ERR_WORKSPACE);
    EXPECT_EQ(emd_decompose(ws, nullptr, x.data(), &o, &r), EMD_ERR_WORKSPACE);
    emd_workspace_free(ws);
    emd_workspace_free(nullptr);
    emd_result_free(nullptr);
    EXPECT_STREQ(emd_strerror(EMD_ERR_NO_MEMORY), "not enough memory");
    EXPECT_STREQ(emd_strerror(-3), "unknown status");
}

// A workspace reused for many signals of one size gives, each time, the
// bits of a fresh one (the sanitizer build checks that nothing leaks).
TEST(Engine, ReusedWorkspaceGivesTheBitsOfAFreshOne) {
    const int n = 128;
    for (int kind : {EMD_REAL, EMD_COMPLEX_CURVES, EMD_COMPLEX_PROJECTIONS}) {
        emd_workspace *reused = nullptr;
        ASSERT_EQ(emd_workspace_create(&reused, n, kind, 3, 1), EMD_OK);
        const int signals = kind == EMD_REAL ? 1000 : 200;
        for (int s = 0; s < signals; ++s) {
            emd_options o;
            // Alternating the endings makes each run on the reused workspace follow one of the
            // other sort, so state left behind would show as different bits.
            emd_options_init(&o, s % 2 ? EMD_FIXED_ITERATIONS : EMD_STOPPING_TEST);
            o.nbphases = 3;
            // Complex signals need 2n doubles, as the parts are interleaved.
            const Vec x = emdtest::noise(kind == EMD_REAL ? n : 2 * n, static_cast<unsigned>(s));
            emd_result a{}, b{};
            emd_workspace *fresh = nullptr;
            ASSERT_EQ(emd_workspace_create(&fresh, n, kind, 3, 1), EMD_OK);
            const bool complex = kind != EMD_REAL;
            ASSERT_EQ(complex ? emd_decompose_complex(reused, nullptr, x.data(), &o, &a)
                              : emd_decompose(reused, nullptr, x.data(), &o, &a),
                      EMD_OK);
            ASSERT_EQ(complex ? emd_decompose_complex(fresh, nullptr, x.data(), &o, &b)
                              : emd_decompose(fresh, nullptr, x.data(), &o, &b),
                      EMD_OK);
            ASSERT_EQ(a.rows, b.rows) << s;
            // The sample vector's length is also the length of a row in doubles: 128 for real and
            // 256 for complex, so 5 complex rows hold 1280.
            const std::size_t doubles = static_cast<std::size_t>(a.rows) * x.size();
            EXPECT_TRUE(same_bits(a.imfs, b.imfs, doubles)) << s;
            EXPECT_EQ(0, std::memcmp(a.iterations, b.iterations, sizeof(int) * static_cast<std::size_t>(a.rows)));
            emd_result_free(&a);
            emd_result_free(&b);
            emd_workspace_free(fresh);
        }
        emd_workspace_free(reused);
    }
}

// A callback that asks to stop gets the IMFs finished so far and the
// residue they leave, which add up to the signal.
TEST(Engine, ProgressCallbackStopsWithTheRowsSoFar) {
    const int n = 2000;
    const Vec x = emdtest::noise(n, 11);
    struct Seen {
        int calls = 0;
        int last_imf = 0;
        int stop_at_imf = 3;
    } seen;
    emd_options o;
    emd_options_init(&o, EMD_FIXED_ITERATIONS);
    // The callback is a lambda without captures so that it converts to a plain function pointer;
    // its state comes in through the user pointer.
    o.progress = [](void *user, int imf, int iterations) {
        auto *s = static_cast<Seen *>(user);
        ++s->calls;
        s->last_imf = imf;
        return imf == s->stop_at_imf && iterations == 4 ? 1 : 0;
    };
    o.progress_user = &seen;
    emd_workspace *ws = nullptr;
    ASSERT_EQ(emd_workspace_create(&ws, n, EMD_REAL, 0, 1), EMD_OK);
    emd_result r{};
    ASSERT_EQ(emd_decompose(ws, nullptr, x.data(), &o, &r), EMD_STOPPED);
    // IMFs are numbered from 1. The first two take 10 iterations each and the third is stopped at
    // its fourth, which makes 24 calls.
    EXPECT_EQ(seen.calls, 2 * 10 + 4);
    ASSERT_EQ(r.rows, 3);  // two IMFs and the residue
    EXPECT_EQ(r.iterations[0], 10);
    EXPECT_EQ(r.iterations[2], 0);
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        // The unfinished third IMF is not returned; its content stays in the residue, so the three
        // rows still add up to the signal.
        const double sum = r.imfs[i] + r.imfs[n + i] + r.imfs[2 * n + i];
        worst = std::fmax(worst, std::fabs(sum - x[i]));
    }
    EXPECT_LT(worst, 1e-12);
    // Without a stop the first rows are the same.
    emd_options plain = o;
    plain.progress = nullptr;
    emd_result whole{};
    ASSERT_EQ(emd_decompose(ws, nullptr, x.data(), &plain, &whole), EMD_OK);
    // Only the first two rows are compared, because the third is the residue in the stopped run
    // and an IMF or residue of its own in the full one.
    EXPECT_TRUE(same_bits(whole.imfs, r.imfs, 2 * static_cast<std::size_t>(n)));
    emd_result_free(&r);
    emd_result_free(&whole);
    emd_workspace_free(ws);
}

// However a decomposition is asked, it ends within the bound.
TEST(Engine, RowsNeverPassTheBound) {
    EXPECT_EQ(emd_rows_bound(1, 0), 9);
    // For 1024 samples the bound is twice the base-2 logarithm, 10, plus 8, plus one row for the
    // residue: 29. A single sample has logarithm 0, hence the 9 above.
    EXPECT_EQ(emd_rows_bound(1024, 0), 2 * 10 + 8 + 1);
    // A requested number of IMFs lowers the bound to that number plus the residue, here 3 + 1. A
    // request beyond the size's own limit, such as 1000, does not raise it.
    EXPECT_EQ(emd_rows_bound(1024, 3), 4);
    EXPECT_EQ(emd_rows_bound(1024, 1000), emd_rows_bound(1024, 0));
}

}  // namespace
