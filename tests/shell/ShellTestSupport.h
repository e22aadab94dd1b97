#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QSize>
#include <QTest>

#include "shell/FormPlacement.h"
#include "shell/SolvaneApplication.h"

// A Qt Test main that runs the test object under the program's own application object, so that
// its default error handler and message-box service are those of the program.
#define SOLVANE_QTEST_MAIN(TestObject)          \
    int main(int argc, char* argv[]) {          \
        SolvaneApplication app(argc, argv);     \
        TestObject test;                        \
        return QTest::qExec(&test, argc, argv); \
    }

// Fixes the primary display's size for the lifetime of the object.
class FixedScreenSize {
public:
    explicit FixedScreenSize(QSize size) { SetScreenSizeForTesting(size); }
    ~FixedScreenSize() { SetScreenSizeForTesting(std::nullopt); }
};

// Runs the deletions that closed windows asked for.
inline void RunDeferredDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
