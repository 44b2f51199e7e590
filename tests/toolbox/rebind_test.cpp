// The Scilab adapter's rebinding of the library's host references, on the
// library itself and its simulated host: while rebound, the library's
// warnings reach the replacement and not the host; restored, the host gets
// them again; every other host call (the results) is untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"
#include "toolbox/sci_gateway/rebind.h"

namespace {

using emd_toolbox::rebind_reference;
using emd_toolbox::restore_references;

std::vector<std::string> taken;

void take_sciprint(const char *format, ...) { taken.emplace_back(format); }
void take_warning(const char *text) { taken.emplace_back(text); }

// More than 30000 minima in every direction: the complex commands warn
// through sciprint, the exported real mean through mexWarnMsgTxt.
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

TEST(Rebind, WarningsGoToTheReplacementUntilRestored) {
#if !(defined(__ELF__) && (defined(__x86_64__) || defined(__aarch64__)))
    GTEST_SKIP() << "no rebinding on this platform";
#endif
    emdh::Host host(emd_c_);
    const void *library = reinterpret_cast<const void *>(&emd_c_);
    const std::string text = "Too many extrema, interpolation may be unreliable\n";

    const emdh::Outcome before = run_cemdc_fix(host);
    ASSERT_TRUE(before.clean());
    ASSERT_NE(before.console.find(text), std::string::npos);
    ASSERT_EQ(warnings_of_mean(), text);

    ASSERT_GE(rebind_reference(library, "sciprint", reinterpret_cast<void *>(&take_sciprint)), 1);
    ASSERT_GE(rebind_reference(library, "mexWarnMsgTxt", reinterpret_cast<void *>(&take_warning)), 1);
    taken.clear();
    const emdh::Outcome rebound = run_cemdc_fix(host);
    EXPECT_EQ(rebound.console, "");
    EXPECT_TRUE(rebound.clean());
    ASSERT_EQ(rebound.outputs.size(), 2u);
    EXPECT_EQ(rebound.outputs[0].real, before.outputs[0].real);
    EXPECT_EQ(rebound.outputs[0].imag, before.outputs[0].imag);
    // The library passes its text as the argument of "%s": the replacement
    // sees the format, once per warning the host saw.
    std::size_t seen = 0;
    for (std::size_t at = before.console.find(text); at != std::string::npos; at = before.console.find(text, at + 1)) ++seen;
    EXPECT_EQ(taken, std::vector<std::string>(seen, "%s"));

    taken.clear();
    EXPECT_EQ(warnings_of_mean(), "");
    EXPECT_EQ(taken, std::vector<std::string>{text});

    // A name the library does not use rewrites nothing.
    EXPECT_EQ(rebind_reference(library, "no_such_host_function", reinterpret_cast<void *>(&take_warning)), 0);

    restore_references();
    taken.clear();
    EXPECT_EQ(run_cemdc_fix(host).console, before.console);
    EXPECT_EQ(warnings_of_mean(), text);
    EXPECT_TRUE(taken.empty());
}

}  // namespace
