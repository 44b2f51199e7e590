// Arguments of hhtc (T, IMF [, METHOD]), hhspectrumc (T, IMF [, NB_FREQ
// [, FMIN, FMAX]]) and imf_significance (IMF [, ALPHA]).
//
// IMF is a matrix as the decomposition commands return it: one row per IMF,
// the residue last, one column per sample, real or complex. Every message
// names its command ("hhtc: ...") and the reader follows the error protocol
// of the other readers: a failed check is reported with Scierror(999) and
// leaves 999, a failing host operation with printError and leaves its code.
#ifndef EMD_COMMANDS_HHT_READERS_H
#define EMD_COMMANDS_HHT_READERS_H

#include "core/alloc.h"
#include "emd_c.h"

namespace emd::detail {

struct HhtInput {
    int n = 0;                  // samples per row
    int rows = 0;               // rows of IMF, the residue included
    bool complex_rows = false;
    HeapArray<double> t;        // n instants, strictly increasing
    HeapArray<double> values;   // rows x n doubles row-major, or rows x n (re, im) pairs
    int nb_freq = 0;            // hhspectrumc: frequency bins, 0 for the default
    bool range_given = false;   // hhspectrumc: FMIN and FMAX given
    double fmin = 0, fmax = 0;
    int method = 0;             // hhtc: an emd_hht_method
};

// Reads the arguments of hhtc (spectrum false: positions 1 and 2) or of
// hhspectrumc (positions 1 to nb_args). On exit err->iErr is 0 and `in`
// holds the copies, or err->iErr is nonzero, the failure has been reported
// and `in` owns nothing.
void read_hht_input(void *context, const char *fname, int nb_args, bool spectrum, SciErr *err,
                    HhtInput &in) noexcept;

struct SignificanceInput {
    int n = 0;                  // samples per row
    int imfs = 0;               // rows of IMF but the residue
    HeapArray<double> values;   // imfs x n doubles row-major
    double alpha = 0;           // the rule's default when not given
};

// Reads the arguments of imf_significance (positions 1 to nb_args), with
// the same protocol.
void read_significance_input(void *context, const char *fname, int nb_args, SciErr *err,
                             SignificanceInput &in) noexcept;

}  // namespace emd::detail

#endif  // EMD_COMMANDS_HHT_READERS_H
