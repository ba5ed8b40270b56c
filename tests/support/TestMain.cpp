#include <QApplication>
#include <gtest/gtest.h>

// Every test runs inside a QApplication, on the offscreen platform unless the
// test environment says otherwise, so that widgets and event loops work.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
