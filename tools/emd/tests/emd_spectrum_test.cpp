// The Hilbert spectrum in the emd tool: --spectrum beside --plot, the
// --instantaneous columns of --output, their option errors, and the
// frequency range the picture shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "decompose.h"
#include "instantaneous.h"
#include "spectrum_plot.h"
#include "tool_test_support.h"

namespace emd::tool {
namespace {

using testing::RunResult;
using testing::ScratchDir;
using testing::run_emd;

// A chirp of 5 + 20 t cycles per second over 4 s at 1 kHz, on a slow trend.
std::string chirp_csv(bool complex) {
    // The phase is 2 pi (5t + 10t²), whose slope divided by 2 pi is 5 + 20t: 5 cycles per second
    // at the start, 45 at t = 2 and just under 85 at the last sample, far below the 500 that 1 kHz
    // can carry. The tests below compare the tool's frequencies with this formula, so a change
    // here must be made there too.
    std::ostringstream s;
    // 17 significant digits carry a double through text and back unchanged.
    s.precision(17);
    for (int i = 0; i < 4000; ++i) {
        const double t = i / 1000.0, phase = 2 * M_PI * (5 * t + 10 * t * t);
        s << t << "," << std::cos(phase) + 0.5 * t * t;
        // cos(phase) - i sin(phase) turns against the usual sense, so the complex chirp has
        // negative frequencies.
        if (complex) s << "," << -std::sin(phase) + 0.2 * t;  // turning clockwise
        s << "\n";
    }
    return s.str();
}

// A trailing empty cell is dropped, since getline finds nothing after the last comma: "a,b," gives
// two cells, "a,,b" three. A row whose last value is missing therefore comes out one cell short
// and fails the count made by the caller.
std::vector<std::string> split(const std::string &line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    return cells;
}

TEST(Spectrum, PictureBesideTheDecompositionPicture) {
    for (const char *kind : {"real", "complex"}) {
        SCOPED_TRACE(kind);
        ScratchDir dir;
        testing::write_file(dir.file("chirp.csv"), chirp_csv(std::string(kind) == "complex"));
        const RunResult r = run_emd(dir.path(), {"chirp.csv", "-q", "--plot", "imfs.png", "--spectrum", "hs.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        // The "wrote" lines must be adjacent and in this order, decomposition picture first, and
        // they appear in spite of -q.
        EXPECT_NE(r.out.find("\nwrote imfs.png\nwrote hs.png\n"), std::string::npos) << r.out;
        // The whole folder is compared, so a temporary file left behind fails the test as surely
        // as a missing picture.
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"chirp.csv", "imfs.png", "hs.png"}));
        const auto png = testing::png_facts(dir.file("hs.png"));
        EXPECT_EQ(png.width, 1390);
        EXPECT_EQ(png.height, 692);
        // A thin line on white, with axes, labels and the colour bar.
        EXPECT_GT(png.inked, 0.02);
        EXPECT_LT(png.inked, 0.2);
    }
    // The short spelling -s, and the .svg ending choosing the other format.
    ScratchDir dir;
    testing::write_file(dir.file("chirp.csv"), chirp_csv(false));
    const RunResult r = run_emd(dir.path(), {"chirp.csv", "-q", "-s", "hs.svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(testing::read_file(dir.file("hs.svg")).find("<svg"), std::string::npos);
}

TEST(Spectrum, InstantaneousColumnsFollowTheChirp) {
    ScratchDir dir;
    testing::write_file(dir.file("chirp.csv"), chirp_csv(false));
    const RunResult r = run_emd(dir.path(), {"chirp.csv", "-q", "-o", "out.csv", "--instantaneous"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(testing::read_file(dir.file("out.csv")));
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> names = split(line);
    // One IMF is the least expected: T, imf1, residue, freq_imf1 and amp_imf1 make 5 columns. This
    // also keeps the indices up to rows + 2 inside the header.
    ASSERT_GE(names.size(), 5u);
    // The header has 1 + rows + 2 (rows - 1) = 3 rows - 1 names, solved here for rows. Two IMFs
    // give 3 rows and 8 names, and (8 + 1) / 3 = 3. The division rounds down, so the next check
    // puts rows back into the formula to catch a header that does not fit it.
    const size_t rows = (names.size() + 1) / 3;  // T, the IMFs and the residue, then two columns per IMF
    ASSERT_EQ(names.size(), 1 + rows + 2 * (rows - 1)) << line;
    EXPECT_EQ(names[rows], "residue");
    EXPECT_EQ(names[rows + 1], "freq_imf1");
    EXPECT_EQ(names[rows + 2], "amp_imf1");
    double worst = 0;
    for (int i = 0; std::getline(in, line); ++i) {
        const std::vector<std::string> cells = split(line);
        ASSERT_EQ(cells.size(), names.size()) << i;
        const double t = std::strtod(cells[0].c_str(), nullptr);
        // The frequency and amplitude near both ends of the record are not judged; the count of
        // cells above is checked for those rows too.
        if (t < 0.5 || t > 3.0) continue;
        // The largest distance from 5 + 20t is kept and judged once after the loop, which gives
        // one failure instead of thousands.
        worst = std::fmax(worst, std::fabs(std::strtod(cells[rows + 1].c_str(), nullptr) - (5 + 20 * t)));
        EXPECT_NEAR(std::strtod(cells[rows + 2].c_str(), nullptr), 1.0, 0.1) << t;
    }
    EXPECT_LT(worst, 1.0);
}

TEST(Spectrum, OptionErrors) {
    // Each case pairs the arguments with the first line expected on standard error; the hint about
    // --help is added in the loop.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"x.csv", "--instantaneous"}, "emd: --instantaneous adds columns to --output, which is not given\n"},
        {{"x.csv", "-i=1", "-o", "a.csv"}, "emd: unknown option '-i=1'\n"},
        {{"x.csv", "--instantaneous=yes", "-o", "a.csv"}, "emd: --instantaneous takes no value\n"},
        {{"x.csv", "--spectrum", "a.jpg"}, "emd: --spectrum: 'a.jpg' must end in .png or .svg\n"},
        {{"x.csv", "--spectrum="}, "emd: --spectrum needs a file name\n"},
        {{"x.csv", "--spectrum", "a.png", "-s", "b.png"}, "emd: --spectrum given twice\n"},
        {{"x.csv", "--spectrum", "a.png", "--plot", "a.png"}, "emd: --spectrum names the same file as --plot\n"},
        {{"x.csv", "--spectrum", "a.svg", "-o", "a.svg"}, "emd: --spectrum names the same file as --output\n"},
        {{"x.png", "--spectrum", "x.png"}, "emd: --spectrum would overwrite INPUT\n"},
        {{"x.csv", "-s", "a.png", "--if-method", "hht"}, "emd: --if-method: 'hht' is none of hilbert, nht, dq, zc\n"},
        {{"x.csv", "--if-method", "dq"},
         "emd: --if-method applies to --spectrum and --instantaneous, neither of which is given\n"},
        {{"x.csv", "--fmax", "5"}, "emd: --fmax applies to --spectrum, which is not given\n"},
        {{"x.csv", "--log-frequency"}, "emd: --log-frequency applies to --spectrum, which is not given\n"},
        {{"x.csv", "-s", "a.png", "--fmin", "5", "--fmax", "5"}, "emd: --fmin must be lower than --fmax\n"},
        {{"x.csv", "-s", "a.png", "--fmin", "0", "--log-frequency"},
         "emd: --fmin must be above 0 on a logarithmic frequency axis\n"},
        {{"x.csv", "-s", "a.png", "--fmax", "inf"}, "emd: --fmax: 'inf' is not a finite number\n"},
        {{"x.csv", "-s", "a.png", "--nb-freq", "2.5"}, "emd: --nb-freq: '2.5' is not a whole number from 1 to 10000\n"},
        {{"x.csv", "-s", "a.png", "--db-range", "0"}, "emd: --db-range: '0' is not above 0 and at most 400\n"},
        {{"x.csv", "-s", "a.png", "--title", "a", "--title", "b"}, "emd: --title given twice\n"},
        {{"x.csv", "-s", "a.png", "--log-frequency=1"}, "emd: --log-frequency takes no value\n"},
    };
    // Each case gets a fresh folder, so one that wrongly writes a file cannot disturb the next.
    // x.png holds the same text table as x.csv and serves the case where the picture would replace
    // its own input.
    for (const auto &c : cases) {
        ScratchDir dir;
        testing::write_file(dir.file("x.csv"), chirp_csv(false));
        testing::write_file(dir.file("x.png"), chirp_csv(false));
        const auto before = dir.entries();
        const RunResult r = run_emd(dir.path(), c.args);
        // Status 2 marks a wrong command line; a failure found later, in the work itself, gives 1,
        // as the last run of the next test shows.
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.err, c.message + "Try 'emd --help' for more information.\n");
        EXPECT_EQ(dir.entries(), before) << c.message;
    }
}

TEST(Spectrum, ViewOptionsDrawTheirPicture) {
    // Every method, a given range on a log axis with its bins and floor,
    // and the labels; the frequency columns follow the method asked for.
    ScratchDir dir;
    testing::write_file(dir.file("chirp.csv"), chirp_csv(false));
    for (const char *method : {"hilbert", "nht", "dq", "zc"}) {
        SCOPED_TRACE(method);
        const RunResult r =
            run_emd(dir.path(), {"chirp.csv", "-q", "--if-method", method, "-s", "hs.svg", "--log-frequency",
                                 "--fmin", "2", "--fmax", "200", "--nb-freq", "90", "--db-range", "60", "--title",
                                 "A chirp", "--time-unit", "s", "--unit", "V", "-o", "out.csv", "-i"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string svg = testing::read_file(dir.file("hs.svg"));
        EXPECT_NE(svg.find("<svg"), std::string::npos);
        std::istringstream csv(testing::read_file(dir.file("out.csv")));
        std::string line;
        std::getline(csv, line);
        const auto header = split(line);
        // When the name is missing, find returns end() and freq equals header.size(); the
        // assertion then stops the test before the index is used.
        const size_t freq = std::find(header.begin(), header.end(), "freq_imf1") - header.begin();
        ASSERT_LT(freq, header.size());
        // The header is already read, so 2001 more lines leave sample number 2000 in line, which
        // is t = 2.000 s.
        for (int i = 0; i <= 2000; ++i) std::getline(csv, line);
        EXPECT_NEAR(std::stod(split(line)[freq]), 5 + 20 * 2.0, 1.0);  // at t = 2 s
    }
    // The option is well formed, so it passes the parser; it fails with status 1 against the IMFs'
    // frequencies, which stay below 85 in the chirp itself.
    const RunResult r = run_emd(dir.path(), {"chirp.csv", "-q", "-s", "hs.png", "--fmin", "1000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("--fmin is not below the frequencies the IMFs carry"), std::string::npos) << r.err;
}

TEST(Spectrum, FrequencyRangeCoversWhatTheImfsCarry) {
    Signal s;
    // A step of 0.01 is a rate of 100, hence the limit of 50.
    for (int i = 0; i < 1000; ++i) s.t.push_back(i * 0.01);  // half the rate: 50
    s.re.assign(1000, 0.0);
    Instantaneous hht;
    // Row 0 is strong and turns at -8; row 1 has a hundredth of its amplitude, at 45.
    hht.amplitude = {std::vector<double>(1000, 1.0), std::vector<double>(1000, 0.01)};
    hht.frequency = {std::vector<double>(1000, -8.0), std::vector<double>(1000, 45.0)};
    hht.frequency[0][3] = 400.0;  // a single wild sample does not stretch the axis
    double fmin = 0, fmax = 0;
    // With true the range is symmetric about 0 and the sign of the frequency does not count: -8
    // gives 1.2 x 8 = 9.6, so -9.6 to 9.6.
    spectrum_frequency_range(s, hht, true, fmin, fmax);
    EXPECT_DOUBLE_EQ(fmax, 1.2 * 8.0);  // the weak row at 45 is below a twentieth of the largest amplitude
    EXPECT_DOUBLE_EQ(fmin, -fmax);
    // Now as strong as row 0, the row at 45 counts: 1.2 x 45 = 54 is cut to 50. With false the
    // range starts at 0.
    hht.amplitude[1].assign(1000, 1.0);
    spectrum_frequency_range(s, hht, false, fmin, fmax);
    EXPECT_DOUBLE_EQ(fmax, 50.0);  // 1.2 x 45 is past half the rate
    EXPECT_EQ(fmin, 0.0);
    // With no IMF rows at all the range falls back to half the rate.
    spectrum_frequency_range(s, Instantaneous{}, false, fmin, fmax);
    EXPECT_DOUBLE_EQ(fmax, 50.0);
}

}  // namespace
}  // namespace emd::tool
