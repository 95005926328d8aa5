#pragma once

// The one entry of the sound module (restiq-alarm-sound.so), which
// Sound::playFile loads at the first sound and looks up by this name.
#define RESTIQ_SOUND_ENTRY "restiq_sound_play_file"

class QString;

// Plays the file at path, as Sound::playFile describes; leaves reason empty
// when the sound has started, or sets it to why it cannot play.
using SoundEntry = void (*)(const QString &path, QString *reason);
