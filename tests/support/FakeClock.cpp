/*
 * Makes the platform's time source read `now` until destruction.
 */
#include "FakeClock.h"

#include "platform/Platform.h"

FakeClock::FakeClock(uint32_t start) : now(start) { platform::setTimeSource([this] { return now; }); }
FakeClock::~FakeClock() { platform::setTimeSource(nullptr); }
