// The pieces of the emd tool: reading tables and sound files, the options,
// the table's figures, the progress line, files written whole, pictures.
#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef EMD_TOOL_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "cli.h"
#include "decompose.h"
#include "input.h"
#include "interrupt.h"
#include "output_file.h"
#include "plot.h"
#include "progress.h"
#include "summary.h"
#include "text.h"
#include "tool_test_support.h"

namespace emd::tool {
namespace {

using testing::ScratchDir;

// Leave nothing of cairo's and fontconfig's caches for the leak checker.
class GraphicsCleanup : public ::testing::Environment {
public:
    // googletest calls this once, after the last test, when no test still holds a cairo object.
    // Cairo is reset first because its cached fonts can hold fontconfig objects, which must be
    // released before FcFini.
    void TearDown() override {
        cairo_debug_reset_static_data();
#ifdef EMD_TOOL_HAVE_FONTCONFIG
        FcFini();
#endif
    }
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. googletest takes ownership of the environment and deletes it, so it must not be deleted
// here.
const auto *const graphics_cleanup = ::testing::AddGlobalTestEnvironment(new GraphicsCleanup);

// ---- Tables ----------------------------------------------------------------

struct GoodTable {
    // Also becomes the last part of the test's name, so it may hold just letters, digits and
    // underscores, and must differ from the other names in the suite.
    const char *name;
    const char *data;
    bool complex;
    // False when the table has a single column; the expected t is then the sample numbers 0, 1, 2
    // and so on.
    bool t_given;
    std::vector<double> t, re, im;
    // The header's name for the T column, "t" when there is a T column but no header, and "sample"
    // when there is no T column, even if the lone column has a header.
    const char *time_label;
};

// googletest finds this by argument-dependent lookup and prints the name for a failing case
// instead of the bytes of the struct.
void PrintTo(const GoodTable &c, std::ostream *os) { *os << c.name; }

class GoodTableTest : public ::testing::TestWithParam<GoodTable> {};

TEST_P(GoodTableTest, ReadsEveryValue) {
    const GoodTable &c = GetParam();
    // The text itself is passed in; "in.txt" merely stands for the file's name.
    const Signal s = parse_table(c.data, "in.txt");
    EXPECT_EQ(s.is_complex, c.complex);
    EXPECT_EQ(s.t_given, c.t_given);
    // The vectors are compared exactly, without a tolerance: "3e-1" must become the same double as
    // the literal 0.3.
    EXPECT_EQ(s.t, c.t);
    EXPECT_EQ(s.re, c.re);
    EXPECT_EQ(s.im, c.im);
    EXPECT_EQ(s.time_label, c.time_label);
}

// The cases vary one thing at a time: the separator, blanks around it, the line ends, a header
// with or without quotes, comments, and the byte-order mark. The lambda turns each case's name
// into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Formats, GoodTableTest,
    ::testing::Values(
        GoodTable{"one_column", "1\n-2.5\n3e-1\n", false, false, {0, 1, 2}, {1, -2.5, 0.3}, {}, "sample"},
        GoodTable{"one_column_header", "x\n1\n2\n", false, false, {0, 1}, {1, 2}, {}, "sample"},
        GoodTable{"csv_header", "time,value\n0,1\n0.5, 2\n1 ,3\n", false, true, {0, 0.5, 1}, {1, 2, 3}, {}, "time"},
        GoodTable{"csv_quoted_header", "\"when\",\"x\"\r\n0,1\r\n1,2\r\n", false, true, {0, 1}, {1, 2}, {}, "when"},
        GoodTable{"tsv", "0\t4\n1\t5\n", false, true, {0, 1}, {4, 5}, {}, "t"},
        GoodTable{"blanks_comments", "# made by hand\n\n  0   4\n1 5  \n\n# end\n", false, true, {0, 1}, {4, 5}, {},
                  "t"},
        GoodTable{"three_columns", "t re im\n0 1 -1\n2 3 -3\n", true, true, {0, 2}, {1, 3}, {-1, -3}, "t"},
        GoodTable{"no_final_newline", "0,1\n1,2", false, true, {0, 1}, {1, 2}, {}, "t"},
        // A byte-order mark is skipped: no sample lost, no mark in the label.
        GoodTable{"bom_one_column", "\xEF\xBB\xBF" "4\n5\n6\n", false, false, {0, 1, 2}, {4, 5, 6}, {}, "sample"},
        GoodTable{"bom_header", "\xEF\xBB\xBF" "time,x\n0,1\n1,2\n", false, true, {0, 1}, {1, 2}, {}, "time"},
        GoodTable{"cr_only_line_ends", "t,x\r0,1\r1,2\r", false, true, {0, 1}, {1, 2}, {}, "t"},
        GoodTable{"semicolons", "0;1\n1;2\n", false, true, {0, 1}, {1, 2}, {}, "t"}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadTable {
    const char *name;
    const char *data;
    // The complete text of the exception, so any change of wording in the parser shows up here.
    const char *message;
};

void PrintTo(const BadTable &c, std::ostream *os) { *os << c.name; }

class BadTableTest : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadTableTest, NamesFileLineAndFault) {
    const BadTable &c = GetParam();
    // FAIL returns from the test when the parser accepts the text. An exception of another type is
    // not caught here and googletest reports it as a failure.
    try {
        parse_table(c.data, "in.csv");
        FAIL() << "accepted " << c.data;
    } catch (const InputError &e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// Line numbers start at 1 and include the header: in short_row the bad line is the third. The
// first row sets the number of columns for the rest. A first line is not taken for a header if one
// of its fields is a number, as in "t,3", or starts like one, as in "1x"; it is then read as data
// and its bad field is named. A long field is cut to its first 40 characters, followed by its full
// length.
INSTANTIATE_TEST_SUITE_P(
    Faults, BadTableTest,
    ::testing::Values(
        BadTable{"empty", "", "in.csv: no samples"},
        BadTable{"blank_lines_only", "\n  \n# nothing\n", "in.csv: no samples"},
        BadTable{"header_only", "t,x\n", "in.csv: no samples"},
        BadTable{"ragged", "0,1\n1,2\n2,3,4\n", "in.csv:3: expected 2 values, found 3"},
        BadTable{"short_row", "t x\n0 1\n1\n", "in.csv:3: expected 2 values, found 1"},
        BadTable{"not_a_number", "0,1\n1,abc\n", "in.csv:2: 'abc' is not a number (column 2)"},
        BadTable{"mixed_first_line", "t,3\n", "in.csv:1: 't' is not a number (column 1)"},
        BadTable{"control_bytes_shown_safely", "0,1\n1,%n\x1b\n", "in.csv:2: '%n\\x1b' is not a number (column 2)"},
        BadTable{"numbers_are_no_header", "1x\n2\n", "in.csv:1: '1x' is not a number (column 1)"},
        BadTable{"long_field_shortened", "0,1\n1,123456789012345678901234567890123456789012345x\n",
                 "in.csv:2: '1234567890123456789012345678901234567890... (46 characters)' is not a number (column 2)"},
        BadTable{"nan", "0,1\n1,nan\n", "in.csv:2: 'nan' is not a finite number (column 2)"},
        BadTable{"overflow", "0,1e999\n", "in.csv:1: '1e999' is not a finite number (column 2)"},
        BadTable{"empty_field", "0,1\n1,\n", "in.csv:2: empty value in column 2"},
        BadTable{"decreasing_t", "0,1\n2,1\n1,1\n", "in.csv:3: T must be strictly increasing, but 1 follows 2"},
        BadTable{"repeated_t", "0 1\n0 2\n", "in.csv:2: T must be strictly increasing, but 0 follows 0"},
        BadTable{"four_columns", "1,2,3,4\n",
                 "in.csv:1: 4 columns; expected 1 (X), 2 (T, X) or 3 (T, real part, imaginary part)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReadSignal, MissingFileAndSoundFiles) {
    ScratchDir dir;
    try {
        read_signal(dir.file("none.csv"));
        FAIL();
    } catch (const InputError &e) {
        // Parts of the message are searched for because the full text contains the scratch
        // folder's path, which is not known beforehand.
        EXPECT_NE(std::string(e.what()).find("cannot open '"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos);
    }

    // 16-bit samples: these values survive the round trip exactly.
    testing::write_wav(dir.file("mono.wav"), 8000, 1, {0, 0.25, -0.5});
    // Time is the sample's number divided by the rate, in seconds, and the label says so.
    const Signal mono = read_signal(dir.file("mono.wav"));
    EXPECT_FALSE(mono.is_complex);
    EXPECT_EQ(mono.t, (std::vector<double>{0, 1.0 / 8000, 2.0 / 8000}));
    EXPECT_EQ(mono.re, (std::vector<double>{0, 0.25, -0.5}));
    EXPECT_EQ(mono.time_label, "t (s)");

    // The four values are interleaved: two channels make two samples of each. The first channel
    // becomes the real part, 0.5 and 0.125, the second the imaginary part, -0.25 and -0.5.
    testing::write_wav(dir.file("stereo.wav"), 100, 2, {0.5, -0.25, 0.125, -0.5});
    const Signal stereo = read_signal(dir.file("stereo.wav"));
    EXPECT_TRUE(stereo.is_complex);
    EXPECT_EQ(stereo.t, (std::vector<double>{0, 0.01}));
    EXPECT_EQ(stereo.re, (std::vector<double>{0.5, 0.125}));
    EXPECT_EQ(stereo.im, (std::vector<double>{-0.25, -0.5}));

    // Four channels fit neither a real nor a complex signal, and a file with a valid header but no
    // samples is refused just like an empty table.
    testing::write_wav(dir.file("four.wav"), 100, 4, {0, 0, 0, 0});
    EXPECT_THROW(read_signal(dir.file("four.wav")), InputError);
    testing::write_wav(dir.file("silent.wav"), 100, 1, {});
    EXPECT_THROW(read_signal(dir.file("silent.wav")), InputError);
    // A WAV header with nothing sensible behind it.
    testing::write_file(dir.file("broken.wav"), std::string("RIFF\x10\0\0\0WAVEjunk", 16));
    EXPECT_THROW(read_signal(dir.file("broken.wav")), InputError);
}

// ---- Options ---------------------------------------------------------------

TEST(Options, ValuesInBothSpellings) {
    // Both "--name value" and "--name=value" are mixed here, with short options and the input
    // last.
    const Options o = parse_options({"--command", "cemdc2", "--stop=0.1,0.2", "--nb-imfs", "3", "--nbphases=8",
                                     "-o", "out.csv", "--plot=p.svg", "-q", "in.txt"});
    EXPECT_EQ(o.command, Command::cemdc2);
    EXPECT_EQ(o.parameters.stop, (std::vector<double>{0.1, 0.2}));
    EXPECT_EQ(o.parameters.nb_imfs, 3.0);
    EXPECT_EQ(o.parameters.nbphases, 8.0);
    // An option that was not given stays unset, which differs from one given as 0; choose_command
    // relies on this to tell whether --iterations was used.
    EXPECT_FALSE(o.parameters.iterations);
    EXPECT_EQ(o.output, "out.csv");
    EXPECT_EQ(o.plot, "p.svg");
    EXPECT_TRUE(o.quiet);
    EXPECT_EQ(o.input, "in.txt");

    // A lone "-" is an input name, not an option, and after "--" even a word that starts with a
    // dash is one.
    EXPECT_EQ(parse_options({"-"}).input, "-");
    EXPECT_EQ(parse_options({"--", "-odd"}).input, "-odd");
    // Values the command itself judges pass through untouched.
    EXPECT_EQ(parse_options({"--iterations", "-2.5"}).parameters.iterations, -2.5);
    // The parser checks that each item is a number, not how many there are.
    EXPECT_EQ(parse_options({"--stop", "1,2,3"}).parameters.stop.size(), 3u);
}

TEST(Options, BadOnes) {
    // Each message is compared whole. A trailing comma in "0.1," makes an empty last item,
    // reported as '' and not ignored.
    const std::pair<std::vector<std::string>, const char *> cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--stop"}, "--stop needs a value"},
        {{"--stop", "0.1,x"}, "--stop: 'x' is not a number"},
        {{"--stop", "0.1,"}, "--stop: '' is not a number"},
        {{"--nb-imfs", "two"}, "--nb-imfs: 'two' is not a number"},
        {{"--command", "emd"}, "--command: 'emd' is none of emdc, emdc_fix, cemdc, cemdc_fix, cemdc2, cemdc2_fix, memd"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--nb-imfs", "1", "--nb-imfs", "2"}, "--nb-imfs given twice"},
        {{"a", "b"}, "one INPUT only, but 'a' and 'b' given"},
        {{"--output="}, "--output needs a file name"},
    };
    for (const auto &[args, message] : cases) {
        try {
            parse_options(args);
            // ADD_FAILURE lets the loop go on, so one accepted case does not hide the results of
            // the others.
            ADD_FAILURE() << "accepted " << args[0];
        } catch (const UsageError &e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(Options, CommandFollowsSignalAndOptions) {
    // Without --command the signal decides between emdc (real) and cemdc (complex), and a given
    // --iterations picks the _fix form of either. A command given by name is kept if it suits the
    // signal.
    EXPECT_EQ(choose_command(parse_options({}), false, "s"), Command::emdc);
    EXPECT_EQ(choose_command(parse_options({}), true, "s"), Command::cemdc);
    EXPECT_EQ(choose_command(parse_options({"--iterations", "4"}), false, "s"), Command::emdc_fix);
    EXPECT_EQ(choose_command(parse_options({"--iterations", "4"}), true, "s"), Command::cemdc_fix);
    EXPECT_EQ(choose_command(parse_options({"--command", "cemdc2_fix"}), true, "s"), Command::cemdc2_fix);
    // A command for real signals is refused for a complex one and the other way round; --nbphases
    // is refused with the command chosen for a real signal.
    EXPECT_THROW(choose_command(parse_options({"--command", "emdc"}), true, "s"), UsageError);
    EXPECT_THROW(choose_command(parse_options({"--command", "cemdc"}), false, "s"), UsageError);
    EXPECT_THROW(choose_command(parse_options({"--nbphases", "3"}), false, "s"), UsageError);
}

// ---- Figures of the table ---------------------------------------------------

TEST(MeanPeriod, FromZeroCrossings) {
    struct Case {
        double period, step;
        size_t n;
    };
    // The records hold 10, about 81 and 10 periods. The phase of 0.3 keeps the first sample off a
    // zero crossing.
    for (const Case c : {Case{1.0, 0.01, 1000}, Case{0.037, 0.001, 3000}, Case{20, 1, 200}}) {
        std::vector<double> t(c.n), x(c.n);
        for (size_t i = 0; i < c.n; ++i) {
            t[i] = static_cast<double>(i) * c.step;
            x[i] = std::sin(2 * M_PI * t[i] / c.period + 0.3);
        }
        EXPECT_NEAR(mean_period(t, x), c.period, c.period * 0.01) << c.period;
    }
    // Samples that are exactly 0 sit on a crossing, they do not make two.
    EXPECT_DOUBLE_EQ(mean_period({0, 1, 2, 3, 4, 5, 6}, {1, 0, -1, 0, 1, 0, -1}), 4.0);
    // A period needs the distance between two crossings. The first row has one crossing and the
    // second none, so the result is NaN and not 0 or the length of the record.
    EXPECT_TRUE(std::isnan(mean_period({0, 1, 2}, {1, -1, -2})));
    EXPECT_TRUE(std::isnan(mean_period({0, 1, 2}, {0, 0, 0})));
}

TEST(Summary, SharesAndReconstruction) {
    // The signal's energy is 9 + 1 + 9 + 1 = 20. The IMF has 4 x 4 = 16 of it and the residue 4 x
    // 1 = 4, which gives shares of 0.8 and 0.2.
    Signal s;
    s.t = {0, 1, 2, 3};
    s.re = {3, -1, 3, -1};
    Decomposition d;
    d.re = {{2, -2, 2, -2}, {1, 1, 1, 1}};
    // One count per IMF and none for the residue, whose summary shows -1 instead.
    d.iterations = {7};
    const Summary sum = summarize(s, d);
    ASSERT_EQ(sum.components.size(), 2u);
    EXPECT_EQ(sum.components[0].name, "IMF 1");
    EXPECT_EQ(sum.components[0].iterations, 7);
    EXPECT_DOUBLE_EQ(sum.components[0].energy_share, 16.0 / 20.0);
    // The row 2, -2, 2, -2 crosses zero at 0.5, 1.5 and 2.5; crossings one apart are half a
    // period, so the period is 2.
    EXPECT_DOUBLE_EQ(sum.components[0].mean_period, 2.0);
    EXPECT_EQ(sum.components[1].name, "residue");
    EXPECT_EQ(sum.components[1].iterations, -1);
    EXPECT_DOUBLE_EQ(sum.components[1].energy_share, 4.0 / 20.0);
    // Exactly 0 can be asked for because 2 + 1 and -2 + 1 are computed without rounding.
    EXPECT_EQ(sum.largest_error, 0);

    // A complex row: the error is a distance in the plane.
    s.im = {0, 0, 0, 0};
    s.is_complex = true;
    // The rows now add up to an imaginary part of 4 in the last sample, where the signal has 0, so
    // the distance there is 4. The relative error divides by the root of the signal's energy, 20,
    // and not by that of the rows, which has grown to 36.
    d.im = {{0, 0, 0, 0}, {0, 0, 0, 4}};
    const Summary c = summarize(s, d);
    EXPECT_DOUBLE_EQ(c.largest_error, 4);
    EXPECT_DOUBLE_EQ(c.relative_error, 4 / std::sqrt(20.0));
}

TEST(Csv, OneColumnPerRowTFirst) {
    Signal s;
    s.t = {0.1, 0.2};
    s.re = {1, 2};
    s.im = {3, 4};
    Decomposition d;
    d.command = Command::cemdc;
    d.re = {{0.5, 1}, {0.5, 1}};
    d.im = {{1, 2}, {2, 2}};
    d.iterations = {3};
    char *buf = nullptr;
    size_t size = 0;
    // buf and size are set when the stream is flushed or closed, so they must not be read before
    // fclose. The buffer then belongs to the caller, who frees it.
    std::FILE *f = open_memstream(&buf, &size);
    write_csv(f, s, d);
    std::fclose(f);
    // Each row gives a pair of columns, real part first, with T in front. Values are written with
    // up to 17 significant digits: 0.1 becomes 0.10000000000000001, while 0.5 needs no more than
    // itself.
    EXPECT_EQ(std::string(buf, size),
              "t,imf1_re,imf1_im,residue_re,residue_im\n"
              "0.10000000000000001,0.5,1,0.5,2\n"
              "0.20000000000000001,1,2,1,2\n");
    std::free(buf);
}

// ---- Progress line ------------------------------------------------------------

TEST(ProgressLine, ShownAfterDelayAndWiped) {
    char *buf = nullptr;
    size_t size = 0;
    std::FILE *f = open_memstream(&buf, &size);
    Progress p;
    p.imf = 3;
    p.iterations = 41;
    // With a delay of an hour, neither update nor clear may write anything. Both lines share the
    // stream, so a stray byte from this one would break the size check below.
    ProgressLine quiet(f, std::chrono::hours(1));
    quiet.update(p);
    quiet.clear();
    ProgressLine line(f, std::chrono::milliseconds(0));
    line.update(p);
    EXPECT_TRUE(line.shown());
    line.clear();
    std::fclose(f);
    const std::string text(buf, size);
    std::free(buf);
    // The line was drawn at once, so the elapsed time in it is expected to read 0 s.
    const std::string shown = progress_text(3, 41, 0);
    EXPECT_EQ(shown, "emd: sifting IMF 3, 41 iterations so far (0 s)");
    // Before the first IMF, with number 0, the text names no IMF; 2.4 seconds are shown as 2.
    EXPECT_EQ(progress_text(0, 0, 2.4), "emd: decomposing (2 s)");
    // With n characters of text, drawing writes a carriage return and the text, n + 1 bytes, and
    // wiping writes a return, n blanks and another return, n + 2 bytes. Together that is 2 (n + 1)
    // + 1; here n is 46 and the total 95.
    ASSERT_EQ(text.size(), 2 * (shown.size() + 1) + 1);
    EXPECT_EQ(text.substr(0, shown.size() + 1), "\r" + shown);
    EXPECT_EQ(text.substr(shown.size() + 1), "\r" + std::string(shown.size(), ' ') + "\r");
}

// ---- Files written whole -----------------------------------------------------

TEST(OutputFile, AppearsOnlyWhenCommitted) {
    ScratchDir dir;
    {
        // Leaving the block without commit stands for a run that fails halfway: the destructor
        // must drop what was written, so no file of any name remains.
        OutputFile f(dir.file("a.csv"));
        std::fputs("half", f.stream());
    }
    EXPECT_TRUE(dir.entries().empty());
    testing::write_file(dir.file("b.csv"), "old");
    {
        // commit replaces the old content under the same name, and the list of entries below shows
        // that no temporary file is left beside it.
        OutputFile f(dir.file("b.csv"));
        std::fputs("new", f.stream());
        f.commit();
    }
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"b.csv"}));
    EXPECT_EQ(testing::read_file(dir.file("b.csv")), "new");
    // A missing folder is reported when the file is opened, before anything is computed or
    // written. check_can_write finds the same fault without an OutputFile, and also refuses a path
    // that is itself a folder.
    EXPECT_THROW(OutputFile(dir.file("missing/c.csv")), OutputError);
    EXPECT_THROW(check_can_write(dir.file("missing/c.csv")), OutputError);
    EXPECT_THROW(check_can_write(dir.path()), OutputError);
}

// ---- Pictures ----------------------------------------------------------------

Decomposition made_up(size_t n, bool complex, Signal &s) {
    // Fills s and returns its decomposition. The signal is built as the sum of the three rows, so
    // the two agree by construction: waves of 7 and 1 cycles per unit of t, then a slow slope as
    // the residue, at 100 samples per unit.
    s.source = "a made-up signal";
    s.time_label = "t";
    s.is_complex = complex;
    Decomposition d;
    d.command = complex ? Command::cemdc : Command::emdc;
    d.re.assign(3, std::vector<double>(n));
    if (complex) d.im.assign(3, std::vector<double>(n));
    d.iterations = {12, 5};
    s.t.resize(n);
    // The loop below adds the rows to these values, so they have to start at 0.
    s.re.assign(n, 0);
    if (complex) s.im.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 100;
        s.t[i] = t;
        d.re[0][i] = std::sin(2 * M_PI * 7 * t);
        d.re[1][i] = 2 * std::sin(2 * M_PI * t);
        d.re[2][i] = 0.1 * t;
        for (size_t r = 0; r < 3; ++r) s.re[i] += d.re[r][i];
        if (complex) {
            d.im[0][i] = std::cos(2 * M_PI * 7 * t);
            d.im[1][i] = std::cos(2 * M_PI * t);
            d.im[2][i] = -0.1;
            for (size_t r = 0; r < 3; ++r) s.im[i] += d.im[r][i];
        }
    }
    return d;
}

TEST(Interrupt, SignalRemovesTheTemporaryFileAndEndsAsKilled) {
    // In a child: a signal while an output file is being written, first
    // outside a cooperative stretch (the handler ends the process at once),
    // then inside one (the run unwinds and main re-raises the signal).
    for (const bool cooperative : {false, true}) {
        ScratchDir dir;
        // Flushes all streams before the fork; otherwise the child would inherit buffered output
        // and the same text could appear twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child must not return into googletest, or it would run the remaining tests a second
        // time. Each way out is a signal or _exit, which runs no destructors, so the child's copy
        // of dir is not destroyed while the parent still has to look into the folder.
        if (child == 0) {
            // Watchdog: a child that misses its signal ends by SIGALRM
            // (and fails the test below) instead of leaving waitpid waiting.
            alarm(30);
            install_interrupt_handlers();
            {
                // Declared before the file on purpose: objects are destroyed in reverse order, so
                // the file is closed and removed while the cooperative stop is still in force. The
                // optional stays empty in the first round.
                std::optional<CooperativeStop> stop;
                if (cooperative) stop.emplace();
                OutputFile file(dir.file("out.csv"));
                std::fputs("t,x\n", file.stream());
                // raise returns after the handler has run. In the first round the handler ends the
                // process, so nothing below is reached; in the second it returns and interrupted()
                // must report the signal.
                raise(SIGTERM);
                if (!cooperative || !interrupted()) _exit(10);
            }
            // Runs after the block, when the temporary file is already gone, and ends the process
            // by the recorded signal.
            end_if_interrupted();
            _exit(11);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // An exit status in the message tells which step failed: 10 means the signal did not take
        // effect at raise, 11 that end_if_interrupted returned.
        ASSERT_TRUE(WIFSIGNALED(status)) << cooperative << " exit " << WEXITSTATUS(status);
        // Comparing the signal's number also tells the expected SIGTERM from the watchdog's
        // SIGALRM.
        EXPECT_EQ(WTERMSIG(status), SIGTERM);
        EXPECT_TRUE(dir.entries().empty()) << cooperative;
    }
}

TEST(Picture, PngAndSvgOfRealAndComplexRows) {
    ScratchDir dir;
    for (const bool complex : {false, true}) {
        // A single sample has no time span to scale an axis by, 500 samples fit in the width of
        // the plot, and 100000 are far more than it has pixels.
        for (const size_t n : {size_t{1}, size_t{500}, size_t{100000}}) {
            Signal s;
            const Decomposition d = made_up(n, complex, s);
            const Summary sum = summarize(s, d);
            const std::string png = dir.file("p.png"), svg = dir.file("p.svg");
            std::FILE *f = std::fopen(png.c_str(), "wb");
            draw_picture(f, PictureFormat::png, s, d, sum);
            std::fclose(f);
            const auto facts = testing::png_facts(png);
            // Four rows (signal, two IMFs, residue); a second column for the imaginary parts.
            EXPECT_EQ(facts.height, 70 + 62 + 4 * (110 + 12));
            // That is 2070 pixels for complex signals and 1300 for real ones; the number of
            // samples does not change the size.
            EXPECT_EQ(facts.width, complex ? 150 + 2 * 900 + 90 + 30 : 150 + 1120 + 30);
            // The lower bound catches an empty picture, the upper one a picture flooded with ink,
            // for every number of samples.
            EXPECT_GT(facts.inked, 0.02) << n;
            EXPECT_LT(facts.inked, 0.5) << n;

            f = std::fopen(svg.c_str(), "wb");
            draw_picture(f, PictureFormat::svg, s, d, sum);
            std::fclose(f);
            const std::string text = testing::read_file(svg);
            // rfind with position 0 tests whether the text starts with the given string. Together
            // with the closing tag this shows that the file is complete.
            EXPECT_EQ(text.rfind("<?xml", 0), 0u);
            EXPECT_NE(text.find("</svg>"), std::string::npos);
            // Many samples are drawn a pixel column at a time, not one by one.
            EXPECT_LT(text.size(), 2'000'000u) << n;
        }
    }
    // Values that no axis can hold are left out, the rest is still drawn.
    Signal s;
    Decomposition d = made_up(300, false, s);
    d.re[0][10] = NAN;
    d.re[0][11] = INFINITY;
    // Each value fits in a double, but the range from -1e308 to 1e308 does not: their difference
    // overflows to infinity. The third row has no finite value at all, hence no range.
    d.re[1].assign(300, 1e308);
    d.re[1][5] = -1e308;
    d.re[2].assign(300, NAN);
    std::FILE *f = std::fopen(dir.file("odd.png").c_str(), "wb");
    // summarize gets the same values, so it too must cope with NaN and infinity without throwing.
    EXPECT_NO_THROW(draw_picture(f, PictureFormat::png, s, d, summarize(s, d)));
    std::fclose(f);
    EXPECT_GT(testing::png_facts(dir.file("odd.png")).inked, 0.02);

    // The ending is compared without regard to case. An unknown ending gives an empty result, and
    // so does "png" without a dot, which is a name and not an ending.
    EXPECT_EQ(picture_format("a.PNG"), PictureFormat::png);
    EXPECT_EQ(picture_format("b.svg"), PictureFormat::svg);
    EXPECT_FALSE(picture_format("c.pdf"));
    EXPECT_FALSE(picture_format("png"));
}

TEST(Text, ShownSafely) {
    // The line feed and the byte 0xff are written as escapes, while the percent sign passes
    // unchanged.
    EXPECT_EQ(printable("a%sb\n\xff"), "a%sb\\x0a\\xff");
    EXPECT_EQ(valid_utf8("t (\xc2\xb5s)"), "t (\xc2\xb5s)");
    // Each bad byte becomes one question mark: the 0xc3 that no continuation follows, the three
    // bytes that encode a surrogate, and the control byte at the end. The bracket after 0xc3 is
    // kept, not swallowed with it.
    EXPECT_EQ(valid_utf8("bad\xc3(\xed\xa0\x80\x01"), "bad?(????");
    double v;
    // Blanks around the number are accepted; other text after it, or no number at all, is not.
    EXPECT_TRUE(parse_double(" 2.5e3 ", v));
    EXPECT_EQ(v, 2500);
    EXPECT_FALSE(parse_double("2.5x", v));
    EXPECT_FALSE(parse_double("", v));
    // The explicit length of 2 keeps the zero byte in the string. A check that stops at the first
    // zero byte would see just "1" and accept it.
    EXPECT_FALSE(parse_double(std::string("1\0", 2), v));
}

}  // namespace
}  // namespace emd::tool
