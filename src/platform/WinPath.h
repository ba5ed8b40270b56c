#pragma once

#include <QChar>
#include <QString>

// Small helpers on Windows paths (D:\Rec\news.mpg), which the program keeps
// throughout; the drive map turns them into Linux paths only at the edge.
namespace tapemill::winpath {

// The drive letter in upper case when the path begins with "X:", else a null QChar.
QChar driveLetter(const QString& path);

// "X:\" for a path that begins with a drive letter, else an empty string.
QString driveRoot(const QString& path);

// "X:\" for a drive letter in either case, else an empty string.
QString driveRootOf(QChar letter);

// The last component: everything after the last backslash.
QString fileName(const QString& path);

// Everything before the last backslash ("D:\Rec" for "D:\Rec\a.mpg").
QString parentFolder(const QString& path);

// Joins a folder and a name with exactly one backslash between them.
QString join(const QString& folder, const QString& name);

// True for names that a Windows file system cannot hold.
bool isWindowsName(const QString& name);

// The name ends with the tail, without regard to case.
bool endsWithIgnoringCase(QStringView name, QStringView tail);

// The name in the form in which names that differ only in case are equal;
// a name that is in that form already is returned as it is, without a copy.
QString caseFolded(const QString& name);

// Windows wildcard match ("*" and "?"), without regard to case.
bool matchesWildcard(const QString& name, const QString& pattern);

} // namespace tapemill::winpath

namespace tapemill {

// A Windows path (D:\Rec\news.mpg) as the program keeps it. It reads as its
// text wherever a text is wanted; only the drive map makes it a Linux path
// (DriveMap::toNative).
class WinPath {
public:
    WinPath() = default;
    explicit WinPath(QString text) : m_text(std::move(text)) {}

    const QString& text() const { return m_text; }
    operator const QString&() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    QChar driveLetter() const { return winpath::driveLetter(m_text); }
    QString driveRoot() const { return winpath::driveRoot(m_text); }
    QString fileName() const { return winpath::fileName(m_text); }
    // The path with one trailing backslash removed ("D:\Rec\" is "D:\Rec").
    WinPath withoutTrailingBackslash() const;
    // The name below this folder, with exactly one backslash between.
    WinPath operator/(const QString& name) const { return WinPath(winpath::join(m_text, name)); }

    bool operator==(const WinPath& other) const = default;

private:
    QString m_text;
};

} // namespace tapemill
