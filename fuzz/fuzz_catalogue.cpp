// Placeholder replacement on arbitrary texts and values, and the catalogue's
// own texts with arbitrary values.
#include "Catalogue.h"
#include "FuzzCheck.h"

#include <QStringList>

using namespace tapemill;
using tapemill::fuzz::require;

namespace {

// Placeholders %1 to %3 are the ones checked. takeValues may draw one value more than this, which
// leaves a value with no placeholder in the text.
constexpr int kPlaceholders = 3;

// No value can join with the text around it into a placeholder of its own.
bool arePlain(const QStringList& values)
{
    for (const QString& value : values) {
        if (value.isEmpty() || value.contains(u'%') || (value.front() >= u'0' && value.front() <= u'9'))
            return false;
    }
    return true;
}

bool hasPlaceholderFor(const QString& text, const QStringList& values)
{
    // Only placeholders that have a value count. With two values, %1 and %2 are looked for, and a
    // %3 left in the text is allowed.
    for (qsizetype i = 1; i <= std::min<qsizetype>(values.size(), kPlaceholders); ++i) {
        if (text.contains(u'%' + QString::number(i)))
            return true;
    }
    return false;
}

QStringList takeValues(FuzzedDataProvider& input)
{
    QStringList values;
    // Draws 0 to 4 values, so both too few and too many values are covered.
    const int count = input.ConsumeIntegralInRange(0, kPlaceholders + 1);
    for (int i = 0; i < count; ++i)
        values.append(fuzz::takeText(input, 48));
    return values;
}

// A text of plain pieces and placeholders, and what it must become.
void checkBuiltText(FuzzedDataProvider& input)
{
    QStringList values;
    for (int i = 0; i < kPlaceholders; ++i)
        values.append(fuzz::takeText(input, 32));
    QString text;
    QString expected;
    // ConsumeBool takes a byte on each pass, so the loop ends once the input runs out.
    while (input.remaining_bytes() > 0) {
        if (input.ConsumeBool()) {
            const int number = input.ConsumeIntegralInRange(1, kPlaceholders);
            text += u'%' + QString::number(number);
            // Placeholder numbers are 1-based: %1 takes values[0].
            expected += values[number - 1];
        } else {
            // Removing '%' stops literal pieces from forming placeholders. For example, a piece
            // "%" followed by a piece "2" would otherwise read as %2.
            const QString piece = fuzz::takeText(input, 16).remove(u'%');
            text += piece;
            expected += piece;
        }
    }
    require(ReplacePlaceholders(text, values) == expected, "every placeholder becomes its value as it is");
}

void checkAnyText(FuzzedDataProvider& input)
{
    const QStringList values = takeValues(input);
    const QString text = fuzz::takeText(input, 256);
    const QString replaced = ReplacePlaceholders(text, values);
    // Only texts without any '%' must come back unchanged. A lone '%' may be treated in ways this
    // check does not pin down.
    if (!text.contains(u'%'))
        require(replaced == text, "a text without placeholders stays as it is");
    if (arePlain(values))
        require(!hasPlaceholderFor(replaced, values), "no placeholder with a value is left");
}

void checkCatalogueText(FuzzedDataProvider& input)
{
    const int edition = input.ConsumeIntegralInRange(-1, 2);
    const auto id = MessageId(input.ConsumeIntegralInRange(-1, 2100));
    const QStringList values = takeValues(input);
    // The result is discarded: the call only has to run without a crash for every edition and id
    // drawn.
    GetRcStringFor(edition, id);
    const QString text = GetRcText(id, values);
    // A message counts as unknown when its raw catalogue string is empty.
    if (GetRcString(id).isEmpty())
        require(text.isEmpty(), "an unknown message has no text");
    if (arePlain(values))
        require(!hasPlaceholderFor(text, values), "no placeholder with a value is left in a message");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The first byte picks one of the three checks, and the remaining bytes feed that check.
    switch (input.ConsumeIntegralInRange(0, 2)) {
    case 0:
        checkBuiltText(input);
        break;
    case 1:
        checkAnyText(input);
        break;
    default:
        checkCatalogueText(input);
        break;
    }
    return 0;
}
