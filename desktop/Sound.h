#pragma once

#include <QString>

#include <functional>

// Plays sound files. Asynchronous: the call returns at once and the sound goes
// on while the program runs; nothing ever waits for a sound to finish. There
// is no fallback sound: a file that cannot be played, or a machine without a
// sound server, stays silent.
namespace Sound {

// Starts playing the sound file at path (taken as data, read by nothing but
// the sound decoder), replacing any sound that is playing. The file is opened
// afresh at each call, so a file replaced on disk plays its new content and a
// file that failed once is tried again.
//
// Returns an empty text when the sound has started; otherwise the reason it
// cannot play (a few words to put after the file's name), which is also
// written to standard error with the path.
QString playFile(const QString &path);

// Whether the file at path holds a sound playFile can play, read as playFile
// reads it but played nowhere and reported nowhere: the reason it cannot
// play, or an empty text. (Whether a sound server is there to hear it is
// known only when it plays.)
QString checkFile(const QString &path);

// Stops whatever sound is playing, at once; nothing happens when none is.
// The player is never loaded for it: a program that has played no sound has
// none to stop, and stays as small as it started.
void stop();

// Replaces what stop() does, so that a test can see when a sound is
// silenced; an empty function brings back the player's own.
using StopFunction = std::function<void()>;
void setStopFunction(StopFunction function);

// The player is a module loaded at the first sound, found beside the binary
// or in the installed program's library folder. A test program, which lives
// elsewhere in the build tree, names the module's file here before its first
// sound; an empty path restores the search.
void setModuleFile(const QString &path);

} // namespace Sound
