// The result writers, on lists built by hand.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "emd_c.h"
#include "emd_host.hpp"

namespace {

imf_list three_rows() {
    imf_list list = init_imf_list(4);
    double r0[4] = {1, 2, 3, 4}, r1[4] = {5, 6, 7, 8}, r2[4] = {9, 10, 11, 12};
    add_imf(&list, r0, 10);
    add_imf(&list, r1, 3);
    add_imf(&list, r2, 0);
    return list;
}

TEST(WriteOutput, RowsAreNodesStoredColumnByColumn) {
    emdh::Host host(nullptr);
    imf_list list = three_rows();
    write_output(list, nullptr, 2, 2);
    free_imf_list(list);
    EXPECT_EQ(emdh_created_count(), 2);
    EXPECT_EQ(emdh_created_position(0), 3);
    EXPECT_EQ(emdh_created_position(1), 4);
    int rows = 0, cols = 0;
    const double *re = nullptr, *im = nullptr;
    ASSERT_EQ(emdh_argument(3, &rows, &cols, &re, &im), 1);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(std::vector<double>(re, re + 12), (std::vector<double>{1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12}));
    ASSERT_EQ(emdh_argument(4, &rows, &cols, &re, &im), 1);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 2);
    EXPECT_EQ(std::vector<double>(re, re + 2), (std::vector<double>{10, 3}));
}

TEST(WriteOutput, OneResultCreatesOnlyTheMatrix) {
    emdh::Host host(nullptr);
    imf_list list = three_rows();
    write_output(list, nullptr, 4, 1);
    free_imf_list(list);
    EXPECT_EQ(emdh_created_count(), 1);
    EXPECT_EQ(emdh_created_position(0), 5);
}

TEST(WriteOutput, AResidueAloneGivesACountsRowOfNoElement) {
    emdh::Host host(nullptr);
    imf_list list = init_imf_list(2);
    double r[2] = {1, 2};
    add_imf(&list, r, 0);
    write_output(list, nullptr, 2, 2);
    free_imf_list(list);
    int rows = -1, cols = -1;
    ASSERT_EQ(emdh_argument(4, &rows, &cols, nullptr, nullptr), 1);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 0);
}

TEST(CWriteOutput, SplitsRealAndImaginaryParts) {
    emdh::Host host(nullptr);
    imf_list list = c_init_imf_list(2);
    emd_complex a[2] = {{1, -1}, {2, -2}}, b[2] = {{3, -3}, {4, -4}};
    c_add_imf(&list, a, 5);
    c_add_imf(&list, b, 0);
    c_write_output(list, nullptr, 2, 2);
    c_free_imf_list(list);
    int rows = 0, cols = 0;
    const double *re = nullptr, *im = nullptr;
    ASSERT_EQ(emdh_argument(3, &rows, &cols, &re, &im), 1);
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(std::vector<double>(re, re + 4), (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(std::vector<double>(im, im + 4), (std::vector<double>{-1, -3, -2, -4}));
    ASSERT_EQ(emdh_argument(4, &rows, &cols, &re, &im), 1);
    EXPECT_EQ(cols, 1);
    EXPECT_EQ(re[0], 5);
}

// A result the host's dimensions cannot describe is refused before any
// node is read or any buffer is taken.
TEST(Writers, RefuseMoreElementsThanTheHostCanHold) {
    emdh::Host host(nullptr);
    imf_list huge{};
    huge.count = 26;
    huge.length = 100000000;
    for (auto writer : {write_output, c_write_output}) {
        emdh_reset();
        writer(huge, nullptr, 2, 2);
        EXPECT_EQ(emdh_created_count(), 0);
        ASSERT_EQ(emdh_error_count(), 1);
        EXPECT_STREQ(emdh_error_text(0), "26 rows of 100000000 samples make a result larger than the host can hold.\n");
    }
}

}  // namespace
