#pragma once
// In-process drags between the suite's views: the drag data names its source control by a token
// known only to this process, so a drop from another program never yields a control pointer.
class QMimeData;
class QObject;
class QString;

namespace plat::detail {

const QString& dragMimeType();
QMimeData* makeDragMime(QObject* source);
// The control the drag started from, or null when the data did not come from this process.
QObject* dragSourceOf(const QMimeData* mime);

} // namespace plat::detail
