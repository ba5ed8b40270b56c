// The INI reader and writer on arbitrary text, names and values: a value
// written can be read back, and nothing else in the file changes.
#include "FuzzCheck.h"
#include "IniText.h"

#include <QList>

using namespace tapemill;
using tapemill::fuzz::require;

namespace {

// Names that a header line "[section]" and a key line "key=value" can hold
// and give back unchanged.
bool isWritableSection(const QByteArray& section)
{
    return section == section.trimmed() && !section.contains(']') && !section.contains('\n')
        && !section.contains('\r');
}

bool isWritableKey(const QByteArray& key)
{
    return key == key.trimmed() && !key.startsWith('[') && !key.contains('=') && !key.contains('\n')
        && !key.contains('\r');
}

QByteArray expectedValue(QByteArray value)
{
    return value.replace('\r', ' ').replace('\n', ' ').trimmed();
}

QByteArray withoutLineBreak(QByteArray line)
{
    while (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// How many lines of the old text are gone from the new one, when the change
// is taken to be one place where lines were replaced or inserted. A line may
// gain a line break of its own when the writer appends after it.
qsizetype changedLines(const QByteArray& oldText, const QByteArray& newText)
{
    const QList<QByteArray> oldLines = oldText.split('\n');
    const QList<QByteArray> newLines = newText.split('\n');
    auto same = [&](qsizetype oldIndex, qsizetype newIndex) {
        return withoutLineBreak(oldLines[oldIndex]) == withoutLineBreak(newLines[newIndex]);
    };
    qsizetype prefix = 0;
    while (prefix < oldLines.size() && prefix < newLines.size() && same(prefix, prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (prefix + suffix < oldLines.size() && prefix + suffix < newLines.size()
           && same(oldLines.size() - 1 - suffix, newLines.size() - 1 - suffix))
        ++suffix;
    return oldLines.size() - prefix - suffix;
}

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void appendNew(QList<QByteArray>& names, const QByteArray& name)
{
    for (const QByteArray& known : names) {
        if (sameName(known, name))
            return;
    }
    names.append(name);
}

// Section and key names that appear in the text, whatever section they are in:
// candidates for the pairs whose values must not change.
std::pair<QList<QByteArray>, QList<QByteArray>> namesIn(const QByteArray& text)
{
    constexpr qsizetype kMaxNames = 12;
    QList<QByteArray> sections;
    QList<QByteArray> keys;
    for (const QByteArray& line : text.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        const qsizetype close = trimmed.indexOf(']');
        if (trimmed.startsWith('[') && close > 0 && sections.size() < kMaxNames)
            appendNew(sections, trimmed.mid(1, close - 1).trimmed());
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0 && keys.size() < kMaxNames)
            appendNew(keys, line.left(equals).trimmed());
    }
    return {sections, keys};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QByteArray section = fuzz::takeBytes(input, 32);
    const QByteArray key = fuzz::takeBytes(input, 32);
    const QByteArray value = fuzz::takeBytes(input, 64);
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray text(rest.data(), static_cast<qsizetype>(rest.size()));

    if (ini::lookup(text, section, key))
        require(ini::hasSection(text, section), "a key is found only in a section that exists");

    const QByteArray written = ini::withValue(text, section, key, value);
    const bool keyExisted = ini::lookup(text, section, key).has_value();
    require(changedLines(text, written) <= (keyExisted ? 1 : 0), "every other line is kept");

    if (!isWritableSection(section) || !isWritableKey(key))
        return 0;
    require(ini::hasSection(written, section), "the section exists after writing");
    require(ini::lookup(written, section, key) == expectedValue(value), "the value written reads back");

    const auto [sections, keys] = namesIn(text);
    for (const QByteArray& otherSection : sections) {
        for (const QByteArray& otherKey : keys) {
            if (sameName(otherSection, section) && sameName(otherKey, key))
                continue;
            require(ini::lookup(written, otherSection, otherKey) == ini::lookup(text, otherSection, otherKey),
                    "every other key keeps its value");
        }
    }
    return 0;
}
