// The headless sound device: it takes sound from the mixer by the virtual clock, so buffers play
// and their cursors move as a test moves the clock, and it keeps what it took for the test to read.
#pragma once

#include <cstdint>
#include <vector>

namespace host::headless {

// The format the device opens at from then on: 16-bit samples, 44100 Hz stereo until set.
void SetAudioDeviceFormat(uint32_t rate, uint16_t channels);
// Off: the clock no longer moves the device; a test's own thread takes sound from the mixer.
void SetAudioClockDriven(bool on);
// Interleaved samples taken since the device opened or the last clear; at most a minute is
// kept, later sound moves the buffers on unrecorded.
const std::vector<int16_t>& AudioOutput();
void ClearAudioOutput();
// Closes the device, destroys every buffer, puts the lines back to full, the format back to its
// default and the clock back in charge.
void ResetAudio();

} // namespace host::headless
