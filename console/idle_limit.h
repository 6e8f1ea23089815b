#pragma once
// How long the terminal's input may wait for a key before it ends, as at
// the end of a file, and whether it ended so. One object holds it all: the
// console sets the limits, the input buffer and the line editor wait by it,
// and a wait for another session asks it.

#include <chrono>

namespace qingwu {

class IdleLimit {
 public:
  // The limit in effect now, in milliseconds; negative for none (the start).
  // That of the innermost scope, else the run's.
  int milliseconds() const { return scoped_ ? scopedMilliseconds_ : runMilliseconds_; }
  // The run's limit; a scope open now still holds its own until it ends.
  void set(int seconds) { runMilliseconds_ = seconds * 1000; }

  // The limit of a dialog that holds the roster, where it is shorter than
  // the one in effect: nobody holds the roster by walking away.
  void setWhileHolding(int seconds) { holdingMilliseconds_ = seconds * 1000; }
  bool holdingIsShorter() const {
    return holdingMilliseconds_ >= 0 &&
           (milliseconds() < 0 || holdingMilliseconds_ < milliseconds());
  }
  int holdingMilliseconds() const { return holdingMilliseconds_; }

  // `milliseconds` as the limit while it lives (negative: none), then the
  // one of the scope around it, or the run's, again. `limit` may be null:
  // nothing changes then.
  class Scope {
   public:
    Scope(IdleLimit* limit, int milliseconds) : limit_(limit) {
      if (limit_ == nullptr) return;
      outerScoped_ = limit_->scoped_;
      outerMilliseconds_ = limit_->scopedMilliseconds_;
      limit_->scoped_ = true;
      limit_->scopedMilliseconds_ = milliseconds;
    }
    ~Scope() {
      if (limit_ == nullptr) return;
      limit_->scoped_ = outerScoped_;
      limit_->scopedMilliseconds_ = outerMilliseconds_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    IdleLimit* limit_;
    bool outerScoped_ = false;
    int outerMilliseconds_ = -1;
  };
  // The limit in effect, but at most `seconds` where there is one.
  int atMost(int seconds) const {
    const int now = milliseconds();
    return now >= 0 && seconds * 1000 < now ? seconds * 1000 : now;
  }

  // The input ended because the limit ran out, until cleared.
  bool ranOut() const { return ranOut_; }
  void markRanOut() { ranOut_ = true; }
  void clear() { ranOut_ = false; }

  // A key came, read or watched for during a wait.
  void keyCame() { lastKey_ = std::chrono::steady_clock::now(); }
  // Whether no key came for the whole limit in effect.
  bool passedSinceLastKey() const {
    if (milliseconds() < 0) return false;
    return std::chrono::steady_clock::now() - lastKey_ >=
           std::chrono::milliseconds(milliseconds());
  }

 private:
  int runMilliseconds_ = -1;
  bool scoped_ = false;
  int scopedMilliseconds_ = -1;
  int holdingMilliseconds_ = -1;
  bool ranOut_ = false;
  std::chrono::steady_clock::time_point lastKey_ = std::chrono::steady_clock::now();
};

}  // namespace qingwu
