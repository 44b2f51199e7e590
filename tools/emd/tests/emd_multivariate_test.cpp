// emd --command memd: every column or sound channel a channel, the long
// table adding up to the input, the same bytes for any --threads, the
// picture, and the options' refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tool_test_support.h"

namespace emd::tool {
namespace {

using testing::RunResult;
using testing::ScratchDir;
using testing::run_emd;

// All channels share a fast tone of period 30 with amplitudes 1, 1.5, 2 and so on, and each has
// its own slow tone of period 200, 240, 280. The input files and the expected sums both come from
// this function, so a change here stays consistent.
double sample(int channel, int i) {
    return (1 + 0.5 * channel) * std::sin(2 * M_PI * i / 30) + std::sin(2 * M_PI * i / (200 + 40 * channel));
}

std::string channels_csv(int channels, int n) {
    std::ostringstream s;
    s.precision(17);
    // The comma goes before each name but the first. The names ch0, ch1 come back in the channel
    // column of the output, where the test looks for them.
    for (int c = 0; c < channels; ++c) s << (c ? "," : "") << "ch" << c;
    s << "\n";
    for (int i = 0; i < n; ++i) {
        for (int c = 0; c < channels; ++c) s << (c ? "," : "") << sample(c, i);
        s << "\n";
    }
    return s.str();
}

TEST(Multivariate, LongTableAddsUpAndIsTheSameForAnyThreads) {
    ScratchDir dir;
    const int n = 600, channels = 3;
    testing::write_file(dir.file("x.csv"), channels_csv(channels, n));
    std::vector<std::string> outputs;
    // Both runs write x.png, the second over the first; only the CSV files are kept apart, because
    // they are compared with each other.
    for (const char *threads : {"1", "3"}) {
        const std::string file = std::string("rows") + threads + ".csv";
        const RunResult r =
            run_emd(dir.path(), {"--command", "memd", "x.csv", "--threads", threads, "--output", file, "--plot", "x.png"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind("memd of x.csv: 3 channels of 600 samples", 0), 0u) << r.out;
        outputs.push_back(testing::read_file(dir.file(file)));
    }
    EXPECT_EQ(outputs[0], outputs[1]);
    EXPECT_GT(testing::png_facts(dir.file("x.png")).width, 0);

    std::istringstream lines(outputs[0]);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("t,channel,imf1,", 0), 0u) << line;
    // The last 8 characters are the comma and the 7 letters of the name, so the residue has to be
    // the last column.
    EXPECT_EQ(line.substr(line.size() - 8), ",residue");
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string t, channel, value;
        // Time and channel are taken off first; what remains on the line are the IMFs and the
        // residue, which add up to the input.
        std::getline(fields, t, ',');
        std::getline(fields, channel, ',');
        double sum = 0;
        while (std::getline(fields, value, ',')) sum += std::stod(value);
        const int c = count / n, i = count % n;
        ASSERT_EQ(channel, "ch" + std::to_string(c));
        ASSERT_NEAR(sum, sample(c, i), 1e-9) << line;
        ++count;
    }
    // The loop checks only the lines it finds, so a table cut short would pass without this count
    // of 1800.
    EXPECT_EQ(count, n * channels);
}

TEST(Multivariate, SoundChannelsWithNoiseChannels) {
    ScratchDir dir;
    const int n = 800, channels = 4;
    std::vector<double> interleaved;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c) interleaved.push_back(0.3 * sample(c, i));
    // The values are interleaved, one from each channel for every instant, so 800 samples of 4
    // channels make 3200 values.
    testing::write_wav(dir.file("x.wav"), 8000, channels, interleaved);
    const RunResult r = run_emd(dir.path(), {"--command", "memd", "--noise-channels", "2", "--seed", "4",
                                             "--nb-imfs", "3", "x.wav"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The two noise channels are not counted in the title: it still speaks of the 4 channels of
    // the input.
    EXPECT_EQ(r.out.rfind("memd of x.wav: 4 channels of 800 samples, t (s) from 0 to", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("IMF 3"), std::string::npos) << r.out;
}

TEST(Multivariate, Refusals) {
    ScratchDir dir;
    testing::write_file(dir.file("x.csv"), channels_csv(2, 100));
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string first_line;
    };
    // The first four are refused as options that do not apply or lack their partner, with status
    // 2. The others are values out of range for memd, with status 3 and its name in the message.
    const std::vector<Case> cases = {
        {{"--ndirs", "8"}, 2, "emd: --ndirs applies to --command memd"},
        {{"--command", "memd", "--nbphases", "4"}, 2, "emd: --nbphases does not apply to --command memd"},
        {{"--command", "memd", "--method", "eemd"}, 2, "emd: --method does not apply to --command memd"},
        {{"--command", "memd", "--noise", "0.5"}, 2,
         "emd: --noise is the amplitude of --noise-channels, which is not given"},
        {{"--command", "memd", "--ndirs", "0"}, 3, "emd: memd: --ndirs must be at least 1, got 0"},
        {{"--command", "memd", "--noise-channels", "-1"}, 3, "emd: memd: --noise-channels must be at least 0, got -1"},
        {{"--command", "memd", "--stop", "1.5"}, 3, "emd: memd: the threshold must be less than 1, got 1.5"},
        {{"--command", "memd", "--iterations", "2.5"}, 3, "emd: memd: --iterations must be a whole number, got 2.5"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("x.csv");
        const RunResult r = run_emd(dir.path(), args);
        EXPECT_EQ(r.status, c.status) << c.first_line;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
    }
    testing::write_file(dir.file("ragged.csv"), "1,2,3\n4,5\n");
    const RunResult ragged = run_emd(dir.path(), {"--command", "memd", "ragged.csv"});
    EXPECT_EQ(ragged.status, 1);
    EXPECT_EQ(ragged.err.substr(0, ragged.err.find('\n')), "emd: ragged.csv:2: expected 3 values, found 2");
    // The built-in example does not stand in here: memd without an INPUT is a usage error.
    const RunResult none = run_emd(dir.path(), {"--command", "memd"});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"x.csv", "ragged.csv"}));
}

}  // namespace
}  // namespace emd::tool
