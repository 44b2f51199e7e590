// Where the library's warnings go: by default each occurrence through the
// host as always (sciprint for the complex commands, mexWarnMsgTxt for the
// exported real mean); with a handler installed, once per call with the
// count, and nothing through the host; restored, the host gets them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"

namespace {

struct Heard {
    std::string text;
    unsigned long long times;
};
std::vector<Heard> heard;

void listen(void *user, const char *text, unsigned long long times) {
    EXPECT_EQ(user, &heard);
    heard.push_back({text, times});
}

// More than 30000 minima in every direction.
std::vector<double> zigzag(int n, double scale) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back((i % 2 == 0 ? 1.0 : -1.0) * scale + 0.001 * i);
    return v;
}

emdh::Outcome run_cemdc_fix(emdh::Host &host) {
    const int n = 61000;
    return host.clear().empty().complex(zigzag(n, 1.0), zigzag(n, 0.5)).scalar(1).scalar(1).run("cemdc_fix", 2);
}

std::string warnings_of_mean() {
    const int n = 60002;
    std::vector<double> t, x = zigzag(n, 1.0), out(n);
    for (int i = 1; i <= n; ++i) t.push_back(i);
    extr_record extrema = init_extr(n + 4);
    local_mean_record envelopes = init_local_mean(n + 4);
    emdh_reset();
    mean(t.data(), x.data(), out.data(), n, &extrema, &envelopes);
    free_extr(extrema);
    free_local_mean(envelopes);
    return emdh_warnings();
}

TEST(Warnings, HandlerGetsEachTextOnceWithItsCount) {
    emdh::Host host(emd_c_);
    const std::string text = "Too many extrema, interpolation may be unreliable";

    const emdh::Outcome plain = run_cemdc_fix(host);
    ASSERT_TRUE(plain.clean());
    std::size_t lines = 0;
    for (std::size_t at = plain.console.find(text); at != std::string::npos; at = plain.console.find(text, at + 1))
        ++lines;
    ASSERT_GT(lines, 1u);
    EXPECT_EQ(plain.console.size(), lines * (text.size() + 1));
    EXPECT_EQ(warnings_of_mean(), text + "\n");

    heard.clear();
    emd_set_warning_handler(listen, &heard);
    const emdh::Outcome handled = run_cemdc_fix(host);
    const std::string mean_warnings = warnings_of_mean();
    emd_set_warning_handler(nullptr, nullptr);
    ASSERT_TRUE(handled.clean());
    EXPECT_EQ(handled.console, "");
    EXPECT_EQ(mean_warnings, "");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].text, text);
    EXPECT_EQ(heard[0].times, lines);
    EXPECT_EQ(heard[1].text, text);
    EXPECT_EQ(heard[1].times, 1u);
    // The rows do not depend on where the warnings went.
    ASSERT_EQ(handled.outputs.size(), plain.outputs.size());
    EXPECT_EQ(handled.outputs[0].real, plain.outputs[0].real);

    EXPECT_EQ(run_cemdc_fix(host).console, plain.console);
}

}  // namespace
