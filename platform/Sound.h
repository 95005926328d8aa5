#pragma once

#include <QString>

// Plays wave files. Asynchronous: the call returns at once and the sound goes
// on while the program runs. There is no fallback sound and no report: a file
// that cannot be played, or a machine without a sound server, stays silent,
// and nothing ever waits for a sound to finish.
namespace Sound {

// Starts playing the WAV file at path (taken as data, never run or parsed by
// anything but the audio library). A file that does not exist plays nothing.
void playFile(const QString &path);

} // namespace Sound
