#pragma once
// The map window's size and font dialogs: Set Background Size (after a new background picture),
// Modify Background Size and Font Size (of a map text). Each is shown modally by its command and
// works on the map window given.
#include <plat/Form.h>

#include <QSize>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace netmgr {

class TTopologyForm;

// One picture pixel is 8/3 drawing units.
QSize PictureRealSize(QSize pixels);
// The background size of a picture at its real size: each side at most 8000, then enlarged in
// proportion until both are at least 1000.
QSize RealBackgroundSize(QSize pixels);
// The message for a typed background width and height, empty when they are taken.
std::string BackgroundSizeError(const std::string& width, const std::string& height);

// Width and height edits (1000 ... 8000), OK and Cancel: what both size dialogs show.
class TBackgroundSizeForm : public plat::Form {
    Q_OBJECT
public:
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // width
    QLabel* Label2 = nullptr;
    QLineEdit* Edit2 = nullptr; // height
    QPushButton* OKBtn = nullptr;
    QPushButton* Button1 = nullptr; // "Cancel"

protected:
    TBackgroundSizeForm(TTopologyForm& map, const char* name, const char* caption, QWidget* owner);
    // Checks the typed size; after a message false and the dialog stays open.
    bool TakeTypedSize();
    void HideGrid();
    TTopologyForm& map_;
};

// Real size of the picture (the map window's new picture) or a typed one.
class TSetBackgroundWidthHeightForm : public TBackgroundSizeForm {
    Q_OBJECT
public:
    TSetBackgroundWidthHeightForm(TTopologyForm& map, QSize picturePixels, QWidget* owner = nullptr);
    QRadioButton* RadioButton1 = nullptr; // the picture's real size
    QRadioButton* RadioButton2 = nullptr; // "Customed"
    void OKBtnClick();
    void Button1Click();

private:
    QSize pixels_;
};

class TModifyBackgroundPictureForm : public TBackgroundSizeForm {
    Q_OBJECT
public:
    explicit TModifyBackgroundPictureForm(TTopologyForm& map, QWidget* owner = nullptr);
    void OKBtnClick();
};

// The font height of the map text the context menu was opened on (20 ... 100).
class TFontSizeForm : public plat::Form {
    Q_OBJECT
public:
    explicit TFontSizeForm(TTopologyForm& map, QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    void OKBtnClick();

private:
    TTopologyForm& map_;
};

} // namespace netmgr
