#include "WinPath.h"

namespace tapemill {

WinPath WinPath::withoutTrailingBackslash() const
{
    return WinPath(m_text.endsWith(u'\\') ? m_text.chopped(1) : m_text);
}

} // namespace tapemill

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
    return driveRootOf(driveLetter(path));
}

QString driveRootOf(QChar letter)
{
    const QChar upper = letter.toUpper();
    if (upper < u'A' || upper > u'Z')
        return {};
    return QString(upper) + QStringLiteral(":\\");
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
    if (name.isEmpty())
        return false;
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            return false;
        default:
            if (c.unicode() < 32)
                return false;
        }
    }
    return true;
}

namespace {

// Most names are ASCII: those need no lookup in the Unicode tables.
char16_t folded(char16_t c)
{
    if (c < 128)
        return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

} // namespace

bool endsWithIgnoringCase(QStringView name, QStringView tail)
{
    if (tail.size() > name.size())
        return false;
    const QStringView end = name.last(tail.size());
    for (qsizetype i = 0; i < tail.size(); ++i) {
        if (folded(end[i].unicode()) != folded(tail[i].unicode()))
            return false;
    }
    return true;
}

QString caseFolded(const QString& name)
{
    for (const QChar c : name) {
        if (folded(c.unicode()) != c.unicode() || c.isSurrogate())
            return name.toCaseFolded();
    }
    return name;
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
