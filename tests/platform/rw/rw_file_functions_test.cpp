/*
 * Checks that two calls to RwOsGetFileInterface return equal results.
 */
#include "platform/rw/rw_file_functions.h"

#include <gtest/gtest.h>

TEST(RwFileFunctions, OneTableForTheProcess) {
    EXPECT_EQ(RwOsGetFileInterface(), RwOsGetFileInterface());
}
