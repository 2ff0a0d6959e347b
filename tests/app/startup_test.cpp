/*
 * Tests startup without the window, except in the final test: command-line handling that returns
 * an optional exit code and writes to given streams, the console entry point, the application's
 * identity, default folders and icon, and the notice shown when the data folder cannot be created.
 * Each test calls the app functions directly and checks the streams, Qt's application properties
 * or the message-box seam.
 */
#include "app/startup/app_identity.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

#include "app/startup/app_config.h"
#include "app/startup/application.h"
#include "app/startup/command_line.h"
#include "app/startup/program_folder_notice.h"
#include "app/window/main_window.h"
#include "app/window/message_box.h"
#include "engines/engine_list.h"
#include "platform/file_io.h"
#include "platform/program_folder.h"

namespace {

// In the table, a code of nullopt means the arguments are left to Qt, a subcommand or the window,
// and nothing is printed. Help and version give 0, and mistakes give 2 with an error that starts
// with the program name.
TEST(CommandLine, VersionHelpAndMistakesAreAnsweredQtsOptionsAndCommandsPass) {
    struct Case {
        std::vector<std::string> arguments;
        std::optional<int> code;
        std::string output_starts;
        // The default empty prefix always matches, because substr(0, 0) of any output is "".
        std::string error_starts = {};
    };
    const Case cases[] = {
        {{"--version"}, 0, std::string("siteharvest ") + app::application_version() + "\n"},
        {{"--help"},
         0,
         "用法：siteharvest [--help | --version | --read-page 文件 [--engine 搜索引擎] | harvest 选项… | check 选项…]\n"},
        {{"-h"}, 0, "用法：siteharvest [--help | --version | --read-page 文件 [--engine 搜索引擎] | harvest 选项… | check 选项…]\n"},
        {{}, std::nullopt, ""},
        {{"-platform", "offscreen"}, std::nullopt, ""}, // Qt's own arguments reach Qt
        {{"-style=fusion", "-reverse"}, std::nullopt, ""},
        {{"harvest", "--bogus"}, std::nullopt, ""}, // the commands answer for themselves
        {{"check", "--bogus"}, std::nullopt, ""},
        {{"--read-page", "x.html"}, std::nullopt, ""},
        {{"--verbose"}, 2, "", "siteharvest：未知的选项：--verbose\n\n用法："},
        {{"foo"}, 2, "", "siteharvest：未知的命令：foo\n\n用法："},
        {{"--version", "--help"}, 2, "", "siteharvest：--version 只能单独使用"},
        {{"-style", "fusion", "harvest"}, 2, "", "siteharvest：harvest 应为第一个参数"},
        {{"--engine", "bing"}, 2, "", "siteharvest：--engine 只用于 --read-page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments[0]);
        std::ostringstream out, err;
        EXPECT_EQ(app::handle_command_line(c.arguments, out, err), c.code);
        // Comparing only a prefix: if the output is shorter than expected, substr returns the
        // whole shorter string and the comparison fails.
        EXPECT_EQ(out.str().substr(0, c.output_starts.size()), c.output_starts);
        EXPECT_EQ(err.str().substr(0, c.error_starts.size()), c.error_starts);
        // Arguments that are passed through must print nothing on either stream.
        if (!c.code) {
            EXPECT_EQ(out.str(), "");
            EXPECT_EQ(err.str(), "");
        }
    }
    // The help names every engine from the engine list.
    std::ostringstream help, none;
    app::handle_command_line({"--help"}, help, none);
    // Each engine's short_name from the engine list must appear somewhere in the help text.
    for (const engines::EngineProfile* engine : engines::all_engines())
        EXPECT_NE(help.str().find(std::string(engine->short_name)), std::string::npos) << engine->short_name;
    std::ostringstream version;
    app::handle_command_line({"--version"}, version, none);
    // The whole version line is checked exactly, newline included.
    EXPECT_EQ(version.str(), "siteharvest 1.0\n"); // the project's version, as the window shows it
}

// argv[0] is the program name. Without a window to fall back to, no arguments or Qt's own
// arguments give 2, as an unknown option does, and no top-level widget is ever made.
TEST(CommandLine, TheConsoleProgramAnswersCommandsAndNeverOpensTheWindow) {
    struct Case {
        std::vector<std::string> arguments;
        int code;
    };
    for (const Case& c : {Case{{"siteharvest-cli"}, 2}, Case{{"siteharvest-cli", "-platform", "offscreen"}, 2},
                          Case{{"siteharvest-cli", "--version"}, 0}, Case{{"siteharvest-cli", "--bogus"}, 2}}) {
        // Builds a null-terminated argv the way main receives it. The const_cast is needed because
        // the call takes char**, and the strings live in c for the whole call.
        std::vector<char*> argv;
        for (const std::string& argument : c.arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        EXPECT_EQ(app::run_without_window(static_cast<int>(c.arguments.size()), argv.data()), c.code)
            << c.arguments.back();
        // Checked after each case, so a window left by any one case fails the test.
        EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
    }
}

// Identity is set once, then read back through Qt's desktop file name, application name, data
// location and window icon.
TEST(AppIdentity, DesktopFileNameIconAndDataFolderName) {
    app::set_application_identity();
    const QString id = QString::fromLatin1(app::application_id());
    // Two dots means a three-part id.
    EXPECT_EQ(id.count(QLatin1Char('.')), 2) << "a reverse-DNS id";
    EXPECT_EQ(QGuiApplication::desktopFileName(), id);
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("siteharvest"));
    EXPECT_TRUE(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).endsWith(QStringLiteral("/siteharvest")))
        << "the data folder the README names";
    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    // The icon must offer exactly these two sizes, in the order availableSizes reports them.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>({QSize(48, 48), QSize(256, 256)}));
    EXPECT_FALSE(icon.pixmap(48).isNull());

    // The test program's folder is writable and no installed copy: files stay beside it.
    const app::AppConfig config = app::default_app_config();
    // Paths are compared in native form so separators match on every platform.
    EXPECT_EQ(platform::to_native_path(config.run.program_dir), QCoreApplication::applicationDirPath().toStdString());
    EXPECT_TRUE(config.program_dir_usable);
}

// The data folder is made impossible to create, and the notice must name it without closing the
// window.
TEST(ProgramFolderNotice, UnusableDataFolderIsNamedAndTheWindowStillWorks) {
    app::message_box_seam::reset();
    QTemporaryDir root;
    // The folder the choice could not create: a regular file stands where its parent should.
    QFile(root.filePath(QStringLiteral("home"))).open(QIODevice::WriteOnly);
    const std::string data_dir = root.filePath(QStringLiteral("home/siteharvest")).toStdString();
    // The program folder in bin is refused by the predicate and the data folder cannot be made, so
    // folder.usable comes back false. Its path becomes the window's program folder.
    const platform::ProgramFolder folder = platform::choose_program_folder(
        root.filePath(QStringLiteral("bin")).toStdString(), data_dir, "id", [](const std::string&) { return false; });
    app::AppConfig config;
    config.run.program_dir = folder.path;
    config.program_dir_usable = folder.usable;

    app::MainWindow window(config);
    window.show();
    // The queued answer lets the seam's box return instead of waiting for a user.
    app::message_box_seam::set_next_answer(app::MessageAnswer::ok);
    app::warn_if_program_folder_unusable(window.config(), &window);
    ASSERT_EQ(app::message_box_seam::shown_count(), 1);
    // The text names the data folder that could not be created, appended to the fixed sentence.
    EXPECT_EQ(app::message_box_seam::last_shown().text,
              QStringLiteral("无法创建数据文件夹，排除网址.txt 无法读取，搜索结果无法保存：") +
                  QString::fromStdString(data_dir));
    EXPECT_TRUE(window.isVisible());

    // A usable folder says nothing.
    config.program_dir_usable = true;
    // The shown count stays at 1, so a usable folder adds no second box.
    app::warn_if_program_folder_unusable(config, &window);
    EXPECT_EQ(app::message_box_seam::shown_count(), 1);
    app::message_box_seam::reset();
}

} // namespace
