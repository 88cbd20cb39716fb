#pragma once
// An installation of the suite for the tests of its programs, laid out as scripts/install.sh lays it
// out: the built programs (linked, not copied), the configuration files, the machine registry and
// the MIB database.
#include <tests/support/TestSupport.h>

#include <cstdint>
#include <string>
#include <vector>

namespace programtest {

class Installation {
public:
    Installation();
    std::string bin(const std::string& name) const { return dir_.file("bin/" + name); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Files of the installation that process `pid` left half written ("<name>.tmp<pid>...").
    std::vector<std::string> halfWritten(int pid) const;

private:
    orvtest::TempDir dir_;
};

// A mask of process `pid`'s signals from its status ("SigIgn", "SigCgt", ...): bit n-1 is signal n.
uint64_t SignalMask(int pid, const std::string& field);

} // namespace programtest
