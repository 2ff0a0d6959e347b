// The main of every test program without one of its own: the application object the
// code's queued calls and waits need, GoogleTest's run, then the end each program of ours
// makes (platform/process_end.h), so that a Windows test program that passed returns to
// CTest under Wine.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/process_end.h"
#include "platform/qt_regex.h"

int main(int argc, char** argv) {
    // Before Qt compiles any pattern, as the program does at its start.
    platform::keep_qt_regex_off_jit();
    int code = 0;
    {
        QCoreApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    return platform::end_process(code);
}
