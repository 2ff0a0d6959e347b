/*
 * Runs every test inside a Qt core application, which is destroyed before the process ends with
 * the tests' result code.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "platform/process_end.h"

int main(int argc, char** argv) {
    int code = 0;
    {
        QCoreApplication application(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        code = RUN_ALL_TESTS();
    }
    return platform::end_process(code);
}
