/*
 * Marks drag data as coming from this process and finds the control it came from. Starting a drag
 * remembers the source and puts just a process token into the mime data; looking a source up
 * checks that token before the remembered pointer is handed out. One source is remembered at a
 * time, so a newer drag also changes the answer for older data.
 */
#include "DragSource.h"

#include <plat/Events.h>

#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>

namespace plat::detail {

namespace {

QPointer<QObject>& currentSource()
{
    // A QPointer turns null when the control is destroyed, so data that outlives its source yields
    // null.
    static QPointer<QObject> s;
    return s;
}

const QByteArray& processToken()
{
    static const QByteArray token = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    return token;
}

} // namespace

const QString& dragMimeType()
{
    static const QString type = QStringLiteral("application/x-orvanto-drag-source");
    return type;
}

QMimeData* makeDragMime(QObject* source)
{
    currentSource() = source;
    auto* mime = new QMimeData;
    mime->setData(dragMimeType(), processToken());
    return mime;
}

QObject* dragSourceOf(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(dragMimeType()) || mime->data(dragMimeType()) != processToken())
        return nullptr;
    return currentSource().data();
}

} // namespace plat::detail

namespace plat {

QObject* dragSource(const QMimeData* mime)
{
    return detail::dragSourceOf(mime);
}

QMimeData* dragData(QObject* source)
{
    return detail::makeDragMime(source);
}

void notifyEndDrag(const QMimeData* mime, QObject* target, QPoint pos)
{
    QObject* source = detail::dragSourceOf(mime);
    auto* control = dynamic_cast<const EndDragSource*>(source);
    // A null source ends here too, since dynamic_cast of null gives null.
    if (!control)
        return;
    // A copy: the handler may replace the control's OnEndDrag while it runs.
    const EndDragEvent handler = control->endDragEvent();
    if (handler)
        handler(source, target, pos);
}

} // namespace plat
