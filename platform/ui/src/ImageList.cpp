/*
 * Keeps an indexed list of pixmaps fitted to one size, and makes icons from them on demand. Each
 * change to the list drops the whole icon cache before it emits changed(), so a slot that asks for
 * an icon gets one from the new images.
 */
#include "plat/ImageList.h"

#include <plat/QtText.h>

#include <QImageReader>

namespace plat {

ImageList::ImageList(int width, int height, QObject* parent) : QObject(parent), width_(width), height_(height) {}

int ImageList::add(const QPixmap& image)
{
    QPixmap p = image;
    // The aspect ratio is kept without padding: in a 16 by 16 list, a 32 by 16 image is stored as
    // 16 by 8. A null image is stored as it is and still takes an index.
    if (!p.isNull() && (p.width() != width_ || p.height() != height_))
        p = p.scaled(width_, height_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    images_.push_back(p);
    icons_.clear();
    emit changed();
    return count() - 1;
}

int ImageList::addFromFile(const std::string& path)
{
    QImageReader reader(toQ(path));
    const QImage img = reader.read();
    // An unreadable file leaves the list unchanged.
    if (img.isNull())
        return -1;
    return add(QPixmap::fromImage(img));
}

bool ImageList::replace(int index, const QPixmap& image)
{
    if (index < 0 || index >= count())
        return false;
    QPixmap p = image;
    if (!p.isNull() && (p.width() != width_ || p.height() != height_))
        p = p.scaled(width_, height_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    images_[static_cast<size_t>(index)] = p;
    icons_.clear();
    emit changed();
    return true;
}

void ImageList::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    // Later images move down by one, so indexes held elsewhere may need adjusting.
    images_.erase(images_.begin() + index);
    icons_.clear();
    emit changed();
}

void ImageList::clear()
{
    images_.clear();
    icons_.clear();
    emit changed();
}

QPixmap ImageList::pixmap(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return images_[static_cast<size_t>(index)];
}

QIcon ImageList::icon(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // A cleared cache differs in size from a non-empty list, which brings back one empty icon per
    // image.
    if (icons_.size() != images_.size())
        icons_.assign(images_.size(), QIcon());
    QIcon& cached = icons_[static_cast<size_t>(index)];
    const QPixmap& p = images_[static_cast<size_t>(index)];
    if (cached.isNull() && !p.isNull())
        cached = QIcon(p);
    return cached;
}

} // namespace plat
