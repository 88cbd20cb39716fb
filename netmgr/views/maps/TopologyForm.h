#pragma once
// The topology map window: an MDI child of the main window that shows one topology on a drawing
// surface. Devices are dragged onto it from the tree and list panes, user-defined pictures from the
// drawing tool bar; the tool bar's tools draw networks, links, shapes and texts; labels are edited
// in place; a double click on a device starts its module program; a right click opens the map's
// context menu (or the device menu for one device).
#include "OrvantoShapeObject.h"

#include <netmgr/ui/FormHosts.h>
#include <netmgr/ui/Panes.h>

#include <QImage>
#include <QPoint>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLineEdit;
class QMenu;

namespace plat {
class TreeNode;
}

namespace netmgr {

class TTopologyForm : public TMapWindow {
    Q_OBJECT
public:
    explicit TTopologyForm(MapWindowHost& main, QWidget* owner = nullptr);
    ~TTopologyForm() override;

    // ---- components ----
    plat::draw::TcdDrawbox* TopologyDrawbox = nullptr;
    plat::draw::TLayerModule* TopologyLayerModule = nullptr;
    plat::draw::TMarkMove* TopologyMarkMove = nullptr;
    plat::draw::TMultiSelect* MultiSelect1 = nullptr;
    plat::draw::TcdPoints* LinePoint = nullptr; // free ends of links
    plat::draw::TcdPoints* ConPoint = nullptr;  // connection points (slaves of pictures and boxes)
    plat::draw::TcdPoints* ConPointsCreator = nullptr;
    plat::draw::TcdPoints* MapCreator = nullptr; // the background picture
    plat::draw::TLineDepends* CLine = nullptr;
    plat::draw::TLineDepends* VirLineDe = nullptr;     // link rubber band
    plat::draw::TcdLines* VirtualShapeLines = nullptr; // shape rubber band
    plat::draw::TcdLines* VirPictureLines = nullptr;   // network rubber band
    plat::draw::TcdLines* DomainLines = nullptr;       // network pictures
    plat::draw::TcdText* NodeText = nullptr;           // device labels
    plat::draw::TcdText* PublicUDFText = nullptr;      // labels of other objects
    plat::draw::TcdText* StringText = nullptr;         // the text tool
    QLineEdit* TextEdit = nullptr;
    QMenu* TopologyPopupMenu = nullptr;

    // ---- state ----
    std::vector<std::unique_ptr<OrvantoShapeObject>> ShapeObjects;
    bool Activated = false;
    bool ObjectsPredefined = false;
    bool GridOn = false;
    plat::draw::TcdObject* BackgroundObject = nullptr;
    plat::draw::TcdObject* EditedText = nullptr;
    OrvantoShapeObject* EditedShape = nullptr;
    bool LinkToolArmed = false;
    int FoundObjectNo = -1;
    int FoundCreatorNo = -1;
    QPoint MouseDownScreenPoint;
    QPoint MouseDownPoint;
    std::vector<plat::draw::TcdObject*> SelectedObjects;
    std::vector<plat::draw::TcdObject*> CopiedObjects;
    OrvantoShapeObject* ContextObject = nullptr;
    int ContextKind = 0;

    // ---- TMapWindow ----
    bool IsDeviceOnMap(int deviceID) const override;
    void MarkDevice(int deviceID) override;
    void ShowDeviceIcon(int deviceID, int imageIndex) override;
    void UpdateZoomMenu() override;
    void SetViewScale(double scale) override;
    void EndTextEdit() override;
    void ArmLinkTool() override;
    void SetLinkPen(int lineStyle, int width) override;
    void ArmDomainTool() override;
    void ArmShapeTool(int shapeType) override;
    void ActivateTextTool() override;
    void ActivateMultiSelect() override;
    void ActivateMarkMove() override;

    // ---- background and view settings stored with the map ----
    int BackgroundWidth = 100; // size of the background object, drawing units
    int BackgroundHeight = 100;
    std::string BackgroundFileExt;                // ".jpg", ".bmp" or empty: no picture
    std::vector<std::uint8_t> BackgroundFileData; // the picture file's bytes, stored as they are
    QImage BackgroundImage;                       // what MapCreator's object shows
    // Takes a picture file's bytes as the background picture (not yet shown on the map); false,
    // and nothing changes, when they are no picture.
    bool SetBackgroundPicture(const std::string& ext, std::vector<std::uint8_t> file);

    // ---- storing and reopening ----
    void PrepareStore() override;
    MapStoredForm StoredForm() override;
    void LoadStoredForm(const MapStoredForm& form) override;
    void RemoveDeviceFromMap(int deviceID) override;
    void SetDeviceLabel(int deviceID, const std::string& text) override;
    void ColorSelectedObjects(std::int32_t color) override;
    void StackSelectedObjects(bool toFront) override;

    // Selects a tree node: mode 0 the map node with MapID `id`, mode 1 the device `id` under this
    // topology.
    void SelectInTree(int id, int mode);
    void BuildShapeObjects();
    // The map object whose main object, label or text object is `o`.
    OrvantoShapeObject* ShapeOf(const plat::draw::TcdObject* o) const;

    // Drops (X, Y in drawing units) by their source.
    void TopologyDrawboxDragDrop(QObject* source, int x, int y);
    void DropFromList(int x, int y);
    void DropUserObject(int position, int x, int y);
    void DropFromTree(int x, int y);

    void TopologyMarkMoveObjectDblClick(plat::draw::TcdObject* o);
    void TopologyMarkMoveObjectClickR(plat::draw::TcdObject* o);
    // Sets the context menu's items for the marked objects; false when the device menu opened
    // instead.
    bool BuildContextMenu();
    // A context menu item by name ("Copy", "Paste", "Undo", "Delete", "BringToFront",
    // "SendToBack", "Color", "FontSize", "LineStyle", "ShapeStyle", "Shape", "NewBackgroundPicture",
    // "ModifyBackgroundSize", "RemoveBackgroundPicture", "BackgroundColor", "Grid", and the font
    // sizes "36" .. "66", "Customed").
    QAction* PopupItem(const std::string& name) const;
    // Starts the device's module program (through the main window).
    void RunDeviceModule(int deviceID);
    void TextEditKeyUp(int key);

    // ---- editing: delete, undo, copy, paste, moving, keys, closing ----------------------------
    std::vector<OrvantoShapeObjectData> UndoRecords; // records of deleted map objects (ListIndex set)
    std::vector<CNode> UndoTreeNodes;                // device nodes the deletes took from the tree
    std::vector<plat::draw::TcdCreator*> DeletedCreators;
    std::vector<plat::draw::TcdObject*> PasteSources, PasteTargets;
    QPoint CopyOrigin;
    plat::draw::TcdObject* LinkTargetPoint = nullptr;
    plat::draw::TLineDepends* LinkCreator = nullptr; // made by the last pasted link

    void CopySelection() override;
    // Frees the creators of deleted objects that no map object uses any more (before a save).
    void RemoveUnusedCreators();
    void Copy5Click();
    void Paste3Click();
    void UndoClick();
    void Delete5Click();
    void DeleteSelectedObjects();
    bool SelectionHasDevice();
    void PasteNodes();
    void PasteObjects();
    void TopologyDrawboxKeyUp(int key, Qt::KeyboardModifiers shift);
    void TopologyDrawboxMouseUp();
    void TopologyMarkMoveObjectStartMove();
    void TopologyMarkMoveObjectEndMove();
    void SyncTreeSelection();
    void FormClose();

    // ---- styles, background, scale and grid ---------------------------------------------------
    std::string BackgroundFileName; // the file last chosen as background picture
    bool BackgroundSizeCancelled = false;

    std::int32_t DrawingColor() const override;
    void SetDrawingColor(std::int32_t color) override;
    void ShowGrid(bool on) override;
    void BringToFront1Click();
    void SendToBack1Click();
    void Color1Click();
    // Pen style (psSolid ...) with width 1, or a width (4 .. 16) with the style kept.
    void SetLineStyle(std::optional<std::uint8_t> penStyle, int width);
    void SetShapeStyle(std::uint8_t brushStyle);
    void SetFontSize(int height);
    void Customed1Click();
    void ModifyBackground1Click();
    void ModifyBackgroundPictureClick();
    void RemoveBackgroundPicture1Click();
    void BackgroundColor1Click();
    void Grid1Click();
    // The drawing object the context menu was opened on (for a text its text object) and its
    // creator; null when there is none.
    plat::draw::TcdCreator* ContextCreator() const;
    plat::draw::TcdObject* ContextDrawObject() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormActivate();
    // The creators of the stored records (ShapeRecordList), once, before the drawing is loaded.
    void RestoreCreators();
    void Predefine();
    void BuildDesign();
    void BuildPopupMenu();
    plat::draw::TcdLines* NewPictureCreator(const plat::draw::PictureRef& picture);
    // A device's picture, connection point, label and map object.
    OrvantoShapeObject* PlaceDevice(const CNode& node, QPoint pictureAt, QPoint labelAt);
    // A map object of a kind on a main drawing object (and its connection point, when it has one).
    std::unique_ptr<OrvantoShapeObject> MapObjectOn(plat::draw::TcdObject* main, plat::draw::TcdCreator* creator,
                                                    MapObjectKind kind, int objectID) const;
    OrvantoShapeObject* Append(std::unique_ptr<OrvantoShapeObject> object);
    plat::draw::TcdObject* SlaveOf(plat::draw::TcdObject* master) const;
    void EnableDrawTools();
    void StartTextEdit(plat::draw::TcdObject* text, OrvantoShapeObject* shape, int widthFactor);
    void CLineObjectFound(plat::draw::TcdObject* o, bool& accept);
    void CreateShapeObject(plat::draw::TcdObject* templ);
    void CreateDomainObject(plat::draw::TcdObject* templ);
    void CreateLinkObject(plat::draw::TcdObject* templ);
    void AddTextObject(plat::draw::TcdObject* templ);
    QImage ResolvePicture(const plat::draw::PictureRef& ref) const;

    MapWindowHost& main_;
    // What the background and grid commands use of the main window.
    MapViewHost& view_;
    bool creatorsRestored_ = false;
    const CNode* labelNode_ = nullptr;             // the device whose label is made next
    std::vector<OrvantoShapeObject*> linkTargets_; // map objects a link gesture started or ended on
    std::map<std::string, QAction*> popupItems_;

    // Editing.
    void ConnectEditing();
    void ExtendSelectionByLinks();
    bool CheckNodesInUse();
    bool ConfirmDelete();
    void HideSelectedLabels();
    void RemoveDeletedDeviceNodes();
    void RemoveDeviceTreeNode(int deviceID);
    void RemoveSelectedShapes();
    void RestoreDeletedObjects();
    void DropStaleShapes();
    void UnmarkLinkedConnectPoints();
    void ShowMovedLabels();
    void RemoveUnsavedTreeNodes();
    bool IsCreatorUsed(const plat::draw::TcdCreator* creator) const;
    int FindPasteSource(const plat::draw::TcdObject* o) const;
    plat::draw::TcdObject* ConnectPointOf(const plat::draw::TcdObject* o) const;
    plat::TreeNode* TopologyTreeNode() const;
    void FindBackgroundObject();
    // The map object whose main object (for a Text its text object) is `o`.
    OrvantoShapeObject* MapObjectOf(const plat::draw::TcdObject* o) const;
    // Styles.
    void ConnectStyles();
    void EndBackgroundCommand();
    void Restack(bool toFront);
};

} // namespace netmgr
