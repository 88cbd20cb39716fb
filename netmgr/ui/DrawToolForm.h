#pragma once
// The drawing tool bar of the topology maps, docked above the main window's panes. Its "Tool" page
// arms the drawing tools of the active map window (links with their pen, networks, texts,
// multi-select, mark-and-move; the shape buttons are hidden); its "User Define" page holds up to
// 15 user-defined pictures that the user drags onto maps. The pictures live in the folder
// PublicUserDefineObj below the topology folder: Pic<n>.jpg each, and the record file
// PublicUDObjCreator.Data (a list of 20-byte records, record 0 the header with the last id issued).
#include "FormHosts.h"

#include <plat/Color.h>
#include <plat/Form.h>

#include <QImage>
#include <QLabel>

#include <map>
#include <string>

class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace netmgr {

class TMapWindow;

inline constexpr int kMaxUserObjects = 15;
inline constexpr const char* kUserObjectFolder = "PublicUserDefineObj";
inline constexpr const char* kUserObjectFileName = "PublicUDObjCreator.Data";

// A user-defined picture on the tool bar: a drag source for the maps.
class UserObjectPicture : public QLabel {
    Q_OBJECT
public:
    UserObjectPicture(const QImage& image, QWidget* parent);
    const QImage& Image() const { return image_; }
    std::function<void(UserObjectPicture*)> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QImage image_;
    QPoint pressAt_;
    bool pressed_ = false;
};

class TDrawToolForm : public plat::Form {
    Q_OBJECT
public:
    explicit TDrawToolForm(DrawToolHost& main, QWidget* owner = nullptr);

    QTabWidget* PageControl1 = nullptr;
    QToolBar* DrawToolBar = nullptr;   // page "Tool"
    QToolBar* PublicToolBar = nullptr; // page "User Define"
    QMenu* PopupMenu1 = nullptr;       // the line menu
    QMenu* UDFPopupMenu = nullptr;     // "Delete" of a picture
    // The eleven drawing buttons by name (kDrawingButtonNames), ToolButton7 among them.
    std::map<std::string, QAction*> Buttons;

    // 0 at start; 1 solid, 2 dash, 3 dot, 4 dash-dot; -1 after a width item.
    int LineStyle = 0;
    int LineWidth = 7;
    plat::TColor BrushColor = plat::clWhite; // brush colour of new shapes
    UserObjectPicture* ClickedPicture = nullptr;

    void EnableTools() { SetToolsEnabled(true); }
    void DisableTools() { SetToolsEnabled(false); }
    void LoadUserObjects();
    void NewUserObject();
    void DeleteUserObject();
    // A line menu item: "Solid", "Dash", "Dot", "DotDash", "2" .. "6".
    void LineMenuClick(const std::string& item);

    // The folder of the user-defined objects (below the topology folder, with a separator).
    std::string UserObjectPath() const;

private:
    TMapWindow* ActiveMap() const;
    void SetToolsEnabled(bool on);
    UserObjectPicture* AddPicture(const QImage& image, int fileNo, int height);
    bool WriteRecords(std::string* error) const;
    DrawToolHost& main_;
};

} // namespace netmgr
