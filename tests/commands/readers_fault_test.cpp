// Every allocation of the readers can fail: the read then reports it, owns
// nothing, and a later read works again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "emd_c.h"
#include "emd_host.hpp"
#include "failing_allocations.h"
#include "host_args.h"

using namespace emdtest;

TEST(ReadersFault, EachAllocationFailureIsReportedAndLeaksNothing) {
    // No gateway is needed: the readers are called directly and not through host.run.
    emdh::Host host(nullptr);
    // Carries the raw pointers from the call to the check that frees them. x is a void pointer
    // because it holds real or complex samples, depending on the variant.
    struct Read {
        SciErr err{};
        double *t = nullptr;
        void *x = nullptr;
    };
    for (int variant = 0; variant < 4; ++variant) {
        each_allocation_failing_after(
            [&] {
                emdh_reset();
                // Variants 0 and 1 are the real readers, 2 and 3 the complex ones; the signal has
                // to match or the read would be refused for its type.
                push({R(ramp(12, 0)), variant < 2 ? R(ramp(12)) : Z(12)});
            },
            [&] {
                Read r;
                switch (variant) {
                    case 0: { auto in = get_input(nullptr, 2, &r.err); r.t = in.t; r.x = in.x; break; }
                    case 1: { auto in = get_input_fix(nullptr, 2, &r.err); r.t = in.t; r.x = in.x; break; }
                    case 2: { auto in = c_get_input(nullptr, 2, &r.err); r.t = in.t; r.x = in.x; break; }
                    default: { auto in = c_get_input_fix(nullptr, 2, &r.err); r.t = in.t; r.x = in.x; break; }
                }
                return r;
            },
            [&](const Read &r, long nth) {
                EXPECT_EQ(r.err.iErr, 999) << variant << " " << nth;
                // The pointers are not freed here, since a failed read leaves the caller nothing
                // to own.
                ASSERT_EQ(emdh_error_count(), 1);
                EXPECT_STREQ(emdh_error_text(0), "Not enough memory for a copy of the arguments.\n");
            },
            [&](const Read &r) {
                EXPECT_EQ(r.err.iErr, 0);
                // After a successful read both arrays belong to the caller.
                std::free(r.t);
                std::free(r.x);
            });
    }
}
