// The emd binary end to end: the built-in example, every input format, the
// options, and bad input, with what it prints, its exit status and the files
// it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdlib>
#include <sstream>

#include "decompose.h"
#include "example.h"
#include "tool_test_support.h"

namespace emd::tool {
namespace {

using testing::RunResult;
using testing::ScratchDir;
using testing::run_emd;

// The two text fields are kept as printed because a column can hold something other than a number:
// the residue has "-" for its iterations. The tests convert them with atoi or strtod where they
// need the value.
struct TableRow {
    std::string name;
    std::string iterations;
    double energy = 0;
    std::string period;
};

// The rows of the printed table, between its column titles and the
// reconstruction error.
std::vector<TableRow> table_rows(const std::string &out) {
    std::vector<TableRow> rows;
    std::istringstream in(out);
    std::string line;
    // Stays false until the title line has been seen, so the lines printed before the table are
    // never taken for rows.
    bool inside = false;
    while (std::getline(in, line)) {
        // Both titles have to be on the line, so a line that mentions only iterations does not
        // open the table.
        if (line.find("iterations") != std::string::npos && line.find("mean period") != std::string::npos) {
            inside = true;
            continue;
        }
        if (!inside) continue;
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test. The tests below use the same form to check how the output begins.
        if (line.rfind("reconstruction error", 0) == 0) break;
        std::istringstream fields(line);
        TableRow r;
        std::string word, percent;
        fields >> word;
        r.name = word;
        // An IMF's name is two words and the residue's is one, so the number is joined on here.
        // Without this the index would be read as the iteration count and each later field would
        // shift by one.
        if (word == "IMF") {
            fields >> word;
            r.name += " " + word;
        }
        // The percent word only swallows what stands between the share and the period. A line "IMF
        // 2 14 35.20 % 0.25" gives iterations "14", energy 35.2 and period "0.25".
        fields >> r.iterations >> r.energy >> percent >> r.period;
        rows.push_back(r);
    }
    return rows;
}

// Picks the second number of the error line, the one behind the first comma after the label;
// strtod stops at the first character that is not part of the number.
double reconstruction_error(const std::string &out) {
    const size_t at = out.find("reconstruction error: ");
    // A missing line counts as an infinite error, so the callers' EXPECT_LT fails instead of
    // passing on a 0.
    if (at == std::string::npos) return INFINITY;
    const size_t comma = out.find(',', at);
    return std::strtod(out.c_str() + comma + 1, nullptr);
}

// Rows of a CSV file: the header's names and the numbers.
struct Csv {
    std::vector<std::string> names;
    std::vector<std::vector<double>> rows;
};

// Splits at plain commas without any quoting, which is enough for names and numbers. A cell that
// is not a number becomes 0, so a test sees it as a wrong sum and not as a parse error.
Csv read_csv(const std::string &path) {
    Csv csv;
    std::istringstream in(testing::read_file(path));
    std::string line, cell;
    // The header is taken off before the loop, so rows[i] is sample i and a cell's column number
    // is also its index in names.
    std::getline(in, line);
    std::istringstream head(line);
    while (std::getline(head, cell, ',')) csv.names.push_back(cell);
    while (std::getline(in, line)) {
        std::istringstream cells(line);
        std::vector<double> row;
        while (std::getline(cells, cell, ',')) row.push_back(std::strtod(cell.c_str(), nullptr));
        csv.rows.push_back(row);
    }
    return csv;
}

// Builds input text in the shapes the tool reads: an empty t leaves out the time column, a null im
// makes the signal real, and a null header starts directly with the numbers. The length of re sets
// the number of lines, so t and im, when given, must be at least as long.
std::string table_text(const std::vector<double> &t, const std::vector<double> &re, const std::vector<double> *im,
                       const char *separator, const char *header) {
    std::ostringstream s;
    // Seventeen significant digits bring a double back exactly, so the tool works on the same
    // values the test holds and sums can be compared to 1e-12.
    s.precision(17);
    if (header) s << header << "\n";
    for (size_t i = 0; i < re.size(); ++i) {
        if (!t.empty()) s << t[i] << separator;
        s << re[i];
        if (im) s << separator << (*im)[i];
        s << "\n";
    }
    return s.str();
}

// A two-tone signal long enough for a few IMFs.
struct TwoTones {
    std::vector<double> t, re, im;
    // The step of 0.01 gives 600 samples from 0 to 5.99 and a sampling rate of 100. The expected
    // time axes and the Nyquist frequency of 50 in the mask refusal depend on both numbers. The
    // tones have periods of about 11 and 77 samples, far enough apart to separate.
    explicit TwoTones(size_t n = 600) {
        for (size_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i) / 100;
            t.push_back(x);
            re.push_back(std::sin(2 * M_PI * 9 * x) + 0.8 * std::sin(2 * M_PI * 1.3 * x));
            im.push_back(std::cos(2 * M_PI * 9 * x) + 0.5 * std::cos(2 * M_PI * 1.3 * x));
        }
    }
};

// An empty argument list selects the built-in example, the one run here that writes a picture
// without being asked for it.
TEST(Example, TableAndPicture) {
    ScratchDir dir;
    const RunResult r = run_emd(dir.path(), {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("emdc of the built-in example: 3000 samples, t (s) from 0 to 2.999, ", 0), 0u) << r.out;

    const auto rows = table_rows(r.out);
    // The number of IMFs is bounded, not fixed. The lower bound also protects rows[0], rows[1] and
    // rows.back() below, since ASSERT leaves the test when it fails.
    ASSERT_GE(rows.size(), 3u) << r.out;
    ASSERT_LE(rows.size(), 8u) << r.out;
    double total = 0;
    // Stops before the last row, which is the residue and has no iteration count. Writing k + 1 <
    // size() avoids the wrap-around that size() - 1 would have on an empty table.
    for (size_t k = 0; k + 1 < rows.size(); ++k) {
        EXPECT_EQ(rows[k].name, "IMF " + std::to_string(k + 1));
        EXPECT_GE(std::atoi(rows[k].iterations.c_str()), 1) << rows[k].name;
        total += rows[k].energy;
    }
    EXPECT_EQ(rows.back().name, "residue");
    EXPECT_EQ(rows.back().iterations, "-");
    total += rows.back().energy;
    // The shares are fractions of the energy of all rows together, so they add up to 100 percent;
    // the margin is for the rounding of the printed figures.
    EXPECT_NEAR(total, 100, 0.05);
    // The chirp makes 105 turns in 3 s, the tone has a period of 0.25 s; they
    // come out first and second, and they carry most of the energy.
    EXPECT_NEAR(std::strtod(rows[0].period.c_str(), nullptr), 3.0 / 105, 0.001);
    // The margin is 5 percent of the period, wider than for the chirp, whose expected mean period
    // is 3 / 105, about 0.0286 s.
    EXPECT_NEAR(std::strtod(rows[1].period.c_str(), nullptr), 0.25, 0.0125);
    EXPECT_GT(rows[0].energy + rows[1].energy, 60);
    EXPECT_LT(reconstruction_error(r.out), 1e-12);

    EXPECT_NE(r.out.find("\nwrote emd-example.png\n"), std::string::npos);
    // Comparing the whole set of names also catches any extra file the run might leave in the
    // folder.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"emd-example.png"}));
    const auto png = testing::png_facts(dir.file("emd-example.png"));
    EXPECT_EQ(png.width, 1300);
    // The height grows with the table: there is one band of 110 + 12 pixels more than there are
    // rows. Five rows would give 132 + 6 * 122 = 864.
    EXPECT_EQ(png.height, 70 + 62 + static_cast<int>(rows.size() + 1) * (110 + 12));
    // The size alone would also be right for a blank picture, so some of it has to be drawn on.
    EXPECT_GT(png.inked, 0.03);
}

TEST(Example, OneCallAndOneImfAtATimeAgree) {
    // The tool asks for one IMF at a time; the command's own loop must give
    // the same rows bit for bit, for each command.
    const Signal real = example_signal();
    // The complex signal shares the time axis and real part of the example. The flag and an
    // imaginary part of the same length have to be set together, because the commands that take
    // complex data get this copy.
    Signal complex = real;
    complex.is_complex = true;
    complex.im.resize(real.size());
    for (size_t i = 0; i < real.size(); ++i) complex.im[i] = std::cos(real.t[i] * 50) * 0.5 + real.t[i] * 0.1;
    Parameters limited;
    limited.nb_imfs = 2;
    for (const Command c : {Command::emdc, Command::emdc_fix, Command::cemdc, Command::cemdc_fix, Command::cemdc2,
                            Command::cemdc2_fix}) {
        const Signal &s = takes_complex(c) ? complex : real;
        // The first set leaves the number of IMFs to the command's own ending rule, the second
        // cuts it off at two. Both ways of ending have to agree between the two call styles.
        for (const Parameters &p : {Parameters{}, limited}) {
            const Decomposition one = decompose_in_one_call(c, s, p);
            const Decomposition stepped = decompose(c, s, p);
            // Vectors are compared with exact equality and no tolerance, so even a different order
            // of floating-point operations in one of the two paths would show up here.
            EXPECT_EQ(one.re, stepped.re) << command_name(c);
            EXPECT_EQ(one.im, stepped.im) << command_name(c);
            EXPECT_EQ(one.iterations, stepped.iterations) << command_name(c);
            EXPECT_GE(one.imf_count(), 1u) << command_name(c);
            if (p.nb_imfs) EXPECT_LE(one.imf_count(), 2u) << command_name(c);
        }
    }
}

// Without --command the tool chooses by the number of columns: one or two give emdc, three give
// cemdc. The name of the time axis comes from the header where there is one, as "time" in tx.csv,
// and is "sample" when there is no time column.
TEST(Formats, TablesOfOneTwoAndThreeColumns) {
    const TwoTones s;
    struct Case {
        const char *name;
        std::string text;
        const char *command;
        const char *time_axis;
    };
    const Case cases[] = {
        {"x.txt", table_text({}, s.re, nullptr, " ", nullptr), "emdc", "sample from 0 to 599"},
        {"x.csv", table_text({}, s.re, nullptr, ",", "x"), "emdc", "sample from 0 to 599"},
        {"tx.csv", table_text(s.t, s.re, nullptr, ",", "time,x"), "emdc", "time from 0 to 5.99"},
        {"tx.tsv", table_text(s.t, s.re, nullptr, "\t", nullptr), "emdc", "t from 0 to 5.99"},
        {"tz.txt", table_text(s.t, s.re, &s.im, "  ", "# t re im"), "cemdc", "t from 0 to 5.99"},
        {"tz.csv", table_text(s.t, s.re, &s.im, ", ", "t,re,im"), "cemdc", "t from 0 to 5.99"},
    };
    for (const Case &c : cases) {
        ScratchDir dir;
        testing::write_file(dir.file(c.name), c.text);
        const RunResult r = run_emd(dir.path(), {c.name, "--output", "out.csv"});
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.out.rfind(std::string(c.command) + " of " + c.name + ": 600 samples, " + c.time_axis, 0), 0u)
            << r.out;
        const auto rows = table_rows(r.out);
        ASSERT_GE(rows.size(), 2u) << r.out;

        // T first, then one column per row (two for a complex one), adding up to X.
        const Csv csv = read_csv(dir.file("out.csv"));
        // A complex row takes two columns, so four table rows mean 1 + 4 * 2 = 9 names in the
        // header, and 1 + 4 = 5 for a real signal.
        const bool complex = std::string(c.command) == "cemdc";
        ASSERT_EQ(csv.names.size(), 1 + rows.size() * (complex ? 2 : 1)) << c.name;
        EXPECT_EQ(csv.names.front(), "t");
        EXPECT_EQ(csv.names.back(), complex ? "residue_im" : "residue");
        ASSERT_EQ(csv.rows.size(), 600u);
        // Every 37th sample is enough: 0, 37, up to 592, which makes 17 checks per file.
        for (size_t i = 0; i < 600; i += 37) {
            double re = 0, im = 0;
            // After T the columns alternate real, imaginary, so in a complex file the even k
            // belong to the imaginary sum. The conditional picks the variable itself, and += then
            // adds to whichever was picked.
            for (size_t k = 1; k < csv.names.size(); ++k) (complex && k % 2 == 0 ? im : re) += csv.rows[i][k];
            EXPECT_NEAR(re, s.re[i], 1e-12) << c.name << " sample " << i;
            if (complex) EXPECT_NEAR(im, s.im[i], 1e-12) << c.name << " sample " << i;
            // With no time column in the input, the first CSV column holds the sample's index.
            EXPECT_DOUBLE_EQ(csv.rows[i][0], std::string(c.time_axis).rfind("sample", 0) == 0 ? double(i) : s.t[i]);
        }
        EXPECT_EQ(dir.entries(), (std::set<std::string>{c.name, "out.csv"}));
    }
}

TEST(Formats, StandardInputAndSoundFiles) {
    const TwoTones s;
    ScratchDir dir;
    // The third argument is what the program reads on standard input, which "-" selects as INPUT.
    RunResult r = run_emd(dir.path(), {"-", "-q"}, table_text(s.t, s.re, nullptr, ",", nullptr));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("emdc of standard input: 600 samples, t from 0 to 5.99", 0), 0u) << r.out;

    std::vector<double> mono, stereo;
    for (size_t i = 0; i < s.re.size(); ++i) {
        // The real part can reach 1.8 and the imaginary part 1.5, so halving keeps the sound
        // samples within -1 to 1.
        mono.push_back(s.re[i] / 2);
        // Stereo data is interleaved, one value per channel for each instant; the first channel
        // serves as the real part and the second as the imaginary part.
        stereo.push_back(s.re[i] / 2);
        stereo.push_back(s.im[i] / 2);
    }
    // A rate of 100 per second reproduces the time axis of the tables, 0 to 5.99, now with seconds
    // as a known unit.
    testing::write_wav(dir.file("mono.wav"), 100, 1, mono);
    testing::write_wav(dir.file("stereo.wav"), 100, 2, stereo);
    r = run_emd(dir.path(), {"mono.wav", "--plot", "mono.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("emdc of mono.wav: 600 samples, t (s) from 0 to 5.99, ", 0), 0u) << r.out;
    EXPECT_NE(testing::read_file(dir.file("mono.svg")).find("</svg>"), std::string::npos);

    r = run_emd(dir.path(), {"stereo.wav", "--plot", "stereo.png", "--command", "cemdc2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("cemdc2 of stereo.wav: 600 samples, t (s) from 0 to 5.99, ", 0), 0u) << r.out;
    const auto png = testing::png_facts(dir.file("stereo.png"));
    EXPECT_EQ(png.width, 150 + 2 * 900 + 90 + 30);  // real and imaginary parts side by side
    // The same decomposition from standard input.
    r = run_emd(dir.path(), {"-", "--command", "cemdc2"}, testing::read_file(dir.file("stereo.wav")));
    ASSERT_EQ(r.status, 0) << r.err;
    // Standard input carries no file name, so the sound format has to be recognised from the
    // bytes. The unit "(s)" in the title shows that it was.
    EXPECT_EQ(r.out.rfind("cemdc2 of standard input: 600 samples, t (s)", 0), 0u) << r.out;
}

TEST(Formats, DashWritesToStandardOutput) {
    const TwoTones s;
    ScratchDir dir;
    testing::write_file(dir.file("in.csv"), table_text(s.t, s.re, nullptr, ",", nullptr));
    // The table moves to standard error; the CSV alone is on standard output.
    RunResult r = run_emd(dir.path(), {"in.csv", "--output", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("t,imf1,", 0), 0u) << r.out.substr(0, 80);
    EXPECT_NE(r.err.find("reconstruction error"), std::string::npos);
    // One header line and 600 samples; a single line of the report mixed into the CSV would change
    // the count.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 601);
    // The picture: PNG by default, SVG when asked.
    r = run_emd(dir.path(), {"in.csv", "--plot", "-"});
    ASSERT_EQ(r.status, 0) << r.err;
    // These are the eight signature bytes that open every PNG file. None of them is zero, so the
    // literal compares in full.
    EXPECT_EQ(r.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    r = run_emd(dir.path(), {"in.csv", "--plot", "-", "--plot-format", "svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("</svg>"), std::string::npos);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"in.csv"}));  // no file named "-"
    // Three refusals: both outputs on one stream, a format that contradicts the file's ending, and
    // a format that does not exist. Each list needs at least three entries, because bad[2] labels
    // a failure.
    for (const std::vector<std::string> &bad : {std::vector<std::string>{"in.csv", "-o", "-", "-p", "-"},
                                                std::vector<std::string>{"in.csv", "-p", "x.png", "--plot-format", "svg"},
                                                std::vector<std::string>{"in.csv", "-p", "-", "--plot-format", "gif"}}) {
        r = run_emd(dir.path(), bad);
        EXPECT_EQ(r.status, 2) << bad[2] << " " << r.err;
    }
}

TEST(Options, ReachTheCommands) {
    const TwoTones s;
    ScratchDir dir;
    testing::write_file(dir.file("x.csv"), table_text(s.t, s.re, nullptr, ",", nullptr));
    testing::write_file(dir.file("z.csv"), table_text(s.t, s.re, &s.im, ",", nullptr));

    // --iterations without --command is enough to move from emdc to its fixed-count form, as the
    // title then shows.
    RunResult r = run_emd(dir.path(), {"x.csv", "--iterations", "5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("emdc_fix of x.csv", 0), 0u);
    auto rows = table_rows(r.out);
    ASSERT_GE(rows.size(), 2u);
    // The count is an upper limit for the later IMFs; only the first one is required to use all 5
    // iterations.
    for (size_t k = 0; k + 1 < rows.size(); ++k) EXPECT_LE(std::atoi(rows[k].iterations.c_str()), 5);
    EXPECT_EQ(rows[0].iterations, "5");

    r = run_emd(dir.path(), {"x.csv", "--nb-imfs", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // One IMF and the residue.
    EXPECT_EQ(table_rows(r.out).size(), 2u) << r.out;

    // A looser test sifts less.
    const RunResult strict = run_emd(dir.path(), {"x.csv", "--stop", "0.01,0.01", "--nb-imfs=1"});
    const RunResult loose = run_emd(dir.path(), {"x.csv", "--stop=0.5,0.5", "--nb-imfs=1"});
    ASSERT_EQ(strict.status, 0) << strict.err;
    ASSERT_EQ(loose.status, 0) << loose.err;
    // Equal counts are accepted, since the looser test only must not sift more. Limiting both runs
    // to one IMF makes row 0 the same stage of the decomposition in each.
    EXPECT_GE(std::atoi(table_rows(strict.out)[0].iterations.c_str()),
              std::atoi(table_rows(loose.out)[0].iterations.c_str()));

    for (const char *command : {"cemdc", "cemdc2"}) {
        r = run_emd(dir.path(), {"z.csv", "--command", command, "--nbphases", "8", "--nb-imfs", "2"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string(command) + " of z.csv", 0), 0u);
        // At most two IMFs and the residue; the signal may run out of IMFs before the limit.
        EXPECT_LE(table_rows(r.out).size(), 3u);
    }
    r = run_emd(dir.path(), {"z.csv", "--command", "cemdc2_fix", "--iterations", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(table_rows(r.out)[0].iterations, "3");

    // Masked sifting: the masks' IMFs, then ordinary ones; automatic masks.
    r = run_emd(dir.path(), {"x.csv", "--masks", "9,1.3", "--mask-phases", "4", "--nb-imfs", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("masked sifting of x.csv", 0), 0u);
    EXPECT_EQ(table_rows(r.out).size(), 3u) << r.out;
    EXPECT_LT(reconstruction_error(r.out), 1e-12);
    r = run_emd(dir.path(), {"x.csv", "--masks", "auto", "--mask-amplitude", "0.5", "--iterations", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("masked sifting of x.csv", 0), 0u);
    EXPECT_LT(reconstruction_error(r.out), 1e-12);

    r = run_emd(dir.path(), {"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: emd [OPTION]... [INPUT]\n", 0), 0u);
    r = run_emd(dir.path(), {"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("emd ", 0), 0u);
    // None of these runs names an output, so the folder must still hold just the two inputs.
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"x.csv", "z.csv"}));
}

// What went wrong, the exit status, and that the folder holds what it held.
TEST(BadInput, MessagesStatusesAndNothingLeftBehind) {
    const TwoTones s;
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The statuses fall into three groups: 1 when a file cannot be read, understood or written, 2
    // when options are wrong or do not fit together or the signal, and 3 when a value reaches the
    // command's own checks and is refused there.
    const Case cases[] = {
        {"missing file", {"none.csv"}, 1, "emd: cannot open 'none.csv': No such file or directory\n"},
        {"empty file", {"empty.csv"}, 1, "emd: empty.csv: no samples\n"},
        {"ragged rows", {"ragged.csv"}, 1, "emd: ragged.csv:3: expected 2 values, found 3\n"},
        {"not a number", {"words.csv"}, 1, "emd: words.csv:2: 'one' is not a number (column 2)\n"},
        {"decreasing T", {"back.csv"}, 1, "emd: back.csv:4: T must be strictly increasing, but 0.015 follows 0.02\n"},
        {"stop and iterations", {"x.csv", "--stop", "0.1", "--iterations", "4"}, 2,
         "emd: --stop and --iterations exclude each other: the _fix commands sift a fixed number of iterations, "
         "the others until the stopping test is met\nTry 'emd --help' for more information.\n"},
        {"stop with a fixed command", {"x.csv", "--command", "emdc_fix", "--stop", "0.1"}, 2,
         "emd: --stop does not apply to emdc_fix, which sifts a fixed number of iterations\n"
         "Try 'emd --help' for more information.\n"},
        {"criterion of a fixed command", {"z.csv", "--command", "cemdc2_fix", "--criterion", "cauchy"}, 2,
         "emd: --criterion cauchy and s_number do not apply to cemdc2_fix, which sifts a fixed number of iterations\n"
         "Try 'emd --help' for more information.\n"},
        {"phases of a real signal", {"x.csv", "--nbphases", "3"}, 2,
         "emd: --nbphases applies to the complex commands, but x.csv holds a real signal\n"
         "Try 'emd --help' for more information.\n"},
        {"real command, complex signal", {"z.csv", "--command", "emdc"}, 2,
         "emd: emdc decomposes a real signal, but z.csv holds a complex one\nTry 'emd --help' for more information.\n"},
        {"same output twice", {"x.csv", "-o", "a.png", "-p", "a.png"}, 2,
         "emd: --output and --plot name the same file\nTry 'emd --help' for more information.\n"},
        {"overwrite the input", {"x.csv", "-o", "x.csv"}, 2,
         "emd: --output would overwrite INPUT\nTry 'emd --help' for more information.\n"},
        {"picture format", {"x.csv", "-p", "a.jpg"}, 2,
         "emd: --plot: 'a.jpg' must end in .png or .svg\nTry 'emd --help' for more information.\n"},
        {"missing folder", {"x.csv", "-o", "nowhere/a.csv"}, 1,
         "emd: cannot write 'nowhere/a.csv': No such file or directory\n"},
        {"mask above Nyquist", {"x.csv", "--masks", "9,60"}, 2,
         "emd: --masks: 60 is above the Nyquist frequency 50 (half the mean sampling rate of x.csv)\n"
         "Try 'emd --help' for more information.\n"},
        {"mask of 0", {"x.csv", "--masks", "0"}, 2,
         "emd: --masks must be greater than 0, got 0\nTry 'emd --help' for more information.\n"},
        {"negative mask amplitude", {"x.csv", "--masks", "9", "--mask-amplitude", "-1"}, 2,
         "emd: --mask-amplitude must be at least 0, got -1\nTry 'emd --help' for more information.\n"},
        {"mask amplitudes of another count", {"x.csv", "--masks", "9,3,1", "--mask-amplitude", "1,2"}, 2,
         "emd: --mask-amplitude takes one amplitude or one per mask (3)\nTry 'emd --help' for more information.\n"},
        {"mask phases without masks", {"x.csv", "--mask-phases", "4"}, 2,
         "emd: --mask-phases applies to --masks, which is not given\nTry 'emd --help' for more information.\n"},
        {"masks of a complex signal", {"z.csv", "--masks", "9"}, 2,
         "emd: --masks applies to real signals, but z.csv holds a complex one\n"
         "Try 'emd --help' for more information.\n"},
        // The commands judge the values and say what they say.
        {"threshold", {"x.csv", "--stop", "2"}, 3, "emd: emdc: threshold should be lower than 1\n"},
        {"tolerance", {"x.csv", "--stop", "0.1,1"}, 3, "emd: emdc: tolerance must be a real number in [O,1]\n"},
        {"stop of three", {"x.csv", "--stop", "0.1,0.1,0.1"}, 3,
         "emd: emdc: STOP must be a real vector of 1 or 2 elements.\n"},
        {"imf count", {"x.csv", "--nb-imfs", "2.5"}, 3, "emd: emdc: NB_IMFS must be a positive integer\n"},
        {"negative imf count", {"z.csv", "--nb-imfs", "-1"}, 3, "emd: cemdc: NB_IMFS must be a positive integer\n"},
        {"real iterations", {"x.csv", "--iterations", "2.5"}, 3,
         "emd: emdc_fix: The number of iterations must be a positive integer\n"},
        {"complex iterations", {"z.csv", "--iterations", "2.5"}, 3,
         "emd: cemdc_fix: 2: The number of iterations must be a positive integer\n"},
        {"phases", {"z.csv", "--nbphases", "0"}, 3, "emd: cemdc: NBPHASES must be a positive integer\n"},
        // The tool's own floor: a count below 1 would sift nothing.
        {"no iterations", {"x.csv", "--iterations", "0"}, 3,
         "emd: emdc_fix: The number of iterations must be a positive integer\n"},
        {"negative iterations", {"z.csv", "--iterations", "-1"}, 3,
         "emd: cemdc_fix: -1: The number of iterations must be a positive integer\n"},
    };
    for (const Case &c : cases) {
        // Each case gets its own folder with all the inputs, so a file left by one case cannot
        // hide or cause a failure in the next.
        ScratchDir dir;
        testing::write_file(dir.file("empty.csv"), "");
        testing::write_file(dir.file("ragged.csv"), "0,1\n1,2\n2,3,4\n");
        testing::write_file(dir.file("words.csv"), "0,1\n1,one\n");
        // The times rise to 0.02 on the third line and fall back to 0.015 on the fourth, the place
        // the message gives.
        testing::write_file(dir.file("back.csv"), "0,1\n0.01,2\n0.02,1\n0.015,3\n");
        testing::write_file(dir.file("x.csv"), table_text(s.t, s.re, nullptr, ",", nullptr));
        testing::write_file(dir.file("z.csv"), table_text(s.t, s.re, &s.im, ",", nullptr));
        const auto before = dir.entries();
        std::vector<std::string> args = c.args;
        // Output files are requested wherever the case does not name its own, so that a run
        // failing halfway would have something to leave behind. An existing -p is kept, as in the
        // a.jpg case, where a second plot option would disturb what is tested.
        if (std::find(args.begin(), args.end(), "-o") == args.end()) {
            args.push_back("--output=out.csv");
            if (std::find(args.begin(), args.end(), "-p") == args.end()) args.push_back("--plot=out.png");
        }
        const RunResult r = run_emd(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << c.name;
        // The full text is compared, including the hint line that follows the option errors.
        EXPECT_EQ(r.err, c.message) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        // Taken against the names listed before the run, this also covers partial and temporary
        // files.
        EXPECT_EQ(dir.entries(), before) << c.name;
    }
}

}  // namespace
}  // namespace emd::tool
