/*
 * Builds the stay-on-top search dialog and runs its search over one module tree. Enter or the Find
 * button leads to Search, which hands the text and options to OnSearch; FindInModuleTree takes the
 * same values and reads and sets the dialog's find-next mode. That mode carries a search on past
 * the last hit, and Open clears it whenever the hidden dialog is shown again.
 */
#include "FindDialog.h"

#include "TreeWindow.h"

#include <plat/Dialogs.h>
#include <plat/QtText.h>
#include <plat/TreeView.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace mibtree {

TForm_Find::TForm_Find(QWidget* owner) : plat::Form(owner)
{
    setObjectName("Form_Find");
    setCaption("MIB Tree : Find");
    setBorderStyle(plat::bsDialog);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setClientSize(368, 97);

    auto* grid = new QGridLayout(client());
    grid->addWidget(new QLabel("Object Name : ", client()), 0, 0);
    ED_Find = new QLineEdit(client());
    ED_Find->setObjectName("ED_Find");
    grid->addWidget(ED_Find, 0, 1, 1, 2);
    BT_Find = new QPushButton("&Find", client());
    BT_Find->setObjectName("BT_Find");
    BT_Find->setEnabled(false);
    BT_Find->setDefault(true);
    grid->addWidget(BT_Find, 0, 3);

    auto* direction = new QGroupBox("Direction", client());
    auto* dirLayout = new QHBoxLayout(direction);
    DirectionUp = new QRadioButton("UP", direction);
    DirectionDown = new QRadioButton("Down", direction);
    DirectionDown->setChecked(true);
    dirLayout->addWidget(DirectionUp);
    dirLayout->addWidget(DirectionDown);
    grid->addWidget(direction, 1, 0, 2, 2);
    CheckBox1 = new QCheckBox("&Match Case", client());
    CheckBox2 = new QCheckBox("Match Whole Word", client());
    grid->addWidget(CheckBox1, 1, 2);
    grid->addWidget(CheckBox2, 2, 2);
    BT_Close = new QPushButton("Cancel", client());
    BT_Close->setObjectName("BT_Close");
    grid->addWidget(BT_Close, 1, 3);

    connect(ED_Find, &QLineEdit::textChanged, this, [this](const QString& t) { BT_Find->setEnabled(!t.isEmpty()); });
    // Enter obeys the button's state, so an empty text is not searched from the keyboard either.
    connect(ED_Find, &QLineEdit::returnPressed, this, [this] {
        if (BT_Find->isEnabled())
            Search();
    });
    connect(BT_Find, &QPushButton::clicked, this, [this] { Search(); });
    connect(BT_Close, &QPushButton::clicked, this, [this] { Cancel(); });
    // Remembers the text at each showing, so that Cancel can undo typing that was never searched.
    OnShow = [this](QObject*) { shownText_ = text(); };
    doCreate();
}

std::string TForm_Find::text() const
{
    return plat::fromQ(ED_Find->text());
}
int TForm_Find::direction() const
{
    return DirectionUp->isChecked() ? 0 : 1;
}
bool TForm_Find::matchCase() const
{
    return CheckBox1->isChecked();
}
bool TForm_Find::wholeWord() const
{
    return CheckBox2->isChecked();
}

void TForm_Find::setNextMode(bool on)
{
    nextMode_ = on;
    BT_Find->setText(on ? "Find &Next" : "&Find");
}

void TForm_Find::Open(QWidget* mainWindow)
{
    if (!isVisible()) {
        if (mainWindow) {
            const QRect g = mainWindow->frameGeometry();
            // Integer division: a main window at left 100 and 900 wide puts the dialog at x = 400.
            move(g.left() + g.width() / 3, g.top() + g.height() / 3);
        }
        // A fresh opening starts in find-first mode, in which the selected node itself is tested
        // too.
        setNextMode(false);
        showForm();
    } else {
        activateWindow();
        raise();
    }
    ED_Find->setFocus();
}

void TForm_Find::Search()
{
    // Recorded before the handler runs, so Cancel brings back this text even when nothing was
    // found.
    shownText_ = text();
    if (OnSearch)
        OnSearch(text(), direction(), matchCase(), wholeWord());
}

void TForm_Find::Cancel()
{
    // Setting the text fires textChanged, which brings the Find button's state in line with it.
    ED_Find->setText(plat::toQ(shownText_));
    closeForm();
}

bool FindLabelMatches(const std::string& label, const std::string& text, bool matchCase, bool wholeWord)
{
    const QString l = plat::toQ(label), t = plat::toQ(text);
    // Both sides are upper-cased for a caseless compare. "ifIn" hits "ifInOctets" as a part, but
    // not as a whole word, because the word here is the entire label.
    if (wholeWord)
        return matchCase ? l == t : QString::compare(l.toUpper(), t.toUpper()) == 0;
    return matchCase ? l.contains(t) : l.toUpper().contains(t.toUpper());
}

void FindInModuleTree(TMDIChild& window, TForm_Find& dialog, const std::string& text, int direction, bool matchCase,
                      bool wholeWord, bool closeAfterUpMiss)
{
    // The search runs over the whole module, also while its tree is filling.
    window.FinishFill();
    plat::TreeView& tree = *window.MibTree;
    const int step = direction == 1 ? 1 : -1;
    int at = 0;
    if (plat::TreeNode* sel = tree.selected()) {
        at = sel->absoluteIndex();
        // The selected node is usually the last hit, so find-next leaves it out: from index 7 the
        // search begins at 8 going down and at 6 going up. Without the step it would stop at the
        // same node again.
        if (dialog.nextMode())
            at += step;
    }
    const int count = tree.items().count();
    // Both bounds are needed, as an upward search ends at -1 and a downward one at count.
    for (; at >= 0 && at < count; at += step) {
        plat::TreeNode* n = tree.items().item(at);
        if (!FindLabelMatches(n->text(), text, matchCase, wholeWord))
            continue;
        tree.setSelected(n);
        n->makeVisible();
        // Runs the window's click handling for the new selection, so the pane follows the hit.
        window.MibTreeClick();
        if (!dialog.nextMode())
            dialog.setNextMode(true);
        return;
    }
    plat::ShowMessage("Can't Find " + text + " !");
    if (closeAfterUpMiss && direction != 1)
        dialog.closeForm();
}

} // namespace mibtree
