#pragma once
// The "OID Table" window: the variable table of the selected MIB node as source text of the
// request layer's static tables, to copy into a program.
#include <plat/Form.h>
#include <plat/db/Database.h>

#include <QFont>

#include <functional>
#include <string>

class QPlainTextEdit;
namespace plat {
class StatusBar;
}

namespace snmpquery {

struct OidTableContext {
    plat::db::Database db;
    // The active tree window's module and selected node; false when there is none.
    std::function<bool(std::string& module, std::string& node)> selection;
    QFont font; // the font chosen for MIB files
};

class TOID_Express : public plat::Form {
    Q_OBJECT
public:
    TOID_Express(QWidget* owner, OidTableContext context);
    ~TOID_Express() override;

    QPlainTextEdit* RichEdit1 = nullptr;
    plat::StatusBar* StatusBar1 = nullptr;

    void ShowStatus(int panel, const std::string& text);
    std::string text() const;

private:
    OidTableContext ctx_;
};

} // namespace snmpquery
