// The rules of every option of every method, written once: each face (the
// host commands' readers, the engine's checks of its option records, the
// shell tool and the Python module) reads its ranges, defaults and texts
// from this table instead of keeping its own.
//
// A rule is a closed or open range of numbers, whole or real, a default, and
// the texts the host commands give when a value breaks it (byte for byte:
// those texts are the commands' contract). The other faces word their own
// message from the same rule with face_refusal: "iterations must be at least
// 1, got 0".
//
// To add an option: one enumerator in Argument and one row in the table in
// argument_rules.cpp (its position is checked at compile time), then the
// faces that take it call judge/host_refusal/face_refusal with it.
#ifndef EMD_OPTIONS_ARGUMENT_RULES_H
#define EMD_OPTIONS_ARGUMENT_RULES_H

#include <cstddef>

namespace emd::options {

enum class Argument {
    threshold,                   // stopping test: STOP(1)
    tolerance,                   // stopping test: STOP(2)
    stop_nb_imfs,                // emdc: a STOP of one such value, last of three arguments, is NB_IMFS
    iterations,                  // sifting iterations per IMF: the ensembles, the tool, Python
    sifting_iterations,          // the engine's emd_options: 0 sifts nothing
    real_command_iterations,     // emdc_fix: a count below 1 sifts nothing
    complex_command_iterations,  // cemdc_fix, cemdc2_fix
    nb_imfs,                     // most IMFs of a decomposition, 0 for no limit
    ensemble_nb_imfs,            // IMFs of an ensemble; the default 0 is floor(log2 n) - 1
    nbphases,                    // directions of a complex local mean
    noise,                       // ensembles: noise amplitude relative to the signal's deviation
    ensemble,                    // ensembles: members
    seed,                        // ensembles: the noise's seed
    threads,                     // 0 for the cores available
    nb_freq,                     // Hilbert spectrum: frequency bins
    nb_time,                     // Hilbert spectrum: time bins, 0 for one per sample (at most 1024)
    fmin,                        // Hilbert spectrum: lowest frequency
    fmax,                        // Hilbert spectrum: highest frequency
    alpha,                       // the white-noise test of IMFs: its level
    multivariate_iterations,     // multivariate EMD: siftings per IMF, 0 sifts nothing
    max_iterations,              // most siftings per IMF: multivariate EMD, the engine's stopping test
    ndirs,                       // multivariate EMD: directions; the default 0 is max(64, 2N)
    noise_channels,              // noise-assisted multivariate EMD: channels of noise
    channel_noise,               // their amplitude relative to the signal's RMS
    sd,                          // the Cauchy criterion's bound
    s_number,                    // the S-number criterion's siftings in a row
    spline,                      // the envelopes' curve, an emd_spline (by name in the tool and Python)
    ensemble_spline,             // the same for the ensembles' members: not-a-knot, which keeps slow modes' ends
    mask_frequency,              // masked sifting: a mask's frequency (at most the Nyquist frequency, judged apart)
    mask_amplitude,              // masked sifting: a mask's amplitude, in the signal's unit
    fs,                          // the sampling rate, 0 for none (frequencies per unit of T)
    mask_phases,                 // masked sifting: phases of each mask, whose IMFs are averaged
    count_
};

enum class Number : unsigned char { whole, real };

struct Rule {
    Argument argument;
    const char *key;         // the enumerator's name, unique: "ensemble_nb_imfs"
    const char *name;        // as the engine, the tool and Python call it: "nb_imfs"
    Number number;
    double low, high;        // the range; a real rule's values are finite
    bool low_open, high_open;
    double fallback;         // the default (it may stand for a choice made later: 0 = no limit)
    // The commands' texts; null where no command takes the argument.
    const char *host_type;   // a value of another type, or (without host_many) of more than one element
    const char *host_many;   // more than one element, where it differs from host_type
    const char *host_range;  // out of the range; with numbered, a format of the value truncated ("%d: ...")
    const char *host_above;  // above the range, where it differs from host_range
    bool numbered;
};

const Rule &rule(Argument argument) noexcept;

// The default, as a number and as a count.
inline double default_value(Argument argument) noexcept { return rule(argument).fallback; }
inline int default_count(Argument argument) noexcept { return static_cast<int>(rule(argument).fallback); }

// Every rule, in the order of Argument.
const Rule *rules_begin() noexcept;
const Rule *rules_end() noexcept;

// How a value stands against a rule.
enum class Verdict { ok, not_a_number, not_finite, not_whole, below, above };

Verdict judge(const Rule &rule, double value) noexcept;
inline bool accepts(const Rule &rule, double value) noexcept { return judge(rule, value) == Verdict::ok; }

// A message of bounded length, formed without allocating (the readers are noexcept).
struct Text {
    char text[192];
    const char *c_str() const noexcept { return text; }
};

// What the commands say of a value the rule refuses (verdict is not ok);
// empty for an argument that no command takes.
const char *host_refusal(const Rule &rule, double value, Text &out) noexcept;

// What a name-value command says of an option's value that the rule
// refuses, with no value shown, as the commands' own texts do: subject is
// the option as its user knows it ("'sd'"), and the range is worded from
// the rule: "'sd' must be a real number of at least 0.\n".
const char *option_refusal(const Rule &rule, const char *subject, Text &out) noexcept;

// What the other faces say, the argument named as they name it:
// "iterations must be at least 1, got 0", "noise must be finite, got inf".
const char *face_refusal(const Rule &rule, const char *name, double value, Text &out) noexcept;

}  // namespace emd::options

#endif  // EMD_OPTIONS_ARGUMENT_RULES_H
