/*
 * Maps a linear volume to mixer attenuation along a logarithmic curve.
 */
#include "framework/audio/SoundManager.h"

#include "framework/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace Kivo {

int VolumeToDecibels(double volume) {
    if (!(volume >= 0.0)) // also NaN
        volume = 0.0;
    volume = std::min(volume, 1.0);
    // Volume 1.0 gives log10(10) - 1 = 0; volume 0.0 gives -2333, which is below the cutoff and
    // becomes silence.
    int decibels = int(std::trunc((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0));
    return decibels < -2000 ? Mixer::kSilence : decibels;
}

} // namespace Kivo
