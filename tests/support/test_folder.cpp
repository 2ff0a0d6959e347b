/*
 * Wraps a Qt temporary folder: each file name is read as UTF-8 and joined to the folder by Qt,
 * then either returned as a std::string path or opened through QFile.
 */
#include "support/test_folder.h"

#include <QFile>

#include <algorithm>

namespace test_support {

std::string TestFolder::path() const {
    return folder_.path().toStdString();
}

std::string TestFolder::path(const char* name) const {
    return folder_.filePath(QString::fromUtf8(name)).toStdString();
}

bool TestFolder::write(const char* name, const std::string& bytes) const {
    QFile file(folder_.filePath(QString::fromUtf8(name)));
    // True only when the file opened and all of its bytes went out in a single write call.
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

std::string TestFolder::read(const char* name) const {
    QFile file(folder_.filePath(QString::fromUtf8(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool TestFolder::exists(const char* name) const {
    return QFile::exists(folder_.filePath(QString::fromUtf8(name)));
}

// Counts newlines in read()'s result, so a missing file gives 0 and a last line without "\n" is
// not counted.
long TestFolder::lines_in(const char* name) const {
    const std::string text = read(name);
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace test_support
