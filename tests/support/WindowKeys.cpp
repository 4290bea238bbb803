/*
 * Pushes key messages into the platform queue, and lets the engine window take them one per call,
 * as the frame loop does. Key queries are answered by that window.
 */
#include "WindowKeys.h"

#include "app/DemoSystem.h"

namespace {
void queueKey(platform::MessageType type, int vk) {
  platform::Message message;
  message.type = type;
  message.key = vk;
  platform::pushMessage(message);
}
}  // namespace

void queueKeyDown(int vk) { queueKey(platform::MessageType::KeyDown, vk); }
void queueKeyUp(int vk) { queueKey(platform::MessageType::KeyUp, vk); }

bool dispatchFrame() {
  platform::Message message;
  return DemoSystem::instance().window().dispatchFrameMessage(message);
}

void releaseAllKeys() {
  platform::Message message;
  // Messages already queued are discarded without being dispatched.
  while (platform::peekMessage(message)) {
  }
  // A key-up for every code from 0 to 255 is queued, then dispatched one message per call until
  // the queue is empty.
  for (int vk = 0; vk < 256; ++vk) queueKeyUp(vk);
  while (dispatchFrame()) {
  }
  // Edges left by these releases are cleared only after the queue has been drained.
  DemoSystem::instance().window().clearKeyEdges();
}

bool WindowKeysInput::keyPressed(int vk) { return DemoSystem::instance().window().keyPressed(vk); }
bool WindowKeysInput::keyHeld(int vk) { return DemoSystem::instance().window().keyHeld(vk); }
