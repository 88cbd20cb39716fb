#pragma once
// The tests' way into a form record's marks: what the controls alone do in the programs (a value
// answered by the agent, an entry the user typed) done directly, to try the record and the
// controls in isolation.
#include <devlib/core/CvFormRecord.h>

#include <string>
#include <utility>
#include <vector>

namespace devlib {

struct CvRecordTestAccess {
    static void Answered(CvPageRecord& page, const OidDescriptor* table, const std::vector<int>& rows)
    {
        page.Answered(table, rows);
    }
    static void AddLine(CvPageRecord& page, const void* key, std::vector<CvField> cells)
    {
        page.AddLine(key, std::move(cells));
    }
    static void Give(CvPageRecord& page, int row, std::string value)
    {
        page.give(row, std::move(value), CvOrigin::Typed);
    }
    static void Take(CvPageRecord& page, int row, const CvField& field) { page.Take(row, field); }
    static void Written(CvPageRecord& page, const std::vector<int>& rows) { page.Written(rows); }
    // What the user would have typed into the row's editors, in the record and the row's value.
    template <typename Control>
    static void Enter(Control& control, int row, const std::string& value)
    {
        Give(control.Record(), row, value);
        OidDescriptor* table = control.Table();
        if (table && row >= 0 && row < CountDescriptors(table) && table[row].value) {
            *table[row].value = value;
            table[row].unknown = false;
        }
    }
};

} // namespace devlib
