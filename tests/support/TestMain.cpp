#include <QCoreApplication>
#include <gtest/gtest.h>

// Every other test runs inside a QCoreApplication, so that timers and event
// loops work without a display.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
