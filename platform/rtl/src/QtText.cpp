/*
 * Tries strict UTF-8 first and reads the whole text again as Latin-1 on any error, never mixing
 * the two within one text.
 */
#include "plat/QtText.h"

#include <QStringDecoder>

namespace plat {

QString toQ(const std::string& s)
{
    // Stateless makes a sequence cut off at the end of the text an error instead of a state kept
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

QString toQ(const char* s)
{
    return s ? toQ(std::string(s)) : QString();
}

std::string fromQ(const QString& s)
{
    const QByteArray bytes = s.toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace plat
