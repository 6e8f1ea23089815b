/*
 * Carries out the console's operations over one of two backings: plain streams, where terminal_
 * stays null, or a TerminalStreams. Nearly every method branches on that pointer, so over plain
 * streams limits are ignored, nothing is hidden and waits end at once. An idle limit that runs out
 * shows up to readers as an ordinary end of input; idledOut() tells the two apart, and
 * resumeAfterIdle() must run before input can be read again.
 */
#include "console/console.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace qingwu {
namespace {

constexpr const char* kClearScreen = "\x1b[H\x1b[2J";
constexpr const char* kClearScreenAndScrollback = "\x1b[H\x1b[2J\x1b[3J";

}  // namespace

// err_ is bound to a stream without a buffer, so writes to it vanish. The tie flushes out_ before
// in_ reads from its source, which makes a prompt visible in time.
Console::Console(std::istream& in, std::ostream& out) : in_(in), out_(out), err_(noErr_) {
  in_.tie(&out_);
}

Console::Console(TerminalStreams& terminal)
    : in_(terminal.in()), out_(terminal.out()), err_(terminal.err()), terminal_(&terminal) {
  in_.tie(&out_);
}

void Console::clearScreen() {
  const char* clear = eraseScrollback_ ? kClearScreenAndScrollback : kClearScreen;
  if (terminal_ != nullptr) {
    // An escape sequence sent through out_ would meet the screen filter; writeControl() goes past
    // it and keeps its place after earlier output.
    terminal_->writeControl(clear);
  } else {
    out_ << clear;
  }
}

int Console::screenRows() const { return terminal_ != nullptr ? terminal_->outputRows() : 0; }

void Console::setIdleLimit(int seconds) {
  if (terminal_ != nullptr) terminal_->idle().set(seconds);
}

void Console::setHoldingIdleLimit(int seconds) {
  if (terminal_ != nullptr) terminal_->idle().setWhileHolding(seconds);
}

bool Console::idleLimitPassedWhileWaiting() {
  if (terminal_ == nullptr || !terminal_->idle().passedSinceLastKey()) return false;
  terminal_->endInputForIdle();
  return true;
}

bool Console::runHoldingTheRoster(const std::function<void()>& dialog) {
  IdleLimit* limit = idleLimit();
  // When the holding limit is not the shorter one, the limit already in force keeps running. If
  // that one ends the input, false is returned and the input stays ended for the caller to handle.
  if (limit == nullptr || !limit->holdingIsShorter()) {
    dialog();
    return false;
  }
  {
    // The inner block ends the scope, and with it the holding limit, before input is resumed
    // below.
    IdleLimit::Scope holding(limit, limit->holdingMilliseconds());
    dialog();
  }
  if (!idledOut()) return false;
  resumeAfterIdle();
  return true;
}

bool Console::idledOut() const { return terminal_ != nullptr && terminal_->idle().ranOut(); }

void Console::resumeAfterIdle() {
  if (terminal_ == nullptr || !terminal_->idle().ranOut()) return;
  terminal_->resumeAfterIdle();
  // Nothing typed before the end counts: not a half-typed word in the
  // terminal's line, nor what the streams hold.
  terminal_->dropTypedKeys();
}

Secret Console::readHidden(const std::function<std::optional<std::string>()>& read) {
  out_.flush();
  if (terminal_ == nullptr) return {read(), true};
  TerminalMode hidden = terminal_->hideTyping();
  const uint64_t start = terminal_->inputPosition();
  Secret secret{read(), true};
  // Compares stream positions from before and after the read, so only characters replaced within
  // this secret make it inexact.
  secret.exact = !terminal_->replacedBetween(start, terminal_->inputPosition());
  // The secret's bytes are in the secret alone from here on.
  terminal_->wipeInput();
  return secret;
}

Secret Console::readHiddenWord() {
  return readHidden([this]() -> std::optional<std::string> {
    std::string word;
    if (in_ >> word) return word;
    return std::nullopt;
  });
}

Secret Console::readHiddenLine() {
  return readHidden([this]() -> std::optional<std::string> {
    std::string line;
    if (std::getline(in_, line)) return line;
    return std::nullopt;
  });
}

std::optional<std::string> Console::readFileName(const std::string& prompt) {
  if (terminal_ != nullptr && terminal_->inputIsTerminal() && terminal_->outputIsTerminal()) {
    return terminal_->readEditedLine(prompt);
  }
  out_ << prompt;
  // The rest of the last answer's line is this answer when it holds more
  // than blanks; otherwise the next line is, empty or not.
  std::string line;
  // If `>>` took "3" from "3 list.txt", this reads " list.txt" and gives "list.txt"; trailing
  // blanks stay. If only the line end was left, the next line is read.
  if (!std::getline(in_, line)) return std::nullopt;
  if (line.find_first_not_of(" \t\r") != std::string::npos) {
    return line.substr(line.find_first_not_of(" \t\r"));
  }
  if (!std::getline(in_, line)) return std::nullopt;
  return line;
}

std::string Console::pathOf(const std::string& typed) const {
  return terminal_ != nullptr ? terminal_->fromGbk(typed) : typed;
}

bool Console::canWatchForEnter() const { return inputIsTerminal(); }

bool Console::enterPressedWithin(int milliseconds) {
  out_.flush();
  if (!canWatchForEnter()) return false;
  // Nobody at the keyboard for the idle limit gives the wait up as well.
  return terminal_->lineTypedWithin(milliseconds) || idleLimitPassedWhileWaiting();
}

void Console::dropTypedKeys() {
  if (canWatchForEnter()) terminal_->dropTypedKeys();
}

bool Console::inputIsTerminal() const {
  return terminal_ != nullptr && terminal_->inputIsTerminal();
}

}  // namespace qingwu
