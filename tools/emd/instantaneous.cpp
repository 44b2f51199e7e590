/*
 * Packs the IMF rows into one flat array for emd_hht_with and cuts the flat amplitude and
 * frequency arrays it fills back into one vector per IMF. instantaneous_columns then gives those
 * vectors their CSV names by pointer, without copying them, so the Instantaneous must outlive the
 * columns made from it.
 */
#include "instantaneous.h"

#include <stdexcept>

#include "emd.h"
#include "input.h"

namespace emd::tool {

Instantaneous instantaneous(const Signal &signal, const Decomposition &d, int method) {
    const size_t n = signal.size(), imfs = d.imf_count();
    const bool complex = !d.im.empty();
    std::vector<double> rows;
    rows.reserve(imfs * n * (complex ? 2 : 1));
    // Row after row; a complex sample takes two neighbouring places, real then imaginary, so 2
    // complex IMFs of 3 samples fill 12 doubles.
    for (size_t r = 0; r < imfs; ++r)
        for (size_t j = 0; j < n; ++j) {
            rows.push_back(d.re[r][j]);
            if (complex) rows.push_back(d.im[r][j]);
        }
    std::vector<double> amplitude(imfs * n), frequency(imfs * n);
    emd_hht_options options;
    emd_hht_options_init(&options);
    options.method = method;
    const int status = emd_hht_with(signal.t.data(), rows.data(), n, static_cast<int>(imfs), complex ? 1 : 0,
                                    &options, amplitude.data(), frequency.data());
    // Told apart from other failures because the user can cure it, with a longer signal or another
    // method.
    if (status == EMD_ERR_SIZE)
        throw InputError(signal.source + ": --if-method needs rows of at least " +
                         std::to_string(emd_hht_method_min_samples(method)) + " samples, found " + std::to_string(n));
    if (status != EMD_OK) throw std::runtime_error("the instantaneous frequency could not be computed");
    Instantaneous out;
    for (size_t r = 0; r < imfs; ++r) {
        // With n = 100, row 1 is the half-open stretch from 100 to 200.
        const auto from = static_cast<std::ptrdiff_t>(r * n), to = static_cast<std::ptrdiff_t>((r + 1) * n);
        out.amplitude.emplace_back(amplitude.begin() + from, amplitude.begin() + to);
        out.frequency.emplace_back(frequency.begin() + from, frequency.begin() + to);
    }
    return out;
}

std::vector<Column> instantaneous_columns(const Instantaneous &hht) {
    std::vector<Column> columns;
    for (size_t r = 0; r < hht.amplitude.size(); ++r) {
        const std::string imf = "imf" + std::to_string(r + 1);
        columns.push_back({"freq_" + imf, &hht.frequency[r]});
        columns.push_back({"amp_" + imf, &hht.amplitude[r]});
    }
    return columns;
}

}  // namespace emd::tool
