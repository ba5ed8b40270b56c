#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

// Small helpers shared by the fuzz targets.
namespace tapemill::fuzz {

// A broken promise is a crash for the fuzzer, which then keeps the input.
inline void require(bool condition, const char* promise)
{
    if (condition)
        return;
    std::fprintf(stderr, "Broken promise: %s\n", promise);
    std::abort();
}

inline QByteArray takeBytes(FuzzedDataProvider& input, size_t maxLength)
{
    const std::string bytes = input.ConsumeRandomLengthString(maxLength);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Text from UTF-8, so that dictionary words and seeds stay readable.
inline QString takeText(FuzzedDataProvider& input, size_t maxLength)
{
    return QString::fromUtf8(takeBytes(input, maxLength));
}

} // namespace tapemill::fuzz
