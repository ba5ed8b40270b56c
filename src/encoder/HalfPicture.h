#pragma once

#include "FfmpegHandles.h"

namespace tapemill {

// Whether a picture is worth halving before it is scaled to width x height:
// 8-bit 4:2:0 whose half is still at least twice the output both ways.
// Averaging 2x2 blocks of luma costs a fraction of what the scaler's wide
// filters do at such ratios; at smaller ratios the average blurs the scaled
// luma measurably.
bool worthHalving(const AVFrame& picture, int width, int height);

// Makes half a 4:4:4 picture of half the picture's size: its luma the
// picture's averaged over 2x2 blocks (in half's own buffer, allocated anew
// when the size does not fit), its chroma the picture's own planes, which
// are already of that size. The chroma is left as it is because averaging
// it blurs sharp colour edges visibly. half refers to the picture's planes
// until the next call.
void halvePicture(const AVFrame& picture, AVFrame& half);

} // namespace tapemill
