#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

// Files that tests make and read back. A file that cannot be written stops
// the test run at once: every check after it would only mislead.
namespace TestFiles {

inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write %s", qPrintable(path));
    return path;
}

// What the file holds; empty when it cannot be read.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A Windows bitmap of one colour.
inline QString writePicture(const QString &path, int width, int height, Qt::GlobalColor colour = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    if (!image.save(path, "BMP"))
        qFatal("Cannot write the picture %s", qPrintable(path));
    return path;
}

} // namespace TestFiles
