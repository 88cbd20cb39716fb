#pragma once
// Whether a progress window of the MIB programs is up (a compile storing its modules, a tree
// window loading its tree).
#include <mib/progress/ProgressForm.h>

#include <QApplication>

namespace appwindows::testing {

inline bool ProgressWindowShown()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<mibprogress::TProgress_Form*>(top) && top->isVisible())
            return true;
    return false;
}

} // namespace appwindows::testing
