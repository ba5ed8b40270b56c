#include "WinPath.h"

namespace tapemill::winpath {

QChar driveLetter(const QString& path)
{
    if (path.size() < 2 || path[1] != u':')
        return {};
    const QChar letter = path[0].toUpper();
    if (letter < u'A' || letter > u'Z')
        return {};
    return letter;
}

QString driveRoot(const QString& path)
{
    const QChar letter = driveLetter(path);
    return letter.isNull() ? QString() : QString(letter) + QStringLiteral(":\\");
}

QString fileName(const QString& path)
{
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'\\');
    return slash < 0 ? QString() : path.left(slash);
}

QString join(const QString& folder, const QString& name)
{
    if (folder.endsWith(u'\\'))
        return folder + name;
    return folder + u'\\' + name;
}

bool isWindowsName(const QString& name)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 32 || forbidden.contains(c))
            return false;
    }
    return true;
}

namespace {

bool matchFrom(const QString& name, qsizetype n, const QString& pattern, qsizetype p)
{
    while (p < pattern.size()) {
        const QChar pc = pattern[p];
        if (pc == u'*') {
            // Collapse runs of stars, then try every split point.
            while (p < pattern.size() && pattern[p] == u'*')
                ++p;
            if (p == pattern.size())
                return true;
            for (qsizetype k = n; k <= name.size(); ++k) {
                if (matchFrom(name, k, pattern, p))
                    return true;
            }
            return false;
        }
        if (n >= name.size())
            return false;
        if (pc != u'?' && pc.toCaseFolded() != name[n].toCaseFolded())
            return false;
        ++n;
        ++p;
    }
    return n == name.size();
}

} // namespace

bool matchesWildcard(const QString& name, const QString& pattern)
{
    return matchFrom(name, 0, pattern, 0);
}

} // namespace tapemill::winpath
