#pragma once
// Benchmarks that open windows need a display. Without one (no DISPLAY or WAYLAND_DISPLAY) the program runs
// again under scripts/with-display, on a private Xvfb: this call then does not return, or ends the process
// with an error when that cannot start. With a display it returns at once.

void runOnADisplay(int argc, char **argv);
