#pragma once
// Map objects of the topology windows: what the user sees as one object (a device picture with its
// name, a shape, a network picture, a link, a free text) is a main drawing object, a connection
// point that links attach to and a label, tied to the object's record (OrvantoShapeObjectData).
// Records refer to drawing objects by (creator number, object number), so they find the same
// objects again when a stored drawing is loaded.
#include <netmgr/core/data/ShapeRecord.h>
#include <plat/draw/Drawbox.h>

#include <QObject>

#include <cstdint>
#include <memory>

namespace netmgr {

// The text shown when a main object's looks cannot be read into its record.
inline constexpr const char* kShapeDataErrorText = "Set Orvanto Shape Object Data Error";

class OrvantoShapeObject {
public:
    using Object = plat::draw::TcdObject;

    // A map object on its main drawing object (the creator is not kept); the record is empty.
    explicit OrvantoShapeObject(Object* mainObject, plat::draw::TcdCreator* creator = nullptr);
    // A map object of a kind; a Text holds `object` as its text object and ObjectID -1.
    OrvantoShapeObject(Object* object, MapObjectKind kind);
    // A map object from a stored record: its drawing objects are looked up in the layer module,
    // a label is shown again, and the record is refreshed from them. References that no longer
    // resolve leave their member empty.
    static std::unique_ptr<OrvantoShapeObject> RestoreFromRecord(const OrvantoShapeObjectData& record,
                                                                 const plat::draw::TLayerModule& dataModule);

    Object* GetMainObject() const { return MainObject; }
    Object* GetConnectPoint() const { return ConnectPoint; }
    Object* GetLabel() const { return Label; }
    Object* GetTextObject() const { return TextObject; }
    OrvantoShapeObjectData& GetData() { return Data; }
    const OrvantoShapeObjectData& GetData() const { return Data; }
    int GetObjectID() const { return Data.ObjectID; }
    int GetKind() const { return Data.Kind; }
    std::uint8_t GetShapeType() const { return Data.ShapeType; }
    std::uint8_t GetBrushStyle() const { return Data.BrushStyle; }
    int GetPictureNo() const { return Data.PictureNo; }

    void SetKind(int kind) { Data.Kind = kind; }
    void SetObjectID(int id) { Data.ObjectID = id; }
    void SetConnectPoint(Object* point) { ConnectPoint = point; }
    // Also records the label's object number.
    void SetLabel(Object* label);
    void SetIconIndex(int index) { Data.IconIndex = index; }
    void SetPictureNo(int no) { Data.PictureNo = no; }
    void SetColor(int color) { Data.Color = color; }
    void SetShapeType(std::uint8_t type) { Data.ShapeType = type; }
    void SetBrushStyle(std::uint8_t style) { Data.BrushStyle = style; }
    void SetPenWidth(int width) { Data.PenWidth = width; }
    void SetPenStyle(std::uint8_t style) { Data.PenStyle = style; }

    // Refreshes the record from the drawing objects (numbers, pen, brush, colour, font). When the
    // main object's looks cannot be read, shows kShapeDataErrorText and refreshes the rest.
    void UpdateData();
    // Looks the record's three references up again; a member whose object is not found keeps
    // its value.
    void RelinkObjects(const plat::draw::TLayerModule& dataModule);
    // Centres the label under (or on) the main object by kind, shows and redraws it.
    void PlaceLabel();
    void HideLabel();

private:
    OrvantoShapeObject() = default;
    Object* MainObject = nullptr;
    Object* ConnectPoint = nullptr;
    Object* Label = nullptr;
    Object* TextObject = nullptr;
    OrvantoShapeObjectData Data;
};

// The window's own creators that restored creators refer to.
struct MapDesignCreators {
    plat::draw::TcdPoints* ConPoint = nullptr;  // connection points (slave of boxes)
    plat::draw::TcdPoints* LinePoint = nullptr; // free link ends
    plat::draw::TLineDepends* CLine = nullptr;  // its object-found handler goes to links
};

// Makes again the creator a stored record's object was drawn with, under the creator number the
// record carries, owned by `owner` and drawing on `box`: a stretched picture for UserDefined (the
// user-defined object whose id is PictureNo, none when no record of `userObjectRecords` has it)
// and Device (icon IconIndex), a shape, a link or a text creator. Null for a Domain (drawn by the
// window's own creator), an unknown kind, or a number already taken on the box by a creator of
// another kind (then that creator is kept).
plat::draw::TcdCreator* RestoreCreator(const OrvantoShapeObjectData& record, plat::draw::TcdDrawbox& box,
                                       QObject* owner, const MapDesignCreators& design,
                                       const TRecordList& userObjectRecords);

} // namespace netmgr
