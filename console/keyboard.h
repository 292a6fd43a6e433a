#pragma once
// The keyboard buffer that programs poll without waiting. A key is one character, or two for
// an extended key: a zero byte and the key's scan code.
#include <deque>
#include <string>

namespace console {

namespace key {
inline constexpr char escape = 27;
inline constexpr char enter = 13;
inline constexpr char backspace = 8;
// Scan codes of extended keys (second character after the zero byte).
inline constexpr char up = 72, down = 80, left = 75, right = 77;
inline constexpr char home = 71, end = 79, pageUp = 73, pageDown = 81, insert = 82, del = 83;
inline constexpr char f1 = 59;  // F1..F10 are 59..68
inline std::string extended(char scanCode) {
    return std::string(1, '\0') + scanCode;
}
}  // namespace key

class Keyboard {
  public:
    void push(std::string keyText) { keys_.push_back(std::move(keyText)); }
    // The next key, or an empty text when none is waiting.
    std::string take() {
        if (keys_.empty()) return {};
        std::string k = std::move(keys_.front());
        keys_.pop_front();
        return k;
    }
    bool empty() const { return keys_.empty(); }
    void clear() { keys_.clear(); }
    // No key can ever arrive any more (input closed and nothing left in the buffer).
    bool exhausted() const { return closed_ && keys_.empty(); }
    void setClosed(bool closed) { closed_ = closed; }
    bool closed() const { return closed_; }

  private:
    std::deque<std::string> keys_;
    bool closed_ = false;
};

// Feeds the keyboard buffer from a device; pump() never waits.
class KeySource {
  public:
    virtual ~KeySource() = default;
    virtual void pump(Keyboard& keyboard) = 0;
    // Keys that will still arrive later (scripted input of tests).
    virtual bool pending() const { return false; }
    // The file descriptor that becomes readable when keys arrive, so that a wait can wake for
    // them; -1 when there is none (or no key can come any more).
    virtual int inputDescriptor() const { return -1; }
};

}  // namespace console
