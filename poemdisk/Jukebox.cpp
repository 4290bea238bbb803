#include "poemdisk/Jukebox.h"

#include "base/Files.h"
#include "platform/SongOutput.h"
#include "base/Log.h"

namespace poemdisk {

namespace {

const char* const kSongFolder = "data\\audio\\";

void logBackendError(const audio::BackendResult& result) {
  logEntry("Jukebox init error: FMOD error! (", result.code, ") : ", result.text);
}

}  // namespace

Jukebox::Jukebox() : output_(audio::makeSongOutput()) {}

Jukebox::Jukebox(std::unique_ptr<audio::SongOutput> output) : output_(std::move(output)) {}

// The output stops and frees its sound before the bytes it plays from go.
Jukebox::~Jukebox() { output_.reset(); }

bool Jukebox::init() {
  const audio::BackendResult result = output_->open();
  if (!result.ok()) {
    logBackendError(result);
    return false;
  }
  logEntry("FMOD init successful");
  return true;
}

void Jukebox::addSong(const SongInfo& song) {
  logEntry("adding song ", song.title, " to index ", songs_.size());
  songs_.push_back(song);
}

bool Jukebox::loadSong(const std::string& path) {
  // The output lets go of the old bytes before they are replaced.
  output_->release();
  data_.clear();
  fileSize_ = 0;
  length_ = 0;

  std::string bytes;
  std::string refusal;
  if (!files::readAll(path, bytes, files::kSongLimit, &refusal)) {
    logEntry("Cannot load sound stream ", path, files::refusalNote(refusal));
    return false;
  }
  data_.assign(bytes.begin(), bytes.end());
  fileSize_ = static_cast<int>(data_.size());
  const audio::BackendResult result = output_->load(data_.data(), data_.size());
  if (!result.ok()) {
    logBackendError(result);
    return false;
  }
  length_ = output_->lengthMs();
  return true;
}

void Jukebox::requestSong(int index) {
  const int count = static_cast<int>(songs_.size());
  if (index < 0) {
    logEntry("trying to request a song with invalid index ", index);
    index = 0;
  }
  if (index >= count) {
    logEntry("trying to request a song with invalid index ", index);
    index = count - 1;
  }
  if (index < 0) return;  // no songs at all

  const SongInfo& song = songs_[static_cast<size_t>(index)];
  logEntry("requesting song ", song.title, " with filename ", song.filename);
  if (state_ == kPlaying) {
    output_->stop();
    state_ = 0;
  }
  // The song is read from the audio folder; a name that climbs out of it
  // is not followed.
  if (!files::isPlainFileName(song.filename)) {
    logEntry("song file name is not a plain file name: ", song.filename);
    return;
  }
  // A song that cannot be loaded leaves the jukebox silent; its failure is
  // logged already.
  if (!loadSong(kSongFolder + song.filename)) return;
  const audio::BackendResult result = output_->play(1.0f);
  if (!result.ok()) {
    logBackendError(result);
    return;
  }
  state_ = kPlaying;
}

void Jukebox::update() { output_->service(); }

}  // namespace poemdisk
