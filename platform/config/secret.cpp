#include "platform/config/secret.h"

#include "platform/files/host.h"

namespace platform::config {

void wipe(std::string& text) noexcept {
    // The whole buffer, not only the characters in use: a shorter value may
    // have been written over a longer one.
    text.resize(text.capacity());
    platform::files::wipeBytes(text.data(), text.size());
    text.clear();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept {
    if (this != &other) {
        wipe(text_);
        text_ = std::move(other.text_);
        wipe(other.text_);
    }
    return *this;
}

}  // namespace platform::config
