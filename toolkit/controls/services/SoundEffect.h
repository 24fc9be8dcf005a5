#pragma once
// A short sound played as an alert: the alarm sound while the application
// runs, and the preview of the alarm sound chooser. WAV files only. Without an
// audio device the sound is silent; playing never reports an error.

#include <QString>
#include <memory>

class MediaSound;

class SoundEffect {
public:
    // The sound of a file path or a ":/" resource path; null when the path is
    // missing, a folder, or not a RIFF/WAVE file.
    static std::unique_ptr<SoundEffect> create(const QString& path);

    // The built-in sound of an alarm sound name ("alarmclock.aif" ->
    // ":/sounds/alarmclock.wav"); empty when there is none.
    static QString builtinSoundPath(const QString& soundName);

    ~SoundEffect();
    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;

    void play();
    void stop();
    QString path() const { return path_; }

private:
    explicit SoundEffect(const QString& path);
    QString path_;
    std::unique_ptr<MediaSound> effect_;
};
