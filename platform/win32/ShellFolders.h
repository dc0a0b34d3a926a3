// The shell folders of the system (Common Documents, Documents, the temporary folder), placed
// by the XDG base-directory and user-directory conventions.
//
// Every result is an absolute path as UTF-8 bytes, without a trailing separator (except "/"),
// and names a folder that may not exist yet: nothing here creates a folder.
//
// The environment variable MIVOHOST_HOME, when set and not empty, stands for the home folder and
// hides XDG_CONFIG_HOME and HOME, so that the settings and the documents both move under it (tests
// and portable set-ups use this). A relative value is completed against the current directory.
//
// Threads: every function reads the environment, so none may run while another thread changes
// it (setenv); otherwise they are safe to call from any thread.
#pragma once

#include <string>

// The environment variable that moves the home folder of the two roots.
inline constexpr const char* kMivoHomeVariable = "MIVOHOST_HOME";

// The user's home folder: MIVOHOST_HOME, else HOME when absolute, else the password database's
// entry for the process's user, else "/".
std::string homeFolder();

// Common Documents, where the system keeps its settings: the home folder's ".config" under
// MIVOHOST_HOME; otherwise XDG_CONFIG_HOME when it is absolute, else HOME's ".config".
std::string commonDocumentsFolder();

// Documents: XDG_DOCUMENTS_DIR as "user-dirs.dirs" in commonDocumentsFolder() sets it (a
// "$HOME/..." value relative to homeFolder(), or an absolute one), else the home folder's
// "Documents".
std::string documentsFolder();

// The temporary folder: XDG_RUNTIME_DIR (private to the user) when it is absolute, else TMPDIR
// when absolute, else "/tmp". MIVOHOST_HOME does not move it.
std::string temporaryFolder();
