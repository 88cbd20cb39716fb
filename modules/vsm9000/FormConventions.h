#pragma once
// What the settings forms of the chassis module share: opening from the main window's menu.
#include <QPointer>

namespace vsm9000 {

// Creates the form (owned by the application), shows it modally and frees it when it closes.
// The form stores itself in its instance pointer.
template <typename T>
void ShowSettingsForm()
{
    QPointer<T> form = new T(nullptr);
    form->showModal();
    delete form.data();
}

} // namespace vsm9000
