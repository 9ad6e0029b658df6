// Who may read and change a settings file, from its mode bits and owner.
#include "platform/config/settings.h"

#include "platform/files/host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform::config {

namespace {

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

bool trustedOwner(uid_t uid) { return uid == ::geteuid() || uid == 0; }

}  // namespace

std::string settingsRefusal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    if (!trustedOwner(st.st_uid))
        return "the settings file " + path + " belongs to another user (uid " + std::to_string(st.st_uid) +
               "), who could change it; it must be yours or root's";
    if (st.st_mode & 022)
        return "the settings file " + path + " can be changed by others than its owner (mode " + octal(st.st_mode) +
               "); chmod go-w it (600, or 640 with a group of its readers)";
    // Whoever may replace the file in its folder may change it too; a sticky
    // folder (/tmp) lets nobody replace another's file.
    const std::string folder = files::folderOfPath(path);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return {};
    if (!trustedOwner(dir.st_uid))
        return "the settings file " + path + " is in a folder of another user's (" + folder + "), who could replace it";
    if ((dir.st_mode & 022) && !(dir.st_mode & S_ISVTX))
        return "the settings file " + path + " is in a folder others can write (" + folder + ", mode " + octal(dir.st_mode) +
               "), who could replace it; chmod go-w the folder or move the file";
    return {};
}

std::string exposedSettingsWarning(const std::string& path) {
    struct stat st {};
    // The group may read: a system's file is shared with its readers through
    // its group (root:r213, 0640). Others may not, nor may the group change it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 027) == 0) return {};
    return "the settings file " + path + " holds secrets but is open to others than its owner and group (mode " +
           octal(st.st_mode) + "); chmod 600 it, or 640 with a group of its readers";
}

}  // namespace platform::config
