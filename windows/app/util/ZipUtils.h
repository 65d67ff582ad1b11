// Unpacking a ZIP archive into a folder (minizip).
#pragma once

// Unpacks every entry of the archive into folder (created when missing), replacing
// files that exist. Folders come only from the archive's folder entries (names ending
// in "/"). Entries that would land outside the folder are refused and write nothing.
// Returns the archive's close result (0), or -1 when it cannot be opened or read, or when an entry's
// data is damaged or did not reach its file whole.
int UnzipToFolder(const char* archivePath, const char* folder);

// True when the entry name stays inside the folder it is unpacked into: relative, no
// drive or stream colon, no ".." step.
bool IsSafeZipEntryName(const char* name);
