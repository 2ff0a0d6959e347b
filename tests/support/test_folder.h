#pragma once

// A temporary folder for a test's input and output files, named in UTF-8. Files are
// written and read through Qt, so a Chinese file name is the same on every system.

#include <QTemporaryDir>

#include <string>

namespace test_support {

class TestFolder {
public:
    // The folder itself, as the system names it.
    std::string path() const;
    std::string path(const char* name) const;
    // False when the file could not be written whole.
    bool write(const char* name, const std::string& bytes) const;
    // Every byte of the file; empty when it cannot be read.
    std::string read(const char* name) const;
    bool exists(const char* name) const;
    // How many "\n" the file holds.
    long lines_in(const char* name) const;

private:
    QTemporaryDir folder_;
};

} // namespace test_support
