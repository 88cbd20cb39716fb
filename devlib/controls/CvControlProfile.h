#pragma once
// How a variant's OID-bound controls differ from the library's: the texts and behaviour of the
// input rules, which rows get split edits, which rule each row gets and how expression results
// are stored. A session's traits select a profile (CvSessionTraits::controls); without one the
// controls behave as the library's.
#include <devlib/core/CvExpression.h>
#include <devlib/core/OidDescriptor.h>

#include <cstdint>
#include <string>
#include <vector>

class QWidget;

namespace devlib {

class CvEditConstraint;

// The input rules' messages and how they treat a text longer than its rule allows.
struct CvEditRuleSet {
    const MessageEntry* messages; // 1 too long ([MAXLEN]), 2 wrong length ([LEN]), 3 out of range ([MIN], [MAX])
    const char* caption;          // caption of their boxes; null: the application's
    bool cutWhileTyping;          // typing beyond the length cuts the text with a beep
    bool leavingCutsOne;          // leaving a too-long text cuts its last character with a beep, no box
};
extern const CvEditRuleSet kLibraryEditRules;

// Adds the input rule of one row, by its display type, to the row's editors.
using CvRowRuleFn = void (*)(CvEditConstraint& rules, const OidDescriptor& row, const std::vector<QWidget*>& editors,
                             int length, double minimum, double maximum, bool exact);
// The result text of an expression for a row; false: nothing is stored (the record keeps its
// previous result).
using CvExpressionResultFn = bool (*)(const std::string& typeName, uint8_t displayType, bool writeSide, double value,
                                      std::string& out);

struct CvControlProfile {
    const CvEditRuleSet* editRules = &kLibraryEditRules;
    // Rows of MAC and binary display types get split edits (a panel of edits, further edits);
    // without it only address and time-ticks rows do, and a panel of any other row stays alone.
    bool splitsMacAndBinary = true;
    CvRowRuleFn rowRule = nullptr;                   // null: the library's
    CvExpressionResultFn expressionResult = nullptr; // null: the library's
    // Selecting a list item copies its cells into the listed rows' value texts as well as into
    // the editors; the library's list fills the editors only.
    bool selectionIntoRows = false;
};

// The profile of the program's session, or the library's.
const CvControlProfile& ActiveControlProfile();

} // namespace devlib
