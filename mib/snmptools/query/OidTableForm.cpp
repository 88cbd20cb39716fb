/*
 * Fills a window with generated table source while it is being constructed: the context names a
 * module and node, the database query builds their table, and the table's text goes into the
 * editor. Messages of the query appear as boxes before the text is set, and the status bar ends up
 * with the outcome and the line count. The selection is asked for once, so a window keeps the node
 * it was opened with.
 */
#include "OidTableForm.h"

#include "OidTableSource.h"
#include "QueryTable.h"

#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/QtText.h>

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace snmpquery {

TOID_Express::TOID_Express(QWidget* owner, OidTableContext context) : plat::Form(owner), ctx_(std::move(context))
{
    setObjectName("OID_Express");
    setCaption("OID Table");
    setPosition(plat::poDesktopCenter);
    resize(640, 480);
    auto* layout = new QVBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    RichEdit1 = new QPlainTextEdit(client());
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    RichEdit1->setFont(ctx_.font);
    layout->addWidget(RichEdit1);
    StatusBar1 = new plat::StatusBar(this);
    setStatusBar(StatusBar1);
    // The count is wider than the other panels, so that it shows whole.
    for (int w : {100, 50, 50, 50, 50})
        StatusBar1->addPanel(w);
    OnClose = [](QObject*, plat::CloseAction& action) { action = plat::caFree; };

    std::string module, node;
    // Without a selection the editor and the status panels stay empty, and the window still opens.
    if (ctx_.selection && ctx_.selection(module, node)) {
        setCaption(caption() + "    Node : " + node);
        snmpquery::QueryTable table;
        snmpquery::BuildReport report;
        try {
            report = snmpquery::BuildQueryTable(ctx_.db, module, node, table);
        } catch (const std::exception& e) {
            // An exception becomes a failed report, so the code below shows its text like other
            // messages and still prints whatever entries the table holds.
            report.ok = false;
            report.status = "Query Failed!";
            report.messages.push_back(e.what());
        }
        for (const std::string& m : report.messages)
            plat::messageBox(m, {}, plat::MsgIcon::Warning, plat::MsgButtons::Ok);
        std::string source = snmpquery::OidTableSource(node, table);
        // The editor would count an empty block after a final line break: "a\nb\n" gives 3 lines,
        // "a\nb" gives 2.
        if (!source.empty() && source.back() == '\n')
            source.pop_back();
        RichEdit1->setPlainText(plat::toQ(source));
        ShowStatus(report.ok ? 1 : 3, report.ok ? std::string() : report.status);
    }
    doCreate();
}

TOID_Express::~TOID_Express() = default;

// Refreshes the line count in panel 0 on each call, so it has to run after the text is set. A
// panel number the bar doesn't have drops the text but still updates the count.
void TOID_Express::ShowStatus(int panel, const std::string& text)
{
    if (plat::StatusPanel* p = StatusBar1->panel(panel))
        p->setText(text);
    StatusBar1->panel(0)->setText("Count : " + std::to_string(RichEdit1->document()->blockCount()));
}

std::string TOID_Express::text() const
{
    return plat::fromQ(RichEdit1->toPlainText());
}

} // namespace snmpquery
