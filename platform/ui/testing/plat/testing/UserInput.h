#pragma once
// What a user does to a form's editors, with the signals the user's own actions give (a choice
// made, a box clicked, keys typed). A form's code setting an editor gives none of them, and the
// form's record counts only what the user did as an entry.
#include "GuiTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <string>

namespace plat::testing {

// The user picks item `index` of the combo box.
inline void choose(QComboBox* combo, int index)
{
    if (!combo)
        return;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The user picks the item whose text is `text` (nothing when there is none).
inline void choose(QComboBox* combo, const QString& text)
{
    if (combo)
        if (const int i = combo->findText(text); i >= 0)
            choose(combo, i);
}

inline void choose(QComboBox* combo, const std::string& text)
{
    choose(combo, QString::fromStdString(text));
}
inline void choose(QComboBox* combo, const char* text)
{
    choose(combo, QString::fromUtf8(text));
}

// The user replaces the edit's text by typing (an empty text: the user deletes what it held).
inline void type(QLineEdit* edit, const QString& text)
{
    if (edit)
        typeText(edit, text.toStdString());
}

inline void type(QLineEdit* edit, const std::string& text)
{
    type(edit, QString::fromStdString(text));
}
inline void type(QLineEdit* edit, const char* text)
{
    type(edit, QString::fromUtf8(text));
}

// The user clicks the box until it shows `ticked` (a box the user cannot click stays as it is).
inline void tick(QCheckBox* box, bool ticked = true)
{
    if (!box || !box->isEnabled())
        return;
    const Qt::CheckState want = ticked ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < 3 && box->checkState() != want; ++i)
        box->click();
}

} // namespace plat::testing
