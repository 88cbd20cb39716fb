#pragma once
// Test hooks: ORV_* environment variables that make a program report its start, grab or print its
// windows to files, or stop a writer half way. They exist in builds with tests or benchmarks only
// (ORV_TEST_HOOKS); in a product build every hook reads as unset, whatever the environment says.
#include <cstdlib>

namespace plat {

// The hook variable's value, or nullptr when it is unset or the build has no test hooks.
inline const char* testHook(const char* name)
{
#ifdef ORV_TEST_HOOKS
    return std::getenv(name);
#else
    (void)name;
    return nullptr;
#endif
}

} // namespace plat
