/*
 * Checks the settings table that ties each numbered key to a SettingsValues field, a dialog
 * control, an option and, for flags, a Settings member. The helpers compare distinct-name counts
 * with non-null counts through pointers to members. A round trip through the store writes distinct
 * text into every field, and the dialog order is checked so that each dependent setting follows
 * the flag it needs.
 */
#include "settings/SettingsTable.h"
#include "FakePlatform.h"
#include "settings/SettingsValues.h"

#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tapemill;

namespace {

// Collects the distinct non-null strings that one column holds across the table. The column is a
// pointer to a const char* member, so rows without that entry are skipped.
QSet<QString> namesIn(const char* Setting::*column)
{
    QSet<QString> names;
    for (const Setting& setting : SettingsTable()) {
        if (setting.*column)
            names.insert(QString::fromLatin1(setting.*column));
    }
    return names;
}

qsizetype countWith(const char* Setting::*column)
{
    // Counts the rows whose entry in this column is set; when the count equals the size of
    // namesIn's set, no name repeats.
    return std::ranges::count_if(SettingsTable(), [&](const Setting& setting) { return setting.*column != nullptr; });
}

} // namespace

// A row copied for a new setting and left half changed would share a key,
// a text, an option or a control with the row it came from.
TEST(SettingsTable, EachSettingHasItsOwnKeyTextOptionAndControl)
{
    const auto table = SettingsTable();
    QSet<int> keys;
    // text is a pointer to a SettingsValues member, so comparing it row against row shows that no
    // two rows write the same field.
    for (qsizetype i = 0; i < qsizetype(table.size()); ++i) {
        keys.insert(table[i].key);
        for (qsizetype j = 0; j < i; ++j)
            EXPECT_NE(table[i].text, table[j].text) << "keys " << table[i].key << " and " << table[j].key;
    }
    EXPECT_EQ(keys.size(), qsizetype(table.size()));
    EXPECT_EQ(namesIn(&Setting::option).size(), countWith(&Setting::option));
    EXPECT_EQ(namesIn(&Setting::control).size(), countWith(&Setting::control));
}

// What the dialog, --configure and the program need of a flag.
TEST(SettingsTable, EveryFlagHasACaptionAControlAnOptionAndItsValue)
{
    for (const Setting& setting : SettingsTable()) {
        if (setting.kind != SettingKind::Flag)
            continue;
        EXPECT_TRUE(setting.caption.has_value()) << setting.key;
        EXPECT_NE(setting.control, nullptr) << setting.key;
        EXPECT_NE(setting.option, nullptr) << setting.key;
        EXPECT_NE(setting.flag, nullptr) << setting.key;
    }
}

TEST(SettingsTable, EverySettingKeepsItsOwnTextThroughTheFile)
{
    test::FakePlatform fake;
    SettingsStore store{fake.files, fake.programFolder};
    SettingsValues written;
    for (const Setting& setting : SettingsTable())
        written.*setting.text = QStringLiteral("text of key %1").arg(setting.key);
    ASSERT_TRUE(WriteSettingsValues(store, written));
    const SettingsValues read = ReadStoredValues(store);
    for (const Setting& setting : SettingsTable())
        EXPECT_EQ(read.*setting.text, written.*setting.text) << setting.key;
}

// A setting asked only while a flag is on comes after that flag.
TEST(SettingsTable, TheDialogsOrderAsksEachFlagBeforeWhatDependsOnIt)
{
    const std::vector<const Setting*> order = SettingsInDialogOrder();
    EXPECT_EQ(order.size(), SettingsTable().size());
    EXPECT_EQ(order.front()->kind, SettingKind::RunMode) << "the mode frame heads the dialog";
    for (auto it = order.begin(); it != order.end(); ++it) {
        if (!(*it)->onlyWith)
            continue;
        // onlyWith holds the text member of the flag it depends on, and the search covers only the
        // rows before the current one.
        const auto flag = std::find_if(order.begin(), it, [&](const Setting* s) { return s->text == (*it)->onlyWith; });
        ASSERT_NE(flag, it) << (*it)->key;
        EXPECT_EQ((*flag)->kind, SettingKind::Flag) << (*it)->key;
    }
}
