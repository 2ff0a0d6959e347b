// The main of every test program without one of its own: GoogleTest's, then the end each
// program of ours makes (platform/process_end.h), so that a Windows test program that
// passed returns to CTest under Wine.

#include <gtest/gtest.h>

#include "platform/process_end.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return platform::end_process(RUN_ALL_TESTS());
}
