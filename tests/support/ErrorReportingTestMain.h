#pragma once

#include "desktop/ErrorReportingApplication.h"

#include <QTest>

// QTEST_MAIN for widget tests, but with the program's own application class,
// so that a handler's error meets the same event-loop edge as in the program.
#define RESTIQ_TEST_MAIN(TestObject)                       \
    int main(int argc, char *argv[])                       \
    {                                                      \
        ErrorReportingApplication app(argc, argv);         \
        app.setAttribute(Qt::AA_Use96Dpi, true);           \
        TestObject test;                                   \
        QTEST_SET_MAIN_SOURCE_PATH                         \
        return QTest::qExec(&test, argc, argv);            \
    }
