/*
 * Decides whether this computer's disk is nearly full by measuring free space under the settings'
 * data folder, and phrases the answer as a reason for database errors. When the database has
 * already reported the disk full, the measurement is skipped.
 */
#include "core/DiskRoom.h"

#include <sys/statvfs.h>

#include <filesystem>

#include "core/Session.h"
#include "core/Settings.h"

namespace core {

namespace {

// Below this a database's next write (a page, its journal and the shared
// memory index) no longer fits.
constexpr unsigned long long kLeastRoomBytes = 256 * 1024;

}  // namespace

bool DiskOfFolderIsFull(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path at(folder);
    // Climbs to the nearest folder that exists and stops at the root. A relative path that runs
    // out becomes empty, which counts as having room.
    while (!at.empty() && !std::filesystem::exists(at, ec)) {
        if (at == at.parent_path()) break;
        at = at.parent_path();
    }
    struct statvfs room {};
    if (at.empty() || ::statvfs(at.c_str(), &room) != 0) return false;
    // Free space is the blocks available to unprivileged users times the fragment size; anything
    // under 262144 bytes counts as full.
    const unsigned long long free = static_cast<unsigned long long>(room.f_bavail) *
                                    static_cast<unsigned long long>(room.f_frsize);
    return free < kLeastRoomBytes;
}

std::string ThisComputersFullDisk(const Session& session) {
    return ThisComputersFullDisk(session.settings);
}

std::string ThisComputersFullDisk(const Settings* settings, bool databaseSaidFull) {
    if (!settings) return {};
    const std::string folder = settings->DataFolder();
    if (folder.empty() || (!databaseSaidFull && !DiskOfFolderIsFull(folder))) return {};
    return "this computer's disk is full (" + folder + ")";
}

}  // namespace core
