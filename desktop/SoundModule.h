#pragma once

// The entries of the sound module (restiq-alarm-sound.so), which
// Sound::playFile loads at the first sound and looks up by these names.
#define RESTIQ_SOUND_ENTRY "restiq_sound_play_file"
#define RESTIQ_SOUND_STOP_ENTRY "restiq_sound_stop"
#define RESTIQ_SOUND_CHECK_ENTRY "restiq_sound_check_file"

class QString;

// Plays the file at path, as Sound::playFile describes; leaves reason empty
// when the sound has started, or sets it to why it cannot play.
using SoundEntry = void (*)(const QString &path, QString *reason);

// Stops whatever the player plays, as Sound::stop describes.
using SoundStopEntry = void (*)();

// Reads the file at path as the player would, playing nothing; leaves reason
// empty when it holds a sound the player can play, or sets it to why not.
using SoundCheckEntry = void (*)(const QString &path, QString *reason);
