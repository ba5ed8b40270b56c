#pragma once

#include <QString>
#include <stdexcept>

namespace tapemill {

// A failure of file work or of the encoder that is raised to the caller,
// which handles it in its own failure path.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The recording itself cannot be read as a movie (invalid data, no video, a
// decode failure): no other set-up would convert it.
class UnreadableInput : public Error {
public:
    using Error::Error;
};

} // namespace tapemill
