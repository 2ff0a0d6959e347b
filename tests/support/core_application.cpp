#include "support/core_application.h"

#include <QCoreApplication>

namespace test_support {

void ensure_core_application() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "siteharvest_test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives for the rest of the test program
}

} // namespace test_support
