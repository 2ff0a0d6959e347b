/*
 * Opens the file through Qt and maps all of it read-only; the QFile lives in the heap-held state,
 * so the mapping lasts exactly as long as this object.
 */
#include "platform/mapped_file.h"

#include <QFile>
#include <QString>

#include "platform/file_io.h"

namespace platform {

struct MappedFile::State {
    QFile file;
};

MappedFile::MappedFile(std::string_view gbk_path) : state_(std::make_unique<State>()) {
    QFile& file = state_->file;
    file.setFileName(QString::fromStdString(to_native_path(gbk_path)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const qint64 size = file.size();
    // Nothing to map: an empty file counts as read, with empty bytes.
    if (size == 0) {
        ok_ = true;
        return;
    }
    // Unmapped with the file, when the state goes.
    if (const uchar* data = file.map(0, size)) {
        bytes_ = std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
        ok_ = true;
    }
}

MappedFile::~MappedFile() = default;

} // namespace platform
