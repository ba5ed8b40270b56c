#pragma once

#include "Log.h"

#include <QStringList>

namespace tapemill::test {

// Keeps the log's lines for the test to read.
class FakeLog : public Log {
public:
    void write(const QString& line) override { lines.append(line); }
    // The lines that hold the text.
    QStringList linesWith(const QString& text) const { return lines.filter(text); }

    QStringList lines;
};

} // namespace tapemill::test
