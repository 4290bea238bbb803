#pragma once
// Keys as the running program sees them: key messages go into the platform
// queue and reach the engine's window through the frame loop's own dispatch
// step, one message a frame, so a test sees each key-down edge exactly as
// long as the program would. The mouse stays the fake's, set by hand.

#include "platform/Platform.h"
#include "support/FakeInput.h"

// Queues a key message as the system would deliver it (a key-down while the
// key is already down is the keyboard's auto-repeat).
void queueKeyDown(int vk);
void queueKeyUp(int vk);

// The dispatch step of one frame: the engine window takes at most one
// message from the queue. True when one was taken.
bool dispatchFrame();
// Empties the queue and releases every key.
void releaseAllKeys();

// Mouse, buttons and wheel by hand; the keys are the engine window's.
class WindowKeysInput : public FakeInput {
 public:
  bool keyPressed(int vk) override;
  bool keyHeld(int vk) override;
};
