/*
 * Shows a two-page tool bar for topology maps, one page with drawing tools and one with the user's
 * own pictures, which can be dragged onto a map. A tool click goes to the map window active at
 * that moment and does nothing without one. The user's pictures live as a record list and a widget
 * list held by the main window, backed by a record file and picture files in the topology folder.
 * Record 0 is a header, so widget entry i - 1 belongs to record i, and loading, adding and
 * deleting all depend on that pairing. The tools start disabled and wait for
 * SetToolsEnabled(true).
 */
#include "DrawToolForm.h"

#include "Panes.h"

#include <netmgr/core/data/TopologyStore.h>
#include <plat/Dialogs.h>
#include <plat/Events.h>
#include <plat/Mdi.h>
#include <plat/Menus.h>
#include <plat/Paths.h>
#include <plat/Pictures.h>
#include <plat/QtText.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMenu>
#include <QMouseEvent>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

#include <fmt/format.h>

#include <cstdio>
#include <set>
#include <vector>

namespace netmgr {

namespace {

// Reads a picture file; a null image when it cannot be read.
QImage ReadPicture(const std::string& path)
{
    QImageReader reader(plat::toQ(path));
    // The pixels are taken as stored: an orientation tag in the file does not turn the picture.
    reader.setAutoTransform(false);
    return reader.read();
}

// The part before ".jpg" must equal the object name set in AddPicture, because DeleteUserObject
// builds the file name from the widget's name. File number 3 gives "Pic3.jpg" here and "Pic3"
// there.
std::string FileOfPicture(int fileNo)
{
    return fmt::format("Pic{}.jpg", fileNo);
}

} // namespace

// ---- a picture of the "User Define" page ---------------------------------------------------------------

UserObjectPicture::UserObjectPicture(const QImage& image, QWidget* parent) : QLabel(parent), image_(image)
{
    // The label stretches the picture to its fixed size, while image_ keeps the full picture for
    // the drag.
    setScaledContents(true);
    if (!image.isNull())
        setPixmap(QPixmap::fromImage(image));
}

// OnMouseDown is called for whichever button is pressed, so a right press also selects the picture
// for the pop-up menu. Only a left press can begin a drag.
void UserObjectPicture::mousePressEvent(QMouseEvent* e)
{
    if (OnMouseDown)
        OnMouseDown(this);
    pressed_ = e->button() == Qt::LeftButton;
    pressAt_ = e->position().toPoint();
    QLabel::mousePressEvent(e);
}

void UserObjectPicture::mouseMoveEvent(QMouseEvent* e)
{
    // Automatic drag: past the system's drag distance the picture is dragged onto a map.
    if (pressed_ && (e->buttons() & Qt::LeftButton) &&
        (e->position().toPoint() - pressAt_).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the drag starts: exec() runs until the drop, and the drag takes the
        // button release. With the flag still set, a later move could start a second drag from the
        // same press.
        pressed_ = false;
        auto* drag = new QDrag(this);
        drag->setMimeData(plat::dragData(this));
        // An empty picture can still be dragged, just without an image at the cursor. The 32 by 32
        // image ignores the original proportions.
        if (!image_.isNull())
            drag->setPixmap(QPixmap::fromImage(image_).scaled(32, 32));
        drag->exec(Qt::CopyAction);
        return;
    }
    QLabel::mouseMoveEvent(e);
}

// ---- the tool bar -------------------------------------------------------------------------------------

TDrawToolForm::TDrawToolForm(DrawToolHost& main, QWidget* owner) : plat::Form(owner), main_(main)
{
    setObjectName("DrawToolForm");
    setBorderStyle(plat::bsNone);
    auto* layout = new QHBoxLayout(client());
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(client());
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);
    layout->addWidget(PageControl1);

    DrawToolBar = new QToolBar;
    DrawToolBar->setObjectName("DrawToolBar");
    DrawToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    DrawToolBar->setIconSize(QSize(20, 20));
    PageControl1->addTab(DrawToolBar, "Tool");
    PublicToolBar = new QToolBar;
    PublicToolBar->setObjectName("PublicToolBar");
    PublicToolBar->setIconSize(QSize(40, 34));
    PageControl1->addTab(PublicToolBar, "User Define");

    struct Tool {
        const char* name;
        const char* text;
        const char* hint;
        bool visible;
        std::function<void()> onClick;
    };
    // The order of the rows matters, because the position of a row is also its picture number in
    // the "DrawTool" list. Each handler asks for the active map at click time, so a change of map
    // window needs no new connections.
    const Tool tools[] = {
        {"LineToolButton", "Line", "Line ", true,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ArmLinkTool();
         }},
        {"DomainToolButton", "Network", "Network", true,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ArmDomainTool();
         }},
        {"RecBitBtn", "Rectangle", "Rectangle", false,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ArmShapeTool(0);
         }},
        {"CirBitBtn", "Circle", "Circle", false,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ArmShapeTool(2);
         }},
        {"RoundRecBitBtn", "Round Rectangle", "Round Rectangle", false,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ArmShapeTool(4);
         }},
        {"EllipseToolButton", "Ellipse", "Ellispe", false,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ArmShapeTool(1);
         }},
        {"BrushStyBtn", "Brush", "Brush Style", false, [] {}},
        {"ToolButton1", "Text", "Text", true,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ActivateTextTool();
         }},
        {"MultiToolButton", "Multi", "Multi Select", true,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ActivateMultiSelect();
         }},
        {"MoveBtn", "Move", "Move", true,
         [this] {
             if (TMapWindow* w = ActiveMap())
                 w->ActivateMarkMove();
         }},
    };
    int image = 0;
    for (const Tool& t : tools) {
        // The shape buttons are not placed on the bar (a hidden action could not be enabled).
        // Buttons show their picture; the hint is the tool tip.
        QAction* a = t.visible ? DrawToolBar->addAction(QString::fromLatin1(t.text))
                               : new QAction(QString::fromLatin1(t.text), this);
        // The count also runs over the hidden tools, so that the later pictures keep their
        // numbers: "Line" has 0, the hidden "Rectangle" 2, "Text" 7 and "Move" 9. The "New" button
        // below goes on with 10.
        a->setIcon(plat::listPicture("DrawTool", image++, t.text));
        // Null for the hidden tools, which are not on the bar and so have no button to size.
        if (QWidget* button = DrawToolBar->widgetForAction(a))
            button->setFixedSize(28, 26);
        a->setObjectName(t.name);
        a->setToolTip(QString::fromLatin1(t.hint));
        a->setEnabled(false);
        // The handler is copied into the connection, because the tools table is gone once the
        // constructor returns.
        connect(a, &QAction::triggered, this, [f = t.onClick] { f(); });
        Buttons[t.name] = a;
    }

    // The line button's drop-down menu of styles and widths.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    std::vector<plat::MenuEntry> lineRows;
    // The texts double as the keys that LineMenuClick looks up, so a changed text must be changed
    // there too. The literals outlive the menu, which makes it fine to capture the pointer.
    for (const char* item : {"Solid", "Dot", "Dash", "DotDash", "2", "3", "4", "5", "6"})
        lineRows.push_back({0, item, item, [this, item] { LineMenuClick(item); }});
    plat::buildMenu(PopupMenu1, lineRows);
    // Opening the menu already switches the active map to its move tool, before a style is chosen.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
        if (TMapWindow* w = ActiveMap())
            w->ActivateMarkMove();
    });
    Buttons["LineToolButton"]->setMenu(PopupMenu1);
    // The button itself arms the line tool, and the arrow beside it opens the menu.
    if (auto* b = qobject_cast<QToolButton*>(DrawToolBar->widgetForAction(Buttons["LineToolButton"])))
        b->setPopupMode(QToolButton::MenuButtonPopup);

    QAction* add = PublicToolBar->addAction(plat::listPicture("DrawTool", 10, "New", 34), "New");
    add->setObjectName("ToolButton7");
    add->setToolTip("New User Define Object");
    add->setEnabled(false);
    connect(add, &QAction::triggered, this, [this] { NewUserObject(); });
    Buttons["ToolButton7"] = add;

    UDFPopupMenu = new QMenu(this);
    UDFPopupMenu->setObjectName("UDFPopupMenu");
    const plat::MenuEntry udfRows[] = {
        {0, "Delete5", "Delete", [this] { DeleteUserObject(); }},
    };
    plat::buildMenu(UDFPopupMenu, udfRows);

    // Must be set before doCreate(), and after the pages are built, since LoadUserObjects puts its
    // pictures on PublicToolBar.
    OnCreate = [this](QObject*) {
        LoadUserObjects();
        LineStyle = 0;
        LineWidth = 7;
    };
    doCreate();
}

TMapWindow* TDrawToolForm::ActiveMap() const
{
    return main_.ActiveMapWindow();
}

// Buttons also holds the hidden tools and the "New" button. Switching PublicToolBar as a whole
// covers the pictures, which are its children and get no mouse input while it is disabled.
void TDrawToolForm::SetToolsEnabled(bool on)
{
    for (const auto& [name, a] : Buttons)
        a->setEnabled(on);
    PublicToolBar->setEnabled(on);
    if (QAction* bar = main_.Item("PublicToolBar"))
        bar->setEnabled(on);
}

// Turns a menu text into a pen for the active map and remembers the choice in LineStyle and
// LineWidth. An unknown text changes nothing. The width items follow 3n - 2, so "2" gives 4 and
// "6" gives 16: choosing "3" stores style -1 and width 7 and passes both to SetLinkPen.
void TDrawToolForm::LineMenuClick(const std::string& item)
{
    // Styled lines are always one unit wide; the width items give solid lines of 4 .. 16 units.
    static const std::map<std::string, std::pair<int, int>> styles = {
        {"Solid", {1, 1}}, {"Dash", {2, 1}}, {"Dot", {3, 1}}, {"DotDash", {4, 1}}, {"2", {-1, 4}},
        {"3", {-1, 7}},    {"4", {-1, 10}},  {"5", {-1, 13}}, {"6", {-1, 16}},
    };
    auto it = styles.find(item);
    if (it == styles.end())
        return;
    LineStyle = it->second.first;
    if (LineStyle != 1)
        LineWidth = it->second.second;
    if (TMapWindow* w = ActiveMap())
        w->SetLinkPen(LineStyle, it->second.second);
}

// The result ends in "/", so callers append a file name directly. With no topology folder it is a
// relative path, which is why NewUserObject checks the folder first.
std::string TDrawToolForm::UserObjectPath() const
{
    std::string path = main_.TopologyFolder().empty() ? std::string() : plat::resolvePath(main_.TopologyFolder());
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + kUserObjectFolder + "/";
}

// Creates the widget on the tool bar, which then owns it. Adding it to Items and raising Count is
// left to the caller, and both callers do so right afterwards.
UserObjectPicture* TDrawToolForm::AddPicture(const QImage& image, int fileNo, int height)
{
    auto* picture = new UserObjectPicture(image, PublicToolBar);
    picture->setObjectName(plat::toQ(fmt::format("Pic{}", fileNo)));
    picture->setFixedSize(40, height);
    picture->setContextMenuPolicy(Qt::CustomContextMenu);
    picture->OnMouseDown = [this](UserObjectPicture* p) { ClickedPicture = p; };
    connect(picture, &QWidget::customContextMenuRequested, this, [this, picture](QPoint at) {
        // Set here as well as on a mouse press, because a context menu can also be asked for from
        // the keyboard and DeleteUserObject works on ClickedPicture.
        ClickedPicture = picture;
        // popup() returns at once, so the picture has left this handler by the time the menu's
        // Delete destroys it.
        UDFPopupMenu->popup(picture->mapToGlobal(at));
    });
    PublicToolBar->addWidget(picture);
    return picture;
}

// Reads the record file and adds one picture for each record after the header. A missing file
// means no pictures yet and gives no message. Items is appended to and not cleared, so it must be
// empty on entry for record i to match entry i - 1.
void TDrawToolForm::LoadUserObjects()
{
    const std::string file = UserObjectPath() + kUserObjectFileName;
    if (!plat::fileExists(file))
        return;
    std::string bytes;
    // Loaded into a local list first, so that an unreadable or malformed file leaves the main
    // window's records as they were.
    TRecordList records = NewSmallRecordList();
    bool ok = plat::readFile(file, bytes, nullptr, kMaxPictureBytes);
    if (ok) {
        try {
            records.LoadFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        } catch (const plat::draw::FormatError&) {
            ok = false;
        }
    }
    if (!ok) {
        plat::ShowMessage(" Open file " + main_.TopologyFolder() + kUserObjectFolder + "/" + kUserObjectFileName +
                          " Error");
        return;
    }
    main_.UserObjects().Records = std::move(records);
    main_.UserObjects().Count = 0;
    // A picture that cannot be read stays as an empty picture, so that pictures keep the places
    // of their records.
    for (int i = 1; i < main_.UserObjects().Records.Count(); ++i) {
        const UserObjectRecord r = DecodeUserObjectRecord(main_.UserObjects().Records.Item<kSmallRecordSize>(i));
        const std::string path = UserObjectPath() + FileOfPicture(r.FileNo);
        QImage image = ReadPicture(path);
        if (image.isNull())
            plat::ShowMessage(" Open file " + path + " Error");
        main_.UserObjects().Items.push_back(AddPicture(image, r.FileNo, 40));
        ++main_.UserObjects().Count;
    }
}

// Writes the complete list held by the main window, not a single change, so callers must update
// Records before calling.
bool TDrawToolForm::WriteRecords(std::string* error) const
{
    const std::vector<std::uint8_t> bytes = main_.UserObjects().Records.SaveToBytes();
    return plat::writeFileAtomic(UserObjectPath() + kUserObjectFileName,
                                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

// Adds a picture chosen by the user. Checks, dialog and picture file come before any change to the
// lists, so that each early return leaves them untouched.
void TDrawToolForm::NewUserObject()
{
    if (main_.TopologyFolder().empty()) {
        plat::ShowMessage(fmt::format("Cannot directory.{}", kUserObjectFolder));
        return;
    }
    if (main_.UserObjects().Count >= kMaxUserObjects) {
        plat::ShowMessage(fmt::format("Maximum number of user define object is {}", kMaxUserObjects));
        return;
    }
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogKind::Open;
    request.filter = "JPG|*.jpg";
    request.initialDir = plat::programDir();
    std::optional<std::string> chosen = plat::fileDialog(this, request);
    if (!chosen)
        return;
    const QImage image = ReadPicture(*chosen);
    if (image.isNull()) {
        plat::ShowMessage(" The Picture have some problems.");
        return;
    }
    // The lowest file number no record uses.
    std::set<int> used;
    for (int i = 1; i < main_.UserObjects().Records.Count(); ++i)
        used.insert(DecodeUserObjectRecord(main_.UserObjects().Records.Item<kSmallRecordSize>(i)).FileNo);
    // Numbers freed by a deletion are used again: with 0, 1 and 3 in use the new picture gets 2,
    // and the first one gets 0. Ids, in contrast, count on from the header.
    int fileNo = 0;
    while (used.count(fileNo))
        ++fileNo;
    const std::string folder = UserObjectPath();
    if (!plat::dirExists(folder) && !plat::makeDirs(folder)) {
        plat::ShowMessage("Cannot directory." + folder.substr(0, folder.size() - 1));
        return;
    }
    // The picture first: the lists and the record file change only once it is there.
    if (!image.save(plat::toQ(folder + FileOfPicture(fileNo)), "JPG")) {
        plat::ShowMessage(" The Picture have some problems. ");
        return;
    }
    // The changes are made in a second list. After the swap below, records holds the old list,
    // ready to be swapped back if the file cannot be written.
    TRecordList records = main_.UserObjects().Records;
    UserObjectRecord header;
    // An empty list first gets its header, with last Id 0, and the first object takes that Id. For
    // the next object the header goes from 0 to 1 and the object gets 1.
    if (records.Count() == 0) {
        header = {0, 1, 0};
        records.Add(EncodeUserObjectRecord(header));
    } else {
        header = DecodeUserObjectRecord(records.Item<kSmallRecordSize>(0));
        ++header.Id;
        auto slot = records.Items(0);
        const SmallRecord encoded = EncodeUserObjectRecord(header);
        std::copy(encoded.begin() + 4, encoded.begin() + 8, slot.begin() + 4); // LastID only
    }
    records.Add(EncodeUserObjectRecord({header.Id, 1, fileNo}));
    // Needed before WriteRecords, which saves the main window's list and not this local one.
    std::swap(records, main_.UserObjects().Records);
    std::string error;
    if (!WriteRecords(&error)) {
        std::swap(records, main_.UserObjects().Records);
        plat::ShowMessage("Save User Define Object Error");
        return;
    }
    main_.UserObjects().Items.push_back(AddPicture(image, fileNo, 34));
    ++main_.UserObjects().Count;
}

// Deletes the picture last pressed, after a question to the user. The widget's object name is the
// link to both its file and its record.
void TDrawToolForm::DeleteUserObject()
{
    UserObjectPicture* picture = ClickedPicture;
    if (!picture)
        return;
    plat::MessageRequest ask;
    ask.text = "Delete the picture maybe will make some topology crash";
    ask.icon = plat::MsgIcon::Warning;
    ask.buttons = plat::MsgButtons::YesNo;
    if (plat::messageBox(ask) != plat::mrYes)
        return;
    const std::string name = plat::fromQ(picture->objectName());
    const std::string file = UserObjectPath() + name + ".jpg";
    if (!plat::fileExists(file))
        return;
    std::remove(file.c_str());
    int found = -1;
    // Starts at 1 to pass over the header. For "Pic2" it finds the record whose file number is 2,
    // wherever that stands in the list.
    for (int i = 1; i < main_.UserObjects().Records.Count() && found < 0; ++i)
        if (fmt::format("Pic{}",
                        DecodeUserObjectRecord(main_.UserObjects().Records.Item<kSmallRecordSize>(i)).FileNo) == name)
            found = i;
    if (found < 0)
        return;
    main_.UserObjects().Records.Delete(found);
    // Record 3 belongs to entry 2, as the header has no widget. Both lists must lose the same
    // picture, or later ones would be paired with the wrong records.
    if (found - 1 < static_cast<int>(main_.UserObjects().Items.size()))
        main_.UserObjects().Items.erase(main_.UserObjects().Items.begin() + (found - 1));
    if (!WriteRecords(nullptr))
        plat::ShowMessage("Save User Define Object Error");
    // Cleared so that no later menu click reaches the deleted widget.
    ClickedPicture = nullptr;
    delete picture;
    PublicToolBar->update();
    --main_.UserObjects().Count;
}

} // namespace netmgr
