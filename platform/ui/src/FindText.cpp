/*
 * Builds a modeless find dialog that collects the text and options but does no searching itself.
 * Pressing Find Next calls OnFind with the dialog, and the handler reads the text, direction and
 * match options back through the getters. The dialog stays open between searches, and its fields
 * keep their values while it is hidden.
 */
#include "plat/FindText.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace plat {

FindTextDialog::FindTextDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("FindDialog1");
    setWindowTitle("Find");
    setModal(false);
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    auto* label = new QLabel("Fi&nd what:", this);
    Edit = new QLineEdit(this);
    Edit->setObjectName("FindWhat");
    // The buddy makes the label's Alt+N shortcut move the focus to the edit field.
    label->setBuddy(Edit);
    row->addWidget(label);
    row->addWidget(Edit, 1);
    left->addLayout(row);
    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    WholeWord = new QCheckBox("Match &whole word only", this);
    MatchCase = new QCheckBox("Match &case", this);
    checks->addWidget(WholeWord);
    checks->addWidget(MatchCase);
    options->addLayout(checks);
    auto* direction = new QGroupBox("Direction", this);
    auto* dl = new QHBoxLayout(direction);
    Up = new QRadioButton("&Up", direction);
    Down = new QRadioButton("&Down", direction);
    // The two radio buttons share a parent, which makes them exclusive: checking one unchecks the
    // other. setDown relies on this, and down() needs to read only one of them.
    Down->setChecked(true);
    dl->addWidget(Up);
    dl->addWidget(Down);
    options->addWidget(direction);
    left->addLayout(options);
    outer->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    FindNext = new QPushButton("&Find Next", this);
    FindNext->setDefault(true);
    // The field starts empty and textChanged has not fired yet, so the button must be disabled by
    // hand.
    FindNext->setEnabled(false);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(FindNext);
    buttons->addWidget(cancel);
    buttons->addStretch();
    outer->addLayout(buttons);
    connect(Edit, &QLineEdit::textChanged, this, [this](const QString& t) { FindNext->setEnabled(!t.isEmpty()); });
    connect(FindNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

QString FindTextDialog::findText() const
{
    return Edit->text();
}
void FindTextDialog::setFindText(const QString& text)
{
    // A changed text fires textChanged, so this also updates whether Find Next is enabled.
    Edit->setText(text);
}
bool FindTextDialog::matchCase() const
{
    return MatchCase->isChecked();
}
bool FindTextDialog::wholeWord() const
{
    return WholeWord->isChecked();
}
bool FindTextDialog::down() const
{
    return Down->isChecked();
}
void FindTextDialog::setDown(bool d)
{
    (d ? Down : Up)->setChecked(true);
}

void FindTextDialog::execute()
{
    show();
    raise();
    activateWindow();
    Edit->setFocus();
    // With the previous text selected, typing replaces it, while Enter searches for it again.
    Edit->selectAll();
}

void FindTextDialog::findNext()
{
    if (OnFind)
        OnFind(*this);
}

} // namespace plat
