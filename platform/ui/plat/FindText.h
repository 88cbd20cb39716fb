#pragma once
// The standard find dialog: modeless, with the text, "Match whole word only", "Match case" and the
// direction; each press of "Find Next" reports the current choices through OnFind.
#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace plat {

class FindTextDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindTextDialog(QWidget* parent = nullptr);

    QString findText() const;
    void setFindText(const QString& text);
    bool matchCase() const;
    bool wholeWord() const;
    bool down() const;
    void setDown(bool down);

    // Shows the dialog without making it modal, or brings it forward.
    void execute();
    // Presses "Find Next".
    void findNext();

    std::function<void(FindTextDialog&)> OnFind;

    QLineEdit* Edit = nullptr;
    QCheckBox* WholeWord = nullptr;
    QCheckBox* MatchCase = nullptr;
    QRadioButton* Up = nullptr;
    QRadioButton* Down = nullptr;
    QPushButton* FindNext = nullptr;
};

} // namespace plat
