/*
 * Tests CopyShippedFiles, which fills a home folder with each shipped file by taking it from the
 * first source folder that holds it. Files already in the home folder, even dangling links, are
 * kept. Copying a folder onto itself, or from a source that lacks a file, changes nothing. The
 * fixture gives every shipped name a known "shipped <name>" content in the share folder.
 */
#include "ShippedFiles.h"
#include "TempDir.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace tapemill {
namespace {

using test::TempDir;

class ShippedFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    // These members are initialised in declaration order, so dir exists before build and share are
    // created inside it.
    QString build = dir.mkdir(QStringLiteral("build"));
    QString share = dir.mkdir(QStringLiteral("share"));

    void SetUp() override
    {
        for (const QString& name : ShippedFileNames())
            dir.write(QStringLiteral("share/") + name, "shipped " + name.toUtf8());
    }
};

TEST_F(ShippedFilesTest, ANewFolderGetsEveryShippedFile)
{
    const QString home = dir.file(QStringLiteral("home/tapemill"));
    // The home folder and its parent do not exist yet; the copy must create them.
    CopyShippedFiles(home, {build, share});
    for (const QString& name : ShippedFileNames())
        EXPECT_EQ(dir.read(QStringLiteral("home/tapemill/") + name), "shipped " + name.toUtf8()) << name.toStdString();
}

TEST_F(ShippedFilesTest, TheFirstFolderThatHoldsAFileGivesIt)
{
    // Build comes first in the list, so its copy of this file wins over share's, while files that
    // build lacks still come from share.
    dir.write(QStringLiteral("build/PPC2002.WME"), "built");
    const QString home = dir.mkdir(QStringLiteral("home"));
    CopyShippedFiles(home, {build, share});
    EXPECT_EQ(dir.read(QStringLiteral("home/PPC2002.WME")), "built");
    EXPECT_EQ(dir.read(QStringLiteral("home/Registry.ini")), "shipped Registry.ini");
}

TEST_F(ShippedFilesTest, FilesAlreadyThereAreKept)
{
    const QString home = dir.mkdir(QStringLiteral("home"));
    dir.write(QStringLiteral("home/Registry.ini"), "the user's entries");
    // A dangling link counts as a file that is already there, so it is not replaced.
    QFile::link(dir.file(QStringLiteral("nowhere")), dir.file(QStringLiteral("home/PPC2002.WME")));
    CopyShippedFiles(home, {share});
    EXPECT_EQ(dir.read(QStringLiteral("home/Registry.ini")), "the user's entries");
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("home/PPC2002.WME"))).isSymLink());
    EXPECT_EQ(dir.read(QStringLiteral("home/PPC2002SMALL.WME")), "shipped PPC2002SMALL.WME");
}

TEST_F(ShippedFilesTest, TheSourceFolderItselfAndMissingFilesAreLeftAlone)
{
    // When the home folder is also the source, files stay as they are. A source holding none of
    // the files copies nothing.
    CopyShippedFiles(share, {share});
    EXPECT_EQ(dir.read(QStringLiteral("share/PPC2002.WME")), "shipped PPC2002.WME");
    const QString home = dir.mkdir(QStringLiteral("home"));
    CopyShippedFiles(home, {build});
    EXPECT_FALSE(dir.exists(QStringLiteral("home/PPC2002.WME")));
}

} // namespace
} // namespace tapemill
