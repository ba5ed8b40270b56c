#pragma once

#include "FfmpegHandles.h"

namespace tapemill {

// Whether a picture is worth halving before it is scaled to width x height:
// 8-bit 4:2:0 whose half is still at least one and a half times the output
// both ways. Averaging 2x2 blocks costs a fraction of what the scaler's
// wide filters do at such ratios, and the scaler's result from the half
// stays within a few hundredths of a dB of its result from the whole.
bool worthHalving(const AVFrame& picture, int width, int height);

// Writes the picture, halved both ways by averaging 2x2 blocks, into half
// (allocated anew when its format or size does not fit).
void halvePicture(const AVFrame& picture, AVFrame& half);

} // namespace tapemill
