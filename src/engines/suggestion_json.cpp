/*
 * Finds the JSON inside a suggestion answer and pulls strings out of it. answer_json cuts the text
 * from its first opening bracket to the last bracket of the same kind and parses only that span
 * with Qt. Both public functions start from answer_json and give an empty vector when it finds
 * nothing. json_member_strings walks the whole tree for one key, while json_array_strings reads
 * one element of a top-level array. Each string found is turned back into GBK by gbk.
 */
#include "engines/suggestion_json.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

#include "text/code_page.h"
#include "text/text_file.h"

namespace engines {

namespace {

// The JSON the answer holds: from its first "{" or "[" to the last bracket that closes it.
std::optional<QJsonDocument> answer_json(std::string_view answer) {
    // Qt's parser reads UTF-8 bytes, so the answer is first made GBK and then converted to UTF-8.
    const std::string utf8 = text::ansi_to_utf8(text::text_file_to_gbk(answer));
    const std::size_t open = utf8.find_first_of("{[");
    if (open == std::string::npos)
        return std::nullopt;
    // The closing bracket is sought from the end and must match the opening kind. For
    // "window.sogou.sug(["a"],-1);" the span is ["a"], so the script text around it is left out.
    const std::size_t close = utf8.rfind(utf8[open] == '{' ? '}' : ']');
    if (close == std::string::npos || close < open)
        return std::nullopt;
    QJsonParseError error{};
    QJsonDocument json =
        QJsonDocument::fromJson(QByteArray(utf8.data() + open, static_cast<qsizetype>(close - open + 1)), &error);
    // A cut-off answer, or text between two JSON values, fails here and gives no strings.
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return json;
}

std::string gbk(const QJsonValue& value) {
    return text::utf8_to_ansi(value.toString().toStdString());
}

// A matching key with a string value is collected and not searched further. A matching key with
// any other value is descended into, like every other member.
void member_strings(const QJsonValue& value, const QString& key, std::vector<std::string>& strings) {
    if (value.isArray()) {
        for (const QJsonValue element : value.toArray())
            member_strings(element, key, strings);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member) {
            if (member.key() == key && member.value().isString())
                strings.push_back(gbk(member.value()));
            else
                member_strings(member.value(), key, strings);
        }
    }
}

} // namespace

std::vector<std::string> json_member_strings(std::string_view answer, std::string_view key) {
    std::vector<std::string> strings;
    // The top array or object is wrapped as a value so one recursion serves both.
    if (const std::optional<QJsonDocument> json = answer_json(answer))
        member_strings(json->isArray() ? QJsonValue(json->array()) : QJsonValue(json->object()),
                       QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), strings);
    return strings;
}

std::vector<std::string> json_array_strings(std::string_view answer, int index) {
    std::vector<std::string> strings;
    const std::optional<QJsonDocument> json = answer_json(answer);
    if (!json || !json->isArray())
        return strings;
    // If index is outside the array, at() yields an undefined value and toArray() gives an empty
    // array, so no strings come back. Reading stops at the first non-string element:
    // ["a","b",1,"c"] gives a and b.
    for (const QJsonValue element : json->array().at(index).toArray()) {
        if (!element.isString())
            break;
        strings.push_back(gbk(element));
    }
    return strings;
}

} // namespace engines
