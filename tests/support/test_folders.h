#pragma once
// The source and build folders of this build, for the tests that read the
// sources or run the built programs. They are defined in one unit that the
// build writes into its own folder (test_folders.cpp), so that only that one
// small unit differs between clones and every other test unit is the same
// in each and found in the compiler cache.

// Absolute paths, without a trailing slash.
const char* GameSourceDir();
const char* GameBinaryDir();
