#pragma once
// The table the walk benchmarks walk, as snmpsimd data: per row an integer index, a text and a
// counter (columns 1 to 3 of the entry), in OID order.
#include <ostream>
#include <string>

namespace orvbench {

inline void writeWalkTable(std::ostream& out, const std::string& entry, int rows)
{
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= rows; ++row) {
            out << entry << '.' << column << '.' << row << '|';
            if (column == 1)
                out << "2|" << row << '\n';
            else if (column == 2)
                out << "4|port " << row << '\n';
            else
                out << "65|" << row * 1000 << '\n';
        }
}

} // namespace orvbench
