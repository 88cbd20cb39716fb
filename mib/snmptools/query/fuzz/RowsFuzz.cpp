// The readers of the MIB database's row texts the query window and the OID Table window take in:
// INDEX clauses, named-number lines and received values shown as cells. No crash, and a label
// table that reads back gives the lines it came from.
#include <mib/snmptools/query/OidTableSource.h>
#include <mib/snmptools/query/QueryTable.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace snmpquery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const IndexItem& item : ParseIndexClause(text))
        (void)TypeCodeOf(item.mibSyntax, item.name);

    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    CvOptionList list;
    std::string message;
    if (ParseNamedNumbers(lines, list, message)) {
        if (list.count() != int(lines.size()))
            std::abort();
        for (int i = 0; i < list.count(); ++i) {
            const std::string& line = lines[std::size_t(i)];
            const std::size_t close = line.find(')', line.find('(') + 1);
            // Leading zeros of the number are not kept.
            const std::string label = line.substr(0, line.find('('));
            if (OptionItemText(list.at(i)).rfind(label + "(", 0) != 0 || close == std::string::npos)
                std::abort();
        }
        QueryTable table;
        QueryEntry e;
        e.oid = "1.3";
        e.name = "x";
        e.options = &list;
        table.entries.push_back(e);
        (void)OidTableSource("n", table);
    }
    for (int syntax : {2, 3, 73, 75}) {
        bool bad = false;
        (void)ValueText(text, syntax, &list, bad);
    }
    return 0;
}
