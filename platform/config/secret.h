#pragma once
// Passwords live in memory only while a connect needs them; the buffers that
// held one are overwritten before they are freed, so a core file or a swapped
// page does not carry them.

#include <cstddef>
#include <string>

namespace platform::config {

// The longest password any layer takes (a settings value, the environment,
// a connection text, the embedded server's log-in): a password is hashed
// thousands of times at each log-in, so a huge one costs minutes.
inline constexpr std::size_t kMaxSecretBytes = 1024;

// Overwrites the text's characters with zeros and empties it.
void wipe(std::string& text) noexcept;

// Text that is wiped when it goes; it moves but never copies.
class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { wipe(other.text_); }
    SecretText& operator=(SecretText&& other) noexcept;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { wipe(text_); }

    const std::string& text() const { return text_; }
    std::string& text() { return text_; }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

}  // namespace platform::config
