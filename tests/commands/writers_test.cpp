// The result writers, on lists built by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "bits.h"
#include "emd_c.h"
#include "emd_host.hpp"
#include "thread_table.h"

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
    // The slots written count from the number passed as third argument, plus one: 2 gives
    // positions 3 and 4.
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
    // The last node's count of 0 is left out, so three nodes give two counts.
    EXPECT_EQ(std::vector<double>(re, re + 2), (std::vector<double>{10, 3}));
}

TEST(WriteOutput, OneResultCreatesOnlyTheMatrix) {
    emdh::Host host(nullptr);
    imf_list list = three_rows();
    // With 4 as third argument and a single result asked for, only position 5 is filled and the
    // counts row is not created.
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
    // Starting at -1 makes the expected 0 columns something the host has to report, not a
    // leftover.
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
    // A real result would have no imaginary part to compare, so this stops the test before im is
    // read.
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(std::vector<double>(re, re + 4), (std::vector<double>{1, 3, 2, 4}));
    EXPECT_EQ(std::vector<double>(im, im + 4), (std::vector<double>{-1, -3, -2, -4}));
    ASSERT_EQ(emdh_argument(4, &rows, &cols, &re, &im), 1);
    EXPECT_EQ(cols, 1);
    EXPECT_EQ(re[0], 5);
}

// The rows are written in blocks of columns on the pool: a matrix of more
// rows than a group and columns enough for several blocks, with a partial
// last one, is written with the same bytes on any number of threads, and
// those are the rows stored column by column.
TEST(Writers, AnyThreadCountWritesTheSameBytes) {
    constexpr int kRows = 11, kColumns = 3 * 65536 + 7;
    // Every value is exact in a double and names its place: row 2, column 5, imaginary part gives
    // 2000005.25. Columns stay below 1e6, so no two rows share a value.
    auto value = [](int r, int j, int part) { return r * 1e6 + j + 0.25 * part; };
    for (const bool complex : {false, true}) {
        std::vector<double> real_one, imag_one;
        // The single-thread run has to come first, because it fills the reference that the later
        // runs are compared with.
        for (const int threads : emdtest::thread_table({1, 2, 15}, {1, 3})) {
            setenv("EMD_THREADS", std::to_string(threads).c_str(), 1);
            emdh::Host host(nullptr);
            imf_list list = complex ? c_init_imf_list(kColumns) : init_imf_list(kColumns);
            std::vector<double> row(static_cast<std::size_t>(kColumns) * (complex ? 2 : 1));
            for (int r = 0; r < kRows; ++r) {
                for (int j = 0; j < kColumns; ++j) {
                    if (complex) {
                        // Complex samples lie interleaved, real then imaginary, which is the
                        // layout the cast to emd_complex below relies on.
                        row[2 * static_cast<std::size_t>(j)] = value(r, j, 0);
                        row[2 * static_cast<std::size_t>(j) + 1] = value(r, j, 1);
                    } else {
                        row[static_cast<std::size_t>(j)] = value(r, j, 0);
                    }
                }
                if (complex)
                    c_add_imf(&list, reinterpret_cast<const emd_complex *>(row.data()), r);
                else
                    add_imf(&list, row.data(), r);
            }
            if (complex)
                c_write_output(list, nullptr, 2, 1);
            else
                write_output(list, nullptr, 2, 1);
            // Cleared before the first ASSERT, which returns from the test on failure and would
            // otherwise leave the setting to later tests.
            unsetenv("EMD_THREADS");
            if (complex)
                c_free_imf_list(list);
            else
                free_imf_list(list);
            int rows = 0, cols = 0;
            const double *re = nullptr, *im = nullptr;
            ASSERT_EQ(emdh_argument(3, &rows, &cols, &re, &im), 1);
            ASSERT_EQ(rows, kRows);
            ASSERT_EQ(cols, kColumns);
            const std::size_t elements = static_cast<std::size_t>(kRows) * kColumns;
            if (threads == 1) {
                // Copied out because the next turn of the loop builds a new host.
                real_one.assign(re, re + elements);
                if (complex) imag_one.assign(im, im + elements);
                // Checks 48 spread-out columns, 0 to 192653, by value. Row 2 of column 4099 sits
                // at 4099 * 11 + 2 = 45091 and must hold 2004099.
                for (int j = 0; j < kColumns; j += 4099)
                    for (int r = 0; r < kRows; ++r) {
                        const std::size_t at = static_cast<std::size_t>(j) * kRows + static_cast<std::size_t>(r);
                        ASSERT_EQ(re[at], value(r, j, 0));
                        if (complex) ASSERT_EQ(im[at], value(r, j, 1));
                    }
                continue;
            }
            EXPECT_TRUE(emdtest::same_bits(real_one.data(), re, elements)) << threads << " threads";
            if (complex) EXPECT_TRUE(emdtest::same_bits(imag_one.data(), im, elements)) << threads << " threads";
        }
    }
}

// A result the host's dimensions cannot describe is refused before any
// node is read or any buffer is taken.
TEST(Writers, RefuseMoreElementsThanTheHostCanHold) {
    emdh::Host host(nullptr);
    imf_list huge{};
    // The product is 2.6e9 elements, beyond a 32-bit int, while the list has no nodes behind its
    // count.
    huge.count = 26;
    huge.length = 100000000;
    for (auto writer : {write_output, c_write_output}) {
        // Clears the first writer's error, so that the count of one below belongs to the current
        // writer.
        emdh_reset();
        writer(huge, nullptr, 2, 2);
        EXPECT_EQ(emdh_created_count(), 0);
        ASSERT_EQ(emdh_error_count(), 1);
        EXPECT_STREQ(emdh_error_text(0), "26 rows of 100000000 samples make a result larger than the host can hold.\n");
    }
}

}  // namespace
