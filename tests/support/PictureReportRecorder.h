#pragma once

#include "alarm/PictureStore.h"

#include <QStringList>

// Records the names of the pictures that could not be loaded, in place of the
// reporter the program installs, for the lifetime of the recorder.
class PictureReportRecorder final : public PictureReporter
{
public:
    PictureReportRecorder() { m_previous = PictureStore::instance().setReporter(this); }
    ~PictureReportRecorder() override { PictureStore::instance().setReporter(m_previous); }
    Q_DISABLE_COPY_MOVE(PictureReportRecorder)

    void pictureNotLoaded(const QString &name) override { names << name; }

    QStringList names;

private:
    PictureReporter *m_previous = nullptr;
};
