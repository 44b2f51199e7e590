// The header's version, the library's and the project's (handed in by the
// build) are one.
#include <gtest/gtest.h>

#include <string>

#include "emd.h"

TEST(Version, HeaderLibraryAndProjectAgree) {
    const std::string header = std::to_string(EMD_VERSION_MAJOR) + "." + std::to_string(EMD_VERSION_MINOR) + "." +
                               std::to_string(EMD_VERSION_PATCH);
    EXPECT_EQ(header, EMD_PROJECT_VERSION);
    EXPECT_EQ(std::string(emd_version()), EMD_PROJECT_VERSION);
}
