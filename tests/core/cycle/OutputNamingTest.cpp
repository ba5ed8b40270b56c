/*
 * Checks the pure naming helpers on plain strings: the output name chosen per extension index,
 * drive roots given a trailing backslash, and recognition of outputs made from wmv sources.
 */
#include "cycle/OutputNaming.h"

#include <gtest/gtest.h>

using namespace tapemill;

TEST(OutputNaming, NamesFollowTheExtensionChoice)
{
    // With index 4 a wmv source gets a _PPC suffix; every other case replaces the text after the
    // last dot, even one in a folder name, and a name with no dot stays as it is.
    struct Case {
        const char* path;
        int extIndex;
        const char* output;
    } cases[] = {
        {"a.mpg", 0, "a.wmv"},
        {"a.mpeg", 1, "a.wmv"},
        {"a.ts", 5, "a.wmv"},
        {"a.wmv", 4, "a_PPC.wmv"},
        {"a.b.avi", 2, "a.b.wmv"},
        {"noextension", 0, "noextension"},
        {"D:\\Rec\\news.mpg", 0, "D:\\Rec\\news.wmv"},
        {"D:\\Rec.x\\news", 0, "D:\\Rec.wmv"}, // the last dot counts, wherever it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetWMVFileName(QString::fromLatin1(c.path), c.extIndex),
                  QString::fromLatin1(c.output))
            << c.path;
}

TEST(OutputNaming, DriveRootsAndWmvOutputs)
{
    EXPECT_EQ(FixDriveRoot(QStringLiteral("D:")), QStringLiteral("D:\\"));
    EXPECT_EQ(FixDriveRoot(QStringLiteral("D:\\Rec")), QStringLiteral("D:\\Rec"));
    // The _PPC.wmv ending is matched in any letter case.
    for (const char* name : {"a_PPC.wmv", "A_ppc.WMV", "x_Ppc.Wmv"})
        EXPECT_TRUE(IsOutputOfWmvSource(QString::fromLatin1(name))) << name;
    // A plain .wmv, a later extension after the suffix, and a name made only of the suffix are not
    // outputs.
    for (const char* name : {"a.wmv", "a_PPC.wmv.mpg", "PPC.wmv"})
        EXPECT_FALSE(IsOutputOfWmvSource(QString::fromLatin1(name))) << name;
}
