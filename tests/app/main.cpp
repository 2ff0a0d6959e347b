#include <QApplication>

#include <gtest/gtest.h>

#include <string_view>

#include "close_during_run.h"

#include "app/result_list/export_command.h"
#include "app/window/message_box.h"
#include "platform/process_end.h"
#include "platform/qt_regex.h"

int main(int argc, char** argv) {
    // Before Qt compiles any pattern, as the program does at its start.
    platform::keep_qt_regex_off_jit();
    // ctest sets the offscreen platform; keep it when the binary is run by hand too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int code = 0;
    {
        QApplication application(argc, argv);
        if (argc == 3 && std::string_view(argv[1]) == app_test::CLOSE_DURING_RUN_CHILD)
            return app_test::close_during_run_child(argv[2]);
        ::testing::InitGoogleTest(&argc, argv);
        // A box or dialog that no test answers would wait for a click for ever: it fails the
        // test that meets it, and counts as closed so that the test runs on to its end.
        app::message_box_seam::set_unanswered([](const app::ShownMessage& box) {
            ADD_FAILURE() << "a message box with no answer queued: \"" << box.caption.toStdString() << "\", \""
                          << box.text.toStdString() << "\"";
        });
        app::export_seam::set_unchosen([] { ADD_FAILURE() << "the export's file dialog with no choice queued"; });
        code = RUN_ALL_TESTS();
    }
    return platform::end_process(code);
}
