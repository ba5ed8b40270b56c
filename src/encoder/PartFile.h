#pragma once

#include <QString>

namespace tapemill {

// The hidden file an output is written to before it gets its name
// (".<name>.tapemill-part" in the output's folder), so that a crash, a kill
// or a failure never leaves a truncated file under the output's name.
class PartFile {
public:
    explicit PartFile(const QString& outputPath);

    static QString partPathOf(const QString& outputPath);

    const QString& path() const { return m_partPath; }
    // Flushes the written file to disk and renames it to the output's name,
    // replacing what is there (the program's empty placeholder); throws
    // tapemill::Error when this fails.
    void commit();
    // Removes the file, if any.
    void discard() noexcept;

private:
    QString m_outputPath;
    QString m_partPath;
};

} // namespace tapemill
