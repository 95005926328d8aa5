#pragma once

// Runs the program: start-up, the event loop and the orderly end.
int runRestiqAlarm(int argc, char *argv[]);
