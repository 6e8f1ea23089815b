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
  int milliseconds() const { return milliseconds_; }
  void set(int seconds) { milliseconds_ = seconds * 1000; }

  // The limit of a dialog that holds the roster, where it is shorter than
  // the one in effect: nobody holds the roster by walking away.
  void setWhileHolding(int seconds) { holdingMilliseconds_ = seconds * 1000; }
  bool holdingIsShorter() const {
    return holdingMilliseconds_ >= 0 &&
           (milliseconds_ < 0 || holdingMilliseconds_ < milliseconds_);
  }
  int holdingMilliseconds() const { return holdingMilliseconds_; }

  // `milliseconds` as the limit while it lives (negative: none), then the
  // one before it again. `limit` may be null: nothing changes then.
  class Scope {
   public:
    Scope(IdleLimit* limit, int milliseconds)
        : limit_(limit), before_(limit != nullptr ? limit->milliseconds_ : -1) {
      if (limit_ != nullptr) limit_->milliseconds_ = milliseconds;
    }
    ~Scope() {
      if (limit_ != nullptr) limit_->milliseconds_ = before_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    IdleLimit* limit_;
    int before_;
  };
  // The limit in effect, but at most `seconds` where there is one.
  int atMost(int seconds) const {
    return milliseconds_ >= 0 && seconds * 1000 < milliseconds_ ? seconds * 1000
                                                                : milliseconds_;
  }

  // The input ended because the limit ran out, until cleared.
  bool ranOut() const { return ranOut_; }
  void markRanOut() { ranOut_ = true; }
  void clear() { ranOut_ = false; }

  // A key came, read or watched for during a wait.
  void keyCame() { lastKey_ = std::chrono::steady_clock::now(); }
  // Whether no key came for the whole limit in effect.
  bool passedSinceLastKey() const {
    if (milliseconds_ < 0) return false;
    return std::chrono::steady_clock::now() - lastKey_ >=
           std::chrono::milliseconds(milliseconds_);
  }

 private:
  int milliseconds_ = -1;
  int holdingMilliseconds_ = -1;
  bool ranOut_ = false;
  std::chrono::steady_clock::time_point lastKey_ = std::chrono::steady_clock::now();
};

}  // namespace qingwu
