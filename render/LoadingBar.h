#pragma once
// The loading bar: a count of loading steps announced and done, drawn as a
// thin bar in the middle of a black screen that fades out as it fills. The
// loaders add and advance steps as they go; each draw shows the bar at once.

namespace render {

class LoadingBar {
 public:
  static LoadingBar& instance();

  void reset() { total_ = done_ = 0; }
  void addSteps(int n) { total_ += n; }
  void advance(int n) { done_ += n; }
  // Clears the screen, draws the bar and shows it; nothing before the first
  // step is announced.
  void draw();
  int total() const { return total_; }
  int done() const { return done_; }

 private:
  int total_ = 0;
  int done_ = 0;
};

}  // namespace render
