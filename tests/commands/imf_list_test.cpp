// The IMF list: copies appended in order, freed whole.
#include <gtest/gtest.h>

#include "emd_c.h"

namespace {

TEST(ImfList, AppendsCopiesInOrder) {
    imf_list list = init_imf_list(3);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    add_imf(&list, a, 7);
    add_imf(&list, b, 0);
    a[0] = -1;  // the list holds its own copy
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.first->values[0], 1);
    EXPECT_EQ(list.first->iterations, 7);
    EXPECT_EQ(list.first->next, list.last);
    EXPECT_EQ(list.last->values[2], 6);
    EXPECT_EQ(list.last->next, nullptr);
    free_imf_list(list);

    imf_list complex = c_init_imf_list(2);
    emd_complex z[2] = {{1, -1}, {2, -2}};
    c_add_imf(&complex, z, 3);
    ASSERT_EQ(complex.count, 1);
    EXPECT_EQ(complex.first->values[0], 1);
    EXPECT_EQ(complex.first->values[1], -1);
    EXPECT_EQ(complex.first->values[3], -2);
    c_free_imf_list(complex);
    free_imf_list(init_imf_list(5));  // an empty list frees nothing
}

}  // namespace
