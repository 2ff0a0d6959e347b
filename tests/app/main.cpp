#include <QApplication>

#include <gtest/gtest.h>

#include <string_view>

#include "close_during_run.h"

int main(int argc, char** argv) {
    // ctest sets the offscreen platform; keep it when the binary is run by hand too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == app_test::CLOSE_DURING_RUN_CHILD)
        return app_test::close_during_run_child(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
