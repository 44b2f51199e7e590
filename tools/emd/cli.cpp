/*
 * Turns the tool's arguments into one decomposition, its table and its files, and the failures on
 * the way into exit statuses. Control runs straight down run: the arguments become Options,
 * conflicts among them are refused before any input is read, the signal then settles the command,
 * run_work decomposes it, and the results are printed and written. Checks that fail throw, and the
 * handlers at the end of run make a message and a status of the exception. Output files are all
 * written in full before the first is committed over its target, so an error while writing one of
 * them replaces nothing.
 */
#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <new>

#include "example.h"
#include "input.h"
#include "interrupt.h"
#include "output_file.h"
#include "plot.h"
#include "instantaneous.h"
#include "progress.h"
#include "spectrum_plot.h"
#include "summary.h"
#include "text.h"

namespace emd::tool {

// The defaults and ranges quoted here are plain text that nothing ties to the code, so a limit
// changed in the parser has to be changed here too, as with the 1 and 10000 of --nb-freq or the 40
// dB of --db-range, which check_options compares against.
const char usage_text[] =
    "usage: emd [OPTION]... [INPUT]\n"
    "Empirical mode decomposition of a signal, by the commands of the emd_c library.\n"
    "\n"
    "INPUT is a table of numbers (CSV, TSV or blank separated, with or without a\n"
    "header line) of one column (X), two columns (T, X) or three columns (T, real\n"
    "part, imaginary part: a complex signal), or a WAV file (mono: a real signal,\n"
    "stereo: a complex one with the left channel as real part; T in seconds).\n"
    "'-' reads standard input. Without INPUT, emd decomposes a built-in example\n"
    "(a chirp, a tone and a slow trend) and draws it in emd-example.png.\n"
    "\n"
    "  --command NAME     emdc, emdc_fix, cemdc, cemdc_fix, cemdc2 or cemdc2_fix;\n"
    "                     by default emdc for a real signal, cemdc for a complex\n"
    "                     one, and their _fix forms with --iterations; or memd,\n"
    "                     multivariate EMD: every column of the table (T = 0, 1,\n"
    "                     ...) or channel of the sound file a channel, sifted\n"
    "                     --iterations times per IMF (default 10) or with --stop\n"
    "  --ndirs D          memd: directions (default max(64, 2 x channels))\n"
    "  --noise-channels K memd: K channels of white noise added to the\n"
    "                     decomposition and left out of the rows (noise-assisted\n"
    "                     MEMD; --noise: their amplitude relative to the signal's\n"
    "                     RMS, default 1; --seed)\n"
    "  --stop T[,TOL]     threshold and tolerance of the stopping test\n"
    "                     (default 0.05,0.05)\n"
    "  --iterations N     sifting iterations per IMF of the _fix commands, at least 1\n"
    "                     (default 10)\n"
    "  --criterion C      how the stopping test ends an IMF: threshold (--stop, the\n"
    "                     default), cauchy (the squared change of a sifting over the\n"
    "                     candidate's energy below --sd, default 0.2), s_number\n"
    "                     (--s-number siftings in a row keeping the counts of extrema\n"
    "                     and zero crossings, of every direction's projection for a\n"
    "                     complex signal, default 4) or fixed (--iterations)\n"
    "  --sd D, --s-number S  the bounds of --criterion cauchy and s_number\n"
    "  --max-iterations N most sifting iterations of one IMF (default 1000)\n"
    "  --nb-imfs K        at most K IMFs (default 0: no limit)\n"
    "  --nbphases P       directions of the complex commands' local mean (default 4)\n"
    "  --spline S         the envelopes' curve (of each coordinate, complex signals):\n"
    "                     natural (the default of emd), not-a-knot (the default of\n"
    "                     eemd and ceemdan), pchip or akima\n"
    "  --masks F1,F2,...  masked sifting of a real signal, against mode mixing: IMF k\n"
    "                     the mean of the IMFs of the residue plus and minus a tone\n"
    "                     of frequency Fk (cycles per unit of T: Hz for a WAV file),\n"
    "                     at most half the mean sampling rate; once the masks run\n"
    "                     out, ordinary sifting. 'auto': each mask from the zero\n"
    "                     crossings of the IMF before\n"
    "  --mask-amplitude A[,A2,...]  the masks' amplitude in the signal's unit, one\n"
    "                     for all or one per mask (default: the standard deviation\n"
    "                     of the residue each is added to)\n"
    "  --mask-phases P    phases of each mask whose IMFs are averaged, 2 to 64\n"
    "                     (default 2: the tone and its opposite)\n"
    "  --method M         emd (the commands above, the default), eemd (ensemble EMD,\n"
    "                     the command eemdc) or ceemdan (improved CEEMDAN, ceemdanc):\n"
    "                     the mean of many decompositions of the signal with white\n"
    "                     noise added, each with a fixed number of iterations\n"
    "  --noise A          eemd, ceemdan: noise amplitude relative to the signal's\n"
    "                     standard deviation (default 0.2)\n"
    "  --ensemble N       eemd, ceemdan: number of decompositions (default 100)\n"
    "  --seed S           eemd, ceemdan: seed of the noise, 0 to 2^53 (default 0)\n"
    "  --threads N        threads (default 0: EMD_THREADS, or the cores available);\n"
    "                     the rows are the same for any N\n"
    "  -o, --output FILE  write T, the IMFs and the residue to FILE as CSV\n"
    "  -p, --plot FILE    draw the signal, the IMFs and the residue in FILE\n"
    "                     (.png or .svg)\n"
    "  -s, --spectrum FILE  draw the Hilbert spectrum of the IMFs in FILE (.png or\n"
    "                     .svg): time across, frequency up, instantaneous amplitude\n"
    "                     as colour; both signs of frequency for a complex signal\n"
    "  -i, --instantaneous  add to --output the instantaneous frequency (in cycles\n"
    "                     per unit of T) and amplitude of each IMF\n"
    "  --if-method M      the instantaneous frequency of --spectrum and --instantaneous:\n"
    "                     hilbert (the analytic signal, the default), nht (that of\n"
    "                     the IMF divided by its envelope), dq (direct quadrature of\n"
    "                     that carrier) or zc (from zero crossings and extrema)\n"
    "  --fmin F, --fmax F the spectrum's frequency range (default: where the IMFs'\n"
    "                     amplitude is)\n"
    "  --nb-freq N        frequency bins of the spectrum (default 140)\n"
    "  --log-frequency    a logarithmic frequency axis\n"
    "  --db-range D       the colour scale of the spectrum, in dB below its largest\n"
    "                     cell (default 40)\n"
    "  --title TEXT       the heading of --plot and --spectrum\n"
    "  --time-unit U      T's unit in the pictures (s gives frequencies in Hz)\n"
    "  --unit U           the signal's unit in the pictures\n"
    "  --plot-format FMT  png or svg, for --plot - (default png)\n"
    "FILE '-' is standard output; the table then goes to standard error.\n"
    "  -q, --quiet        no progress line\n"
    "  -h, --help         show this help and exit\n"
    "  -V, --version      show the version and exit\n"
    "\n"
    "emd prints a table: for each IMF its sifting iterations, its share of the\n"
    "energy of all rows and its mean period from its zero crossings (in the unit\n"
    "of T), then the residue and the reconstruction error. The values of the\n"
    "options are judged by the command's rules and refused with its messages.\n"
    "\n"
    "Exit status: 0 done, 1 bad input or an output not written, 2 bad options,\n"
    "3 the command rejected its arguments.\n";

namespace {

// Ends the parse or check at the first fault found: the exception leaves through all callers up to
// run, which prints the text, points to --help and returns exit_usage. Being marked noreturn, it
// needs no return or else after a call.
[[noreturn]] void usage_error(const std::string &what) { throw UsageError(what); }

// Judges only whether the text is a number. Ranges are the caller's business: ruled_option applies
// a library rule, while options stored straight from here, such as --iterations, are judged later
// by the command, whose refusal ends in exit_rejected instead of exit_usage.
double number_option(const std::string &option, const std::string &value) {
    double v;
    if (!parse_double(value, v)) usage_error(option + ": '" + printable(value) + "' is not a number");
    return v;
}

// A value of the tool's own under the library's rule for it.
double ruled_option(const std::string &option, const std::string &value, options::Argument argument) {
    // The text is parsed first, so a value that is no number is reported as such and the rule's
    // own message is kept for numbers out of its range.
    const double v = number_option(option, value);
    const options::Rule &rule = options::rule(argument);
    options::Text text;
    if (!options::accepts(rule, v)) usage_error(options::face_refusal(rule, option.c_str(), v, text));
    return v;
}

// The name fixed is not known here on purpose: it sets a number of iterations and not a criterion,
// and parse_options takes it out before calling.
std::optional<int> parse_criterion(const std::string &name) {
    if (name == "threshold") return EMD_THRESHOLD;
    if (name == "cauchy") return EMD_CAUCHY;
    if (name == "s_number") return EMD_S_NUMBER;
    return std::nullopt;
}

// The options of the pictures and the instantaneous frequency, each checked
// here; false for another name.
bool picture_option(const std::string &name, const std::string &value, Options &o) {
    SpectrumView &v = o.view;
    // Shared by the options whose value must be a plain finite number. --nb-freq does without it,
    // since its range test turns away infinities and NaN by itself.
    const auto finite = [&] {
        const double x = number_option(name, value);
        if (!std::isfinite(x)) usage_error(name + ": '" + printable(value) + "' is not a finite number");
        return x;
    };
    if (name == "--if-method") {
        // A negative method marks an unknown name. It is stored before the test, but usage_error
        // then abandons the whole Options, so no caller sees it.
        v.method = emd_hht_method_from_name(value.c_str());
        if (v.method < 0) usage_error("--if-method: '" + printable(value) + "' is none of hilbert, nht, dq, zc");
        o.if_method_given = true;
    } else if (name == "--fmin") {
        v.fmin = finite();
    } else if (name == "--fmax") {
        v.fmax = finite();
    } else if (name == "--nb-freq") {
        const double x = number_option(name, value);
        // Written as a negated conjunction so that NaN, for which every comparison is false, is
        // refused as well. 140 passes; 2.5 fails because its trunc is 2; 0 and 10001 fail the
        // bounds. What is left converts to int without loss.
        if (!(x >= 1 && x <= 10000 && x == std::trunc(x)))
            usage_error("--nb-freq: '" + printable(value) + "' is not a whole number from 1 to 10000");
        v.nb_freq = static_cast<int>(x);
    } else if (name == "--db-range") {
        const double x = finite();
        // The lower bound is open and the upper one closed: 0 is refused, 400 is accepted.
        if (!(x > 0 && x <= 400)) usage_error("--db-range: '" + printable(value) + "' is not above 0 and at most 400");
        v.db_range = x;
    } else if (name == "--title") {
        o.labels.title = value;
    } else if (name == "--time-unit") {
        o.labels.time_unit = value;
    } else if (name == "--unit") {
        o.labels.unit = value;
    } else {
        // parse_options ignores this result, because it calls only with names from its
        // picture_names table. A name added to that table but not to the chain above would
        // therefore be accepted and its value dropped without a message.
        return false;
    }
    return true;
}

// Numbers separated by commas.
std::vector<double> number_list(const std::string &option, const std::string &value) {
    // The list returned has at least one number: even a value without any comma goes through the
    // loop once. --masks relies on this, since an empty vector there means auto.
    std::vector<double> numbers;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        // Without a further comma the length is npos, which makes substr take all the rest. For
        // 0.05,0.1 the first comma is at 4, giving 0.05 and a new start of 5; the second search
        // finds none and takes 0.1. After a trailing comma start equals the length, which substr
        // allows, and the empty piece goes to number_option like the others.
        const size_t length = comma == std::string::npos ? comma : comma - start;
        numbers.push_back(number_option(option, value.substr(start, length)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return numbers;
}

// How many numbers were given is not checked here; a list of three is passed on as it is.
std::vector<double> stop_option(const std::string &value) { return number_list("--stop", value); }

// Numbers separated by commas, each under the library's rule.
std::vector<double> ruled_list(const std::string &option, const std::string &value, options::Argument argument) {
    // The whole list is parsed before any rule is applied, so a piece that is no number is
    // reported ahead of an earlier number that breaks the rule.
    std::vector<double> numbers = number_list(option, value);
    const options::Rule &rule = options::rule(argument);
    options::Text text;
    for (double v : numbers)
        if (!options::accepts(rule, v)) usage_error(options::face_refusal(rule, option.c_str(), v, text));
    return numbers;
}

}  // namespace

// Walks the arguments once, storing values as they come, and leaves tests that involve several
// options until after the loop, so the order of options on the command line does not matter.
// --help and --version only set a flag: a faulty option elsewhere on the line is still refused,
// even when it stands after them.
Options parse_options(const std::vector<std::string> &args) {
    Options o;
    bool input_given = false, stop_given = false, command_given = false;
    bool only_inputs = false;
    // Takes the caller's own flag and not the stored value, because a value need not show that its
    // option was given: --criterion fixed, for one, leaves the criterion untouched. Options
    // without a value do not pass through here and may be repeated.
    auto once = [](bool &seen, const std::string &name) {
        if (seen) usage_error(name + " given twice");
        seen = true;
    };
    bool ndirs_seen = false, noise_channels_seen = false;
    bool output_seen = false, plot_seen = false, iterations_seen = false, nb_imfs_seen = false,
         nbphases_seen = false, method_seen = false, noise_seen = false, ensemble_seen = false, seed_seen = false,
         spectrum_seen = false, plot_format_seen = false, criterion_seen = false, sd_seen = false,
         s_number_seen = false, max_iterations_seen = false, fixed_criterion = false, spline_seen = false,
         masks_seen = false, mask_amplitude_seen = false, mask_phases_seen = false;
    // Indexed by the position of a name in picture_names below, so its size must not fall behind
    // that table when an option is added.
    bool picture_seen[8] = {};

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // A lone dash is an INPUT and not an option, and after -- everything is. An empty argument
        // also comes this way, to be refused by name, because an empty o.input later means that no
        // INPUT was given.
        if (only_inputs || arg == "-" || arg.empty() || arg[0] != '-') {
            if (input_given)
                usage_error("one INPUT only, but '" + printable(o.input) + "' and '" + printable(arg) + "' given");
            if (arg.empty()) usage_error("INPUT is an empty name");
            o.input = arg;
            input_given = true;
            continue;
        }
        // Lets a file whose name starts with a dash be given, as in emd -- -x.csv. The marker
        // itself is dropped, and a second one would be taken as INPUT.
        if (arg == "--") {
            only_inputs = true;
            continue;
        }
        std::string name = arg, value;
        bool has_value = false;
        // Only long options are split, at the first equals sign: --title=a=b gives the value a=b.
        // has_value is kept apart from value so that --output= counts as an empty value and does
        // not swallow the next argument. A short form such as -o=x stays whole and ends as an
        // unknown option.
        if (arg.rfind("--", 0) == 0) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                has_value = true;
            }
        }
        // Short names are turned into long ones here, so that the tests below and their messages
        // deal with one spelling. Only an exact match counts: -ofile or a bundle such as -qi is
        // refused as unknown.
        static const std::pair<const char *, const char *> shorts[] = {
            {"-o", "--output"}, {"-p", "--plot"}, {"-s", "--spectrum"}, {"-i", "--instantaneous"},
            {"-q", "--quiet"},  {"-h", "--help"}, {"-V", "--version"}};
        for (const auto &[s, l] : shorts)
            if (name == s) name = l;

        const bool flag = name == "--quiet" || name == "--help" || name == "--version" || name == "--instantaneous" ||
                          name == "--log-frequency";
        if (flag) {
            if (has_value) usage_error(name + " takes no value");
            if (name == "--log-frequency") o.view.log_frequency = true;
            if (name == "--quiet") o.quiet = true;
            if (name == "--instantaneous") o.instantaneous = true;
            if (name == "--help") o.help = true;
            if (name == "--version") o.version = true;
            continue;
        }
        // Settled before a value is fetched, so a misspelt option at the end of the line is called
        // unknown and not short of a value. A new option with a value needs its name here as well
        // as a branch in the chain below; with the branch alone it would be refused.
        const bool known = name == "--command" || name == "--stop" || name == "--iterations" ||
                           name == "--nb-imfs" || name == "--nbphases" || name == "--output" || name == "--plot" ||
                           name == "--method" || name == "--noise" || name == "--ensemble" || name == "--seed" ||
                           name == "--threads" || name == "--spectrum" || name == "--plot-format" ||
                           name == "--ndirs" || name == "--noise-channels" || name == "--criterion" ||
                           name == "--sd" || name == "--s-number" || name == "--max-iterations" ||
                           name == "--spline" || name == "--masks" || name == "--mask-amplitude" ||
                           name == "--mask-phases";
        static const char *const picture_names[] = {"--if-method", "--fmin", "--fmax", "--nb-freq", "--db-range",
                                                    "--title", "--time-unit", "--unit"};
        // The table holds C strings and name is a std::string, so find compares the characters and
        // not the pointers.
        const auto picture = std::find(std::begin(picture_names), std::end(picture_names), name);
        if (!known && picture == std::end(picture_names)) usage_error("unknown option '" + printable(arg) + "'");
        if (!has_value) {
            // The next argument is taken as the value whatever it looks like, which is what makes
            // --output - and --fmin -3 work. Advancing i keeps the loop from reading it again as
            // an argument of its own.
            if (i + 1 >= args.size()) usage_error(name + " needs a value");
            value = args[++i];
        }
        if (picture != std::end(picture_names)) {
            const size_t k = static_cast<size_t>(picture - std::begin(picture_names));
            once(picture_seen[k], name);
            picture_option(name, value, o);
        } else if (name == "--command") {
            once(command_given, name);
            // memd is held as a flag of its own and not as a Command, since it takes another path
            // through run; the name is refused only when it is neither memd nor a command.
            o.multivariate = value == "memd";
            o.command = parse_command(value);
            if (!o.command && !o.multivariate)
                usage_error("--command: '" + printable(value) +
                            "' is none of emdc, emdc_fix, cemdc, cemdc_fix, cemdc2, cemdc2_fix, memd");
        } else if (name == "--stop") {
            once(stop_given, name);
            // This and the other options read by number_option or number_list alone are stored
            // without a range test; a value the command does not accept comes back as a
            // LibraryError.
            o.parameters.stop = stop_option(value);
        } else if (name == "--iterations") {
            once(iterations_seen, name);
            o.parameters.iterations = number_option(name, value);
        } else if (name == "--nb-imfs") {
            once(nb_imfs_seen, name);
            o.parameters.nb_imfs = number_option(name, value);
        } else if (name == "--nbphases") {
            once(nbphases_seen, name);
            o.parameters.nbphases = number_option(name, value);
        } else if (name == "--spline") {
            once(spline_seen, name);
            const int spline = emd_spline_from_name(value.c_str());
            if (spline < 0)
                usage_error("--spline: '" + printable(value) + "' is none of natural, not-a-knot, pchip, akima");
            o.parameters.spline = spline;
        } else if (name == "--masks") {
            once(masks_seen, name);
            // The masks have three states that later checks tell apart: no vector at all means no
            // masked sifting, an empty vector means auto, and a filled one holds the frequencies.
            // ruled_list cannot return an empty vector, so a list is not mistaken for auto.
            o.parameters.masks = value == "auto" ? std::vector<double>{}
                                                 : ruled_list(name, value, options::Argument::mask_frequency);
        } else if (name == "--mask-amplitude") {
            once(mask_amplitude_seen, name);
            o.parameters.mask_amplitudes = ruled_list(name, value, options::Argument::mask_amplitude);
        } else if (name == "--mask-phases") {
            once(mask_phases_seen, name);
            o.parameters.mask_phases = static_cast<int>(ruled_option(name, value, options::Argument::mask_phases));
        } else if (name == "--method") {
            once(method_seen, name);
            const auto method = parse_method(value);
            if (!method) usage_error("--method: '" + printable(value) + "' is none of emd, eemd, ceemdan");
            o.method = *method;
        } else if (name == "--noise") {
            once(noise_seen, name);
            o.ensemble.noise = number_option(name, value);
        } else if (name == "--ensemble") {
            once(ensemble_seen, name);
            o.ensemble.ensemble = number_option(name, value);
        } else if (name == "--seed") {
            once(seed_seen, name);
            o.ensemble.seed = number_option(name, value);
        } else if (name == "--criterion") {
            once(criterion_seen, name);
            // Only remembered for now, because --iterations may still follow and its number must
            // win over the default. The criterion keeps its initial value, so the later tests
            // against EMD_THRESHOLD see nothing unusual.
            if (value == "fixed") {
                fixed_criterion = true;
            } else {
                const auto criterion = parse_criterion(value);
                if (!criterion) usage_error("--criterion: '" + printable(value) +
                                            "' is none of threshold, cauchy, s_number, fixed");
                o.parameters.criterion = *criterion;
            }
        } else if (name == "--sd") {
            once(sd_seen, name);
            o.parameters.sd = ruled_option(name, value, options::Argument::sd);
        } else if (name == "--s-number") {
            once(s_number_seen, name);
            o.parameters.s_number = ruled_option(name, value, options::Argument::s_number);
        } else if (name == "--max-iterations") {
            once(max_iterations_seen, name);
            o.parameters.max_iterations = ruled_option(name, value, options::Argument::max_iterations);
        } else if (name == "--threads") {
            // The flag lives in Options and not among the locals, so it outlasts the parse and
            // tells a given --threads from its default.
            once(o.threads_given, name);
            const double v = ruled_option(name, value, options::Argument::threads);
            // Stored for both families of commands, as --method may come later on the line and it
            // is not yet known which set will be used.
            o.ensemble.threads = static_cast<int>(v);
            o.parameters.threads = static_cast<int>(v);
        } else if (name == "--ndirs") {
            once(ndirs_seen, name);
            o.multivariate_parameters.ndirs = number_option(name, value);
        } else if (name == "--noise-channels") {
            once(noise_channels_seen, name);
            o.multivariate_parameters.noise_channels = number_option(name, value);
        } else if (name == "--output") {
            once(output_seen, name);
            // An empty string is how the rest of the code says that no file was asked for, so
            // letting an empty name through would silently drop the output. --plot and --spectrum
            // refuse it for the same reason.
            if (value.empty()) usage_error("--output needs a file name");
            o.output = value;
        } else if (name == "--plot-format") {
            once(plot_format_seen, name);
            if (value != "png" && value != "svg") usage_error("--plot-format: '" + printable(value) + "' is not png or svg");
            o.plot_format = value;
        } else if (name == "--plot") {
            once(plot_seen, name);
            if (value.empty()) usage_error("--plot needs a file name");
            o.plot = value;
        } else if (name == "--spectrum") {
            once(spectrum_seen, name);
            if (value.empty()) usage_error("--spectrum needs a file name");
            o.spectrum = value;
        }
    }
    Parameters &p = o.parameters;
    // From here on --criterion fixed is the same as --iterations with the library's default count,
    // unless a count was given. It therefore leads choose_command to the _fix commands, and
    // together with --stop it is refused by check_options in the words for --iterations.
    if (fixed_criterion && !p.iterations) p.iterations = options::default_count(options::Argument::iterations);
    // The values of --stop belong to the threshold criterion and a count of iterations to the
    // fixed one, so neither has a meaning beside cauchy or s_number.
    if (p.criterion != EMD_THRESHOLD && (p.iterations || !p.stop.empty()))
        usage_error("--criterion cauchy and s_number exclude --stop and --iterations");
    if (p.sd && p.criterion != EMD_CAUCHY) usage_error("--sd applies to --criterion cauchy");
    if (p.s_number && p.criterion != EMD_S_NUMBER) usage_error("--s-number applies to --criterion s_number");
    // When both dependent options are given without --masks, the message names --mask-phases.
    if (!p.masks && (!p.mask_amplitudes.empty() || p.mask_phases))
        usage_error(std::string(p.mask_phases ? "--mask-phases" : "--mask-amplitude") +
                    " applies to --masks, which is not given");
    // One amplitude serves all masks, so only longer lists are compared. With masks 5,2 the
    // amplitudes 1,1 match, while 1,1,1 is refused as 3 against 2. With auto the number of masks
    // is 0 here, so any list of two or more is refused, with a message of its own.
    if (p.masks && p.mask_amplitudes.size() > 1 && p.mask_amplitudes.size() != p.masks->size())
        usage_error(p.masks->empty() ? "--mask-amplitude takes one amplitude with --masks auto"
                                     : "--mask-amplitude takes one amplitude or one per mask (" +
                                           std::to_string(p.masks->size()) + ")");
    return o;
}

namespace {

// Conflicts that the options show by themselves, before any input is read.
void check_options(const Options &o) {
    // Runs after run has filled in the picture name of the built-in example, so that name takes
    // part in the file checks. The tests stop at the first conflict, so their order decides which
    // of several is reported.
    const Parameters &p = o.parameters;
    const MultivariateParameters &m = o.multivariate_parameters;
    if (!o.multivariate && (m.ndirs || m.noise_channels))
        usage_error(std::string(m.ndirs ? "--ndirs" : "--noise-channels") + " applies to --command memd");
    if (o.multivariate) {
        // Picks the first option given that multivariate EMD has no use for; the order of the
        // chain is only the order of reporting.
        const char *other = o.method != Method::emd ? "--method"
                            : p.nbphases           ? "--nbphases"
                            : o.ensemble.ensemble  ? "--ensemble"
                            : !o.spectrum.empty()  ? "--spectrum"
                            : o.instantaneous      ? "--instantaneous"
                                                   : nullptr;
        if (other == nullptr && p.masks) other = "--masks";
        if (other != nullptr) usage_error(std::string(other) + " does not apply to --command memd");
        // --noise is shared: for the ensemble methods it scales the added noise, for memd the
        // noise channels. Hence it is not in the list above but needs --noise-channels beside it.
        if (o.ensemble.noise && !m.noise_channels)
            usage_error("--noise is the amplitude of --noise-channels, which is not given");
    } else if (o.method != Method::emd) {
        // --iterations and --nbphases are not refused here: the ensemble methods sift a fixed
        // number of times, and whether directions make sense depends on the signal, which run
        // checks once it has been read.
        const std::string method = o.method == Method::eemd ? "eemd" : "ceemdan";
        if (o.command) usage_error("--command and --method " + method + " exclude each other");
        if (p.criterion != EMD_THRESHOLD || p.max_iterations)
            usage_error("--criterion and --max-iterations do not apply to --method " + method);
        if (p.masks) usage_error("--masks does not apply to --method " + method);
        if (!p.stop.empty())
            usage_error("--stop does not apply to --method " + method +
                        ", whose decompositions sift a fixed number of iterations");
    } else {
        const EnsembleParameters &e = o.ensemble;
        const char *given = e.noise ? "--noise" : e.ensemble ? "--ensemble" : e.seed ? "--seed" : nullptr;
        if (given != nullptr) usage_error(std::string(given) + " applies to --method eemd and ceemdan");
    }
    // Also reached by --criterion fixed with --stop, as parse_options has filled in the iterations
    // by then.
    if (!p.stop.empty() && p.iterations)
        usage_error("--stop and --iterations exclude each other: the _fix commands sift a fixed number of "
                    "iterations, the others until the stopping test is met");
    // A command named outright can be compared with the options before reading the signal. Without
    // one, choose_command picks a command that fits the options and makes the remaining checks
    // against the signal.
    if (o.command) {
        const char *name = command_name(*o.command);
        if (sifts_fixed(*o.command) && !p.stop.empty())
            usage_error(std::string("--stop does not apply to ") + name + ", which sifts a fixed number of iterations");
        if (!sifts_fixed(*o.command) && p.iterations)
            usage_error(std::string("--iterations does not apply to ") + name +
                        ", which sifts until the stopping test is met");
        if (sifts_fixed(*o.command) && p.criterion != EMD_THRESHOLD)
            usage_error(std::string("--criterion cauchy and s_number do not apply to ") + name +
                        ", which sifts a fixed number of iterations");
        if (takes_complex(*o.command) && p.masks)
            usage_error(std::string("--masks applies to real signals, not to ") + name);
        if (!takes_complex(*o.command) && p.nbphases)
            usage_error(std::string("--nbphases does not apply to ") + name + ", which decomposes a real signal");
    }
    if (o.output == "-" && o.plot == "-") usage_error("--output and --plot cannot both be standard output");
    // Each file is committed over its target in turn, so with one name for both the picture would
    // take the place of the table.
    if (!o.output.empty() && !o.plot.empty() && o.output != "-" && same_file(o.output, o.plot))
        usage_error("--output and --plot name the same file");
    if (!o.plot_format.empty() && o.plot != "-")
        usage_error("--plot-format applies to --plot - only (a file's format is its name's ending)");
    if (!o.plot.empty() && o.plot != "-" && !picture_format(o.plot))
        usage_error("--plot: '" + printable(o.plot) + "' must end in .png or .svg");
    // Unlike --plot, the dash gets no exemption here, so the spectrum goes to a named file only.
    // Later code relies on this test when it dereferences picture_format without looking.
    if (!o.spectrum.empty() && !picture_format(o.spectrum))
        usage_error("--spectrum: '" + printable(o.spectrum) + "' must end in .png or .svg");
    if (!o.spectrum.empty() && ((!o.output.empty() && same_file(o.output, o.spectrum)) ||
                                (!o.plot.empty() && same_file(o.plot, o.spectrum))))
        usage_error("--spectrum names the same file as " + std::string(same_file(o.output, o.spectrum) ? "--output" : "--plot"));
    if (o.instantaneous && o.output.empty()) usage_error("--instantaneous adds columns to --output, which is not given");
    const SpectrumView &v = o.view;
    // --db-range leaves no mark but its value, so it counts as given when it differs from 40. That
    // number has to follow the default of the view: were the default changed alone, runs without
    // --spectrum would be refused.
    const char *drawn = v.fmin ? "--fmin" : v.fmax ? "--fmax" : v.nb_freq ? "--nb-freq" : v.log_frequency ? "--log-frequency"
                        : v.db_range != 40 ? "--db-range" : nullptr;
    if (drawn != nullptr && o.spectrum.empty()) usage_error(std::string(drawn) + " applies to --spectrum, which is not given");
    if (o.if_method_given && o.spectrum.empty() && !o.instantaneous)
        usage_error("--if-method applies to --spectrum and --instantaneous, neither of which is given");
    // The negated comparison refuses equal bounds too: --fmin 5 --fmax 5 leaves no range to draw.
    // It applies only when both are given.
    if (v.fmin && v.fmax && !(*v.fmin < *v.fmax)) usage_error("--fmin must be lower than --fmax");
    // A logarithm exists only for positive numbers, so 0, which is a usual lower bound on a linear
    // axis, is refused here.
    if (v.log_frequency && v.fmin && !(*v.fmin > 0)) usage_error("--fmin must be above 0 on a logarithmic frequency axis");
    if (v.log_frequency && v.fmax && !(*v.fmax > 0)) usage_error("--fmax must be above 0 on a logarithmic frequency axis");
    // INPUT is read in full long before a file is committed, so the run itself would succeed and
    // then replace the user's data. Standard input and the built-in example have no file to
    // protect.
    if (!o.input.empty() && o.input != "-") {
        if (!o.output.empty() && same_file(o.input, o.output)) usage_error("--output would overwrite INPUT");
        if (!o.plot.empty() && same_file(o.input, o.plot)) usage_error("--plot would overwrite INPUT");
        if (!o.spectrum.empty() && same_file(o.input, o.spectrum)) usage_error("--spectrum would overwrite INPUT");
    }
}

// The masks at most the Nyquist frequency, half the signal's mean sampling
// rate (per sample without T), as the engine takes it.
void check_mask_frequencies(const std::vector<double> &masks, const Signal &signal) {
    const size_t n = signal.size();
    // One sample has no spacing and hence no rate, and the negated test below also skips a span
    // that is zero, negative or NaN. In these cases no mask is judged here.
    if (n < 2) return;
    const double span = signal.t_given ? signal.t[n - 1] - signal.t[0] : static_cast<double>(n - 1);
    if (!(span > 0)) return;
    // n samples enclose n - 1 intervals. With 1001 samples from T = 0 to 10 the mean rate is 1000
    // / 10 = 100 and the limit 1000 / 20 = 50; without T the span is n - 1 and the limit 0.5 per
    // sample. A mask exactly at the limit passes, and auto masks leave the loop nothing to test.
    const double nyquist = static_cast<double>(n - 1) / (2.0 * span);
    for (double f : masks)
        if (f > nyquist)
            usage_error("--masks: " + short_number(f) + " is above the Nyquist frequency " + short_number(nyquist) +
                        " (half the mean sampling rate of " + printable(signal.source) + ")");
}

// The text goes through fputs and not as a format, so a percent sign in a file name is printed as
// it stands. A newline is added only where the text lacks one, as messages from different sources
// may or may not end in it.
void print_line(std::FILE *err, const std::string &text) {
    std::fputs("emd: ", err);
    std::fputs(text.c_str(), err);
    if (text.empty() || text.back() != '\n') std::fputc('\n', err);
}

}  // namespace

// A command given by name is never replaced, only checked against the kind of signal. Otherwise
// the kind and the presence of an iteration count decide: a complex signal with --iterations 10
// gives cemdc_fix, a real one without gives emdc. cemdc2 and cemdc2_fix are reached by name only.
// Call it after check_options, which has compared a named command with the other options.
Command choose_command(const Options &o, bool complex_signal, const std::string &source) {
    if (o.command) {
        if (takes_complex(*o.command) != complex_signal)
            usage_error(std::string(command_name(*o.command)) + " decomposes a " +
                        (takes_complex(*o.command) ? "complex" : "real") + " signal, but " + printable(source) +
                        " holds a " + (complex_signal ? "complex" : "real") + " one");
        return *o.command;
    }
    // These two repeat for the automatic choice what check_options tests for a named command; they
    // had to wait until the signal was read.
    if (!complex_signal && o.parameters.nbphases)
        usage_error("--nbphases applies to the complex commands, but " + printable(source) + " holds a real signal");
    if (complex_signal && o.parameters.masks)
        usage_error("--masks applies to real signals, but " + printable(source) + " holds a complex one");
    const bool fixed = o.parameters.iterations.has_value();
    if (complex_signal) return fixed ? Command::cemdc_fix : Command::cemdc;
    return fixed ? Command::emdc_fix : Command::emdc;
}

namespace {

// The decomposition `work` makes, with a progress line when someone
// watches; nothing when a signal stopped it.
std::optional<Decomposition> run_work(const std::function<Decomposition(Progress *)> &work, const Options &o,
                                      std::FILE *err, bool progress_allowed) {
    try {
        // A first SIGINT or SIGTERM now ends the decomposition at its
        // next iteration, and the run unwinds (see interrupt.h).
        CooperativeStop stop;
        // The line is drawn only when the caller allows it and --quiet is absent; run's caller
        // knows whether err is a place for it.
        if (progress_allowed && !o.quiet) {
            ProgressLine line(err, std::chrono::seconds(1));
            return run_with_progress(work, line);
        }
        // The work takes a Progress in either case, so it needs no separate path for a run that
        // nobody watches.
        Progress unseen;
        return work(&unseen);
    } catch (const Interrupted &) {
        // Only an interruption becomes an empty result. Errors of the decomposition pass through
        // to the handlers in run, so callers can read an empty result as exit_interrupted.
        return std::nullopt;
    }
}

// A file for path (none for an empty path or standard output), written
// whole by write and finished, to be committed once every file is.
template <class Write>
void write_file(std::optional<OutputFile> &file, const std::string &path, Write write) {
    // Leaving the optional empty is what tells commit_files to pass over this output, so callers
    // need not repeat the test.
    if (path.empty() || path == "-") return;
    file.emplace(path);
    write(file->stream());
    // Finishing here and not at the commit brings a late write error out while no target has been
    // replaced yet. An exception from write or finish goes on to run and skips the commits.
    file->finish();
}

// Every finished file over its target, then their names on out.
int commit_files(std::FILE *out, std::initializer_list<std::optional<OutputFile> *> files) {
    // The last point at which a signal stops the run without touching a target; the loop below
    // does not look again, so it is not cut short between two files by this check.
    if (interrupted()) return exit_interrupted;
    for (auto *file : files)
        if (*file) (*file)->commit();
    // A loop of its own, so that no file is announced until all of them are in place: an exception
    // from a commit leaves without printing any of these lines.
    for (auto *file : files)
        if (*file) std::fprintf(out, "wrote %s\n", printable((*file)->path()).c_str());
    check_written(out, "standard output");
    return exit_ok;
}

// --command memd: the decomposition of the channels, its table, the long
// CSV and the picture, files written whole or not at all.
int run_multivariate(const Options &o, const Signal &signal, std::FILE *out, std::FILE *err, bool progress_allowed) {
    // Asked before the decomposition, which may take long, so that a target that cannot be written
    // is reported at once and not after the work is done. The real writing still makes its own
    // checks.
    if (!o.output.empty() && o.output != "-") check_can_write(o.output);
    if (!o.plot.empty() && o.plot != "-") check_can_write(o.plot);
    const auto d = run_work(
        [&](Progress *progress) {
            return decompose_channels(signal, o.parameters, o.ensemble, o.multivariate_parameters, progress);
        },
        o, err, progress_allowed);
    if (!d) return exit_interrupted;
    const bool data_out = o.output == "-" || o.plot == "-";
    print_channels_table(data_out ? err : out, signal, *d);
    if (o.output == "-") write_channels_csv(out, signal, *d);
    if (o.plot == "-")
        draw_channels_picture(out, o.plot_format == "svg" ? PictureFormat::svg : PictureFormat::png, signal, *d);
    std::optional<OutputFile> csv, picture;
    write_file(csv, o.output, [&](std::FILE *f) { write_channels_csv(f, signal, *d); });
    // The format can be dereferenced because check_options has refused names without a picture
    // ending, and write_file does not call the function for an empty path or the dash.
    write_file(picture, o.plot, [&](std::FILE *f) { draw_channels_picture(f, *picture_format(o.plot), signal, *d); });
    return commit_files(out, {&csv, &picture});
}

}  // namespace

int run(const std::vector<std::string> &args, std::FILE *out, std::FILE *err, bool progress_allowed) {
    // Both stand outside the try block because the handler for LibraryError needs the name. It is
    // updated as the choice becomes known, so a rejection is reported under the command that made
    // it.
    Command command = Command::emdc;
    std::string name = command_name(command);  // what the messages come from
    try {
        Options o = parse_options(args);
        if (o.help) {
            // The text is longer than the stream's buffer: a failing write
            // shows here, with its cause, not only in the flush after.
            errno = 0;
            // Without a cause in errno there is nothing to add to the message, and the plain check
            // of the stream below decides.
            if (std::fputs(usage_text, out) == EOF && errno != 0)
                throw OutputError(std::string("cannot write standard output: ") + std::strerror(errno));
            check_written(out, "standard output");
            return exit_ok;
        }
        if (o.version) {
            std::fputs("emd " EMD_TOOL_VERSION "\n", out);
            check_written(out, "standard output");
            return exit_ok;
        }
        // Empty can only mean that no INPUT was given, since the parser refuses an empty name.
        const bool example = o.input.empty();
        if (o.multivariate && example) usage_error("--command memd needs an INPUT of several columns or channels");
        // Set before check_options so that it is checked like a name from the user: emd -o
        // emd-example.png is refused because table and picture would share one file.
        if (example && o.plot.empty()) o.plot = "emd-example.png";
        check_options(o);

        const Signal signal = example ? example_signal() : read_signal(o.input, o.multivariate);
        // Printed before the decomposition starts, so the reader sees doubts about the input even
        // if the work is then interrupted or rejected.
        for (const std::string &warning : signal.warnings) print_line(err, warning);
        if (o.multivariate) {
            name = "memd";
            return run_multivariate(o, signal, out, err, progress_allowed);
        }
        // The ensemble methods accept both kinds of signal and have no Command to choose. The
        // masks need checking only here, since check_options has refused them for the other
        // methods and memd.
        if (o.method == Method::emd) {
            command = choose_command(o, signal.is_complex, signal.source);
            name = command_name(command);
            if (o.parameters.masks) check_mask_frequencies(*o.parameters.masks, signal);
        }
        if (!o.output.empty() && o.output != "-") check_can_write(o.output);
        if (!o.plot.empty() && o.plot != "-") check_can_write(o.plot);
        if (!o.spectrum.empty()) check_can_write(o.spectrum);

        const bool ensemble = o.method != Method::emd;
        if (ensemble) {
            // For the plain commands choose_command makes this check; the ensemble methods do not
            // go through it, so it is made here, now that the kind of signal is known.
            if (!signal.is_complex && o.parameters.nbphases)
                usage_error("--nbphases applies to complex signals, but " + printable(signal.source) +
                            " holds a real one");
            name = method_command_name(o.method);
        }
        // Captures by reference: command, signal and o are locals of this block that outlive the
        // call of run_work, which has finished with the function when it returns.
        auto work = [&](Progress *progress) {
            return ensemble ? decompose_ensemble(o.method, signal, o.parameters, o.ensemble, progress)
                            : decompose(command, signal, o.parameters, progress);
        };
        const auto done = run_work(work, o, err, progress_allowed);
        if (!done) return exit_interrupted;
        // A reference into done, not a copy, so done has to stay alive and unchanged until the
        // files are written.
        const Decomposition &d = *done;
        for (const std::string &note : d.notes) print_line(err, std::string(d.name()) + ": " + note);

        std::optional<Instantaneous> hht;
        // Computed once for both users and only when one of them is asked for. The uses of hht
        // below stand under the same two conditions, so the optional is filled wherever it is
        // dereferenced.
        if (o.instantaneous || !o.spectrum.empty()) hht = instantaneous(signal, d, o.view.method);
        const Summary summary = summarize(signal, d);
        // Standard output carries the data when asked for it; the table
        // then goes where messages go.
        const bool data_out = o.output == "-" || o.plot == "-";
        print_table(data_out ? err : out, signal, d, summary);
        // Without --instantaneous the list of extra columns is empty and the table holds T, the
        // IMFs and the residue alone.
        if (o.output == "-")
            write_csv(out, signal, d, o.instantaneous ? instantaneous_columns(*hht) : std::vector<Column>{});
        if (o.plot == "-")
            draw_picture(out, o.plot_format == "svg" ? PictureFormat::svg : PictureFormat::png, signal, d, summary,
                         o.labels);
        // Standard output is checked before any file is begun, so a failure there, such as a
        // closed pipe or a full disk, ends the run with the targets untouched.
        check_written(out, "standard output");
        // Spares the writing of files that would not be committed; commit_files asks again for a
        // signal that arrives while they are written.
        if (interrupted()) return exit_interrupted;


        // Every file is complete before any replaces anything.
        std::optional<OutputFile> csv, picture, spectrum;
        write_file(csv, o.output, [&](std::FILE *f) {
            write_csv(f, signal, d, o.instantaneous ? instantaneous_columns(*hht) : std::vector<Column>{});
        });
        write_file(picture, o.plot,
                   [&](std::FILE *f) { draw_picture(f, *picture_format(o.plot), signal, d, summary, o.labels); });
        write_file(spectrum, o.spectrum, [&](std::FILE *f) {
            draw_spectrum(f, *picture_format(o.spectrum), signal, d, *hht, o.view, o.labels);
        });
        // The order of this list is the order of both the commits and the lines that announce
        // them.
        return commit_files(out, {&csv, &picture, &spectrum});
    } catch (const UsageError &e) {
        // The first handler that matches is taken, so the one for std::exception has to stay last;
        // ahead of the others it would catch their exceptions derived from it and report them as
        // internal errors.
        print_line(err, e.what());
        std::fputs("Try 'emd --help' for more information.\n", err);
        return exit_usage;
    } catch (const LibraryError &e) {
        // One rejection may carry several messages; each gets a line of its own under the name of
        // the command in force when it was thrown.
        for (const std::string &m : e.messages) print_line(err, name + ": " + m);
        return exit_rejected;
    } catch (const InputError &e) {
        print_line(err, e.what());
        return exit_failed;
    } catch (const OutputError &e) {
        print_line(err, e.what());
        return exit_failed;
    } catch (const PlotError &e) {
        print_line(err, e.what());
        return exit_failed;
    } catch (const std::bad_alloc &) {
        print_line(err, "out of memory");
        return exit_failed;
    } catch (const std::exception &e) {
        // Reached by standard exceptions that no handler above claims. They end as a message and a
        // status, not as a terminated process.
        print_line(err, std::string("internal error: ") + e.what());
        return exit_failed;
    }
}

}  // namespace emd::tool
