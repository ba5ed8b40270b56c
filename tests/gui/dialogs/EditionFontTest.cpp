/*
 * Checks ApplyEditionFont on a dialog with mixed children. On the English edition, the dialog,
 * label, check box and button take the MS Sans Serif family, and the label keeps its own 15.75 pt
 * size and underline. The line edit and combo box, which HasTextProperty reports as text controls,
 * keep the family they started with.
 */
#include "Catalogue.h"
#include "dialogs/EditionFont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tapemill;

TEST(EditionFont, TextControlsKeepTheirFont)
{
    QDialog dialog;
    QLabel heading(QStringLiteral("heading"), &dialog);
    QFont big = heading.font();
    big.setPointSizeF(15.75);
    big.setUnderline(true);
    heading.setFont(big);
    QCheckBox check(&dialog);
    QPushButton button(&dialog);
    QLineEdit edit(&dialog);
    QComboBox list(&dialog);
    QTimer timer(&dialog);
    // Read before ApplyEditionFont, so the last two checks compare against the untouched family.
    const QString editFamily = edit.font().family();

    EXPECT_TRUE(HasTextProperty(&edit));
    EXPECT_TRUE(HasTextProperty(&list));
    EXPECT_FALSE(HasTextProperty(&heading));
    EXPECT_FALSE(HasTextProperty(&timer));

    ApplyEditionFont(&dialog);
    // The skip follows the call, so the Japanese edition still runs ApplyEditionFont and skips
    // only the font checks.
    if (GetTargetPlatform() != kEditionEnglish)
        GTEST_SKIP() << "the Japanese edition changes no font";
    for (QWidget* w : std::initializer_list<QWidget*>{&dialog, &heading, &check, &button})
        EXPECT_EQ(w->font().family(), QStringLiteral("MS Sans Serif")) << w->metaObject()->className();
    EXPECT_DOUBLE_EQ(heading.font().pointSizeF(), 15.75);
    EXPECT_TRUE(heading.font().underline());
    EXPECT_EQ(edit.font().family(), editFamily);
    EXPECT_EQ(list.font().family(), editFamily);
}
