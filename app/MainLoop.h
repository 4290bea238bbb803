#pragma once
// The start-up, the frame loop and the shutdown of a run.

#include "app/GLWindow.h"

struct CommandLine;

// Plays the production the options name (the demo, or the poem disk) with
// the options of this run; returns the process exit code.
int runProduction(const CommandLine& options);

// The frame loop's message step: the key-down edges of the last frame end,
// then every message waiting in the queue is handled (at most
// kMaxFrameMessages). Several key-downs of one key in a frame are one press.
// A key pressed anew and let go in the same frame is held for that frame
// and up from the next (a key held from an earlier frame is up at once).
// True when a quit message was taken (its code in *quitCode); the messages
// after it stay queued.
constexpr int kMaxFrameMessages = 10000;
bool takeFrameMessages(GLWindow& window, int* quitCode);
