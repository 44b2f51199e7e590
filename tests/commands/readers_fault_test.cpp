// Every allocation of the readers can fail: the read then reports it, owns
// nothing, and a later read works again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/alloc.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "host_args.h"

using namespace emdtest;

TEST(ReadersFault, EachAllocationFailureIsReportedAndLeaksNothing) {
    emdh::Host host(nullptr);
    for (int variant = 0; variant < 4; ++variant) {
        for (long nth = 1;; ++nth) {
            emdh_reset();
            push({R(ramp(12, 0)), variant < 2 ? R(ramp(12)) : Z(12)});
            SciErr err{};
            emd::detail::fail_allocation(nth);
            double *t = nullptr;
            void *x = nullptr;
            switch (variant) {
                case 0: { auto in = get_input(nullptr, 2, &err); t = in.t; x = in.x; break; }
                case 1: { auto in = get_input_fix(nullptr, 2, &err); t = in.t; x = in.x; break; }
                case 2: { auto in = c_get_input(nullptr, 2, &err); t = in.t; x = in.x; break; }
                default: { auto in = c_get_input_fix(nullptr, 2, &err); t = in.t; x = in.x; break; }
            }
            const long made = emd::detail::allocations_made();
            emd::detail::fail_allocation(0);
            if (nth > made) {
                EXPECT_EQ(err.iErr, 0);
                std::free(t);
                std::free(x);
                break;
            }
            EXPECT_EQ(err.iErr, 999) << variant << " " << nth;
            ASSERT_EQ(emdh_error_count(), 1);
            EXPECT_STREQ(emdh_error_text(0), "Not enough memory for a copy of the arguments.\n");
        }
    }
}
