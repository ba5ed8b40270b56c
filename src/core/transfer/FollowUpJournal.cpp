/*
 * Keeps the follow-up entries in one text file in the program's folder, with one line per entry:
 * the source path, the output path, their native paths, the two identities, and then a native path
 * and an identity for each copy, all joined by tabs. The store and remove methods read every line
 * that parses, drop the entry with the same native output path, and rewrite the whole file through
 * write. The entries method reads the same lines but keeps only the paths that lie inside the
 * folders of the given settings.
 */
#include "transfer/FollowUpJournal.h"

#include "Error.h"
#include "WinPath.h"
#include "transfer/SettingsFolders.h"

#include <QStringList>

namespace tapemill {

namespace {

// Names never hold tabs or line breaks here: the program reads those bytes
// of a file name as escapes, so both can separate the journal's fields.
const QChar kField = u'\t';

// "device inode size modification-time volume"; journals of earlier
// versions have no volume, and their files are known by the device.
QString identityText(const FileIdentity& identity)
{
    // Five numbers separated by spaces. For example, device 8, inode 77, size 4096, time 5 and
    // volume 0 give "8 77 4096 5 0".
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(QString::number(identity.device), QString::number(identity.inode), QString::number(identity.size),
             QString::number(identity.modifiedNs), QString::number(identity.volume));
}

std::optional<FileIdentity> identityFrom(const QString& text)
{
    const QStringList parts = text.split(u' ');
    // Four parts is the form without a volume. Any other count makes the text unreadable.
    if (parts.size() != 4 && parts.size() != 5)
        return std::nullopt;
    // The fifth flag starts true, so a four-part text passes the check below and its volume
    // becomes 0. Any part that is not a number rejects the whole identity.
    bool ok[5] = {false, false, false, false, true};
    const FileIdentity identity{parts[0].toULongLong(&ok[0]), parts[1].toULongLong(&ok[1]), parts[2].toLongLong(&ok[2]),
                                parts[3].toLongLong(&ok[3]), parts.size() == 5 ? parts[4].toULongLong(&ok[4]) : 0};
    if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]))
        return std::nullopt;
    return identity;
}

QString lineOf(const FollowUpJournal::Entry& entry)
{
    const Conversion& c = entry.conversion;
    // The six fixed fields always come first. The copies follow them, two fields each, in the
    // order they appear in the list.
    QStringList fields{c.source, c.output, c.nativeSource, c.nativeOutput, identityText(c.identity),
                       identityText(entry.output)};
    for (const FollowUpJournal::MadeCopy& copy : entry.copies)
        fields << copy.nativePath << identityText(copy.identity);
    return fields.join(kField);
}

std::optional<FollowUpJournal::Entry> entryOf(const QString& line)
{
    const QStringList fields = line.split(kField);
    // After the six fixed fields, the copies come in pairs. So 8 fields means one copy, while 7
    // fields, or fewer than 6, means the line is refused.
    if (fields.size() < 6 || fields.size() % 2 != 0)
        return std::nullopt;
    const auto source = identityFrom(fields[4]);
    const auto output = identityFrom(fields[5]);
    if (!source || !output)
        return std::nullopt;
    // The two Windows paths are rebuilt from the first two fields. The list of copies starts empty
    // and is filled from the pairs that follow.
    FollowUpJournal::Entry entry{{WinPath(fields[0]), WinPath(fields[1]), fields[2], fields[3], *source, false}, *output, {}};
    for (qsizetype i = 6; i < fields.size(); i += 2) {
        const auto copy = identityFrom(fields[i + 1]);
        // One copy with an identity that cannot be read rejects the whole line, not only that
        // copy.
        if (!copy)
            return std::nullopt;
        entry.copies.append({fields[i], *copy});
    }
    return entry;
}

} // namespace

FollowUpJournal::FollowUpJournal(Files& files, const QString& programFolder)
    : m_files(files), m_path(winpath::join(programFolder, fileName()))
{
}

QList<FollowUpJournal::Entry> FollowUpJournal::entries(const Settings& settings) const
{
    // These are native forms of the settings' folders. A folder with no native path is not in the
    // lists, so no entry can pass through it.
    const QStringList recordings = nativeFoldersOf(m_files, {settings.sTargetFolder});
    const QStringList copyFolders =
        nativeFoldersOf(m_files, {winpath::driveRootOf(settings.cCardDrive), settings.sLocalFolder});
    QList<Entry> trusted = storedEntries();
    // An entry is dropped whole when its source or its output lies outside the recordings folder.
    trusted.removeIf([&](const Entry& entry) {
        return !m_files.liesIn(entry.conversion.nativeSource, recordings)
               || !m_files.liesIn(entry.conversion.nativeOutput, recordings);
    });
    for (Entry& entry : trusted)
        entry.copies.removeIf([&](const MadeCopy& copy) { return !m_files.liesIn(copy.nativePath, copyFolders); });
    return trusted;
}

QList<FollowUpJournal::Entry> FollowUpJournal::storedEntries() const
{
    // A missing file and a file that cannot be read both give an empty list. The caller cannot
    // tell them apart from an empty journal.
    if (!m_files.fileExists(m_path))
        return {};
    QByteArray bytes;
    try {
        bytes = m_files.readAll(m_path);
    } catch (const Error&) {
        return {};
    }
    QList<Entry> entries;
    // Empty lines are skipped, and so is any line that entryOf cannot read, without a word.
    for (const QString& line : QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts)) {
        if (const auto entry = entryOf(line))
            entries.append(*entry);
    }
    return entries;
}

bool FollowUpJournal::store(const Entry& entry)
{
    QList<Entry> entries = storedEntries();
    // Entries are keyed by the native output path. Storing again for the same output replaces the
    // old entry, so the file holds at most one entry per output, and the newest entry goes last.
    entries.removeIf([&](const Entry& e) { return e.conversion.nativeOutput == entry.conversion.nativeOutput; });
    entries.append(entry);
    return write(entries);
}

bool FollowUpJournal::remove(const Conversion& conversion)
{
    QList<Entry> entries = storedEntries();
    // When nothing matched, the file is left untouched and the call counts as a success.
    if (entries.removeIf([&](const Entry& e) { return e.conversion.nativeOutput == conversion.nativeOutput; }) == 0)
        return true;
    return write(entries);
}

bool FollowUpJournal::write(const QList<Entry>& entries)
{
    // An empty list removes the file. This counts as a success when the removal worked or when no
    // entry is left at that path.
    if (entries.isEmpty())
        return m_files.remove(m_path) || !m_files.entryExists(m_path);
    QString text;
    for (const Entry& entry : entries)
        text += lineOf(entry) + u'\n';
    try {
        // The whole text replaces the file's contents. An Error becomes false for store and
        // remove.
        m_files.replaceContents(m_path, text.toUtf8());
        return true;
    } catch (const Error&) {
        return false;
    }
}

} // namespace tapemill
