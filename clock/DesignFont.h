#pragma once

#include <QFont>
#include <QString>

// A font as the window designs name it: a family and a character height in
// pixels. The families (Arial, Arial Black, MS Sans Serif) may be missing on
// Linux; Qt then draws with the nearest face, and asking for the black weight
// keeps "Arial Black" heavy when a plain family stands in for it.
inline QFont designFont(const QString &family, int pixelHeight, bool italic = false)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setItalic(italic);
    if (family.endsWith(QLatin1String(" Black"), Qt::CaseInsensitive))
        font.setWeight(QFont::Black);
    return font;
}
