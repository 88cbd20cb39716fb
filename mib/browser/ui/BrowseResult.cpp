/*
 * Fills a QueryContext with the database, callbacks, texts and switches the shared query window
 * needs, then moves it into a new window, shows that and returns it. The window reads the tree
 * selection and writes its address and communities back through the callbacks. Opening also
 * installs a sink, so that send failures raised elsewhere in the browser reach this window's
 * status line.
 */
#include "BrowseResult.h"

#include "AddTableForm.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <mib/browser/query/BrowserQueryAgent.h>
#include <mib/browser/query/BrowserValues.h>
#include <mib/snmptools/query/QueryForm.h>
#include <plat/QtText.h>

#include <QLineEdit>
#include <QPointer>

namespace maskell {

namespace {

// The list's colour (blue CB, green C0, red B4).
constexpr plat::TColor kListColor = 13352884;

} // namespace

snmpquery::Tbrowser_form* OpenBrowseResult(const BrowseResultSource& source, int view)
{
    snmpquery::QueryContext ctx;
    ctx.db = source.db;
    ctx.selection = source.selection;
    ctx.loadText = [](const std::string& key) { return appwindows::ReadKeyValue(key, appwindows::kCurrentValue); };
    ctx.saveText = [](const std::string& key, const std::string& text) {
        appwindows::WriteKeyValue(key, appwindows::kCurrentValue, text);
    };
    ctx.takeMainFields = source.takeToolBar;
    // The edits are held as QPointers because the window has no owner and may outlive them; a
    // destroyed edit is skipped. An empty text is skipped too, so a blank field does not wipe the
    // entry in the main window.
    ctx.mainFields = [agent = QPointer<QLineEdit>(source.agentEdit), read = QPointer<QLineEdit>(source.readEdit),
                      write = QPointer<QLineEdit>(source.writeEdit)](const std::string& a, const std::string& r,
                                                                     const std::string& w) {
        for (auto [edit, text] : {std::pair{agent, &a}, {read, &r}, {write, &w}})
            if (edit && !text->empty())
                edit->setText(plat::toQ(*text));
    };
    // One session for the window; its set dialogs send through it.
    auto share = std::make_shared<BrowserSessionShare>();
    // The share is captured by value, so it stays alive with the factory after this function
    // returns.
    ctx.newAgent = [share] { return std::make_unique<BrowserQueryAgent>(share); };
    ctx.printFolder = source.baseFolder;
    ctx.dialect = &BrowserDialect();
    ctx.caption = "Browse Result";
    ctx.noSelectionText = "No seleceted object";
    ctx.tableListingText = "List data...";
    ctx.getOkText = "Query OK";
    ctx.interruptedText = "Query interrupped";
    ctx.setOkText = "Set OK";
    ctx.setTableOkText = "Set OK!";
    ctx.emptyFieldsText = "Some checked fileds are empty";
    ctx.singleStatus = true;
    ctx.upDowns = true;
    ctx.gridLines = false;
    ctx.listColor = kListColor;
    ctx.checkCommunities = true;
    ctx.editableWriteCommunity = true;
    ctx.sendErrorsToStatus = true;
    auto* window = new snmpquery::Tbrowser_form(nullptr, view, std::move(ctx));
    // While the window is open, the add dialog's send failures go to its status line.
    QPointer<snmpquery::Tbrowser_form> guarded(window);
    // After the window is destroyed the guard is null and the sink answers false, which sends the
    // text to a message box instead.
    SetSendErrorSink([guarded](const std::string& text) {
        if (!guarded)
            return false;
        guarded->ShowStatus(3, text);
        return true;
    });
    window->showForm();
    return window;
}

} // namespace maskell
