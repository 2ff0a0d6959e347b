#pragma once

namespace test_support {

// This process's id, for names of temporary folders that tests running side by side
// must not share. Kept out of the tests' own files: Qt's headers define `slots`, a name
// the code uses.
long long process_id();

} // namespace test_support
