#pragma once
// The audio device: one OpenAL Soft output device with one context, shared
// by everything in the process that plays sound (the demo's music, the poem
// disk's jukebox). It is counted: each user opens it and closes it again,
// and the last close really closes it, so a clip still holding buffers keeps
// the device alive after the sound system itself was closed.
//
// What it does NOT do: log. A device that cannot be opened (no sound card,
// or ALSOFT_DRIVERS names no working back end) is a normal case: the caller
// runs silent.
//
// Decoded sound lives in clips (AudioClip.h) and is played by voices
// (AudioVoice.h).

namespace audio {

// Opens the default output device and makes its context current, or adds a
// user to the device already open. False when no device can be opened.
bool openDevice();

// Adds a user only when the device is open already; false otherwise.
bool retainDevice();

// Drops one user; the last one closes the device.
void closeDevice();

bool deviceOpen();

// Seconds between two mixer updates: source offsets advance in steps of
// this size. 0 without a device.
double mixPeriod();

// The mixing offset of a source (seconds from the start of its queue) and
// the device latency (seconds between mixing and hearing). Without the
// latency extension the latency is 0.
void sourceOffset(unsigned source, double& offset, double& latency);

}  // namespace audio
