/*
 * A reference-counted OpenAL output device and context, shared by the process and guarded by one
 * mutex. openDevice creates them on first use, retainDevice only adds users to a device already
 * open, and closeDevice tears everything down when the count reaches zero. The mix period and the
 * optional latency-query function are captured at open and served by mixPeriod and sourceOffset.
 */
#include "platform/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <mutex>

namespace audio {

namespace {

struct DeviceState {
  std::mutex lock;
  // A value of 0 means closed. The other fields are set only while users is above 0.
  int users = 0;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  double period = 0.0;
  // Loaded at open: the header declares the extension functions only as
  // pointer types unless the program links against the prototypes.
  LPALGETSOURCEDVSOFT getSourcedv = nullptr;
};

DeviceState& state() {
  static DeviceState s;
  return s;
}

}  // namespace

bool openDevice() {
  DeviceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.users > 0) {
    ++s.users;
    return true;
  }
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return false;
  ALCcontext* context = alcCreateContext(device, nullptr);
  // On failure everything opened so far is released and users stays 0, so a later call tries again
  // from scratch.
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  ALCint refresh = 0;
  alcGetIntegerv(device, ALC_REFRESH, 1, &refresh);
  // ALC_REFRESH counts updates per second, so 50 gives a period of 0.02 s. Without a value, 0.025
  // s is assumed.
  s.period = refresh > 0 ? 1.0 / refresh : 0.025;
  s.getSourcedv = nullptr;
  if (alIsExtensionPresent("AL_SOFT_source_latency")) {
    s.getSourcedv = reinterpret_cast<LPALGETSOURCEDVSOFT>(alGetProcAddress("alGetSourcedvSOFT"));
  }
  s.device = device;
  s.context = context;
  s.users = 1;
  return true;
}

bool retainDevice() {
  DeviceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.users == 0) return false;
  ++s.users;
  return true;
}

void closeDevice() {
  DeviceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  // A close with no users is ignored, so the count never goes negative.
  if (s.users == 0) return;
  if (--s.users > 0) return;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(s.context);
  alcCloseDevice(s.device);
  s.context = nullptr;
  s.device = nullptr;
  s.period = 0.0;
  s.getSourcedv = nullptr;
}

bool deviceOpen() {
  DeviceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.users > 0;
}

double mixPeriod() {
  DeviceState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.period;
}

void sourceOffset(unsigned source, double& offset, double& latency) {
  LPALGETSOURCEDVSOFT getSourcedv = nullptr;
  {
    DeviceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // The pointer is copied under the lock and called after it is released, so the source query
    // runs without holding the lock.
    getSourcedv = s.getSourcedv;
  }
  if (getSourcedv) {
    ALdouble values[2] = {0.0, 0.0};
    getSourcedv(source, AL_SEC_OFFSET_LATENCY_SOFT, values);
    offset = values[0];
    latency = values[1];
    return;
  }
  // Without the extension, only the float offset is available and the latency is reported as 0.
  ALfloat seconds = 0.0f;
  alGetSourcef(source, AL_SEC_OFFSET, &seconds);
  offset = seconds;
  latency = 0.0;
}

}  // namespace audio
