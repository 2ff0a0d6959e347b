// Expansion waits for each suggestion request dispatching the events of its thread, as
// on the window's thread; that needs the program's application object.

#include <gtest/gtest.h>

#include "support/core_application.h"

namespace {

class Application : public testing::Environment {
public:
    void SetUp() override { test_support::ensure_core_application(); }
};

[[maybe_unused]] testing::Environment* const environment = testing::AddGlobalTestEnvironment(new Application);

} // namespace
