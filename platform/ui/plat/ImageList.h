#pragma once
// Image lists addressed by index, as list views, tree views, tool bars and menus use them.
#include <QIcon>
#include <QObject>
#include <QPixmap>

#include <string>
#include <vector>

namespace plat {

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(int width = 16, int height = 16, QObject* parent = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }
    int count() const { return static_cast<int>(images_.size()); }

    // Appends an image (scaled to the list's size) and returns its index.
    int add(const QPixmap& image);
    // Loads a picture file (BMP, PNG, JPEG, ICO ...); returns its index, or -1 when it cannot be read.
    int addFromFile(const std::string& path);
    // Replaces the image at `index`; false when there is no such index.
    bool replace(int index, const QPixmap& image);
    void remove(int index);
    void clear();

    // The image at `index`; a null pixmap for an index out of range (-1 = none).
    QPixmap pixmap(int index) const;
    // The image as an icon; every caller shares one icon per image, so a tree of many nodes with
    // the same picture holds it once.
    QIcon icon(int index) const;

signals:
    void changed();

private:
    int width_;
    int height_;
    std::vector<QPixmap> images_;
    mutable std::vector<QIcon> icons_; // made on first use; emptied when the images change
};

} // namespace plat
