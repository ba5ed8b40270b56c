#pragma once

#include "Encoder.h"
#include "EncodingProfile.h"
#include "ProgressMeter.h"

#include <QString>
#include <stop_token>

namespace tapemill {

// Encodes the input file (a Linux path) into an ASF file at outputPath with
// the profile's streams. One thread reads and decodes while the calling
// thread resamples, encodes and writes; either scales the pictures. A
// bounded queue between them keeps the decoder from running far ahead. The
// progress follows the pictures encoded.
//
// Returns true once the file is complete (trailer written, file closed) and
// the tally filled in, false when a stop was requested first (the file is
// then incomplete). Throws tapemill::UnreadableInput when the input holds no
// picture that decodes, tapemill::Error when the input cannot be read or
// the output cannot be written.
bool encodeFile(const QString& inputPath, const QString& outputPath, const AudioProfile& audio,
                const VideoProfile& video, ProgressMeter& progress, EncoderTally& tally, std::stop_token stop);

} // namespace tapemill
