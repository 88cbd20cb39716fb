/*
 * Builds a registry entry by moving the texts and pictures, passed by value, into place.
 */
#include "CImageItem.h"

namespace netmgr {

CImageItem::CImageItem(int imageIndex, NodePicture bitmap, std::string oid, std::string name, NodePicture icon)
    : ImageIndex(imageIndex), Name(std::move(name)), OID(std::move(oid)), Bitmap(std::move(bitmap)),
      Icon(std::move(icon))
{}

} // namespace netmgr
