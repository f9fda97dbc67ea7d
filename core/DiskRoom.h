#pragma once
// Whether this computer's own disk has room left. A full disk makes every
// database on it fail (the office's own and the counters' tills kept in the
// data folder) with errors that read like a broken connection ("disk I/O
// error"); the operator must be told that the disk is full, not sent to the
// counters.

#include <string>

namespace core {

struct Session;
class Settings;

// Whether the disk that holds `folder` (or the nearest folder above it that
// exists) has less room than a database needs to write a page and its
// journal. A folder that cannot be examined counts as having room.
bool DiskOfFolderIsFull(const std::string& folder);

// "this computer's disk is full (<data folder>)" when the disk of the
// session's data folder is full; "" when it has room or there are no
// settings.
std::string ThisComputersFullDisk(const Session& session);
// The same for the data folder of these settings (none: ""); with
// `databaseSaidFull` (a write to a database of the data folder failed for
// want of room) the disk counts as full whatever room it shows now.
std::string ThisComputersFullDisk(const Settings* settings, bool databaseSaidFull = false);

}  // namespace core
