/*
 * Measures a finished decomposition and writes it as a readable table or as CSV. summarize()
 * derives each row's energy share and mean period, then adds the rows up again to see how far the
 * sum is from the signal; print_table() only formats those figures. write_csv() needs no summary
 * and prints the rows themselves. The rows are the IMFs in order with the residue at index
 * imf_count(), and an empty d.im marks a real signal.
 */
#include "summary.h"

#include <cmath>
#include <limits>

#include "text.h"

namespace emd::tool {

namespace {

double energy(const std::vector<double> &x) {
    double e = 0;
    for (const double v : x) e += v * v;
    return e;
}

double row_energy(const Decomposition &d, size_t row) {
    return energy(d.re[row]) + (d.im.empty() ? 0.0 : energy(d.im[row]));
}

std::string row_name(const Decomposition &d, size_t row) {
    return row == d.imf_count() ? std::string("residue") : "IMF " + std::to_string(row + 1);
}

}  // namespace

// Zero crossings lie half a period apart, so the period is twice their mean distance: crossings at
// 1, 2 and 3 give 2 * (3 - 1) / 2 = 2. Fewer than two crossings give NaN, which the table shows as
// "-".
double mean_period(const std::vector<double> &t, const std::vector<double> &x) {
    const size_t n = x.size() < t.size() ? x.size() : t.size();
    size_t crossings = 0;
    double first = 0, last = 0;
    size_t previous = n;  // the last sample that was not 0
    for (size_t i = 0; i < n; ++i) {
        // Zeros are skipped and the signs on either side compared, so 1, 0, -1 counts as one
        // crossing and 1, 0, 1 as none.
        if (x[i] == 0) continue;
        if (previous != n && (x[previous] < 0) != (x[i] < 0)) {
            // Where the straight line between the two samples meets 0: from 1 at t = 0 to -3 at t
            // = 1 that is 0.25. The signs differ, so the divisor is not 0.
            const double at = t[previous] + (t[i] - t[previous]) * x[previous] / (x[previous] - x[i]);
            if (crossings == 0) first = at;
            last = at;
            ++crossings;
        }
        previous = i;
    }
    if (crossings < 2) return std::numeric_limits<double>::quiet_NaN();
    return 2 * (last - first) / static_cast<double>(crossings - 1);
}

Summary summarize(const Signal &signal, const Decomposition &d) {
    Summary s{};
    const size_t rows = d.re.size();
    const bool complex = !d.im.empty();
    double total = 0;
    std::vector<double> energies(rows);
    // The shares need the total first, hence two loops. It is the sum of the rows' energies, not
    // the signal's: energies of 3 and 1 give 0.75 and 0.25.
    for (size_t r = 0; r < rows; ++r) total += energies[r] = row_energy(d, r);
    for (size_t r = 0; r < rows; ++r) {
        Component c;
        c.name = row_name(d, r);
        // -1 marks a row without a count of its own; print_table() writes "-" for it.
        c.iterations = r < d.iterations.size() ? d.iterations[r] : -1;
        c.energy_share = total > 0 ? energies[r] / total : 0;
        // A complex row is timed by the part that carries more of its energy.
        const bool use_im = complex && energy(d.im[r]) > energy(d.re[r]);
        c.mean_period = mean_period(signal.t, use_im ? d.im[r] : d.re[r]);
        s.components.push_back(c);
    }

    double error_sq = 0, signal_sq = 0;
    for (size_t j = 0; j < signal.size(); ++j) {
        // The rows are added up first, as a reader of the results would;
        // taking them off X one by one would only repeat the command's own
        // subtractions and always give 0.
        double re = 0, im = 0;
        for (size_t r = 0; r < rows; ++r) {
            re += d.re[r][j];
            if (complex) im += d.im[r][j];
        }
        const double err = std::hypot(signal.re[j] - re, complex ? signal.im[j] - im : 0.0);
        if (err > s.largest_error) s.largest_error = err;
        error_sq += err * err;
        signal_sq += signal.re[j] * signal.re[j] + (complex ? signal.im[j] * signal.im[j] : 0);
    }
    // The root of the energy ratio, so it compares amplitudes: 0.01 against 100 gives 0.01. A
    // signal of zeros gets 0 instead of a division by 0.
    s.relative_error = signal_sq > 0 ? std::sqrt(error_sq / signal_sq) : 0;
    return s;
}

void print_table(std::FILE *out, const Signal &signal, const Decomposition &d, const Summary &summary) {
    const size_t n = signal.size();
    // front() and back() need at least one sample.
    std::fprintf(out, "%s of %s: %zu sample%s, %s from %s to %s, %zu IMF%s\n", d.name(),
                 printable(signal.source).c_str(), n, n == 1 ? "" : "s", printable(signal.time_label).c_str(),
                 short_number(signal.t.front()).c_str(), short_number(signal.t.back()).c_str(), d.imf_count(),
                 d.imf_count() == 1 ? "" : "s");
    std::fprintf(out, "%-9s %10s %9s %12s\n", "", "iterations", "energy", "mean period");
    for (const Component &c : summary.components) {
        const std::string iterations = c.iterations >= 0 ? std::to_string(c.iterations) : "-";
        const std::string period = std::isnan(c.mean_period) ? "-" : short_number(c.mean_period, 5);
        // The share's 7 digits, a space and the percent sign fill the 9 columns of the "energy"
        // heading.
        std::fprintf(out, "%-9s %10s %7.2f %% %12s\n", c.name.c_str(), iterations.c_str(), 100 * c.energy_share,
                     period.c_str());
    }
    std::fprintf(out, "reconstruction error: %.3g largest, %.3g relative\n", summary.largest_error,
                 summary.relative_error);
}

void write_csv(std::FILE *out, const Signal &signal, const Decomposition &d, const std::vector<Column> &extra) {
    const bool complex = !d.im.empty();
    std::fputs("t", out);
    // The heading must follow the order of the value loop below. One complex IMF gives
    // t,imf1_re,imf1_im,residue_re,residue_im, then the extra columns, each of which needs a value
    // for every sample.
    for (size_t r = 0; r < d.re.size(); ++r) {
        const std::string base = r == d.imf_count() ? std::string("residue") : "imf" + std::to_string(r + 1);
        if (complex)
            std::fprintf(out, ",%s_re,%s_im", base.c_str(), base.c_str());
        else
            std::fprintf(out, ",%s", base.c_str());
    }
    for (const Column &c : extra) std::fprintf(out, ",%s", c.name.c_str());
    std::fputc('\n', out);
    for (size_t j = 0; j < signal.size(); ++j) {
        // 17 significant digits are enough for a double to be read back unchanged.
        std::fprintf(out, "%.17g", signal.t[j]);
        for (size_t r = 0; r < d.re.size(); ++r) {
            std::fprintf(out, ",%.17g", d.re[r][j]);
            if (complex) std::fprintf(out, ",%.17g", d.im[r][j]);
        }
        for (const Column &c : extra) std::fprintf(out, ",%.17g", (*c.values)[j]);
        std::fputc('\n', out);
    }
}

}  // namespace emd::tool
