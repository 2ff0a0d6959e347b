/*
 * Hands the program's name and its arguments to a QCommandLineParser that already holds its
 * options, and turns each failure into a Chinese UTF-8 message.
 */
#include "app/command/option_parsing.h"

#include <QCommandLineParser>
#include <QStringList>

namespace app::command {

bool parse_options(QCommandLineParser& parser, const std::string& program, const std::vector<std::string>& arguments,
                   std::string& error, bool positional) {
    // "-style" as Qt's window programs take it, and "--help" alike.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The program name goes first because QCommandLineParser::parse takes the first item of the
    // list as the executable and skips it.
    QStringList list{QString::fromStdString(program)};
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    if (!parser.parse(list)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().constFirst();
            // Only the first unknown option is named. A name longer than one letter gets "--" and
            // a single letter gets "-", so "pages" is shown as "--pages" and "p" as "-p".
            error = "未知的选项：" + std::string(name.size() > 1 ? "--" : "-") + name.toStdString();
        } else {
            // Qt names the option between quotes: "Missing value after '--pages'."
            error = parser.errorText().section(QLatin1Char('\''), 1, 1).toStdString() + " 后面缺少值";
        }
        return false;
    }
    // Without `positional`, a leftover argument fails the parse, and only the first one is named.
    if (!positional && !parser.positionalArguments().isEmpty()) {
        error = "多余的参数：" + parser.positionalArguments().constFirst().toStdString();
        return false;
    }
    return true;
}

} // namespace app::command
