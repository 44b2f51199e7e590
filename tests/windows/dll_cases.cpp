// emd_dll_cases OUT_FILE: load the library by name, look up every exported
// name, run a fixed table of commands (good and bad arguments) through the
// simulated host and a few routines directly, and write what happened to
// OUT_FILE. The Windows build (emd_c.dll under Wine) and the Linux build
// (libemd_c.so) run the same table; emd_compare_results compares the files.
//
// Exit status: 0 when every name was found and every second name is the
// very routine of its first name; 1 otherwise (the file is still written).
#ifdef _WIN32
#  define WIN32_LEAN_AND_MEAN
#  define NOMINMAX
#  include <windows.h>
#else
#  include <dlfcn.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "emd.h"
#include "emd_c.h"
#include "emd_host.hpp"

namespace {

// ---- Loading ------------------------------------------------------------

#ifdef _WIN32
const char kLibraryName[] = "emd_c.dll";

// The module handle travels as a plain pointer, so that main and the lookups are the same code on
// both platforms. A failed load gives null, which main tests.
void *open_library() { return reinterpret_cast<void *>(LoadLibraryA(kLibraryName)); }

// Gives null for a name the library does not export; main and the engine cases below test for that
// before any call.
void *find_symbol(void *library, const char *name) {
    FARPROC p = GetProcAddress(static_cast<HMODULE>(library), name);
    void *q = nullptr;
    // The copy below moves sizeof q bytes out of p, so the build must stop if a function pointer
    // and an object pointer differ in size.
    static_assert(sizeof p == sizeof q);
    std::memcpy(&q, &p, sizeof q);
    return q;
}

// GetLastError holds the code of the latest failing call on this thread, so this has to run
// straight after the load that failed, before another system call replaces the code.
std::string load_error() { return "error " + std::to_string(GetLastError()); }
#else
// The name without a folder, so that the loader's own search decides where the library comes from.
const char kLibraryName[] = "libemd_c.so";

// By name, through the program's run path; then from the build's own
// folder, for when a sanitizer runtime stands in as the caller of dlopen
// and the run path is not consulted.
void *open_library() {
    // RTLD_NOW resolves the library's undefined functions here, so that an unresolved one is a
    // load error and not a stop halfway through the table. RTLD_LOCAL keeps its names out of the
    // global scope: they are reached through this handle.
    void *library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
#ifdef EMD_C_BUILD_DIR
    // Tried only after the search by name failed, and only in builds that define the folder. If
    // this fails too, load_error tells of this second attempt.
    if (library == nullptr) {
        const std::string path = std::string(EMD_C_BUILD_DIR) + "/" + kLibraryName;
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
#endif
    return library;
}

// A null result is taken to mean that the name is not exported.
void *find_symbol(void *library, const char *name) { return dlsym(library, name); }

std::string load_error() {
    // dlerror clears its message as it returns it and gives null when there is none, so it is
    // called once and its result kept; building a std::string from null would be undefined.
    const char *e = dlerror();
    return e != nullptr ? e : "unknown error";
}
#endif

// The included list must expand to string literals separated by commas. Its length is written to
// the result file, so two builds with different lists show up in the comparison.
const char *const kExportNames[] = {
#include "export_names.inc"
};

// Second names and the first name whose routine they are.
const char *const kSecondNames[][2] = {
    {"c2_init_local_mean", "init_local_mean"}, {"c2_free_local_mean", "free_local_mean"},
    {"c_init_imf_list", "init_imf_list"},       {"c_free_imf_list", "free_imf_list"},
    {"c2_stop_sifting", "c_stop_sifting"},
};

// The routines called directly, typed from the public header.
#define EMD_ROUTINES(X)                                                                          \
    X(emd_c_) X(init_extr) X(free_extr) X(c_init_extr) X(c_free_extr) X(init_local_mean)         \
    X(free_local_mean) X(c_init_local_mean) X(c_free_local_mean) X(c2_init_local_mean)           \
    X(c2_free_local_mean) X(extr) X(boundary_conditions) X(interpolation) X(mean)                \
    X(mean_and_amplitude) X(stop_sifting) X(emd_fabs) X(emd_creal) X(emd_cimag) X(emd_cabs)      \
    X(crealeiphi) X(c_extr) X(c_boundary_conditions) X(c_mean) X(c_mean_and_amplitude)           \
    X(c_stop_sifting) X(c2_stop_sifting) X(c2_mean) X(c2_mean_and_amplitude) X(init_imf_list) X(c_init_imf_list)    \
    X(add_imf) X(c_add_imf) X(free_imf_list) X(c_free_imf_list)

// One pointer for each routine in the list, with the type of its declaration in the header.
// decltype does not evaluate its operand, so these members need no definition to link against, and
// the calls go through addresses found at run time.
struct Api {
#define EMD_MEMBER(name) decltype(&::name) name = nullptr;
    EMD_ROUTINES(EMD_MEMBER)
#undef EMD_MEMBER
};

// Stores an address from find_symbol in a typed function pointer. The bytes are copied because C++
// gives no portable cast from an object pointer to a function pointer; a null address leaves a
// null slot, which callers can test.
template <typename F>
void bind(F &slot, void *address) {
    // Copying into a slot of another size would read or write past one of the two.
    static_assert(sizeof slot == sizeof address);
    std::memcpy(&slot, &address, sizeof slot);
}

// ---- Writing ------------------------------------------------------------

class Writer {
public:
    // The file is borrowed: main opens it and closes it after the last case.
    explicit Writer(std::FILE *f) : f_(f) {}

    // Writes one record on one line. The space comes only with a non-empty rest, so a bare key has
    // no trailing blank. A key that starts with "~" would be read by emd_compare_results as a line
    // of numbers.
    void line(const std::string &key, const std::string &rest = {}) {
        std::fprintf(f_, "%s%s%s\n", key.c_str(), rest.empty() ? "" : " ", rest.c_str());
    }
    // Text byte for byte, with newlines and other control bytes made visible.
    void text(const std::string &key, const std::string &s) {
        // The quotes are part of the format: a case line reads case "hhtc ...", and
        // emd_compare_results looks for the name with its opening quote when it decides whether
        // the tolerance applies.
        std::string quoted(1, '"');
        quoted += escape(s);
        quoted += '"';
        line(key, quoted);
    }
    // Doubles by their bits, so that nothing is lost in a decimal conversion:
    // "~key = 3ff0000000000000 ...", the form emd_compare_results reads.
    void numbers(const std::string &key, const double *v, std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint64_t bits = 0;
            // Copying the bytes keeps the sign of zero and the payload of a NaN, which a
            // conversion by value would lose.
            std::memcpy(&bits, &v[i], sizeof bits);
            // Room for a space, 16 digits and the terminating zero, 18 bytes in all.
            char buf[20];
            std::snprintf(buf, sizeof buf, "%s%016llx", i == 0 ? "" : " ",
                          static_cast<unsigned long long>(bits));
            s += buf;
        }
        // With no values the line is "~key =", which the comparer still parses, as zero numbers.
        // The key ends at the first " =", so a key must not contain that pair itself; plain
        // spaces, as in "c_mean 7", do no harm.
        std::fprintf(f_, "~%s =%s%s\n", key.c_str(), s.empty() ? "" : " ", s.c_str());
    }
    void numbers(const std::string &key, const std::vector<double> &v) { numbers(key, v.data(), v.size()); }
    void number(const std::string &key, double v) { numbers(key, &v, 1); }

private:
    // Keeps each text on one line of the file, since the comparer pairs lines by position. A tab
    // becomes \x09 and a newline \n; backslash and quote get a backslash in front, so that an
    // escaped byte cannot be confused with the same characters in the text.
    static std::string escape(const std::string &s) {
        std::string out;
        // Taken as unsigned, so that bytes from 0x80 up stay positive: they pass the test for 0x7f
        // and print as two hex digits.
        for (unsigned char c : s) {
            if (c == '\\' || c == '"') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c == '\n') {
                out += "\\n";
            } else if (c < 0x20 || c >= 0x7f) {
                // A backslash, an x, two digits and the terminating zero take five bytes.
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out;
    }

    // Not owned; see main, which needs the result of closing it.
    std::FILE *f_;
};

// ---- Signals ------------------------------------------------------------

// Sine from additions and multiplications only, so that the inputs are the
// same bits on every platform whatever its libm: reduce to [-pi, pi], then a
// Taylor polynomial to degree 21 (error far below the rounding of a double).
double portable_sin(double x) {
    const double two_pi = 6.283185307179586;
    // The cast cuts towards zero, so adding half with the sign of x rounds to the nearest whole
    // turn. For x = 4 the quotient is about 0.64, plus 0.5 gives 1.14, cut to 1, leaving about
    // -2.28. The quotient must fit a long long, which the phases of these signals do by far.
    x -= two_pi * static_cast<double>(static_cast<long long>(x / two_pi + (x >= 0 ? 0.5 : -0.5)));
    const double x2 = x * x;
    double term = x, sum = x;
    for (int k = 1; k <= 10; ++k) {
        // Each term comes from the one before: k = 1 gives -x^3 / 6, k = 2 gives x^5 / 120, and k
        // = 10 divides by 20 * 21 and ends at x^21. No factorial or power is computed apart.
        term = -term * x2 / static_cast<double>((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// A quarter turn ahead of the sine, so it rests on the same arithmetic and needs no library cosine
// either.
double portable_cos(double x) { return portable_sin(x + 1.5707963267948966); }

const double kTwoPi = 6.283185307179586;

// Two tones and a trend.
std::vector<double> real_signal(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    // The trend adds 0.002 per sample, about 0.5 over 256 samples, beside tones of amplitude 1 and
    // 0.5.
    for (int k = 0; k < n; ++k) {
        const double t = k;
        x[static_cast<std::size_t>(k)] =
            portable_sin(kTwoPi * t / 40.0) + 0.5 * portable_sin(kTwoPi * t / 9.0 + 0.3) + 0.002 * t;
    }
    return x;
}

// Unevenly spaced but strictly increasing instants.
std::vector<double> uneven_instants(int n) {
    std::vector<double> t(static_cast<std::size_t>(n));
    // The shift changes by at most 0.3 * 0.7 = 0.21 from one instant to the next, so neighbouring
    // instants stay at least 0.79 apart. A larger factor could break the increasing order that the
    // good cases rely on.
    for (int k = 0; k < n; ++k) t[static_cast<std::size_t>(k)] = k + 0.3 * portable_sin(0.7 * k);
    return t;
}

// A slow circle, a fast ellipse turning the other way, and a drift.
void complex_signal(int n, std::vector<double> &re, std::vector<double> &im) {
    // assign replaces whatever the vectors held, so the caller may pass used ones.
    re.assign(static_cast<std::size_t>(n), 0.0);
    im.assign(static_cast<std::size_t>(n), 0.0);
    for (int k = 0; k < n; ++k) {
        const double t = k;
        const double a = kTwoPi * t / 50.0, b = kTwoPi * t / 7.0;
        re[static_cast<std::size_t>(k)] = portable_cos(a) + 0.4 * portable_cos(b) + 0.003 * t;
        // The minus before the fast sine makes that part turn against the slow one, and 0.25
        // against 0.4 in the real part makes it an ellipse.
        im[static_cast<std::size_t>(k)] = portable_sin(a) - 0.25 * portable_sin(b) - 0.001 * t;
    }
}

// Pairs the two parts for the routines that take emd_complex samples. im must be at least as long
// as re, whose length sets the result's.
std::vector<emd_complex> as_complex(const std::vector<double> &re, const std::vector<double> &im) {
    std::vector<emd_complex> z(re.size());
    for (std::size_t k = 0; k < re.size(); ++k) z[k] = {re[k], im[k]};
    return z;
}

// ---- The table of commands ----------------------------------------------

struct Arg {
    // Tells which fields count: Real uses re, Complex uses re and im, Text uses text alone. rows
    // and cols are given to the host with the values, which are laid out column by column.
    enum Kind { Real, Complex, Text } kind = Real;
    int rows = 0, cols = 0;
    std::vector<double> re, im;
    std::string text;
};

// A real matrix of 0 by 0, the way the table leaves out an argument while keeping the position of
// those after it.
Arg empty() { return {}; }
// Braced initializers are evaluated from left to right, so the size is read before the vector is
// moved from. With parentheses that order would not be guaranteed.
Arg real(std::vector<double> v) { return {Arg::Real, 1, static_cast<int>(v.size()), std::move(v), {}, {}}; }
// The values are taken as they come, so rows * cols must equal their number: {0, 1, 2, 3} for 2 by
// 2 has the columns (0, 1) and (2, 3).
Arg real(int rows, int cols, std::vector<double> v) { return {Arg::Real, rows, cols, std::move(v), {}, {}}; }
Arg column(std::vector<double> v) { return {Arg::Real, static_cast<int>(v.size()), 1, std::move(v), {}, {}}; }
Arg cplx(std::vector<double> re, std::vector<double> im) {
    // Read before re is moved into the result.
    const int n = static_cast<int>(re.size());
    return {Arg::Complex, 1, n, std::move(re), std::move(im), {}};
}
Arg cplx(int rows, int cols, std::vector<double> re, std::vector<double> im) {
    return {Arg::Complex, rows, cols, std::move(re), std::move(im), {}};
}
Arg text(std::string s) { return {Arg::Text, 0, 0, {}, {}, std::move(s)}; }

// What the host does besides passing the arguments: a scripted failure, or
// a raw command block instead of a run by name.
struct Script {
    std::string operation;  // the nth call of this variable operation fails with code
    // Used only with a non-empty operation; run_case hands them on unchanged.
    int nth = 0, code = 0;
    std::string check;      // "rhs", "lhs" or "putlhsvar" fails
    bool raw = false;
    // Used only when raw is set. The case's command name then plays no part, and the table leaves
    // it empty.
    int raw_index = 0, raw_rhs = 0;
};

// These helpers fill Script by position, so a change in the order of its members must be carried
// over to all three.
Script fail_operation(std::string operation, int nth, int code) {
    return {std::move(operation), nth, code, {}, false, 0, 0};
}
Script fail_check(std::string which) { return {{}, 0, 0, std::move(which), false, 0, 0}; }
Script raw_block(int index, int rhs) { return {{}, 0, 0, {}, true, index, rhs}; }

// One row of the table. The name does more than label the output: emd_compare_results grants its
// tolerance to names that begin with hhtc or hhspectrumc, so such a beginning on another case
// would loosen its comparison.
struct Case {
    std::string name;
    std::string command;
    // The number of results asked for, which the bad cases also set too high on purpose.
    int lhs = 1;
    std::vector<Arg> args;
    Script script = {};
};

// Builds the inputs and the table that main hands to run_case row by row. The files are compared
// line by line, so both builds must run the same cases in the same order; a case in one of them
// alone would shift everything after it.
std::vector<Case> command_cases() {
    const std::vector<double> x = real_signal(256);
    const std::vector<double> t = uneven_instants(256);
    std::vector<double> zr, zi;
    complex_signal(200, zr, zi);
    const std::vector<double> tc = uneven_instants(200);
    // 255 instants for 256 samples.
    std::vector<double> t_short(t.begin(), t.end() - 1);
    std::vector<double> t_flat = t;
    // One repeated instant: the order fails at this single step and holds everywhere else, so a
    // check that looks only at the ends would miss it.
    t_flat[100] = t_flat[99];
    // A single interior maximum and no interior minimum.
    const std::vector<double> tiny = {1, 3, 2};
    const std::vector<double> zeros(x.size(), 0.0);
    const Arg z = cplx(zr, zi);
    // Signals of more than two blocks of the passes (16384 samples): these
    // run on the worker threads, so that runs with EMD_THREADS 1 and 4 are
    // held against each other and against Linux.
    const std::vector<double> big = real_signal(33000);
    std::vector<double> big_re, big_im;
    // 33000 samples are two full blocks of 16384 and a third of 232.
    complex_signal(33000, big_re, big_im);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Decomposition-shaped matrices, column by column: the signal, a
    // smoothed copy, and a residue; 211 samples (a prime) for the
    // transform's other road.
    const auto stacked = [](const std::vector<std::vector<double>> &rows_in) {
        // The rows must be present and equally long: the first one sets the width, and the others
        // are read to that same length.
        const int rows_count = static_cast<int>(rows_in.size()), n = static_cast<int>(rows_in[0].size());
        std::vector<double> v;
        // Samples outside, rows inside, which gives column order: the rows {1, 2} and {3, 4}
        // become 1, 3, 2, 4.
        for (int j = 0; j < n; ++j)
            for (int r = 0; r < rows_count; ++r) v.push_back(rows_in[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)]);
        return real(rows_count, n, v);
    };
    std::vector<double> smooth(x.size()), trend(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
        // The mean of a sample and the one before it. The first sample has none before it and is
        // paired with itself, so smooth[0] equals x[0].
        smooth[k] = 0.5 * (x[k] + x[k == 0 ? 0 : k - 1]);
        trend[k] = 0.01 * static_cast<double>(k);
    }
    const Arg rows = stacked({x, smooth, trend});
    // The second row is a constant 1, standing where the residue stands.
    const Arg prime_rows = stacked({std::vector<double>(x.begin(), x.begin() + 211), std::vector<double>(211, 1.0)});
    // stacked makes a real matrix, so it is turned complex by hand: the kind is changed and an
    // imaginary part of the same size is added, -0.5 times the real one. The real parts of its two
    // rows are zr and zi, so this is not the signal z.
    Arg zrows = stacked({zr, zi});
    zrows.kind = Arg::Complex;
    zrows.im = zrows.re;
    for (double &v : zrows.im) v = -0.5 * v;

    // Each row gives the name, the command, the number of results, the arguments in order and,
    // where needed, the script. The vectors are copied into the rows, so the same signal can serve
    // many cases.
    std::vector<Case> c = {
        // emdc: good
        {"emdc defaults", "emdc", 2, {empty(), real(x)}},
        {"emdc one result", "emdc", 1, {empty(), real(x)}},
        {"emdc column X, given T", "emdc", 2, {column(t), column(x)}},
        {"emdc STOP pair, NB_IMFS 2", "emdc", 2, {real(t), real(x), real({0.1, 0.1}), real({2})}},
        {"emdc whole STOP is NB_IMFS", "emdc", 2, {empty(), real(x), real({1})}},
        {"emdc STOP threshold only", "emdc", 2, {empty(), real(x), real({0.3})}},
        {"emdc STOP empty, NB_IMFS empty", "emdc", 2, {empty(), real(x), empty(), empty()}},
        {"emdc NaN threshold", "emdc", 2, {empty(), real(x), real({nan, 0.05}), real({1})}},
        {"emdc too few extrema", "emdc", 2, {empty(), real(tiny)}},
        // emdc: bad
        {"emdc one argument", "emdc", 1, {empty()}},
        {"emdc five arguments", "emdc", 1, {empty(), real(x), empty(), empty(), empty()}},
        {"emdc three results", "emdc", 3, {empty(), real(x)}},
        {"emdc T text", "emdc", 1, {text("t"), real(x)}},
        {"emdc T matrix", "emdc", 1, {real(2, 2, {0, 1, 2, 3}), real(x)}},
        {"emdc X text", "emdc", 1, {empty(), text("x")}},
        {"emdc X matrix", "emdc", 1, {empty(), real(2, 3, {1, 2, 3, 4, 5, 6})}},
        {"emdc T shorter", "emdc", 1, {real(t_short), real(x)}},
        {"emdc T not increasing", "emdc", 1, {real(t_flat), real(x)}},
        {"emdc STOP three values", "emdc", 1, {empty(), real(x), real({0.1, 0.1, 0.1})}},
        {"emdc STOP zero", "emdc", 1, {empty(), real(x), real({0.0, 0.05})}},
        {"emdc STOP one", "emdc", 1, {empty(), real(x), real({1.0, 0.05})}},
        {"emdc tolerance one", "emdc", 1, {empty(), real(x), real({0.1, 1.0})}},
        {"emdc NB_IMFS 2.5", "emdc", 1, {empty(), real(x), empty(), real({2.5})}},
        {"emdc NB_IMFS -1", "emdc", 1, {empty(), real(x), empty(), real({-1})}},
        {"emdc NB_IMFS pair", "emdc", 1, {empty(), real(x), empty(), real({1, 2})}},
        {"emdc NB_IMFS before T order", "emdc", 1, {real(t_flat), real(x), empty(), real({2.5})}},
        {"emdc address of X fails", "emdc", 1, {empty(), real(x)}, fail_operation("getVarAddressFromPosition", 2, 4)},
        {"emdc data of T fails", "emdc", 1, {empty(), real(x)}, fail_operation("getMatrixOfDouble", 1, 7)},
        {"emdc checkrhs rejects", "emdc", 1, {empty(), real(x)}, fail_check("rhs")},
        {"emdc putlhsvar fails", "emdc", 2, {empty(), real(x)}, fail_check("putlhsvar")},
        // emdc_fix
        {"emdc_fix defaults", "emdc_fix", 2, {empty(), real(x)}},
        {"emdc_fix 5 iterations, 3 IMFs", "emdc_fix", 2, {real(t), real(x), real({5}), real({3})}},
        {"emdc_fix 0 iterations", "emdc_fix", 2, {empty(), real(x), real({0})}},
        {"emdc_fix T text", "emdc_fix", 1, {text("t"), real(x)}},
        {"emdc_fix 2.5 iterations", "emdc_fix", 1, {empty(), real(x), real({2.5})}},
        {"emdc_fix iterations pair", "emdc_fix", 1, {empty(), real(x), real({10, 20})}},
        {"emdc_fix iterations text", "emdc_fix", 1, {empty(), real(x), text("10")}},
        // several blocks, on the worker threads
        {"emdc_fix 33000 samples", "emdc_fix", 2, {empty(), real(big), real({4}), real({2})}},
        {"cemdc_fix 33000 samples", "cemdc_fix", 2, {empty(), cplx(big_re, big_im), real({3}), real({2})}},
        {"cemdc2_fix 33000 samples", "cemdc2_fix", 2, {empty(), cplx(big_re, big_im), real({3}), real({2})}},
        // cemdc
        {"cemdc defaults", "cemdc", 2, {empty(), z}},
        {"cemdc one result", "cemdc", 1, {empty(), z}},
        {"cemdc all arguments", "cemdc", 2, {real(tc), z, real({0.1, 0.05}), real({2}), real({6})}},
        {"cemdc 3 phases", "cemdc", 2, {empty(), z, empty(), empty(), real({3})}},
        {"cemdc real signal as complex", "cemdc", 2, {empty(), cplx(x, zeros)}},
        {"cemdc imaginary signal", "cemdc", 2, {empty(), cplx(zeros, x), empty(), empty(), real({6})}},
        {"cemdc too few extrema", "cemdc", 2, {empty(), cplx({1, 2, 1}, {0, 1, 0})}},
        {"cemdc real X", "cemdc", 1, {empty(), real(x)}},
        {"cemdc complex matrix X", "cemdc", 1, {empty(), cplx(2, 3, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 1, 1, 1})}},
        {"cemdc six arguments", "cemdc", 1, {empty(), z, empty(), empty(), empty(), empty()}},
        {"cemdc NBPHASES 0", "cemdc", 1, {empty(), z, empty(), empty(), real({0})}},
        {"cemdc NBPHASES 2.5", "cemdc", 1, {empty(), z, empty(), empty(), real({2.5})}},
        {"cemdc NBPHASES pair", "cemdc", 1, {empty(), z, empty(), empty(), real({2, 3})}},
        {"cemdc STOP one", "cemdc", 1, {empty(), z, real({1})}},
        {"cemdc T shorter", "cemdc", 1, {real(std::vector<double>(tc.begin(), tc.end() - 1)), z}},
        {"cemdc data of X fails", "cemdc", 1, {empty(), z}, fail_operation("getComplexMatrixOfDouble", 1, 5)},
        {"cemdc result creation fails", "cemdc", 2, {empty(), z}, fail_operation("allocComplexMatrixOfDouble", 1, 9)},
        // cemdc_fix
        {"cemdc_fix defaults", "cemdc_fix", 2, {empty(), z}},
        {"cemdc_fix 5 iterations, 2 IMFs, 3 phases", "cemdc_fix", 2,
         {real(tc), z, real({5}), real({2}), real({3})}},
        {"cemdc_fix 0 iterations", "cemdc_fix", 2, {empty(), z, real({0})}},
        {"cemdc_fix 2.5 iterations", "cemdc_fix", 1, {empty(), z, real({2.5})}},
        // cemdc2
        {"cemdc2 defaults", "cemdc2", 2, {empty(), z}},
        {"cemdc2 all arguments", "cemdc2", 2, {real(tc), z, real({0.1, 0.05}), real({2}), real({8})}},
        {"cemdc2 5 phases", "cemdc2", 1, {empty(), z, empty(), empty(), real({5})}},
        {"cemdc2 NB_IMFS 2.5", "cemdc2", 1, {empty(), z, empty(), real({2.5})}},
        {"cemdc2 real signal as complex", "cemdc2", 2, {empty(), cplx(x, zeros)}},
        {"cemdc2 imaginary signal", "cemdc2", 2, {empty(), cplx(zeros, x), empty(), empty(), real({6})}},
        // cemdc2_fix
        {"cemdc2_fix defaults", "cemdc2_fix", 2, {empty(), z}},
        {"cemdc2_fix 4 iterations, 2 IMFs", "cemdc2_fix", 2, {empty(), z, real({4}), real({2}), real({6})}},
        {"cemdc2_fix iterations pair", "cemdc2_fix", 1, {empty(), z, real({10, 20})}},
        // the ensembles: the same noise, hence the same rows, for a seed
        {"eemdc seed 5", "eemdc", 2, {empty(), real(x), real({0.2}), real({6}), real({10}), real({4}), real({5})}},
        {"ceemdanc seed 5", "ceemdanc", 2, {real(t), real(x), real({0.3}), real({5}), real({8}), real({4}), real({5})}},
        {"eemdc complex", "eemdc", 2, {empty(), z, empty(), real({4}), empty(), real({3}), real({9}), real({3})}},
        {"ceemdanc complex", "ceemdanc", 2, {empty(), z, real({0.1}), real({3}), real({6}), real({3}), real({2})}},
        {"eemdc NOISE zero", "eemdc", 1, {empty(), real(x), real({0.0})}},
        {"ceemdanc NBPHASES, real X", "ceemdanc", 1, {empty(), real(x), empty(), empty(), empty(), empty(), empty(), real({4})}},
        // emd_sift: the sifting options by name
        {"emd_sift pchip, cauchy", "emd_sift", 2,
         {real(t), real(x), text("spline"), text("pchip"), text("criterion"), text("cauchy"), text("sd"), real({0.1})}},
        {"emd_sift akima, fixed", "emd_sift", 2,
         {empty(), real(x), text("criterion"), text("fixed"), text("iterations"), real({5}), text("spline"), text("akima")}},
        {"emd_sift sd without cauchy", "emd_sift", 1, {empty(), real(x), text("sd"), real({0.1})}},
        // hhtc, hhspectrumc: rows as a decomposition returns them
        {"hhtc real rows, uneven T", "hhtc", 2, {real(t), rows}},
        {"hhtc complex rows", "hhtc", 2, {empty(), zrows}},
        {"hhtc residue alone", "hhtc", 2, {empty(), real(x)}},
        {"hhtc T shorter", "hhtc", 1, {real(t_short), rows}},
        {"hhtc IMF text", "hhtc", 1, {empty(), text("imf")}},
        {"hhspectrumc defaults, uneven T", "hhspectrumc", 3, {real(t), rows}},
        {"hhspectrumc prime length", "hhspectrumc", 3, {empty(), prime_rows, real({24})}},
        {"hhspectrumc complex, 32 bins, range", "hhspectrumc", 3,
         {empty(), zrows, real({32}), real({-0.2}), real({0.3})}},
        {"hhspectrumc FMIN alone", "hhspectrumc", 1, {empty(), rows, empty(), real({0.1})}},
        {"hhspectrumc NB_FREQ 0", "hhspectrumc", 1, {empty(), rows, real({0})}},
        // the gateway itself
        {"unknown command", "emdd", 1, {empty(), real(x)}},
        {"command index past the table", "", 1, {empty(), real(x)}, raw_block(11, 2)},
        {"command index 0", "", 1, {empty(), real(x)}, raw_block(0, 2)},
        {"negative argument count", "", 1, {empty(), real(x)}, raw_block(1, -3)},
        {"raw cemdc2_fix", "", 2, {empty(), z}, raw_block(6, 2)},
    };
    return c;
}

// Appends one argument. The host numbers them in the order of these calls, from 1, which run_case
// relies on when it reads them back.
void push(emdh::Host &host, const Arg &a) {
    switch (a.kind) {
        case Arg::Real: host.real(a.rows, a.cols, a.re); break;
        case Arg::Complex: host.complex(a.rows, a.cols, a.re, a.im); break;
        case Arg::Text: host.text(a.text); break;
    }
}

// Compares bytes and not values: a NaN equals its own copy, and 0.0 differs from -0.0, the reverse
// of what == says. Empty vectors skip memcmp, whose pointers must not be null even for a length of
// zero.
bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// The host's copy of an argument is what was pushed, bit for bit (NaN included).
bool same_matrix(const emdh::Matrix &m, const Arg &a) {
    // Text is not compared and counts as unchanged.
    if (a.kind == Arg::Text) return true;
    // A real argument has an empty im, so the host's imaginary part must be empty as well.
    return m.rows == a.rows && m.cols == a.cols && m.complex == (a.kind == Arg::Complex) && same_bits(m.real, a.re) &&
           same_bits(m.imag, a.im);
}

// Runs one case on the shared host and writes everything that came of it. The host is cleared,
// then the arguments are pushed, then a failure is scripted, then the command runs. The kinds of
// record follow in a fixed order, so that two runs with the same outcome give the same lines.
void run_case(emdh::Host &host, const Case &c, Writer &w) {
    host.clear();
    for (const Arg &a : c.args) push(host, a);
    const Script &s = c.script;
    if (!s.operation.empty()) emdh_fail_operation(s.operation.c_str(), s.nth, s.code);
    if (!s.check.empty()) emdh_fail_check(s.check.c_str());

    // The comparer files all lines from here to the next case line under this name.
    w.text("case", c.name);
    emdh::Outcome o;
    if (s.raw) {
        // A raw block is started by index and argument count, and its outcome comes back directly.
        o = host.run_raw(s.raw_index, s.raw_rhs, c.lhs);
    } else {
        // A run by name takes two steps, because the value emdh_run returns is itself a result to
        // compare; the rest is gathered afterwards by collect.
        w.line("run", std::to_string(emdh_run(c.command.c_str(), c.lhs)));
        o = emdh::collect();
    }
    // The code is part of the key: code 4 gives a line that starts with error 4, followed by the
    // quoted text.
    for (const emdh::Message &m : o.errors) w.text("error " + std::to_string(m.code), m.text);
    std::string codes;
    for (int code : o.print_errors) codes += " " + std::to_string(code);
    // Written even when there are no codes, as a bare key. Codes 1 and 2 give "print_error 1 2".
    w.line("print_error" + codes);
    for (const std::string &m : o.count_errors) w.text("count_error", m);
    w.text("console", o.console);
    w.text("warnings", o.warnings);
    std::string created;
    for (int p : o.created) created += " " + std::to_string(p);
    // The positions created, in the host's order, on one line; a bare key when there are none.
    w.line("created" + created);
    w.line("putlhsvar", std::to_string(o.putlhsvar_calls));
    for (std::size_t k = 0; k < o.outputs.size(); ++k) {
        const emdh::Matrix &m = o.outputs[k];
        // Results are numbered from 1, and the shape stands before the values: a real 3 by 256
        // matrix in first place gives "output 1 3x256 real". A wrong shape thus shows even where
        // the numbers agree.
        w.line("output", std::to_string(k + 1) + " " + std::to_string(m.rows) + "x" + std::to_string(m.cols) +
                             (m.complex ? " complex" : " real"));
        if (m.complex) {
            // One line per matrix, real and imaginary parts in turn, so that
            // both are measured against the size of the whole result.
            std::vector<double> parts;
            // Real parts 1, 2 with imaginary parts 3, 4 are written as 1, 3, 2, 4.
            for (std::size_t i = 0; i < m.real.size(); ++i) {
                parts.push_back(m.real[i]);
                parts.push_back(m.imag[i]);
            }
            w.numbers("re,im", parts);
        } else {
            w.numbers("re", m.real);
        }
    }
    // Checked after the run, against the case's own copy: a command that wrote into its inputs
    // would show here as "changed". Host positions start at 1 and the vector at 0.
    bool intact = true;
    for (std::size_t p = 0; p < c.args.size(); ++p)
        intact = intact && same_matrix(host.argument(static_cast<int>(p) + 1), c.args[p]);
    w.line("arguments", intact ? "intact" : "changed");
}

// ---- Routines called one by one -----------------------------------------

void extrema_lines(Writer &w, const std::string &key, const extr_record &r, bool complex_parts) {
    // The counts are signed, and a negative one cast to std::size_t would become a huge length, so
    // it is taken as 0 here. The line below still shows the count as the record holds it.
    const std::size_t nmin = r.min_count > 0 ? static_cast<std::size_t>(r.min_count) : 0;
    const std::size_t nmax = r.max_count > 0 ? static_cast<std::size_t>(r.max_count) : 0;
    w.line(key, std::to_string(r.min_count) + " " + std::to_string(r.max_count));
    w.numbers("min_time", r.min_time, nmin);
    w.numbers("max_time", r.max_time, nmax);
    // Chooses the fields to read: records from c_init_extr are written with their complex parts,
    // those from init_extr with their plain values. The flag must match the routine that made the
    // record.
    if (complex_parts) {
        w.numbers("min_re", r.min_re, nmin);
        w.numbers("min_im", r.min_im, nmin);
        w.numbers("max_re", r.max_re, nmax);
        w.numbers("max_im", r.max_im, nmax);
    } else {
        w.numbers("min_value", r.min_value, nmin);
        w.numbers("max_value", r.max_value, nmax);
    }
}

// Calls the routines through the pointers in api, each step feeding the next, and writes both
// their return values and the arrays they fill. The host is reset first, ahead of the warnings and
// console text written further down. Every pointer used must be bound, which main sees to before
// it comes here.
void run_routines(const Api &api, Writer &w) {
    emdh_reset();
    w.text("case", "routines");

    // Complex helpers on a few points and directions; these go through the
    // platform's cos, sin and square root.
    const emd_complex points[] = {{3, 4}, {-1.5, 0.25}, {1e-300, -2e-300}, {7.25, -3.5}};
    std::vector<double> helpers;
    // Fifteen numbers for each point: two parts, the modulus and twelve directions pi / 12 apart.
    // For the point of size 1e-300 the squares would fall below the range of a double, so a
    // modulus from plain squares would be 0 there.
    for (const emd_complex &p : points) {
        helpers.push_back(api.emd_creal(p));
        helpers.push_back(api.emd_cimag(p));
        helpers.push_back(api.emd_cabs(p));
        for (int k = 0; k < 12; ++k) helpers.push_back(api.crealeiphi(k * 3.141592653589793 / 12, p));
    }
    helpers.push_back(api.emd_fabs(-2.5));
    w.numbers("helpers", helpers);

    // cos and sin of every direction angle k pi / nbphases up to 64 phases,
    // and moduli across the exponent range: where two platforms' libm part
    // ways, this is where it shows first. Up to 25 phases the directions
    // must agree bit for bit; past that glibc misrounds a few.
    for (const int last : {25, 64}) {
        std::vector<double> directions;
        // The first round covers 1 to 25 phases and the second 26 to 64, so that the second group
        // has a line, and a tolerance, of its own.
        for (int phases = last == 25 ? 1 : 26; phases <= last; ++phases) {
            for (int k = 0; k < phases; ++k) {
                const double phi = k * 3.141592653589793 / phases;
                directions.push_back(api.crealeiphi(phi, {1, 0}));
                // The real part of e^(i phi) times 1 is cos phi, and times -i it is sin phi, hence
                // these two points.
                directions.push_back(api.crealeiphi(phi, {0, -1}));
            }
        }
        // emd_compare_results tests for the key "directions past 25" literally; the two must
        // change together.
        w.numbers(last == 25 ? "directions" : "directions past 25", directions);
    }
    std::vector<double> moduli;
    for (int e = -300; e <= 300; e += 7) {
        double scale = 1;
        // Repeated halving or doubling gives an exact power of two, 2^-300 for the first e, with
        // no call to a library power function.
        for (int k = 0; k < (e < 0 ? -e : e); ++k) scale = e < 0 ? scale / 2 : scale * 2;
        // Sides of 0.6 and 0.8 make a modulus close to scale itself; the next pair has no such
        // simple result.
        moduli.push_back(api.emd_cabs({0.6 * scale, 0.8 * scale}));
        moduli.push_back(api.emd_cabs({scale, scale / 3}));
    }
    w.numbers("moduli", moduli);

    // Real sifting, step by step.
    const int n = 256;
    const std::vector<double> x = real_signal(n), t = uneven_instants(n);
    extr_record er = api.init_extr(n + 4);
    local_mean_record lm = api.init_local_mean(n + 4);
    // extr must come first: boundary_conditions works on the extrema it has put in er, and the
    // lines written next show the record after both.
    api.extr(t.data(), x.data(), n, &er);
    api.boundary_conditions(t.data(), x.data(), n, &er);
    extrema_lines(w, "extended", er, false);
    std::vector<double> env(static_cast<std::size_t>(n));
    // The maxima are the knots and t the places to evaluate, so env is the upper envelope. The two
    // arrays of lm are lent as work space, which is why lm is set up before this direct call.
    api.interpolation(env.data(), er.max_time, er.max_value, er.max_count, t.data(), n, lm.spline_d2,
                      lm.spline_sweep);
    w.numbers("upper", env);
    std::vector<double> m(static_cast<std::size_t>(n)), a(static_cast<std::size_t>(n));
    // The call inside this line fills m and a, which are written next and then judged by
    // stop_sifting.
    w.line("mean_and_amplitude", std::to_string(api.mean_and_amplitude(t.data(), x.data(), m.data(), a.data(), n,
                                                                       &er, &lm)));
    w.numbers("mean", m);
    w.numbers("amplitude", a);
    // The threshold and tolerance pair, used again for both complex algorithms below.
    const double stop[2] = {0.05, 0.05};
    w.line("stop_sifting", std::to_string(api.stop_sifting(m.data(), a.data(), &er, stop, n, 0)) + " " +
                               std::to_string(api.stop_sifting(m.data(), a.data(), &er, stop, n, 1000)));
    api.free_local_mean(lm);
    api.free_extr(er);

    // More than 30000 minima: the warning, and a mean all the same.
    const int big = 60010;
    std::vector<double> tb(static_cast<std::size_t>(big)), xb(static_cast<std::size_t>(big)),
        mb(static_cast<std::size_t>(big));
    // The sign changes at each sample, so every interior sample is an extremum and about half of
    // the 60010 are minima, just over 30000. The size grows by 1e-5 per sample, up to about 1.6,
    // so that the envelopes are not constant.
    for (int k = 0; k < big; ++k) {
        tb[static_cast<std::size_t>(k)] = k;
        xb[static_cast<std::size_t>(k)] = (k % 2 == 0 ? 1.0 : -1.0) * (1.0 + k * 1e-5);
    }
    er = api.init_extr(big + 4);
    // Made and released through the second names and used by mean in between, which works because
    // they are the routines of init_local_mean and free_local_mean.
    lm = api.c2_init_local_mean(big + 4);
    w.line("mean many extrema", std::to_string(api.mean(tb.data(), xb.data(), mb.data(), big, &er, &lm)));
    // The two ends stand for the whole: 32 of the 60010 values are written.
    w.numbers("mean head", mb.data(), 16);
    w.numbers("mean tail", mb.data() + big - 16, 16);
    w.text("warnings", emdh_warnings());
    api.c2_free_local_mean(lm);
    api.free_extr(er);

    // Complex sifting, step by step, both algorithms.
    const int nc = 200;
    std::vector<double> zr, zi;
    complex_signal(nc, zr, zi);
    const std::vector<emd_complex> z = as_complex(zr, zi);
    const std::vector<double> tc = uneven_instants(nc);
    er = api.c_init_extr(nc + 4);
    // Both calls must get the same direction, here pi / 3, since the second extends the extrema
    // that the first found along it.
    api.c_extr(tc.data(), z.data(), 3.141592653589793 / 3, nc, &er);
    api.c_boundary_conditions(tc.data(), z.data(), 3.141592653589793 / 3, nc, &er);
    extrema_lines(w, "c_extended", er, true);
    lm = api.c_init_local_mean(nc + 4);
    std::vector<emd_complex> cm(static_cast<std::size_t>(nc));
    std::vector<double> ca(static_cast<std::size_t>(nc));
    // Refers to cm itself and not to a copy, so it writes what the latest routine left there. It
    // has to be called before the next routine overwrites cm.
    auto complex_lines = [&](const std::string &key) {
        std::vector<double> flat;
        for (const emd_complex &v : cm) {
            flat.push_back(v.re);
            flat.push_back(v.im);
        }
        w.numbers(key, flat);
    };
    // Uses 4 directions and fills cm and ca, which c_stop_sifting reads below; c_mean comes after
    // that because it replaces cm.
    w.line("c_mean_and_amplitude", std::to_string(api.c_mean_and_amplitude(tc.data(), z.data(), cm.data(), ca.data(),
                                                                           nc, 4, &er, &lm)));
    complex_lines("c_mean");
    w.numbers("c_amplitude", ca);
    w.line("c_stop_sifting", std::to_string(api.c_stop_sifting(cm.data(), ca.data(), &er, stop, nc, 0)));
    w.line("c_mean", std::to_string(api.c_mean(tc.data(), z.data(), cm.data(), nc, 7, &er, &lm)));
    complex_lines("c_mean 7");
    api.c_free_local_mean(lm);
    api.c_free_extr(er);

    // The second algorithm takes the plain extrema record of init_extr, not the complex one. cm
    // and ca are used again, and are written out before the next call changes them.
    er = api.init_extr(nc + 4);
    lm = api.c2_init_local_mean(nc + 4);
    w.line("c2_mean_and_amplitude", std::to_string(api.c2_mean_and_amplitude(tc.data(), z.data(), cm.data(),
                                                                             ca.data(), nc, 4, &er, &lm)));
    complex_lines("c2_mean");
    w.numbers("c2_amplitude", ca);
    w.line("c2_stop_sifting", std::to_string(api.c2_stop_sifting(cm.data(), ca.data(), &er, stop, nc, 0)));
    // An odd number of directions here, against 4 above; the key of the values carries the 5.
    w.line("c2_mean", std::to_string(api.c2_mean(tc.data(), z.data(), cm.data(), nc, 5, &er, &lm)));
    complex_lines("c2_mean 5");
    api.c2_free_local_mean(lm);
    api.free_extr(er);

    // The IMF list under both of its names.
    imf_list list = api.c_init_imf_list(nc);
    // The last argument is stored along with each mode: one is added with 3 and one with 0. The
    // address is passed because adding changes the list.
    api.c_add_imf(&list, z.data(), 3);
    api.c_add_imf(&list, z.data(), 0);
    imf_list real_list = api.init_imf_list(n);
    api.add_imf(&real_list, x.data(), 1);
    // The count and length of the complex list, then those of the real one.
    w.line("imf_lists", std::to_string(list.count) + " " + std::to_string(list.length) + " " +
                            std::to_string(real_list.count) + " " + std::to_string(real_list.length));
    api.c_free_imf_list(list);
    api.free_imf_list(real_list);
    w.text("console", emdh_console());
}

}  // namespace

// Multivariate EMD through the engine's names in the same library: three
// channels with two noise channels, on three threads, the rows by their bits.
void run_multivariate(void *library, Writer &w) {
    // These functions are not in Api: their types come from the engine's header and their
    // addresses from the lookups below, held in local pointers.
    decltype(&::emd_multivariate_options_init) init = nullptr;
    decltype(&::emd_multivariate_workspace_create) create = nullptr;
    decltype(&::emd_decompose_multivariate) decompose = nullptr;
    decltype(&::emd_result_free) result_free = nullptr;
    decltype(&::emd_workspace_free) workspace_free = nullptr;
    bind(init, find_symbol(library, "emd_multivariate_options_init"));
    bind(create, find_symbol(library, "emd_multivariate_workspace_create"));
    bind(decompose, find_symbol(library, "emd_decompose_multivariate"));
    bind(result_free, find_symbol(library, "emd_result_free"));
    bind(workspace_free, find_symbol(library, "emd_workspace_free"));
    // Written without quotes, so the name cannot match the beginnings that earn a tolerance: the
    // rows must agree bit for bit.
    w.line("case memd");
    // All five are needed, the releases included, so one null pointer skips the whole case. The
    // line written then differs from the other build's file if that build has them.
    if (!init || !create || !decompose || !result_free || !workspace_free) {
        w.line("missing");
        return;
    }
    const int n = 600, channels = 3;
    // One channel after another: sample k of channel c is at c * n + k, 1800 values in all.
    std::vector<double> x(static_cast<std::size_t>(channels) * n);
    // Amplitudes 1, 2 and 3 on a shared period of 40 samples, plus a second tone with a period of
    // 90, 110 or 130, so that the channels are related but not multiples of each other.
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < n; ++k)
            x[static_cast<std::size_t>(c) * n + k] =
                (1.0 + c) * portable_sin(kTwoPi * k / 40.0) + portable_sin(kTwoPi * k / (90.0 + 20.0 * c) + c);
    emd_multivariate_options o;
    // o is declared without values, so it must be filled here before single fields are changed;
    // the other way round the changes could be lost.
    init(&o, EMD_FIXED_ITERATIONS);
    o.noise_channels = 2;
    // Fixed, because the noise channels are drawn from it and both builds must get the same noise.
    o.seed = 11;
    o.ndirs = 12;
    // Null from the start, as is the result below, because both releases at the end are reached
    // even when a step has failed.
    emd_workspace *ws = nullptr;
    int status = create(&ws, n, channels, 3);
    emd_result r{};
    // Runs only with a workspace that was created; otherwise status keeps the first failure, which
    // is written next.
    if (status == EMD_OK) status = decompose(ws, nullptr, x.data(), &o, &r);
    w.line("status", std::to_string(status));
    if (status == EMD_OK) {
        w.line("rows", std::to_string(r.rows));
        // Each row holds all the channels, so 4 rows would be 4 * 1800 = 7200 numbers.
        w.numbers("imfs", r.imfs, static_cast<std::size_t>(r.rows) * x.size());
    }
    result_free(&r);
    workspace_free(ws);
}

// Masked sifting through the engine's names: a burst over a slow tone, a
// mask given and then the automatic rule, on three threads, by their bits.
void run_mask_sift(void *library, Writer &w) {
    // Bound by name in the same way as the multivariate functions, with the same test before any
    // use.
    decltype(&::emd_options_init) options_init = nullptr;
    decltype(&::emd_mask_options_init) init = nullptr;
    decltype(&::emd_workspace_create) create = nullptr;
    decltype(&::emd_mask_sift) sift = nullptr;
    decltype(&::emd_result_free) result_free = nullptr;
    decltype(&::emd_workspace_free) workspace_free = nullptr;
    bind(options_init, find_symbol(library, "emd_options_init"));
    bind(init, find_symbol(library, "emd_mask_options_init"));
    bind(create, find_symbol(library, "emd_workspace_create"));
    bind(sift, find_symbol(library, "emd_mask_sift"));
    bind(result_free, find_symbol(library, "emd_result_free"));
    bind(workspace_free, find_symbol(library, "emd_workspace_free"));
    w.line("case mask_sift");
    if (!options_init || !init || !create || !sift || !result_free || !workspace_free) {
        w.line("missing");
        return;
    }
    const int n = 800;
    std::vector<double> x(n);
    // The integer division numbers the stretches of 100 samples, and the fast tone sounds in the
    // odd ones: 100 to 199, 300 to 399, 500 to 599 and 700 to 799.
    for (int k = 0; k < n; ++k)
        x[k] = portable_sin(kTwoPi * k / 80.0) + ((k / 100) % 2 == 1 ? 0.6 * portable_sin(kTwoPi * k / 7.0) : 0.0);
    emd_options o;
    options_init(&o, EMD_STOPPING_TEST);
    // The options receive only a pointer to this array, so it is declared outside the loop, where
    // it outlives each use.
    const double masks[] = {0.06};
    // Counts down so that the given mask comes first. The value doubles as the mask count: 1
    // matches the single entry, and 0 goes with a null pointer, which leaves the choice to the
    // automatic rule.
    for (int given = 1; given >= 0; --given) {
        emd_mask_options m;
        init(&m);
        m.masks = given ? masks : nullptr;
        m.mask_count = given;
        // Workspace, mask options and result are new in each round, so the second one does not
        // start from what the first left; the sifting options are shared.
        emd_workspace *ws = nullptr;
        int status = create(&ws, n, EMD_REAL, 0, 3);
        emd_result r{};
        if (status == EMD_OK) status = sift(ws, nullptr, x.data(), &o, &m, &r);
        w.line("status", std::to_string(status));
        if (status == EMD_OK) {
            w.line("rows", std::to_string(r.rows));
            // One signal of 800 samples here, so the rows are 800 numbers each.
            w.numbers("imfs", r.imfs, static_cast<std::size_t>(r.rows) * x.size());
        }
        result_free(&r);
        workspace_free(ws);
    }
}

// Checks the names first, then runs the table, the routines and the engine cases into one file. A
// wrong call or a file that cannot be written gives 2, apart from the 1 for a library that fails
// to load or lacks a name.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emd_dll_cases OUT_FILE\n");
        return 2;
    }
    // Not unloaded before the program ends, since each function pointer used below leads into it.
    void *library = open_library();
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", kLibraryName, load_error().c_str());
        return 1;
    }
    // Binary mode, so that Windows does not turn \n into \r\n. The comparer reads bytes too, and a
    // stray \r would make nearly every line of text differ.
    std::FILE *f = std::fopen(argv[1], "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 2;
    }
    Writer w(f);
    int status = 0;

    // Goes through the whole list even after a failure, so that one run names all the exports that
    // were not found.
    for (const char *name : kExportNames) {
        if (find_symbol(library, name) == nullptr) {
            std::fprintf(stderr, "%s: %s is not exported\n", kLibraryName, name);
            status = 1;
        }
    }
    for (const auto &pair : kSecondNames) {
        void *second = find_symbol(library, pair[0]);
        // The null test comes first: if both names were absent, the two lookups would be equal and
        // the pair would pass.
        if (second == nullptr || second != find_symbol(library, pair[1])) {
            std::fprintf(stderr, "%s: %s is not the routine of %s\n", kLibraryName, pair[0], pair[1]);
            status = 1;
        }
    }
    w.line("exports", std::to_string(sizeof kExportNames / sizeof kExportNames[0]));

    Api api;
// The same token serves as the member's name and, turned into a string, as the name to look up, so
// the two cannot drift apart.
#define EMD_BIND(name) bind(api.name, find_symbol(library, #name));
    EMD_ROUTINES(EMD_BIND)
#undef EMD_BIND
    if (status != 0 || api.emd_c_ == nullptr) {
        // Reached before any command has run: the file then holds just the exports line. Going on
        // would risk a call through a null pointer in run_routines.
        std::fclose(f);
        return 1;
    }

    {
        // The host gets the library's entry point by address and serves all the cases in turn; the
        // block ends its life before the engine cases, which do without it.
        emdh::Host host(api.emd_c_);
        for (const Case &c : command_cases()) run_case(host, c, w);
        // Null is written as an empty text, since a std::string cannot be made from a null
        // pointer.
        w.text("context", emdh_context_name() != nullptr ? emdh_context_name() : "");
        // Read here because run_routines begins by resetting the host.
        w.line("heap_allocations", std::to_string(emdh_heap_allocations()));
        run_routines(api, w);
    }
    run_multivariate(library, w);
    run_mask_sift(library, w);
    // Buffered output may reach the disk only now, so a full disk can show up first at this call.
    // Ignoring it would pass a cut-off file as complete.
    if (std::fclose(f) != 0) return 2;
    return status;
}
