// What the tool tells about a decomposition: the table on the terminal and
// the rows as CSV.
#ifndef EMD_TOOL_SUMMARY_H
#define EMD_TOOL_SUMMARY_H

#include <cstdio>
#include <string>
#include <vector>

#include "decompose.h"
#include "instantaneous.h"
#include "signal.h"

namespace emd::tool {

struct Component {
    std::string name;     // "IMF 1", ..., "residue"
    int iterations;       // -1 for the residue
    double energy_share;  // fraction of the energy of all rows together
    double mean_period;   // in the unit of T; NaN with fewer than two zero crossings
};

struct Summary {
    std::vector<Component> components;
    double largest_error;   // max |X - sum of the rows|
    double relative_error;  // ||X - sum of the rows|| / ||X|| (0 for a zero X)
};

Summary summarize(const Signal &signal, const Decomposition &d);

// Mean period of x from its zero crossings: the crossings are placed by
// linear interpolation between the samples on either side (samples that are
// exactly 0 are skipped), and two crossings make half a period. NaN when x
// crosses zero fewer than twice.
double mean_period(const std::vector<double> &t, const std::vector<double> &x);

void print_table(std::FILE *out, const Signal &signal, const Decomposition &d, const Summary &summary);

// T, then one column per row (real and imaginary parts of a complex row in
// two columns), then the extra columns (n values each), with a header line;
// numbers round-trip exactly.
void write_csv(std::FILE *out, const Signal &signal, const Decomposition &d,
               const std::vector<Column> &extra = {});

}  // namespace emd::tool

#endif  // EMD_TOOL_SUMMARY_H
