#pragma once
// Text between the core's 8-bit std::string and Qt's QString.
// The core keeps text as bytes. For display it is read as UTF-8; bytes that are not valid UTF-8
// (Latin-1 text from an agent, for example) are read as Latin-1 instead of being replaced, so that
// no character is lost. Text typed by the user goes back to the core as UTF-8.
#include <QString>

#include <string>

namespace plat {

QString toQ(const std::string& s);
QString toQ(const char* s);
std::string fromQ(const QString& s);

} // namespace plat
