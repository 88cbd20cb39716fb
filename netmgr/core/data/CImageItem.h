#pragma once
// One entry of the node icon registry: image index (its position in the registry), name,
// sysObjectID of the device module it belongs to ("0" for built-in and company icons) and the
// pictures: the icon shown in the tree and list panes and the bitmap drawn on topology maps.
#include <memory>
#include <string>

class QImage; // only held here: users of the model need no Qt Gui headers

namespace netmgr {

using NodePicture = std::shared_ptr<const QImage>;

class CImageItem {
public:
    CImageItem(int imageIndex, NodePicture bitmap, std::string oid, std::string name, NodePicture icon = {});

    int GetImageIndex() const { return ImageIndex; }
    std::string GetName() const { return Name; }
    std::string GetOID() const { return OID; }
    // Shared, not copied: every holder sees the same picture.
    NodePicture GetBitmap() const { return Bitmap; }
    NodePicture GetIcon() const { return Icon; }

private:
    int ImageIndex;
    std::string Name;
    std::string OID;
    NodePicture Bitmap;
    NodePicture Icon;
};

} // namespace netmgr
