/*
 * emd.h: the decomposition engine, for native callers who want a whole
 * decomposition in one call rather than the step-by-step routines of
 * emd_c.h. Usable from C and from C++; needs no host program.
 *
 * Conventions:
 *   - every routine returns an emd_status (0 = EMD_OK); emd_strerror gives
 *     its message. Nothing here prints, exits or throws;
 *   - sizes are size_t, counts int; samples and instants are doubles; a
 *     complex signal is n interleaved (re, im) pairs of doubles, the layout
 *     of C99 double complex, C++ std::complex<double> and numpy complex128;
 *   - rows are stored row-major: row r of an n-sample result starts at
 *     r * n (real) or r * 2n (complex) doubles; the residue is the last row;
 *   - option records (emd_options, emd_ensemble_options, emd_mask_options,
 *     emd_multivariate_options, emd_spectrum_options) are filled by their
 *     *_init routine and nothing else: it sets each field to its default and the record's size, which
 *     every routine checks. A later version of the library adds fields only
 *     at the end of a record and keeps accepting the sizes of earlier
 *     headers; a size it does not know (a record from a newer header, or one
 *     not passed through its *_init) is refused with EMD_ERR_OPTIONS.
 *
 * Threads: emd_version, emd_strerror, the *_init routines and
 * emd_rows_bound may be called from any thread at any time. A workspace is
 * used by one call at a time; two decompositions may run at once from two
 * threads on different workspaces, as may the ensembles and the spectrum
 * routines, which need no workspace. Each parallel loop runs on a worker
 * pool of its own: when another call's loop holds every pool the library
 * has, a new one is made (and kept), so two calls at once each get the
 * threads their workspace asks for, the machine's cores then shared by the
 * system between them (an ensemble holds its pool for its whole loop over
 * members). Only when no further pool can be made does a loop run on its
 * calling thread alone. The rows are the same bits either way. Progress
 * callbacks run on the thread that made the call.
 *
 * A decomposition of n samples gives at most emd_rows_bound(n, nb_imfs)
 * rows, however it is asked: see that routine.
 *
 * Runs of equal samples (silence, zero padding, clipping): a run inside the
 * signal that is higher (lower) than the samples on both sides of it is one
 * maximum (minimum) at its middle sample; a step, a run beside a NaN and a
 * run touching an end are no extremum, and the ends are extended from the
 * extrema inside. For the complex kinds the same holds for the projections
 * on each direction. A signal without runs is decomposed as if the rule
 * did not exist.
 *
 * Silence is a boundary instead (emd_decompose, emd_decompose_complex): a
 * run of at least 16 equal samples (complex: equal in both parts), at least
 * twice the median gap between neighbouring extrema of the signal, with
 * samples both above and below its value (in the real or the imaginary
 * part) within half its length on each side that is not an end of the
 * signal. A clipped top (sound on one side of it) and a quantisation step
 * (short beside the extrema's spacing, or sound on one side next to it)
 * are runs of the rule above. The sound between silences is decomposed
 * segment by segment, each with the ends extended at its own edges and its
 * own ending (stopping tests over its own samples); a silence is zero in
 * every IMF and keeps its value in the residue. IMF k of every segment is
 * in row k, zeros where a segment has fewer IMFs; a row's iterations are
 * the most a segment spent on its IMF. The ensembles' members are not
 * split: their noise fills every silence.
 */
#ifndef EMD_H
#define EMD_H

#include <stddef.h>

#if defined(_WIN32)
#  if defined(EMD_C_BUILDING)
#    define EMD_ENGINE_API __declspec(dllexport)
#  else
#    define EMD_ENGINE_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define EMD_ENGINE_API __attribute__((visibility("default")))
#else
#  define EMD_ENGINE_API
#endif

#ifdef __cplusplus
#  define EMD_ENGINE_NOEXCEPT noexcept
extern "C" {
#else
#  define EMD_ENGINE_NOEXCEPT
#endif

/* ---- Version ------------------------------------------------------------ */

/* The version of this header. The shared libraries carry the major version
 * in their name (libemd.so.MAJOR, libemd_c.so.MAJOR): within a major
 * version a program built against an older header runs on a newer library. */
#define EMD_VERSION_MAJOR 0
#define EMD_VERSION_MINOR 1
#define EMD_VERSION_PATCH 0

/* "MAJOR.MINOR.PATCH" of the library loaded, a static string; it may be
 * newer than the header a program was compiled against. */
EMD_ENGINE_API const char *emd_version(void) EMD_ENGINE_NOEXCEPT;

/* ---- Status ------------------------------------------------------------ */

typedef enum emd_status {
    EMD_OK = 0,
    EMD_STOPPED = 1,            /* the progress callback asked to stop: the rows so far are returned */
    EMD_ERR_ARGUMENT = 2,       /* a null pointer, or an option out of its range */
    EMD_ERR_SIZE = 3,           /* n is 0, or too large for the records */
    EMD_ERR_INSTANTS = 4,       /* T is not strictly increasing, or not finite */
    EMD_ERR_WORKSPACE = 5,      /* the workspace was made for another size, kind or direction count */
    EMD_ERR_NO_MEMORY = 6,      /* an array could not be had; nothing is leaked */
    EMD_ERR_CAPACITY = 7,       /* caller-owned rows too few for emd_rows_bound */
    EMD_ERR_INTERNAL = 8,       /* defensive: a fault inside the library, reported instead of crashing */
    EMD_ERR_OPTIONS = 9,        /* an option record of a size this library does not know: fill it with its *_init */
    EMD_ERR_SAMPLES = 10        /* a sample is not finite (multivariate signals) */
} emd_status;

/* The message of a status, a static string ("not enough memory", ...). */
EMD_ENGINE_API const char *emd_strerror(int status) EMD_ENGINE_NOEXCEPT;

/* ---- What to decompose, and how ---------------------------------------- */

/* The local mean of one sifting iteration. */
typedef enum emd_kind {
    EMD_REAL = 0,                /* real signal: half the sum of its upper and lower envelopes (emdc) */
    EMD_COMPLEX_CURVES = 1,      /* complex signal: envelope curves on NBPHASES directions (cemdc) */
    EMD_COMPLEX_PROJECTIONS = 2, /* complex signal: real envelopes of its projections (cemdc2) */
    EMD_MULTIVARIATE = 3         /* N channels: envelope curves on directions of their space (emd_decompose_multivariate) */
} emd_kind;

/* The end of sifting of one IMF. */
typedef enum emd_ending {
    EMD_STOPPING_TEST = 0,       /* the criterion below, at most max_iterations (emdc, cemdc, cemdc2: threshold, 1000) */
    EMD_FIXED_ITERATIONS = 1     /* a fixed number of iterations, fewer when the extrema run out (the _fix commands) */
} emd_ending;

/* The curve of the envelopes through the extrema (mirrored past the ends
 * as always). The natural cubic spline is the commands' and the fastest;
 * the others are piecewise cubic Hermite curves: not-a-knot the C2 spline
 * whose first two and last two intervals are one cubic each (it bends the
 * ends less), pchip monotone between knots (Fritsch-Carlson slopes: never
 * past the knots' range), akima slopes blended from neighbouring secants.
 * The complex kinds draw each coordinate's curve through the same knots:
 * the real and imaginary parts of the samples at the extrema of a
 * direction's projection (EMD_COMPLEX_CURVES), or the projection itself
 * (EMD_COMPLEX_PROJECTIONS). pchip and akima follow every turn of those
 * coordinates from knot to knot: on EMD_COMPLEX_CURVES the residue left by
 * a signal's modes can keep small wiggles at the knots' spacing, which give
 * many more IMFs, up to the row bound (docs/engine.md). */
typedef enum emd_spline {
    EMD_SPLINE_NATURAL = 0,
    EMD_SPLINE_NOT_A_KNOT = 1,
    EMD_SPLINE_PCHIP = 2,
    EMD_SPLINE_AKIMA = 3
} emd_spline;

/* The spline named "natural", "not-a-knot", "pchip" or "akima", or -1 for any other name. */
EMD_ENGINE_API int emd_spline_from_name(const char *name) EMD_ENGINE_NOEXCEPT;

/* How EMD_STOPPING_TEST tells that a candidate h_k is an IMF, for every
 * kind. A complex signal's SD sums the squared moduli of its samples; its
 * S-number counts are those of its projection on each of the nbphases
 * directions of its mean (its extrema as the mean lists them), each
 * direction's two counts kept and within 1 of each other: a complex IMF
 * turns about 0, so each projection of it is a real IMF. */
typedef enum emd_criterion {
    EMD_THRESHOLD = 0,  /* threshold and tolerance on mean and amplitude (default) */
    EMD_CAUCHY = 1,     /* SD = sum |h_k-1 - h_k|^2 / sum |h_k-1|^2 below sd */
    EMD_S_NUMBER = 2    /* s_number siftings in a row that keep the counts of extrema and of
                         * zero crossings (sign changes, 0 counted as positive), which differ by at most 1 */
} emd_criterion;

/* Called after each sifting iteration: imf counts from 1, iterations are
 * those of the IMF being sifted so far. A nonzero return stops the
 * decomposition: the IMFs finished so far and the residue left by them are
 * returned, with status EMD_STOPPED. Called on the calling thread. */
typedef int (*emd_progress_fn)(void *user, int imf, int iterations);

typedef struct emd_options {
    size_t size;                 /* sizeof(emd_options), set by emd_options_init */
    int ending;                  /* emd_ending */
    double threshold;            /* EMD_STOPPING_TEST: 0 <= threshold < 1 (default 0.05) */
    double tolerance;            /* EMD_STOPPING_TEST: 0 <= tolerance < 1 (default 0.05) */
    int iterations;              /* EMD_FIXED_ITERATIONS: at least 0 (0: no sifting, the signal is the residue; default 10) */
    int nb_imfs;                 /* most IMFs, 0 = no limit but emd_rows_bound (default 0) */
    int nbphases;                /* complex kinds: directions, at least 1 (default 4) */
    emd_progress_fn progress;    /* may be null */
    void *progress_user;         /* handed to progress */
    /* EMD_STOPPING_TEST: what a residue that passes the test before any
     * sifting is. 0 (default): already an IMF (a tone, an AM tone, a
     * rotating phasor), kept as one with 0 iterations; the decomposition
     * still ends when the residue has too few extrema. 1: the end of the
     * decomposition, the candidate dropped and the residue kept whole (the
     * rule of earlier versions, for callers who compare with their rows). */
    int unsifted_ends;
    int criterion;               /* EMD_STOPPING_TEST: emd_criterion (default EMD_THRESHOLD) */
    double sd;                   /* EMD_CAUCHY: finite, at least 0 (default 0.2) */
    int s_number;                /* EMD_S_NUMBER: at least 1 (default 4) */
    int max_iterations;          /* most sifting iterations of one IMF, either ending: at least 1 (default 1000) */
    int spline;                  /* emd_spline of the envelopes (default EMD_SPLINE_NATURAL) */
} emd_options;

/* Fills options with the defaults of the given ending and its size: the
 * only supported way to make an emd_options. */
EMD_ENGINE_API void emd_options_init(emd_options *options, int ending) EMD_ENGINE_NOEXCEPT;

/* The upper and lower envelopes of n real samples x on instants t (null:
 * 0, 1, ..., n - 1) with the given emd_spline, as one sifting iteration
 * forms them: through the extrema, mirrored past the ends.
 * OUT: upper, lower: n doubles each.
 * Status: EMD_ERR_ARGUMENT (a null array, an unknown spline, fewer extrema
 * than a local mean needs), EMD_ERR_SIZE (n is 0 or past 2^31 - 5),
 * EMD_ERR_INSTANTS, EMD_ERR_NO_MEMORY. */
EMD_ENGINE_API int emd_envelopes(const double *t, const double *x, size_t n, int spline, double *upper,
                                 double *lower) EMD_ENGINE_NOEXCEPT;

/* ---- Workspace ---------------------------------------------------------- */

/* Every array one decomposition of n samples needs, made once and reused
 * for any number of signals of that size, kind and direction count. */
typedef struct emd_workspace emd_workspace;

/* OUT: *workspace, a new workspace, or null on failure. nbphases is ignored
 * for EMD_REAL. threads: 0 = the cores available to the process (or
 * EMD_THREADS from the environment), 1 = the calling thread alone; results
 * are the same bits for every count. */
EMD_ENGINE_API int emd_workspace_create(emd_workspace **workspace, size_t n, int kind, int nbphases,
                                        int threads) EMD_ENGINE_NOEXCEPT;
/* Accepts null. */
EMD_ENGINE_API void emd_workspace_free(emd_workspace *workspace) EMD_ENGINE_NOEXCEPT;

/* ---- Results ------------------------------------------------------------ */

typedef struct emd_result {
    /* Caller-owned storage: set imfs and iterations to arrays of capacity
     * rows (capacity >= emd_rows_bound(n, nb_imfs)) before the call; or
     * leave all three zero, and the library allocates them (free them with
     * emd_result_free). */
    double *imfs;                /* rows x n doubles, or rows x 2n for a complex signal */
    int *iterations;             /* rows: sifting iterations of each IMF, 0 for the residue */
    int capacity;
    /* OUT: */
    int rows;                    /* IMFs found + 1 (the residue) */
    size_t n;                    /* samples per row */
    int is_complex;              /* rows hold (re, im) pairs */
    unsigned long long too_many_extrema;  /* times an envelope had more extrema than a spline is trusted with */
    int owned;                   /* the library allocated imfs and iterations */
} emd_result;

/* Releases what the library allocated in result and zeroes it; leaves
 * caller-owned arrays alone. Accepts null and a zeroed result. */
EMD_ENGINE_API void emd_result_free(emd_result *result) EMD_ENGINE_NOEXCEPT;

/* The most rows (IMFs and the residue) a decomposition of n samples gives
 * with this NB_IMFS (0 = no limit). */
EMD_ENGINE_API int emd_rows_bound(size_t n, int nb_imfs) EMD_ENGINE_NOEXCEPT;

/* ---- Decomposition ------------------------------------------------------ */

/* Decomposes n real samples x on instants t (null: 0, 1, ..., n - 1), with
 * a workspace of kind EMD_REAL and size n. x is read only. On EMD_OK and
 * EMD_STOPPED, result holds the rows; on any other status, result holds
 * no rows and nothing is allocated. */
EMD_ENGINE_API int emd_decompose(emd_workspace *workspace, const double *t, const double *x,
                                 const emd_options *options, emd_result *result) EMD_ENGINE_NOEXCEPT;

/* The same for n complex samples z (2n doubles), with a workspace of a
 * complex kind, size n and options->nbphases directions. */
EMD_ENGINE_API int emd_decompose_complex(emd_workspace *workspace, const double *t, const double *z,
                                         const emd_options *options, emd_result *result) EMD_ENGINE_NOEXCEPT;

/* ---- Masked sifting ---- */

/* Masked sifting of a real signal, against mode mixing (an intermittent
 * tone that would otherwise share its IMF with a slower one). IMF k is
 * found from the residue r (the signal for k = 0) and a mask
 * m_p(t) = a_k sin(2 pi f_k t + 2 pi p / P), p = 0 .. P - 1 (P = phases):
 * each r + m_p is sifted into one IMF with the emd_options given (ending,
 * criterion, spline, max_iterations, as emd_decompose sifts), and IMF k is
 * the mean of those P IMFs, summed in the order of p: the masks cancel, and
 * what the mask kept from passing into the IMF (components well below f_k)
 * stays in the residue. r - IMF k is the next residue. The rows add up to x
 * to rounding.
 *
 * Frequencies are in cycles per unit of t (per sample when t is null), or
 * in Hz with fs > 0, the samples then 1/fs apart (t must be null).
 *
 * Masks given (mask_count > 0): masks[k] is IMF k's; once they run out, the
 * decomposition goes on by ordinary sifting, as emd_decompose goes on from
 * that residue (nb_imfs = mask_count gives the masked IMFs and the residue
 * alone). Masks not given (masks null, mask_count 0), the automatic rule:
 * an ordinary IMF of the signal is sifted first, and its zero crossings
 * give f_1 = crossings / (2 duration) (duration t[n-1] - t[0], (n - 1) / fs
 * or n - 1); each next mask is half the zero-crossing frequency of the
 * masked IMF just found; an IMF without a crossing ends the masks and the
 * rest is ordinary sifting.
 *
 * Amplitudes: amplitude_count 0 (default): a_k = the standard deviation of
 * the residue r it is added to (its finite samples), large enough to pin
 * the IMF to the mask, and scaled with the signal; 1: amplitudes[0] for
 * every mask; mask_count: one per mask. Amplitudes are in the unit of x.
 *
 * The masked sifting ends, as the ordinary one does, at nb_imfs IMFs or
 * emd_rows_bound, or when the residue has too few extrema for envelopes.
 * iterations[k]: the siftings of IMF k summed over its P phases (under the
 * automatic rule IMF 1's also counts the first ordinary IMF's). The
 * progress callback sees IMF k + 1 and its iterations so far, summed the
 * same way. The masks' sine is the library's own: the rows are the same
 * bits for any thread count and on every platform. A mask fills any
 * silence, so each masked signal is sifted whole; the ordinary IMFs after
 * the masks keep emd_decompose's rule for silences.
 *
 * Refused with EMD_ERR_ARGUMENT, nothing computed: a mask frequency not
 * finite, at most 0 or above the Nyquist frequency (fs / 2, or half the
 * mean sampling rate (n - 1) / (2 (t[n-1] - t[0])); 1/2 for null t), an
 * amplitude negative or not finite, an amplitude_count other than 0, 1 or
 * mask_count (only 0 or 1 under the automatic rule), a count below 0, or
 * above 0 with its array null, fs negative or not finite, fs with t,
 * phases outside 2 to 64; and whatever emd_decompose refuses (the
 * workspace must be of kind EMD_REAL). */
typedef struct emd_mask_options {
    size_t size;                 /* sizeof(emd_mask_options), set by emd_mask_options_init */
    const double *masks;         /* mask_count frequencies in order, or null: the automatic rule */
    int mask_count;              /* default 0 */
    const double *amplitudes;    /* amplitude_count amplitudes, or null: the residue's deviation */
    int amplitude_count;         /* 0, 1 or mask_count (default 0) */
    double fs;                   /* sampling rate of x, > 0, or 0: frequencies in cycles per unit of t (default 0) */
    int phases;                  /* P, 2 to 64 (default 2: +m and -m; 4 adds the quadrature pair) */
} emd_mask_options;

/* Fills options with the defaults above and its size: the only supported
 * way to make an emd_mask_options. */
EMD_ENGINE_API void emd_mask_options_init(emd_mask_options *options) EMD_ENGINE_NOEXCEPT;

/* Masked sifting of n real samples x on instants t (null: 0, 1, ...,
 * n - 1) with a workspace of kind EMD_REAL and size n; results and
 * statuses as emd_decompose's (caller-owned rows need capacity
 * >= emd_rows_bound(n, options->nb_imfs)). */
EMD_ENGINE_API int emd_mask_sift(emd_workspace *workspace, const double *t, const double *x,
                                 const emd_options *options, const emd_mask_options *mask_options,
                                 emd_result *result) EMD_ENGINE_NOEXCEPT;

/* ---- end of Masked sifting ---- */

/* ---- Multivariate ---- */

/* Multivariate EMD of N channels of n samples each, decomposed together so
 * that IMF k is the same scale in every channel. Each sifting projects the
 * candidate on ndirs unit vectors of the channels' space (a Hammersley point
 * set mapped to the sphere through hyperspherical angles, fixed by N and
 * ndirs, the same bits on every platform); the extrema of each projection
 * (the flat-run rule and the mirror extension of the real signal) are the
 * knots of N-channel upper and lower envelope curves through the candidate's
 * samples there (natural cubic splines, one per channel), and the local mean
 * is the mean over the directions of the curves' midpoints, summed in
 * direction order. A direction whose projection has too few extrema for
 * envelopes is left out; when every direction is, the candidate is the
 * residue.
 *
 * Layout: channel-major, as numpy's (channels, n): sample i of channel c
 * is x[c * n + i]; row r of the result is N * n doubles at r * N * n in the
 * same layout, the residue last.
 *
 * Noise-assisted MEMD: noise_channels K > 0 adds K channels of white
 * Gaussian noise (channel k the noise of realisation k of the ensembles'
 * counter-based noise under seed), each of standard deviation noise times
 * the root mean square of x over every channel and sample, to the
 * decomposition; the rows hold the N signal channels only. The rows are
 * the same bits for every thread count. */

typedef struct emd_multivariate_options {
    size_t size;                 /* sizeof(emd_multivariate_options), set by emd_multivariate_options_init */
    int ending;                  /* emd_ending (default EMD_FIXED_ITERATIONS) */
    double threshold;            /* EMD_STOPPING_TEST: 0 < threshold < 1 (default 0.05); |mean| > threshold *
                                    amplitude at a sample counts it (norms over the channels) */
    double tolerance;            /* EMD_STOPPING_TEST: 0 <= tolerance < 1 (default 0.05): sifting stops when at
                                    most n * tolerance samples count */
    int max_iterations;          /* EMD_STOPPING_TEST: most siftings per IMF, at least 1 (default 1000) */
    int iterations;              /* EMD_FIXED_ITERATIONS: siftings per IMF, at least 0 (default 10) */
    int nb_imfs;                 /* most IMFs, 0 = no limit but emd_rows_bound (default 0) */
    int ndirs;                   /* directions, at least 1; 0 = max(64, 2 (N + K)) (default 0) */
    int noise_channels;          /* K >= 0 noise channels (default 0) */
    double noise;                /* their amplitude relative to x's RMS: finite, > 0 (default 1) */
    unsigned long long seed;     /* of the noise: 0 to 2^53 (default 0) */
    emd_progress_fn progress;    /* may be null */
    void *progress_user;         /* handed to progress */
} emd_multivariate_options;

/* Fills options with the defaults of the given ending and its size: the
 * only supported way to make an emd_multivariate_options. */
EMD_ENGINE_API void emd_multivariate_options_init(emd_multivariate_options *options, int ending) EMD_ENGINE_NOEXCEPT;

/* OUT: *workspace, a new workspace of kind EMD_MULTIVARIATE for channels >= 1
 * channels of n samples (freed with emd_workspace_free); threads as for
 * emd_workspace_create. Status: EMD_ERR_ARGUMENT (channels < 1, threads <
 * 0), EMD_ERR_SIZE (n is 0, or n * channels too large). */
EMD_ENGINE_API int emd_multivariate_workspace_create(emd_workspace **workspace, size_t n, int channels,
                                                     int threads) EMD_ENGINE_NOEXCEPT;

/* Decomposes x (channels x n doubles, channel-major, read only) on instants
 * t (null: 0, 1, ..., n - 1). Results as emd_decompose's, each row
 * channels * n doubles (caller-owned imfs need capacity * channels * n).
 * Status also EMD_ERR_SAMPLES when a sample is NaN or infinite. */
EMD_ENGINE_API int emd_decompose_multivariate(emd_workspace *workspace, const double *t, const double *x,
                                              const emd_multivariate_options *options,
                                              emd_result *result) EMD_ENGINE_NOEXCEPT;

/* ---- end of Multivariate ---- */

/* ---- Ensembles ---- */

/* Noise-assisted decompositions: many decompositions of the signal with
 * white noise added, averaged. Each member is a decomposition with a fixed
 * number of sifting iterations per IMF. The noise of member m at sample i
 * depends only on (seed, m, i), and the members' sums are formed in member
 * order: the rows are the same bits for every thread count, from run to
 * run and on every platform. */

typedef enum emd_ensemble_method {
    /* Ensemble EMD: the mean over the members of the decompositions of
     * x + noise * sd(x) * w_m into exactly nb_imfs IMFs and a residue; the
     * noises come in pairs (+w, -w), so that with an even ensemble the
     * rows add up to x to rounding. A member whose residue runs out of
     * extrema early gives zero rows for the IMFs it lacks. */
    EMD_EEMD = 0,
    /* Improved complete EEMD with adaptive noise: IMF k is the residue
     * r(k-1) less r(k), the mean over the members of the local mean of
     * r(k-1) + beta(k-1) E_k(w_m), E_k the k-th IMF of the noise alone;
     * beta(0) = noise * sd(x) / sd(E_1(w_m)), beta(k) = noise * sd(r(k)).
     * The rows add up to x; fewer than nb_imfs IMFs when the residue runs
     * out of extrema. */
    EMD_CEEMDAN = 1
} emd_ensemble_method;

/* Called on the calling thread as members finish (not after every one when
 * several threads work) and after each sifting iteration of the members
 * the calling thread runs itself: done of total member decompositions
 * (CEEMDAN counts one per member and IMF, total = ensemble * nb_imfs, of
 * which it does fewer when the residue runs out of extrema early). A
 * nonzero return stops the run with EMD_STOPPED within one iteration on
 * every thread: the members still running are given up, and EEMD returns
 * the mean of the members finished before the first one given up, CEEMDAN
 * the IMFs finished and the residue they leave. */
typedef int (*emd_ensemble_progress_fn)(void *user, long long done, long long total);

typedef struct emd_ensemble_options {
    size_t size;                 /* sizeof(emd_ensemble_options), set by emd_ensemble_options_init */
    int method;                  /* emd_ensemble_method (default EMD_EEMD) */
    double noise;                /* noise amplitude relative to the signal's standard deviation: finite, > 0 (default 0.2) */
    int ensemble;                /* number of members, at least 1 (default 100) */
    int iterations;              /* sifting iterations per IMF, at least 1 (default 10) */
    int nb_imfs;                 /* IMFs, at least 1; 0 = floor(log2 n) - 1, at least 1 (default 0). At most
                                    emd_rows_bound(n, 0) - 1: larger values are taken as that */
    int nbphases;                /* complex signals: directions of the projections' envelopes (default 4) */
    unsigned long long seed;     /* 0 to 2^53 (default 0) */
    int threads;                 /* 0 = the cores available (or EMD_THREADS from the environment), 1 = the calling thread alone */
    emd_ensemble_progress_fn progress;  /* may be null */
    void *progress_user;
    int spline;                  /* emd_spline of the members' envelopes (default EMD_SPLINE_NOT_A_KNOT, which bends slow modes' ends
                                    least; EMD_SPLINE_NATURAL gives earlier versions' rows, real or complex) */
} emd_ensemble_options;

/* Fills options with the defaults of the method and its size: the only
 * supported way to make an emd_ensemble_options. */
EMD_ENGINE_API void emd_ensemble_options_init(emd_ensemble_options *options, int method) EMD_ENGINE_NOEXCEPT;

/* The IMF count nb_imfs = 0 stands for with n samples: floor(log2 n) - 1, at least 1. */
EMD_ENGINE_API int emd_ensemble_default_imfs(size_t n) EMD_ENGINE_NOEXCEPT;

/* Decomposes n real samples x on instants t (null: 0, 1, ..., n - 1). x and
 * t are read only. On EMD_OK and EMD_STOPPED, result holds the rows (EEMD:
 * nb_imfs + 1; CEEMDAN: at most nb_imfs + 1), the residue last, and in
 * iterations the sifting iterations of each IMF summed over the members
 * (at most INT_MAX), 0 for the residue; caller-owned arrays need
 * capacity >= nb_imfs + 1 (the value nb_imfs stands for). The member
 * decompositions use the local mean of emd_decompose with EMD_REAL. On any
 * other status result holds no rows and nothing is allocated or leaked. */
EMD_ENGINE_API int emd_ensemble(const double *t, const double *x, size_t n, const emd_ensemble_options *options,
                                emd_result *result) EMD_ENGINE_NOEXCEPT;

/* The same for n complex samples z (2n doubles), with circular complex
 * noise (independent real and imaginary parts of variance 1/2, the standard
 * deviation taken over |z - mean(z)|) and the local mean of the projections
 * on options->nbphases directions (EMD_COMPLEX_PROJECTIONS). */
EMD_ENGINE_API int emd_ensemble_complex(const double *t, const double *z, size_t n,
                                        const emd_ensemble_options *options, emd_result *result) EMD_ENGINE_NOEXCEPT;

/* ---- end of Ensembles ---- */

/* ---- Hilbert spectrum ---- */

/* Instantaneous amplitude and frequency of nrows rows of n samples on the
 * instants t (null: 0, 1, ..., n - 1; else strictly increasing and finite),
 * in cycles per unit of t, at every sample including both ends.
 *   - real rows (is_complex 0; rows holds nrows x n doubles): the analytic
 *     signal by the discrete Hilbert transform; on an uneven t, each row is
 *     resampled by the natural cubic spline onto n even instants over t's
 *     span, and amplitude and frequency are taken back to t's instants;
 *   - complex rows (is_complex 1; nrows x 2n doubles): amplitude |z| and the
 *     derivative of the unwrapped phase of z itself, signed: a row turning
 *     counter-clockwise has a positive frequency, clockwise a negative one.
 * Pass only the rows wanted (an IMF matrix without its residue row). Runs
 * on the cores available, by the method EMD_HHT_HILBERT (emd_hht_with
 * chooses both).
 * OUT: amplitude, frequency: nrows x n doubles each, row-major.
 * Status: EMD_ERR_ARGUMENT (a null array, nrows < 0), EMD_ERR_SIZE (n is 0
 * or above 2^30), EMD_ERR_INSTANTS, EMD_ERR_NO_MEMORY. */
EMD_ENGINE_API int emd_hht(const double *t, const double *rows, size_t n, int nrows, int is_complex,
                           double *amplitude, double *frequency) EMD_ENGINE_NOEXCEPT;

/* How a real row's instantaneous frequency is found. The last three first
 * take the row's empirical envelope, a natural cubic spline through the
 * maxima of its absolute value (held level from the outer maxima to the
 * ends), and divide by it, again until the carrier's magnitude is at most
 * 1; the amplitude is then that envelope. */
typedef enum emd_hht_method {
    EMD_HHT_HILBERT = 0,  /* the analytic signal by the discrete Hilbert transform */
    EMD_HHT_NHT = 1,      /* normalised Hilbert transform: the analytic signal of the carrier */
    EMD_HHT_DQ = 2,       /* direct quadrature: carrier c = cos phi, sin phi = -sgn(dc/dt) sqrt(1 - c^2) */
    EMD_HHT_ZC = 3        /* a quarter period from each interval between zero crossings and extrema */
} emd_hht_method;

typedef struct emd_hht_options {
    size_t size;          /* sizeof(emd_hht_options), set by emd_hht_options_init */
    int method;           /* an emd_hht_method; complex rows are their own analytic signal whatever it is */
    int threads;          /* 0 = the cores available (or EMD_THREADS from the environment), 1 = the calling thread alone */
} emd_hht_options;

/* Fills options with the defaults: EMD_HHT_HILBERT, threads 0. */
EMD_ENGINE_API void emd_hht_options_init(emd_hht_options *options) EMD_ENGINE_NOEXCEPT;

/* The method named "hilbert", "nht", "dq" or "zc", or -1 for any other name. */
EMD_ENGINE_API int emd_hht_method_from_name(const char *name) EMD_ENGINE_NOEXCEPT;

/* The fewest samples a row needs for the method: 1 for EMD_HHT_HILBERT, 3 for
 * the others (an extremum needs two neighbours); -1 for an unknown method. */
EMD_ENGINE_API int emd_hht_method_min_samples(int method) EMD_ENGINE_NOEXCEPT;

/* emd_hht with options (null: the defaults). The rows are worked on
 * options->threads threads, side by side or, for fewer rows than threads,
 * each in blocks fixed by n; the results are the same bits for any count.
 * Status as emd_hht, EMD_ERR_ARGUMENT also for an unknown method or a
 * negative thread count, EMD_ERR_OPTIONS for a record not made by
 * emd_hht_options_init, and
 * EMD_ERR_SIZE for real rows shorter than emd_hht_method_min_samples. */
EMD_ENGINE_API int emd_hht_with(const double *t, const double *rows, size_t n, int nrows, int is_complex,
                                const emd_hht_options *options, double *amplitude,
                                double *frequency) EMD_ENGINE_NOEXCEPT;

typedef struct emd_spectrum_options {
    size_t size;          /* sizeof(emd_spectrum_options), set by emd_spectrum_options_init */
    int nb_time_bins;     /* 0: one per sample, at most 1024 */
    int nb_freq_bins;     /* 0: 128 */
    double fmin, fmax;    /* both 0: chosen (see emd_hilbert_spectrum); else fmin < fmax */
    int log_frequency;    /* frequency bins equal in log f (then fmin > 0) */
    int energy;           /* accumulate the squared amplitude instead of the amplitude */
    emd_hht_options hht;  /* how the amplitudes and frequencies are found */
} emd_spectrum_options;

/* Fills options with the defaults above and its size: the only supported
 * way to make an emd_spectrum_options. */
EMD_ENGINE_API void emd_spectrum_options_init(emd_spectrum_options *options) EMD_ENGINE_NOEXCEPT;

typedef struct emd_spectrum {
    int nb_time_bins;     /* columns */
    int nb_freq_bins;     /* rows */
    double *values;       /* nb_freq_bins x nb_time_bins, row-major, the lowest frequency first */
    double *time_axis;    /* nb_time_bins bin centres, in the unit of t */
    double *freq_axis;    /* nb_freq_bins bin centres, in cycles per unit of t */
    double *marginal;     /* nb_freq_bins: values summed over time */
    double tmin, tmax;    /* the outer edges of the time bins */
    double fmin, fmax;    /* the outer edges of the frequency bins */
    int log_frequency;
} emd_spectrum;

/* The Hilbert spectrum of a decomposition: nrows rows as emd_decompose
 * gives them (real or complex, the residue last), on the instants t (as in
 * emd_hht). Every sample of every IMF but the residue adds its amplitude
 * (or energy) to the cell of its instant and instantaneous frequency;
 * frequencies outside [fmin, fmax] add nothing. Time bins are one mean
 * sampling step wide when there is one per sample (the first centred on
 * t[0], the last on t[n - 1]), and the same span cut in nb_time_bins
 * otherwise. Frequencies chosen when not given: up to half the mean
 * sampling rate, from 0 for real rows and from minus half the rate for
 * complex ones; on a log axis from the lowest positive frequency found
 * (at least a millionth of the top). Sums are formed in a fixed order.
 * OUT: *spectrum, allocated by the library (free with emd_spectrum_free);
 * zeroed on failure. options may be null: the defaults. Status as emd_hht,
 * EMD_ERR_ARGUMENT also for nrows < 1 and options out of range,
 * EMD_ERR_OPTIONS for a record not made by emd_spectrum_options_init. */
EMD_ENGINE_API int emd_hilbert_spectrum(const double *t, const double *rows, size_t n, int nrows,
                                        int is_complex, const emd_spectrum_options *options,
                                        emd_spectrum *spectrum) EMD_ENGINE_NOEXCEPT;

/* Releases the arrays of a spectrum and zeroes it; accepts null and a zeroed record. */
EMD_ENGINE_API void emd_spectrum_free(emd_spectrum *spectrum) EMD_ENGINE_NOEXCEPT;

/* ---- end of Hilbert spectrum ---- */

/* ---- Significance of IMFs against white noise ---- */

typedef struct emd_significance {
    double energy;        /* the IMF's mean square */
    double period;        /* its mean period in samples: 2n over its zero crossings (2n for none or one) */
    double bound;         /* the energy white noise stays below at that period but with chance alpha */
    int significant;      /* 1: energy above bound (never for the first IMF, the reference) */
} emd_significance;

/* EMD splits white noise into IMFs whose energy E and mean period T keep
 * ln E + ln T nearly constant, with a spread of ln E that narrows as the
 * signal lengthens. The first IMF, which holds the highest frequencies and
 * so mostly noise, sets the constant; IMF k is significant at level alpha
 * when ln E_k > ln E_1 + ln T_1 - ln T_k + z(1 - alpha) s_k, with
 * s_k^2 = 1.25^2 * 2 T_k / n + 0.06^2 (the terms measured on the library's
 * own decompositions of white noise; see docs/hilbert-analysis.md).
 * rows: nrows real IMFs of n samples, row-major, without the residue.
 * OUT: out[k] for k < nrows.
 * Status: EMD_ERR_ARGUMENT (a null array, nrows < 1, alpha outside (0, 1),
 * a sample that is not finite, a first IMF with no energy), EMD_ERR_SIZE
 * (n below 3 or above 2^30). */
EMD_ENGINE_API int emd_imf_significance(const double *rows, size_t n, int nrows, double alpha,
                                        emd_significance *out) EMD_ENGINE_NOEXCEPT;

/* ---- end of Significance ---- */

#ifdef __cplusplus
}
#endif

#endif /* EMD_H */
