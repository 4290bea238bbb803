#pragma once
// The start-up, the frame loop and the shutdown of a run.

// Plays the production; returns the process exit code.
int runProduction();
