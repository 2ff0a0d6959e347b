# The headers most files include, parsed once instead of once per file: the standard
# library always, Qt Core or Qt Widgets for the targets that use them, GoogleTest for the
# test programs. A file still includes what it uses; a build with
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON (the Debian package's) shows one that does not.
#
#   siteharvest_precompile(target KIND [OWN])
#
# KIND is STD, QT_CORE, QT_WIDGETS, TESTS (Qt Core and GoogleTest) or TESTS_WIDGETS. The
# targets of one kind share one header, built by a small target of that kind's own with
# the same flags; OWN builds one for the target alone, for a target whose own macros
# (NOMINMAX, _WIN32_WINNT, ...) reach the system headers; a target of one or two files
# would not win back that header's own compile, and keeps plain compiles.

set(_siteharvest_pch_std <algorithm> <atomic> <chrono> <cstddef> <cstdint> <functional> <map> <memory>
    <mutex> <optional> <stdexcept> <string> <string_view> <thread> <utility> <vector>)
set(_siteharvest_pch_qt_core <QByteArray> <QObject> <QString> <QStringList> <QTimer>)
set(_siteharvest_pch_qt_widgets <QApplication> <QDialog> <QLabel> <QLineEdit> <QMainWindow> <QMessageBox>
    <QPlainTextEdit> <QPushButton> <QTreeView> <QWidget>)
set(_siteharvest_pch_tests <gtest/gtest.h> <gmock/gmock.h>)

function(_siteharvest_pch_kind kind headers_var libraries_var)
    set(_headers ${_siteharvest_pch_std})
    set(_libraries siteharvest_warnings Threads::Threads)
    if(kind MATCHES "QT_CORE|QT_WIDGETS|^TESTS")
        list(APPEND _headers ${_siteharvest_pch_qt_core})
        list(APPEND _libraries Qt6::Core)
    endif()
    if(kind MATCHES "WIDGETS")
        list(APPEND _headers ${_siteharvest_pch_qt_widgets})
        list(APPEND _libraries Qt6::Widgets)
    endif()
    if(kind MATCHES "^TESTS")
        list(APPEND _headers ${_siteharvest_pch_tests})
        list(APPEND _libraries GTest::gtest GTest::gmock)
    endif()
    set(${headers_var} ${_headers} PARENT_SCOPE)
    set(${libraries_var} ${_libraries} PARENT_SCOPE)
endfunction()

function(_siteharvest_pch_flags target)
    # GCC 12 inlines std::string's copies differently once the headers come precompiled,
    # and then reports writes past the end inside its own char_traits (GCC bugs 105329 and
    # 105651, mended in 13). The plain builds (the package's) keep both warnings.
    target_compile_options(${target} PRIVATE
        "$<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-array-bounds;-Wno-stringop-overflow>")
endfunction()

function(siteharvest_precompile target kind)
    cmake_parse_arguments(_arg "OWN" "" "" ${ARGN})
    if(NOT kind MATCHES "^(STD|QT_CORE|QT_WIDGETS|TESTS|TESTS_WIDGETS)$")
        message(FATAL_ERROR "siteharvest_precompile: unknown kind ${kind}")
    endif()
    _siteharvest_pch_kind(${kind} _headers _libraries)
    if(_arg_OWN)
        get_target_property(_sources ${target} SOURCES)
        list(LENGTH _sources _count)
        if(_count GREATER 2)
            _siteharvest_pch_flags(${target})
            target_precompile_headers(${target} PRIVATE ${_headers})
        endif()
        return()
    endif()
    _siteharvest_pch_flags(${target})
    string(TOLOWER "siteharvest_pch_${kind}" _shared)
    if(NOT TARGET ${_shared})
        set(_source ${PROJECT_BINARY_DIR}/${_shared}.cpp)
        file(CONFIGURE OUTPUT ${_source} CONTENT "// Only the precompiled header of this kind is built here.\n")
        add_library(${_shared} STATIC EXCLUDE_FROM_ALL ${_source})
        target_link_libraries(${_shared} PRIVATE ${_libraries})
        _siteharvest_pch_flags(${_shared})
        target_precompile_headers(${_shared} PRIVATE ${_headers})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${_shared})
endfunction()
